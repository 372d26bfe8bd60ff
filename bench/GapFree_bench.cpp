// Gap-free recording on the offline interface through the whole path: the emulation's ring (filled by its timer
// tick), the gap-free thread's chunks, the display copies and the trace drawing (message 1033, into no canvas),
// an analysis of every chunk (min, max and mean of the active channel, as the online analysis reads it) and the
// stored series. The clock is manual: the benchmark moves it by a step, lets the emulation produce that step's
// points and waits until the thread has drained them, so no point is ever lost and the rate measured is the
// sustained one. Heap use is tracked too: besides the stored samples it must not grow with the recording's length.
// With the journal on, every chunk also goes to the recording journal on the machine's disk (synced at most every
// 250 ms); the recording counts as ended once the writer has synced the last chunk.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>

#include "BenchFolder.h"
#include "QuietHost.h"
#include "acq/AcquisitionState.h"
#include "acq/GapFreeControl.h"
#include "acq/OfflineEmulation.h"
#include "acq/PulsedSeriesFrame.h"
#include "acq/RecordingRig.h"
#include "app/trace/TraceDisplay.h"
#include "base/HostPort.h"
#include "base/WindowMessages.h"
#include "data/DataFile.h"
#include "data/QrSeries.h"
#include "settings/SettingsRecord.h"
#include "settings/SettingsSets.h"
#include "stim/WorkingBuffers.h"

namespace {

std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

[[gnu::noinline]] void* TrackedAllocate(std::size_t size) {
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) return nullptr;
  const long long live = liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(memory))) +
                         static_cast<long long>(malloc_usable_size(memory));
  long long peak = peakBytes.load(std::memory_order_relaxed);
  while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
  }
  return memory;
}
[[gnu::noinline]] void TrackedFree(void* memory) {
  if (memory == nullptr) return;
  liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(memory)));
  std::free(memory);
}

}  // namespace

void* operator new(std::size_t size) {
  if (void* memory = TrackedAllocate(size)) return memory;
  throw std::bad_alloc();
}
void operator delete(void* memory) noexcept { TrackedFree(memory); }
void operator delete(void* memory, std::size_t) noexcept { TrackedFree(memory); }

namespace {

// A host whose clock only the benchmark moves, whose timer 504 the benchmark ticks, and whose window messages are
// handled at once on the sending thread. It counts the worker's pauses (one after every poll of the ring) and
// the loss reports of the ring.
class BenchHost : public QuietHost {
 public:
  std::function<void(int)> onMessage;

  void AdvanceS(double seconds) {
    std::lock_guard lock(mutex_);
    nowS_ += seconds;
  }
  void Tick() {
    TimerHandler tick;
    {
      std::lock_guard lock(mutex_);
      tick = tick_;
    }
    if (tick) tick();
  }
  // Returns once the worker has polled the ring after this call began.
  void WaitForPoll() {
    const long long before = pauses_.load();
    while (pauses_.load() < before + 2) std::this_thread::yield();
  }
  long long LossReports() const { return lossReports_.load(); }

  void Alert(const std::string&) override { lossReports_.fetch_add(1); }
  void WriteLine(const std::string& text) override {
    if (text.find("LOST") != std::string::npos || text.find("ERROR") != std::string::npos) lossReports_.fetch_add(1);
  }
  void Send(int id, std::intptr_t) override {
    if (onMessage) onMessage(id);
  }
  void StartTimer(int id, int, TimerHandler onTick) override {
    if (id != OfflineEmulation::kTimerId) return;
    std::lock_guard lock(mutex_);
    tick_ = std::move(onTick);
  }
  void KillTimer(int id) override {
    if (id != OfflineEmulation::kTimerId) return;
    std::lock_guard lock(mutex_);
    tick_ = {};
  }
  bool TimerRunning(int) const override { return false; }
  double MonotonicSeconds() override {
    std::lock_guard lock(mutex_);
    return nowS_;
  }
  void SleepMs(int) override {
    pauses_.fetch_add(1);
    std::this_thread::yield();
  }
  int Random() override {
    random_ = random_ * 1103515245u + 12345u;
    return static_cast<int>((random_ >> 16) & 0x7fff);
  }

 private:
  std::mutex mutex_;
  double nowS_ = 0.0;
  TimerHandler tick_;
  std::atomic<long long> pauses_{0};
  std::atomic<long long> lossReports_{0};
  unsigned random_ = 1;
};

// The main frame of the benchmark: the analysis every chunk gets.
class BenchFrame : public PulsedSeriesFrame {
 public:
  double HoldingPotentialMv() override { return -80.0; }
  std::string AnalyseSweep(const SweepAnalysisRequest& request) override {
    long long sum = 0;
    int lowest = std::numeric_limits<int>::max();
    int highest = std::numeric_limits<int>::min();
    for (int i = 0; i < request.points; ++i) {
      const int value = request.samples[static_cast<std::size_t>(i) * request.channels];
      sum += value;
      lowest = std::min(lowest, value);
      highest = std::max(highest, value);
    }
    benchmark::DoNotOptimize(sum + lowest + highest);
    return {};
  }
};

struct Recorded {
  long long chunks = 0;
  long long workingBufferBytes = 0;
  long long storedSamples = 0;
  long long lossReports = 0;
  long long peakHeapBytes = 0;
  long long storedBytes = 0;
  long long journalBytes = 0;
};

// Records `seconds` of gap-free data of `channels` channels at sampleTimeMs in steps of stepS, then breaks.
// journalData, when given, is the data file the journal goes beside.
Recorded Record(int channels, double sampleTimeMs, double seconds, double stepS, const std::string& journalData = {}) {
  BenchHost host;
  SettingsSets sets(host);
  SettingsRecord& settings = sets.Current();
  settings.numberOfChannels = channels;
  settings.gapFreeSampleTimeMs = sampleTimeMs;
  settings.gapFreeTimeWindowS = 1.0;
  settings.noOnlineAnalysis = 0;
  settings.dimmedOverlay = 0;
  BenchFrame frame;
  RecordingRig rig(
      host, [&] { return &settings; }, &frame);
  TraceDisplay display(host, sets, rig.State(), rig.Buffers());
  display.SetClientSize(1000, 700);
  display.SetDisplayedChannelCount(channels);
  host.onMessage = [&](int id) {
    if (id == kMsgDrawNewPoints) display.DrawNewPoints();
  };
  GapFreeControl& control = rig.GapFree();
  if (!journalData.empty()) rig.Journal().SetDataPath(journalData);

  const long long heapBefore = liveBytes.load();
  peakBytes = heapBefore;
  if (control.StartRecording() != GapFreeControl::StartResult::kStarted) return {};
  while (!rig.State().gapFreeRunning) std::this_thread::yield();
  for (double recorded = 0.0; recorded < seconds; recorded += stepS) {
    host.AdvanceS(stepS);
    host.Tick();
    host.WaitForPoll();
  }
  control.RequestBreak();
  while (!control.Reap()) std::this_thread::yield();
  Recorded result;
  if (!journalData.empty()) {
    rig.Journal().Flush();
    std::error_code error;
    result.journalBytes = static_cast<long long>(std::filesystem::file_size(rig.Journal().JournalPath(), error));
    rig.Journal().Discard();
  }

  const DataFile* file = rig.CurrentFile().get();
  const QrSeries* series = file != nullptr ? file->SeriesAt(0) : nullptr;
  result.chunks = series != nullptr ? series->SweepCount() : 0;
  const WorkingBuffers& buffers = rig.Buffers();
  result.workingBufferBytes =
      static_cast<long long>(4 * (buffers.DisplayBytes() + 2 * buffers.PointsBytes() + buffers.TestAccumulatorBytes() +
                                  buffers.LeakAccumulatorBytes()) +
                             2 * buffers.RecordingBytes() + 4 * buffers.TemplateBytes());
  result.storedSamples = series != nullptr ? series->DataBytes() / 2 : 0;
  result.storedBytes = series != nullptr ? series->DataBytes() : 0;
  result.lossReports = host.LossReports();
  result.peakHeapBytes = peakBytes.load() - heapBefore;
  return result;
}

// Sustained rate at 200 kHz per channel, the fastest boards, for 1 to 4 channels: 5 s of recording per iteration.
void GapFreeThroughput(benchmark::State& state) {
  const int channels = static_cast<int>(state.range(0));
  const bool journalled = state.range(1) != 0;
  BenchFolder folder;
  if (journalled && !folder.Made()) state.SkipWithError("no folder for the journal");
  const std::string journalData = journalled ? folder.File("bench.dat") : std::string();
  long long samples = 0;
  long long losses = 0;
  long long journalBytes = 0;
  for (auto _ : state) {
    const Recorded recorded = Record(channels, 0.005, 5.0, 0.01, journalData);
    samples += recorded.storedSamples;
    losses += recorded.lossReports;
    journalBytes += recorded.journalBytes;
    if (recorded.storedSamples == 0) state.SkipWithError("nothing stored");
    if (journalled && recorded.journalBytes < recorded.storedBytes) state.SkipWithError("journal short");
  }
  state.SetItemsProcessed(samples);
  state.counters["loss reports"] = static_cast<double>(losses);
  if (journalled) state.counters["journal bytes/s"] = benchmark::Counter(journalBytes, benchmark::Counter::kIsRate);
}

// Heap at its peak during a recording of 4 channels at 10 kHz, against the samples stored: the difference is
// the ring and the record of every stored chunk, and only the latter grows with the length. The working buffers
// (chunk, transfer and display buffers) are fixed and counted apart.
void GapFreeMemory(benchmark::State& state) {
  const double minutes = static_cast<double>(state.range(0));
  Recorded recorded;
  for (auto _ : state) recorded = Record(4, 0.1, minutes * 60.0, 0.1);
  constexpr double kMiB = 1024.0 * 1024.0;
  state.counters["peak heap MiB"] = static_cast<double>(recorded.peakHeapBytes) / kMiB;
  state.counters["stored MiB"] = static_cast<double>(recorded.storedBytes) / kMiB;
  state.counters["beyond stored MiB"] = static_cast<double>(recorded.peakHeapBytes - recorded.storedBytes) / kMiB;
  state.counters["chunks"] = static_cast<double>(recorded.chunks);
  state.counters["working buffers MiB"] = static_cast<double>(recorded.workingBufferBytes) / kMiB;
  state.counters["loss reports"] = static_cast<double>(recorded.lossReports);
}

}  // namespace

BENCHMARK(GapFreeThroughput)
    ->ArgNames({"channels", "journal"})
    ->ArgsProduct({{1, 2, 3, 4}, {0}})
    ->Args({4, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(GapFreeMemory)->ArgName("minutes")->Arg(10)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
