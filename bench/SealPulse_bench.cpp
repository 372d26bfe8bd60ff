// The front panel's evaluation of one seal-test pulse with Rs and Cm by the extrapolation method: a unipolar
// 20 ms pulse at 10 us (2000 points) from a cell of 10 MOhm and 20 pF with noise. The goal is at most 0.5 ms per
// pulse, so that a seal test at 100 pulses/s takes under 5 % of the user-interface thread; the counter
// "ui_time_per_s_at_100Hz" gives the thread's time per second at that rate (under 50 ms meets the goal).
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "FakeHost.h"
#include "acq/AcquisitionState.h"
#include "acq/RecordingRig.h"
#include "acq/SilentToneOutput.h"
#include "analysis/FrontPanelCore.h"
#include "analysis/SealPulse.h"
#include "analysis/TestPulse.h"
#include "base/WindowMessageTable.h"
#include "settings/SettingsSets.h"
#include "stim/WorkingBuffers.h"

namespace {

constexpr double kAmpsPerCount = 10.0 / 32768 / 1e9;

void UseTwentyMillisecondPulse(SettingsRecord& settings) {
  settings.testPulseSingle = 1;
  settings.testPulseSampleTimeUs = 10;
  settings.testPulseDurationMs = 20.0;
  settings.calcRsCmContinuously = 1;
  settings.rsCmMethod = 1;
  settings.bandwidth.defaultValue = 1e5;
}

// The current of 10 MOhm in series with 20 pF for the pulse, with Gaussian noise of 5 counts.
std::vector<std::int16_t> Transient(const TestPulse& pulse) {
  std::mt19937 generator(3);
  std::normal_distribution<double> noise(0.0, 5.0);
  const double rs = 10e6;
  const double tauS = rs * 20e-12;
  const double dtS = pulse.SampleIntervalMs() / 1000.0;
  const int on = pulse.Length(0);
  const int off = on + pulse.Length(1) + pulse.Length(2);
  std::vector<std::int16_t> samples;
  for (int k = 0; k < pulse.Points(); ++k) {
    double current = 0.0;
    if (k >= on && k < off) current = 0.01 / rs * std::exp(-(k - on) * dtS / tauS);
    if (k >= off) current = -0.01 / rs * std::exp(-(k - off) * dtS / tauS);
    samples.push_back(static_cast<std::int16_t>(std::lround(current / kAmpsPerCount + noise(generator))));
  }
  return samples;
}

void ReportShare(benchmark::State& state) {
  state.counters["pulses_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // Seconds per pulse times 100 pulses per second.
  state.counters["ui_time_per_s_at_100Hz"] = benchmark::Counter(
      static_cast<double>(state.iterations()) / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// EvaluateSealPulse of the front panel, as message 1034 runs it, on the pulse in the acquisition buffer.
void BM_EvaluateSealPulseWithExtrapolation(benchmark::State& state) {
  FakeHost host;
  SettingsSets settings(host);
  UseTwentyMillisecondPulse(settings.Current());
  WindowMessageTable messages;
  RecordingRig rig(host, [&settings] { return &settings.Current(); });
  SilentToneOutput tone;
  FrontPanelCore panel(
      FrontPanelContext{host, settings, rig.State(), rig.Interface(), rig.Buffers(), rig.Pulsed(), messages, tone});
  // A seal test that is started (so the panel knows its pulse) and broken at once.
  rig.State().breakRequest = true;
  if (!panel.StartSealTest()) {
    state.SkipWithError("the seal test did not start");
    return;
  }
  rig.State().breakRequest = true;
  rig.State().ClearSealTestFlags();
  rig.Pulsed().Shutdown();
  const TestPulse& pulse = *panel.SealTestPulse();
  const std::vector<std::int16_t> samples = Transient(pulse);
  std::copy(samples.begin(), samples.end(), rig.Buffers().Recording().begin());
  rig.State().pointsOfSweep = pulse.Points();
  for (auto _ : state) {
    panel.EvaluateSealPulse();
    benchmark::DoNotOptimize(panel.Values().rsOhm);
  }
  if (std::fabs(panel.Values().rsOhm / 10e6 - 1.0) > 0.05) state.SkipWithError("Rs not recovered");
  state.counters["points"] = pulse.Points();
  ReportShare(state);
}
BENCHMARK(BM_EvaluateSealPulseWithExtrapolation)->Unit(benchmark::kMicrosecond);

// The extrapolation alone: the fit minimised over the rate in 50 residual evaluations.
void BM_ExtrapolatedRs(benchmark::State& state) {
  SettingsRecord settings;
  UseTwentyMillisecondPulse(settings);
  const TestPulse pulse = TestPulse::FromSettings(settings);
  const std::vector<std::int16_t> samples = Transient(pulse);
  const SealPulse::Scaling scaling{kAmpsPerCount, 1.0};
  const SealPulse::RsCm simple = SealPulse::SimpleRsCm(samples, pulse, scaling);
  for (auto _ : state) {
    auto extrapolated = SealPulse::ExtrapolatedRs(samples, pulse, scaling, simple, 1e5);
    benchmark::DoNotOptimize(extrapolated);
  }
  ReportShare(state);
}
BENCHMARK(BM_ExtrapolatedRs)->Unit(benchmark::kMicrosecond);

}  // namespace
