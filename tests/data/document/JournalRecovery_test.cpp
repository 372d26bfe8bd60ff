/*
 * Tests that sweeps held in a recording journal survive a crash, and that the journal goes once
 * its data are saved or dropped. The first test feeds a hand-built, torn journal straight to a
 * bare document. The others share a fixture that ties a document, its file commands and a journal
 * writer to one fake host. Answers are queued on that host before the command that asks for them,
 * and the outcome is read back from the document, from the disk and from the questions the host
 * recorded.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>

#include "FakeHost.h"
#include "TempDir.h"
#include "acq/JournalWriter.h"
#include "data/DataFile.h"
#include "data/RecordingJournal.h"
#include "data/document/DataDocument.h"
#include "data/document/FileCommands.h"
#include "settings/SettingsSets.h"
#include "stim/QrStimulation.h"

namespace {

// True for a directory as well as a file, since it asks just whether stat succeeds. A path that
// cannot be reached counts as absent.
bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// A journal of one series with two sweeps beside data, its last record cut short.
void WriteJournal(const std::string& data, HostPort& host) {
  // The sweep has eight points, 100 to 107, so a recovered sweep can be recognised by its last
  // value: data[0][7] is 100 + 7 = 107.
  QrSeries series;
  series.stimulation = QrStimulation::MakeDefault();
  auto sweep = std::make_unique<Sweep>();
  sweep->numberOfPoints = 8;
  sweep->AllocateBuffers();
  for (int i = 0; i < 8; ++i) sweep->data[0][i] = static_cast<std::int16_t>(100 + i);
  series.AddSweep(std::move(sweep));
  std::vector<std::uint8_t> bytes = RecordingJournal::EncodeHeader(kSampleBytes);
  // One series record is followed by two records of the same sweep, the second of which is torn
  // below. The tests still expect two sweeps, so the series record has to bring the first one and
  // the whole sweep record the second.
  for (const auto& record :
       {RecordingJournal::EncodeSeries(1, series, host), RecordingJournal::EncodeSweep(1, *series.SweepAt(0), 1, host),
        RecordingJournal::EncodeSweep(1, *series.SweepAt(0), 1, host)})
    bytes.insert(bytes.end(), record.begin(), record.end());
  // Five bytes off the end cut into the last sweep record and leave the header, the series record
  // and the first sweep record whole.
  bytes.resize(bytes.size() - 5);
  std::FILE* file = std::fopen(RecordingJournal::PathFor(data).c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

// One answer to the recovery question and what the document should then hold. Answer 0 recovers
// one series of two sweeps; 1 and -1 both have to leave the document without series.
struct Case {
  int answer;
  int series;
  int sweeps;
};

TEST(JournalRecovery, TheUserIsAskedAndTheJournalIsKeptAsideEitherWay) {
  for (const Case& test : {Case{0, 1, 2}, Case{1, 0, 0}, Case{-1, 0, 0}}) {
    TempDir folder;
    FakeHost host;
    SettingsSets settings{host};
    DataDocument document{host, settings};
    const std::string data = folder.File("cells.dat");
    WriteJournal(data, host);
    host.AnswerChoice(test.answer);
    // The result tells whether data came back, not whether the user was asked: it is false for a
    // declined journal too.
    EXPECT_EQ(document.OfferJournalRecovery(data), test.series > 0);
    ASSERT_EQ(host.ChoiceRequests().size(), 1u);
    EXPECT_EQ(host.ChoiceRequests()[0].caption, "Please confirm");
    // Checked for all three answers: even a recovered journal is renamed with ".declined" instead
    // of being deleted, so its bytes outlast the recovery and the same journal is not offered
    // twice.
    EXPECT_FALSE(Exists(RecordingJournal::PathFor(data)));
    EXPECT_TRUE(Exists(RecordingJournal::PathFor(data) + ".declined"));
    // A declined recovery may leave no current file at all, which counts as zero series here.
    const int series = document.Current() != nullptr ? document.Current()->SeriesCount() : 0;
    EXPECT_EQ(series, test.series);
    if (test.series > 0) {
      EXPECT_EQ(document.Current()->SeriesAt(0)->SweepCount(), test.sweeps);
      EXPECT_EQ(document.Current()->SeriesAt(0)->SweepAt(1)->data[0][7], 107);
      EXPECT_TRUE(document.DataModified());
      // The byte offset in this text depends on the encoded size of the header and of the records
      // before the torn one, so a change to the journal's layout or to the sweep above changes the
      // expected line.
      EXPECT_EQ(host.Lines()[0],
                "Recovered from the journal: 1 series with 2 sweeps; a torn last record (from byte 1 326) was dropped")
          << host.Lines()[0];
    }
    // Nothing is asked without a journal.
    EXPECT_FALSE(document.OfferJournalRecovery(data));
    EXPECT_EQ(host.ChoiceRequests().size(), 1u);
  }
}

}  // namespace

namespace {

// Answers are positions in the question being asked, so the same number means different things: 0
// recovers in one question and discards in another, and 1 is the Cancel of the open in the last
// test.
constexpr int kRecover = 0;
constexpr int kKeepAside = 1;
constexpr int kDiscard = 0;

// A document whose recordings are journalled by the rig's writer, stored the way the recording threads do.
class JournalledDocument : public ::testing::Test {
 protected:
  JournalledDocument() { document.SetJournal(&journal); }
  // The writer is declared after the document and is therefore destroyed before it. Detaching it
  // here keeps the document from holding a pointer to a dead writer while it is torn down.
  ~JournalledDocument() override { document.SetJournal(nullptr); }

  // Stores one series the way a recording does: s == 0 announces a new series both to the document
  // and to the journal, and later sweeps join it. Point i of sweep s is seed + 10 * s + i, so with
  // seed 50 the last point of the third sweep is 50 + 20 + 7 = 77. A failed ASSERT leaves just
  // this helper, not the calling test.
  void RecordSeries(int sweeps, int seed) {
    QrSeries* series = nullptr;
    for (int s = 0; s < sweeps; ++s) {
      DataFile* file = document.FileForSweep(s == 0, kSampleBytes);
      ASSERT_NE(file, nullptr);
      if (s == 0) {
        series = file->AddSeries(std::make_unique<QrSeries>());
        series->stimulation = QrStimulation::MakeDefault();
      }
      auto sweep = std::make_unique<Sweep>();
      sweep->numberOfPoints = 8;
      sweep->AllocateBuffers();
      for (int i = 0; i < 8; ++i) sweep->data[0][i] = static_cast<std::int16_t>(seed + 10 * s + i);
      journal.SweepStored(*series, *series->AddSweep(std::move(sweep)), s == 0);
    }
    // The callers look at the journal on disk right afterwards, so what the writer still holds
    // must be out first.
    journal.Flush();
  }

  // Builds the file apart from the document, so a test can open it as one that was already there.
  // EXPECT is used because ASSERT cannot return from a function with a result.
  std::string SaveFileOf(int series) {
    DataFile file;
    for (int s = 0; s < series; ++s) {
      auto one = std::make_unique<QrSeries>();
      one->stimulation = QrStimulation::MakeDefault();
      auto sweep = std::make_unique<Sweep>();
      sweep->numberOfPoints = 8;
      sweep->AllocateBuffers();
      one->AddSweep(std::move(sweep));
      file.AddSeries(std::move(one));
    }
    std::string reason;
    EXPECT_EQ(file.SaveToPath(data, host, reason), DataFile::SaveResult::kSaved);
    return data;
  }

  // Reads the file afresh, so it shows what was saved and not what the document holds. -1 means
  // unreadable or absent, as distinct from a file with zero series.
  int SeriesOnDisk() {
    DataFile file;
    int version = 0;
    FakeHost quiet;
    return file.LoadFromPath(data, version, quiet) == DataFile::LoadResult::kRead ? file.SeriesCount() : -1;
  }

  // Worked out from data at each call, because the start-up test points data at another folder.
  std::string Journal() const { return RecordingJournal::PathFor(data); }

  // The order of these members matters: the host and settings must exist before the document that
  // refers to them, and folder before data, which is initialised from it.
  TempDir folder;
  FakeHost host;
  SettingsSets settings{host};
  DataDocument document{host, settings};
  FileCommands commands{document};
  JournalWriter journal{host};
  std::string data = folder.File("cells.dat");
};

// Two series on disk and one in the journal make three, the recovered one last at index 2.
// Recovery also has to lift the read-only state, or the save at the end could not bring the third
// series to disk.
TEST_F(JournalledDocument, AJournalOfAFileOpenedReadOnlyComesBackIntoItModifiable) {
  SaveFileOf(2);
  WriteJournal(data, host);
  host.AnswerChoice(kRecover);
  commands.OpenNamedFile(data);
  ASSERT_EQ(host.ChoiceRequests().size(), 1u);
  EXPECT_NE(host.ChoiceRequests()[0].text.find("is then opened for modifying"), std::string::npos);
  ASSERT_NE(document.Current(), nullptr);
  EXPECT_EQ(document.Current()->readOnly, 0);
  EXPECT_EQ(document.Current()->SeriesCount(), 3);
  EXPECT_EQ(document.Current()->SeriesAt(2)->SweepAt(1)->data[0][7], 107);
  EXPECT_EQ(settings.Current().storeOnFile, 1);
  host.AnswerYes();  // overwrite the file opened
  commands.SaveUpdate();
  EXPECT_EQ(SeriesOnDisk(), 3);
}

// Recovered sweeps live in memory until saved: a second crash before the save finds them in the new journal.
TEST_F(JournalledDocument, RecoveredSweepsAreJournalledAgainUntilSaved) {
  SaveFileOf(1);
  WriteJournal(data, host);
  host.AnswerChoice(kRecover);
  commands.OpenNamedFile(data);
  ASSERT_EQ(document.Current()->SeriesCount(), 2);
  journal.Flush();
  ASSERT_TRUE(Exists(Journal()));
  DataFile again;
  FakeHost quiet;
  // The new journal holds just the recovered series, not the one already in the file, and it is
  // whole, unlike the torn one it came from.
  const RecordingJournal::Report report = RecordingJournal::ReadFromPath(Journal(), again, quiet);
  EXPECT_FALSE(report.badRecord);
  EXPECT_FALSE(report.tornLastRecord);
  ASSERT_EQ(again.SeriesCount(), 1);
  ASSERT_EQ(again.SeriesAt(0)->SweepCount(), 2);
  EXPECT_EQ(again.SeriesAt(0)->SweepAt(0)->data[0][0], 100);
  EXPECT_EQ(again.SeriesAt(0)->SweepAt(1)->data[0][7], 107);
  host.AnswerYes();  // overwrite the file opened
  commands.SaveUpdate();
  journal.Flush();
  EXPECT_EQ(SeriesOnDisk(), 2);
  EXPECT_FALSE(Exists(Journal()));
}

TEST_F(JournalledDocument, DecliningAtAnOpenKeepsTheJournalAsideAndTheFileReadOnly) {
  SaveFileOf(1);
  WriteJournal(data, host);
  host.AnswerChoice(kKeepAside);
  commands.OpenNamedFile(data);
  EXPECT_EQ(document.Current()->readOnly, 1);
  EXPECT_EQ(document.Current()->SeriesCount(), 1);
  EXPECT_FALSE(Exists(Journal()));
  EXPECT_TRUE(Exists(Journal() + ".declined"));
}

// A second host, settings and document stand in for the restarted program. The path accepted is
// data.dat, yet the journal belongs to cells.dat: the search covers the folder, and the document
// must end up on the journal's own data file. With the file on disk 2 + 1 = 3 series result,
// without it just the recovered one.
TEST_F(JournalledDocument, AtStartUpTheJournalComesBackIntoItsDataFile) {
  for (const bool fileOnDisk : {true, false}) {
    TempDir here;
    data = here.File("cells.dat");
    if (fileOnDisk) SaveFileOf(2);
    WriteJournal(data, host);
    FakeHost fresh;
    SettingsSets freshSettings{fresh};
    DataDocument started{fresh, freshSettings};
    FileCommands startedCommands{started};
    started.AcceptChosenPath(here.File("data.dat"), DataDocument::Purpose::kReading);  // the profile's folder
    fresh.AnswerChoice(kRecover);
    EXPECT_TRUE(startedCommands.RecoverJournalsAtStartup());
    ASSERT_NE(started.Current(), nullptr);
    EXPECT_EQ(started.Current()->SeriesCount(), fileOnDisk ? 3 : 1);
    EXPECT_EQ(started.Path().FullPath(), data);
    EXPECT_TRUE(started.DataModified());
    EXPECT_FALSE(Exists(Journal()));
    fresh.AnswerYes();
    started.SaveUpdate();
    EXPECT_EQ(SeriesOnDisk(), fileOnDisk ? 3 : 1) << fileOnDisk;
  }
}

TEST_F(JournalledDocument, AtStartUpADeclinedJournalIsKeptAsideAndNothingOpens) {
  WriteJournal(data, host);
  document.AcceptChosenPath(folder.File("data.dat"), DataDocument::Purpose::kReading);
  host.AnswerChoice(kKeepAside);
  EXPECT_FALSE(commands.RecoverJournalsAtStartup());
  EXPECT_EQ(document.Current(), nullptr);
  EXPECT_TRUE(Exists(Journal() + ".declined"));
  // Nothing left to offer.
  EXPECT_FALSE(commands.RecoverJournalsAtStartup());
  // Still one question after two calls, so the renamed journal was not offered again.
  EXPECT_EQ(host.ChoiceRequests().size(), 1u);
}

// The passes share one document and host, so each starts by putting an empty file in the slot and
// recording anew. Afterwards neither the journal nor the data file may exist, which shows that the
// data were dropped and not quietly saved.
TEST_F(JournalledDocument, DroppingTheDataDropsTheirJournal) {
  enum class Drop { kNewFile, kOpenOther, kDeleteAll, kCloseWithoutSaving };
  for (const Drop drop : {Drop::kNewFile, Drop::kOpenOther, Drop::kDeleteAll, Drop::kCloseWithoutSaving}) {
    document.AcceptChosenPath(data, DataDocument::Purpose::kWriting);
    document.CurrentSlot() = std::make_unique<DataFile>();
    RecordSeries(3, 0);
    ASSERT_TRUE(Exists(Journal()));
    // The save the commands try first is declined ("Overwrite the existing file ...?"), so the data go unsaved.
    const std::string elsewhere = folder.File("other.dat");
    switch (drop) {
      case Drop::kNewFile:
        host.AnswerNo();
        host.AnswerFile(elsewhere);
        host.AnswerChoice(kDiscard);
        document.SetOpenedFromDisk(true);
        commands.NewFile();
        break;
      case Drop::kOpenOther: {
        DataFile other;
        std::string reason;
        ASSERT_EQ(other.SaveToPath(elsewhere, host, reason), DataFile::SaveResult::kSaved);
        // Marking the document as opened from disk is what brings up the overwrite question that
        // the queued No declines.
        document.SetOpenedFromDisk(true);
        host.AnswerNo();
        host.AnswerFile(elsewhere);
        host.AnswerChoice(kDiscard);
        commands.OnFileOpen(FileCommands::OpenMode::kModify);
        break;
      }
      case Drop::kDeleteAll:
        host.AnswerYes();
        // An empty selection stands for the whole tree here, and the one Yes confirms the
        // deletion.
        commands.DeleteTreeItem({});
        break;
      case Drop::kCloseWithoutSaving:
        document.SetOpenedFromDisk(true);
        host.AnswerNo();
        host.AnswerChoice(kDiscard);
        EXPECT_TRUE(commands.CloseDocument());
        break;
    }
    EXPECT_FALSE(Exists(Journal())) << static_cast<int>(drop);
    EXPECT_FALSE(Exists(data)) << static_cast<int>(drop);
    // Clears the other file for the next pass; in passes that never made one the call fails
    // harmlessly.
    std::remove(elsewhere.c_str());
  }
}

// Without the opened-from-disk mark no answer is queued: closing saves by itself, and the journal
// goes because its sweeps are now in the data file.
TEST_F(JournalledDocument, ASavedDocumentClosesWithoutAJournal) {
  document.AcceptChosenPath(data, DataDocument::Purpose::kWriting);
  document.CurrentSlot() = std::make_unique<DataFile>();
  RecordSeries(2, 0);
  EXPECT_TRUE(commands.CloseDocument());
  journal.Flush();
  EXPECT_EQ(SeriesOnDisk(), 1);
  EXPECT_FALSE(Exists(Journal()));
}

TEST_F(JournalledDocument, AnOpenCancelledAfterTheChoiceGoesOnInTheSameJournal) {
  document.AcceptChosenPath(data, DataDocument::Purpose::kWriting);
  document.CurrentSlot() = std::make_unique<DataFile>();
  RecordSeries(2, 0);
  // The save before the open is declined, so the open asks before the data go, and is cancelled there.
  document.SetOpenedFromDisk(true);
  const std::string other = folder.File("other.dat");
  DataFile empty;
  std::string reason;
  ASSERT_EQ(empty.SaveToPath(other, host, reason), DataFile::SaveResult::kSaved);
  host.AnswerNo();
  host.AnswerFile(other);
  host.AnswerChoice(1);  // Cancel: keep the data
  commands.OnFileOpen(FileCommands::OpenMode::kModify);
  EXPECT_EQ(document.Path().FullPath(), data);
  // Recording after the cancelled open has to append to the old journal. The first series gave 2
  // sweeps and this one gives 3, hence 2 series and 5 sweeps below; a journal started afresh would
  // show 1 and 3.
  RecordSeries(3, 50);
  DataFile recovered;
  const RecordingJournal::Report report = RecordingJournal::ReadFromPath(Journal(), recovered, host);
  EXPECT_EQ(report.seriesCount, 2);
  EXPECT_EQ(report.sweepCount, 5);
  EXPECT_FALSE(Exists(RecordingJournal::PathFor(other)));
}

}  // namespace
