/*
 * Paints a drawing object it doesn't own and only reads, so that object must outlive the widget.
 * Text, when there is some, replaces the curves altogether; otherwise holding, segments and
 * relevant segment are stroked in that order, the later covering the earlier.
 */
#include "stim/ui/PulseDrawWnd.h"

#include <QPainter>
#include <QPolygon>

#include "stim/editor/PulseDrawing.h"

namespace {

// Each run gets its own polyline, so no line joins separate runs.
void PaintPath(QPainter& painter, const QPen& pen, const TracePath& path) {
  painter.setPen(pen);
  QPolygon polyline;
  for (std::size_t run = 0; run < path.RunCount(); ++run) {
    polyline.clear();
    for (const ScreenPoint& point : path.Run(run)) polyline << QPoint(point.x, point.y);
    painter.drawPolyline(polyline);
  }
}

}  // namespace

PulseDrawWnd::PulseDrawWnd(const PulseDrawing& drawing, QWidget* parent) : QWidget(parent), drawing_(drawing) {
  setObjectName("PulseDrawWnd");
  setFixedSize(PulseDrawing::kWidth, PulseDrawing::kHeight);
  // Qt then skips erasing the background, which is why paintEvent fills the whole rectangle first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PulseDrawWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (!drawing_.Text().empty()) {
    painter.setPen(Qt::black);
    painter.drawText(PulseDrawing::kTextX, PulseDrawing::kTextY, QString::fromStdString(drawing_.Text()));
    return;
  }
  PaintPath(painter, QPen(Qt::red, 1, Qt::DotLine), drawing_.Holding());
  PaintPath(painter, QPen(Qt::black, 1), drawing_.Segments());
  PaintPath(painter, QPen(Qt::blue, 1), drawing_.RelevantSegment());
}
