/*
 * Checks a whole stimulus sequence: how its segments add up to points, times and voltage ranges
 * for each sweep, and how sequences are found, linked and copied in a list. Sequences are built in
 * memory and nothing is read from a file. Calls that can fail return an optional value, and the
 * FakeHost records the alert that goes with the failure. Segments belong to the sequence that
 * appended them and point back to it through owner, a link that a copy has to renew.
 */
#include "stim/QrStimulation.h"

#include <gtest/gtest.h>

#include <vector>

#include "FakeHost.h"

namespace {
// The default link "NIL" is the value of a new sequence and means that no sequence follows.
std::unique_ptr<QrStimulation> Named(const std::string& name, const std::string& linked = "NIL") {
  auto stimulation = std::make_unique<QrStimulation>();
  stimulation->name = name;
  stimulation->linkedSequence = linked;
  return stimulation;
}

// Returns the segment still owned by the sequence, so that a caller can set one more field in the
// same statement.
QrStimSegment* AddConstant(QrStimulation& stimulation, double voltage, double duration) {
  QrStimSegment* segment = stimulation.AppendSegment();
  segment->voltageMv = voltage;
  segment->durationMs = duration;
  return segment;
}
}  // namespace

TEST(QrStimulation, NewSequenceValues) {
  const QrStimulation s;
  EXPECT_EQ(s.NumberOfSegments(), 0);
  EXPECT_EQ(s.name, "EMPTY");
  EXPECT_EQ(s.sampleIntervalMs, 0.1);
  EXPECT_EQ(s.reservedTime, 3.0);
  EXPECT_EQ(s.numberOfSweeps, 1);
  EXPECT_EQ(s.numberOfRepeats, 1);
  EXPECT_EQ(s.linkedSequence, "NIL");
  EXPECT_EQ(s.leakSize, 0.25);
  EXPECT_EQ(s.writeEnable, 1);
  // The middle value is 1 and not 0, and the stored default record carries the same three numbers.
  EXPECT_EQ(s.reservedInts24, (std::array<std::int32_t, 3>{0, 1, 0}));
  EXPECT_EQ(s.absoluteVoltages, 1);
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(s.channelEntries[i].number, i);
    EXPECT_EQ(s.channelEntries[i].first, 'A');
    EXPECT_EQ(s.channelEntries[i].second, 0);
  }
}

// Three segments of 10 ms at 0.1 ms per point give 300 points. The middle one steps by 100 - 20 *
// (k - 1), from 100 mV down to 20 mV in sweep 5.
TEST(QrStimulation, DefaultSequenceGives300PointsAndTheIvSteps) {
  FakeHost host;
  auto list = MakeDefaultStimulationList();
  ASSERT_EQ(ListCount(list.get()), 1);
  const QrStimulation& iv = *list;
  EXPECT_EQ(iv.name, "IV");
  EXPECT_EQ(iv.NumberOfSegments(), 3);
  EXPECT_EQ(iv.numberOfSweeps, 5);
  EXPECT_EQ(iv.sweepIntervalS, 0.2);
  EXPECT_EQ(iv.relevantXSegment, 1);
  EXPECT_EQ(iv.relevantYSegment, 1);
  EXPECT_EQ(iv.secondRelevantYSegment, 1);
  EXPECT_EQ(iv.SegmentAt(0)->owner, &iv);
  const double expectedVoltage[] = {100, 80, 60, 40, 20};
  // Voltages are absolute in this sequence, so the step must come out the same at each holding
  // potential.
  for (double vHold : {-80.0, 0.0, 35.0}) {
    for (int k = 1; k <= 5; ++k) {
      EXPECT_EQ(iv.NumberOfPoints(k, host), 300) << "sweep " << k;
      const auto relevant = iv.RelevantSegment(k, 0, vHold, host);
      EXPECT_DOUBLE_EQ(relevant.voltageMv, expectedVoltage[k - 1]) << "sweep " << k << " at " << vHold;
      EXPECT_DOUBLE_EQ(relevant.durationMs, 10.0);
    }
  }
  EXPECT_EQ(iv.MaxPoints(host), 300);
  EXPECT_NEAR(*iv.MaxTime(host), 30.0, 1e-12);
  EXPECT_NEAR(*iv.TotalDuration(3, host), 30.0, 1e-12);
  EXPECT_TRUE(iv.AnySegmentChangesPerSweep());
  EXPECT_FALSE(iv.AnyDurationVaries());
  const auto range = iv.VoltageRange(-80, host);
  // The minimum comes from the outer segments, which lie at the holding potential; the steps
  // themselves go no lower than 20 mV.
  EXPECT_DOUBLE_EQ(range.minimumMv, -80);
  EXPECT_DOUBLE_EQ(range.maximumMv, 100);
  EXPECT_TRUE(host.Alerts().empty());
}

// The offset is added to the relevant segment, here index 1. Past the end the last segment is
// used; before the start, or without segments, the result is the holding potential with a duration
// of 0.
TEST(QrStimulation, RelevantSegmentLimitsAndOffsets) {
  FakeHost host;
  auto iv = QrStimulation::MakeDefault();
  EXPECT_DOUBLE_EQ(iv->RelevantSegment(1, 1, -70, host).voltageMv, -70);  // last segment, at holding
  EXPECT_DOUBLE_EQ(iv->RelevantSegment(1, 5, -70, host).voltageMv, -70);  // limited to the last
  // 1 - 2 = -1 lies before the first segment.
  const auto before = iv->RelevantSegment(1, -2, -70, host);
  EXPECT_DOUBLE_EQ(before.voltageMv, -70);
  EXPECT_DOUBLE_EQ(before.durationMs, 0.0);
  const QrStimulation empty;
  const auto none = empty.RelevantSegment(1, 0, -70, host);
  EXPECT_DOUBLE_EQ(none.voltageMv, -70);
  EXPECT_DOUBLE_EQ(none.durationMs, 0.0);
}

// A range is half open: last is the first point of the next segment. In sweep 2 the middle segment
// lasts 5 + 5 = 10 ms, which moves the third from 150-175 to 200-225. Index 7 is limited to the
// last segment, and an offset of 1 turns index 0 into segment 1.
TEST(QrStimulation, SegmentRange) {
  FakeHost host;
  QrStimulation s;
  AddConstant(s, 0, 10);
  AddConstant(s, 10, 5)->deltaTMs = 5;
  AddConstant(s, 0, 2.5);
  struct Case {
    int index, k, offset;
    int first, last;
  };
  for (const Case& c : {Case{0, 1, 0, 0, 100}, Case{1, 1, 0, 100, 150}, Case{1, 2, 0, 100, 200},
                        Case{2, 2, 0, 200, 225}, Case{7, 1, 0, 150, 175}, Case{0, 1, 1, 100, 150}}) {
    const auto range = s.SegmentRange(c.index, c.k, c.offset, host);
    ASSERT_TRUE(range) << c.index;
    EXPECT_EQ(range->first, c.first) << c.index << "/" << c.k;
    EXPECT_EQ(range->last, c.last) << c.index << "/" << c.k;
  }
  // An index below 0 is not limited to the first segment but gives no range, as does a sequence
  // without segments.
  EXPECT_FALSE(s.SegmentRange(0, 1, -1, host));
  EXPECT_FALSE(QrStimulation().SegmentRange(0, 1, 0, host));

  // A shrinking segment ends no earlier than it starts.
  QrStimulation shrinking;
  AddConstant(shrinking, 0, 1);
  AddConstant(shrinking, 0, 1)->deltaTMs = -2;
  // In sweep 2 the second segment lasts 1 - 2 = -1 ms, which would put its end at point 0, before
  // its start at point 10.
  const auto range = shrinking.SegmentRange(1, 2, 0, host);
  EXPECT_EQ(range->first, 10);
  EXPECT_EQ(range->last, 10);
}

// Sweep 3 gives the second segment 5 - 3 * 2 = -1 ms. The total of 9 ms would still be positive,
// so it is the single negative segment that fails the sweep.
TEST(QrStimulation, NegativeTimeFailsTheSweep) {
  FakeHost host;
  QrStimulation s;
  s.numberOfSweeps = 3;
  AddConstant(s, 0, 10);
  AddConstant(s, 20, 5)->deltaTMs = -3;
  EXPECT_EQ(s.NumberOfPoints(1, host), 150);
  EXPECT_EQ(s.NumberOfPoints(2, host), 120);
  EXPECT_EQ(host.Alerts().size(), 0u);
  EXPECT_FALSE(s.NumberOfPoints(3, host));
  EXPECT_FALSE(s.TotalDuration(3, host));
  EXPECT_FALSE(s.MaxPoints(host));
  EXPECT_FALSE(s.MaxTime(host));
  // Each of the four failed calls alerts once; the two maxima fail because they also cover sweep
  // 3.
  EXPECT_EQ(host.Alerts(), std::vector<std::string>(4, "negative time"));
}

// With a factor of 2 the last sweep is the longest, 10 * 2^3 = 80 ms or 800 points. With 0.5 it is
// the first, so looking at one end of the series is not enough.
TEST(QrStimulation, MaxPointsOverVaryingSweeps) {
  FakeHost host;
  QrStimulation s;
  s.numberOfSweeps = 4;
  AddConstant(s, 0, 10)->tFactor = 2;
  EXPECT_EQ(s.MaxPoints(host), 800);
  EXPECT_NEAR(*s.MaxTime(host), 80.0, 1e-9);
  s.SegmentAt(0)->tFactor = 0.5;
  EXPECT_EQ(s.MaxPoints(host), 100);
}

TEST(QrStimulation, UnplayableSampleIntervalOrLengthIsRefused) {
  FakeHost host;
  auto iv = QrStimulation::MakeDefault();
  iv->sampleIntervalMs = 0.0;
  EXPECT_FALSE(iv->NumberOfPoints(1, host));
  // Restored first, so that the next refusal comes from the length and not from the interval.
  iv->sampleIntervalMs = 0.1;
  iv->SegmentAt(1)->durationMs = 1e300;
  EXPECT_FALSE(iv->NumberOfPoints(1, host));
  EXPECT_EQ(host.Alerts(), (std::vector<std::string>{"invalid sample interval", "too many points in sweep"}));
}

// The name "ramp" occurs twice and the first match wins. Names are compared with case, yet a link
// of "nil" in small letters still means no link.
TEST(QrStimulation, FindByNameAndLinkedSequence) {
  std::unique_ptr<QrStimulation> list;
  ListAppend(list, Named("IV", "ramp"));
  ListAppend(list, Named("ramp", "nil"));
  ListAppend(list, Named("tail", "Missing"));
  ListAppend(list, Named("ramp", "IV"));
  EXPECT_EQ(FindByName(list.get(), "ramp"), 1);
  EXPECT_EQ(FindByName(list.get(), "RAMP"), -1);
  EXPECT_EQ(FindByName(list.get(), "nothing"), -1);
  EXPECT_EQ(FindByName(nullptr, "IV"), -1);

  const auto link = list->LinkedSequence(list.get());
  EXPECT_EQ(link.sequence, ListItemAt(list, 1));
  EXPECT_EQ(link.index, 1);
  const auto nil = ListItemAt(list, 1)->LinkedSequence(list.get());
  EXPECT_EQ(nil.sequence, nullptr);
  EXPECT_FALSE(ListItemAt(list, 1)->HasLinkedSequence());
  // A link to a name that is not in the list gives null, just like no link.
  EXPECT_EQ(ListItemAt(list, 2)->LinkedSequence(list.get()).sequence, nullptr);
  // A link may lead back to an earlier sequence, so links can form a circle.
  EXPECT_EQ(ListItemAt(list, 3)->LinkedSequence(list.get()).index, 0);
}

TEST(QrStimulation, CopyIsDeepAndIndependent) {
  auto original = QrStimulation::MakeDefault();
  QrStimSegment* wave = original->AppendSegment();
  wave->segmentClass = QrStimSegment::kWave;
  wave->wavePoints = {1, 2, 3};
  original->reservedInts28 = {4, 5, 6};
  original->channelEntries[3].second = 9;
  original->waitBeforeFirstSweep = 1;

  auto copy = original->Copy();
  EXPECT_EQ(copy->Next(), nullptr);
  ASSERT_EQ(copy->NumberOfSegments(), 4);
  EXPECT_EQ(copy->name, "IV");
  EXPECT_EQ(copy->reservedInts28, original->reservedInts28);
  EXPECT_EQ(copy->channelEntries[3].second, 9);
  EXPECT_EQ(copy->waitBeforeFirstSweep, 1);
  EXPECT_EQ(copy->SegmentAt(1)->deltaVMv, -20);
  // The owner must be the copy; a pointer taken over from the original would dangle after the
  // reset below.
  EXPECT_EQ(copy->SegmentAt(2)->owner, copy.get());

  original->SegmentAt(1)->voltageMv = -5;
  original->SegmentAt(3)->wavePoints[0] = 42;
  ListRemoveAt(original->segments, 0);
  // The original is destroyed before the copy is read again, so anything still shared would show.
  original.reset();
  EXPECT_EQ(copy->SegmentAt(1)->voltageMv, 100);
  EXPECT_EQ(copy->SegmentAt(3)->wavePoints, (std::vector<double>{1, 2, 3}));

  QrStimulation assigned;
  assigned = *copy;
  copy->SegmentAt(0)->durationMs = 77;
  EXPECT_EQ(assigned.SegmentAt(0)->durationMs, 10);
  EXPECT_EQ(assigned.SegmentAt(0)->owner, &assigned);
}
