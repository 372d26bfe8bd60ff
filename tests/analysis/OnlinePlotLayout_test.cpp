#include "analysis/OnlinePlotLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analysis/PlotAxis.h"
#include "settings/SettingsRecord.h"

namespace {

using X = OnlineAnalysisData::XValue;
using Y = OnlineAnalysisData::YValue;

OnlineAnalysisData::PlotArrays Arrays(X x, Y y, std::vector<double> xs, std::vector<double> ys, double scale = 1e-12) {
  OnlineAnalysisData::PlotArrays arrays;
  arrays.x = x;
  arrays.y = y;
  arrays.xValues = std::move(xs);
  arrays.yValues = std::move(ys);
  arrays.yRaw = y == Y::Mean || y == Y::Min || y == Y::Max;
  arrays.scale = scale;
  return arrays;
}

OnlinePlotLayout::View ViewOf(int width, int height) {
  OnlinePlotLayout::View view;
  view.width = width;
  view.height = height;
  return view;
}

std::vector<std::string> Labels(const PlotAxis& axis) {
  std::vector<std::string> labels;
  for (const auto& tick : axis.ticks) labels.push_back(tick.label);
  return labels;
}

}  // namespace

TEST(OnlinePlotLayout, WithoutSweepsItSaysNoData) {
  const auto layout = OnlinePlotLayout::Compute(Arrays(X::Voltage, Y::Mean, {}, {}), ViewOf(600, 300));
  EXPECT_TRUE(layout.noData);
  EXPECT_TRUE(layout.points.empty());
  EXPECT_FALSE(layout.zeroLine);
}

TEST(OnlinePlotLayout, RangeValuesSpanThePlotAndXRunsFromItsMinimumToItsMaximum) {
  // Ratio over voltage: x over its extent, y from its minimum at the bottom to its maximum at the top.
  const auto layout = OnlinePlotLayout::Compute(
      Arrays(X::Voltage, Y::Ratio, {-40.0, -80.0, 0.0, 40.0}, {-1.0, 0.5, 2.0, 3.0}), ViewOf(600, 300));
  ASSERT_EQ(layout.points.size(), 4u);
  const auto& plot = layout.plot;
  const int bottom = plot.bottom - OnlinePlotLayout::kRangeMargin;
  const int top = plot.top + OnlinePlotLayout::kRangeMargin;
  EXPECT_EQ(layout.points[1].x, plot.left);  // -80 mV
  EXPECT_EQ(layout.points[3].x, plot.right);
  EXPECT_EQ(layout.points[2].x, plot.left + plot.Width() * 2 / 3);
  EXPECT_EQ(layout.points[0].y, bottom);
  EXPECT_EQ(layout.points[3].y, top);
  // y = 0 lies a quarter of the way up.
  ASSERT_TRUE(layout.zeroLine);
  EXPECT_NEAR(layout.zeroLine->from.y, bottom - (bottom - top) / 4.0, 1.0);
  EXPECT_EQ(layout.zeroLine->from.x, plot.left);
  EXPECT_EQ(layout.zeroLine->to.x, plot.right);
  EXPECT_EQ(layout.xAxis.title, "Voltage (mV)");
  EXPECT_EQ(Labels(layout.xAxis), (std::vector<std::string>{"-80", "-60", "-40", "-20", "0", "20", "40"}));
  EXPECT_EQ(layout.yAxis.title, "Ratio");

  OnlinePlotLayout::View inverted = ViewOf(600, 300);
  inverted.invertY = true;
  const auto flipped = OnlinePlotLayout::Compute(
      Arrays(X::Voltage, Y::Ratio, {-40.0, -80.0, 0.0, 40.0}, {-1.0, 0.5, 2.0, 3.0}), inverted);
  EXPECT_EQ(flipped.points[0].y, top);
  EXPECT_EQ(flipped.points[3].y, bottom);
}

TEST(OnlinePlotLayout, IndexAndTimeRunFromTheFirstToTheLastSweepAndOneValueGivesAZeroScale) {
  const auto layout =
      OnlinePlotLayout::Compute(Arrays(X::Index, Y::Capacitance, {0, 1, 2}, {20.0, 20.0, 20.0}), ViewOf(400, 200));
  EXPECT_EQ(layout.points[0].x, layout.plot.left);
  EXPECT_EQ(layout.points[2].x, layout.plot.right);
  // A y range of zero width: every point on one line.
  EXPECT_EQ(layout.points[0].y, layout.points[2].y);
  EXPECT_EQ(layout.yAxis.title, "Capacitance (pF)");
  EXPECT_EQ(Labels(layout.yAxis), std::vector<std::string>{"20"});

  const auto one = OnlinePlotLayout::Compute(Arrays(X::Time, Y::Ratio, {3.0}, {1.0}), ViewOf(400, 200));
  EXPECT_EQ(one.points[0].x, one.plot.left);
}

TEST(OnlinePlotLayout, MeanMinAndMaxLieWhereTheTracesShowTheirRawValues) {
  SettingsRecord settings;
  settings.displayGain[0] = 4.0;
  settings.displayOffset[0] = 0.5;
  settings.plotMultiplier = 2.0;
  settings.plotOffset = -0.25;
  const auto view = OnlinePlotLayout::View::FromSettings(settings, 500, 300, false);
  const auto layout = OnlinePlotLayout::Compute(Arrays(X::Voltage, Y::Mean, {-80, 0}, {0.0, 1000.0}), view);
  const int height = layout.plot.Height();
  const int zeroRow = layout.plot.top + height / 2 - static_cast<int>(0.25 * (height / 2));
  EXPECT_NEAR(layout.points[0].y, zeroRow, 1);
  EXPECT_NEAR(layout.points[1].y, zeroRow - 1000.0 * height * 4.0 * 2.0 / 65536.0, 1);
  EXPECT_EQ(layout.yAxis.title.substr(0, 6), "Mean (");

  settings.invertY = 1;
  const auto inverted = OnlinePlotLayout::Compute(Arrays(X::Voltage, Y::Mean, {-80, 0}, {0.0, 1000.0}),
                                                  OnlinePlotLayout::View::FromSettings(settings, 500, 300, true));
  EXPECT_GT(inverted.points[1].y, inverted.points[0].y);
  EXPECT_TRUE(inverted.notStored);
}

TEST(PlotAxis, RoundStepsAndTicksInOnePrefix) {
  EXPECT_EQ(PlotAxis::RoundStep(0.7), 1.0);
  EXPECT_EQ(PlotAxis::RoundStep(1.3), 2.0);
  EXPECT_EQ(PlotAxis::RoundStep(3.0), 5.0);
  EXPECT_EQ(PlotAxis::RoundStep(6.0), 10.0);
  EXPECT_DOUBLE_EQ(PlotAxis::RoundStep(0.00023), 0.0005);

  // Raw counts of 0.1 pA from -500 to 1500 counts: -50 pA .. 150 pA.
  const auto axis = PlotAxis::Compute({"Mean", "A", 0.1e-12}, -500.0, 1500.0, 400, [](double) { return 0; });
  EXPECT_EQ(axis.title, "Mean (pA)");
  EXPECT_EQ(Labels(axis), (std::vector<std::string>{"-50", "0", "50", "100", "150"}));
  // An index keeps to whole numbers.
  const auto index = PlotAxis::Compute({"Index", "", 1.0, false, true}, 0.0, 2.0, 800, [](double) { return 0; });
  EXPECT_EQ(Labels(index), (std::vector<std::string>{"0", "1", "2"}));
}
