/*
 * Computes the visible sample range and the pixel scales of a window from its size and view
 * settings.
 */
#include "app/trace/TraceScaling.h"

#include <cmath>

namespace {

int TruncatedIndex(double value, int upper) {
  // The negated test also sends NaN to 0.
  if (!(value > 0.0)) return 0;
  if (value >= upper) return upper;
  return static_cast<int>(value);
}

}  // namespace

TraceScaling TraceScaling::Compute(const Input& input) {
  TraceScaling scaling;
  const int n = std::max(0, input.points);
  double shown = n * input.timeWindowFraction;
  if (!(shown >= 1.1)) shown = 1.1;
  scaling.shownPoints = shown;
  scaling.xScale = input.width / shown;
  scaling.xOffset = 0.0;
  const int lastIndex = std::max(0, n - 1);
  scaling.firstVisible = TruncatedIndex(n * input.timeOffsetFraction, lastIndex);
  // With 1000 points, window 0.25 and offset 0.5, indices 500 to 749 are visible. An empty sweep
  // gives -1, an empty range.
  scaling.lastVisible = std::min(TruncatedIndex(shown + scaling.firstVisible - 1.0, lastIndex), n - 1);
  double yScale = input.height * input.displayGain / 65536.0;
  if (!std::isfinite(yScale)) yScale = 0.0;
  scaling.yScale = input.inverted ? -yScale : yScale;
  const int centre = input.height / 2;
  const int halfHeight = input.height / 2;
  scaling.zeroLine = ToPixel(centre - input.displayOffset * halfHeight);
  return scaling;
}
