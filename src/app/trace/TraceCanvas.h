#pragma once

#include "app/trace/ScaleBar.h"

class TracePath;

enum class TracePen {
  Trace,   // default black
  Leak,    // green, 1 pixel
  Dimmed,  // light grey (200, 200, 200), 1 pixel
};

// What a cleared trace window shows besides its traces.
struct TraceFrame {
  int width = 0;
  int height = 0;
  int zeroLine = 0;  // dotted black line across the window
  ScaleBar::Geometry scaleBars;
  bool operator==(const TraceFrame&) const = default;
};

// The surface one trace window draws on. The Qt trace window paints into an image; tests record calls.
class TraceCanvas {
 public:
  virtual ~TraceCanvas() = default;
  // Background, scale bars, zero line and the blue frame 1 pixel inside the window.
  virtual void ClearWindow(const TraceFrame& frame) = 0;
  virtual void DrawPath(TracePen pen, const TracePath& path) = 0;
  // The scaling was recomputed: the numbers text box, if shown, is hidden.
  virtual void ScalingRecomputed() {}
};
