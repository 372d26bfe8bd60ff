#pragma once

#include <optional>
#include <utility>

class Model;

// Device pixels, y downwards.
struct PixelPoint {
  int x = 0;
  int y = 0;
  bool operator==(const PixelPoint&) const = default;
};

// Where the state diagram puts states, arrows and labels, and what a point in it hits. The drawing area is
// width x height pixels; states keep their positions as fractions of it, y counted upwards.
class DiagramGeometry {
 public:
  static constexpr int kHalfBox = 25;     // a state's box is 50 x 50 px
  static constexpr int kLaneOffset = 10;  // the two directions of a pair run 20 px apart
  static constexpr int kHeadLength = 20;  // arrowhead strokes
  static constexpr int kBandHalfWidth = 25;

  enum class Pen { Black, Red, Blue };
  struct Arrow {
    int from = 0;
    int to = 0;
    PixelPoint start;
    PixelPoint end;
    Pen pen = Pen::Black;
    bool hasHead = false;
    PixelPoint head1;
    PixelPoint head2;
  };
  struct Label {
    PixelPoint origin;      // the top left of the text before it is turned
    double escapement = 0;  // counter-clockwise, tenths of a degree
  };

  DiagramGeometry(int width, int height) : width_(width), height_(height) {}

  PixelPoint Centre(double x, double y) const;
  PixelPoint StateCentre(const Model& model, int k) const;
  // The arrow of the transition from -> to, which must exist.
  Arrow ArrowOf(const Model& model, int from, int to) const;
  // The label of an arrow in a font whose average character is averageCharWidth pixels wide.
  static Label LabelOf(const Arrow& arrow, int averageCharWidth);

  // The first state whose box holds the point (borders included), or -1.
  int StateAt(const Model& model, PixelPoint point) const;
  // The nearest pair of states (first < second) whose band holds the point, nearest by their distance in
  // fractions of the drawing area; a pair at one and the same centre has no band.
  std::optional<std::pair<int, int>> PairAt(const Model& model, PixelPoint point) const;
  // The point as fractions of the drawing area, y counted upwards.
  std::pair<double, double> PositionAt(PixelPoint point) const;

 private:
  bool InBand(PixelPoint a, PixelPoint b, PixelPoint point) const;

  int width_;
  int height_;
};
