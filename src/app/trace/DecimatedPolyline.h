#pragma once

#include <cstdint>
#include <span>

#include "app/trace/TracePath.h"

struct TraceScaling;

// Turns the screen points of a trace into lines. Long traces are drawn column by column (per pixel column
// the stroke from the smallest to the largest y, joined to its neighbours) so that the drawing costs the
// width of the window rather than the number of points and still shows the full envelope.
class DecimatedPolyline {
 public:
  static constexpr int kColumnDrawingPoints = 2001;

  enum class Extent {
    Incremental,  // a part of a trace arriving during acquisition
    WholeSweep,   // also drawn by columns when there are at least as many points as columns
  };

  static bool DrawsByColumns(int pointCount, int firstX, int lastX, Extent extent);

  static void Append(std::span<const ScreenPoint> points, Extent extent, TracePath& path);
  // Samples first .. last (inclusive) of a display buffer, mapped through scaling.
  static void Append(const std::int16_t* samples, int first, int last, const TraceScaling& scaling, Extent extent,
                     TracePath& path);
};
