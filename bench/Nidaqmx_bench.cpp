// The NI-DAQmx back-end on the simulated driver library. The continuous seal test at 100 pulses/s runs for a
// simulated minute through the whole core path (the thread's collection, display copies and the blocking pulse
// message), counting every pulse handed over: none may be missing and none may come too fast. A second run keeps
// the real clock's pace for a few seconds. The pulsed and gap-free paths are driven at the model table's highest
// rate (5 MHz, a PCI-6110): the benchmark moves a manual clock 2 ms at a time, as often as the thread would poll,
// and measures how many such milliseconds pass per real one (the headroom, which must be at least 10).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "ConsoleHost.h"
#include "FakeHost.h"
#include "acq/AcquisitionState.h"
#include "acq/ContinuousSealTestControl.h"
#include "acq/DynamicLibrary.h"
#include "acq/RecordingRig.h"
#include "analysis/TestPulse.h"
#include "base/WindowMessages.h"
#include "hw/nidaqmx/AdDaNidaqmx.h"
#include "hw/sim/nidaqmx/SimulatedDaqmxControl.h"
#include "settings/SettingsRecord.h"
#include "stim/QrStimulation.h"

namespace {

// Total over the channels of a scan: the per-channel interval is channels / kHighestRateHz, 0.2 us
// for one channel and 0.4 us for two.
constexpr double kHighestRateHz = 5000000.0;
// At 5 MHz one such step covers 10,000 samples.
constexpr double kPollMs = 2.0;

// The simulated library's control calls, on the clock of host (or the real one for null).
class Simulation {
 public:
  // Resolves the entry points first and touches the device table only when all four were found;
  // any earlier exit leaves ready_ false, which callers must check before opening the interface.
  // The library gets host as a bare pointer, so the host has to be declared before this object and
  // outlive it.
  explicit Simulation(HostPort* host) {
    std::string error;
    library_ = DynamicLibrary::Load(QUARBEL_SIM_NIDAQMX, error);
    if (!library_) return;
    reset_ = reinterpret_cast<simnidaqmx::Reset*>(library_->Address("QuarbelSimNidaqmxReset", error));
    auto* clear =
        reinterpret_cast<simnidaqmx::ClearDevices*>(library_->Address("QuarbelSimNidaqmxClearDevices", error));
    auto* add = reinterpret_cast<simnidaqmx::AddDevice*>(library_->Address("QuarbelSimNidaqmxAddDevice", error));
    auto* clock = reinterpret_cast<simnidaqmx::SetClock*>(library_->Address("QuarbelSimNidaqmxSetClock", error));
    if (!reset_ || !clear || !add || !clock) return;
    reset_();
    clear();
    add("Dev1", "PCI-6110", kHighestRateHz, 4000000.0, 2, 0);
    // A lambda without captures converts to the plain function pointer the library takes; the host
    // travels separately as the context. For null the call is left out and the library keeps its
    // own clock.
    if (host != nullptr) clock([](void* context) { return static_cast<HostPort*>(context)->MonotonicSeconds(); }, host);
    ready_ = true;
  }
  // Runs before library_ is destroyed, so the call still goes through a held library. reset_ is
  // null when loading failed or the symbol was not found.
  ~Simulation() {
    if (reset_) reset_();
  }
  bool Ready() const { return ready_; }

 private:
  std::unique_ptr<DynamicLibrary> library_;
  simnidaqmx::Reset* reset_ = nullptr;
  bool ready_ = false;
};

// The library path is written to the profile before the back-end is registered and initialised, so
// that it is in place whichever of the two reads it. Returns false when the interface does not
// open.
bool OpenNidaqmx(RecordingRig& rig, HostPort& host) {
  host.WriteProfileString(kVendorLibrarySection, AdDaNidaqmx::kLibraryEntry, QUARBEL_SIM_NIDAQMX);
  AdDaNidaqmx::Register(rig.Interface(), host);
  return rig.Interface().Initialize(static_cast<int>(InterfaceKind::Nidaqmx));
}

// A 10 ms test pulse at 20 us without extra time: 100 pulses per second.
SettingsRecord SealTestSettings() {
  SettingsRecord settings;
  settings.numberOfChannels = 1;
  settings.continuousSealTest = 1;
  // Extra time would lengthen the 10 ms period, and the expected count below, a fixed 100 pulses
  // per simulated second, would no longer fit.
  settings.extraSealTestTimeS = 0.0;
  settings.testPulseSampleTimeUs = 20;
  settings.testPulseDurationMs = 10.0;
  return settings;
}

void BM_ContinuousSealTestForASimulatedMinute(benchmark::State& state) {
  constexpr double kMinuteS = 60.0;
  for (auto _ : state) {
    // The order of these declarations matters: the rig goes first at the end of the scope, then
    // the settings its callback refers to, then the simulation, and last the host whose clock the
    // library reads.
    FakeHost host;
    Simulation simulation(&host);
    SettingsRecord settings = SealTestSettings();
    RecordingRig rig(host, [&settings] { return &settings; });
    if (!simulation.Ready() || !OpenNidaqmx(rig, host)) {
      state.SkipWithError("the simulated library did not open");
      return;
    }
    // Atomic because the handler may run on another thread than the one that reads the count.
    std::atomic<long long> pulses{0};
    host.SetMessageHandler([&pulses](int id, std::intptr_t) {
      if (id == kMsgSealTestSweep) ++pulses;
    });
    // Destroyed before the rig, and the test receives just a raw pointer, so the break and the
    // shutdown must come before the end of the scope.
    const auto testPulse = TestPulse::FromSettings(settings).MakeSequence("Seal Test", 1, TestPulse::Chaining::Forever);
    const double startS = host.NowSeconds();
    const auto started = std::chrono::steady_clock::now();
    rig.ContinuousSealTest().StartContinuousSealTest(testPulse.get());
    // This loop does not move the manual clock; it relies on the running test to do so. The second
    // condition keeps it from waiting forever if the test ends early.
    while (host.NowSeconds() - startS < kMinuteS && rig.ContinuousSealTest().SealTestRunning())
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    // Taken before the break, so the expected count covers the time that really passed: 60.004 s
    // gives 6000 pulses. Pulses handed over while stopping still count, so "missing" can be
    // negative.
    const double simulatedS = host.NowSeconds() - startS;
    rig.ContinuousSealTest().RequestBreak();
    rig.Shutdown([] {});
    const double realS = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const long long expected = static_cast<long long>(simulatedS * 100.0);
    state.counters["pulses"] = static_cast<double>(pulses.load());
    state.counters["missing"] = static_cast<double>(expected - pulses.load());
    state.counters["too_fast_lines"] = host.HasReport(FakeHost::ReportKind::Line, "ERROR:SAMPLING TO FAST!") ? 1 : 0;
    state.counters["simulated_s_per_real_s"] = simulatedS / realS;
    // One pulse may still be under way when the clock is read: of 6000 expected, 5999 pass and
    // 5998 fail.
    if (expected - pulses.load() > 1) state.SkipWithError("pulses were lost");
  }
}
BENCHMARK(BM_ContinuousSealTestForASimulatedMinute)->Unit(benchmark::kMillisecond)->Iterations(1);

// On the real clock: the pulses arrive at the pace the interface plays them.
void BM_ContinuousSealTestOnTheRealClock(benchmark::State& state) {
  // The variable overrides the default of 3 s; atof turns text that is not a number into 0.0.
  const char* seconds = std::getenv("QUARBEL_SEAL_TEST_SECONDS");
  const double runS = seconds != nullptr ? std::atof(seconds) : 3.0;
  std::FILE* discarded = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    ConsoleHost host(discarded != nullptr ? discarded : stdout, stderr);
    Simulation simulation(nullptr);
    SettingsRecord settings = SealTestSettings();
    RecordingRig rig(host, [&settings] { return &settings; });
    if (!simulation.Ready() || !OpenNidaqmx(rig, host)) {
      state.SkipWithError("the simulated library did not open");
      // Leaves the loop instead of returning, so that the stream is still closed below.
      break;
    }
    long long pulses = 0;
    host.SetMessageHandler([&pulses](int id, std::intptr_t) {
      if (id == kMsgSealTestSweep) ++pulses;
    });
    const auto testPulse = TestPulse::FromSettings(settings).MakeSequence("Seal Test", 1, TestPulse::Chaining::Forever);
    const auto started = std::chrono::steady_clock::now();
    rig.ContinuousSealTest().StartContinuousSealTest(testPulse.get());
    host.RunUntil([&] { return std::chrono::steady_clock::now() - started >= std::chrono::duration<double>(runS); },
                  runS + 5.0, 1);
    const double elapsedS = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    rig.ContinuousSealTest().RequestBreak();
    // The pulse message blocks its sender, so the host has to keep running while the test ends;
    // otherwise the two threads could wait for each other. The callback given to Shutdown serves
    // the same need.
    host.RunUntil([&] { return !rig.ContinuousSealTest().SealTestRunning(); }, 5.0, 1);
    rig.Shutdown([&host] { host.RunUntil([] { return true; }, 0.01, 1); });
    state.counters["pulses"] = static_cast<double>(pulses);
    state.counters["pulses_per_s"] = static_cast<double>(pulses) / elapsedS;
  }
  if (discarded != nullptr) std::fclose(discarded);
}
// Wall-clock time is reported because this thread mostly waits, which CPU time would hardly show.
BENCHMARK(BM_ContinuousSealTestOnTheRealClock)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// One second of sampling at 5 MHz in total over the given channels, polled every 2 ms of the manual clock.
void BM_PulsedSweepAtTheHighestRate(benchmark::State& state) {
  const int channels = static_cast<int>(state.range(0));
  // One channel gets 5,000,000 points, two get 2,500,000 each, so the sweep lasts one second
  // either way.
  const int points = static_cast<int>(kHighestRateHz / channels);
  FakeHost host;
  Simulation simulation(&host);
  SettingsRecord settings;
  RecordingRig rig(host, [&settings] { return &settings; });
  if (!simulation.Ready() || !OpenNidaqmx(rig, host)) {
    state.SkipWithError("the simulated library did not open");
    return;
  }
  AdDaInterface& adda = rig.Interface();
  std::vector<std::int16_t> inputs(channels), output(static_cast<std::size_t>(points) * channels);
  std::vector<std::int16_t> stimulus(points), scratch(points);
  for (int c = 0; c < channels; ++c) inputs[c] = static_cast<std::int16_t>(c);
  // A square wave: points 0 to 999 are 0, points 1000 to 1999 are 1000, and so on.
  for (int i = 0; i < points; ++i) stimulus[i] = static_cast<std::int16_t>((i / 1000) % 2 * 1000);
  double simulatedS = 0.0;
  for (auto _ : state) {
    adda.StimAndSampleSeveralChannels(channels, inputs, 0, points, channels / kHighestRateHz, output, stimulus,
                                      scratch);
    std::int32_t available = 0;
    const double startS = host.NowSeconds();
    while (adda.ScanProgressWithClippingCheck(available)) host.AdvanceMs(kPollMs);
    // Sums manual-clock time over the iterations; a one-second sweep takes about 500 polls.
    simulatedS += host.NowSeconds() - startS;
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(points) * channels);
  state.counters["simulated_s"] = benchmark::Counter(simulatedS);
  // kIsRate divides by the measured time: 1 s simulated in 50 ms gives a headroom of 20.
  state.counters["headroom"] = benchmark::Counter(simulatedS, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PulsedSweepAtTheHighestRate)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Sampling starts once, outside the timed loop, and each iteration is a single poll, so the result
// is the cost of a poll with its 2 ms of data.
void BM_GapFreeAtTheHighestRate(benchmark::State& state) {
  FakeHost host;
  Simulation simulation(&host);
  SettingsRecord settings;
  RecordingRig rig(host, [&settings] { return &settings; });
  if (!simulation.Ready() || !OpenNidaqmx(rig, host)) {
    state.SkipWithError("the simulated library did not open");
    return;
  }
  AdDaInterface& adda = rig.Interface();
  const std::vector<std::int16_t> inputs{0};
  // Room for 100 polls of 10,000 points.
  std::vector<std::int16_t> destination(1000000);
  adda.GapFreeSeveralChannels(1, inputs, 1000000, 1.0 / kHighestRateHz);
  long long delivered = 0;
  for (auto _ : state) {
    host.AdvanceMs(kPollMs);
    std::int32_t points = 0;
    adda.ScanGapFreeProgress(destination, points);
    delivered += points;
  }
  adda.StopGapFreeScan();
  const double simulatedS = static_cast<double>(state.iterations()) * kPollMs / 1000.0;
  state.SetItemsProcessed(delivered);
  // 1000 iterations make 2 s and 10,000,000 expected points. Points sampled but not yet delivered
  // at the last poll count as lost too.
  state.counters["lost"] = static_cast<double>(static_cast<long long>(simulatedS * kHighestRateHz) - delivered);
  state.counters["headroom"] = benchmark::Counter(simulatedS, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GapFreeAtTheHighestRate);

}  // namespace
