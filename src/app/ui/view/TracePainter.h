#pragma once

#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QVector>
#include <span>
#include <utility>

#include "app/trace/TraceCanvas.h"
#include "app/trace/TracePath.h"

// The drawing of one trace window on any painter: the screen's picture, a printer page, a PDF, an SVG or an
// image of a figure all go through these, so that they show the same.
class TracePainter {
 public:
  // Buffers a caller that draws often keeps between paintings, so that drawing allocates nothing.
  struct Scratch {
    QVector<QPoint> points;
    QVector<QLine> lines;
  };

  explicit TracePainter(QPainter& painter, Scratch* scratch = nullptr)
      : painter_(painter), scratch_(scratch != nullptr ? *scratch : ownScratch_) {}

  static QPen PenFor(TracePen pen);

  // White background, scale bars, zero line and the blue frame of a window of that size at the origin.
  void PaintFrame(const TraceFrame& frame);
  // The path as polylines (fast on an image); returns the columns it covers.
  std::pair<int, int> PaintPolylines(TracePen pen, const TracePath& path);
  // The path as one painter path (one vector path per drawing in PDF and SVG).
  void PaintPath(TracePen pen, const TracePath& path);

 private:
  // Points of one column in a row cover the span between their extremes whatever their order, so they are
  // kept as their first point, the extremes and their last point.
  const QVector<QPoint>& ReducedRun(std::span<const ScreenPoint> run);

  QPainter& painter_;
  Scratch ownScratch_;
  Scratch& scratch_;
};
