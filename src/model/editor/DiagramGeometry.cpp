/*
 * Converts between the fractional positions of states and pixels, lays out arrows with their
 * labels, and finds what a point hits. The drawing size is the only state kept; the model is
 * passed to each call that needs it, so results follow its current positions. Drawing goes from
 * ArrowOf to LabelOf, which needs just the finished arrow. Hit tests start from the same centres
 * as the arrows, and PositionAt leads back from a pixel to fractions, which needs a width and
 * height other than zero.
 */
#include "model/editor/DiagramGeometry.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/Model.h"

namespace {

enum class Side { Left, Right, Top, Bottom };

// The squares of the two constants add up to 1 (0.499849 + 0.500151), so turning a unit vector by
// them, about 45 degrees, keeps its length.
constexpr double kHeadCosine = 0.707;
const double kHeadSine = std::sqrt(0.500151);
constexpr double kTenthsOfDegreePerRadian = 572.9577951471995;

// A side offers two points; the transition from the larger to the smaller index uses the first.
PixelPoint SidePoint(PixelPoint centre, Side side, bool first) {
  // The shift depends on the lane and not on the side, so both ends of an arrow move the same way.
  // For a centre at (100, 100), the right side offers (125, 110) as first point and (125, 90) as
  // second.
  const int lane = first ? DiagramGeometry::kLaneOffset : -DiagramGeometry::kLaneOffset;
  switch (side) {
    case Side::Left:
      return {centre.x - DiagramGeometry::kHalfBox, centre.y + lane};
    case Side::Right:
      return {centre.x + DiagramGeometry::kHalfBox, centre.y + lane};
    case Side::Top:
      return {centre.x - lane, centre.y - DiagramGeometry::kHalfBox};
    case Side::Bottom:
      return {centre.x - lane, centre.y + DiagramGeometry::kHalfBox};
  }
  return centre;
}

struct Vector {
  double x;
  double y;
};

double Cross(Vector a, Vector b) { return a.x * b.y - a.y * b.x; }
Vector Between(PixelPoint from, PixelPoint to) { return {double(to.x - from.x), double(to.y - from.y)}; }

// The point is inside when it is not on different sides of the edges. Either winding of the
// corners works, and a zero, a point on an edge, does not exclude it.
bool InTriangle(PixelPoint a, PixelPoint b, PixelPoint c, PixelPoint p) {
  const double d1 = Cross(Between(a, b), Between(a, p));
  const double d2 = Cross(Between(b, c), Between(b, p));
  const double d3 = Cross(Between(c, a), Between(c, p));
  const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
  const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
  return !(negative && positive);
}

// The unit normal of the line along delta: (0, 1) for a line with (almost) no vertical extent.
Vector UnitNormal(Vector delta) {
  if (std::fabs(delta.y) < 0.1) return {0.0, 1.0};
  // For delta (30, 40) this is (1, -0.75) of length 1.25, giving (0.8, -0.6). Reversing delta
  // gives the same normal, so both directions of a pair have their labels offset to the same side.
  const Vector n{1.0, -delta.x / delta.y};
  const double length = std::hypot(n.x, n.y);
  return {n.x / length, n.y / length};
}

PixelPoint Offset(PixelPoint p, Vector v, double distance) {
  return {static_cast<int>(p.x + distance * v.x), static_cast<int>(p.y + distance * v.y)};
}

}  // namespace

// The y axis is flipped here: in an area of 400 x 300, the position (0.25, 0.75) becomes pixel
// (100, 75).
PixelPoint DiagramGeometry::Centre(double x, double y) const {
  return {static_cast<int>(width_ * x), static_cast<int>(height_ * (1.0 - y))};
}

PixelPoint DiagramGeometry::StateCentre(const Model& model, int k) const {
  const State& state = model.StateAt(k);
  return Centre(state.x, state.y);
}

DiagramGeometry::Arrow DiagramGeometry::ArrowOf(const Model& model, int from, int to) const {
  const State& a = model.StateAt(from);
  const State& b = model.StateAt(to);
  Side fromSide = Side::Top;
  Side toSide = Side::Bottom;
  // The extents are compared as fractions, not pixels, so the shape of the area does not affect
  // the choice. A tie uses top and bottom.
  if (std::fabs(b.x - a.x) > std::fabs(b.y - a.y)) {
    fromSide = b.x >= a.x ? Side::Right : Side::Left;
    toSide = b.x >= a.x ? Side::Left : Side::Right;
  } else if (b.y < a.y) {
    fromSide = Side::Bottom;
    toSide = Side::Top;
  }
  Arrow arrow;
  arrow.from = from;
  arrow.to = to;
  const bool downwards = from > to;
  arrow.start = SidePoint(Centre(a.x, a.y), fromSide, downwards);
  arrow.end = SidePoint(Centre(b.x, b.y), toSide, downwards);
  const Rate* rate = model.RateEntry(from, to);
  // Inactive is tested first: a fast transition that is inactive is blue, not red.
  arrow.pen = !rate->active ? Pen::Blue : rate->fast ? Pen::Red : Pen::Black;

  const Vector back = Between(arrow.end, arrow.start);
  const double length = std::hypot(back.x, back.y);
  // A shorter arrow has no usable direction to divide by, so it gets no head and hasHead stays
  // false.
  if (length >= 0.1) {
    const Vector u{back.x / length, back.y / length};
    // Both strokes run from the tip back towards the start, turned to either side. For an arrow
    // pointing right that ends at (200, 100), u is (-1, 0) and the strokes end at (185, 85) and
    // (185, 114) after truncation.
    const Vector left{u.x * kHeadCosine - u.y * kHeadSine, u.x * kHeadSine + u.y * kHeadCosine};
    const Vector right{u.x * kHeadCosine + u.y * kHeadSine, -u.x * kHeadSine + u.y * kHeadCosine};
    arrow.hasHead = true;
    arrow.head1 = Offset(arrow.end, left, kHeadLength);
    arrow.head2 = Offset(arrow.end, right, kHeadLength);
  }
  return arrow;
}

DiagramGeometry::Label DiagramGeometry::LabelOf(const Arrow& arrow, int averageCharWidth) {
  const Vector delta = Between(arrow.start, arrow.end);
  Label label;
  if (std::fabs(delta.x) < 0.2) {
    label.escapement = 900;
  } else if (std::fabs(delta.y) < 0.2) {
    label.escapement = 0;
  } else {
    // The minus turns downward pixels into a counter-clockwise angle. A delta of (100, 100) gives
    // -450, stored as 3150; the reversed arrow gives the same, so the text is never upside down.
    label.escapement = std::atan(-delta.y / delta.x) * kTenthsOfDegreePerRadian;
    if (label.escapement < 0) label.escapement += 3600;
  }
  const PixelPoint middle{(arrow.start.x + arrow.end.x) / 2, (arrow.start.y + arrow.end.y) / 2};
  const double length = std::hypot(delta.x, delta.y);
  const int along = averageCharWidth / 4;
  const Vector direction = length > 0 ? Vector{delta.x / length, delta.y / length} : Vector{0, 0};
  const Vector normal = UnitNormal(delta);
  label.origin = {static_cast<int>(middle.x + along * direction.x - 10 * normal.x),
                  static_cast<int>(middle.y + along * direction.y - 10 * normal.y)};
  // On a horizontal arrow this cancels the lift of 10 px above, so the text hangs below its line
  // instead of standing over it.
  if (arrow.from > arrow.to) label.origin.y += 10;
  return label;
}

int DiagramGeometry::StateAt(const Model& model, PixelPoint point) const {
  for (int k = 0; k < model.NumberOfStates(); ++k) {
    const PixelPoint c = StateCentre(model, k);
    if (point.x >= c.x - kHalfBox && point.x <= c.x + kHalfBox && point.y >= c.y - kHalfBox &&
        point.y <= c.y + kHalfBox)
      return k;
  }
  return -1;
}

bool DiagramGeometry::InBand(PixelPoint a, PixelPoint b, PixelPoint point) const {
  // Coinciding centres would flatten the band into a vertical line, and the triangle test would
  // then accept points anywhere along it.
  if (a == b) return false;
  const Vector n = UnitNormal(Between(a, b));
  const PixelPoint p1 = Offset(a, n, kBandHalfWidth);
  const PixelPoint p2 = Offset(b, n, kBandHalfWidth);
  const PixelPoint p3 = Offset(b, n, -kBandHalfWidth);
  const PixelPoint p4 = Offset(a, n, -kBandHalfWidth);
  // The corners run around the band, so the diagonal from p1 to p3 splits it into two triangles
  // that cover it.
  return InTriangle(p1, p2, p3, point) || InTriangle(p1, p3, p4, point);
}

std::optional<std::pair<int, int>> DiagramGeometry::PairAt(const Model& model, PixelPoint point) const {
  struct Pair {
    double distance;
    int first;
    int second;
  };
  std::vector<Pair> pairs;
  const int n = model.NumberOfStates();
  for (int i = 0; i < n; ++i) {
    for (int j = i + 1; j < n; ++j) {
      const State& a = model.StateAt(i);
      const State& b = model.StateAt(j);
      pairs.push_back({(a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y), i, j});
    }
  }
  // Short pairs come first so that, with three states in a row, the long band between the outer
  // two does not take a click meant for a neighbouring pair. Equal distances keep index order.
  std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& l, const Pair& r) { return l.distance < r.distance; });
  for (const Pair& pair : pairs)
    if (InBand(StateCentre(model, pair.first), StateCentre(model, pair.second), point))
      return std::make_pair(pair.first, pair.second);
  return std::nullopt;
}

std::pair<double, double> DiagramGeometry::PositionAt(PixelPoint point) const {
  // The casts matter: integer division would give 0 for points inside the area. Points outside it
  // give fractions below 0 or above 1.
  return {static_cast<double>(point.x) / width_, static_cast<double>(height_ - point.y) / height_};
}
