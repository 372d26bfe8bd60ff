#include "app/ui/view/QtTraceCanvas.h"

#include <QPainter>
#include <QPen>
#include <algorithm>

#include "app/trace/TracePath.h"

namespace {

QPen PenFor(TracePen pen) {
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

void DrawBar(QPainter& painter, const ScaleBar::Bar& bar) {
  if (!bar.present) return;
  painter.drawLine(bar.x1, bar.y1, bar.x2, bar.y2);
  painter.drawText(bar.labelX, bar.labelY, QString::fromStdString(bar.label));
}

}  // namespace

QtTraceCanvas::QtTraceCanvas() { Resize(QSize(1, 1)); }

void QtTraceCanvas::Resize(const QSize& size) {
  image_ = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image_.fill(Qt::white);
  Changed(image_.rect());
}

void QtTraceCanvas::ClearWindow(const TraceFrame& frame) {
  image_.fill(Qt::white);
  QPainter painter(&image_);
  QFont font = painter.font();
  font.setPointSize(8);
  painter.setFont(font);
  painter.setPen(QPen(Qt::black, 1));
  DrawBar(painter, frame.scaleBars.time);
  DrawBar(painter, frame.scaleBars.amplitude);
  painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
  painter.drawLine(0, frame.zeroLine, image_.width(), frame.zeroLine);
  painter.setPen(QPen(QColor(0, 0, 255), 2));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRect(1, 1, std::max(0, frame.width - 2), std::max(0, frame.height - 2)));
  painter.end();
  Changed(image_.rect());
}

void QtTraceCanvas::DrawPath(TracePen pen, const TracePath& path) {
  if (path.Empty()) return;
  QPainter painter(&image_);
  painter.setPen(PenFor(pen));
  lines_.clear();
  int left = image_.width();
  int right = 0;
  for (std::size_t r = 0; r < path.RunCount(); ++r) {
    const auto run = path.Run(r);
    left = std::min({left, run.front().x, run.back().x});
    right = std::max({right, run.front().x, run.back().x});
    if (run.size() == 2) {
      lines_.append(QLine(run[0].x, run[0].y, run[1].x, run[1].y));
      continue;
    }
    // Points of one column in a row cover the span between their extremes whatever their order, so they are
    // drawn as their first point, the extremes and their last point.
    points_.clear();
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
      if (end - i > 2) {
        points_.append(QPoint(x, low));
        points_.append(QPoint(x, high));
      }
      if (end - i > 1) points_.append(QPoint(x, run[end - 1].y));
      left = std::min(left, x);
      right = std::max(right, x);
      i = end;
    }
    painter.drawPolyline(points_.constData(), static_cast<int>(points_.size()));
  }
  if (!lines_.isEmpty()) painter.drawLines(lines_);
  painter.end();
  Changed(QRect(QPoint(left - 1, 0), QPoint(right + 1, image_.height())).intersected(image_.rect()));
}

void QtTraceCanvas::ScalingRecomputed() {
  if (recomputed_) recomputed_();
}

void QtTraceCanvas::Changed(const QRect& rect) {
  if (changed_ && !rect.isEmpty()) changed_(rect);
}
