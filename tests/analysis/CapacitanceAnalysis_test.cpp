/*
 * Checks the capacitance analysis against currents computed from cells whose Rs, Rm and Cm are
 * known. Cell gives the admittance at the sine's frequency, Response and SineResponse turn it into
 * rounded 16-bit samples, and ParametersFor describes the same sine to the analysis; samples and
 * parameters must be built from the same numbers or the cell cannot come out. The first tests call
 * CapacitanceAnalysis directly. The fixture's tests pass a whole sweep through OnlineAnalysis
 * instead, where the sine segment has to be found first from the sequence and the settings.
 */
#include "analysis/CapacitanceAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "FakeHost.h"
#include "analysis/OnlineAnalysis.h"
#include "data/RecordingMode.h"
#include "settings/SettingsRecord.h"
#include "stim/QrStimulation.h"

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Rs in series with Rm parallel to Cm.
struct Cell {
  double rsOhm;
  double rmOhm;
  double cmF;

  std::complex<double> Admittance(double frequencyHz) const {
    // Rm parallel to Cm is Rm / (1 + j omega Rm Cm). For 500 MOhm and 20 pF at 1 kHz, omega Rm Cm
    // is about 63, so the membrane is almost purely capacitive, with about 8 MOhm, which is of the
    // same order as an Rs of 10 MOhm.
    const std::complex<double> membrane = rmOhm / std::complex<double>(1.0, kTwoPi * frequencyHz * rmOhm * cmF);
    return 1.0 / (rsOhm + membrane);
  }
};

// The steady-state current through admittance y with DC conductance dc at V = dc + amplitude sin(2 pi f t),
// t = i dt from the sine's start, in counts of ampsPerCount (rounded), negated for a recording mode whose samples
// come negated.
std::vector<std::int16_t> Response(std::complex<double> y, double dcSiemens, int points, double frequencyHz, double dtS,
                                   double dcVolts, double amplitudeVolts, double ampsPerCount, bool negated = false) {
  std::vector<std::int16_t> samples;
  for (int i = 0; i < points; ++i) {
    const double angle = kTwoPi * frequencyHz * dtS * i;
    // The mean and the sine see different conductances, so they are added separately. For 10 MOhm,
    // 500 MOhm and 20 pF at 1 kHz, -60 mV gives about -118 pA and a 10 mV sine about 777 pA; at
    // 0.1 pA per count that is -1176 and 7766 counts.
    const double amps = dcVolts * dcSiemens + amplitudeVolts * std::abs(y) * std::sin(angle + std::arg(y));
    const double counts = std::round(amps / ampsPerCount);
    // There is no clamping, so callers must choose ampsPerCount such that the sum of mean and sine
    // stays within 16 bits.
    samples.push_back(static_cast<std::int16_t>(negated ? -counts : counts));
  }
  return samples;
}

std::vector<std::int16_t> SineResponse(const Cell& cell, int points, double frequencyHz, double dtS, double dcVolts,
                                       double amplitudeVolts, double ampsPerCount, bool negated = false) {
  // No direct current flows through Cm, so the DC conductance is that of Rs and Rm in series: 1 /
  // 510 MOhm, or about 1.96 nS, for 10 and 500 MOhm.
  return Response(cell.Admittance(frequencyHz), 1.0 / (cell.rsOhm + cell.rmOhm), points, frequencyHz, dtS, dcVolts,
                  amplitudeVolts, ampsPerCount, negated);
}

CapacitanceAnalysis::Parameters ParametersFor(double frequencyHz, double dtS, double dcVolts, double amplitudeVolts,
                                              double ampsPerCount) {
  CapacitanceAnalysis::Parameters parameters;
  parameters.frequencyHz = frequencyHz;
  parameters.sampleIntervalS = dtS;
  parameters.ampsPerCount = ampsPerCount;
  parameters.dcVolts = dcVolts;
  parameters.amplitudeVolts = amplitudeVolts;
  parameters.phaseRad = std::numbers::pi / 2.0;
  // Of ten periods of samples, the first is left out and nine are analysed, unless a test sets
  // another number.
  parameters.cyclesToSkip = 1;
  return parameters;
}

// Holds a pointer into the vector, so the vector must outlive the analysis and must not grow in
// between.
ChannelSamples Block(const std::vector<std::int16_t>& samples) { return {samples.data(), 1, false}; }

// A step to the sine's level, then the sine segment, then back to the holding potential.
std::unique_ptr<QrStimulation> SineProtocol(double frequencyHz, double amplitudeMv, double levelMv, double sineMs,
                                            double sampleIntervalMs) {
  auto sequence = std::make_unique<QrStimulation>();
  sequence->name = "Sine";
  sequence->sampleIntervalMs = sampleIntervalMs;
  // Returns the new segment so that the caller can fill in what only a sine needs.
  const auto add = [&](int segmentClass, double level, double durationMs) {
    QrStimSegment* segment = sequence->AppendSegment();
    segment->segmentClass = segmentClass;
    segment->voltageMv = level;
    segment->durationMs = durationMs;
    return segment;
  };
  add(QrStimSegment::kConstant, -80.0, 10.0);
  QrStimSegment* sine = add(QrStimSegment::kSine, levelMv, sineMs);
  // For a sine segment vFactor carries the amplitude in mV and tFactor the frequency in Hz.
  sine->vFactor = amplitudeMv;
  sine->tFactor = frequencyHz;
  add(QrStimSegment::kConstant, -80.0, 10.0);
  // Segments count from 0, so 1 is the sine between the two constants. The tests with wrong
  // segments move away from it through ySegmentOffset.
  sequence->relevantXSegment = 1;
  sequence->relevantYSegment = 1;
  return sequence;
}

}  // namespace

TEST(CapacitanceAnalysis, ASyntheticCellIsRecoveredWithin2Percent) {
  struct Case {
    Cell cell;
    double frequencyHz;
    double dtS;
    double dcVolts;
    double amplitudeVolts;
    double ampsPerCount;
  };
  const Case cases[] = {
      {{10e6, 500e6, 20e-12}, 1000.0, 1e-5, -0.06, 0.01, 0.1e-12},
      {{5e6, 1e9, 30e-12}, 500.0, 2e-5, -0.08, 0.02, 0.2e-12},
      {{20e6, 200e6, 10e-12}, 2000.0, 5e-6, 0.04, 0.005, 0.05e-12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cell.rsOhm << " " << c.cell.rmOhm << " " << c.cell.cmF);
    // All three cases come to 1000 points, for example 10 / (500 Hz * 20 us). Rounding rather than
    // truncating keeps a quotient just below 1000 from losing a point.
    const int points = static_cast<int>(std::lround(10.0 / (c.frequencyHz * c.dtS)));  // ten periods
    const auto samples =
        SineResponse(c.cell, points, c.frequencyHz, c.dtS, c.dcVolts, c.amplitudeVolts, c.ampsPerCount);
    const auto result = CapacitanceAnalysis::Analyse(
        Block(samples), points, ParametersFor(c.frequencyHz, c.dtS, c.dcVolts, c.amplitudeVolts, c.ampsPerCount));
    EXPECT_FALSE(result.tooFewPoints);
    EXPECT_EQ(result.zeroDivisors, "");
    // Ratios make the 2 percent hold alike for values as far apart as 1e9 Ohm and 1e-11 F.
    EXPECT_NEAR(result.rsOhm / c.cell.rsOhm, 1.0, 0.02);
    EXPECT_NEAR(result.rmOhm / c.cell.rmOhm, 1.0, 0.02);
    EXPECT_NEAR(result.cmF / c.cell.cmF, 1.0, 0.02);
  }
}

TEST(CapacitanceAnalysis, SkippedCyclesAndWholePeriods) {
  // 10 cycles at 1 kHz and 10 us are 1000 samples.
  EXPECT_EQ(CapacitanceAnalysis::SkippedSamples(10, 1000.0, 1e-5), 1000);
  EXPECT_EQ(CapacitanceAnalysis::SkippedSamples(0, 1000.0, 1e-5), 0);
  // Without a frequency a cycle has no length; the answer is 0 samples and not a division by zero.
  EXPECT_EQ(CapacitanceAnalysis::SkippedSamples(1, 0.0, 1e-5), 0);
  // 2.5 periods of 100 samples after the skipped ones: 2 periods.
  EXPECT_EQ(CapacitanceAnalysis::AnalysedPoints(1000 + 250, 1000, 1000.0, 1e-5), 200);
  // The 99 samples left are one short of a period of 100, and a part of a period does not count.
  EXPECT_EQ(CapacitanceAnalysis::AnalysedPoints(1000 + 99, 1000, 1000.0, 1e-5), 0);

  // A response whose skipped part is garbage and whose last half period is cut off gives the cell all the same.
  const Cell cell{10e6, 500e6, 20e-12};
  // 13.5 periods of 100 samples: 10 are skipped, and of the 350 samples left 3 whole periods, 300
  // samples, are used.
  auto samples = SineResponse(cell, 1350, 1000.0, 1e-5, -0.06, 0.01, 0.1e-12);
  // Overwrites just the ten skipped cycles with steps from 0 to 18000 counts. If even a few of
  // them entered the analysis, the values below would be far off.
  for (int i = 0; i < 1000; ++i) samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i % 7 * 3000);
  auto parameters = ParametersFor(1000.0, 1e-5, -0.06, 0.01, 0.1e-12);
  parameters.cyclesToSkip = 10;
  const auto result = CapacitanceAnalysis::Analyse(Block(samples), 1350, parameters);
  EXPECT_NEAR(result.cmF / cell.cmF, 1.0, 0.02);
  EXPECT_NEAR(result.rsOhm / cell.rsOhm, 1.0, 0.02);

  // Only 50 samples remain after the 1000 skipped, less than a period, so the result is flagged
  // and its values stay 0.
  const auto tooShort = CapacitanceAnalysis::Analyse(Block(samples), 1050, parameters);
  EXPECT_TRUE(tooShort.tooFewPoints);
  EXPECT_EQ(tooShort.cmF, 0.0);
}

TEST(CapacitanceAnalysis, CompensationAdmittanceIsAddedBack) {
  const double omega = kTwoPi * 1000.0;
  // Rs is given in MOhm and Cm in pF. Switched off, both parts are 0 whatever these two values
  // are.
  const auto off = CapacitanceAnalysis::CompensationAdmittance(1000.0, false, 2.0, 20.0);
  EXPECT_EQ(off.g, 0.0);
  EXPECT_EQ(off.b, 0.0);
  const auto withoutRs = CapacitanceAnalysis::CompensationAdmittance(1000.0, true, 0.0, 20.0);
  EXPECT_EQ(withoutRs.g, 0.0);
  // With Rs = 0 a plain capacitor remains, whose admittance is all susceptance: omega times 20 pF,
  // about 126 nS.
  EXPECT_DOUBLE_EQ(withoutRs.b, omega * 20e-12);
  // The admittance of Rs and Cm in series.
  const auto both = CapacitanceAnalysis::CompensationAdmittance(1000.0, true, 5.0, 20.0);
  const std::complex<double> series = 1.0 / (5e6 + 1.0 / std::complex<double>(0.0, omega * 20e-12));
  // The parts are about 57 nS and 90 nS, so 1e-15 S allows for little more than rounding.
  EXPECT_NEAR(both.g, series.real(), 1e-15);
  EXPECT_NEAR(both.b, series.imag(), 1e-15);

  // What the amplifier compensated is missing from the current; added back, the whole cell comes out.
  const Cell cell{10e6, 500e6, 20e-12};
  const std::complex<double> compensated(both.g, both.b);
  // Only the sine's admittance is reduced. The DC conductance stays 1 / 510 MOhm, because the
  // compensated branch has a capacitor in series and carries no direct current.
  const auto samples =
      Response(cell.Admittance(1000.0) - compensated, 1.0 / 510e6, 1000, 1000.0, 1e-5, -0.06, 0.01, 0.1e-12);
  auto parameters = ParametersFor(1000.0, 1e-5, -0.06, 0.01, 0.1e-12);
  const auto plain = CapacitanceAnalysis::Analyse(Block(samples), 1000, parameters);
  // Proves that the compensation matters for these samples: without it Cm falls well short of the
  // cell's 20 pF, so the next result cannot be right by chance.
  EXPECT_LT(plain.cmF, 15e-12);
  parameters.compensation = both;
  const auto result = CapacitanceAnalysis::Analyse(Block(samples), 1000, parameters);
  EXPECT_NEAR(result.cmF / cell.cmF, 1.0, 0.02);
  EXPECT_NEAR(result.rsOhm / cell.rsOhm, 1.0, 0.02);
  EXPECT_NEAR(result.rmOhm / cell.rmOhm, 1.0, 0.02);
}

TEST(CapacitanceAnalysis, ZeroDivisorsStoreZeroAndAreNamed) {
  // A sine around 0 V with a mean of exactly 0: no DC conductance, so Rm has no value.
  std::vector<std::int16_t> samples;
  // A period is 100 samples, and the values half a period apart are equal with opposite signs even
  // after rounding, so the mean over whole periods is exactly 0. The phase of 0.7 gives the
  // current both an in-phase and an out-of-phase part, which leaves Rs and Cm defined.
  for (int i = 0; i < 1000; ++i)
    samples.push_back(static_cast<std::int16_t>(std::lround(1000.0 * std::sin(kTwoPi * i / 100.0 + 0.7))));
  const auto result = CapacitanceAnalysis::Analyse(Block(samples), 1000, ParametersFor(1000.0, 1e-5, 0.0, 0.01, 1e-12));
  EXPECT_EQ(result.zeroDivisors, "Rm");
  EXPECT_EQ(result.rmOhm, 0.0);
  EXPECT_GT(result.cmF, 0.0);
  EXPECT_TRUE(std::isfinite(result.rsOhm));

  const auto noAmplitude =
      CapacitanceAnalysis::Analyse(Block(samples), 1000, ParametersFor(1000.0, 1e-5, -0.06, 0.0, 1e-12));
  // Without an amplitude the current cannot be turned into an admittance, so all three values
  // fail, although the DC level is not 0 here.
  EXPECT_EQ(noAmplitude.zeroDivisors, "Rs, Rm, Cm");
  EXPECT_EQ(noAmplitude.cmF, 0.0);
}

// Runs the analysis as part of a sweep's online analysis. The tests change settings between calls,
// and each call sees the change because the analysis asks for the record through a callback.
class CapacitanceInOnlineAnalysis : public ::testing::Test {
 protected:
  CapacitanceInOnlineAnalysis() {
    settings.capacityAnalysisOn = 1;
    settings.cyclesToSkip = 1;
    settings.offsetPhi = 0.0;
    settings.recordingMode = kWholeCell;
  }

  std::string Analyse(const QrStimulation& sequence, const std::vector<std::int16_t>& samples) {
    SweepAnalysisRequest request;
    request.sequence = &sequence;
    request.points = static_cast<int>(samples.size());
    request.channels = 1;
    request.samples = samples.data();
    request.activeChannelScale = kAmpsPerCount;
    // The same -80 mV as the constant segments of SineProtocol.
    request.holdingMv = -80.0;
    request.sampleIntervalS = sequence.sampleIntervalMs / 1000.0;
    return analysis.AnalyseSweep(request);
  }

  static constexpr double kAmpsPerCount = 0.1e-12;
  FakeHost host;
  SettingsRecord settings;
  // Declared last, since it is built with the host and reads the settings, which must both exist
  // before it and outlive it.
  OnlineAnalysis analysis{host, [this] { return &settings; }};
};

TEST_F(CapacitanceInOnlineAnalysis, TheSineSegmentOfASweepGivesCapacitanceAndResistances) {
  const Cell cell{10e6, 500e6, 20e-12};
  const auto sequence = SineProtocol(1000.0, 10.0, -60.0, 10.0, 0.01);
  // 1000 points at -80 mV, 1000 of the sine, 1000 back; the inside-out mode's samples come negated.
  settings.recordingMode = kInsideOut;
  // -80 mV across 510 MOhm is about -157 pA; negated for this mode, that is +1569 counts. The sine
  // below is negated in the same way, so the analysis has to undo the sign for both.
  std::vector<std::int16_t> samples(1000, static_cast<std::int16_t>(std::lround(0.08 / 510e6 / kAmpsPerCount)));
  const auto sine = SineResponse(cell, 1000, 1000.0, 1e-5, -0.06, 0.01, kAmpsPerCount, true);
  samples.insert(samples.end(), sine.begin(), sine.end());
  samples.insert(samples.end(), 1000, samples.front());

  const std::string line = Analyse(*sequence, samples);
  // The 29 characters end in the start of the mean, directly after the duration. A note on a
  // corrected segment would stand between the two.
  EXPECT_EQ(line.substr(0, 29), "sweep: 1/1; -60.mV; 10.ms; me");  // no note
  const OnlineAnalysisData::Entry entry = analysis.Data().At(0);
  // The tolerances are again 2 percent, now in pF and MOhm.
  EXPECT_NEAR(entry.capacitancePf, 20.0, 0.4);
  EXPECT_NEAR(entry.seriesResistanceMOhm, 10.0, 0.2);
  EXPECT_NEAR(entry.membraneResistanceMOhm, 500.0, 10.0);
  EXPECT_TRUE(host.Alerts().empty());
}

TEST_F(CapacitanceInOnlineAnalysis, WrongSegmentsAreCorrectedAndNotedButOnlyASineIsAnalysed) {
  const auto sequence = SineProtocol(1000.0, 10.0, -60.0, 10.0, 0.01);
  const std::vector<std::int16_t> samples(3000, 5);
  // The sequence's relevant segment is 1, so the offset asks for segment -3, which is corrected to
  // 0.
  settings.ySegmentOffset = -4;  // segment 0: a constant, so nothing and no note
  EXPECT_EQ(Analyse(*sequence, samples).find("ERROR"), std::string::npos);
  EXPECT_EQ(analysis.Data().At(0).capacitancePf, 0.0);

  sequence->SegmentAt(0)->segmentClass = QrStimSegment::kSine;  // now it is a sine of 0 Hz
  sequence->SegmentAt(0)->tFactor = 0.0;
  // At 0 Hz there is no whole period to analyse, so the note on the segment comes together with an
  // alert for too few points. It is the only alert so far: the constant segment before raised
  // none.
  const std::string below = Analyse(*sequence, samples);
  EXPECT_NE(below.find("10.ms" + std::string(CapacitanceAnalysis::kSegmentBelowZero) + "; mean: "), std::string::npos);
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{CapacitanceAnalysis::kTooFewPoints});

  // 1 + 5 = 6 is past the last index, 2. While that segment is a constant, the correction is again
  // left without a note.
  settings.ySegmentOffset = 5;  // beyond the last: the last, a constant
  EXPECT_EQ(Analyse(*sequence, samples).find("ERROR"), std::string::npos);
  sequence->SegmentAt(2)->segmentClass = QrStimSegment::kSine;
  sequence->SegmentAt(2)->tFactor = 1000.0;
  sequence->SegmentAt(2)->vFactor = 10.0;
  const std::string beyond = Analyse(*sequence, samples);
  EXPECT_NE(beyond.find(CapacitanceAnalysis::kSegmentBeyondLast), std::string::npos);
  // A constant current: no susceptance, so neither Rs nor Cm, and a note instead of infinities.
  EXPECT_NE(beyond.find("zero divisor"), std::string::npos);
  EXPECT_EQ(analysis.Data().At(0).capacitancePf, 0.0);
}

TEST_F(CapacitanceInOnlineAnalysis, SwitchedOffOrGapFreeNothingIsAnalysed) {
  const Cell cell{10e6, 500e6, 20e-12};
  const auto sequence = SineProtocol(1000.0, 10.0, -60.0, 10.0, 0.01);
  std::vector<std::int16_t> samples(1000, 0);
  // The same cell that gives 20 pF in a sweep, so a capacitance of 0 below comes from the switch
  // or the mode and not from the samples.
  const auto sine = SineResponse(cell, 1000, 1000.0, 1e-5, -0.06, 0.01, kAmpsPerCount);
  samples.insert(samples.end(), sine.begin(), sine.end());
  settings.capacityAnalysisOn = 0;
  Analyse(*sequence, samples);
  EXPECT_EQ(analysis.Data().At(0).capacitancePf, 0.0);
  settings.capacityAnalysisOn = 1;
  // The analysis is switched on again here, so it is the gap-free path itself that leaves the
  // capacitance at 0.
  analysis.AnalyseGapFreeChunk(0, {}, static_cast<int>(samples.size()), 1, samples.data(), kAmpsPerCount, -60.0, 1e-5,
                               0.0);
  EXPECT_EQ(analysis.Data().At(0).capacitancePf, 0.0);
}
