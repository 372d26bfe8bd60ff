#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/trace/DecimatedPolyline.h"
#include "app/trace/TraceCanvas.h"
#include "app/trace/TracePath.h"
#include "app/trace/TraceScaling.h"

// What a trace window needs to know about the sweep it shows and the display settings of its channel.
struct TraceView {
  int points = 0;  // of the sweep shown
  bool inverted = false;
  double sampleIntervalMs = 0.0;
  double scaleFactor = 1.0;  // raw value to the channel's unit
  std::string unit = "A";
  double timeWindowFraction = 1.0;
  double timeOffsetFraction = 0.0;
  double displayGain = 1.0;
  double displayOffset = 0.0;
  bool overlay = true;
  bool overlayAll = false;
  bool dimmedOverlay = true;
};

// One trace window without its widget: its scaling, the clearing rule, the decimated drawing of a range of
// the display buffer, and the previous trace redrawn dimmed before the next drawing. The previous trace is
// kept as its samples with the scaling they were drawn with, which gives the same points as keeping them.
class TraceWindowModel {
 public:
  explicit TraceWindowModel(int channel) : channel_(channel) {}

  int Channel() const { return channel_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetSize(int width, int height);

  void ForgetScaling() { scalingValid_ = false; }
  bool ScalingValid() const { return scalingValid_; }
  const TraceScaling& Scaling() const { return scaling_; }
  // Recomputes when invalid.
  const TraceScaling& EnsureScaling(const TraceView& view, TraceCanvas& canvas);

  // Clears the window and draws its frame (Clear screen, and when a new trace starts).
  void Clear(const TraceView& view, TraceCanvas& canvas);

  // Draws samples first .. last of the display buffer and returns the new first index (last).
  // clearRequest is the channel's request to clear before drawing; it is lowered when it takes effect.
  // A trace at another scaling than the window's scale bars clears the window first and is drawn from its start.
  int DrawRange(std::span<const std::int16_t> display, int first, int last, TracePen pen,
                DecimatedPolyline::Extent extent, const TraceView& view, std::atomic<bool>& clearRequest,
                TraceCanvas& canvas);

  // The visible part of the trace drawn last is kept; with a pending redraw it turns grey at the next drawing.
  void KeepVisibleRange(bool redrawDimmed);
  bool DimmedRedrawPending() const { return dimmedPending_; }
  void DropDimmedRedraw() { dimmedPending_ = false; }
  int KeptFirst() const { return keptFirst_; }
  int KeptLast() const { return keptLast_; }

  // The sample of the trace drawn last (in the ordinary pen) at index, as the window shows it; none where that
  // trace has not been drawn, or after the window was cleared.
  std::optional<std::int16_t> ShownSample(int index) const;

 private:
  TraceFrame FrameFor(const TraceView& view, const TraceScaling& scaling) const;
  void DrawDimmedIfPending(TraceCanvas& canvas);
  void KeepShownSamples(std::span<const std::int16_t> display, int first, int from, int to);

  int channel_;
  int width_ = 0;
  int height_ = 0;
  bool scalingValid_ = false;
  TraceScaling scaling_;
  TraceFrame frame_;  // as the window was cleared last
  bool framed_ = false;
  TracePath path_;  // scratch for one drawing
  std::vector<std::int16_t> keptSamples_;
  int writtenLast_ = -1;  // highest index of the trace in progress that is kept
  TraceScaling keptScaling_;
  int keptFirst_ = 0;
  int keptLast_ = -1;
  bool dimmedPending_ = false;
  // The visible part of the trace drawn last, for the cursor readout: its samples from shownFirst_ to shownLast_.
  std::vector<std::int16_t> shownSamples_;
  int shownFirst_ = 0;
  int shownLast_ = -1;
};
