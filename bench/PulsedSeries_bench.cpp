// Whole pulsed series on the offline interface, through the whole per-sweep pipeline: templates rebuilt for
// every sweep (the step changes from sweep to sweep), polling with the clipping check, incremental display
// copies, the display filter, averaging and leak arithmetic, and storing every sweep in a data file.
// The clock is manual: every look at it moves it on by a fixed step, so a sweep takes a fixed number of polls
// and no wall-clock time is waited for. The rate counted is recorded samples (points x channels of every sweep
// played) per second. Allocations are counted too: per sweep they must not depend on the polls per sweep.
// With the journal on, every stored sweep also goes to the recording journal on the machine's disk: the
// recording thread encodes and queues it, the writer thread appends it and syncs at most every 250 ms. The
// time counted is the recording's; the wait until the writer has synced the last sweep, one disk sync that a
// series of real length spreads over its sweeps, is counted apart ("catch-up ms").
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <utility>

#include "BenchFolder.h"
#include "QuietHost.h"
#include "acq/AcquisitionState.h"
#include "acq/AdDaInterface.h"
#include "acq/PulsedSeriesControl.h"
#include "acq/PulsedSeriesFrame.h"
#include "acq/RecordingRig.h"
#include "base/HostPort.h"
#include "data/DataFile.h"
#include "data/QrSeries.h"
#include "settings/SettingsRecord.h"
#include "stim/QrStimulation.h"
#include "stim/WorkingBuffers.h"

namespace {

std::atomic<long long> allocations{0};

// Out of line, so that the compiler does not pair the replaced operator new with the free below.
[[gnu::noinline]] void* CountedAllocate(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
[[gnu::noinline]] void CountedFree(void* memory) { std::free(memory); }

}  // namespace

void* operator new(std::size_t size) {
  if (void* memory = CountedAllocate(size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { CountedFree(memory); }
void operator delete(void* memory, std::size_t) noexcept { CountedFree(memory); }

namespace {

// A host with a clock that advances by a fixed step at every reading, and no user.
class BenchHost : public QuietHost {
 public:
  explicit BenchHost(double clockStepS) : clockStepS_(clockStepS) {}

  long long ClockReadings() const { return readings_.load(); }

  void Send(int, std::intptr_t) override {}
  // The series benchmarked have no timed waits.
  void StartTimer(int, int, TimerHandler) override {}
  void KillTimer(int) override {}
  bool TimerRunning(int) const override { return false; }
  double MonotonicSeconds() override {
    readings_.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard lock(mutex_);
    nowS_ += clockStepS_;
    return nowS_;
  }
  void SleepMs(int milliseconds) override {
    std::lock_guard lock(mutex_);
    nowS_ += milliseconds / 1000.0;
  }
  int Random() override { return 0; }

 private:
  const double clockStepS_;
  std::mutex mutex_;
  double nowS_ = 0.0;
  std::atomic<long long> readings_{0};
};

enum Mode { kPlain = 0, kAverage = 1, kLeaks = 2, kFilter = 3, kWideFilter = 4 };
const char* const kModeNames[] = {"plain", "average4", "leaks4", "filter fc 0.1", "filter fc 0.02"};

constexpr int kPoints = 20000;               // per channel and sweep
constexpr double kSampleIntervalMs = 0.001;  // 20 ms sweeps: polled without pauses
constexpr int kSweeps = 20;

void PulsedSeries(benchmark::State& benchState) {
  const int channels = static_cast<int>(benchState.range(0));
  const auto mode = static_cast<Mode>(benchState.range(1));
  const int pollsPerSweep = static_cast<int>(benchState.range(2));
  const bool journalled = benchState.range(3) != 0;

  BenchHost host(kPoints * kSampleIntervalMs / 1000.0 / pollsPerSweep);
  SettingsRecord settings;
  settings.numberOfChannels = channels;
  settings.averageCount = mode == kAverage ? 4 : 1;
  // A cut-off at a tenth of the sample rate (kernel half-width 5), and a five times lower one (half-width 26).
  settings.filterFrequencyHz = mode == kFilter ? 100000.0 : mode == kWideFilter ? 20000.0 : 0.0;
  settings.leakSubtraction = 1;
  RecordingRig rig(host, [&] { return &settings; });
  std::unique_ptr<QrStimulation>& list = rig.Stimulation().list;
  list = std::make_unique<QrStimulation>();
  QrStimulation& sequence = *list;
  sequence.name = "Bench";
  sequence.sampleIntervalMs = kSampleIntervalMs;
  sequence.numberOfSweeps = kSweeps;
  sequence.numberOfLeaks = mode == kLeaks ? 4 : 0;
  sequence.leakAlternate = 1;
  for (const auto& [levelMv, durationMs] : {std::pair{-80.0, 2.0}, std::pair{-40.0, 10.0}, std::pair{-80.0, 8.0}}) {
    QrStimSegment* segment = sequence.AppendSegment();
    segment->voltageMv = levelMv;
    segment->durationMs = durationMs;
  }
  sequence.SegmentAt(1)->deltaVMv = 5.0;  // a new template for every sweep
  std::unique_ptr<DataFile>& currentFile = rig.CurrentFile();
  PulsedSeriesControl& control = rig.Pulsed();
  BenchFolder folder;
  if (journalled) {
    if (!folder.Made()) benchState.SkipWithError("no folder for the journal");
    rig.Journal().SetDataPath(folder.File("bench.dat"));
  }

  const int playedPerSeries = kSweeps * settings.averageCount * (1 + sequence.numberOfLeaks);
  long long played = 0;
  long long allocationsDuringSeries = 0;
  long long readings = 0;
  double catchUpS = 0.0;
  for (auto _ : benchState) {
    currentFile.reset();
    const long long allocationsBefore = allocations.load();
    const long long readingsBefore = host.ClockReadings();
    control.StartSeries(&sequence);
    while (!control.Reap()) std::this_thread::yield();
    allocationsDuringSeries += allocations.load() - allocationsBefore;
    readings += host.ClockReadings() - readingsBefore;
    played += playedPerSeries;
    if (!currentFile || currentFile->SeriesAt(0)->SweepCount() != kSweeps) benchState.SkipWithError("not stored");
    if (journalled) {
      benchState.PauseTiming();
      const auto waitStart = std::chrono::steady_clock::now();
      rig.Journal().Flush();
      catchUpS += std::chrono::duration<double>(std::chrono::steady_clock::now() - waitStart).count();
      rig.Journal().Discard();
      benchState.ResumeTiming();
    }
  }
  benchState.SetItemsProcessed(played * kPoints * channels);
  benchState.SetLabel(std::string(kModeNames[mode]) + (journalled ? ", journal" : ""));
  benchState.counters["allocs/sweep"] = static_cast<double>(allocationsDuringSeries) / static_cast<double>(played);
  benchState.counters["polls/sweep"] = static_cast<double>(readings) / static_cast<double>(played);
  if (journalled) benchState.counters["catch-up ms"] = 1000.0 * catchUpS / static_cast<double>(benchState.iterations());
}

}  // namespace

BENCHMARK(PulsedSeries)
    ->ArgNames({"channels", "mode", "polls", "journal"})
    ->ArgsProduct({{1, 4}, {kPlain, kAverage, kLeaks, kFilter, kWideFilter}, {10}, {0}})
    ->Args({4, kPlain, 100, 0})
    ->ArgsProduct({{1, 4}, {kPlain, kLeaks}, {10}, {1}})
    ->Args({4, kPlain, 100, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
