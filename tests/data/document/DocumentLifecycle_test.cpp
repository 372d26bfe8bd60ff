/*
 * Exercises opening, saving, naming, deleting, recovering and closing data files through
 * FileCommands, with real files in a temporary folder and a host with scripted answers. The
 * fixture can store series into the document as a recording would; a test then queues the answers
 * and issues the command, in that order, because an answer must be waiting when its question
 * comes. Results are read from the document, the files on disk, the host's reports and the calls
 * noted by the views. The failure tests look above all at whether the data in memory and the
 * earlier file survive.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../DataFixtures.h"
#include "FakeHost.h"
#include "TempDir.h"
#include "data/DataFile.h"
#include "data/document/DataDocument.h"
#include "data/document/FileCommands.h"
#include "settings/SettingsSets.h"

namespace {

using Kind = FakeHost::ReportKind;
using OpenMode = FileCommands::OpenMode;
using Selection = FileCommands::TreeSelection;
using Running = AcquisitionGuard::Running;

constexpr const char* kNoFileYet = "You have first to create/open a data file. Then you can recover the data.";
// The common beginning of the discard questions; ExpectDiscardQuestion appends the sentence that
// differs from command to command.
constexpr const char* kNotOnDisk = "The data in memory are not saved on disk.\n";
// Positions of the two buttons in the discard box, the discarding one first.
constexpr int kDiscardChoice = 0;
constexpr int kCancelChoice = 1;

// Read as binary so that files compare byte for byte. A file that cannot be opened gives an empty
// string, the same as an empty file.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Counts entries of this one folder, including subfolders and names with a leading dot, so a
// temporary file left by a save shows up in the number.
int FilesIn(const std::string& folder) {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
  for (const auto& candidate : texts)
    if (candidate == text) return true;
  return false;
}

// Files may not grow past the limit while it lives: a save fails part way, as on a full disk.
class FileSizeLimit {
 public:
  // Writing past the limit raises SIGXFSZ, which by default ends the process; with the signal
  // ignored the write fails with an error instead, and the save has to deal with it. Limit and
  // handler belong to the whole process, so the object should live only around the save being
  // tested.
  explicit FileSizeLimit(rlim_t bytes) : previousHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limited = saved_;
    // Only the soft limit is lowered. The hard one stays, so an ordinary user's process may raise
    // the soft limit again in the destructor.
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    // The limit goes back first: with the default handler back in place under the low limit, a
    // long write could still end the process.
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  // A copy would put the old limit and handler back a second time, and too early for the object
  // still in use.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previousHandler_)(int);
};

// The process's working folder while it lives.
class WorkingFolder {
 public:
  // The old folder is read in the initializer list, before the body changes it. If the new folder
  // does not exist, current_path throws and the working folder is left as it was.
  explicit WorkingFolder(const std::string& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~WorkingFolder() { std::filesystem::current_path(previous_); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  std::filesystem::path previous_;
};

// Keeps titles and paths as lists, so that tests can check their order and the last one, and
// counts the calls that carry no value.
struct RecordingViews : DocumentViews {
  void TitleChanged(const std::string& title) override { titles.push_back(title); }
  void DataTreeChanged() override { ++treeRebuilds; }
  void MainViewChanged() override { ++mainViewRedraws; }
  void ActivateMainView() override { ++activations; }
  void FileUsed(const std::string& path) override { used.push_back(path); }
  void FileUnusable(const std::string& path) override { unusable.push_back(path); }
  std::vector<std::string> titles;
  std::vector<std::string> used;
  std::vector<std::string> unusable;
  int treeRebuilds = 0;
  int mainViewRedraws = 0;
  int activations = 0;
};

class DocumentTest : public ::testing::Test {
 protected:
  // The views are declared after the document, so they are handed over in the body, when all
  // members have been built.
  DocumentTest() { document.SetViews(&views); }

  // Stores a series the way a recording thread does, by the current settings; null when it is not stored.
  QrSeries* Record(int sweeps, int points = 16) {
    // Every sweep asks the document which file it belongs to, with true for the first sweep of a
    // series. The answer is the current file, the file of unsaved series, or null when nothing may
    // be stored; then the recording stops and no series is returned.
    QrSeries* series = nullptr;
    for (int s = 0; s < sweeps; ++s) {
      DataFile* file = document.FileForSweep(s == 0, kSampleBytes);
      if (file == nullptr) return nullptr;
      if (s == 0) {
        series = file->AddSeries(std::make_unique<QrSeries>());
        series->stimulation = QrStimulation::MakeDefault();
      }
      auto sweep = MakeSweep(1, points, false, s);
      // The document's byte count covers the current file only, so sweeps kept as unsaved are left
      // out. The size is read here because the move below empties the pointer.
      if (file == document.Current()) document.AddStoredBytes(sweep->SweepBytes());
      series->AddSweep(std::move(sweep));
    }
    return series;
  }

  // A data file on disk holding seriesCount series of two sweeps.
  std::string WriteDataFile(const std::string& name, int seriesCount, int points = 16) {
    // The file is built and saved by a DataFile of its own, so the document and its modified flag
    // know nothing of it.
    DataFile file;
    for (int s = 0; s < seriesCount; ++s) file.AddSeries(MakeSeries(1, 2, points, false, true));
    const std::string path = dir.File(name);
    std::string reason;
    EXPECT_EQ(file.SaveToPath(path, host, reason), DataFile::SaveResult::kSaved) << reason;
    return path;
  }

  int SeriesOnDisk(const std::string& path) {
    // Reads the file afresh rather than trusting the document. A file that cannot be read gives
    // -1, which no real count can be, so it differs from a file without series.
    DataFile file;
    int version = 0;
    // A host of its own keeps the messages of this check out of the reports that the test
    // examines.
    FakeHost quiet;
    if (file.LoadFromPath(path, version, quiet) != DataFile::LoadResult::kRead) return -1;
    return file.SeriesCount();
  }

  void Open(const std::string& path, OpenMode mode) {
    // The answer is queued before the command asks. If a save dialog comes first, its answer has
    // to be queued before this helper is called, since file answers are used in the order they
    // were given.
    host.AnswerFile(path);
    commands.OnFileOpen(mode);
  }

  void ChooseNew(const std::string& path) {
    host.AnswerFile(path);
    commands.NewFile();
  }

  SettingsRecord& Settings() { return settings.Current(); }

  // The question before data on no disk go: its text, and Cancel as the safe default; the last one asked.
  void ExpectDiscardQuestion(const std::string& question, const std::string& discard) {
    const auto choices = host.ChoiceRequests();
    // A failed ASSERT leaves only this helper and not the calling test; here it keeps back() from
    // being called on an empty list.
    ASSERT_FALSE(choices.empty());
    const auto& asked = choices.back();
    EXPECT_EQ(asked.caption, "Please confirm");
    EXPECT_EQ(asked.text, kNotOnDisk + question);
    EXPECT_EQ(asked.buttons, (std::vector<std::string>{discard, "Cancel"}));
    EXPECT_EQ(asked.defaultButton, kCancelChoice);
  }

  FakeHost host;
  TempDir dir;
  SettingsSets settings{host};
  // Declared before the document, which is handed this flag when it is built.
  std::atomic<bool> modified{false};
  DataDocument document{host, settings, modified};
  RecordingViews views;
  Running running = Running::kNothing;
  int sealTestStops = 0;
  // The guard asks through these functions, so a test changes what is running just by setting the
  // member. Stopping a seal test sets it to nothing running, so the command that stopped the test
  // can go on.
  FileCommands commands{document, AcquisitionGuard([this] { return running; },
                                                   [this] {
                                                     ++sealTestStops;
                                                     running = Running::kNothing;
                                                   })};
};

}  // namespace

TEST_F(DocumentTest, ReadOnlyFileIsNeitherSavedNorChangedAndStopsStoring) {
  const std::string path = WriteDataFile("cell.dat", 2);
  const std::string before = ReadAll(path);
  // Storing is on to begin with, so the 0 after the read-only open is that open's doing and the 1
  // at the end is the old choice coming back.
  ASSERT_EQ(Settings().storeOnFile, 1);

  Open(path, OpenMode::kReadOnly);
  ASSERT_NE(document.Current(), nullptr);
  EXPECT_EQ(document.Current()->readOnly, 1);
  EXPECT_EQ(document.Current()->SeriesCount(), 2);
  EXPECT_TRUE(document.OpenedFromDisk());
  EXPECT_EQ(Settings().storeOnFile, 0);
  EXPECT_EQ(document.DataBytes(), document.Current()->DataBytes());
  EXPECT_TRUE(Contains(host.Lines(), "Reading from file (read only): " + path));
  EXPECT_TRUE(Contains(host.Lines(), DataDocument::DataSizeLine(document.Current()->DataBytes())));
  EXPECT_EQ(host.FileRequests().at(0).title, "Data File to read ...");
  EXPECT_EQ(views.titles.back(), "Quarbel - " + path);
  EXPECT_EQ(views.used, std::vector<std::string>{path});
  EXPECT_EQ(views.activations, 1);

  host.ClearReports();
  // The refusals differ in form: a save writes a line, Save As raises an alert and the delete
  // shows an error box. None of them opens a dialog or asks a question first.
  commands.SaveUpdate();
  EXPECT_EQ(host.Lines(), std::vector<std::string>{"File is read only. Nothing saved."});
  EXPECT_TRUE(host.FileRequests().empty());
  EXPECT_TRUE(host.TextsOf(Kind::Confirm).empty());

  commands.SaveAs();
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"read only"});
  EXPECT_EQ(commands.DeleteTreeItem({Selection::Kind::kRoot}), FileCommands::Deleted::kNothing);
  EXPECT_EQ(host.TextsOf(Kind::Sorry), std::vector<std::string>{"File is read only"});
  EXPECT_EQ(Record(1), nullptr) << "nothing is stored into a read-only file";
  EXPECT_EQ(ReadAll(path), before);
  EXPECT_EQ(FilesIn(dir.Path()), 1);

  // Opened for modification, storing is back to what the user had chosen. The proposal for reading marks
  // the read-only name.
  Open(path, OpenMode::kModify);
  EXPECT_EQ(host.FileRequests().back().initialPath, dir.File("cell.datbis"));
  EXPECT_EQ(Settings().storeOnFile, 1);
  EXPECT_EQ(document.Current()->readOnly, 0);
}

TEST_F(DocumentTest, OverwriteIsAskedOnlyAtTheFirstSaveAfterAnOpen) {
  const std::string path = WriteDataFile("cell.dat", 1);
  Open(path, OpenMode::kModify);
  EXPECT_TRUE(Contains(host.Lines(), "Reading from file (modify): " + path));
  // Adds a series in memory only; the file on disk still holds one, which tells below whether a
  // save really wrote.
  ASSERT_NE(Record(2), nullptr);
  EXPECT_TRUE(document.DataModified());

  // After a No the document still counts as opened from disk, so the next save asks again. The
  // save that succeeds clears this mark, and from then on saving is silent.
  host.AnswerNo();
  commands.SaveUpdate();
  EXPECT_EQ(host.TextsOf(Kind::Confirm),
            std::vector<std::string>{"Overwrite the existing file with this modified one?"});
  EXPECT_EQ(SeriesOnDisk(path), 1) << "declined: the file stays";
  EXPECT_TRUE(document.OpenedFromDisk());

  host.ClearReports();
  host.AnswerYes();
  commands.SaveUpdate();
  EXPECT_EQ(host.TextsOf(Kind::Confirm).size(), 1u);
  EXPECT_TRUE(Contains(host.Lines(), "Saving on File: " + path));
  EXPECT_EQ(SeriesOnDisk(path), 2);
  EXPECT_FALSE(document.OpenedFromDisk());
  EXPECT_FALSE(document.DataModified());

  host.ClearReports();
  ASSERT_NE(Record(1), nullptr);
  commands.SaveUpdate();
  EXPECT_TRUE(host.TextsOf(Kind::Confirm).empty());
  EXPECT_EQ(SeriesOnDisk(path), 3);
  EXPECT_TRUE(host.FileRequests().empty()) << "the name is known";
  EXPECT_EQ(FilesIn(dir.Path()), 1) << "no temporary file is left";
}

TEST_F(DocumentTest, NewWithUnsavedSeriesCancelledSaveStillAsksForTheNewFile) {
  ASSERT_NE(Record(3), nullptr);
  EXPECT_FALSE(document.FileChosen());
  const std::string fresh = dir.File("fresh.dat");
  // The cancel goes to the save dialog, which comes first; the path that ChooseNew queues goes to
  // the dialog for the new file. The choice answers the discard question.
  host.CancelFileChoice();
  host.AnswerChoice(kDiscardChoice);
  ChooseNew(fresh);

  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"ERROR: DATA NOT SAVED"});
  const auto requests = host.FileRequests();
  ASSERT_EQ(requests.size(), 2u);
  // Both dialogs propose the same name, because the cancelled save has left the naming as it was.
  for (const auto& request : requests) {
    EXPECT_EQ(request.title, "Data File to write ...");
    EXPECT_EQ(request.defaultExtension, "dat");
    EXPECT_EQ(request.initialPath, "data-1.dat") << "data.dat holds series";
  }
  ExpectDiscardQuestion("Discard them and start the new file?", "Discard them");
  EXPECT_TRUE(Contains(host.Lines(), "New file opened: " + fresh));
  ASSERT_NE(document.Current(), nullptr);
  EXPECT_EQ(document.Current()->SeriesCount(), 0);
  EXPECT_EQ(document.Current()->readOnly, 0);
  EXPECT_EQ(document.DataBytes(), 0);
  EXPECT_FALSE(document.OpenedFromDisk());
  EXPECT_FALSE(std::filesystem::exists(fresh)) << "nothing is written before the first save";
  EXPECT_EQ(host.ProfileString("DataFileNameSection", "DataFileNameItem"), dir.Path());
  EXPECT_EQ(views.titles.back(), "Quarbel - " + fresh);

  // The first save goes to the chosen name without asking.
  ASSERT_NE(Record(1), nullptr);
  host.ClearReports();
  commands.SaveUpdate();
  EXPECT_TRUE(host.FileRequests().empty());
  EXPECT_TRUE(host.TextsOf(Kind::Confirm).empty());
  EXPECT_EQ(SeriesOnDisk(fresh), 1);
  EXPECT_EQ(views.used.back(), fresh);
}

TEST_F(DocumentTest, SaveDialogProposesTheNextNameOnlyForDataWithSeries) {
  // No answer is queued, so the dialog gives no file. The plain name is proposed as there are no
  // series yet that could be kept apart by a number.
  commands.SaveAs();
  ASSERT_EQ(host.FileRequests().size(), 1u);
  EXPECT_EQ(host.FileRequests()[0].initialPath, "data.dat");
  ASSERT_NE(document.Current(), nullptr) << "Save As makes an empty data file";

  ASSERT_NE(Record(2), nullptr);
  host.AnswerFile(dir.File("data-1.dat"));
  commands.SaveAs();
  EXPECT_EQ(host.FileRequests()[1].initialPath, "data-1.dat");
  EXPECT_EQ(SeriesOnDisk(dir.File("data-1.dat")), 1);
  EXPECT_EQ(document.DataBytes(), document.Current()->DataBytes()) << "the data in memory keep their size";

  // The name just saved under is now the current one and its data have series, so the proposal
  // counts on from data-1.dat to data-2.dat, this time in the chosen folder.
  commands.SaveAs();
  EXPECT_EQ(host.FileRequests()[2].initialPath, dir.File("data-2.dat"));
}

TEST_F(DocumentTest, DeletingTheLastSweepOfASeriesRemovesTheSeries) {
  ASSERT_NE(Record(2), nullptr);
  ASSERT_NE(Record(1), nullptr);
  // Sizes are noted before the delete, as the sweep itself cannot be asked afterwards.
  const std::int64_t total = document.DataBytes();
  const std::int64_t sweepBytes = document.Current()->SeriesAt(1)->SweepAt(0)->SweepBytes();
  const int rebuilds = views.treeRebuilds;

  host.AnswerYes();
  // The second series has a single sweep. A series never stays behind empty here, and the return
  // value tells the caller that two things went.
  EXPECT_EQ(commands.DeleteTreeItem({Selection::Kind::kSweep, 1, 0}), FileCommands::Deleted::kSweepAndSeries);
  EXPECT_EQ(host.TextsOf(Kind::Confirm), std::vector<std::string>{"Really delete sweep?"});
  EXPECT_EQ(document.Current()->SeriesCount(), 1);
  EXPECT_EQ(document.DataBytes(), total - sweepBytes);
  EXPECT_EQ(host.Lines().back(), DataDocument::DataSizeLine(total - sweepBytes));
  EXPECT_EQ(views.treeRebuilds, rebuilds + 1);

  host.AnswerYes();
  EXPECT_EQ(commands.DeleteTreeItem({Selection::Kind::kSweep, 0, 1}), FileCommands::Deleted::kSweep);
  EXPECT_EQ(document.Current()->SeriesAt(0)->SweepCount(), 1);

  host.AnswerYes();
  // There is no series with index 4, and still the Yes is used up: if it were left waiting, it
  // would answer the question for sweep 0 below, and that sweep would be deleted.
  EXPECT_EQ(commands.DeleteTreeItem({Selection::Kind::kSweep, 4, 0}), FileCommands::Deleted::kNothing);
  EXPECT_EQ(host.TextsOf(Kind::Sorry), std::vector<std::string>{"ERROR in DELETING SERIES"});

  host.AnswerNo();
  EXPECT_EQ(commands.DeleteTreeItem({Selection::Kind::kSweep, 0, 0}), FileCommands::Deleted::kNothing);
  EXPECT_EQ(document.Current()->SeriesCount(), 1);
}

TEST_F(DocumentTest, DeletingSeriesAndAllDataAsksFirst) {
  ASSERT_NE(Record(3), nullptr);
  ASSERT_NE(Record(1), nullptr);

  // The second button is No. The text counts series from 1, so index 0 is asked about as series 1.
  host.AnswerChoice(1);
  EXPECT_EQ(commands.DeleteTreeItem({Selection::Kind::kSeries, 0}), FileCommands::Deleted::kNothing);
  const auto choices = host.ChoiceRequests();
  ASSERT_EQ(choices.size(), 1u);
  EXPECT_EQ(choices[0].caption, "Delete Series Dialog");
  EXPECT_EQ(choices[0].text, "Really delete series 1\nWhich has 3 entries?");
  EXPECT_EQ(choices[0].buttons, (std::vector<std::string>{"Yes", "No"}));
  EXPECT_EQ(choices[0].defaultButton, 1) << "Return keeps the series";

  ASSERT_NE(Record(2), nullptr);
  const std::int64_t secondBytes = document.Current()->SeriesAt(1)->DataBytes();
  const std::int64_t total = document.DataBytes();
  host.AnswerChoice(0);
  // Takes out the one-sweep series in the middle, which leaves the two with three and two sweeps
  // for the questions about all data.
  EXPECT_EQ(commands.DeleteTreeItem({Selection::Kind::kSeries, 1}), FileCommands::Deleted::kSeries);
  EXPECT_EQ(document.Current()->SeriesCount(), 2);
  EXPECT_EQ(document.DataBytes(), total - secondBytes);

  // Two or more series: two questions, both needed.
  host.ClearReports();
  // Yes to the first question alone is not enough; the No to the second keeps both series.
  host.AnswerYes();
  host.AnswerNo();
  EXPECT_EQ(commands.DeleteTreeItem({Selection::Kind::kRoot}), FileCommands::Deleted::kNothing);
  EXPECT_EQ(host.TextsOf(Kind::Confirm),
            (std::vector<std::string>{"Really delete all data?", "Again: really delete all data?"}));
  EXPECT_EQ(document.Current()->SeriesCount(), 2);

  host.AnswerYes(2);
  EXPECT_EQ(commands.DeleteTreeItem({Selection::Kind::kRoot}), FileCommands::Deleted::kAllData);
  EXPECT_EQ(document.Current(), nullptr);
  EXPECT_EQ(document.DataBytes(), 0);
  EXPECT_EQ(host.Lines().back(), "Data : 0 Bytes");

  // There is no data file any more, so the command has nothing to ask about.
  EXPECT_EQ(commands.DeleteTreeItem({Selection::Kind::kRoot}), FileCommands::Deleted::kNothing);
  ASSERT_NE(Record(1), nullptr) << "the next stored sweep makes a new data file";
  host.ClearReports();
  host.AnswerYes();
  EXPECT_EQ(commands.DeleteTreeItem({Selection::Kind::kRoot}), FileCommands::Deleted::kAllData);
  // With a single series there is one question, and it speaks of a series instead of all data.
  EXPECT_EQ(host.TextsOf(Kind::Confirm), std::vector<std::string>{"Really delete series?"});

  ChooseNew(dir.File("empty.dat"));
  host.ClearReports();
  EXPECT_EQ(commands.DeleteTreeItem({Selection::Kind::kRoot}), FileCommands::Deleted::kNothing);
  EXPECT_TRUE(host.Reports().empty()) << "nothing to delete, nothing asked";
}

TEST_F(DocumentTest, RecoveryRefusesThreeTimesThenAppendsTheLastUnsavedSeries) {
  // With storing off and this flag set, recorded series go to the unsaved file. Recovery has not
  // got any yet, which is the first of the three refusals.
  Settings().storeOnFile = 0;
  Settings().keepLastUnsavedSeries = 1;
  commands.RecoverUnsaved();
  EXPECT_EQ(host.TextsOf(Kind::Sorry),
            std::vector<std::string>{"No series saved. Make sure that you have checked the flag \"Keep in memory "
                                     "last unsaved series\" in the Edit->Flags dialog."});

  ASSERT_NE(Record(1), nullptr);
  // Starting another series drops the one kept before it, so the unsaved file never piles up
  // recordings.
  ASSERT_NE(Record(2), nullptr);
  ASSERT_NE(document.Unsaved(), nullptr);
  EXPECT_EQ(document.Unsaved()->SeriesCount(), 1) << "only the last series is kept";
  EXPECT_EQ(document.Current(), nullptr);
  EXPECT_EQ(document.DataBytes(), 0);

  host.ClearReports();
  commands.RecoverUnsaved();
  EXPECT_EQ(host.TextsOf(Kind::Sorry), std::vector<std::string>{kNoFileYet}) << "unsaved series exist";

  Open(WriteDataFile("old.dat", 1), OpenMode::kReadOnly);
  host.ClearReports();
  commands.RecoverUnsaved();
  EXPECT_EQ(
      host.TextsOf(Kind::Sorry),
      std::vector<std::string>{"File is read only. Create first a new data file and then recover the data there!"});

  Settings().storeOnFile = 0;
  ChooseNew(dir.File("rescue.dat"));
  // Storing is off, so this one-sweep series takes the place of the two-sweep one kept so far. The
  // next series is stored and becomes the first of the new file.
  ASSERT_NE(Record(1), nullptr);
  Settings().storeOnFile = 1;
  ASSERT_NE(Record(1), nullptr);
  Settings().storeOnFile = 0;
  // Both sizes are noted first, because recovery empties the unsaved file and adds its bytes to
  // the document's count.
  const std::int64_t kept = document.Unsaved()->DataBytes();
  const std::int64_t before = document.DataBytes();
  commands.RecoverUnsaved();
  EXPECT_EQ(document.Current()->SeriesCount(), 2);
  // One sweep shows that the series recovered is the latest unsaved one and not the earlier one
  // with two.
  EXPECT_EQ(document.Current()->SeriesAt(1)->SweepCount(), 1);
  EXPECT_EQ(document.Unsaved()->SeriesCount(), 0);
  EXPECT_EQ(document.DataBytes(), before + kept);
  EXPECT_TRUE(document.DataModified());
}

TEST_F(DocumentTest, RecoveredSeriesBecomeTheDataFileWhenThereIsNone) {
  Settings().storeOnFile = 0;
  Settings().keepLastUnsavedSeries = 1;
  host.AnswerFile(dir.File("chosen.dat"));
  // Choosing a file for writing only settles the name; no data file is made in memory, so recovery
  // finds the current slot empty.
  ASSERT_TRUE(document.ChooseDataFile(DataDocument::Purpose::kWriting));
  ASSERT_NE(Record(2), nullptr);
  // Marked as shown so that recovery has to clear it. A file that kept the mark would be taken by
  // the tree as already shown and would not get its items built anew.
  document.Unsaved()->shownInTree = 1;
  const DataFile* kept = document.Unsaved();

  commands.RecoverUnsaved();
  // The very same object has moved from the unsaved slot to the current one; no series is copied,
  // and the unsaved slot is left null.
  EXPECT_EQ(document.Current(), kept);
  EXPECT_EQ(document.Current()->shownInTree, 0);
  EXPECT_EQ(document.Unsaved(), nullptr);
  EXPECT_EQ(document.DataBytes(), kept->DataBytes());
}

TEST_F(DocumentTest, SaveFailingHalfWayKeepsThePreviousFileAndTheData) {
  const std::string path = WriteDataFile("cell.dat", 1, 64);
  const std::string before = ReadAll(path);
  Open(path, OpenMode::kModify);
  ASSERT_NE(Record(4, 4096), nullptr);
  host.ClearReports();
  host.AnswerYes();
  {
    // The limit is the size of the small old file, far less than four more sweeps of 4096 points
    // need, so writing starts and then fails. The braces end the limit before the checks and
    // before the save that is to succeed.
    FileSizeLimit limit(before.size());
    commands.SaveUpdate();
  }
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"ERROR: DATA NOT SAVED"});
  EXPECT_EQ(ReadAll(path), before) << "byte-identical";
  EXPECT_EQ(FilesIn(dir.Path()), 1) << "the temporary file is gone";
  // One series from the file and the new one: a failed save takes nothing out of memory.
  EXPECT_EQ(document.Current()->SeriesCount(), 2);
  EXPECT_TRUE(document.DataModified());
  EXPECT_TRUE(document.OpenedFromDisk()) << "not reported as saved";
  EXPECT_TRUE(views.used.size() == 1u) << "only the open used the file";

  // With room again the next save asks again and succeeds.
  host.ClearReports();
  // The failed save left the document counted as opened from disk, so the overwrite question comes
  // again and needs another Yes.
  host.AnswerYes();
  commands.SaveUpdate();
  EXPECT_EQ(host.TextsOf(Kind::Confirm).size(), 1u);
  EXPECT_TRUE(host.Alerts().empty());
  EXPECT_EQ(SeriesOnDisk(path), 2);
}

TEST_F(DocumentTest, SaveIntoAVanishedFolderReportsAndKeepsTheData) {
  const std::string folder = dir.File("gone");
  std::filesystem::create_directory(folder);
  ChooseNew(folder + "/cell.dat");
  ASSERT_NE(Record(2), nullptr);
  // This works because the folder is still empty: New writes nothing, and remove takes away only
  // empty folders.
  std::filesystem::remove(folder);
  host.ClearReports();

  commands.SaveUpdate();
  EXPECT_TRUE(Contains(host.Lines(), "ould not open file for output in quit procedure "));
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"ERROR: DATA NOT SAVED"});
  EXPECT_TRUE(document.DataModified());
  EXPECT_EQ(document.Current()->SeriesCount(), 1);

  // Closing after a failed save lets the user keep the window (Cancel, or the box closed), else the data go.
  for (const int answer : {kCancelChoice, -1}) {
    host.ClearReports();
    // For -1 nothing is queued, and the box then counts as closed without a button. Both ways must
    // keep the window open.
    if (answer >= 0) host.AnswerChoice(answer);
    EXPECT_FALSE(commands.CloseDocument());
    ExpectDiscardQuestion("Close anyway and lose them?", "Close and lose them");
  }
  host.AnswerChoice(kDiscardChoice);
  EXPECT_TRUE(commands.CloseDocument());
}

// A file that cannot be read changes nothing in memory: the data and the title stay those of the file open
// before, and a line says where and why reading stopped.
TEST_F(DocumentTest, DamagedFileLeavesTheDocumentAsItWasAndSaysWhy) {
  // An intact file of three series, read back as bytes; its first half serves as the file that is
  // cut short.
  const std::string good = ReadAll(WriteDataFile("good.dat", 3));
  const std::string open = WriteDataFile("open.dat", 2);
  Open(open, OpenMode::kModify);
  const DataFile* before = document.Current();
  const std::int64_t bytes = document.DataBytes();
  // The version in the first diagnosis can be worked out: the seven letters of Quarbel are
  // followed by the bytes 20 61 6e 64, which read lowest byte first are 0x646e6120, or 1684955424.
  const struct {
    const char* name;
    std::string bytes;
    std::string diagnosis;
  } files[] = {
      // " and" read as the version
      {"garbage.dat", "Quarbel and then nothing that makes sense",
       "garbage.dat: its format version is 1684955424, which this program does not read"},
      // cut where the second series' stimulation flag begins
      {"truncated.dat", good.substr(0, good.size() / 2),
       "truncated.dat: reading stopped at byte " + GroupedDigits(good.size() / 2) +
           ", in the stimulation of series 2 of 3: 4 bytes were needed there, but the file ends at byte " +
           GroupedDigits(good.size() / 2) + " — the file is cut short"},
      {"empty.dat", "", "empty.dat: the file is 0 bytes long, too short for a data file"},
  };
  for (const auto& damaged : files) {
    const std::string path = dir.File(damaged.name);
    // The unnamed stream is destroyed at the end of this statement, so the file is closed and
    // complete before it is opened for reading.
    std::ofstream(path, std::ios::binary) << damaged.bytes;
    host.ClearReports();
    Open(path, OpenMode::kModify);
    EXPECT_EQ(host.Alerts(), std::vector<std::string>{"ERROR IN READING FILE"}) << damaged.name;
    const auto lines = host.Lines();
    // Exactly two lines are needed before they are looked at by index.
    ASSERT_EQ(lines.size(), 2u) << damaged.name;
    EXPECT_EQ(lines[0], "Reading from file (modify): " + path);
    EXPECT_EQ(lines[1], damaged.diagnosis);
    // The pointer is compared, so the document must still hold the same object and not an equal
    // one read again.
    EXPECT_EQ(document.Current(), before) << damaged.name;
    EXPECT_EQ(document.DataBytes(), bytes) << damaged.name;
    EXPECT_EQ(document.Path().FullPath(), open) << damaged.name;
    EXPECT_EQ(views.titles.back(), "Quarbel - " + open) << damaged.name;
    EXPECT_EQ(ReadAll(path), damaged.bytes);
  }
  EXPECT_EQ(views.used, std::vector<std::string>{open}) << "damaged files are not remembered as recent";
}

TEST_F(DocumentTest, UnreadablePathLeavesTheDocumentAsItWas) {
  const std::string cell = WriteDataFile("cell.dat", 1);
  Open(cell, OpenMode::kModify);
  host.ClearReports();
  const std::string missing = dir.File("missing.dat");
  Open(missing, OpenMode::kReadOnly);
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"could not open file for input in OnFileOpen"});
  EXPECT_EQ(host.Lines(),
            (std::vector<std::string>{"Reading from file (read only): " + missing,
                                      "missing.dat: the file cannot be opened: No such file or directory"}));
  ASSERT_NE(document.Current(), nullptr);
  EXPECT_EQ(document.Current()->SeriesCount(), 1);
  // The missing file was to be opened read only. Neither that mark nor the switched-off storing
  // may reach the file that stays open.
  EXPECT_EQ(document.Current()->readOnly, 0);
  EXPECT_EQ(document.Path().FullPath(), cell);
  EXPECT_EQ(views.titles.back(), "Quarbel - " + cell);
  EXPECT_EQ(Settings().storeOnFile, 1);
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_EQ(views.unusable, std::vector<std::string>{missing}) << "dropped from the recent files";

  // A recent file that has gone away; a damaged one stays listed, it can still be looked at.
  const std::string damaged = dir.File("damaged.dat");
  std::ofstream(damaged, std::ios::binary) << "Quarbel";
  commands.OpenNamedFile(dir.File("gone.dat"));
  commands.OpenNamedFile(damaged);
  // Only the file that has gone is added; the damaged one was there to be opened and is not
  // reported as unusable.
  EXPECT_EQ(views.unusable, (std::vector<std::string>{missing, dir.File("gone.dat")}));
}

TEST_F(DocumentTest, FailedOpenLosesNoUnsavedData) {
  const std::string damaged = dir.File("damaged.dat");
  std::ofstream(damaged, std::ios::binary) << "Quarbel";
  const struct {
    std::string path;
    const char* alert;
  } opens[] = {
      {dir.File("missing.dat"), "could not open file for input in OnFileOpen"},
      {damaged, "ERROR IN READING FILE"},
  };
  // Recorded without a name having been chosen, so each open below first brings up a save dialog.
  ASSERT_NE(Record(2), nullptr);
  const std::int64_t bytes = document.DataBytes();
  for (const auto& open : opens) {
    host.ClearReports();
    host.CancelFileChoice();  // the save-first dialog
    Open(open.path, OpenMode::kModify);
    // The alerts stand in the order of the steps: the save tried first, then the open that failed.
    EXPECT_EQ(host.Alerts(), (std::vector<std::string>{"ERROR: DATA NOT SAVED", open.alert}));
    ASSERT_NE(document.Current(), nullptr);
    EXPECT_EQ(document.Current()->SeriesCount(), 1) << open.path;
    EXPECT_EQ(document.DataBytes(), bytes);
    EXPECT_FALSE(document.FileChosen()) << "the naming from before the choice is back";
    EXPECT_EQ(document.Path().FileName(), "data.dat");
    // No folder is set, and the full path is then a slash followed by the name.
    EXPECT_EQ(views.titles.back(), "Quarbel - /data.dat");
  }

  // A cancelled open changes nothing either.
  host.ClearReports();
  // Two cancels, one for the save dialog and one for the dialog to open a file.
  host.CancelFileChoice();
  host.CancelFileChoice();
  commands.OnFileOpen(OpenMode::kReadOnly);
  EXPECT_EQ(document.Current()->SeriesCount(), 1);
  EXPECT_EQ(host.FileRequests().size(), 2u);
}

TEST_F(DocumentTest, NamedFileOpensReadOnlyAfterTheSaveFirstStep) {
  const std::string first = dir.File("first.dat");
  ChooseNew(first);
  ASSERT_NE(Record(1), nullptr);
  const std::string named = WriteDataFile("named.dat", 2);
  host.ClearReports();

  commands.OpenNamedFile(named);
  EXPECT_EQ(SeriesOnDisk(first), 1) << "the data in memory were saved first";
  // The data were given a name by New, so saving them needs no dialog, and the file to open is
  // passed by name.
  EXPECT_EQ(host.FileRequests().size(), 0u);
  EXPECT_EQ(document.Current()->readOnly, 1);
  EXPECT_EQ(document.Current()->SeriesCount(), 2);
  EXPECT_EQ(Settings().storeOnFile, 0);
  EXPECT_EQ(document.Path().FullPath(), named);
  EXPECT_EQ(views.used, (std::vector<std::string>{first, named}));
  EXPECT_EQ(host.ProfileString("DataFileNameSection", "DataFileNameItem"), dir.Path());
}

TEST_F(DocumentTest, GuardHoldsOffCommandsWhileRecordingAndStopsASealTest) {
  ASSERT_NE(Record(2), nullptr);
  running = Running::kRecording;
  // Each of these commands must return before it reports, asks or opens a dialog. The unsaved
  // series is there so that they would otherwise have something to do.
  commands.NewFile();
  commands.OnFileOpen(OpenMode::kModify);
  commands.OpenNamedFile(dir.File("x.dat"));
  commands.SaveUpdate();
  commands.SaveAs();
  commands.RecoverUnsaved();
  EXPECT_EQ(commands.DeleteTreeItem({Selection::Kind::kRoot}), FileCommands::Deleted::kNothing);
  EXPECT_TRUE(host.Reports().empty());
  EXPECT_TRUE(host.FileRequests().empty());
  EXPECT_EQ(document.Current()->SeriesCount(), 1);

  running = Running::kSealTest;
  host.CancelFileChoice();
  // The seal test is stopped once and the same command goes on to its dialog; the user does not
  // have to give it again.
  commands.SaveAs();
  EXPECT_EQ(sealTestStops, 1);
  EXPECT_EQ(host.FileRequests().size(), 1u);
}

TEST_F(DocumentTest, AutomaticSavesAfterTheSeriesAndAtClose) {
  const std::string path = dir.File("auto.dat");
  ChooseNew(path);
  ASSERT_NE(Record(2), nullptr);
  running = Running::kRecording;  // the thread waits for the save after its series
  // The save after a series goes through although a recording is running, unlike the commands for
  // the user, which the guard holds off at this time.
  commands.SaveAfterSeries();
  EXPECT_EQ(SeriesOnDisk(path), 1);

  running = Running::kNothing;
  ASSERT_NE(Record(1), nullptr);
  EXPECT_TRUE(commands.CloseDocument());
  EXPECT_EQ(SeriesOnDisk(path), 2);

  // Unnamed data at close: the save dialog; cancelling it shows the alert and asks before the data go.
  DataDocument other(host, settings, modified);
  // A guard built without functions holds nothing off.
  FileCommands otherCommands(other, AcquisitionGuard());
  // Makes the data file as the first sweep of a recording would, without a name being chosen.
  ASSERT_NE(other.FileForSweep(true, kSampleBytes), nullptr);
  other.Current()->AddSeries(MakeSeries(1, 1, 8, false, false));
  host.ClearReports();
  // Nothing is queued: the save dialog gives no file and the discard box counts as closed, so the
  // data stay and closing is refused.
  EXPECT_FALSE(otherCommands.CloseDocument());
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"ERROR: DATA NOT SAVED"});
  ExpectDiscardQuestion("Close anyway and lose them?", "Close and lose them");
  host.AnswerChoice(kDiscardChoice);
  EXPECT_TRUE(otherCommands.CloseDocument());
}

TEST_F(DocumentTest, AskingForADataFileGivesAnEmptyNamedOne) {
  // A cancelled dialog must not leave an empty data file behind.
  host.CancelFileChoice();
  EXPECT_FALSE(commands.AskForDataFile());
  EXPECT_EQ(document.Current(), nullptr);

  const std::string path = dir.File("day.dat");
  host.AnswerFile(path);
  EXPECT_TRUE(commands.AskForDataFile());
  ASSERT_NE(document.Current(), nullptr);
  EXPECT_EQ(document.Current()->SeriesCount(), 0);
  EXPECT_TRUE(document.FileChosen());
  ASSERT_NE(Record(1), nullptr);
  host.ClearReports();
  commands.SaveUpdate();
  EXPECT_TRUE(host.FileRequests().empty());
  EXPECT_EQ(SeriesOnDisk(path), 1);
}

TEST_F(DocumentTest, ModifiedFlagCanBeSharedWithTheRecordingThreads) {
  DataDocument alone(host, settings);
  alone.SetDataModified(true);
  std::atomic<bool> shared{false};
  // Sharing carries the document's present state over, so the flag goes from false to true. From
  // then on both are one flag, and clearing it outside clears it for the document too.
  alone.ShareModifiedFlag(shared);
  EXPECT_TRUE(shared);
  shared = false;
  EXPECT_FALSE(alone.DataModified());
  EXPECT_FALSE(alone.HoldsUnsavedData());
}

TEST_F(DocumentTest, StartUpRemovesTheTemporariesOfKilledSavesInTheDataFolder) {
  // A save's temporary file has a leading dot, the name of the data file, a marker and a varying
  // end. The data file itself lies beside it and has to stay.
  const std::string stale = dir.File(".cell.dat.quarbel-save-k1Lled");
  std::ofstream(stale, std::ios::binary) << "half a data file";
  const std::string kept = WriteDataFile("cell.dat", 1);
  host.WriteProfileString(DataFilePath::kProfileSection, DataFilePath::kProfileEntry, dir.Path());
  // A new document on the same host, as at a program start. The profile has to name the folder
  // before it is read, because that is where temporaries are looked for.
  DataDocument started(host, settings);
  started.ReadDirectoryFromProfile();
  EXPECT_EQ(started.Path().Directory(), dir.Path());
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_EQ(SeriesOnDisk(kept), 1);
  EXPECT_EQ(FilesIn(dir.Path()), 1);
}

TEST_F(DocumentTest, RelativePathsAreTakenFromTheWorkingFolder) {
  const std::string path = WriteDataFile("potassium.dat", 2);
  // The folder has to exist for paths such as sub/.. to be followed by the system.
  std::filesystem::create_directory(dir.File("sub"));
  // As a local object it puts the old working folder back before the fixture removes the temporary
  // folder.
  WorkingFolder inDataFolder(dir.Path());
  // Single dots, double dots and doubled slashes must all reduce to one absolute path; otherwise
  // the title, the recent files and the profile would hold different texts for the same file.
  for (const char* named : {"potassium.dat", "./potassium.dat", "sub/../potassium.dat", "sub//..//potassium.dat"}) {
    host.ClearReports();
    commands.OpenNamedFile(named);
    EXPECT_TRUE(host.Alerts().empty()) << named;
    ASSERT_NE(document.Current(), nullptr) << named;
    EXPECT_EQ(document.Current()->SeriesCount(), 2) << named;
    EXPECT_EQ(document.Path().FullPath(), path) << named;
    EXPECT_TRUE(Contains(host.Lines(), "Reading from file (read only): " + path)) << named;
    EXPECT_EQ(views.titles.back(), "Quarbel - " + path) << named;
    EXPECT_EQ(views.used.back(), path) << named;
    EXPECT_EQ(host.ProfileString(DataFilePath::kProfileSection, DataFilePath::kProfileEntry), dir.Path()) << named;
  }

  // A name typed into a dialog of a host that gives it back as typed.
  host.AnswerFile("sub/fresh.dat");
  commands.NewFile();
  EXPECT_EQ(document.Path().FullPath(), dir.File("sub/fresh.dat"));
  EXPECT_EQ(document.Path().Directory(), dir.File("sub"));
  ASSERT_NE(Record(1), nullptr);
  commands.SaveUpdate();
  EXPECT_EQ(SeriesOnDisk(dir.File("sub/fresh.dat")), 1);

  // A folder entry of the profile that is relative.
  host.WriteProfileString(DataFilePath::kProfileSection, DataFilePath::kProfileEntry, "sub/");
  DataDocument started(host, settings);
  started.ReadDirectoryFromProfile();
  // The entry "sub/" has become absolute and has lost its trailing slash.
  EXPECT_EQ(started.Path().Directory(), dir.File("sub"));
}

// New and Open after a save that did not happen ask before the data in memory go; Cancel keeps the data and
// their naming, whatever was chosen meanwhile.
TEST_F(DocumentTest, NewAndOpenAskBeforeDataOnNoDiskGo) {
  const std::string other = WriteDataFile("other.dat", 1);
  ASSERT_NE(Record(2), nullptr);
  const DataFile* recorded = document.Current();
  // Each command is run with both ways of keeping the data, so every round starts from the same
  // unsaved series. The first two entries queue their file themselves, and the third passes it by
  // name.
  const struct {
    const char* what;
    std::function<void()> command;
    const char* question;
  } commandsThatDrop[] = {
      {"new", [&] { ChooseNew(dir.File("fresh.dat")); }, "Discard them and start the new file?"},
      {"open", [&] { Open(other, OpenMode::kModify); }, "Discard them and show the file just read?"},
      {"named", [&] { commands.OpenNamedFile(other); }, "Discard them and show the file just read?"},
  };
  for (const auto& c : commandsThatDrop) {
    for (const int answer : {kCancelChoice, -1}) {
      host.ClearReports();
      host.CancelFileChoice();  // the save comes first and is cancelled
      if (answer >= 0) host.AnswerChoice(answer);
      c.command();
      ExpectDiscardQuestion(c.question, "Discard them");
      // The same object must still be there, even though the file to be opened can be read without
      // trouble.
      EXPECT_EQ(document.Current(), recorded) << c.what;
      EXPECT_EQ(document.Current()->SeriesCount(), 1) << c.what;
      EXPECT_TRUE(document.DataModified()) << c.what;
      EXPECT_FALSE(document.FileChosen()) << c.what;
      EXPECT_EQ(views.titles.back(), "Quarbel - /data.dat") << c.what;
      EXPECT_FALSE(Contains(host.Lines(), "New file opened: " + dir.File("fresh.dat"))) << c.what;
    }
  }
  EXPECT_TRUE(views.used.empty()) << "the file read and dropped is not a recent file";

  // A save that failed half-way asks the same before the file read replaces the data.
  host.AnswerFile(dir.File("saved-once.dat"));
  // Gives the data a name and a file on disk, so the next open tries to save there without a
  // dialog.
  commands.SaveAs();
  ASSERT_NE(Record(1), nullptr);
  host.ClearReports();
  host.AnswerChoice(kDiscardChoice);
  {
    // Sixteen bytes are too few for the save. The limit applies to writing only, so the other file
    // can still be read while it holds.
    FileSizeLimit limit(16);
    host.AnswerFile(other);
    commands.OnFileOpen(OpenMode::kReadOnly);
  }
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"ERROR: DATA NOT SAVED"});
  ExpectDiscardQuestion("Discard them and show the file just read?", "Discard them");
  EXPECT_EQ(document.Path().FullPath(), other);
  EXPECT_EQ(document.Current()->SeriesCount(), 1);
  EXPECT_EQ(document.Current()->readOnly, 1);

  // Nothing unsaved: nothing asked.
  host.ClearReports();
  ChooseNew(dir.File("fresh.dat"));
  EXPECT_TRUE(host.ChoiceRequests().empty());
}

// At exit, No to the overwrite question of a file opened to be modified is not the end of the new series.
TEST_F(DocumentTest, ClosingAfterDecliningTheOverwriteAsksBeforeTheSeriesGo) {
  const std::string path = WriteDataFile("cell.dat", 1);
  Open(path, OpenMode::kModify);
  ASSERT_NE(Record(2), nullptr);
  host.ClearReports();
  // The No answers the overwrite question and the choice the discard question that follows from
  // it.
  host.AnswerNo();
  host.AnswerChoice(kCancelChoice);
  EXPECT_FALSE(commands.CloseDocument());
  EXPECT_EQ(host.TextsOf(Kind::Confirm),
            std::vector<std::string>{"Overwrite the existing file with this modified one?"});
  ExpectDiscardQuestion("Close anyway and lose them?", "Close and lose them");
  EXPECT_EQ(document.Current()->SeriesCount(), 2);
  EXPECT_EQ(SeriesOnDisk(path), 1);

  host.AnswerYes();
  EXPECT_TRUE(commands.CloseDocument()) << "saved: nothing more to ask";
  EXPECT_EQ(SeriesOnDisk(path), 2);
  // The one request is still the one from the first try, as the reports were not cleared in
  // between.
  EXPECT_EQ(host.ChoiceRequests().size(), 1u);
}

// The data-file question after a failed open: the file chosen is the one recorded into, and said so.
TEST_F(DocumentTest, AFileChosenForWritingAfterAFailedOpenIsRecordedInto) {
  const std::string damaged = dir.File("damaged.dat");
  // Eight bytes, the length that the diagnosis below gives.
  std::ofstream(damaged, std::ios::binary) << "Quarbel\x03";
  commands.OpenNamedFile(damaged);
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"ERROR IN READING FILE"});
  EXPECT_EQ(document.Current(), nullptr);
  EXPECT_EQ(Settings().storeOnFile, 1) << "nothing read only is open";

  host.ClearReports();
  // The file that just failed to open is now chosen for writing. The reason for the failure is
  // still known and is told to the user along with what will happen to the file.
  host.AnswerFile(damaged);
  ASSERT_TRUE(commands.AskForDataFile());
  ASSERT_NE(document.Current(), nullptr);
  EXPECT_EQ(document.Current()->readOnly, 0);
  EXPECT_EQ(Settings().storeOnFile, 1);
  EXPECT_EQ(host.Lines(),
            (std::vector<std::string>{"New file opened: " + damaged,
                                      "This file could not be read (damaged.dat: the file is 8 bytes long, too short "
                                      "for a data file): the data recorded now replace it when they are saved."}));
  ASSERT_NE(Record(2), nullptr);
  EXPECT_EQ(document.Current()->SeriesCount(), 1);

  // Its first save asks before it is replaced.
  host.ClearReports();
  // The file exists and was not made by this recording, so the first save asks as it does after an
  // open for modification. The No must leave its eight bytes as they are.
  host.AnswerNo();
  commands.SaveUpdate();
  EXPECT_EQ(host.TextsOf(Kind::Confirm),
            std::vector<std::string>{"Overwrite the existing file with this modified one?"});
  EXPECT_EQ(ReadAll(damaged), "Quarbel\x03");
  host.AnswerYes();
  commands.SaveUpdate();
  EXPECT_EQ(SeriesOnDisk(damaged), 1);

  // With a file open read only, the question gives a new file to store into, not storing into nothing.
  Open(WriteDataFile("look.dat", 2), OpenMode::kReadOnly);
  EXPECT_EQ(Settings().storeOnFile, 0);
  EXPECT_TRUE(Contains(host.Lines(), "Storing is off while a file is open read only."));
  host.AnswerFile(dir.File("day.dat"));
  // The new file replaces the read-only one in memory, and storing, which that open had switched
  // off, is on again; otherwise the recording below would not reach the file.
  ASSERT_TRUE(commands.AskForDataFile());
  EXPECT_EQ(document.Current()->readOnly, 0);
  EXPECT_EQ(document.Current()->SeriesCount(), 0);
  EXPECT_FALSE(document.OpenedFromDisk());
  EXPECT_EQ(Settings().storeOnFile, 1);
  ASSERT_NE(Record(1), nullptr);
  commands.SaveUpdate();
  EXPECT_EQ(SeriesOnDisk(dir.File("day.dat")), 1);
}
