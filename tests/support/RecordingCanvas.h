/*
 * Counts window clears and scaling notices and stores each drawn path with its pen, in drawing
 * order, until Reset.
 */
#pragma once

#include <vector>

#include "app/trace/TraceCanvas.h"
#include "app/trace/TracePath.h"

// Compares exactly, without tolerance, and lets whole runs be compared as vectors.
inline bool operator==(const ScreenPoint& a, const ScreenPoint& b) { return a.x == b.x && a.y == b.y; }

// A trace canvas that keeps what was drawn on it, for assertions.
class RecordingCanvas : public TraceCanvas {
 public:
  struct Drawing {
    TracePen pen;
    std::vector<std::vector<ScreenPoint>> runs;
  };

  void ClearWindow(const TraceFrame& frame) override {
    ++clears;
    lastFrame = frame;
  }
  void DrawPath(TracePen pen, const TracePath& path) override {
    Drawing drawing{pen, {}};
    for (std::size_t i = 0; i < path.RunCount(); ++i) {
      const auto run = path.Run(i);
      // Copies the points, so a stored drawing does not depend on the path after the call.
      drawing.runs.emplace_back(run.begin(), run.end());
    }
    drawings.push_back(std::move(drawing));
  }
  void ScalingRecomputed() override { ++scalings; }

  int CountWith(TracePen pen) const {
    int count = 0;
    for (const Drawing& drawing : drawings) count += drawing.pen == pen ? 1 : 0;
    return count;
  }
  // Leaves lastFrame as the latest clear set it.
  void Reset() {
    clears = 0;
    scalings = 0;
    drawings.clear();
  }

  int clears = 0;
  int scalings = 0;
  TraceFrame lastFrame;
  std::vector<Drawing> drawings;
};
