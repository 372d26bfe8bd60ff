/*
 * Checks the export of series to abf files as the user's commands start it. The commands take the
 * series and the folder from the DataDocument, the gap-free choice from the current settings, and
 * leave to an AcquisitionGuard whether they may run at all. The fixture holds one gap-free series,
 * and the tests look at the files written and at the messages in FakeHost.
 */
#include "data/document/AbfExportCommands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "../DataFixtures.h"
#include "FakeHost.h"
#include "TempDir.h"
#include "data/document/DataDocument.h"
#include "settings/SettingsSets.h"

namespace {

using Running = AcquisitionGuard::Running;

// The members are declared in the order they need each other: settings takes host, document takes
// both, and commands takes document. Stopping sets running back to kNothing, as a real stop would.
class AbfExportCommandsTest : public ::testing::Test {
 protected:
  AbfExportCommandsTest() {
    // The chosen path supplies the folder and the stem of the export names; the data file itself
    // is not written here.
    document.AcceptChosenPath(dir.File("exp12.dat"), DataDocument::Purpose::kWriting);
    document.CurrentSlot() = std::make_unique<DataFile>();
    auto gapFree = MakeSeries(1, 3, 20, false, true);
    gapFree->gapFree = 1;
    document.Current()->AddSeries(std::move(gapFree));
  }

  FakeHost host;
  TempDir dir;
  SettingsSets settings{host};
  DataDocument document{host, settings};
  Running running = Running::kNothing;
  AbfExportCommands commands{document,
                             AcquisitionGuard([this] { return running; }, [this] { running = Running::kNothing; })};
};

}  // namespace

TEST_F(AbfExportCommandsTest, TemplateLivesWithTheCommands) {
  EXPECT_TRUE(commands.Writer().Initialized());
  EXPECT_TRUE(host.Alerts().empty());
}

TEST_F(AbfExportCommandsTest, ExportAllGoesBesideTheDataFileWithTheCurrentSettings) {
  std::vector<bool> asked;
  // The question receives the current setting, and its answer is stored as the new one: asked with
  // false for 0, it answers true, and the setting becomes 1.
  commands.SetGapFreeQuestion([&asked](bool asOneTrace) {
    asked.push_back(asOneTrace);
    return true;
  });
  settings.Current().gapFreeExportAsOneTrace = 0;
  commands.ExportAllSeriesAbf();
  // Comparing the whole list also shows that the question came just once.
  EXPECT_EQ(asked, std::vector<bool>{false});
  EXPECT_EQ(settings.Current().gapFreeExportAsOneTrace, 1);
  EXPECT_TRUE(std::filesystem::exists(dir.File("exp12-s1.abf")));
  EXPECT_EQ(host.Lines().back(), "Exporting series 1 to the abf file: " + dir.File("exp12-s1.abf"));
}

TEST_F(AbfExportCommandsTest, NothingIsExportedWhileARecordingWritesTheData) {
  // During a recording the command does nothing and says nothing.
  running = Running::kRecording;
  commands.ExportAllSeriesAbf();
  EXPECT_FALSE(std::filesystem::exists(dir.File("exp12-s1.abf")));
  EXPECT_TRUE(host.Reports().empty());
  // A running seal test is stopped first.
  running = Running::kSealTest;
  commands.ExportAllSeriesAbf();
  EXPECT_TRUE(std::filesystem::exists(dir.File("exp12-s1.abf")));
}

TEST_F(AbfExportCommandsTest, NoDataFileNoExport) {
  document.CurrentSlot().reset();
  commands.ExportAllSeriesAbf();
  EXPECT_TRUE(host.Reports().empty());
  // Without a data file the first command ends quietly, while this one tells its caller through
  // the result.
  EXPECT_EQ(commands.ExportSeriesAbf(true, 0, 0, nullptr), AbfSeriesExport::Result::kRefused);
}
