/*
 * Checks the pixel arithmetic behind the trace display with plain numbers, without opening a
 * window. The layout tests pass an area and height fractions to Compute and then query bands,
 * buttons and separators, so each answer depends on the latest Compute call. The scaling tests
 * turn a sweep length, window and gain into the visible index range and the X and Y mappings. The
 * last test passes such a scaling on to ScaleBar, whose bar lengths have to agree with the same
 * pixel mapping.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "app/trace/ScaleBar.h"
#include "app/trace/TraceLayout.h"
#include "app/trace/TraceScaling.h"

namespace {

// The entries need not add up to 1 over the channels shown, because Compute divides by their sum.
// Two channels at 0.0625 each therefore get half of the height each.
TraceLayout::Fractions EqualFractions() {
  TraceLayout::Fractions fractions;
  fractions.fill(0.0625);
  return fractions;
}

TraceScaling::Input InputFor(int points, int width, int height) {
  TraceScaling::Input input;
  input.points = points;
  input.width = width;
  input.height = height;
  return input;
}

// Adds only the first count entries, the channels on show. The sum is signed, unlike the
// magnitudes used for the band heights, which makes no difference for the positive fractions
// passed here.
double Sum(const TraceLayout::Fractions& fractions, int count) {
  return std::accumulate(fractions.begin(), fractions.begin() + count, 0.0);
}

}  // namespace

TEST(TraceLayout, TraceAreaLeavesTheControlMargins) {
  // One channel leaves 60 columns free on the right (800 - 740), 30 rows above and 85 below (600 -
  // 30 - 485). A second channel takes another 23 columns, giving 717.
  EXPECT_EQ(TraceLayout::TraceArea(800, 600, 1), (PixelRect{0, 30, 740, 485}));
  EXPECT_EQ(TraceLayout::TraceArea(800, 600, 2), (PixelRect{0, 30, 717, 485}));
  // The window is smaller than the margins, so width and height stop at 0 instead of going
  // negative.
  EXPECT_EQ(TraceLayout::TraceArea(40, 50, 3), (PixelRect{0, 30, 0, 0}));
}

TEST(TraceLayout, BandsFollowTheHeightFractions) {
  TraceLayout layout;
  TraceLayout::Fractions fractions = EqualFractions();
  fractions[0] = 0.5;
  fractions[1] = -0.25;  // the magnitude counts
  fractions[2] = 0.25;
  // The magnitudes 0.5, 0.25 and 0.25 add up to 1, so 400 rows split into 200, 100 and 100, each
  // band starting where the previous one ends: 30, 230, 330.
  layout.Compute({0, 30, 700, 400}, fractions, 3);
  EXPECT_EQ(layout.Band(0), (PixelRect{0, 30, 700, 200}));
  EXPECT_EQ(layout.Band(1), (PixelRect{0, 230, 700, 100}));
  EXPECT_EQ(layout.Band(2), (PixelRect{0, 330, 700, 100}));
  // A channel beyond the computed count has an empty band, even though its fraction is 0.0625.
  EXPECT_EQ(layout.Band(3).height, 0);

  fractions.fill(0.0);
  layout.Compute({0, 30, 700, 400}, fractions, 2);
  EXPECT_EQ(layout.Band(0).height, 0);  // a sum that is not positive counts as 1
}

TEST(TraceLayout, BandButtonsNeedRoomAndSeveralChannels) {
  TraceLayout layout;
  TraceLayout::Fractions fractions = EqualFractions();
  // band heights 30, 50, 70 and 90 pixels
  fractions[0] = 30;
  fractions[1] = 50;
  fractions[2] = 70;
  fractions[3] = 90;
  // The fractions add up to 240, the same as the area height, so one unit of fraction is exactly
  // one pixel.
  layout.Compute({0, 30, 600, 240}, fractions, 4);
  const TraceLayout::BandButton buttons[] = {TraceLayout::kZoomIn, TraceLayout::kZoomOut, TraceLayout::kShiftUp,
                                             TraceLayout::kShiftDown};
  for (int channel = 0; channel < 4; ++channel) {
    // Each further button needs a taller band: 30 pixels hold only the first, 50 two, 70 three and
    // 90 all four. With the heights in rising order this reduces to b <= channel.
    for (int b = 0; b < 4; ++b) EXPECT_EQ(layout.ButtonVisible(channel, buttons[b]), b <= channel) << channel << b;
  }
  // The rectangle is computed even for a button that is not visible, as here in the 50 pixel band.
  // It starts one column right of the area, at the area top 30 plus the first band's 30 plus 47.
  EXPECT_EQ(layout.ButtonRect(1, TraceLayout::kShiftUp), (PixelRect{601, 30 + 30 + 47, 20, 20}));

  // A single channel shows no button although its band is 400 pixels high, so height alone is not
  // enough.
  layout.Compute({0, 30, 600, 400}, fractions, 1);
  EXPECT_FALSE(layout.ButtonVisible(0, TraceLayout::kZoomIn));
}

TEST(TraceLayout, SeparatorsAreGrabbedInTheStripNearABoundary) {
  TraceLayout layout;
  layout.Compute({0, 30, 600, 400}, EqualFractions(), 2);
  EXPECT_EQ(layout.SeparatorRow(1), 230);
  // The boundary is at row 230. Two rows below still grabs it and three rows below does not.
  EXPECT_EQ(layout.SeparatorAt(610, 232), 1);
  EXPECT_EQ(layout.SeparatorAt(610, 233), std::nullopt);
  EXPECT_EQ(layout.SeparatorAt(590, 230), std::nullopt);  // inside the trace area
  // With one channel there is no boundary between bands, so the spot that was grabbed before now
  // gives nothing.
  layout.Compute({0, 30, 600, 400}, EqualFractions(), 1);
  EXPECT_EQ(layout.SeparatorAt(610, 230), std::nullopt);
}

TEST(TraceLayout, DroppedSeparatorStaysBetweenItsNeighboursAndKeepsTheSum) {
  TraceLayout layout;
  const TraceLayout::Fractions fractions = EqualFractions();
  layout.Compute({0, 30, 600, 300}, fractions, 3);  // boundaries at 130 and 230
  struct Case {
    int separator;
    int mouseRow;
    int expectedRow;
  };
  // A dropped row is held at least one pixel from the neighbouring boundaries or area edges.
  // Separator 1 lies between 30 and 230, so row 500 becomes 229 and row 0 becomes 31. Separator 2
  // lies between 130 and 330, which gives 131 and 329.
  for (const Case& c : {Case{1, 180, 180}, Case{1, 500, 229}, Case{1, 0, 31}, Case{2, 100, 131}, Case{2, 900, 329}}) {
    EXPECT_EQ(layout.DropRow(c.separator, c.mouseRow), c.expectedRow);
    const TraceLayout::Fractions dropped = layout.DropSeparator(c.separator, c.mouseRow, fractions);
    EXPECT_NEAR(Sum(dropped, 3), Sum(fractions, 3), 1e-12);
    // Laying out the returned fractions again shows that they really put the separator at the
    // dropped row. One pixel of tolerance covers the rounding from fractions to rows.
    TraceLayout after;
    after.Compute({0, 30, 600, 300}, dropped, 3);
    EXPECT_NEAR(after.SeparatorRow(c.separator), c.expectedRow, 1) << c.separator << " " << c.mouseRow;
    EXPECT_EQ(dropped[5], fractions[5]);  // fractions of channels not shown stay
  }
}

TEST(TraceScaling, FullWindowFillsTheWidth) {
  const TraceScaling scaling = TraceScaling::Compute(InputFor(1000, 500, 200));
  EXPECT_EQ(scaling.firstVisible, 0);
  EXPECT_EQ(scaling.lastVisible, 999);
  EXPECT_DOUBLE_EQ(scaling.xScale, 0.5);
  EXPECT_EQ(scaling.X(0), 0);
  // Index 1000 is one past the last sample and lands on the right edge, so the 1000 samples span
  // the full 500 pixels.
  EXPECT_EQ(scaling.X(1000), 500);
  EXPECT_EQ(scaling.zeroLine, 100);
  EXPECT_DOUBLE_EQ(scaling.yScale, 200.0 / 65536.0);
  EXPECT_EQ(scaling.Y(32767), 0);  // 100 - 99.997, truncated
}

TEST(TraceScaling, WindowOffsetGainAndSign) {
  TraceScaling::Input input = InputFor(1000, 400, 101);
  input.timeWindowFraction = 0.1;
  input.timeOffsetFraction = 0.9;
  input.displayGain = 4.0;
  input.displayOffset = 1.0;
  TraceScaling scaling = TraceScaling::Compute(input);
  // The window starts at 0.9 * 1000 = 900 and holds 0.1 * 1000 = 100 samples, hence 900 to 999. X
  // counts from the first visible sample.
  EXPECT_EQ(scaling.firstVisible, 900);
  EXPECT_EQ(scaling.lastVisible, 999);
  EXPECT_EQ(scaling.X(900), 0);
  EXPECT_EQ(scaling.zeroLine, 0);  // offset +1 puts zero at the top edge
  EXPECT_GT(scaling.yScale, 0.0);

  // The same input is changed step by step, so the window, gain and offset set above still apply
  // to the cases below.
  input.inverted = true;
  input.timeOffsetFraction = 0.99;  // last index limited to the sweep
  scaling = TraceScaling::Compute(input);
  EXPECT_LT(scaling.yScale, 0.0);
  EXPECT_EQ(scaling.firstVisible, 990);
  // Without the limit the window would run from 990 to 1089.
  EXPECT_EQ(scaling.lastVisible, 999);

  input.points = 0;
  scaling = TraceScaling::Compute(input);
  // An empty sweep gives a last index below the first, so a loop from first to last runs zero
  // times.
  EXPECT_LT(scaling.lastVisible, scaling.firstVisible);  // nothing to draw

  input.points = 10;
  input.displayGain = 1e300;
  scaling = TraceScaling::Compute(input);
  EXPECT_EQ(scaling.Y(1000), static_cast<int>(TraceScaling::kPixelLimit));  // inverted; no overflow at absurd gains
}

TEST(ScaleBar, RoundsToBarValuesWithPrefixes) {
  struct Case {
    double value;
    const char* unit;
    const char* label;
    double rounded;
  };
  // The bar is not always the nearest value: 0.74 ms drops to 500 µs while 0.8 ms becomes 750 µs,
  // and 3 ms gives 2 where 3.2 ms gives 5. The micro sign is written as its two UTF-8 bytes. A
  // value without a prefix keeps two spaces before the unit.
  for (const Case& c :
       {Case{0.0123, "s", "10 ms", 0.010}, Case{0.003, "s", "2 ms", 0.002}, Case{0.0032, "s", "5 ms", 0.005},
        Case{0.0008, "s", "750 \xC2\xB5s", 750e-6}, Case{0.00074, "s", "500 \xC2\xB5s", 500e-6},
        Case{4.2e-11, "A", "50 pA", 50e-12}, Case{77.0, "V", "75  V", 75.0}, Case{2500.0, "Ohm", "2 kOhm", 2000.0},
        Case{3e-23, "A", "20 sA", 20e-24}, Case{2e15, "V", "1  V", 2e15}}) {
    const ScaleBar::Rounded rounded = ScaleBar::Round(c.value, c.unit);
    EXPECT_EQ(rounded.label, c.label) << c.value;
    // The tolerance is relative because the values run from 1e-23 to 1e15, where no fixed
    // tolerance would suit both ends.
    EXPECT_NEAR(rounded.value, c.rounded, c.rounded * 1e-12) << c.value;
  }
}

TEST(ScaleBar, BarsInTheLowerLeftCorner) {
  const TraceScaling scaling = TraceScaling::Compute(InputFor(1000, 800, 350));
  // 1000 points of 0.1 ms: one eighth of the window is 12.5 ms, shown as 10 ms = 100 samples = 80 pixels.
  const ScaleBar::Geometry bars = ScaleBar::Compute(scaling, 350, 0.1, 1e-12, "A");
  ASSERT_TRUE(bars.time.present);
  EXPECT_EQ(bars.time.label, "10 ms");
  EXPECT_EQ(bars.time.x1, 50);
  EXPECT_EQ(bars.time.x2, 130);
  EXPECT_EQ(bars.time.y1, 320);
  // The label starts a third of the way along the bar, with integer division: 80 / 3 = 26, so
  // column 76.
  EXPECT_EQ(bars.time.labelX, 50 + 80 / 3);
  // 50 pixels of 65536/350 units of 1 pA: 9.36 nA, shown as 10 nA.
  ASSERT_TRUE(bars.amplitude.present);
  EXPECT_EQ(bars.amplitude.label, "10 nA");
  EXPECT_EQ(bars.amplitude.x1, 20);
  EXPECT_EQ(bars.amplitude.y1, 315);
  // The bar is drawn for the rounded 10 nA, not for the 50 pixels it started from: 10000 units *
  // 350 / 65536 = 53.4, truncated to 53.
  EXPECT_EQ(bars.amplitude.y1 - bars.amplitude.y2, static_cast<int>(350.0 / 65536.0 * 10000.0));

  // A sample interval or unit size of 0 leaves nothing to measure, so the bar is marked absent.
  const ScaleBar::Geometry none = ScaleBar::Compute(scaling, 350, 0.0, 0.0, "A");
  EXPECT_FALSE(none.time.present);
  EXPECT_FALSE(none.amplitude.present);
}
