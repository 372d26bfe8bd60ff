#include "app/trace/DecimatedPolyline.h"

#include <algorithm>
#include <cmath>

#include "app/trace/TraceScaling.h"

namespace {

// The points of one pixel column: its x, the y of its first point and the y range (screen y grows downwards).
struct Column {
  int x;
  int first;
  int min;
  int max;
};

// Draws column after column, each joined to the previous one. nextColumn(column) delivers the columns from
// left to right and answers false after the last.
template <typename NextColumn>
void AppendColumns(NextColumn nextColumn, TracePath& path) {
  Column current;
  if (!nextColumn(current)) return;
  int previousX = current.x;
  int previousMin = current.first;
  int previousMax = current.first;
  int previousMid = current.first;
  path.MoveTo({current.x, current.first});
  for (;;) {
    Column next;
    const bool more = nextColumn(next);
    if (current.min == current.max) {
      path.MoveTo({previousX, previousMid});
      path.LineTo({current.x, current.min});
      if (more) path.LineTo({next.x, next.first});
    } else {
      if (previousMax < current.min) {
        path.LineTo({current.x, current.min});
      } else if (current.max < previousMin) {
        path.LineTo({current.x, current.max});
      } else if (current.x > previousX + 1) {
        path.MoveTo({previousX, previousMid});
        path.LineTo({current.x, (current.min + current.max) / 2});
      }
      path.MoveTo({current.x, current.min});
      path.LineTo({current.x, current.max});
    }
    previousX = current.x;
    previousMin = current.min;
    previousMax = current.max;
    previousMid = (current.min + current.max) / 2;
    if (!more) return;
    current = next;
  }
}

template <typename PointAt>
void AppendPolyline(int count, PointAt pointAt, TracePath& path) {
  const ScreenPoint first = pointAt(0);
  path.MoveTo(first);
  if (count == 1) path.LineTo(first);
  for (int i = 1; i < count; ++i) path.LineTo(pointAt(i));
}

// Columns of a list of points: runs of equal x.
void AppendPointColumns(std::span<const ScreenPoint> points, TracePath& path) {
  std::size_t i = 0;
  AppendColumns(
      [&](Column& column) {
        if (i >= points.size()) return false;
        column = {points[i].x, points[i].y, points[i].y, points[i].y};
        for (++i; i < points.size() && points[i].x <= column.x; ++i) {
          column.min = std::min(column.min, points[i].y);
          column.max = std::max(column.max, points[i].y);
        }
        return true;
      },
      path);
}

// Columns of display samples: the y range of a column comes from its smallest and largest sample, since the
// mapping of a sample to y is monotonic; only those two and the first sample are mapped.
void AppendSampleColumns(const std::int16_t* samples, int first, int last, const TraceScaling& scaling,
                         TracePath& path) {
  int i = first;
  const bool upright = scaling.yScale >= 0.0;
  AppendColumns(
      [&](Column& column) {
        if (i > last) return false;
        const int x = scaling.X(i);
        // The first index of the next column, estimated from the scale and corrected against X().
        int end = last + 1;
        if (scaling.xScale > 0.0) {
          const double estimate = std::ceil((x + 1 - scaling.xOffset) / scaling.xScale) + scaling.firstVisible;
          if (estimate < static_cast<double>(end)) end = std::max(i + 1, static_cast<int>(estimate));
        }
        while (end > i + 1 && scaling.X(end - 1) > x) --end;
        while (end <= last && scaling.X(end) <= x) ++end;
        std::int16_t low = samples[i];
        std::int16_t high = samples[i];
        for (int k = i + 1; k < end; ++k) {
          low = std::min(low, samples[k]);
          high = std::max(high, samples[k]);
        }
        const int yLow = scaling.Y(low);
        const int yHigh = scaling.Y(high);
        column = {x, scaling.Y(samples[i]), upright ? yHigh : yLow, upright ? yLow : yHigh};
        i = end;
        return true;
      },
      path);
}

}  // namespace

bool DecimatedPolyline::DrawsByColumns(int pointCount, int firstX, int lastX, Extent extent) {
  if (pointCount >= kColumnDrawingPoints) return true;
  return extent == Extent::WholeSweep &&
         static_cast<long long>(pointCount) >= static_cast<long long>(lastX) - firstX + 1;
}

void DecimatedPolyline::Append(std::span<const ScreenPoint> points, Extent extent, TracePath& path) {
  const int count = static_cast<int>(points.size());
  if (count <= 0) return;
  if (DrawsByColumns(count, points.front().x, points.back().x, extent)) {
    AppendPointColumns(points, path);
  } else {
    AppendPolyline(
        count, [&](int i) { return points[i]; }, path);
  }
}

void DecimatedPolyline::Append(const std::int16_t* samples, int first, int last, const TraceScaling& scaling,
                               Extent extent, TracePath& path) {
  if (samples == nullptr || last < first) return;
  const int count = last - first + 1;
  if (DrawsByColumns(count, scaling.X(first), scaling.X(last), extent)) {
    AppendSampleColumns(samples, first, last, scaling, path);
  } else {
    AppendPolyline(
        count,
        [&](int i) {
          return ScreenPoint{scaling.X(first + i), scaling.Y(samples[first + i])};
        },
        path);
  }
}
