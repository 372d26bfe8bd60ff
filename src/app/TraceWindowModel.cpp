/*
 * Turns one window's samples into decimated paths on a TraceCanvas, using a scaling that is
 * computed on demand and then cached. SetSize drops that scaling, and the next Clear or DrawRange
 * computes it afresh. DrawRange notes how far it has written the kept points, KeepVisibleRange
 * turns that into a range to show again, and the following DrawRange paints that range dimmed
 * beneath its own trace.
 */
#include "app/TraceWindowModel.h"

#include <algorithm>

void TraceWindowModel::SetSize(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  scalingValid_ = false;
}

const TraceScaling& TraceWindowModel::EnsureScaling(const TraceView& view, TraceCanvas& canvas) {
  // While the cached scaling is valid the view passed in is ignored, so a changed gain, offset or
  // time window counts only after the flag has been reset.
  if (!scalingValid_) {
    TraceScaling::Input input;
    input.points = view.points;
    input.width = width_;
    input.height = height_;
    input.timeWindowFraction = view.timeWindowFraction;
    input.timeOffsetFraction = view.timeOffsetFraction;
    input.displayGain = view.displayGain;
    input.displayOffset = view.displayOffset;
    input.inverted = view.inverted;
    scaling_ = TraceScaling::Compute(input);
    scalingValid_ = true;
    canvas.ScalingRecomputed();
  }
  return scaling_;
}

void TraceWindowModel::Clear(const TraceView& view, TraceCanvas& canvas) {
  const TraceScaling& scaling = EnsureScaling(view, canvas);
  TraceFrame frame;
  frame.width = width_;
  frame.height = height_;
  frame.zeroLine = scaling.zeroLine;
  frame.scaleBars = ScaleBar::Compute(scaling, height_, view.sampleIntervalMs, view.scaleFactor, view.unit);
  canvas.ClearWindow(frame);
}

int TraceWindowModel::DrawRange(const TraceBuffers& buffers, int first, int last, TracePen pen,
                                DecimatedPolyline::Extent extent, const TraceView& view,
                                std::atomic<bool>& clearRequest, TraceCanvas& canvas) {
  // The flag is dropped before the range check below, so one request paints the kept trace at most
  // once, even in a call that brings no new samples.
  if (dimmedPending_) {
    dimmedPending_ = false;
    const int keptEnd = std::min<int>(keptLast_, static_cast<int>(buffers.keptPoints.size()) - 1);
    if (keptFirst_ <= keptEnd) {
      path_.Clear();
      DecimatedPolyline::Append(buffers.keptPoints.subspan(keptFirst_, keptEnd - keptFirst_ + 1),
                                DecimatedPolyline::Extent::Incremental, path_);
      canvas.DrawPath(TracePen::Dimmed, path_);
    }
  }
  if (first >= last) return first;
  const TraceScaling& scaling = EnsureScaling(view, canvas);
  bool clear = last > 0 && !view.overlay && !view.overlayAll && first == 0;
  // A pending clear request is taken up only by a draw that starts at sample 0; a draw from the
  // middle of a sweep leaves it set.
  if (!clear && first == 0 && !view.overlayAll && clearRequest.load()) clear = true;
  if (clear) {
    clearRequest.store(false);
    Clear(view, canvas);
  }
  const int from = std::max({first, scaling.firstVisible, 0});
  const int to = std::min({last, scaling.lastVisible, static_cast<int>(buffers.display.size()) - 1});
  // Samples outside the visible range count as done, hence last and not first is returned.
  if (from > to) return last;
  const bool keep = view.dimmedOverlay && pen == TracePen::Trace &&
                    static_cast<std::size_t>(to) < buffers.keptPoints.size();
  // A draw from sample 0 begins a new sweep. Without the reset, the maximum below would carry over
  // the end of a longer, older sweep.
  if (keep && first == 0) writtenLast_ = -1;
  path_.Clear();
  DecimatedPolyline::Append(buffers.display.data(), from, to, scaling, extent, path_,
                            keep ? buffers.keptPoints.data() : nullptr);
  if (keep) writtenLast_ = std::max(writtenLast_, to);
  canvas.DrawPath(pen, path_);
  return last;
}

void TraceWindowModel::KeepVisibleRange(bool redrawDimmed) {
  keptFirst_ = scaling_.firstVisible;
  // With lastVisible 999 and points written up to 400, only points up to 400 are kept. If none
  // were written the end is at most -1.
  keptLast_ = std::min(scaling_.lastVisible, writtenLast_);
  dimmedPending_ = redrawDimmed && keptFirst_ <= keptLast_;
}
