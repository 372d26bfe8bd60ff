// The traditional NI-DAQ back-end on the simulated board, on the real clock: a sweep takes as long as its points
// at their sample interval, and gap-free sampling delivers every point at the sampling rate while it is polled
// every 2 ms as the gap-free thread does.
//
// Counters: sweep_ms and expected_ms (a 2-channel sweep of 2000 points at 100 us), overrun_ms (the poll sees the
// end within about one 1 ms poll); points_per_s and expected_per_s (2 channels at 100 us for 1 s), errors (the
// goal is none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "ConsoleHost.h"
#include "acq/AdDaInterface.h"
#include "acq/DynamicLibrary.h"
#include "hw/nidaq/AdDaNidaq.h"

namespace {

// The layer with the back-end, its library the simulated board, which runs on the steady clock.
struct SimulatedBoard {
  SimulatedBoard() : host(discarded, discarded) {
    host.WriteProfileString(kVendorLibrarySection, AdDaNidaq::kLibraryEntry, QUARBEL_SIM_NIDAQ_LIBRARY);
    AdDaNidaq::Register(adda, host);
    opened = adda.Initialize(static_cast<int>(InterfaceKind::Nidaq));
  }
  ~SimulatedBoard() {
    adda.Close();
    if (discarded != nullptr) std::fclose(discarded);
  }

  std::FILE* discarded = std::fopen("/dev/null", "w");
  ConsoleHost host;
  std::atomic<bool> clipping{false};
  AdDaInterface adda{host, clipping};
  bool opened = false;
};

double Seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

void BM_SimulatedSweepOnTheRealClock(benchmark::State& state) {
  constexpr int kPoints = 2000;
  constexpr double kIntervalS = 1e-4;
  SimulatedBoard board;
  if (!board.opened) {
    state.SkipWithError("the simulated board did not open");
    return;
  }
  std::vector<std::int16_t> output(2 * kPoints), stimulus(kPoints, 100), scratch(kPoints);
  const std::vector<std::int16_t> inputs{0, 1};
  double sweepS = 0.0;
  for (auto _ : state) {
    const double start = Seconds();
    board.adda.StimAndSampleSeveralChannels(2, inputs, 0, kPoints, kIntervalS, output, stimulus, scratch);
    std::int32_t points = 0;
    while (board.adda.ScanProgress(points)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sweepS = Seconds() - start;
    if (points != kPoints) state.SkipWithError("the sweep ended short");
  }
  state.counters["sweep_ms"] = sweepS * 1000.0;
  state.counters["expected_ms"] = kPoints * kIntervalS * 1000.0;
  state.counters["overrun_ms"] = (sweepS - kPoints * kIntervalS) * 1000.0;
}

void BM_SimulatedGapFreeOnTheRealClock(benchmark::State& state) {
  constexpr double kIntervalS = 1e-4;
  constexpr double kDurationS = 1.0;
  SimulatedBoard board;
  if (!board.opened) {
    state.SkipWithError("the simulated board did not open");
    return;
  }
  const std::vector<std::int16_t> inputs{0, 1};
  std::vector<std::int16_t> destination(2 * 10000);
  std::int64_t delivered = 0;
  int errors = 0;
  double elapsedS = 0.0;
  for (auto _ : state) {
    const double start = Seconds();
    board.adda.GapFreeSeveralChannels(2, inputs, 10000, kIntervalS);
    while (Seconds() - start < kDurationS) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      std::int32_t points = 0;
      board.adda.ScanGapFreeProgress(destination, points);
      delivered += points;
      if (board.adda.ErrorOccured()) ++errors;
    }
    elapsedS = Seconds() - start;
    board.adda.StopGapFreeScan();
  }
  state.counters["points_per_s"] = delivered / elapsedS;
  state.counters["expected_per_s"] = 1.0 / kIntervalS;
  state.counters["errors"] = errors;
}

}  // namespace

BENCHMARK(BM_SimulatedSweepOnTheRealClock)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SimulatedGapFreeOnTheRealClock)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
