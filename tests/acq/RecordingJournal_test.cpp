// The journal of a recording: what the writer thread puts beside the data file, and what a recording killed
// in the middle of a series leaves there.
#include "data/RecordingJournal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

#include "FakeHost.h"
#include "GapFreeRig.h"
#include "TempDir.h"
#include "acq/JournalWriter.h"
#include "acq/PulsedSeriesControl.h"
#include "acq/RecordingRig.h"
#include "base/BinaryWriter.h"
#include "base/WindowMessages.h"
#include "data/DataFile.h"
#include "data/GapFreeParams.h"
#include "settings/SettingsRecord.h"
#include "stim/QrStimulation.h"

namespace {

// Any failure of stat counts as absent, and a folder of that name would count as present, so this
// tells only whether the name is taken.
bool Exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// The samples run seed, seed + 1 and so on up to seed + 9, so one value tells which sweep it came
// from and its place in it. Seeds at least 10 apart keep the sweeps of a test distinct.
std::unique_ptr<QrSeries> OneSweepSeries(int seed) {
  auto series = std::make_unique<QrSeries>();
  series->NumberOfChannels = 1;
  series->stimulation = QrStimulation::MakeDefault();
  auto sweep = std::make_unique<Sweep>();
  sweep->numberOfPoints = 10;
  sweep->AllocateBuffers();
  for (int i = 0; i < 10; ++i) sweep->data[0][i] = static_cast<std::int16_t>(seed + i);
  series->AddSweep(std::move(sweep));
  return series;
}

TEST(JournalWriter, HandedSweepsAreInTheJournalAndACoveringSaveRemovesIt) {
  TempDir folder;
  FakeHost host;
  const std::string data = folder.File("cells.dat");
  const std::string journal = RecordingJournal::PathFor(data);
  JournalWriter writer(host);
  writer.SetDataPath(data);
  auto series = OneSweepSeries(0);
  writer.SweepStored(*series, *series->SweepAt(0), true);
  // The sweep is moved out of a throwaway series into this one, which owns it from then on;
  // AddSweep hands back the stored sweep for the writer to read. The last argument is true for the
  // first sweep of a series and false for those that follow.
  writer.SweepStored(*series, *series->AddSweep(std::move(OneSweepSeries(50)->sweeps)), false);
  // The writer works on its own thread, so the journal may be read only after a Flush.
  writer.Flush();
  DataFile recovered;
  EXPECT_EQ(RecordingJournal::ReadFromPath(journal, recovered, host).sweepCount, 2);
  // The second sweep was seeded with 50, so its sample 3 is 50 + 3 = 53.
  EXPECT_EQ(recovered.SeriesAt(0)->SweepAt(1)->data[0][3], 53);

  // The mark is taken after both sweeps were handed over, so a save that reaches it covers all the
  // journal holds, and the file can go.
  const std::uint64_t mark = writer.Mark();
  writer.Covered(mark);
  writer.Flush();
  EXPECT_FALSE(Exists(journal));
  // The series goes on in a fresh journal, which starts with its header only.
  writer.SweepStored(*series, *series->AddSweep(std::move(OneSweepSeries(90)->sweeps)), false);
  writer.Flush();
  DataFile rest;
  // Only the sweep handed over after the covering save is in the new journal. It was passed as a
  // later sweep of its series, yet the series must be readable from this file alone, hence one
  // series and one sweep.
  const RecordingJournal::Report report = RecordingJournal::ReadFromPath(journal, rest, host);
  EXPECT_EQ(report.seriesCount, 1);
  EXPECT_EQ(report.sweepCount, 1);
  writer.Discard();
  writer.Flush();
  EXPECT_FALSE(Exists(journal));
  EXPECT_TRUE(host.Lines().empty());
}

TEST(JournalWriter, AJournalThatCannotBeCreatedIsSaidOnceAndTheSweepsGoOn) {
  TempDir folder;
  FakeHost host;
  // A folder that is a plain file refuses the journal even to root, as a read-only folder does to a user.
  const std::string notAFolder = folder.File("plain");
  // Nothing is written through the temporary writer, so an empty plain file is left under this
  // name.
  BinaryWriter(std::fopen(notAFolder.c_str(), "wb"));
  ::chmod(folder.Path().c_str(), 0555);
  JournalWriter writer(host);
  writer.SetDataPath(notAFolder + "/cells.dat");
  auto series = OneSweepSeries(0);
  // Three sweeps meet the same refusal; the single line expected below shows that the message is
  // not repeated for each sweep.
  for (int i = 0; i < 3; ++i) writer.SweepStored(*series, *series->SweepAt(0), i == 0);
  writer.Flush();
  ::chmod(folder.Path().c_str(), 0755);
  ASSERT_EQ(host.Lines().size(), 1u);
  EXPECT_NE(host.Lines()[0].find("recording goes on without it"), std::string::npos) << host.Lines()[0];
}

// A host on the real clock that, once the sweeps wanted are stored, saves what the recording holds in memory,
// says so through a pipe and holds the recording thread for good, as if the next sweep were in flight.
class KilledRecordingHost : public FakeHost {
 public:
  KilledRecordingHost(int pipe, int sweeps, std::unique_ptr<DataFile>& current, std::string savePath)
      : pipe_(pipe), sweeps_(sweeps), current_(current), savePath_(std::move(savePath)) {}
  // The journal's writer is asynchronous, so on a loaded machine it may be more than one sweep behind the
  // recording; the kill comes once it has caught up with the sweeps stored.
  void SetCaughtUp(std::function<void()> caughtUp) { caughtUp_ = std::move(caughtUp); }
  double MonotonicSeconds() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  void SleepMs(int milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
  // The next sweep's readings are asked for before the last one is stored: k sweeps are stored at the k+1st.
  void Send(int id, std::intptr_t) override {
    // Other messages return before the counter moves. With sweeps_ = 3 the first three requests
    // for readings return and the fourth goes on, when three sweeps are stored.
    if (id != kMsgNewReadings || ++asked_ <= sweeps_) return;
    std::string reason;
    // The order matters: the parent kills this process as soon as the byte arrives, so the
    // reference file must be saved and the journal caught up before the pipe is written.
    if (current_) current_->SaveToPath(savePath_, *this, reason);
    if (caughtUp_) caughtUp_();
    const char byte = 1;
    // On a failed write the process leaves at once, without running the exit handlers inherited
    // from the test program. The parent then finds the pipe closed and reports the child's status.
    if (::write(pipe_, &byte, 1) != 1) ::_exit(3);
    // The loop is needed because pause returns after a handled signal; this call must not return,
    // or the recording would go on past the sweeps counted.
    for (;;) ::pause();
  }

 private:
  int pipe_;
  int sweeps_;
  std::function<void()> caughtUp_;
  int asked_ = 0;
  // A reference to the owner's pointer, not to a file: it is still null when the host is built and
  // is looked at again when the sweeps are stored.
  std::unique_ptr<DataFile>& current_;
  std::string savePath_;
};

// Runs in the forked child and ends only with the process, so no destructor of the rig or the host
// gets to tidy up the journal. The locals that the rig and the host refer to live as long as the
// process for the same reason.
[[noreturn]] void RecordUntilKilled(const std::string& dataPath, const std::string& savePath, int sweeps, int pipe) {
  SettingsRecord settings;
  settings.numberOfChannels = 2;
  settings.storeOnFile = 1;
  std::unique_ptr<DataFile> current;
  std::unique_ptr<DataFile> unsaved;
  KilledRecordingHost host(pipe, sweeps, current, savePath);
  RecordingRig rig(host, [&] { return &settings; });
  rig.ConnectDataFiles(current, unsaved, nullptr);
  rig.Journal().SetDataPath(dataPath);
  host.SetCaughtUp([&rig] { rig.Journal().Flush(); });
  auto& list = rig.Stimulation().list;
  list = std::make_unique<QrStimulation>();
  list->name = "Killed";
  list->sampleIntervalMs = 0.01;
  // More sweeps than the 16 the test asks for at most, so the series is still running when the
  // kill comes.
  list->numberOfSweeps = 50;
  list->writeEnable = 1;
  for (const auto& [levelMv, durationMs] : {std::pair{-80.0, 1.0}, std::pair{-20.0, 2.0}, std::pair{-80.0, 1.0}}) {
    QrStimSegment* segment = list->AppendSegment();
    segment->voltageMv = levelMv;
    segment->durationMs = durationMs;
  }
  // The middle segment is given a step of 5 mV per sweep, so that the sweeps of the series do not
  // all have the same stimulus.
  list->SegmentAt(1)->deltaVMv = 5.0;
  rig.Pulsed().StartSeries(list.get());
  for (;;) ::pause();
}

// Waits for count bytes on the pipe, at most 10 s.
int ReadSweeps(int pipe, int count) {
  int read = 0;
  while (read < count) {
    pollfd wait{pipe, POLLIN, 0};
    // The 10 s are counted anew for each byte; with a count of 1 they are the whole wait. A
    // timeout or a failed poll ends the loop, and the caller sees a count that is too low.
    if (::poll(&wait, 1, 10000) <= 0) break;
    char byte = 0;
    if (::read(pipe, &byte, 1) != 1) break;
    ++read;
  }
  return read;
}

TEST(RecordingJournal, ASeriesKilledAfterKSweepsComesBackWithKOrKMinusOneSampleIdentical) {
  // Each count of sweeps gets its own folder, pipe and child, so no journal is left over from the
  // round before.
  for (int sweeps = 1; sweeps <= 16; ++sweeps) {
    TempDir folder;
    const std::string data = folder.File("killed.dat");
    const std::string saved = folder.File("in-memory.dat");
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(pipe[0]);
      RecordUntilKilled(data, saved, sweeps, pipe[1]);
    }
    ::close(pipe[1]);
    // The parent's write end is closed by now, so a child that dies early ends the read at once
    // instead of after the timeout. The child is killed and waited for before the result is
    // asserted, so a failure leaves no process behind and the files no longer change when they are
    // read.
    const int told = ReadSweeps(pipe[0], 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(pipe[0]);
    ASSERT_EQ(told, 1) << "child status " << status;

    FakeHost host;
    DataFile recovered;
    const RecordingJournal::Report report =
        RecordingJournal::ReadFromPath(RecordingJournal::PathFor(data), recovered, host);
    DataFile memory;
    int version = 0;
    ASSERT_EQ(memory.LoadFromPath(saved, version, host), DataFile::LoadResult::kRead);
    ASSERT_EQ(memory.SeriesAt(0)->SweepCount(), sweeps);
    // The last sweep may be missing from the journal, but no earlier one: for 5 sweeps stored, 5
    // or 4 are accepted and 3 are not. A bad record is not accepted in either case.
    ASSERT_TRUE(report.sweepCount == sweeps || report.sweepCount == sweeps - 1)
        << sweeps << " sweeps stored, " << report.sweepCount << " recovered";
    EXPECT_FALSE(report.badRecord);
    // With one sweep stored, k - 1 is 0, and there may be no series to compare.
    if (report.sweepCount == 0) continue;
    ASSERT_EQ(recovered.SeriesCount(), 1);
    const QrSeries& got = *recovered.SeriesAt(0);
    const QrSeries& want = *memory.SeriesAt(0);
    EXPECT_EQ(got.NumberOfChannels, 2);
    for (int w = 0; w < report.sweepCount; ++w) {
      for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(got.SweepAt(w)->data[c], want.SweepAt(w)->data[c]) << "sweep " << w + 1 << " channel " << c;
      }
    }
  }
}

TEST(JournalWriter, AJournalItDidNotWriteIsKeptAsideNotOverwritten) {
  TempDir folder;
  FakeHost host;
  const std::string data = folder.File("cells.dat");
  const std::string journal = RecordingJournal::PathFor(data);
  BinaryWriter(std::fopen(journal.c_str(), "wb")).WriteI32(7);  // left by a recording not recovered
  // The file was there before this writer existed, so the writer has to move it away rather than
  // append to it or replace it.
  JournalWriter writer(host);
  writer.SetDataPath(data);
  auto series = OneSweepSeries(0);
  writer.SweepStored(*series, *series->SweepAt(0), true);
  writer.Flush();
  EXPECT_TRUE(Exists(journal + ".declined"));
  DataFile recovered;
  EXPECT_EQ(RecordingJournal::ReadFromPath(journal, recovered, host).sweepCount, 1);
  ASSERT_EQ(host.Lines().size(), 1u);
  EXPECT_EQ(host.Lines()[0], "An earlier recording journal is kept as " + journal + ".declined");
}

// Save As: the journal of the old name holds sweeps the save to the new one covers.
TEST(JournalWriter, ACoveringSaveRemovesTheJournalsOfEarlierNamesToo) {
  TempDir folder;
  FakeHost host;
  const std::string first = folder.File("first.dat");
  const std::string second = folder.File("second.dat");
  JournalWriter writer(host);
  writer.SetDataPath(first);
  auto series = OneSweepSeries(0);
  writer.SweepStored(*series, *series->SweepAt(0), true);
  // From here on the sweeps go to the second journal, while the first keeps the one sweep it was
  // given.
  writer.SetDataPath(second);
  writer.SweepStored(*series, *series->AddSweep(std::move(OneSweepSeries(20)->sweeps)), false);
  // The mark lies between the second and the third sweep. Covering it frees the first journal, but
  // the second also holds the third sweep and has to stay until a later mark covers that one too.
  const std::uint64_t mark = writer.Mark();
  writer.SweepStored(*series, *series->AddSweep(std::move(OneSweepSeries(40)->sweeps)), false);  // after it
  writer.Flush();
  ASSERT_TRUE(Exists(RecordingJournal::PathFor(first)));
  writer.Covered(mark);
  writer.Flush();
  EXPECT_FALSE(Exists(RecordingJournal::PathFor(first)));
  EXPECT_TRUE(Exists(RecordingJournal::PathFor(second)));
  writer.Covered(writer.Mark());
  writer.Flush();
  EXPECT_FALSE(Exists(RecordingJournal::PathFor(second)));
}

TEST(RecordingJournal, GapFreeEventsAfterTheFirstChunkReachTheJournal) {
  TempDir folder;
  GapFreeRig rig;
  rig.UseCountingBackend();
  const std::string data = folder.File("gap-free.dat");
  rig.rig.Journal().SetDataPath(data);
  ASSERT_TRUE(rig.Start());
  rig.RunFor(1500.0);
  rig.state.SetComment("wash in");
  rig.RunFor(500.0);
  rig.state.SetComment("drug");
  ASSERT_TRUE(rig.StopAt(200.0));
  rig.rig.Journal().Flush();

  FakeHost host;
  DataFile recovered;
  const RecordingJournal::Report report =
      RecordingJournal::ReadFromPath(RecordingJournal::PathFor(data), recovered, host);
  // The recording has three events, but only the two comments set while it ran are counted here;
  // the first one still has to come back in the recovered series, as the comparison below demands.
  EXPECT_EQ(report.eventCount, 2);
  ASSERT_EQ(recovered.SeriesCount(), 1);
  const QrSeries& got = *recovered.SeriesAt(0);
  const QrSeries& want = *rig.Series();
  EXPECT_EQ(JoinedSamples(got), JoinedSamples(want));
  std::vector<std::pair<int, std::string>> gotEvents;
  std::vector<std::pair<int, std::string>> wantEvents;
  for (const GapFreeParams* event = got.gapFreeEvents.get(); event != nullptr; event = event->Next())
    gotEvents.emplace_back(event->position, event->comment);
  for (const GapFreeParams* event = want.gapFreeEvents.get(); event != nullptr; event = event->Next())
    wantEvents.emplace_back(event->position, event->comment);
  // Pins the expected list itself, so that two empty lists cannot pass as equal.
  EXPECT_EQ(wantEvents.size(), 3u);
  EXPECT_EQ(gotEvents, wantEvents);
}

TEST(RecordingJournal, ASeriesIntoAFolderThatRefusesTheJournalRecordsEverySweepAndSaysSoOnce) {
  TempDir folder;
  const std::string notAFolder = folder.File("plain");
  BinaryWriter(std::fopen(notAFolder.c_str(), "wb"));
  PulsedSeriesRig rig;
  rig.rig.Journal().SetDataPath(notAFolder + "/cells.dat");
  QrStimulation* sequence = rig.Add(MakeSequence("IV", {{-80, 2}, {-20, 5}, {-80, 3}}, 6));
  ASSERT_TRUE(rig.Run(sequence));
  // The second series meets the same refusal, so the count of 1 below holds across series and not
  // just within one.
  ASSERT_TRUE(rig.Run(sequence));
  rig.rig.Journal().Flush();
  ASSERT_EQ(rig.currentFile->SeriesCount(), 2);
  EXPECT_EQ(rig.currentFile->SeriesAt(1)->SweepCount(), 6);
  int said = 0;
  for (const std::string& line : rig.host.Lines())
    said += line.find("recording goes on without it") != std::string::npos;
  EXPECT_EQ(said, 1);
}

}  // namespace
