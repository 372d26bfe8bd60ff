/*
 * Checks how a diagram of states and transitions is laid out in pixels, and how a pixel is mapped
 * back to a state or a pair of states. Each test starts from an empty model, adds states at
 * fractional positions, joins them with SetRate where arrows are needed, and compares the computed
 * points with numbers worked out by hand. The last two tests go one step further and read the
 * finished scene and its text block from the same model.
 */
#include "model/editor/DiagramGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "FakeHost.h"
#include "model/Model.h"
#include "model/editor/DiagramScene.h"

namespace {

class DiagramGeometryTest : public ::testing::Test {
 protected:
  // Returns the index given by the model. The tests ignore it and count on 0, 1, 2 in the order of
  // the calls.
  int Add(double x, double y, const std::string& label = "S") {
    State state;
    state.label = label;
    state.x = x;
    state.y = y;
    return model.AddState(state);
  }

  FakeHost host;
  // The model takes the host in its constructor, so host has to be declared first.
  Model model{host};
  // Width and height differ on purpose for the checks: a mix-up of the two scales would change the
  // expected pixels.
  DiagramGeometry geometry{400, 300};
};

TEST_F(DiagramGeometryTest, StatesSitAtTheirFractionsWithYUpwards) {
  // The extra parentheses keep the comma inside the braces from splitting the macro argument.
  EXPECT_EQ(geometry.Centre(0.5, 0.5), (PixelPoint{200, 150}));
  // Pixel rows count from the top, so y is 300 * (1 - 0.75) = 75.
  EXPECT_EQ(geometry.Centre(0.25, 0.75), (PixelPoint{100, 75}));
  // 0.333 * 400 = 133.2 becomes the whole pixel 133.
  EXPECT_EQ(geometry.Centre(0.333, 0.0), (PixelPoint{133, 300}));
  const auto [x, y] = geometry.PositionAt({100, 75});
  EXPECT_DOUBLE_EQ(x, 0.25);
  EXPECT_DOUBLE_EQ(y, 0.75);
}

TEST_F(DiagramGeometryTest, StatesSideBySideAreJoinedOnTwoLanes) {
  Add(0.25, 0.5);
  Add(0.75, 0.5);
  ASSERT_TRUE(model.SetRate(0, 1, "1", false, true));
  ASSERT_TRUE(model.SetRate(1, 0, "1", false, true));
  const auto up = geometry.ArrowOf(model, 0, 1);
  // The boxes reach 25 px from their centres (100, 150) and (300, 150), which gives x = 125 and
  // 275. This lane runs 10 px above the centre line and the way back 10 px below it, so the two
  // arrows stay apart.
  EXPECT_EQ(up.start, (PixelPoint{125, 140}));
  EXPECT_EQ(up.end, (PixelPoint{275, 140}));
  const auto down = geometry.ArrowOf(model, 1, 0);
  EXPECT_EQ(down.start, (PixelPoint{275, 160}));
  EXPECT_EQ(down.end, (PixelPoint{125, 160}));

  // Two strokes of 20 px turned 45 degrees from the way back.
  ASSERT_TRUE(up.hasHead);
  const double stroke = 20 * 0.707;
  EXPECT_NEAR(up.head1.x, 275 - stroke, 1.0);
  EXPECT_NEAR(up.head2.x, 275 - stroke, 1.0);
  // The root is the sine that belongs to the cosine 0.707, as 1 - 0.707 * 0.707 = 0.500151. The
  // tolerance of 1 leaves room for rounding to whole pixels.
  EXPECT_NEAR(std::abs(up.head1.y - 140), 20 * std::sqrt(0.500151), 1.0);
  // Both strokes end equally far from the line, so different y values mean one lies on each side.
  EXPECT_NE(up.head1.y, up.head2.y);
}

TEST_F(DiagramGeometryTest, EqualDistancesUseTopAndBottom) {
  // In the 400 by 300 area these states would be 200 px apart across but 150 px apart in height.
  // The square area makes both 200, the tie under test.
  DiagramGeometry square(400, 400);
  Add(0.25, 0.25);
  Add(0.75, 0.75);
  ASSERT_TRUE(model.SetRate(0, 1, "1", false, true));
  ASSERT_TRUE(model.SetRate(1, 0, "1", false, true));
  // State 0 at (100, 300), state 1 at (300, 100): upwards from 0's top into 1's bottom.
  const auto up = square.ArrowOf(model, 0, 1);
  // For top and bottom sides the lane is shifted in x: 100 + 10, and 300 - 25 for the upper edge
  // of the box.
  EXPECT_EQ(up.start, (PixelPoint{110, 275}));
  EXPECT_EQ(up.end, (PixelPoint{310, 125}));
  const auto down = square.ArrowOf(model, 1, 0);
  EXPECT_EQ(down.start, (PixelPoint{290, 125}));
  EXPECT_EQ(down.end, (PixelPoint{90, 275}));
}

TEST_F(DiagramGeometryTest, PenShowsActivityThenSpeed) {
  Add(0.25, 0.5);
  Add(0.75, 0.5);
  Add(0.5, 0.9);
  ASSERT_TRUE(model.SetRate(0, 1, "1", true, false));
  ASSERT_TRUE(model.SetRate(1, 2, "1", true, true));
  ASSERT_TRUE(model.SetRate(2, 0, "1", false, true));
  // The two flags of SetRate select the pen: true and false give blue, both true give red, false
  // and true give black.
  EXPECT_EQ(geometry.ArrowOf(model, 0, 1).pen, DiagramGeometry::Pen::Blue);
  EXPECT_EQ(geometry.ArrowOf(model, 1, 2).pen, DiagramGeometry::Pen::Red);
  EXPECT_EQ(geometry.ArrowOf(model, 2, 0).pen, DiagramGeometry::Pen::Black);
}

TEST_F(DiagramGeometryTest, LabelsFollowTheirArrow) {
  struct Case {
    PixelPoint start;
    PixelPoint end;
    int from;
    int to;
    double escapement;
    PixelPoint origin;
  };
  const std::vector<Case> cases = {
      // Horizontal, smaller to larger index: above the line, a quarter character along it.
      {{125, 140}, {275, 140}, 0, 1, 0, {202, 130}},
      // The way back, moved 10 px further down.
      {{275, 160}, {125, 160}, 1, 0, 0, {198, 160}},
      // Vertical.
      {{110, 275}, {110, 125}, 0, 1, 900, {110 - 10, 198}},
      // Up and to the right: 45 degrees.
      {{0, 100}, {100, 0}, 0, 1, 450, {50 + 1 - 7, 50 - 1 - 7}},
      // Down and to the right: -45 degrees, written as 315.
      {{0, 0}, {100, 100}, 0, 1, 3150, {50 + 1 - 7, 50 + 1 + 7}},
  };
  for (const Case& c : cases) {
    DiagramGeometry::Arrow arrow;
    arrow.start = c.start;
    arrow.end = c.end;
    arrow.from = c.from;
    arrow.to = c.to;
    // With a character width of 8 the quarter step is 2 px. The first arrow has its middle at
    // (200, 140), so its label starts at 200 + 2 and 140 - 10.
    const auto label = DiagramGeometry::LabelOf(arrow, 8);
    // The angle is in tenths of a degree and counts from 0 up, so -45 degrees has to come out as
    // 3150.
    EXPECT_NEAR(label.escapement, c.escapement, 1e-6) << c.end.x << "," << c.end.y;
    EXPECT_NEAR(label.origin.x, c.origin.x, 1) << c.end.x << "," << c.end.y;
    EXPECT_NEAR(label.origin.y, c.origin.y, 1) << c.end.x << "," << c.end.y;
  }
}

TEST_F(DiagramGeometryTest, StateTestIncludesTheBorder) {
  Add(0.25, 0.5);
  // The box around (100, 150) covers x from 75 to 125 and y from 125 to 175, edges included. This
  // is its lower right corner.
  EXPECT_EQ(geometry.StateAt(model, {125, 175}), 0);
  EXPECT_EQ(geometry.StateAt(model, {75, 125}), 0);
  // One pixel past the edge is already outside, which is reported as -1.
  EXPECT_EQ(geometry.StateAt(model, {126, 150}), -1);
  EXPECT_EQ(geometry.StateAt(model, {100, 176}), -1);
}

// Nearest refers to the distance between the two states of a pair. The line from 0 to 1 runs right
// through (200, 150), yet (0, 2) wins there because its states are about 101 px apart against 200.
TEST_F(DiagramGeometryTest, PairTestFindsTheNearestBand) {
  Add(0.25, 0.5);  // (100, 150)
  Add(0.75, 0.5);  // (300, 150)
  Add(0.5, 0.55);  // (200, 135)
  // Between 0 and 1 only: pairs (0,2) and (1,2) are nearer but their bands lie higher up.
  EXPECT_EQ(geometry.PairAt(model, {150, 170}), std::make_optional(std::make_pair(0, 1)));
  // In all three bands: the nearest pair wins, and of equal ones the first.
  EXPECT_EQ(geometry.PairAt(model, {200, 150}), std::make_optional(std::make_pair(0, 2)));
  EXPECT_EQ(geometry.PairAt(model, {200, 260}), std::nullopt);
}

// Two states on one point define no direction, so no pair may be returned even right beside them.
TEST_F(DiagramGeometryTest, StatesAtOneCentreHaveNoBand) {
  Add(0.5, 0.5);
  Add(0.5, 0.5);
  EXPECT_EQ(geometry.PairAt(model, {200, 140}), std::nullopt);
}

TEST_F(DiagramGeometryTest, SceneOfAnEmptyModelIsTheTextBlockAndARedIndicator) {
  const DiagramScene empty = DiagramScene::Build(model, 400, 300, 8);
  // The one empty string is the blank line that otherwise separates functions from variables.
  EXPECT_EQ(empty.textBlock, std::vector<std::string>{""});
  EXPECT_TRUE(empty.states.empty());
  EXPECT_TRUE(empty.arrows.empty());
  EXPECT_FALSE(empty.ready);

  Add(0.25, 0.5, "C");
  const DiagramScene one = DiagramScene::Build(model, 400, 300, 8);
  ASSERT_EQ(one.states.size(), 1u);
  EXPECT_EQ(one.states[0].lines, (std::array<std::string, 3>{"C; #0", "i=0", "s=0"}));
  // The text begins 2 px right of and 1 px below the box corner at (75, 125).
  EXPECT_EQ(one.states[0].textOrigin, (PixelPoint{77, 126}));
  EXPECT_FALSE(one.ready);

  Add(0.75, 0.5, "O");
  ASSERT_TRUE(model.SetRate(0, 1, "A[0]", false, true));
  // The second transition has both flags false and still counts towards a ready model.
  ASSERT_TRUE(model.SetRate(1, 0, "A[1]", false, false));
  const DiagramScene two = DiagramScene::Build(model, 400, 300, 8);
  ASSERT_EQ(two.arrows.size(), 2u);
  ASSERT_EQ(two.labels.size(), 2u);
  EXPECT_EQ(two.labels[1].text, "A[1]");
  EXPECT_TRUE(two.ready);
}

TEST_F(DiagramGeometryTest, TextBlockListsCurrentFunctionFunctionsAndVariables) {
  ASSERT_TRUE(model.SetCurrentFunction("AUTO"));
  ASSERT_TRUE(model.AddFunction("X*2"));
  ASSERT_TRUE(model.AddFunction("X*3"));
  ASSERT_TRUE(model.AddVariable("A[0]"));
  EXPECT_EQ(DiagramScene::TextBlock(model),
            (std::vector<std::string>{"Transporter/gating current function: AUTO", "FUNC[0]= X*2", "FUNC[1]= X*3", "",
                                      "Variable w[0]= A[0]"}));
}

}  // namespace
