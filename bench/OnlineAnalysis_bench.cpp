// The online analysis runs on the recording thread between two sweeps (and for every gap-free chunk). Goals: a
// sweep of 4 channels x 100,000 points analysed at 500 M samples/s or more (the counter "sweep_samples_per_s"
// counts every sample handed over, 400,000 a sweep), and the capacitance analysis of a 10,000-point sine segment
// in at most 1 ms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "FakeHost.h"
#include "analysis/CapacitanceAnalysis.h"
#include "analysis/OnlineAnalysis.h"
#include "data/RecordingMode.h"
#include "settings/SettingsRecord.h"
#include "stim/QrStimulation.h"

namespace {

constexpr int kChannels = 4;
constexpr int kPoints = 100000;
constexpr double kSampleIntervalMs = 0.01;

std::vector<std::int16_t> NoisySamples(std::size_t count) {
  std::mt19937 generator(5);
  std::uniform_int_distribution<int> value(-20000, 20000);
  std::vector<std::int16_t> samples(count);
  for (auto& sample : samples) sample = static_cast<std::int16_t>(value(generator));
  return samples;
}

// 1 ms before and after a step that covers the rest of the sweep: the windows are as wide as they get.
std::unique_ptr<QrStimulation> LongStep() {
  auto sequence = std::make_unique<QrStimulation>();
  sequence->name = "Long";
  sequence->sampleIntervalMs = kSampleIntervalMs;
  sequence->numberOfSweeps = 10;
  const double stepMs = kPoints * kSampleIntervalMs - 2.0;
  for (const auto& [level, duration] : {std::pair{-80.0, 1.0}, {0.0, stepMs}, {-80.0, 1.0}}) {
    QrStimSegment* segment = sequence->AppendSegment();
    segment->voltageMv = level;
    segment->durationMs = duration;
  }
  sequence->relevantXSegment = 1;
  sequence->relevantYSegment = 1;
  sequence->secondRelevantYSegment = 1;
  return sequence;
}

// Ratio of two channels, the baseline subtracted, the integral less its tail: every pass the analysis makes.
SettingsRecord BusiestSettings(int recordingMode) {
  SettingsRecord settings;
  settings.numberOfChannels = kChannels;
  settings.onlineRatioMode = 1;
  settings.onlineChannel1 = 1;
  settings.onlineChannel2 = 3;
  settings.subtractBaseline = 1;
  settings.onlineIntegralMode = 1;
  settings.capacityAnalysisOn = 0;
  settings.recordingMode = recordingMode;
  return settings;
}

void CountSamples(benchmark::State& state) {
  const double samples = static_cast<double>(state.iterations()) * kChannels * kPoints;
  state.counters["sweep_samples_per_s"] = benchmark::Counter(samples, benchmark::Counter::kIsRate);
}

void BM_AnalyseSweep(benchmark::State& state, bool interleaved, int recordingMode) {
  FakeHost host;
  SettingsRecord settings = BusiestSettings(recordingMode);
  OnlineAnalysis analysis(host, [&settings] { return &settings; });
  const auto sequence = LongStep();
  const auto samples = NoisySamples(static_cast<std::size_t>(kChannels) * kPoints);
  SweepAnalysisRequest request;
  request.sequence = interleaved ? nullptr : sequence.get();
  request.gapFree = interleaved;
  request.interleaved = interleaved;
  request.points = kPoints;
  request.channels = kChannels;
  request.samples = samples.data();
  request.activeChannelScale = 1e-12;
  request.holdingMv = -80.0;
  request.sampleIntervalS = kSampleIntervalMs / 1000.0;
  int sweep = 0;
  for (auto _ : state) {
    request.sweepIndex = sweep++ % 10;
    benchmark::DoNotOptimize(analysis.AnalyseSweep(request));
  }
  CountSamples(state);
}
BENCHMARK_CAPTURE(BM_AnalyseSweep, pulsed_blocks, false, kWholeCell)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AnalyseSweep, pulsed_inside_out, false, kInsideOut)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_AnalyseSweep, gap_free_interleaved, true, kWholeCell)->Unit(benchmark::kMicrosecond);

// 10,000 points of a 1 kHz sine at 10 us from a cell of 10 MOhm, 500 MOhm and 20 pF, one cycle skipped.
void BM_CapacitanceAnalysisOfASineSegment(benchmark::State& state) {
  constexpr int kSinePoints = 10000;
  constexpr double kFrequencyHz = 1000.0;
  constexpr double kDtS = 1e-5;
  constexpr double kAmpsPerCount = 0.1e-12;
  const double omega = 2.0 * std::numbers::pi * kFrequencyHz;
  const std::complex<double> y = 1.0 / (10e6 + 500e6 / std::complex<double>(1.0, omega * 500e6 * 20e-12));
  std::vector<std::int16_t> samples;
  for (int i = 0; i < kSinePoints; ++i) {
    const double amps = -0.06 / 510e6 + 0.01 * std::abs(y) * std::sin(omega * kDtS * i + std::arg(y));
    samples.push_back(static_cast<std::int16_t>(std::lround(amps / kAmpsPerCount)));
  }
  CapacitanceAnalysis::Parameters parameters;
  parameters.frequencyHz = kFrequencyHz;
  parameters.sampleIntervalS = kDtS;
  parameters.ampsPerCount = kAmpsPerCount;
  parameters.dcVolts = -0.06;
  parameters.amplitudeVolts = 0.01;
  parameters.phaseRad = std::numbers::pi / 2.0;
  parameters.cyclesToSkip = 1;
  const ChannelSamples channel{samples.data(), 1, false};
  for (auto _ : state) benchmark::DoNotOptimize(CapacitanceAnalysis::Analyse(channel, kSinePoints, parameters));
  state.counters["cm_pF"] = CapacitanceAnalysis::Analyse(channel, kSinePoints, parameters).cmF * 1e12;
}
BENCHMARK(BM_CapacitanceAnalysisOfASineSegment)->Unit(benchmark::kMicrosecond);

}  // namespace
