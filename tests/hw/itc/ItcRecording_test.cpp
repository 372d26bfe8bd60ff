#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "PulsedSeriesRig.h"
#include "SimItc.h"
#include "TempDir.h"
#include "acq/InterfaceConversions.h"
#include "acq/RecordingRig.h"
#include "data/DataFile.h"
#include "data/QrSeries.h"
#include "data/Sweep.h"

namespace {

const InterfaceKind kBothKinds[] = {InterfaceKind::Itc16, InterfaceKind::Itc18};

std::string Trace(InterfaceKind kind) { return kind == InterfaceKind::Itc16 ? "ITC-16" : "ITC-18"; }

// The application's road on the simulated ITC: the recording rig (as the main frame wires it) on an ITC
// back-end whose profile entry names the simulated library, the device running in real time on its own
// thread. Messages are handled at once on the sending thread; the end of a recording is awaited in bounded
// real time.
class ItcRecordingRig {
 public:
  explicit ItcRecordingRig(InterfaceKind kind) : sim(kind) {
    host.WriteProfileString(kVendorLibrarySection, kind == InterfaceKind::Itc16 ? "Itc16Library" : "Itc18Library",
                            SimItcLibrary(kind));
    kind == InterfaceKind::Itc16 ? AdDaItc16::Register(rig.Interface(), host)
                                 : AdDaItc18::Register(rig.Interface(), host);
    opened = rig.Interface().Initialize(static_cast<int>(kind));
    rig.Frame().SetHoldingSource([] { return -80.0; });
    settings.SetNumberOfChannels(2);
    settings.channelDescriptors[0].adc = 0;
    settings.channelDescriptors[1].adc = 1;
    settings.stimulusDac = 0;
    settings.storeOnFile = 1;
    host.SetMessageHandler([this](int id, std::intptr_t) {
      if (id != kMsgAcquisitionFinished) return;
      std::lock_guard lock(mutex_);
      finished_ = true;
      finishedSignal_.notify_all();
    });
  }
  ~ItcRecordingRig() { rig.Shutdown({}); }

  bool WaitUntilFinished(const std::function<bool()>& reap) {
    std::unique_lock lock(mutex_);
    if (!finishedSignal_.wait_for(lock, std::chrono::seconds(60), [this] { return finished_; })) return false;
    finished_ = false;
    lock.unlock();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!reap()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::yield();
    }
    return true;
  }

  // The series stored in the current data file, written to disk and read back.
  std::unique_ptr<DataFile> SavedAndReadBack() {
    TempDir folder;
    const std::string path = folder.File("itc.dat");
    std::string error;
    {
      std::lock_guard lock(rig.DataLock());
      if (!rig.CurrentFile() || rig.CurrentFile()->SaveToPath(path, host, error) != DataFile::SaveResult::kSaved)
        return nullptr;
    }
    auto read = std::make_unique<DataFile>();
    int version = 0;
    if (read->LoadFromPath(path, version, host) != DataFile::LoadResult::kRead) return nullptr;
    return read;
  }

  SimItc sim;
  FakeHost host;
  SettingsRecord settings;
  RecordingRig rig{host, [this] { return &settings; }};
  bool opened = false;

 private:
  std::mutex mutex_;
  std::condition_variable finishedSignal_;
  bool finished_ = false;
};

std::vector<std::int16_t> Samples(const Sweep& sweep, int channel) {
  return std::vector<std::int16_t>(sweep.data[channel].begin(), sweep.data[channel].end());
}

// Three sweeps of 10 ms at -80 mV, 20 ms at -20 mV, 10 ms at -80 mV: ADC 1 records DAC 0 as the template
// played it, ADC 0 the loopback cell charging towards it (1 ms).
TEST(ItcRecording, APulsedSeriesIsRecordedStoredAndReadBack) {
  for (InterfaceKind kind : kBothKinds) {
    SCOPED_TRACE(Trace(kind));
    ItcRecordingRig rig(kind);
    ASSERT_TRUE(rig.opened);
    QrStimulation* sequence = [&] {
      auto made = MakeSequence("Step", {{-80.0, 10.0}, {-20.0, 20.0}, {-80.0, 10.0}}, 3, 0.0, 0.1);
      QrStimulation* added = made.get();
      ListAppend(rig.rig.Stimulation().list, std::move(made));
      return added;
    }();
    ASSERT_TRUE(rig.rig.Pulsed().StartSeries(sequence));
    ASSERT_TRUE(rig.WaitUntilFinished([&] { return rig.rig.Pulsed().Reap(); }));
    EXPECT_TRUE(rig.host.Alerts().empty());

    const double countsPerMv = DacCountsPerMillivolt(rig.rig.Interface(), rig.settings);
    const auto level = [&](double mv) { return static_cast<std::int16_t>(mv * countsPerMv); };
    std::vector<std::int16_t> played(400, level(-80.0));
    std::fill(played.begin() + 100, played.begin() + 300, level(-20.0));
    std::unique_ptr<DataFile> read = rig.SavedAndReadBack();
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->SeriesCount(), 1);
    const QrSeries& series = *read->SeriesAt(0);
    ASSERT_EQ(series.SweepCount(), 3);
    EXPECT_EQ(series.NumberOfChannels, 2);
    for (int s = 0; s < 3; ++s) {
      SCOPED_TRACE("sweep " + std::to_string(s + 1));
      const Sweep& sweep = *series.SweepAt(s);
      ASSERT_EQ(sweep.numberOfPoints, 400);
      const std::vector<std::int16_t> dac = Samples(sweep, 1);
      for (int i = 0; i < 400; ++i)
        ASSERT_NEAR(dac[static_cast<std::size_t>(i)], played[static_cast<std::size_t>(i)], 1) << i;
      const std::vector<std::int16_t> cell = Samples(sweep, 0);
      // Settled at the end of each level; 5 % of the step 0.05 ms after it, 87 % 2 ms later.
      const double step = played[100] - played[99];
      EXPECT_NEAR(cell[99], played[99], 3);
      EXPECT_NEAR(cell[299], played[299], 3);
      EXPECT_NEAR(cell[100], played[99] + 0.049 * step, 3);
      EXPECT_NEAR(cell[120], played[99] + 0.871 * step, 3);
    }
    EXPECT_EQ(rig.sim.underruns(), 0);
  }
}

// The frame counter on ADC 3 and DAC 0 on ADC 1, in chunks of 500 points; a holding change in between writes
// the DAC, which interrupts the device's run: the points sampled before it are all stored, in order, and the
// resumed run follows.
TEST(ItcRecording, AGapFreeRecordingIsStoredInOrderAcrossAHoldingChange) {
  for (InterfaceKind kind : kBothKinds) {
    SCOPED_TRACE(Trace(kind));
    ItcRecordingRig rig(kind);
    ASSERT_TRUE(rig.opened);
    rig.settings.channelDescriptors[0].adc = 3;
    rig.settings.gapFreeSampleTimeMs = 0.1;
    rig.settings.gapFreeTimeWindowS = 0.05;
    ASSERT_EQ(rig.rig.GapFree().StartRecording(), GapFreeControl::StartResult::kStarted);
    const auto chunks = [&] {
      std::lock_guard lock(rig.rig.DataLock());
      const DataFile* file = rig.rig.CurrentFile().get();
      return file != nullptr && file->SeriesCount() > 0 ? file->SeriesAt(0)->SweepCount() : 0;
    };
    const auto waitForChunks = [&](int count) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (chunks() < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      return chunks() >= count;
    };
    ASSERT_TRUE(waitForChunks(2));
    rig.rig.State().holdingChanged = true;
    ASSERT_TRUE(waitForChunks(5));
    rig.rig.State().stopRequest = true;
    ASSERT_TRUE(rig.WaitUntilFinished([&] { return rig.rig.GapFree().Reap(); }));
    EXPECT_TRUE(rig.host.Alerts().empty());

    std::unique_ptr<DataFile> read = rig.SavedAndReadBack();
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->SeriesCount(), 1);
    const QrSeries& series = *read->SeriesAt(0);
    EXPECT_EQ(series.gapFree, 1);
    ASSERT_GE(series.SweepCount(), 5);
    std::vector<std::int16_t> counter, dac;
    for (const Sweep* sweep = series.sweeps.get(); sweep != nullptr; sweep = sweep->Next()) {
      const std::vector<std::int16_t> c = Samples(*sweep, 0), d = Samples(*sweep, 1);
      counter.insert(counter.end(), c.begin(), c.end());
      dac.insert(dac.end(), d.begin(), d.end());
    }
    // Runs of the device: five frames without conversion, then the frames from 1, without a gap.
    std::vector<std::size_t> runStarts;
    for (std::size_t i = 0; i < counter.size(); ++i) {
      if (i == 0 || (counter[i] == 0 && counter[i - 1] != 0)) runStarts.push_back(i);
      const std::size_t start = runStarts.back();
      const std::size_t position = i - start;
      ASSERT_EQ(counter[i], position < 5 ? 0 : static_cast<std::int16_t>(position - 4)) << "point " << i;
    }
    ASSERT_GE(runStarts.size(), 2u) << "the holding change interrupted the run once";
    EXPECT_LE(runStarts.size(), 3u);
    const std::int16_t holding =
        static_cast<std::int16_t>(-80.0 * DacCountsPerMillivolt(rig.rig.Interface(), rig.settings));
    EXPECT_EQ(dac.back(), holding);
  }
}

}  // namespace
