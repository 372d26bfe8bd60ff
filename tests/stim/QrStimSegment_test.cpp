/*
 * Checks how one stimulus segment turns its settings into a voltage and a duration for a given
 * sweep, together with the number helpers of StimMath.h. Many of the tests walk a table: a segment
 * is built, a few fields are changed, and the results are compared sweep by sweep, with sweeps
 * counted from 1. A FakeHost collects the alerts that the calls raise, so a test can demand
 * silence or an exact list. The segment class decides what a field means, which is why sine and
 * wave rows follow other rules than constant ones.
 */
#include "stim/QrStimSegment.h"

#include <gtest/gtest.h>

#include <vector>

#include "FakeHost.h"
#include "stim/StimMath.h"

namespace {
// Fields not set here keep the values of a new segment, so a table row shows just what it changes.
QrStimSegment Constant(double voltage, double duration) {
  QrStimSegment segment;
  segment.voltageMv = voltage;
  segment.durationMs = duration;
  return segment;
}
}  // namespace

TEST(StimMath, IntegerPowerBySquaring) {
  EXPECT_DOUBLE_EQ(IntegerPower(2.0, 0), 1.0);
  EXPECT_DOUBLE_EQ(IntegerPower(2.0, 10), 1024.0);
  EXPECT_DOUBLE_EQ(IntegerPower(-3.0, 3), -27.0);
  // A negative exponent gives the reciprocal of the positive power: 1 / 8 = 0.125.
  EXPECT_DOUBLE_EQ(IntegerPower(2.0, -3), 0.125);
  EXPECT_DOUBLE_EQ(IntegerPower(0.5, 5), 0.03125);
}

TEST(StimMath, TruncationSaturatesInsteadOfWrapping) {
  // The fraction is dropped towards zero, so the result is -65 and not -66.
  EXPECT_EQ(TruncateSaturated<std::int16_t>(-65.9), -65);
  // 40000 does not fit into 16 bits and stops at the limit; wrapping would give 40000 - 65536 =
  // -25536.
  EXPECT_EQ(TruncateSaturated<std::int16_t>(40000.0), 32767);
  EXPECT_EQ(TruncateSaturated<std::int16_t>(-40000.0), -32768);
  EXPECT_EQ(TruncateSaturated<std::int32_t>(1e300), 2147483647);
  // NaN has no nearest integer, and a plain cast of it is undefined behaviour, so the result is
  // fixed at 0.
  EXPECT_EQ(TruncateSaturated<std::int32_t>(std::nan("")), 0);
}

// In sweep k the voltage is voltageMv + deltaVMv * (k - 1), or voltageMv * vFactor^(k - 1) when
// delta V is 0. If absolute is false, the holding potential is added: 100 - 80 = 20 mV in sweep 1,
// then 20 mV less in each further sweep.
TEST(QrStimSegment, VoltageAcrossSweeps) {
  struct Case {
    const char* what;
    QrStimSegment segment;
    double vHold;
    bool absolute;
    std::vector<double> expected;  // sweeps 1, 2, ...
  };
  // Takes the segment by value and returns the changed copy, so a row can be written as one
  // expression.
  auto with = [](QrStimSegment segment, auto change) {
    change(segment);
    return segment;
  };
  const std::vector<Case> cases = {
      {"relative delta V", with(Constant(100, 10), [](auto& s) { s.deltaVMv = -20; }), -80, false, {20, 0, -20, -40}},
      {"absolute delta V", with(Constant(100, 10), [](auto& s) { s.deltaVMv = -20; }), -80, true, {100, 80, 60, 40}},
      {"V factor", with(Constant(10, 10), [](auto& s) { s.vFactor = 2; }), -80, true, {10, 20, 40, 80}},
      {"V factor relative", with(Constant(10, 10), [](auto& s) { s.vFactor = 2; }), -80, false, {-70, -60, -40, 0}},
      {"V factor below 1", with(Constant(16, 10), [](auto& s) { s.vFactor = 0.5; }), 0, true, {16, 8, 4, 2}},
      {"delta V wins over factor",
       with(Constant(10, 10),
            [](auto& s) {
              // Both are set and delta V alone counts: 10, 11, 12 rather than 10, 20, 40.
              s.vFactor = 2;
              s.deltaVMv = 1;
            }),
       0,
       true,
       {10, 11, 12}},
      {"sine keeps its centre",
       with(Constant(-30, 10),
            [](auto& s) {
              // For a sine, vFactor is the amplitude and not a growth factor, so the voltage stays
              // at the centre of -30 mV in later sweeps.
              s.segmentClass = QrStimSegment::kSine;
              s.vFactor = 5;
            }),
       0,
       true,
       {-30, -30, -30}},
      {"at holding steps VHold",
       with(Constant(999, 10),
            [](auto& s) {
              // The holding potential replaces the segment's own voltage, so the 999 must not show
              // in any result. Delta V still applies on top: -70, -65, -60.
              s.atHolding = 1;
              s.deltaVMv = 5;
            }),
       -70,
       true,
       {-70, -65, -60}},
      {"at holding with factor",
       with(Constant(999, 10),
            [](auto& s) {
              // The factor multiplies the holding potential itself, -10 * 2 = -20. Although
              // absolute is false, the holding potential is not added a second time.
              s.atHolding = 1;
              s.vFactor = 2;
            }),
       -10,
       false,
       {-10, -20, -40}},
      {"unknown class is constant", with(Constant(7, 10), [](auto& s) { s.segmentClass = 3; }), 0, true, {7, 7}},
      {"wave gives its first point",
       with(Constant(7, 10),
            [](auto& s) {
              // The first point is returned as it stands: neither the 7 mV nor the holding
              // potential enters, even with absolute false.
              s.segmentClass = QrStimSegment::kWave;
              s.wavePoints = {-12, 3};
            }),
       -80,
       false,
       {-12, -12}},
      {"wave without points holds",
       with(Constant(7, 10), [](auto& s) { s.segmentClass = QrStimSegment::kWave; }),
       -80,
       true,
       {-80, -80}},
  };
  FakeHost host;
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_DOUBLE_EQ(c.segment.GetVoltage(static_cast<int>(i) + 1, c.vHold, c.absolute, host), c.expected[i])
          << c.what << ", sweep " << i + 1;
    }
  }
  // The unknown class and the wave without points are accepted silently too.
  EXPECT_TRUE(host.Alerts().empty());
}

// Works like the voltage: delta t is added k - 1 times, or else the factor is raised to k - 1.
// Nothing is limited at 0 here: 10 - 4 * 3 = -2 ms comes back as it is in sweep 4, and
// QrStimulation::NumberOfPoints has to refuse such a sweep.
TEST(QrStimSegment, DurationAcrossSweeps) {
  struct Case {
    const char* what;
    int segmentClass;
    double deltaT, tFactor;
    std::vector<double> expected;
  };
  const std::vector<Case> cases = {
      {"fixed", QrStimSegment::kConstant, 0, 1, {10, 10, 10}},
      {"delta t", QrStimSegment::kConstant, -4, 1, {10, 6, 2, -2}},
      {"t factor", QrStimSegment::kRamp, 0, 3, {10, 30, 90}},
      {"delta t wins over factor", QrStimSegment::kConstant, 1, 3, {10, 11, 12}},
      {"sine ignores its frequency", QrStimSegment::kSine, 0, 50, {10, 10, 10}},
  };
  FakeHost host;
  for (const Case& c : cases) {
    QrStimSegment segment = Constant(0, 10);
    segment.segmentClass = c.segmentClass;
    segment.deltaTMs = c.deltaT;
    segment.tFactor = c.tFactor;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_DOUBLE_EQ(segment.Time(static_cast<int>(i) + 1, 0.1, host), c.expected[i])
          << c.what << ", sweep " << i + 1;
    }
  }
}

// The length follows from the points and the sample interval: 250 points of 0.1 ms last 25 ms, in
// sweep 4 as in sweep 1, whatever delta t says.
TEST(QrStimSegment, WaveLastsItsPointsWhateverItsDurationSaid) {
  FakeHost host;
  QrStimSegment wave = Constant(0, 3.0);
  wave.segmentClass = QrStimSegment::kWave;
  wave.wavePoints.assign(250, 1.0);
  wave.deltaTMs = 5;
  EXPECT_NEAR(wave.Time(1, 0.1, host), 25.0, 1e-9);
  EXPECT_NEAR(wave.Time(4, 0.1, host), 25.0, 1e-9);
  // Time leaves the stored duration alone; UpdateWaveDuration is the call that writes the computed
  // length back.
  EXPECT_DOUBLE_EQ(wave.durationMs, 3.0);
  wave.UpdateWaveDuration(0.1);
  EXPECT_NEAR(wave.durationMs, 25.0, 1e-9);
}

// Sweep 0 raises an alert in each of the three calls, but the fallback differs: GetVoltage and
// Time return 0, while MinMaxVolt returns the segment's own voltage for both bounds.
TEST(QrStimSegment, SweepZeroAlerts) {
  FakeHost host;
  const QrStimSegment segment = Constant(50, 10);
  EXPECT_EQ(segment.GetVoltage(0, -80, true, host), 0.0);
  EXPECT_EQ(segment.Time(0, 0.1, host), 0.0);
  const auto bounds = segment.MinMaxVolt(0, -80, true, host);
  EXPECT_EQ(bounds.minimumMv, 50.0);
  EXPECT_EQ(bounds.maximumMv, 50.0);
  EXPECT_EQ(host.Alerts(), (std::vector<std::string>{"ITERATION < 1 IN QrStimSegment::GetVoltage: ERROR",
                                                     "ITERATION < 1 IN QrStimSegment::Time: ERROR",
                                                     "ITERATION < 1 IN QrStimSegment::MinMaxVolt: ERROR"}));
}

// The bounds span sweeps 1 to n: 10 + 5 * 3 = 25 for the rising row, 16 * 0.5^2 = 4 for the
// shrinking one. A sine adds the size of vFactor on both sides, whatever its sign. With delta V
// its centre moves from 0 to 20, so an amplitude of 5 gives -5 to 25.
TEST(QrStimSegment, MinMaxVolt) {
  struct Case {
    const char* what;
    int segmentClass;
    double voltage, deltaV, vFactor;
    int sweeps;
    double minimum, maximum;
  };
  const std::vector<Case> cases = {
      {"rising delta V", QrStimSegment::kConstant, 10, 5, 1, 4, 10, 25},
      {"falling delta V", QrStimSegment::kConstant, 100, -20, 1, 5, 20, 100},
      {"growing factor", QrStimSegment::kConstant, 10, 0, 2, 3, 10, 40},
      {"shrinking factor", QrStimSegment::kConstant, 16, 0, 0.5, 3, 4, 16},
      {"one sweep", QrStimSegment::kConstant, 16, 3, 2, 1, 16, 16},
      {"sine amplitude", QrStimSegment::kSine, -40, 0, -5, 3, -45, -35},
      {"sine with delta V", QrStimSegment::kSine, 0, 10, 5, 3, -5, 25},
  };
  FakeHost host;
  for (const Case& c : cases) {
    QrStimSegment segment = Constant(c.voltage, 10);
    segment.segmentClass = c.segmentClass;
    segment.deltaVMv = c.deltaV;
    segment.vFactor = c.vFactor;
    const auto bounds = segment.MinMaxVolt(c.sweeps, -80, true, host);
    EXPECT_DOUBLE_EQ(bounds.minimumMv, c.minimum) << c.what;
    EXPECT_DOUBLE_EQ(bounds.maximumMv, c.maximum) << c.what;
  }
  EXPECT_TRUE(host.Alerts().empty());

  QrStimSegment wave;
  wave.segmentClass = QrStimSegment::kWave;
  wave.wavePoints = {3, -9, 14, 0};
  auto bounds = wave.MinMaxVolt(3, -80, true, host);
  EXPECT_EQ(bounds.minimumMv, -9);
  EXPECT_EQ(bounds.maximumMv, 14);
  wave.wavePoints.clear();
  // Without points there is nothing to search, so both bounds fall back to the holding potential.
  bounds = wave.MinMaxVolt(3, -80, true, host);
  EXPECT_EQ(bounds.minimumMv, -80);
  EXPECT_EQ(bounds.maximumMv, -80);

  // A factor of 0 is reported and then left out of the calculation, so both bounds stay at 20. The
  // host is the one used above, so the single alert also shows that both wave calls were silent.
  QrStimSegment zeroFactor = Constant(20, 10);
  zeroFactor.vFactor = 0;
  bounds = zeroFactor.MinMaxVolt(3, -80, true, host);
  EXPECT_EQ(bounds.minimumMv, 20);
  EXPECT_EQ(bounds.maximumMv, 20);
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"DeltaVFactor<=0.0 IN QrStimSegment::MinMaxVolt: ERROR"});
}

// DurationVaries looks at time alone, ChangesPerSweep at time and voltage. The factors of a sine
// do not count, since they are its frequency and amplitude, but its delta t does. A wave counts as
// unchanging even with all four fields set.
TEST(QrStimSegment, VariesQueries) {
  struct Case {
    const char* what;
    int segmentClass;
    double deltaT, tFactor, deltaV, vFactor;
    bool durationVaries, changes;
  };
  const std::vector<Case> cases = {
      {"plain", QrStimSegment::kConstant, 0, 1, 0, 1, false, false},
      {"delta t", QrStimSegment::kConstant, 1, 1, 0, 1, true, true},
      {"t factor", QrStimSegment::kRamp, 0, 2, 0, 1, true, true},
      {"sine frequency", QrStimSegment::kSine, 0, 50, 0, 1, false, false},
      {"sine amplitude", QrStimSegment::kSine, 0, 50, 0, 5, false, false},
      {"sine delta t", QrStimSegment::kSine, 2, 50, 0, 5, true, true},
      {"delta V", QrStimSegment::kConstant, 0, 1, -20, 1, false, true},
      {"V factor", QrStimSegment::kConstant, 0, 1, 0, 2, false, true},
      {"wave", QrStimSegment::kWave, 3, 2, 4, 2, false, false},
  };
  for (const Case& c : cases) {
    QrStimSegment segment;
    segment.segmentClass = c.segmentClass;
    segment.deltaTMs = c.deltaT;
    segment.tFactor = c.tFactor;
    segment.deltaVMv = c.deltaV;
    segment.vFactor = c.vFactor;
    EXPECT_EQ(segment.DurationVaries(), c.durationVaries) << c.what;
    EXPECT_EQ(segment.ChangesPerSweep(), c.changes) << c.what;
  }
}

TEST(QrStimSegment, ResetAndCopy) {
  QrStimSegment segment = Constant(5, 6);
  segment.segmentClass = QrStimSegment::kWave;
  segment.atHolding = 1;
  segment.vFactor = 7;
  segment.deltaVMv = 8;
  segment.tFactor = 9;
  segment.deltaTMs = 10;
  segment.reserved = {1, 2, 3, 4};
  segment.wavePoints = {1.5, 2.5};

  QrStimSegment copy(segment);
  // Changed after the copy was made, so the 1.5 still found in the copy shows that the points are
  // not shared.
  segment.wavePoints[0] = 99;
  EXPECT_EQ(copy.wavePoints, (std::vector<double>{1.5, 2.5}));
  EXPECT_EQ(copy.reserved, (std::array<std::int32_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(copy.deltaTMs, 10);

  segment.Reset();
  EXPECT_EQ(segment.segmentClass, QrStimSegment::kConstant);
  EXPECT_EQ(segment.atHolding, 0);
  EXPECT_EQ(segment.voltageMv, 0.0);
  EXPECT_EQ(segment.durationMs, 0.0);
  // The factors go back to 1 and not to 0, because 1 is the value that leaves voltage and duration
  // unchanged from sweep to sweep.
  EXPECT_EQ(segment.vFactor, 1.0);
  EXPECT_EQ(segment.tFactor, 1.0);
  EXPECT_EQ(segment.reserved, (std::array<std::int32_t, 4>{}));
  EXPECT_TRUE(segment.wavePoints.empty());
}
