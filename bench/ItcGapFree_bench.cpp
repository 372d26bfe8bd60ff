// Gap-free sampling on the simulated ITC-18 through its back-end, on the real clock: the device thread executes
// the instruction list at the tick rate (sped up by the argument), the benchmark polls as the gap-free thread
// does (every 2 ms) and counts the samples it receives. Two inputs at 10 µs per point are the ITC-18's limit of
// 200 kHz aggregate; the first input is the device's frame counter, so every lost or repeated frame shows. The
// rate is sustained when no FIFO overflow and no gap occurred; the goal is 10 times the device's limit.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "QuietHost.h"
#include "acq/AdDaInterface.h"
#include "acq/DynamicLibrary.h"
#include "hw/itc18/AdDaItc18.h"
#include "hw/sim/itc/ItcSimControl.h"

namespace {

constexpr double kSampleIntervalS = 10e-6;
constexpr int kChannels = 2;
constexpr double kDeviceLimitSamplesPerS = 200000.0;
constexpr auto kRecording = std::chrono::milliseconds(400);
constexpr auto kPollPause = std::chrono::milliseconds(2);

// The quiet host on the real clock, its profile naming the simulated library.
class RealClockHost : public QuietHost {
 public:
  void Send(int, std::intptr_t) override {}
  void StartTimer(int, int, TimerHandler) override {}
  void KillTimer(int) override {}
  bool TimerRunning(int) const override { return false; }
  double MonotonicSeconds() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  }
  void SleepMs(int milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
  int Random() override { return 0; }
  std::string ProfileString(const std::string& section, const std::string& entry,
                            const std::string& fallback) override {
    const auto found = profile_.find(section + "/" + entry);
    return found != profile_.end() ? found->second : fallback;
  }
  void WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) override {
    profile_[section + "/" + entry] = value;
  }

 private:
  std::map<std::string, std::string> profile_;
};

// The frame counter's value at position p of a run: five frames without conversion, then 1, 2, ... mod 32768.
std::int16_t CounterAt(std::int64_t position) {
  return static_cast<std::int16_t>(position < 5 ? 0 : (position - 4) % 32768);
}

void BM_ItcGapFreeSustained(benchmark::State& state) {
  const double speed = static_cast<double>(state.range(0));
  std::string error;
  std::unique_ptr<DynamicLibrary> sim = DynamicLibrary::Load(QUARBEL_SIM_ITC18_LIBRARY, error);
  if (!sim) {
    state.SkipWithError(error.c_str());
    return;
  }
  auto* reset = reinterpret_cast<QuarbelItcSimReset*>(sim->Address("QuarbelItcSim_Reset", error));
  auto* realTime =
      reinterpret_cast<QuarbelItcSimUseRealTimeClock*>(sim->Address("QuarbelItcSim_UseRealTimeClock", error));
  reset();
  RealClockHost host;
  host.WriteProfileString(kVendorLibrarySection, AdDaItc18::kLibraryEntry, QUARBEL_SIM_ITC18_LIBRARY);
  std::atomic<bool> clipping{false};
  AdDaInterface adda(host, clipping);
  AdDaItc18::Register(adda, host);
  if (!adda.Initialize(static_cast<int>(InterfaceKind::Itc18))) {
    state.SkipWithError("the simulated ITC-18 did not open");
    return;
  }
  realTime(speed);

  const std::vector<std::int16_t> inputs{3, 1};
  std::vector<std::int16_t> destination(1 << 18);
  std::int64_t samples = 0;
  std::int64_t gaps = 0;
  bool overflow = false;
  double seconds = 0.0;
  for (auto _ : state) {
    adda.ErrorOccured();
    if (!adda.GapFreeSeveralChannels(kChannels, inputs, 10000, kSampleIntervalS)) {
      state.SkipWithError("gap-free sampling did not start");
      break;
    }
    std::int64_t frames = 0;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < kRecording) {
      std::this_thread::sleep_for(kPollPause);
      std::int32_t delivered = 0;
      adda.ScanGapFreeProgress(destination, delivered);
      for (std::int32_t i = 0; i < delivered; ++i, ++frames)
        if (destination[static_cast<std::size_t>(i) * kChannels] != CounterAt(frames)) ++gaps;
      overflow = adda.ErrorOccured() || overflow;
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    adda.StopGapFreeScan();
    samples += frames * kChannels;
  }
  adda.Close();
  const double rate = seconds > 0.0 ? samples / seconds : 0.0;
  state.counters["samples_per_s"] = rate;
  state.counters["times_device_limit"] = rate / kDeviceLimitSamplesPerS;
  state.counters["overflow"] = overflow ? 1 : 0;
  state.counters["gaps"] = static_cast<double>(gaps);
}

}  // namespace

BENCHMARK(BM_ItcGapFreeSustained)
    ->ArgName("speed")
    ->Arg(1)
    ->Arg(10)
    ->Arg(20)
    ->Arg(50)
    ->Arg(200)
    ->Iterations(2)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
