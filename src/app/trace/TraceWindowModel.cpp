/*
 * Draws a sweep block by block into a trace window and decides when that window has to be cleared
 * first. DrawRange is the main path: it fetches the cached scaling, clears the window if needed,
 * draws a pending grey trace, then clips and draws the new samples. On the way it can save those
 * samples for a later grey redraw and for the cursor readout. KeepVisibleRange belongs between two
 * traces, after the last block of one and before the first block of the next.
 */
#include "app/trace/TraceWindowModel.h"

#include <algorithm>

void TraceWindowModel::SetSize(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  scalingValid_ = false;
}

// The view is read only while the scaling is invalid, so changed display settings take effect only
// after ForgetScaling or SetSize.
const TraceScaling& TraceWindowModel::EnsureScaling(const TraceView& view, TraceCanvas& canvas) {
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

TraceFrame TraceWindowModel::FrameFor(const TraceView& view, const TraceScaling& scaling) const {
  TraceFrame frame;
  frame.width = width_;
  frame.height = height_;
  frame.zeroLine = scaling.zeroLine;
  // Before anything is shown there is no scale to give (the placeholder factor would read "10 kA").
  if (view.points > 0)
    frame.scaleBars = ScaleBar::Compute(scaling, height_, view.sampleIntervalMs, view.scaleFactor, view.unit);
  return frame;
}

void TraceWindowModel::Clear(const TraceView& view, TraceCanvas& canvas) {
  frame_ = FrameFor(view, EnsureScaling(view, canvas));
  framed_ = true;
  // An end of -1 makes ShownSample return nothing and the next block start the readout samples
  // afresh.
  shownLast_ = -1;
  canvas.ClearWindow(frame_);
}

void TraceWindowModel::DrawDimmedIfPending(TraceCanvas& canvas) {
  if (!dimmedPending_) return;
  dimmedPending_ = false;
  path_.Clear();
  DecimatedPolyline::Append(keptSamples_.data(), keptFirst_, keptLast_, keptScaling_,
                            DecimatedPolyline::Extent::Incremental, path_);
  canvas.DrawPath(TracePen::Dimmed, path_);
}

int TraceWindowModel::DrawRange(std::span<const std::int16_t> display, int first, int last, TracePen pen,
                                DecimatedPolyline::Extent extent, const TraceView& view,
                                std::atomic<bool>& clearRequest, TraceCanvas& canvas) {
  if (first >= last) {
    // An empty range still releases the grey trace; the index returned is unchanged.
    DrawDimmedIfPending(canvas);
    return first;
  }
  const TraceScaling& scaling = EnsureScaling(view, canvas);
  bool clear = last > 0 && !view.overlay && !view.overlayAll && first == 0;
  // A request that arrives in mid-trace stays raised until a block starts at 0.
  if (!clear && first == 0 && !view.overlayAll && clearRequest.load()) clear = true;
  if (!clear && framed_ && FrameFor(view, scaling) != frame_) {
    // What the window shows was drawn at another scaling than this trace: the window and its bars are
    // drawn again for the new one, the previous trace grey within what of it is still visible.
    Clear(view, canvas);
    keptScaling_ = scaling;
    keptFirst_ = std::max(keptFirst_, scaling.firstVisible);
    keptLast_ = std::min(keptLast_, scaling.lastVisible);
    dimmedPending_ = dimmedPending_ && keptFirst_ <= keptLast_;
    first = 0;
  }
  // Must come before the copy into keptSamples_ below, which overwrites the previous trace.
  DrawDimmedIfPending(canvas);
  if (clear) {
    clearRequest.store(false);
    Clear(view, canvas);
  }
  // Both ends are inclusive. With first 100, last 200, visible points 150 to 400 and 180 samples
  // in the buffer, 150 to 179 are drawn.
  const int from = std::max({first, scaling.firstVisible, 0});
  const int to = std::min({last, scaling.lastVisible, static_cast<int>(display.size()) - 1});
  if (from > to) return last;
  if (view.dimmedOverlay && pen == TracePen::Trace) {
    if (first == 0) writtenLast_ = -1;
    if (keptSamples_.size() <= static_cast<std::size_t>(to)) keptSamples_.resize(static_cast<std::size_t>(to) + 1);
    std::copy(display.begin() + from, display.begin() + to + 1, keptSamples_.begin() + from);
    writtenLast_ = std::max(writtenLast_, to);
  }
  if (pen == TracePen::Trace) KeepShownSamples(display, first, from, to);
  path_.Clear();
  DecimatedPolyline::Append(display.data(), from, to, scaling, extent, path_);
  canvas.DrawPath(pen, path_);
  return last;
}

void TraceWindowModel::KeepShownSamples(std::span<const std::int16_t> display, int first, int from, int to) {
  // A trace drawn from its start replaces the one shown before; later blocks of it (which begin at the last
  // point drawn) extend it.
  const bool continues = first != 0 && shownLast_ >= 0 && from >= shownFirst_ && from <= shownLast_ + 1;
  // The shared point is dropped before the block is appended: with 10 to 50 held and a block from
  // 50 to 80, 40 samples stay and 31 are added. A block starting at 52 would leave a gap, so it
  // starts over.
  if (continues) {
    shownSamples_.resize(static_cast<std::size_t>(from - shownFirst_));
  } else {
    shownSamples_.clear();
    shownFirst_ = from;
  }
  shownSamples_.insert(shownSamples_.end(), display.begin() + from, display.begin() + to + 1);
  shownLast_ = to;
}

std::optional<std::int16_t> TraceWindowModel::ShownSample(int index) const {
  if (index < shownFirst_ || index > shownLast_) return std::nullopt;
  return shownSamples_[static_cast<std::size_t>(index - shownFirst_)];
}

void TraceWindowModel::KeepVisibleRange(bool redrawDimmed) {
  keptScaling_ = scaling_;
  keptFirst_ = scaling_.firstVisible;
  // Limited to what the last trace really wrote, since keptSamples_ never shrinks and may hold
  // older samples beyond that.
  keptLast_ = std::min(scaling_.lastVisible, writtenLast_);
  dimmedPending_ = redrawDimmed && keptFirst_ <= keptLast_;
}
