// A damaged data file gives back the series read completely before the damage, read only.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../DataFixtures.h"
#include "TempDir.h"
#include "data/DataFile.h"
#include "data/document/DataDocument.h"
#include "data/document/FileCommands.h"
#include "settings/SettingsSets.h"

namespace {

// These are the button positions handed to AnswerChoice; the second is also the expected default
// button.
constexpr int kOpenThem = 0;
constexpr int kCancel = 1;

// A new file each time: rewriting one in place makes the file system flush it to the disk every time.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::remove(path.c_str());
  // The stream is a temporary, so the file is flushed and closed when this statement ends, before
  // a test opens it.
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Three series of different shapes and samples, and where each one's record ends in the file.
struct SourceFile {
  // Series s has s + 1 channels, 6 + s points and two sweeps, so no two records look alike. The
  // ends are added up from the header size and each series' stored size, as the records follow one
  // another without gaps.
  SourceFile() {
    for (int s = 0; s < 3; ++s) {
      auto series = MakeSeries(s + 1, 1, 6 + s, s == 1, true);
      series->comment = "series " + std::to_string(s + 1);
      series->AddSweep(MakeSweep(s + 1, 6 + s, s == 1, 40 * (s + 1)));
      file.AddSeries(std::move(series));
    }
    bytes = FileBytes(file, host);
    std::size_t end = DataFile::kHeaderBytes;
    for (int s = 0; s < 3; ++s) {
      end += SeriesBytes(*file.SeriesAt(s), host).size();
      seriesEnds.push_back(end);
    }
  }

  // The series a file cut to length holds whole.
  int WholeSeriesIn(std::size_t length) const {
    // A cut exactly at the end of a series still counts it as whole, hence the <= in the loop.
    int whole = 0;
    while (whole < 3 && seriesEnds[whole] <= length) ++whole;
    return whole;
  }

  FakeHost host;
  DataFile file;
  std::string bytes;
  std::vector<std::size_t> seriesEnds;
};

// Compares the stored bytes of the first count series. The count is asserted first, so that
// SeriesAt is not asked for a series that did not come back.
void ExpectSameSeries(const DataFile& got, const DataFile& want, int count, HostPort& host) {
  ASSERT_EQ(got.SeriesCount(), count);
  for (int s = 0; s < count; ++s)
    EXPECT_EQ(SeriesBytes(*got.SeriesAt(s), host), SeriesBytes(*want.SeriesAt(s), host)) << "series " << s + 1;
}

// A fresh host, settings and document for each opening, so no message or open file is carried over
// from the one before.
struct Opened {
  FakeHost host;
  SettingsSets settings{host};
  DataDocument document{host, settings};
  FileCommands commands{document};
};

TEST(DamagedFileSalvage, AFileCutAtEveryByteOpensTheSeriesBeforeTheCutSampleIdentical) {
  const SourceFile source;
  TempDir folder;
  const std::string path = folder.File("cut.dat");
  // The lengths run from an empty file to one byte short of the full file.
  for (std::size_t length = 0; length < source.bytes.size(); ++length) {
    WriteBytes(path, source.bytes.substr(0, length));
    Opened opened;
    // The answer has to be waiting beforehand, because the question comes up inside OpenNamedFile.
    opened.host.AnswerChoice(kOpenThem);
    opened.commands.OpenNamedFile(path);
    const int whole = source.WholeSeriesIn(length);
    const DataFile* current = opened.document.Current();
    // With no complete series there is nothing to offer, so no question is asked and the waiting
    // answer goes unused. This covers cuts in the header as well as in the first series.
    if (whole == 0) {
      EXPECT_TRUE(opened.host.ChoiceRequests().empty()) << "cut at " << length;
      EXPECT_TRUE(current == nullptr || current->SeriesCount() == 0) << "cut at " << length;
      continue;
    }
    ASSERT_NE(current, nullptr) << "cut at " << length;
    EXPECT_EQ(current->readOnly, 1);
    ExpectSameSeries(*current, source.file, whole, opened.host);
    const auto lines = opened.host.Lines();
    ASSERT_FALSE(lines.empty());
    // The total stays 3 however short the file is. A cut just after the second series, for
    // example, reports 2 of 3.
    EXPECT_EQ(lines.back(),
              std::to_string(whole) + " of 3 series came back from cut.dat (read completely before the damage)")
        << "cut at " << length;
    // A failed ASSERT inside ExpectSameSeries ends only that helper. This check ends the test too,
    // instead of repeating the failure for each further cut.
    if (HasFatalFailure()) return;
  }
}

TEST(DamagedFileSalvage, ABadRecordInTheMiddleKeepsTheSeriesBeforeItAfterTheReadersMessages) {
  const SourceFile source;
  TempDir folder;
  const std::string path = folder.File("bad.dat");
  std::string bytes = source.bytes;
  // The second series claims no channel.
  const std::int32_t noChannel = 0;
  // The second series starts where the first ends, and its channel count lies 4 bytes into the
  // record. The bytes are copied because that place need not be aligned for an int32.
  std::memcpy(bytes.data() + source.seriesEnds[0] + 4, &noChannel, sizeof noChannel);
  WriteBytes(path, bytes);

  Opened opened;
  opened.host.AnswerChoice(kOpenThem);
  opened.commands.OnFileOpen(FileCommands::OpenMode::kModify);  // no file chosen: the dialog is cancelled
  opened.host.AnswerFile(path);
  opened.commands.OnFileOpen(FileCommands::OpenMode::kModify);
  const auto alerts = opened.host.Alerts();
  // Two alerts in all, both from the damaged file: the cancelled first dialog raised none. The
  // detailed message comes before the general one.
  ASSERT_EQ(alerts.size(), 2u);
  EXPECT_EQ(alerts[0], "NumberOfChannels <1 in QrSeries::ReadFromFile");
  EXPECT_EQ(alerts[1], "ERROR IN READING FILE");
  const auto choices = opened.host.ChoiceRequests();
  ASSERT_EQ(choices.size(), 1u);
  EXPECT_EQ(choices[0].caption, "Please confirm");
  EXPECT_EQ(choices[0].text,
            "bad.dat is damaged: 1 of 3 series were read completely before the damage.\nOpen them read only?");
  // Cancel is the default, so a careless key press does not open a damaged file.
  EXPECT_EQ(choices[0].defaultButton, kCancel);
  ASSERT_NE(opened.document.Current(), nullptr);
  EXPECT_EQ(opened.document.Current()->readOnly, 1);
  ExpectSameSeries(*opened.document.Current(), source.file, 1, opened.host);
  EXPECT_EQ(opened.document.WindowTitle(), "Quarbel - " + path);

  // Read only: nothing replaces the damaged file.
  opened.commands.SaveUpdate();
  EXPECT_EQ(opened.host.Lines().back(), "File is read only. Nothing saved.");
  std::ifstream in(path, std::ios::binary);
  // The file still holds the very bytes written above, changed channel count included.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);
}

TEST(DamagedFileSalvage, DecliningKeepsWhatWasThere) {
  const SourceFile source;
  TempDir folder;
  const std::string good = folder.File("good.dat");
  const std::string cut = folder.File("cut.dat");
  WriteBytes(good, source.bytes);
  // Ten bytes into the third series, so two whole series could be offered.
  WriteBytes(cut, source.bytes.substr(0, source.seriesEnds[1] + 10));

  Opened opened;
  opened.commands.OpenNamedFile(good);
  // The good file opens without a question, so this answer is used for the cut one.
  opened.host.AnswerChoice(kCancel);
  opened.commands.OpenNamedFile(cut);
  EXPECT_EQ(opened.host.ChoiceRequests().size(), 1u);
  ASSERT_NE(opened.document.Current(), nullptr);
  // All three series of the first file are still there. The salvaged ones may therefore take the
  // document's place only after the user agrees.
  ExpectSameSeries(*opened.document.Current(), source.file, 3, opened.host);
  EXPECT_EQ(opened.document.WindowTitle(), "Quarbel - " + good);
}

}  // namespace
