/*
 * Checks how a QrStimulation turns its segments into DAC samples and how it cleans recorded
 * sweeps. The template tests build a short protocol, call MakeTemplate or BuildTemplate and
 * compare the samples, or the refusal and its alert, with values worked out by hand. BuildTemplate
 * adds the sizing of the WorkingBuffers and the choice of template and scale. The remaining tests
 * run SubtractBaseline and SubtractCapacityTransients in place on synthetic recordings. Sweeps
 * count from 1 in the template calls, but from 0 in the subtractions.
 */
#include "stim/StimulusTemplates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "FakeHost.h"
#include "settings/SettingsRecord.h"
#include "stim/QrStimulation.h"
#include "stim/WorkingBuffers.h"

namespace {
QrStimSegment* Add(QrStimulation& s, int segmentClass, double voltage, double duration) {
  QrStimSegment* segment = s.AppendSegment();
  segment->segmentClass = segmentClass;
  segment->voltageMv = voltage;
  segment->durationMs = duration;
  return segment;
}

// A refusal is a non-fatal failure here, so the caller still gets a vector. The buffer holds
// exactly the stated number of 2-byte samples, so a protocol with more points than that is
// refused.
std::vector<std::int16_t> Template16(const QrStimulation& s, int k, bool leak, bool alternate, double vHold,
                                     double countsPerMv, FakeHost& host, int points) {
  std::vector<std::byte> buffer(static_cast<std::size_t>(points) * 2);
  EXPECT_TRUE(s.MakeTemplate(k, leak, alternate, vHold, countsPerMv, buffer, 2, host));
  std::vector<std::int16_t> values(static_cast<std::size_t>(points));
  std::memcpy(values.data(), buffer.data(), buffer.size());
  return values;
}

// The span must hold at least points * 2 bytes, as nothing here checks it. The result is a copy
// and keeps its values when the buffers are filled again.
std::vector<std::int16_t> Read16(std::span<const std::byte> bytes, int points) {
  std::vector<std::int16_t> values(static_cast<std::size_t>(points));
  std::memcpy(values.data(), bytes.data(), values.size() * 2);
  return values;
}
}  // namespace

TEST(MakeTemplate, RampStartsFromThePreviousLevelAndEndsOnItsOwn) {
  FakeHost host;
  QrStimulation s;
  s.sampleIntervalMs = 0.5;
  Add(s, QrStimSegment::kConstant, -80, 1.0);
  Add(s, QrStimSegment::kRamp, -20, 2.0);
  // The 1 ms segment gives two points at -80 mV. The ramp's four points climb 15 mV each and leave
  // out the starting level: -65, -50, -35, -20 mV, times 2 counts per mV. The holding potential of
  // -70 plays no part because a segment precedes the ramp.
  EXPECT_EQ(Template16(s, 1, false, false, -70, 2.0, host, 6),
            (std::vector<std::int16_t>{-160, -160, -130, -100, -70, -40}));
  // Integer part toward zero: -65 * 1.5 = -97.5.
  EXPECT_EQ(Template16(s, 1, false, false, -70, 1.5, host, 6),
            (std::vector<std::int16_t>{-120, -120, -97, -75, -52, -30}));
  // The first ramp starts at the holding potential.
  QrStimulation first;
  first.sampleIntervalMs = 0.5;
  Add(first, QrStimSegment::kRamp, 0, 2.0);
  EXPECT_EQ(Template16(first, 1, false, false, -80, 1.0, host, 4), (std::vector<std::int16_t>{-60, -40, -20, 0}));
}

TEST(MakeTemplate, SineAroundItsCentreThenTheRunningLevel) {
  FakeHost host;
  QrStimulation s;
  s.sampleIntervalMs = 1.0;
  QrStimSegment* sine = Add(s, QrStimSegment::kSine, 10, 4.0);
  sine->vFactor = 5;                      // amplitude
  sine->tFactor = 250;                    // Hz: a quarter period per point
  Add(s, QrStimSegment::kRamp, 25, 2.0);  // from 10 - 5 to 25
  // The phases 0, 90, 180 and 270 degrees give 10, 15, 10 and 5 mV. The ramp starts from the last
  // sine point, not from the centre: 20 mV over two points gives 15 and 25 mV.
  EXPECT_EQ(Template16(s, 1, false, false, 0, 10.0, host, 6), (std::vector<std::int16_t>{100, 150, 100, 50, 150, 250}));
}

TEST(MakeTemplate, WavePointsAreAbsoluteAndNotScaledForLeaks) {
  FakeHost host;
  QrStimulation s;
  s.sampleIntervalMs = 1.0;
  s.absoluteVoltages = 0;
  // The length of a wave comes from its three points; the duration of 999 ms is not used.
  QrStimSegment* wave = Add(s, QrStimSegment::kWave, 0, 999);
  wave->wavePoints = {-3, 7, 12};
  Add(s, QrStimSegment::kRamp, 18, 2.0);  // relative to -80: from 12 to -62
  EXPECT_EQ(Template16(s, 1, false, false, -80, 1.0, host, 5), (std::vector<std::int16_t>{-3, 7, 12, -25, -62}));
  s.leakSize = 0.5;
  s.leakHoldingMv = -100;
  // Leak: the ramp goes to (-62 + 80) * 0.5 - 100 = -91 from the last wave point.
  EXPECT_EQ(Template16(s, 1, true, false, -80, 1.0, host, 5), (std::vector<std::int16_t>{-3, 7, 12, -39, -91}));
}

// Segments marked atHolding play the holding level of the template being built: vHold for the
// stimulus, leakHoldingMv for both leak templates. A step is scaled by leakSize, here left at its
// default of 0.25, and set on the leak holding: 40 * 0.25 - 100 = -90. The alternate template
// flips only the scaled step: -10 - 100 = -110. numberOfLeaks does not enter the scale.
TEST(MakeTemplate, LeakAndAlternateLeakTemplates) {
  FakeHost host;
  QrStimulation s;
  s.absoluteVoltages = 0;
  s.numberOfLeaks = 4;
  s.leakAlternate = 1;
  s.leakHoldingMv = -100;
  s.sampleIntervalMs = 1.0;
  Add(s, QrStimSegment::kConstant, 0, 2.0)->atHolding = 1;
  Add(s, QrStimSegment::kConstant, 40, 3.0);
  Add(s, QrStimSegment::kConstant, 0, 1.0)->atHolding = 1;
  EXPECT_EQ(Template16(s, 1, false, false, -80, 1.0, host, 6),
            (std::vector<std::int16_t>{-80, -80, -40, -40, -40, -80}));
  EXPECT_EQ(Template16(s, 1, true, false, -80, 1.0, host, 6),
            (std::vector<std::int16_t>{-100, -100, -90, -90, -90, -100}));
  EXPECT_EQ(Template16(s, 1, true, true, -80, 1.0, host, 6),
            (std::vector<std::int16_t>{-100, -100, -110, -110, -110, -100}));
  // The alternate flag alone is no leak template.
  EXPECT_EQ(Template16(s, 1, false, true, -80, 1.0, host, 6),
            (std::vector<std::int16_t>{-80, -80, -40, -40, -40, -80}));
}

TEST(MakeTemplate, SampleWidthsAndSaturation) {
  FakeHost host;
  QrStimulation s;
  s.sampleIntervalMs = 1.0;
  Add(s, QrStimSegment::kConstant, 100, 2.0);
  Add(s, QrStimSegment::kConstant, -100, 1.0);

  // Three points of 4 bytes fill the buffer exactly. 100 mV at 1000 counts per mV is 100000, which
  // fits in 32 bits but not in 16.
  std::vector<std::byte> buffer(12);
  ASSERT_TRUE(s.MakeTemplate(1, false, false, 0, 1000.0, buffer, 4, host));
  std::int32_t wide[3];
  std::memcpy(wide, buffer.data(), sizeof wide);
  EXPECT_EQ(wide[0], 100000);
  EXPECT_EQ(wide[2], -100000);

  // In 16 bits the same levels are clamped to the ends of the range; plain wrapping would turn
  // 100000 into -31072.
  EXPECT_EQ(Template16(s, 1, false, false, 0, 1000.0, host, 3), (std::vector<std::int16_t>{32767, 32767, -32768}));

  // With a sample width of 3 bytes the call reports success, writes nothing and raises no alert.
  // The 0x5a pattern would show any byte written.
  std::vector<std::byte> untouched(12, std::byte{0x5a});
  EXPECT_TRUE(s.MakeTemplate(1, false, false, 0, 1.0, untouched, 3, host));
  EXPECT_EQ(untouched, std::vector<std::byte>(12, std::byte{0x5a}));
  EXPECT_TRUE(host.Alerts().empty());
}

TEST(MakeTemplate, Refusals) {
  FakeHost host;
  QrStimulation empty;
  std::vector<std::byte> buffer(100);
  // This call has neither a buffer nor segments and reports the missing buffer, so that check
  // comes first. A buffer that is too small shares its text: 300 points of 2 bytes need 600 bytes,
  // and 100 are given below.
  EXPECT_FALSE(empty.MakeTemplate(1, false, false, 0, 1.0, {}, 2, host));
  EXPECT_FALSE(empty.MakeTemplate(1, false, false, 0, 1.0, buffer, 2, host));
  auto iv = QrStimulation::MakeDefault();
  EXPECT_FALSE(iv->MakeTemplate(1, false, false, 0, 1.0, buffer, 2, host));  // 300 points do not fit
  // Sweep 2 applies the increment once: 10 - 20 = -10 ms. The larger buffer rules out the size as
  // the reason for the refusal.
  iv->SegmentAt(2)->deltaTMs = -20;
  std::vector<std::byte> large(1000);
  EXPECT_FALSE(iv->MakeTemplate(2, false, false, 0, 1.0, large, 2, host));
  EXPECT_EQ(host.Alerts(), (std::vector<std::string>{"No Buffer in QrStimulation::MakeTemplate",
                                                     "serious error in Stim::MakeTemplate: StimSegments not valid",
                                                     "No Buffer in QrStimulation::MakeTemplate", "negative time"}));
}

// A level that is no finite number (a voltage factor overflowing in a later sweep, a NaN leak holding) was
// played as 0 mV; now the template is refused before anything is written.
TEST(MakeTemplate, LevelsThatAreNoNumberAreNotPlayed) {
  struct Case {
    double vFactor;
    double leakHolding;
    int segmentClass;
    int k;
    bool leak;
    const char* alert;  // empty: played
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // By sweep 3 the factor counts as 1e200 squared, beyond the roughly 1.8e308 a double can hold,
  // while sweep 2 still has a finite level. For a sine, vFactor is the amplitude, so a NaN there
  // matters in sweep 1 already.
  const Case cases[] = {
      {1e200, 0.0, QrStimSegment::kConstant, 2, false, ""},
      {1e200, 0.0, QrStimSegment::kConstant, 3, false,
       "Sequence \"Grow\", sweep 3: segment 1 cannot be played, its level is inf mV"},
      {2.0, nan, QrStimSegment::kConstant, 1, true,
       "Sequence \"Grow\", sweep 1: segment 0 cannot be played, its level is nan mV"},
      {nan, 0.0, QrStimSegment::kSine, 1, false,
       "Sequence \"Grow\", sweep 1: segment 1 cannot be played, its sine amplitude is nan mV"},
  };
  for (const Case& c : cases) {
    FakeHost host;
    QrStimulation s;
    s.name = "Grow";
    s.sampleIntervalMs = 1.0;
    s.leakHoldingMv = c.leakHolding;
    Add(s, QrStimSegment::kConstant, -80, 2.0);
    QrStimSegment* step = Add(s, c.segmentClass, 10, 2.0);
    step->vFactor = c.vFactor;
    std::vector<std::byte> buffer(16, std::byte{0x55});
    const bool made = s.MakeTemplate(c.k, c.leak, false, -80, 1.0, buffer, 4, host);
    EXPECT_EQ(made, !*c.alert) << c.alert;
    EXPECT_EQ(host.Alerts(), *c.alert ? std::vector<std::string>{c.alert} : std::vector<std::string>{});
    // Segment 0 is playable in two of the refused cases, so the untouched pattern shows that the
    // levels are checked before the first sample is written.
    if (!made) {
      EXPECT_EQ(buffer, std::vector<std::byte>(16, std::byte{0x55}));
    }
  }
}

TEST(BuildTemplate, GrowsTheBuffersAndFillsTheChosenTemplate) {
  FakeHost host;
  SettingsRecord settings;
  settings.numberOfChannels = 2;
  WorkingBuffers buffers;
  auto iv = QrStimulation::MakeDefault();
  iv->numberOfLeaks = 2;
  iv->leakAlternate = 1;
  iv->leakHoldingMv = -100;
  TemplateContext context;
  context.dacCountsPerMv = 2.0;
  context.alternativeDacCountsPerMv = -1.0;

  EXPECT_EQ(BuildTemplate(*iv, 2, false, false, -80, settings, context, buffers, host), 300);
  // The request is channels * points * sample bytes, 2 * 300 * 2 = 1200, and the capacity is one
  // more.
  EXPECT_EQ(buffers.Capacity(), 2u * 300u * 2u + 1u);
  auto stimulus = Read16(buffers.StimulusTemplate(), 300);
  EXPECT_EQ(stimulus[0], -160);
  EXPECT_EQ(stimulus[150], 160);  // 80 mV in sweep 2
  EXPECT_EQ(stimulus[299], -160);

  EXPECT_EQ(BuildTemplate(*iv, 2, true, false, -80, settings, context, buffers, host), 300);
  // The step is measured from vHold: 80 + 80 = 160 mV, a quarter of it is 40, and 40 - 100 = -60
  // mV gives -120 counts. The alternate template below gives -40 - 100 = -140 mV, or -280 counts.
  EXPECT_EQ(Read16(buffers.LeakTemplate(), 300)[150], static_cast<std::int16_t>(((80 + 80) * 0.25 - 100) * 2));
  EXPECT_EQ(BuildTemplate(*iv, 2, true, true, -80, settings, context, buffers, host), 300);
  EXPECT_EQ(Read16(buffers.AlternateLeakTemplate(), 300)[150], static_cast<std::int16_t>((-(160 * 0.25) - 100) * 2));
  // Building the leak templates leaves the stimulus template as it was, so those of one sweep can
  // be made one after the other while the buffers need not grow.
  EXPECT_EQ(Read16(buffers.StimulusTemplate(), 300), stimulus);

  // The driver's shared maximum and a wider ADC sample size the buffers too.
  context.sharedMaxPoints = 1000;
  context.adcSampleBytes = 4;
  EXPECT_EQ(BuildTemplate(*iv, 1, false, false, -80, settings, context, buffers, host), 300);
  // The larger of 300 and 1000 points counts, and the wider of the two sample sizes: 2 * 1000 * 4
  // = 8000.
  EXPECT_EQ(buffers.Capacity(), 2u * 1000u * 4u + 1u);

  // The alternative output has its own scale, except during a seal test.
  iv->useAlternativeOutput = 1;
  ASSERT_TRUE(BuildTemplate(*iv, 1, false, false, -80, settings, context, buffers, host));
  EXPECT_EQ(Read16(buffers.StimulusTemplate(), 300)[150], -100);
  // useAlternativeOutput stays set, but the seal test overrides it: the 100 mV step takes 2 counts
  // per mV again instead of -1.
  context.sealTestRunning = true;
  ASSERT_TRUE(BuildTemplate(*iv, 1, false, false, -80, settings, context, buffers, host));
  EXPECT_EQ(Read16(buffers.StimulusTemplate(), 300)[150], 200);

  // A 32-bit interface gets 32-bit samples.
  context.dacSampleBytes = 4;
  ASSERT_TRUE(BuildTemplate(*iv, 1, false, false, -80, settings, context, buffers, host));
  std::int32_t wide;
  std::memcpy(&wide, buffers.StimulusTemplate().data() + 150 * 4, 4);
  EXPECT_EQ(wide, 200);
  EXPECT_TRUE(host.Alerts().empty());
}

TEST(BuildTemplate, FailsWithNegativeTime) {
  FakeHost host;
  SettingsRecord settings;
  WorkingBuffers buffers;
  auto iv = QrStimulation::MakeDefault();
  // Segment 0 lasts 10 ms in sweep 1 and 10 - 11 = -1 ms in sweep 2. Sweep 1 succeeds although a
  // later sweep would not. A failure returns 0 points, which reads as false.
  iv->SegmentAt(0)->deltaTMs = -11;
  EXPECT_TRUE(BuildTemplate(*iv, 1, false, false, -80, settings, TemplateContext{}, buffers, host));
  EXPECT_FALSE(BuildTemplate(*iv, 2, false, false, -80, settings, TemplateContext{}, buffers, host));
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"negative time"});
}

// A stimulus whose durations give 2e9 points asked for the working buffers of them (4 channels of 32-bit samples:
// 2 TB of buffers); now it is refused before anything is allocated, naming the sequence, the points and the size.
TEST(BuildTemplate, RefusesASweepLargerThanTheMachine) {
  FakeHost host;
  SettingsRecord settings;
  settings.numberOfChannels = 4;
  WorkingBuffers buffers;
  // A refused Ensure drops the buffers it had, so their survival at the end shows that
  // BuildTemplate refuses before it gets that far.
  ASSERT_TRUE(buffers.Ensure(1000));
  auto huge = QrStimulation::MakeDefault();
  huge->name = "Forever";
  huge->SegmentAt(1)->durationMs = 2e8 - 20;  // with the two 10 ms segments: 2e9 points at 0.1 ms
  TemplateContext context;
  context.dacSampleBytes = 4;
  context.dacCountsPerMv = 1.0;
  EXPECT_FALSE(BuildTemplate(*huge, 1, false, false, -80, settings, context, buffers, host));
  ASSERT_EQ(host.Alerts().size(), 1u);
  // rfind from position 0 tests for a prefix; the text after it holds the memory size, which
  // differs between machines. 2e9 points * 4 channels * 4 bytes ask for 32 GB, and the buffers
  // take about 64 times that.
  EXPECT_EQ(host.Alerts()[0].rfind("Sequence \"Forever\" needs 2000000000 points per sweep on 4 channel(s): its "
                                   "working buffers would take 2.0 TB, more than the ",
                                   0),
            0u)
      << host.Alerts()[0];
  EXPECT_NE(host.Alerts()[0].find(" of memory of this machine"), std::string::npos);
  EXPECT_EQ(buffers.Capacity(), 1001u);  // nothing released, nothing allocated
}

TEST(SubtractBaseline, RemovesTheMeanOfTheFirstThreeQuartersOfSegmentZero) {
  FakeHost host;
  auto iv = QrStimulation::MakeDefault();  // segment 0: 100 points
  std::vector<std::int16_t> samples(300, 500);
  // The window is 75 of the 100 points. Its 38 tens and 37 elevens have the mean 787 / 75 = 10.49.
  for (int j = 0; j < 75; ++j) samples[j] = static_cast<std::int16_t>(j % 2 == 0 ? 10 : 11);
  samples[80] = -300;  // outside the window
  const double baseline = iv->SubtractBaseline(samples, 0, host);
  EXPECT_NEAR(baseline, (38 * 10 + 37 * 11) / 75.0, 1e-9);
  EXPECT_EQ(samples[0], 0);
  // 11 and 500 become 1 and 490; cutting off the fraction of each difference would give 0 and 489.
  EXPECT_EQ(samples[1], 1);
  EXPECT_EQ(samples[80], -310);
  EXPECT_EQ(samples[299], 490);

  // With fewer samples than the window, the mean is taken over those there are. No samples or no
  // segments give a baseline of 0 and change nothing.
  std::vector<std::int16_t> few = {4, 6};
  EXPECT_NEAR(iv->SubtractBaseline(few, 0, host), 5.0, 1e-9);
  EXPECT_EQ(few, (std::vector<std::int16_t>{-1, 1}));
  std::vector<std::int16_t> none;
  EXPECT_EQ(iv->SubtractBaseline(none, 0, host), 0.0);
  std::vector<std::int16_t> kept = {7};
  EXPECT_EQ(QrStimulation().SubtractBaseline(kept, 0, host), 0.0);
  EXPECT_EQ(kept[0], 7);
}

namespace {
// A recording of a pure capacitive response: baseline plus a decaying transient after each step,
// proportional to the step.
std::vector<std::int16_t> CapacitiveResponse(const std::vector<double>& stepsMv, int pointsPerSegment, int baseline) {
  // One extra sample at the baseline follows the last segment, and the first step leaves its
  // segment flat. A transient starts at 20 counts per mV and falls by a factor e every 3 points,
  // so after 100 points nothing of it is left for the next segment. Steps beyond about 1600 mV
  // would not fit in 16 bits.
  std::vector<std::int16_t> samples(stepsMv.size() * pointsPerSegment + 1, static_cast<std::int16_t>(baseline));
  for (std::size_t s = 1; s < stepsMv.size(); ++s) {
    for (int j = 0; j < pointsPerSegment; ++j) {
      const double transient = 20.0 * stepsMv[s] * std::exp(-j / 3.0);
      samples[s * pointsPerSegment + j] = static_cast<std::int16_t>(baseline + std::lround(transient));
    }
  }
  return samples;
}
}  // namespace

TEST(SubtractCapacityTransients, NothingForOneOrTwoSegments) {
  FakeHost host;
  // The last step serves as the model for the transient of an earlier one, so with fewer than
  // three segments there is no inner step to correct.
  for (int count : {1, 2}) {
    QrStimulation s;
    for (int i = 0; i < count; ++i) Add(s, QrStimSegment::kConstant, 50.0 * i, 10);
    auto samples = CapacitiveResponse({0, 50}, 100, 3);
    const auto before = samples;
    s.SubtractCapacityTransients(samples, 0, host);
    EXPECT_EQ(samples, before) << count << " segments";
  }
}

TEST(SubtractCapacityTransients, CancelsTheScaledTransientOfTheInnerStep) {
  FakeHost host;
  QrStimulation s;
  Add(s, QrStimSegment::kConstant, 0, 10);
  Add(s, QrStimSegment::kConstant, 100, 10);
  Add(s, QrStimSegment::kConstant, 50, 10);  // the last step is -50: scaled by -2 it mirrors the inner one
  auto samples = CapacitiveResponse({0, 100, -50}, 100, 7);
  // Makes sure there is a transient to cancel, since a flat recording would pass the checks below
  // too.
  ASSERT_GT(samples[100], 1000);
  const auto before = samples;
  // Point 100 holds 2007 and point 200 holds -993, which is -1000 from the baseline of 7. Adding
  // twice that gives 2007 - 2000 = 7. If the baseline were not taken off first, the result would
  // be 21.
  s.SubtractCapacityTransients(samples, 0, host);
  for (int p = 100; p < 200; ++p) EXPECT_NEAR(samples[p], 7, 1) << "point " << p;
  for (int p = 0; p < 100; ++p) EXPECT_EQ(samples[p], before[p]);
  // Starts at 201 because point 200 is changed as well: the run over the inner segment includes
  // the first point after it.
  for (int p = 201; p < 300; ++p) EXPECT_EQ(samples[p], before[p]);
}

TEST(SubtractCapacityTransients, SweepDependentSteps) {
  FakeHost host;
  auto iv = QrStimulation::MakeDefault();  // steps 100 - 20 i into the pulse and -(100 - 20 i) back
  for (int sweepIndex : {0, 2}) {
    const double step = 100.0 - 20.0 * sweepIndex;
    // The two steps are equal and opposite in each sweep, so the factor is 1 whether the step is
    // 100 or 60 mV.
    auto samples = CapacitiveResponse({0, step, -step}, 100, -4);
    iv->SubtractCapacityTransients(samples, sweepIndex, host);
    for (int p = 100; p < 200; ++p) EXPECT_NEAR(samples[p], -4, 1) << "sweep index " << sweepIndex << " point " << p;
  }
  // In sweep index 5 the last step is 0: nothing to scale.
  auto samples = CapacitiveResponse({0, 40, -40}, 100, 0);
  const auto before = samples;
  // The pulse is 100 - 5 * 20 = 0 mV here, so the steps have no quotient. The recording does hold
  // transients, which makes any change visible.
  iv->SubtractCapacityTransients(samples, 5, host);
  EXPECT_EQ(samples, before);
}

TEST(SubtractCapacityTransients, ShortLastSegmentRepeatsItsPoints) {
  FakeHost host;
  QrStimulation s;
  s.sampleIntervalMs = 1.0;
  Add(s, QrStimSegment::kConstant, 0, 4);
  Add(s, QrStimSegment::kConstant, 10, 6);
  Add(s, QrStimSegment::kConstant, 0, 3);  // 3 points, repeated while the inner segment lasts
  // The three segments cover 13 points; the last sample, 5, lies after them and must stay.
  std::vector<std::int16_t> samples = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5};
  samples[10] = -30;
  samples[11] = -20;
  samples[12] = -10;
  // Point 10 is both source and target. It is read for points 4 and 7 before it changes, and last
  // for itself: -30 - 30 = -60.
  s.SubtractCapacityTransients(samples, 0, host);
  // Points 4..10 get f = 1 times q = 10, 11, 12, 10, 11, 12, 10 as they were when read.
  EXPECT_EQ(samples, (std::vector<std::int16_t>{0, 0, 0, 0, -30, -20, -10, -30, -20, -10, -60, -20, -10, 5}));
}
