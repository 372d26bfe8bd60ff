/*
 * Draws the frame and traces of one window with whatever QPainter it is given. Traces arrive as
 * runs of screen points; ReducedRun thins each run to what is visible per pixel column, and the
 * result is drawn either as separate polylines for speed or as one painter path. Both ways share
 * the scratch buffers, so a reduced run must be used up before the next one is requested.
 */
#include "app/ui/view/TracePainter.h"

#include <algorithm>
#include <limits>

#include "app/trace/TracePath.h"

namespace {

// Pixels rather than points, so that a figure drawn at another resolution keeps the screen's proportions.
constexpr int kScaleBarFontPixels = 11;

void DrawBar(QPainter& painter, const ScaleBar::Bar& bar) {
  if (!bar.present) return;
  painter.drawLine(bar.x1, bar.y1, bar.x2, bar.y2);
  painter.drawText(bar.labelX, bar.labelY, QString::fromStdString(bar.label));
}

}  // namespace

QPen TracePainter::PenFor(TracePen pen) {
  switch (pen) {
    case TracePen::Leak:
      return QPen(QColor(0, 160, 0), 1);
    case TracePen::Dimmed:
      return QPen(QColor(200, 200, 200), 1);
    case TracePen::Trace:
      break;
  }
  return QPen(Qt::black, 1);
}

void TracePainter::PaintFrame(const TraceFrame& frame) {
  painter_.save();
  painter_.fillRect(QRect(0, 0, frame.width, frame.height), Qt::white);
  QFont font = painter_.font();
  font.setPixelSize(kScaleBarFontPixels);
  painter_.setFont(font);
  painter_.setPen(QPen(Qt::black, 1));
  DrawBar(painter_, frame.scaleBars.time);
  DrawBar(painter_, frame.scaleBars.amplitude);
  painter_.setPen(QPen(Qt::black, 1, Qt::DotLine));
  painter_.drawLine(0, frame.zeroLine, frame.width, frame.zeroLine);
  painter_.setPen(QPen(QColor(0, 0, 255), 2));
  painter_.setBrush(Qt::NoBrush);
  // A pen 2 wide is centred on the rectangle's edge, so starting at 1 and taking 2 off each
  // dimension keeps the whole frame inside the window. It is drawn last, over the bars and the
  // zero line.
  painter_.drawRect(QRect(1, 1, std::max(0, frame.width - 2), std::max(0, frame.height - 2)));
  painter_.restore();
}

// Column 5 with the heights 10, 3, 12, 20, 8 is kept as 10, 3, 20, 8: the same vertical stroke,
// entered and left at the same points, so the lines to the neighbouring columns do not move. The
// returned buffer is overwritten by the next call.
const QVector<QPoint>& TracePainter::ReducedRun(std::span<const ScreenPoint> run) {
  QVector<QPoint>& points_ = scratch_.points;
  points_.clear();
  if (run.size() == 2) {
    points_.append(QPoint(run[0].x, run[0].y));
    points_.append(QPoint(run[1].x, run[1].y));
    return points_;
  }
  for (std::size_t i = 0; i < run.size();) {
    const int x = run[i].x;
    std::size_t end = i + 1;
    int low = run[i].y;
    int high = run[i].y;
    for (; end < run.size() && run[end].x == x; ++end) {
      low = std::min(low, run[end].y);
      high = std::max(high, run[end].y);
    }
    points_.append(QPoint(x, run[i].y));
    // Two points are their own extremes, so low and high are added only from three points on.
    if (end - i > 2) {
      points_.append(QPoint(x, low));
      points_.append(QPoint(x, high));
    }
    if (end - i > 1) points_.append(QPoint(x, run[end - 1].y));
    i = end;
  }
  return points_;
}

std::pair<int, int> TracePainter::PaintPolylines(TracePen pen, const TracePath& path) {
  painter_.setPen(PenFor(pen));
  int left = std::numeric_limits<int>::max();
  int right = std::numeric_limits<int>::min();
  // Two-point runs, the common case of an incremental update, go to the painter in one batch.
  QVector<QLine>& lines = scratch_.lines;
  lines.clear();
  for (std::size_t r = 0; r < path.RunCount(); ++r) {
    const auto run = path.Run(r);
    if (run.size() == 2) {
      lines.append(QLine(run[0].x, run[0].y, run[1].x, run[1].y));
      left = std::min({left, run[0].x, run[1].x});
      right = std::max({right, run[0].x, run[1].x});
      continue;
    }
    const QVector<QPoint>& points = ReducedRun(run);
    // The run's ends stand for its whole width, which holds as long as its columns run in one
    // direction. front() and back() need at least one point.
    left = std::min({left, points.front().x(), points.back().x()});
    right = std::max({right, points.front().x(), points.back().x()});
    painter_.drawPolyline(points.constData(), static_cast<int>(points.size()));
  }
  if (!lines.isEmpty()) painter_.drawLines(lines);
  // Without any run, left stays greater than right.
  return {left, right};
}

void TracePainter::PaintPath(TracePen pen, const TracePath& path) {
  QPainterPath shape;
  for (std::size_t r = 0; r < path.RunCount(); ++r) {
    const QVector<QPoint>& points = ReducedRun(path.Run(r));
    // moveTo starts a new subpath, so separate runs are not joined by a line.
    shape.moveTo(points.front());
    for (qsizetype i = 1; i < points.size(); ++i) shape.lineTo(points[i]);
  }
  painter_.save();
  painter_.setPen(PenFor(pen));
  painter_.setBrush(Qt::NoBrush);
  painter_.drawPath(shape);
  painter_.restore();
}
