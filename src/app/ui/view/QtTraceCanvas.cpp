/*
 * Keeps a trace window's picture in an image and reports each changed part to the handler, so that
 * the widget repaints no more than needed. Painting itself is left to TracePainter, with buffers
 * reused between calls.
 */
#include "app/ui/view/QtTraceCanvas.h"

#include <QPainter>

#include "app/trace/TracePath.h"
#include "app/ui/view/TracePainter.h"

QtTraceCanvas::QtTraceCanvas() { Resize(QSize(1, 1)); }

void QtTraceCanvas::Resize(const QSize& size) {
  // A null image cannot be painted on, so the size is at least 1 x 1.
  image_ = QImage(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image_.fill(Qt::white);
  Changed(image_.rect());
}

void QtTraceCanvas::ClearWindow(const TraceFrame& frame) {
  image_.fill(Qt::white);
  QPainter painter(&image_);
  TracePainter(painter, &scratch_).PaintFrame(frame);
  painter.end();
  Changed(image_.rect());
}

void QtTraceCanvas::DrawPath(TracePen pen, const TracePath& path) {
  if (path.Empty()) return;
  QPainter painter(&image_);
  const auto [left, right] = TracePainter(painter, &scratch_).PaintPolylines(pen, path);
  painter.end();
  // One extra column on either side leaves room for the pen.
  Changed(QRect(QPoint(left - 1, 0), QPoint(right + 1, image_.height())).intersected(image_.rect()));
}

void QtTraceCanvas::ScalingRecomputed() {
  if (recomputed_) recomputed_();
}

void QtTraceCanvas::Changed(const QRect& rect) {
  if (changed_ && !rect.isEmpty()) changed_(rect);
}
