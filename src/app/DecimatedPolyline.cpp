/*
 * Turns a run of points into path segments, either point by point or reduced to one vertical line
 * per pixel column. Both Append overloads wrap their input in a pointAt function and hand it to
 * AppendPoints, which asks DrawsByColumns for the way of drawing. The reduction keeps the lowest
 * and highest y of each column, so short peaks survive however many samples share a pixel.
 */
#include "app/DecimatedPolyline.h"

#include "app/TraceScaling.h"

namespace {

struct Column {
  int x;
  int min;
  int max;
  int mid;
};

// Screen y grows downwards; the points arrive with non-decreasing x.
template <typename PointAt>
void AppendColumns(int count, PointAt pointAt, TracePath& path) {
  const ScreenPoint first = pointAt(0);
  Column previous{first.x, first.y, first.y, first.y};
  Column current{first.x, first.y, first.y, first.y};
  path.MoveTo(first);
  // Draws the collected column and makes it the previous one. A column with a single y is joined
  // to the previous middle and on to the next point; others become a vertical line from min to
  // max.
  auto finish = [&](const ScreenPoint* next) {
    if (current.min == current.max) {
      path.MoveTo({previous.x, previous.mid});
      path.LineTo({current.x, current.min});
      if (next != nullptr) path.LineTo(*next);
    } else {
      // Links columns whose ranges do not meet: after 10 to 20, a column of 25 to 40 is first
      // joined from 20 to 25. Overlapping neighbours need no link, unless pixels lie between them.
      if (previous.max < current.min) {
        path.LineTo({current.x, current.min});
      } else if (current.max < previous.min) {
        path.LineTo({current.x, current.max});
      } else if (current.x > previous.x + 1) {
        path.MoveTo({previous.x, previous.mid});
        path.LineTo({current.x, (current.min + current.max) / 2});
      }
      path.MoveTo({current.x, current.min});
      path.LineTo({current.x, current.max});
    }
    previous = current;
    previous.mid = (current.min + current.max) / 2;
  };
  for (int i = 1; i < count; ++i) {
    const ScreenPoint point = pointAt(i);
    if (point.x > current.x) {
      // The old column must be finished before current is overwritten, and it needs the new point
      // as its line's end.
      finish(&point);
      current = {point.x, point.y, point.y, point.y};
    } else {
      if (point.y < current.min) current.min = point.y;
      if (point.y > current.max) current.max = point.y;
    }
  }
  finish(nullptr);
}

template <typename PointAt>
void AppendPolyline(int count, PointAt pointAt, TracePath& path) {
  const ScreenPoint first = pointAt(0);
  path.MoveTo(first);
  // A lone point gets a line to itself, since a move alone adds no segment.
  if (count == 1) path.LineTo(first);
  for (int i = 1; i < count; ++i) path.LineTo(pointAt(i));
}

template <typename PointAt>
void AppendPoints(int count, PointAt pointAt, DecimatedPolyline::Extent extent, TracePath& path) {
  if (count <= 0) return;
  if (DecimatedPolyline::DrawsByColumns(count, pointAt(0).x, pointAt(count - 1).x, extent)) {
    AppendColumns(count, pointAt, path);
  } else {
    AppendPolyline(count, pointAt, path);
  }
}

}  // namespace

bool DecimatedPolyline::DrawsByColumns(int pointCount, int firstX, int lastX, Extent extent) {
  if (pointCount >= kColumnDrawingPoints) return true;
  // For a whole sweep, one point per pixel column is enough: x from 100 to 739 is 640 columns, so
  // 640 points qualify. The 64-bit arithmetic keeps the difference from overflowing.
  return extent == Extent::WholeSweep && static_cast<long long>(pointCount) >= static_cast<long long>(lastX) - firstX + 1;
}

void DecimatedPolyline::Append(std::span<const ScreenPoint> points, Extent extent, TracePath& path) {
  AppendPoints(static_cast<int>(points.size()), [&](int i) { return points[i]; }, extent, path);
}

void DecimatedPolyline::Append(const std::int16_t* samples, int first, int last, const TraceScaling& scaling,
                               Extent extent, TracePath& path, ScreenPoint* keep) {
  if (samples == nullptr || last < first) return;
  const int count = last - first + 1;
  if (keep == nullptr) {
    AppendPoints(
        count, [&](int i) { return ScreenPoint{scaling.X(first + i), scaling.Y(samples[first + i])}; }, extent, path);
    return;
  }
  AppendPoints(
      count,
      [&](int i) {
        const ScreenPoint point{scaling.X(first + i), scaling.Y(samples[first + i])};
        // Indexed by sample number, not from 0: with first 100 and last 102, elements 100 to 102
        // are written, so keep must reach that far.
        keep[first + i] = point;
        return point;
      },
      extent, path);
}
