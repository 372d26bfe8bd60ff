/*
 * Drives the export, copy and info commands for whatever is selected in the data tree. Each test
 * sets selection and the answers of the dialogs and then calls a command, which reads them through
 * the functions given to it in the fixture. Results are read back from the exported file, the
 * clipboard and the messages kept by FakeHost. An export passes the guard, the selection, the
 * export dialog and the file dialog in turn, and the tests stop it at each of them.
 */
#include "data/document/DataExportCommands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../export/AbfFixtures.h"
#include "FakeHost.h"
#include "TempDir.h"
#include "data/document/AbfExportCommands.h"
#include "data/document/DataDocument.h"
#include "data/document/StoredDataViewer.h"
#include "data/export/ChannelText.h"
#include "data/export/SampleExport.h"
#include "settings/SettingsSets.h"

namespace {

using Kind = FileCommands::TreeSelection::Kind;
using Selection = FileCommands::TreeSelection;
using Running = AcquisitionGuard::Running;

// Binary mode keeps line ends as written. A file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Notes which series the commands ask the viewer to prepare; showing stored data does nothing
// here.
struct PreparingViewer : StoredDataViewer {
  void ShowStoredSeries(int) override {}
  void ShowStoredSweep(int, int) override {}
  void PrepareForSeries(int seriesIndex) override { prepared.push_back(seriesIndex); }
  std::vector<int> prepared;
};

// Two series, each with 2 channels, 4 sweeps and 20 points. The functions set here look at the
// members when a command runs, so a test can change selection, kind or acceptDialog between two
// calls.
class DataExportTest : public ::testing::Test {
 protected:
  DataExportTest() {
    document.AcceptChosenPath(dir.File("cells.dat"), DataDocument::Purpose::kWriting);
    document.CurrentSlot() = std::make_unique<DataFile>();
    for (int s = 0; s < 2; ++s) {
      QrSeries* series = document.Current()->AddSeries(MakeSeries(2, 4, 20, false, true));
      series->ScaleFactor[0] = 1e-12;
    }
    exports.SetSelectionSource([this] { return selection; });
    // The dialog works on a copy of the settings, and its result tells whether the copy is taken
    // over. Calls are counted even when the dialog is declined.
    exports.SetExportDialog([this](SettingsRecord& copy) {
      ++dialogs;
      if (!acceptDialog) return false;
      copy.exportKind = kind;
      copy.exportAllChannels = allChannels;
      return true;
    });
    exports.SetViewer(&viewer);
  }

  SettingsRecord& Settings() { return settings.Current(); }

  FakeHost host;
  SettingsSets settings{host};
  DataDocument document{host, settings};
  AbfExportCommands abf{document};
  DataExportCommands exports{document, abf};
  TempDir dir;
  PreparingViewer viewer;
  std::optional<Selection> selection;
  bool acceptDialog = true;
  int kind = 0;
  int allChannels = 0;
  int dialogs = 0;
};

TEST_F(DataExportTest, ProposedNamesFollowTheDataFileAndTheSelection) {
  kind = 1;
  selection = Selection{Kind::kSweep, 1, 3};
  exports.ExportSelected();
  kind = SampleExport::kAbfKind;
  selection = Selection{Kind::kSeries, 1, -1};
  exports.ExportSelected();
  const auto requests = host.FileRequests();
  ASSERT_EQ(requests.size(), 2u);
  // Indices count from 0 and names from 1: sweep 3 becomes e4 and series 1 becomes s2. No file
  // answer was prepared, so both file dialogs end cancelled and only the proposed names matter.
  EXPECT_EQ(requests[0].initialPath, dir.File("cells-e4.dat"));
  EXPECT_EQ(requests[1].initialPath, dir.File("cells-s2.abf"));
  EXPECT_TRUE(requests[0].filter.empty());
  EXPECT_TRUE(requests[0].defaultExtension.empty());
  // The accepted dialog's choice stays although the file dialog was cancelled.
  EXPECT_EQ(Settings().exportKind, SampleExport::kAbfKind);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST_F(DataExportTest, NothingToExportAndCancelledDialog) {
  exports.ExportSelected();  // nothing selected
  selection = Selection{Kind::kRoot, 0, -1};
  exports.ExportSelected();
  EXPECT_EQ(dialogs, 0);
  selection = Selection{Kind::kSeries, 5, -1};
  exports.ExportSelected();
  // The root and an empty selection are passed over silently; only a series that does not exist
  // raises an alert.
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"ERROR GETTING SERIES"});

  selection = Selection{Kind::kSeries, 0, -1};
  Settings().exportKind = 3;
  acceptDialog = false;
  kind = 5;
  exports.ExportSelected();
  // This is the first dialog of the test, so the missing series above did not open one either.
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(Settings().exportKind, 3);
  EXPECT_TRUE(host.FileRequests().empty());

  // While a recording runs nothing happens at all.
  acceptDialog = true;
  // The stop function is empty because a recording is not stopped, only respected.
  exports.SetGuard(AcquisitionGuard([] { return Running::kRecording; }, {}));
  exports.ExportSelected();
  EXPECT_EQ(dialogs, 1);
}

TEST_F(DataExportTest, EveryKindWritesWhatItsWriterWrites) {
  const std::string path = dir.File("out.dat");
  // The first four kinds export a whole series and the others one sweep, while odd kinds take all
  // channels. Every pass writes to the same path, so a rest of the previous, longer export would
  // show.
  for (int k = 0; k < SampleExport::kKinds; ++k) {
    kind = k;
    allChannels = k % 2;
    selection = k < 4 ? Selection{Kind::kSeries, 1, -1} : Selection{Kind::kSweep, 0, 2};
    host.AnswerFile(path);
    exports.ExportSelected();
    const std::string written = ReadAll(path);
    ASSERT_FALSE(written.empty()) << k;
    // For this kind only the first four bytes are checked here, and the comparison with
    // SampleExport::Write is skipped.
    if (k == SampleExport::kAbfKind) {
      EXPECT_EQ(written.substr(0, 4), "ABF ");
      continue;
    }
    // The expected bytes are made after the export, because the accepted dialog has by then put
    // kind and allChannels into the settings that Write uses.
    const std::string expected =
        WrittenBy([&](std::FILE* stream) {
          SampleExport::Write(k, *document.Current()->SeriesAt(selection->seriesIndex), Settings(),
                              selection->kind == Kind::kSeries, selection->sweepIndex, stream);
        }).file;
    EXPECT_EQ(written, expected) << k;
  }
  EXPECT_TRUE(host.Alerts().empty());
  // The wait cursor has to be off again after all the exports.
  EXPECT_FALSE(host.WaitCursorOn());
  // Raw samples of one channel of one 20-point sweep.
  kind = 4;
  allChannels = 0;
  host.AnswerFile(path);
  exports.ExportSelected();
  // One channel of 20 points at 2 bytes each is 40 bytes; the selection is still the sweep from
  // the last pass of the loop.
  EXPECT_EQ(ReadAll(path).size(), 20u * 2u);
}

TEST_F(DataExportTest, FileThatCannotBeWrittenIsNamedAndNothingIsLeft) {
  selection = Selection{Kind::kSeries, 0, -1};
  const std::string path = dir.File("missing/out.dat");
  host.AnswerFile(path);
  exports.ExportSelected();
  ASSERT_EQ(host.Alerts().size(), 1u);
  // Only the start of the message is compared, since the reason behind it depends on the system.
  EXPECT_EQ(host.Alerts()[0].rfind("Could not create the export file " + path + ": ", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(path));

  // A sweep that went missing: no file, not even an empty one.
  selection = Selection{Kind::kSweep, 0, 9};
  host.AnswerFile(dir.File("sweep.dat"));
  exports.ExportSelected();
  EXPECT_TRUE(host.HasReport(FakeHost::ReportKind::Sorry, "Error in getting sweep"));
  EXPECT_FALSE(std::filesystem::exists(dir.File("sweep.dat")));
}

TEST_F(DataExportTest, CopyWithTheRootSelectedCopiesEverySweepOfTheFirstSeries) {
  Settings().activeChannel = 1;
  int formats = 0;
  exports.SetFormatDialog([&formats](SettingsRecord& copy) {
    ++formats;
    copy.exportTimeFormat = ChannelText::kIndex;
    copy.exportDataFormat = ChannelText::kRaw;
    return true;
  });
  selection = Selection{Kind::kRoot, 0, -1};
  exports.CopyActiveChannel();
  EXPECT_EQ(formats, 1);
  EXPECT_EQ(Settings().exportTimeFormat, ChannelText::kIndex);
  std::string expected;
  // The -1 stands for all sweeps, and the 1 is the active channel set above.
  ASSERT_TRUE(ChannelText::Build(*document.Current()->SeriesAt(0), -1, 1, {ChannelText::kIndex, ChannelText::kRaw},
                                 host, expected));
  EXPECT_EQ(host.ClipboardText(), expected);
  // Each row is one point: its index and then one column for each sweep. The first row has index 0
  // and the samples 7, 8, 9 and 10 of the four sweeps.
  EXPECT_EQ(expected.substr(0, 10), "0\t7\t8\t9\t10");
  EXPECT_EQ(viewer.prepared, std::vector<int>{0});
  const auto lines = host.Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], " ");
  EXPECT_EQ(lines.back(), "Series 1: IV");

  // One sweep of the second series.
  selection = Selection{Kind::kSweep, 1, 2};
  exports.CopyActiveChannel();
  // Sweep index 2 alone gives the value of the third column above, 9, and the row ends right after
  // it.
  EXPECT_EQ(host.ClipboardText().substr(0, 4), "0\t9\r");
  EXPECT_EQ(host.ClipboardWrites(), 2);
}

TEST_F(DataExportTest, CopyDoesNothingWithoutASeriesOrWhileRecording) {
  int formats = 0;
  bool accept = false;
  exports.SetFormatDialog([&](SettingsRecord&) {
    ++formats;
    return accept;
  });
  selection = Selection{Kind::kSeries, 7, -1};
  exports.CopyActiveChannel();
  selection = Selection{Kind::kSeries, 0, -1};
  exports.CopyActiveChannel();  // cancelled
  // The missing series 7 ended the first call before the dialog, so the one count comes from the
  // cancelled call.
  EXPECT_EQ(formats, 1);
  accept = true;
  Running running = Running::kRecording;
  int stopped = 0;
  exports.SetGuard(AcquisitionGuard([&running] { return running; }, [&stopped] { ++stopped; }));
  exports.CopyActiveChannel();
  // A recording turns the copy away before the format dialog is shown.
  EXPECT_EQ(formats, 1);
  running = Running::kSealTest;
  exports.CopyActiveChannel();
  // The stop function here only counts and leaves running at kSealTest. The copy still goes
  // through, so the guard does not wait for the state to change.
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(host.ClipboardWrites(), 1);
}

TEST_F(DataExportTest, InfoLinesOfRootSeriesAndSweep) {
  selection = Selection{Kind::kRoot, 0, -1};
  exports.ShowInfo();
  EXPECT_EQ(host.Lines().back(), "2 series.");
  selection = Selection{Kind::kSeries, 1, -1};
  exports.ShowInfo();
  EXPECT_EQ(host.Lines().back(), "UserParam2: 0.");
  EXPECT_TRUE(host.HasReport(FakeHost::ReportKind::Line, "Sweep Type: pulsed"));
  selection = Selection{Kind::kSweep, 1, 3};
  exports.ShowInfo();
  EXPECT_EQ(host.Lines().back(), "Number of data points: 20. ");
  exports.ShowSeriesInfo();  // only for a series
  EXPECT_EQ(host.Lines().back(), "Number of data points: 20. ");
  selection = Selection{Kind::kSeries, 1, -1};
  exports.ShowSeriesInfo();
  // Only the beginning is compared. Series index 1 is shown as 2.
  EXPECT_EQ(host.Lines().back().rfind("Series 2;  inside-out; 4 sweeps; Cm = 0. F; Rs = 0. Ohm; ", 0), 0u);

  // Index 4 is one past the last of four sweeps, and series 2 below is one past the last of two.
  selection = Selection{Kind::kSweep, 1, 4};
  exports.ShowInfo();
  selection = Selection{Kind::kSeries, 2, -1};
  exports.ShowInfo();
  // Whole lists are compared, so each missing item is reported once: a sweep as a Sorry message, a
  // series as an alert.
  EXPECT_EQ(host.TextsOf(FakeHost::ReportKind::Sorry), std::vector<std::string>{"Error in getting sweep"});
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"ERROR GETTING SERIES"});
}

}  // namespace
