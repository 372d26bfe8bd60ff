/*
 * Checks the two settings sets as a whole: reading them at startup, switching between them, undo
 * and redo, and loading and saving them as files. A set is tied to its file through a profile
 * entry in the fake host, which a successful load or save writes and the next startup reads. The
 * tests queue the answers to questions and file dialogs before the call that asks for them, then
 * compare the set, the profile and the messages. Loading must either succeed completely or leave
 * the set as it was, while startup reads quietly and keeps what it could read.
 */
#include "settings/SettingsSets.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "FakeHost.h"
#include "TempDir.h"

namespace {

// A file that cannot be opened gives an empty string, with no error.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// An existing file is replaced, and the temporary stream closes it at the end of the statement.
void WriteAll(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

void WriteSettings(const std::string& path, const SettingsRecord& record) {
  std::FILE* stream = std::fopen(path.c_str(), "wb");
  // ASSERT returns from the function it stands in, which must return void. A failure here leaves
  // this helper but does not stop the test that called it.
  ASSERT_NE(stream, nullptr);
  ASSERT_TRUE(record.WriteToFile(stream, 10.0, 10.0));
  std::fclose(stream);
}

// Gives the bytes that WriteToFile produces for a record, so two records can be compared without
// naming their fields. The ranges are fixed at 10.0, so a difference must come from the record.
std::string Bytes(const SettingsRecord& record) {
  std::FILE* stream = std::tmpfile();
  record.WriteToFile(stream, 10.0, 10.0);
  // After writing, the position in the stream is the length of the output. The stream must then be
  // rewound, both to read from the start and because C requires a repositioning between writing
  // and reading.
  std::string bytes(static_cast<std::size_t>(std::ftell(stream)), '\0');
  std::rewind(stream);
  std::fread(bytes.data(), 1, bytes.size(), stream);
  std::fclose(stream);
  return bytes;
}

// Index of the button that goes on with the load; 1 is the one that aborts.
constexpr int kContinue = 0;

// Lowers the file-size limit for the scope, so that writing beyond it fails as a full disk would.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // By default this signal ends the process when a write goes past the limit. Ignored, it lets
    // the write fail with an error that the code under test can see.
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limited = saved_;
    // The soft limit alone is lowered. The hard limit stays, so the destructor may raise the soft
    // one again without special rights.
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

class SettingsSetsTest : public ::testing::Test {
 protected:
  FakeHost host;
  TempDir folder;
  bool acquiring = false;
  // The sets ask this function whether an acquisition is running. It reads the fixture's flag at
  // the time of the call, so a test can switch the flag at any point.
  SettingsSets sets{host, [this] { return acquiring; }};
};

}  // namespace

TEST_F(SettingsSetsTest, TitlesAndProfileEntries) {
  EXPECT_EQ(SettingsSets::Title(0), "Set 1");
  EXPECT_EQ(SettingsSets::Title(1), "Set 2");
  // Keys of the profile entries, which must match character for character. The first set has no
  // digit in its keys, the second has a 2.
  EXPECT_STREQ(SettingsSets::ProfileSection(0), "SettingsSecion");
  EXPECT_STREQ(SettingsSets::ProfileEntry(0), "SettingsItem");
  EXPECT_STREQ(SettingsSets::ProfileSection(1), "Settings2Secion");
  EXPECT_STREQ(SettingsSets::ProfileEntry(1), "Settings2Item");
  EXPECT_EQ(sets.CurrentIndex(), 0);
}

TEST_F(SettingsSetsTest, StartupReadsTheFilesNamedInTheProfile) {
  SettingsRecord stored;
  stored.numberOfChannels = 3;
  stored.initialBufferSizeBytes = 4096;
  const std::string path = folder.File("first.set");
  WriteSettings(path, stored);
  host.WriteProfileString("SettingsSecion", "SettingsItem", path);
  // This name gives the second set its default settings and an empty file name, without any
  // report.
  host.WriteProfileString("Settings2Secion", "Settings2Item", "a.s");

  sets.ReadSetsAtStartup();
  EXPECT_EQ(sets.Set(0).numberOfChannels, 3);
  EXPECT_EQ(sets.Set(0).fileName, path);
  EXPECT_EQ(Bytes(sets.Set(1)), Bytes(SettingsRecord()));
  EXPECT_EQ(sets.Set(1).fileName, "");
  // One byte more than the stored size: 4096 gives 4097.
  EXPECT_EQ(sets.InitialBufferBytes(), 4097);
  // Startup fills the whole undo ring from the set in use, so an undo right afterwards finds the
  // settings just read.
  for (int slot = 0; slot < SettingsSets::kUndoSlots; ++slot) EXPECT_EQ(sets.UndoSlot(slot).numberOfChannels, 3);
  EXPECT_TRUE(host.Reports().empty());
}

TEST_F(SettingsSetsTest, StartupWithMissingOrDamagedFilesSaysNothing) {
  host.WriteProfileString("SettingsSecion", "SettingsItem", folder.File("gone.set"));
  const std::string damaged = folder.File("damaged.set");
  SettingsRecord stored;
  stored.stimulusScale = 0.25;
  // Cut after 200 bytes: the stimulus scale is still inside, but the read as a whole fails.
  WriteAll(damaged, Bytes(stored).substr(0, 200));
  host.WriteProfileString("Settings2Secion", "Settings2Item", damaged);

  sets.ReadSetsAtStartup();
  EXPECT_EQ(Bytes(sets.Set(0)), Bytes(SettingsRecord()));
  EXPECT_DOUBLE_EQ(sets.Set(1).stimulusScale, 0.25) << "a failed read keeps what it read";
  // The damaged file's name stays with the set, while the set whose file is missing is left at the
  // defaults.
  EXPECT_EQ(sets.Set(1).fileName, damaged);
  EXPECT_TRUE(host.Reports().empty());
}

TEST_F(SettingsSetsTest, InitialBufferBytesOfTheMostNegativeSize) {
  // Written as a subtraction because 2147483648 does not fit an int, so its negative cannot be
  // written as an int literal.
  sets.Current().initialBufferSizeBytes = -2147483647 - 1;
  // The magnitude 2147483648 plus one needs more than 32 signed bits, so the sum has to be done in
  // a wider type.
  EXPECT_EQ(sets.InitialBufferBytes(), 2147483649LL);
}

TEST_F(SettingsSetsTest, SelectingASetIsRefusedDuringAnAcquisition) {
  // Selecting the set that is already in use changes nothing and gives false.
  EXPECT_FALSE(sets.SelectSet(0));
  acquiring = true;
  EXPECT_FALSE(sets.SelectSet(1));
  EXPECT_EQ(sets.CurrentIndex(), 0);
  acquiring = false;
  // There are two sets, so index 2 is refused even with no acquisition running.
  EXPECT_FALSE(sets.SelectSet(2));
  EXPECT_TRUE(sets.SelectSet(1));
  EXPECT_EQ(sets.CurrentIndex(), 1);
  // Current gives the set itself and not a copy, so changes made through it are changes of set 1.
  EXPECT_EQ(&sets.Current(), &sets.Set(1));
}

TEST_F(SettingsSetsTest, UndoRingWrapsAfterTwentySteps) {
  // All twenty slots now hold the average count 1, and the index stands at 0.
  sets.FillUndoRing();
  // Nineteen snapshots go to slots 1 to 19 with the counts 2 to 20, so slot n holds n + 1 and slot
  // 0 keeps the 1.
  for (int step = 1; step < SettingsSets::kUndoSlots; ++step) {
    sets.Current().averageCount = step + 1;
    sets.TakeUndoSnapshot();
  }
  const int start = sets.UndoIndex();
  EXPECT_EQ(start, 19);
  // Twenty undo steps go once round the ring and end where they began, at slot 19 with the count
  // 20. One more gives slot 18 and its 19.
  for (int step = 0; step < SettingsSets::kUndoSlots; ++step) sets.Undo();
  EXPECT_EQ(sets.UndoIndex(), start);
  EXPECT_EQ(sets.Current().averageCount, 20);
  sets.Undo();
  EXPECT_EQ(sets.Current().averageCount, 19);

  sets.Current().averageCount = 777;  // changed without a snapshot
  // Redo copies slot 19 over the set in use, so the 777 is lost: a change without a snapshot does
  // not survive undo or redo.
  sets.Redo();
  EXPECT_EQ(sets.UndoIndex(), start);
  EXPECT_EQ(sets.Current().averageCount, 20);
  sets.Redo();
  EXPECT_EQ(sets.UndoIndex(), 0) << "no end marker: redo past the newest wraps";
  EXPECT_EQ(sets.Current().averageCount, 1);
}

TEST_F(SettingsSetsTest, SnapshotPullsTheActiveChannelIntoRange) {
  sets.Current().numberOfChannels = 2;
  // With two channels the highest index is 1, so the snapshot pulls 3 down to 1, in the live set
  // as well as in the slot it writes.
  sets.Current().activeChannel = 3;
  sets.TakeUndoSnapshot();
  EXPECT_EQ(sets.Current().activeChannel, 1);
  EXPECT_EQ(sets.UndoSlot(1).activeChannel, 1);
}

TEST_F(SettingsSetsTest, LoadAsksFirstAndOnlyContinueProceeds) {
  // No answer has been queued, and an unanswered question counts as a refusal: the file dialog
  // does not open.
  EXPECT_FALSE(sets.LoadSettings(0));
  const auto requests = host.ChoiceRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].caption, "Really load settings?");
  EXPECT_EQ(requests[0].text,
            "This action may corrupt Quarbel operation.\nAre you sure you want to change Quarbel settings?\nIn case, "
            "instead, you intended to load stimulation protocols, chose:\nEdit - Stimulation pulses - Load");
  EXPECT_EQ(requests[0].buttons, (std::vector<std::string>{"Continue Load Settings", "Abort Load Settings"}));
  // Continue is the default button, although the question is a warning.
  EXPECT_EQ(requests[0].defaultButton, kContinue);
  EXPECT_TRUE(host.FileRequests().empty());

  host.AnswerChoice(1);
  EXPECT_FALSE(sets.LoadSettings(0));
  EXPECT_TRUE(host.FileRequests().empty());
}

TEST_F(SettingsSetsTest, LoadReadsIntoTheTargetSetAndRemembersThePath) {
  SettingsRecord stored;
  stored.averageCount = 12;
  // The file says 0 while the set has 1, so the check below can tell which of the two was kept.
  stored.storeOnFile = 0;
  const std::string path = folder.File("loaded.set");
  WriteSettings(path, stored);
  // The set's present file name is offered as the starting path of the file dialog.
  sets.Set(1).fileName = folder.File("previous.set");

  host.AnswerChoice(kContinue);
  host.AnswerFile(path);
  ASSERT_TRUE(sets.LoadSettings(1));
  const auto request = host.FileRequests().at(0);
  EXPECT_EQ(request.title, "Load settings from file ...");
  EXPECT_EQ(request.defaultExtension, "set");
  EXPECT_EQ(request.initialPath, folder.File("previous.set"));
  EXPECT_EQ(sets.Set(1).averageCount, 12);
  EXPECT_EQ(sets.Set(1).storeOnFile, 1) << "store-on-file is not taken from the file";
  EXPECT_EQ(sets.Set(1).fileName, path);
  EXPECT_EQ(host.ProfileString("Settings2Secion", "Settings2Item"), path);
  // The profile entry of the target set alone is written; the other set keeps its entry and its
  // values.
  EXPECT_FALSE(host.HasProfileEntry("SettingsSecion", "SettingsItem"));
  EXPECT_EQ(sets.Set(0).averageCount, 1);
  // The wait cursor must be off again once the load is done.
  EXPECT_FALSE(host.WaitCursorOn());
}

TEST_F(SettingsSetsTest, ShortFileKeepsTheTargetsLaterFields) {
  SettingsRecord stored;
  stored.averageCount = 5;
  const std::string path = folder.File("short.set");
  // The cut falls after the average count but before the command file name and the fast seal test.
  // A file that ends there still loads, unlike the one cut at 200 bytes in the startup test.
  WriteAll(path, Bytes(stored).substr(0, 1577));
  // Values that differ from what a fresh record would be expected to hold show that the later
  // fields come from the target and are not reset.
  sets.Current().commandFileName = "mine.txt";
  sets.Current().fastSealTest = 0;

  host.AnswerChoice(kContinue);
  host.AnswerFile(path);
  ASSERT_TRUE(sets.LoadSettings(0));
  EXPECT_EQ(sets.Current().averageCount, 5);
  EXPECT_EQ(sets.Current().commandFileName, "mine.txt");
  EXPECT_EQ(sets.Current().fastSealTest, 0);
}

TEST_F(SettingsSetsTest, FailedLoadsLeaveTheSetUnchanged) {
  sets.Current().averageCount = 3;
  const std::string before = Bytes(sets.Current());
  const std::string zeroChannels = folder.File("zero.set");
  SettingsRecord stored;
  stored.averageCount = 99;
  std::string bytes = Bytes(stored);
  // Clearing the first byte is enough for the file to be refused. The average count 99 in the rest
  // of the file must not reach the set.
  bytes[0] = 0;
  WriteAll(zeroChannels, bytes);
  const std::string empty = folder.File("empty.set");
  WriteAll(empty, "");

  struct Case {
    std::string path;
    std::string message;
  };
  const Case cases[] = {{zeroChannels, "Error reading set file"},
                        {empty, "Error reading set file"},
                        {folder.File("missing.set"), "could not open set file for read"}};
  for (const auto& c : cases) {
    host.ClearReports();
    host.AnswerChoice(kContinue);
    host.AnswerFile(c.path);
    EXPECT_FALSE(sets.LoadSettings(0));
    // A failed load gives exactly one message: a file that cannot be opened has its own, and an
    // empty or invalid one counts as a read error.
    EXPECT_EQ(host.TextsOf(FakeHost::ReportKind::Sorry), std::vector<std::string>{c.message});
    EXPECT_EQ(Bytes(sets.Current()), before);
    EXPECT_EQ(sets.Current().fileName, "");
    EXPECT_FALSE(host.HasProfileEntry("SettingsSecion", "SettingsItem"));
  }
}

TEST_F(SettingsSetsTest, ValidationQuestionOnLoad) {
  SettingsRecord stored;
  // Outside the range of -20 to 20 that the settings field allows, so the reader asks whether to
  // accept the value.
  stored.voltageInputScale = 50.0;
  const std::string path = folder.File("odd.set");
  WriteSettings(path, stored);
  const std::string before = Bytes(sets.Current());

  host.AnswerChoice(kContinue);
  host.AnswerFile(path);
  // A refusal makes the whole load fail, with the same message as a damaged file.
  host.AnswerNo();
  EXPECT_FALSE(sets.LoadSettings(0));
  EXPECT_EQ(Bytes(sets.Current()), before);
  EXPECT_EQ(host.TextsOf(FakeHost::ReportKind::Sorry), std::vector<std::string>{"Error reading set file"});

  host.ClearReports();
  host.AnswerChoice(kContinue);
  host.AnswerFile(path);
  // The load puts two questions for this file, and both need a yes before the odd value is
  // accepted as it stands.
  host.AnswerYes(2);
  ASSERT_TRUE(sets.LoadSettings(0));
  EXPECT_DOUBLE_EQ(sets.Current().voltageInputScale, 50.0);
  EXPECT_EQ(host.TextsOf(FakeHost::ReportKind::Confirm).size(), 2u);
}

TEST_F(SettingsSetsTest, RefusingTheSecondQuestionRestoresTheSet) {
  SettingsRecord stored;
  stored.voltageInputScale = 50.0;
  stored.averageCount = 8;
  const std::string path = folder.File("odd.set");
  WriteSettings(path, stored);
  const std::string before = Bytes(sets.Current());

  host.AnswerChoice(kContinue);
  host.AnswerFile(path);
  // The first yes lets the reading go on, so the refusal comes at a later point than in the test
  // before. The set must still come back unchanged, with the stored average count 8 nowhere in it.
  host.AnswerYes();
  host.AnswerNo();
  EXPECT_FALSE(sets.LoadSettings(0));
  EXPECT_EQ(Bytes(sets.Current()), before);
  EXPECT_EQ(sets.Current().fileName, "");
}

TEST_F(SettingsSetsTest, SavedSettingsComeBackAfterARestart) {
  sets.SelectSet(1);
  sets.Current().numberOfChannels = 2;
  sets.Current().commandStrings[3] = "SETMODE 2";
  const std::string path = folder.File("saved.set");
  host.AnswerFile(path);
  // The first of the two ranges goes into the file and is read back below.
  ASSERT_TRUE(sets.SaveSettings(1, {10.24, 5.0}));
  const auto request = host.FileRequests().at(0);
  EXPECT_EQ(request.title, "Save settings on file ...");
  EXPECT_EQ(request.defaultExtension, "");
  EXPECT_EQ(sets.Current().fileName, path);
  // Saving marks the set for reopening; a failed save leaves the mark off.
  EXPECT_TRUE(sets.Current().reopen);
  EXPECT_EQ(host.ProfileString("Settings2Secion", "Settings2Item"), path);
  EXPECT_TRUE(host.TextsOf(FakeHost::ReportKind::Sorry).empty());

  const std::string bytes = ReadAll(path);
  double adcRange = 0.0;
  // The range stands at byte 28, which need not be a suitable address for a double, so it is
  // copied out and not read through a cast pointer.
  std::memcpy(&adcRange, bytes.data() + 28, sizeof adcRange);
  EXPECT_DOUBLE_EQ(adcRange, 10.24);

  // A new object on the same host stands for the restarted program: it shares the profile and the
  // files but none of the memory.
  SettingsSets restarted(host);
  restarted.ReadSetsAtStartup();
  EXPECT_EQ(Bytes(restarted.Set(1)), Bytes(sets.Set(1)));
  EXPECT_EQ(restarted.Set(1).commandStrings[3], "SETMODE 2");
  EXPECT_EQ(restarted.Set(1).fileName, path);
}

TEST_F(SettingsSetsTest, SaveThatCannotOpenIsReported) {
  // The folder does not exist, so the output file cannot be created. Neither the file name nor the
  // profile entry may change then.
  host.AnswerFile(folder.File("no-such-folder/x.set"));
  EXPECT_FALSE(sets.SaveSettings(0));
  EXPECT_EQ(host.TextsOf(FakeHost::ReportKind::Sorry), std::vector<std::string>{"could not open file for output"});
  EXPECT_EQ(sets.Current().fileName, "");
  EXPECT_FALSE(host.HasProfileEntry("SettingsSecion", "SettingsItem"));

  // Cancelling the dialog also gives false.
  host.CancelFileChoice();
  EXPECT_FALSE(sets.SaveSettings(0));
}

TEST_F(SettingsSetsTest, FailedWriteKeepsThePreviousFile) {
  const std::string path = folder.File("kept.set");
  SettingsRecord previous;
  previous.averageCount = 4;
  WriteSettings(path, previous);
  const std::string before = ReadAll(path);

  sets.Current().averageCount = 6;
  host.AnswerFile(path);
  {
    // 100 bytes are fewer than a settings file needs, so the file opens but the write breaks off
    // part way.
    FileSizeLimit limit(100);
    EXPECT_FALSE(sets.SaveSettings(0));
  }
  EXPECT_EQ(host.TextsOf(FakeHost::ReportKind::Sorry), std::vector<std::string>{"could not write set on file"});
  // The old file must be intact byte for byte, so a failed save cannot cost the user the settings
  // stored before.
  EXPECT_EQ(ReadAll(path), before);
  // The set must not point to a file that does not hold its settings, so neither the name nor the
  // profile entry is updated.
  EXPECT_EQ(sets.Current().fileName, "");
  EXPECT_FALSE(sets.Current().reopen);
  EXPECT_FALSE(host.HasProfileEntry("SettingsSecion", "SettingsItem"));
  EXPECT_FALSE(host.WaitCursorOn());
}
