#include "stim/editor/PulseDrawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "FakeHost.h"
#include "stim/QrStimulation.h"

namespace {

constexpr double kHoldingMv = -80.0;

PulseDrawing Draw(const QrStimulation& sequence, FakeHost& host) {
  PulseDrawing::Extent extent{sequence.MaxTime(host), sequence.MaxPoints(host)};
  return PulseDrawing::Draw(&sequence, kHoldingMv, extent, host);
}

std::vector<std::vector<std::pair<int, int>>> Runs(const TracePath& path) {
  std::vector<std::vector<std::pair<int, int>>> runs;
  for (std::size_t i = 0; i < path.RunCount(); ++i) {
    auto& run = runs.emplace_back();
    for (const ScreenPoint& point : path.Run(i)) run.emplace_back(point.x, point.y);
  }
  return runs;
}

struct Extremes {
  int minX = INT32_MAX;
  int maxX = INT32_MIN;
  int minY = INT32_MAX;
  int maxY = INT32_MIN;
};

// Of the points right of fromX.
Extremes ExtremesOf(const TracePath& path, int fromX = INT32_MIN) {
  Extremes extremes;
  for (std::size_t i = 0; i < path.RunCount(); ++i) {
    for (const ScreenPoint& point : path.Run(i)) {
      if (point.x <= fromX) continue;
      extremes.minX = std::min(extremes.minX, point.x);
      extremes.maxX = std::max(extremes.maxX, point.x);
      extremes.minY = std::min(extremes.minY, point.y);
      extremes.maxY = std::max(extremes.maxY, point.y);
    }
  }
  return extremes;
}

// Holding for 10 ms, then one segment of the given class, at 0.1 ms per point.
std::unique_ptr<QrStimulation> After10MsAtHolding(QrStimSegment::SegmentClass kind, double levelMv, double durationMs) {
  auto sequence = std::make_unique<QrStimulation>();
  QrStimSegment* holding = sequence->AppendSegment();
  holding->atHolding = 1;
  holding->durationMs = 10.0;
  QrStimSegment* segment = sequence->AppendSegment();
  segment->segmentClass = kind;
  segment->voltageMv = levelMv;
  segment->durationMs = durationMs;
  return sequence;
}

}  // namespace

TEST(PulseDrawing, WritesATextWhenThereIsNothingToDraw) {
  FakeHost host;
  EXPECT_EQ(PulseDrawing::Draw(nullptr, kHoldingMv, {}, host).Text(), "NO STIM");
  const auto iv = QrStimulation::MakeDefault();
  EXPECT_EQ(PulseDrawing::Draw(iv.get(), kHoldingMv, {std::nullopt, 300}, host).Text(), "NEGATIVE TIME");
  EXPECT_EQ(PulseDrawing::Draw(iv.get(), kHoldingMv, {30.0, 0}, host).Text(), "0 POINTS");
  EXPECT_EQ(PulseDrawing::Draw(iv.get(), kHoldingMv, {30.0, std::nullopt}, host).Text(), "0 POINTS");
  const PulseDrawing drawing = Draw(*iv, host);
  EXPECT_EQ(drawing.Text(), "");
  EXPECT_TRUE(host.Alerts().empty());
}

// The IV protocol between -80 and 100 mV: x = point * 370 / 300 + 4, y = 166 - (v + 80) * 160 / 180.
TEST(PulseDrawing, OverlaysEverySweepOfAProtocolThatVaries) {
  FakeHost host;
  const auto iv = QrStimulation::MakeDefault();
  const PulseDrawing drawing = Draw(*iv, host);
  EXPECT_EQ(drawing.SweepsDrawn(), 5);
  EXPECT_EQ(Runs(drawing.Holding()), (std::vector<std::vector<std::pair<int, int>>>{{{0, 166}, {380, 166}}}));
  const auto steps = Runs(drawing.RelevantSegment());
  ASSERT_EQ(steps.size(), 5u);
  const int levels[] = {6, 23, 41, 59, 77};  // 100, 80, 60, 40, 20 mV
  for (int sweep = 0; sweep < 5; ++sweep) {
    EXPECT_EQ(steps[sweep], (std::vector<std::pair<int, int>>{{127, 166}, {127, levels[sweep]}, {250, levels[sweep]}}))
        << sweep;
  }
  // The holding segments in black: to the step, and back from it to the end.
  const auto holding = Runs(drawing.Segments());
  ASSERT_EQ(holding.size(), 10u);
  EXPECT_EQ(holding[0], (std::vector<std::pair<int, int>>{{4, 166}, {127, 166}}));
  EXPECT_EQ(holding[1], (std::vector<std::pair<int, int>>{{250, 6}, {250, 166}, {374, 166}}));

  iv->SegmentAt(1)->deltaVMv = 0.0;  // identical sweeps: one is drawn
  const PulseDrawing one = Draw(*iv, host);
  EXPECT_EQ(one.SweepsDrawn(), 1);
  EXPECT_EQ(Runs(one.RelevantSegment()).size(), 1u);
}

TEST(PulseDrawing, RelativeLevelsAreDrawnAroundTheHoldingPotential) {
  FakeHost host;
  const auto iv = QrStimulation::MakeDefault();
  iv->absoluteVoltages = 0;  // the steps go to 20, 0, -20, -40, -60 mV
  const PulseDrawing drawing = Draw(*iv, host);
  const Extremes steps = ExtremesOf(drawing.RelevantSegment());
  // Between -80 mV (166) and 20 mV (6): the smallest step, to -60 mV, lies at 166 - 20 * 1.6.
  EXPECT_EQ(steps.minY, 6);
  EXPECT_EQ(steps.maxY, 166);
  EXPECT_EQ(Runs(drawing.RelevantSegment())[4][1], std::make_pair(127, 134));
}

TEST(PulseDrawing, ARampRunsFromWhereTheLastSegmentEnded) {
  FakeHost host;
  auto sequence = After10MsAtHolding(QrStimSegment::kRamp, 0.0, 10.0);
  sequence->relevantXSegment = 5;
  const PulseDrawing drawing = Draw(*sequence, host);
  // Between -80 mV (166) and 0 mV (6), 200 points on 370 pixels.
  EXPECT_EQ(Runs(drawing.Segments()),
            (std::vector<std::vector<std::pair<int, int>>>{{{4, 166}, {189, 166}, {374, 6}}}));
}

TEST(PulseDrawing, ASineIsDrawnPointByPointOrByItsEnvelope) {
  FakeHost host;
  for (const double durationMs : {100.0, 1.0e6}) {  // 1000 points and 10 million points
    auto sequence = After10MsAtHolding(QrStimSegment::kSine, -40.0, durationMs);
    QrStimSegment& sine = *sequence->SegmentAt(1);
    sine.vFactor = 20.0;   // amplitude, mV: the sine spans -60 .. -20 mV
    sine.tFactor = 250.0;  // Hz: a period of 40 points
    sequence->relevantXSegment = 1;
    const PulseDrawing drawing = Draw(*sequence, host);
    const TracePath& path = drawing.RelevantSegment();
    const Extremes extremes = ExtremesOf(path);
    // The range is -80 .. 0 mV (it always holds 0): -20 mV lies at 166 - 60 * 2, -60 mV at 166 - 20 * 2.
    EXPECT_NEAR(extremes.minY, 46, 1) << durationMs;
    EXPECT_EQ(extremes.maxY, 166) << durationMs;  // the step from the holding level
    EXPECT_EQ(extremes.maxX, 374) << durationMs;
    EXPECT_NEAR(ExtremesOf(path, 40).maxY, 126, 1) << durationMs;  // past the step
    EXPECT_LE(path.PointCount(), 5u * PulseDrawing::kWidth) << durationMs;
  }
}

TEST(PulseDrawing, AWaveIsDrawnAtItsStoredValues) {
  FakeHost host;
  for (const int points : {50, 400000}) {
    auto sequence = After10MsAtHolding(QrStimSegment::kWave, 0.0, 0.0);
    QrStimSegment& wave = *sequence->SegmentAt(1);
    for (int i = 0; i < points; ++i) wave.wavePoints.push_back(i % 2 == 0 ? -100.0 : 20.0);
    sequence->relevantXSegment = 1;
    const PulseDrawing drawing = Draw(*sequence, host);
    const Extremes extremes = ExtremesOf(drawing.RelevantSegment());
    EXPECT_EQ(extremes.minY, 6) << points;    // 20 mV, the top
    EXPECT_EQ(extremes.maxY, 166) << points;  // -100 mV, the bottom
    EXPECT_EQ(extremes.maxX, 374) << points;
    EXPECT_LE(drawing.RelevantSegment().PointCount(), 5u * PulseDrawing::kWidth) << points;
  }
}

// Every entry in the editor draws again: thousands of sweeps of a long sine would keep it busy for minutes.
TEST(PulseDrawing, ManySweepsOfALongSineAreThinnedToAnEvenSpread) {
  FakeHost host;
  auto sequence = After10MsAtHolding(QrStimSegment::kSine, 0.0, 10000.0);  // 100000 points
  QrStimSegment* sine = sequence->SegmentAt(1);
  sine->vFactor = 20.0;
  sine->tFactor = 50.0;
  sine->deltaVMv = 0.01;
  sequence->relevantXSegment = 1;
  sequence->numberOfSweeps = 3000;
  const PulseDrawing drawing = Draw(*sequence, host);
  EXPECT_LT(drawing.SweepsDrawn(), 3000);
  EXPECT_GE(drawing.SweepsDrawn(), 2);
  EXPECT_LE(static_cast<long long>(drawing.RelevantSegment().PointCount()), PulseDrawing::kPointBudget);
  // The last sweep, 30 mV above the first, is drawn: its sine reaches the top of the range (50 mV at y 6).
  EXPECT_EQ(ExtremesOf(drawing.RelevantSegment()).minY, 6);

  sequence->numberOfSweeps = 30;  // within the budget: every sweep
  EXPECT_EQ(Draw(*sequence, host).SweepsDrawn(), 30);
}
