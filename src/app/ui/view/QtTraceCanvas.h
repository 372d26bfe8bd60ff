#pragma once

#include <QImage>
#include <QRect>
#include <functional>

#include "app/trace/TraceCanvas.h"
#include "app/ui/view/TracePainter.h"

// A trace window's picture: the traces and frame are painted into an image, which the widget shows.
class QtTraceCanvas : public TraceCanvas {
 public:
  QtTraceCanvas();

  // A new, white picture of that size.
  void Resize(const QSize& size);
  const QImage& Image() const { return image_; }
  // Called with the changed part of the picture, and when the scaling was recomputed.
  void SetChangeHandler(std::function<void(const QRect&)> changed) { changed_ = std::move(changed); }
  void SetScalingHandler(std::function<void()> recomputed) { recomputed_ = std::move(recomputed); }

  void ClearWindow(const TraceFrame& frame) override;
  void DrawPath(TracePen pen, const TracePath& path) override;
  void ScalingRecomputed() override;

 private:
  void Changed(const QRect& rect);

  QImage image_;
  TracePainter::Scratch scratch_;
  std::function<void(const QRect&)> changed_;
  std::function<void()> recomputed_;
};
