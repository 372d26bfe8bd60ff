// Sweep intervals on the real clock: a pulsed series of short sweeps at a fixed sweep interval on the offline
// interface, recorded through the headless host (window messages and timers on this thread, the series on its
// worker), as the application runs it. The start of every sweep is taken where the worker starts it (the
// digital-input poll just before the interface is started) on the monotonic clock, and the start-to-start
// intervals are compared with the sweep interval.
//
// Counters (milliseconds unless said otherwise): median_error, max_error (of interval - sweep interval),
// min_error, early_starts (intervals shorter than the sweep interval; the goal is none), intervals.
// The run takes (sweeps - 1) x interval seconds: 59 s by default. QUARBEL_TIMING_SWEEPS and
// QUARBEL_TIMING_INTERVAL_S change the count and the interval, e.g. for a quick look.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ConsoleHost.h"
#include "acq/AdDaInterface.h"
#include "acq/PulsedSeriesControl.h"
#include "acq/PulsedSeriesFrame.h"
#include "acq/RecordingRig.h"
#include "settings/SettingsRecord.h"
#include "stim/QrStimulation.h"

namespace {

double EnvironmentNumber(const char* name, double fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr || *text == '\0') return fallback;
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  return end != text && value > 0.0 ? value : fallback;
}

// The main frame's side: the moment each sweep is started, on the host's monotonic clock.
class StartRecordingFrame : public PulsedSeriesFrame {
 public:
  explicit StartRecordingFrame(HostPort& host) : host_(host) {}
  double HoldingPotentialMv() override { return -80.0; }
  void PollDigitalInputs() override {
    const double now = host_.MonotonicSeconds();
    std::lock_guard lock(mutex_);
    starts_.push_back(now);
  }
  std::vector<double> Starts() const {
    std::lock_guard lock(mutex_);
    return starts_;
  }

 private:
  HostPort& host_;
  mutable std::mutex mutex_;
  std::vector<double> starts_;
};

void BM_SweepIntervalOnTheRealClock(benchmark::State& state) {
  const int sweeps = static_cast<int>(EnvironmentNumber("QUARBEL_TIMING_SWEEPS", 60.0));
  const double intervalS = EnvironmentNumber("QUARBEL_TIMING_INTERVAL_S", 1.0);
  std::FILE* discarded = std::fopen("/dev/null", "w");
  std::vector<double> errorsMs;
  for (auto _ : state) {
    ConsoleHost host(discarded != nullptr ? discarded : stdout, stderr);
    SettingsRecord settings;
    settings.numberOfChannels = 1;
    StartRecordingFrame frame(host);
    RecordingRig rig(
        host, [&settings] { return &settings; }, &frame);
    if (!rig.Interface().Initialize(static_cast<int>(InterfaceKind::Offline))) {
      state.SkipWithError("the offline interface did not initialise");
      break;
    }
    auto sequence = std::make_unique<QrStimulation>();
    sequence->name = "Timing";
    sequence->numberOfSweeps = sweeps;
    sequence->sweepIntervalS = intervalS;
    sequence->sampleIntervalMs = 0.1;
    for (const auto& [levelMv, durationMs] : {std::pair{-80.0, 2.0}, std::pair{0.0, 8.0}}) {
      QrStimSegment* segment = sequence->AppendSegment();
      segment->voltageMv = levelMv;
      segment->durationMs = durationMs;
    }
    QrStimulation* played = sequence.get();
    ListAppend(rig.Stimulation().list, std::move(sequence));
    PulsedSeriesControl& control = rig.Pulsed();
    if (!control.StartSeries(played)) {
      state.SkipWithError("the series did not start");
      break;
    }
    const bool ended =
        host.RunUntil([&control] { return !control.SeriesRunning() && control.Reap(); }, sweeps * intervalS + 30.0, 5);
    if (!ended) {
      state.SkipWithError("the series did not end in time");
      break;
    }
    const std::vector<double> starts = frame.Starts();
    for (std::size_t i = 1; i < starts.size(); ++i)
      errorsMs.push_back((starts[i] - starts[i - 1] - intervalS) * 1000.0);
  }
  if (discarded != nullptr) std::fclose(discarded);
  if (errorsMs.empty()) return;
  std::vector<double> sorted = errorsMs;
  std::sort(sorted.begin(), sorted.end());
  state.counters["intervals"] = static_cast<double>(sorted.size());
  state.counters["median_error"] = sorted[sorted.size() / 2];
  state.counters["min_error"] = sorted.front();
  state.counters["max_error"] = sorted.back();
  state.counters["early_starts"] =
      static_cast<double>(std::count_if(sorted.begin(), sorted.end(), [](double error) { return error < 0.0; }));
}

}  // namespace

BENCHMARK(BM_SweepIntervalOnTheRealClock)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
