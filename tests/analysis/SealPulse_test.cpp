#include "analysis/SealPulse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "../simcell/SimulatedCellRig.h"
#include "FakeHost.h"
#include "analysis/TestPulse.h"
#include "settings/SettingsRecord.h"
#include "stim/QrStimulation.h"

namespace {

SettingsRecord PulseSettings(bool unipolar, int amplitudeMv, int sampleTimeUs, double durationMs) {
  SettingsRecord settings;
  settings.testPulseSingle = unipolar ? 1 : 0;
  settings.testPulseAmplitudeMv = amplitudeMv;
  settings.testPulseSampleTimeUs = sampleTimeUs;
  settings.testPulseDurationMs = durationMs;
  return settings;
}

// A recording with one constant level per segment.
std::vector<std::int16_t> Levels(const TestPulse& pulse, const std::array<int, 4>& counts) {
  std::vector<std::int16_t> samples;
  for (int s = 0; s < TestPulse::kSegments; ++s)
    samples.insert(samples.end(), static_cast<std::size_t>(pulse.Length(s)), static_cast<std::int16_t>(counts[s]));
  return samples;
}

TEST(TestPulse, ShapesAndTheirSegmentLengthsAsTheStimulationCountsThem) {
  struct Case {
    bool unipolar;
    int sampleTimeUs;
    double durationMs;
    double expectedDurationMs;
  };
  const Case cases[] = {
      {false, 20, 5.0, 5.0},       {true, 20, 6.0, 6.0}, {true, 20, 0.1, 12 * 0.02},  // raised to 12 sample intervals
      {false, 50, 0.0, 12 * 0.05},                                                    // likewise
      {true, 10, 20.0, 20.0},
  };
  FakeHost host;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.durationMs);
    const TestPulse pulse = TestPulse::FromSettings(PulseSettings(c.unipolar, 10, c.sampleTimeUs, c.durationMs));
    EXPECT_DOUBLE_EQ(pulse.DurationMs(), c.expectedDurationMs);
    EXPECT_EQ(pulse.Bipolar(), !c.unipolar);
    const double d = pulse.DurationMs();
    if (c.unipolar) {
      EXPECT_DOUBLE_EQ(pulse.SegmentMs(0), d / 3);
      EXPECT_DOUBLE_EQ(pulse.SegmentMs(1), d / 6);
    } else {
      EXPECT_DOUBLE_EQ(pulse.SegmentMs(2), d / 4);
    }
    const auto sequence = pulse.MakeSequence("Seal Test", 1, TestPulse::Chaining::Forever);
    EXPECT_EQ(sequence->NumberOfPoints(1, host), pulse.Points());
    EXPECT_EQ(sequence->writeEnable, 0);
    EXPECT_EQ(sequence->linkedSequence, "Seal Test");
    // The template changes level exactly where the evaluation expects the segments to start.
    std::vector<std::int16_t> counts(static_cast<std::size_t>(pulse.Points()));
    ASSERT_TRUE(sequence->MakeTemplate(1, false, false, 0.0, 1.0, std::as_writable_bytes(std::span(counts)), 2, host));
    EXPECT_EQ(counts, Levels(pulse, {0, 10, c.unipolar ? 10 : -10, 0}));
    // Levels relative to the holding potential of -60 mV.
    const double amplitude = c.unipolar ? 10.0 : -10.0;
    EXPECT_EQ(sequence->SegmentAt(0)->GetVoltage(1, -60.0, false, host), -60.0);
    EXPECT_EQ(sequence->SegmentAt(1)->GetVoltage(1, -60.0, false, host), -50.0);
    EXPECT_EQ(sequence->SegmentAt(2)->GetVoltage(1, -60.0, false, host), -60.0 + amplitude);
    EXPECT_EQ(sequence->SegmentAt(3)->GetVoltage(1, -60.0, false, host), -60.0);
  }
  EXPECT_TRUE(host.Alerts().empty());
}

TEST(TestPulse, ZapPulseIsUnipolarWithTheZapAmplitudeAndDuration) {
  SettingsRecord settings = PulseSettings(false, 10, 20, 5.0);
  settings.zapAmplitudeMv = 500.0;
  settings.zapDurationS = 0.003;
  const TestPulse zap = TestPulse::ZapFromSettings(settings);
  EXPECT_FALSE(zap.Bipolar());
  EXPECT_EQ(zap.AmplitudeMv(), 500.0);
  EXPECT_DOUBLE_EQ(zap.DurationMs(), 3.0);
  EXPECT_EQ(zap.MakeSequence("Zap", 1, TestPulse::Chaining::Once)->linkedSequence, "NIL");
  settings.zapDurationS = 0.00001;
  EXPECT_DOUBLE_EQ(TestPulse::ZapFromSettings(settings).DurationMs(), 12 * 0.02);
}

TEST(SealPulse, MeanOfTruncatesAndStaysInsideTheBuffer) {
  const std::vector<std::int16_t> samples = {1, 2, 4, -7, -8};
  EXPECT_EQ(SealPulse::MeanOf(samples, 0, 3), 2);   // 7 / 3
  EXPECT_EQ(SealPulse::MeanOf(samples, 3, 2), -7);  // -15 / 2 toward zero
  EXPECT_EQ(SealPulse::MeanOf(samples, 1, 0), 0);
  EXPECT_EQ(SealPulse::MeanOf(samples, 4, 10), -8);  // beyond the end
  EXPECT_EQ(SealPulse::MeanOf(samples, 9, 2), 0);
}

TEST(SealPulse, UnipolarExampleGivesOneHundredMegaohm) {
  const TestPulse pulse = TestPulse::FromSettings(PulseSettings(true, 10, 20, 6.0));
  const auto samples = Levels(pulse, {100, 200, 200, 100});
  const SealPulse::Plateaus plateaus = SealPulse::MeasurePlateaus(samples, pulse);
  EXPECT_EQ(plateaus.baseline, 100.0);
  const double w = 1e-12;  // A per count
  EXPECT_DOUBLE_EQ(plateaus.resistance / w / 1000.0, 1e8);
  // Only the second half of each segment counts, without its last sample.
  auto disturbed = samples;
  disturbed[static_cast<std::size_t>(pulse.Length(0))] = 30000;
  disturbed[static_cast<std::size_t>(pulse.Length(0) + pulse.Length(1) + pulse.Length(2) - 1)] = -30000;
  EXPECT_DOUBLE_EQ(SealPulse::MeasurePlateaus(disturbed, pulse).resistance, plateaus.resistance);
}

TEST(SealPulse, BipolarPlateaus) {
  const TestPulse pulse = TestPulse::FromSettings(PulseSettings(false, 10, 20, 5.0));
  const SealPulse::Plateaus plateaus = SealPulse::MeasurePlateaus(Levels(pulse, {0, 150, -50, 0}), pulse);
  EXPECT_EQ(plateaus.baseline, 50.0);
  EXPECT_DOUBLE_EQ(plateaus.resistance, 2.0 * 10.0 / 200.0);
  // Identical plateaus: the fixed 1e9 instead of a division by zero, so R = 1e9 / w / 1000.
  const SealPulse::Plateaus open = SealPulse::MeasurePlateaus(Levels(pulse, {0, 70, 70, 0}), pulse);
  EXPECT_EQ(open.resistance, 1e9);
  EXPECT_EQ(open.baseline, 70.0);
  // The unipolar pulse without a current step likewise.
  const TestPulse unipolar = TestPulse::FromSettings(PulseSettings(true, 10, 20, 6.0));
  EXPECT_EQ(SealPulse::MeasurePlateaus(Levels(unipolar, {5, 5, 5, 5}), unipolar).resistance, 1e9);
}

TEST(SealPulse, NoiseIsTheStandardDeviationOfSegmentOne) {
  const TestPulse pulse = TestPulse::FromSettings(PulseSettings(true, 10, 20, 6.0));
  auto samples = Levels(pulse, {0, 500, 500, 0});
  for (int i = 0; i < pulse.Length(0); ++i) samples[static_cast<std::size_t>(i)] = i % 2 == 0 ? 13 : 7;
  EXPECT_DOUBLE_EQ(SealPulse::BaselineNoise(samples, pulse), 3.0);
}

// The current of a cell behind Rs (membrane Cm parallel to Rm) for the unipolar test pulse from a baseline of
// baselineCounts, with Gaussian noise of noiseCounts, sampled at the start of every interval.
struct RcCell {
  double rsOhm;
  double cmF;
  double rmOhm;
  double ampsPerCount;
  double baselineCounts = 20.0;
  double noiseCounts = 0.0;

  std::vector<std::int16_t> Record(const TestPulse& pulse, unsigned seed = 7) const {
    std::mt19937 generator(seed);
    std::normal_distribution<double> noise(0.0, noiseCounts);
    const double stepV = pulse.AmplitudeMv() / 1000.0;
    const double tauS = rsOhm * cmF * rmOhm / (rsOhm + rmOhm);
    const double dtS = pulse.SampleIntervalMs() / 1000.0;
    const int on = pulse.Length(0);
    const int off = on + pulse.Length(1) + pulse.Length(2);
    std::vector<std::int16_t> samples;
    double membraneV = 0.0;  // relative to holding
    for (int k = 0; k < pulse.Points(); ++k) {
      const double commandV = (k >= on && k < off) ? stepV : 0.0;
      const double currentA = (commandV - membraneV) / rsOhm;
      // Exact relaxation of the membrane toward its steady state over one interval.
      const double steadyV = commandV * rmOhm / (rsOhm + rmOhm);
      membraneV = steadyV + (membraneV - steadyV) * std::exp(-dtS / tauS);
      const double counts = baselineCounts + currentA / ampsPerCount + (noiseCounts > 0.0 ? noise(generator) : 0.0);
      samples.push_back(static_cast<std::int16_t>(std::lround(counts)));
    }
    return samples;
  }
};

// Rs and Cm by the simple method and Rs by the extrapolation, each within 2 % of the cell's; the fitted rate.
double ExpectRsAndCmByBothMethods(std::span<const std::int16_t> samples, const TestPulse& pulse,
                                  const SealPulse::Scaling& scaling, double rsOhm, double cmF, double bandwidthHz) {
  const SealPulse::RsCm simple = SealPulse::SimpleRsCm(samples, pulse, scaling);
  EXPECT_NEAR(simple.rsOhm / rsOhm, 1.0, 0.02);
  EXPECT_NEAR(simple.cmF / cmF, 1.0, 0.02);
  const auto extrapolated = SealPulse::ExtrapolatedRs(samples, pulse, scaling, simple, bandwidthHz);
  EXPECT_TRUE(extrapolated.has_value());
  if (!extrapolated) return 0.0;
  EXPECT_NEAR(extrapolated->rsOhm / rsOhm, 1.0, 0.02);
  return extrapolated->ratePerSample;
}

TEST(SealPulse, RsAndCmOfASyntheticRcTransientWithNoiseByBothMethods) {
  struct Case {
    double rsOhm;
    double cmF;
    double bandwidthHz;
  };
  const Case cases[] = {{10e6, 50e-12, 1e5}, {5e6, 100e-12, 2e5}, {20e6, 30e-12, 1e5}};
  const TestPulse pulse = TestPulse::FromSettings(PulseSettings(true, 10, 10, 60.0));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rsOhm);
    const RcCell cell{c.rsOhm, c.cmF, 1e10, 10.0 / 32768 / 1e9, 20.0, 5.0};
    const auto samples = cell.Record(pulse);
    const double rate =
        ExpectRsAndCmByBothMethods(samples, pulse, {cell.ampsPerCount, 1.0}, c.rsOhm, c.cmF, c.bandwidthHz);
    EXPECT_NEAR(rate / (pulse.SampleIntervalMs() / 1000.0 / (c.rsOhm * c.cmF)), 1.0, 0.02);
  }
}

TEST(SealPulse, InTheInvertedModesRsAndCmKeepTheirSign) {
  const TestPulse pulse = TestPulse::FromSettings(PulseSettings(true, 10, 10, 60.0));
  // The stimulus is negated in the inside-out and on-cell modes, so is the current.
  RcCell cell{10e6, 50e-12, 1e10, 10.0 / 32768 / 1e9};
  auto samples = cell.Record(pulse);
  for (auto& sample : samples) sample = static_cast<std::int16_t>(-sample);
  ExpectRsAndCmByBothMethods(samples, pulse, {cell.ampsPerCount, -1.0}, 10e6, 50e-12, 1e5);
}

TEST(SealPulse, BelowOneHertzTheExtrapolationSkipsTwoHundredMicroseconds) {
  const TestPulse pulse = TestPulse::FromSettings(PulseSettings(true, 10, 10, 60.0));
  const RcCell cell{10e6, 50e-12, 1e10, 10.0 / 32768 / 1e9, 0.0};
  auto samples = cell.Record(pulse);
  // An artefact in the first 0.2 ms (20 samples) of the step, which a skip of 20 samples leaves out of the fit.
  const auto on = static_cast<std::size_t>(pulse.Length(0));
  for (std::size_t k = on; k < on + 20; ++k) samples[k] = static_cast<std::int16_t>(samples[k] / 2);
  const SealPulse::Scaling scaling{cell.ampsPerCount, 1.0};
  const SealPulse::RsCm simple{10e6, 50e-12};
  const auto skipping = SealPulse::ExtrapolatedRs(samples, pulse, scaling, simple, 0.5);
  ASSERT_TRUE(skipping.has_value());
  // I0 is the clean exponential extrapolated to half the skip: 10 samples (100 us) after the step.
  const double expectedI0A = 0.01 / 10e6 * std::exp(-100e-6 / (10e6 * 50e-12));
  EXPECT_NEAR(skipping->rsOhm / (0.01 / expectedI0A), 1.0, 0.002);
  // Skipping one sample at 100 kHz puts the artefact into the fit.
  const auto notSkipping = SealPulse::ExtrapolatedRs(samples, pulse, scaling, simple, 1e5);
  ASSERT_TRUE(notSkipping.has_value());
  EXPECT_GT(std::fabs(notSkipping->rsOhm / skipping->rsOhm - 1.0), 0.05);
}

TEST(SealPulse, NoTransientGivesNoFiniteRs) {
  const TestPulse pulse = TestPulse::FromSettings(PulseSettings(true, 10, 20, 6.0));
  const auto samples = Levels(pulse, {0, 300, 300, 0});
  const SealPulse::Scaling scaling{1e-12, 1.0};
  const SealPulse::RsCm simple = SealPulse::SimpleRsCm(samples, pulse, scaling);
  EXPECT_FALSE(std::isfinite(simple.rsOhm));
  EXPECT_EQ(simple.cmF, 0.0);
  EXPECT_FALSE(SealPulse::ExtrapolatedRs(samples, pulse, scaling, simple, 1e4).has_value());
}

// The simulated cell (kind 6) with its Rs/Cm circuit: the test pulse's transient gives back the Rs and Cm it was
// given, by both methods. Its command is interpolated between samples, so the transient starts a sample before
// segment 2 does: the time constant is taken long against the sample interval.
TEST(SealPulse, RsAndCmOfTheSimulatedCell) {
  SimulatedCellRig rig;
  ASSERT_TRUE(rig.LoadModel(test_models::ConstantCurrent(0.0)));  // channels that carry no current
  rig.settings.modelIncludesRsCmLeak = 1;
  rig.settings.modelRsMOhm = 10.0;
  rig.settings.modelCmPf = 100.0;
  const double w = 10.0 / 32768 / 1e9;
  rig.series.ScaleFactor[0] = w;
  const TestPulse pulse = TestPulse::FromSettings(PulseSettings(true, 10, 5, 100.0));
  const auto sequence = pulse.MakeSequence("Seal Test", 1, TestPulse::Chaining::Forever);
  std::vector<double> commandMv;
  for (int s = 0; s < TestPulse::kSegments; ++s)
    commandMv.insert(commandMv.end(), static_cast<std::size_t>(pulse.Length(s)),
                     sequence->SegmentAt(s)->GetVoltage(1, -80.0, false, rig.host));
  ASSERT_TRUE(rig.Start(1, rig.Template(commandMv), 0, pulse.SampleIntervalMs() / 1000.0));
  rig.PollToEnd();
  ASSERT_EQ(rig.lastAvailable, pulse.Points());
  const std::span<const std::int16_t> samples(rig.output.data(), static_cast<std::size_t>(pulse.Points()));

  ExpectRsAndCmByBothMethods(samples, pulse, {w, 1.0}, 10e6, 100e-12, 1e5);
  EXPECT_TRUE(rig.host.Alerts().empty());
}

}  // namespace
