#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "stim/WorkingBuffers.h"

// Lines to draw, in pen-plotter terms (move, line), kept as runs of connected points so that a painter
// draws each run as one polyline.
class TracePath {
 public:
  void Clear();
  void MoveTo(ScreenPoint point) { pen_ = point; }
  void LineTo(ScreenPoint point) {
    if (!runOpen_ || points_.back().x != pen_.x || points_.back().y != pen_.y) {
      runStarts_.push_back(points_.size());
      points_.push_back(pen_);
      runOpen_ = true;
    }
    points_.push_back(point);
    pen_ = point;
  }
  void Append(const TracePath& other);

  bool Empty() const { return runStarts_.empty(); }
  std::size_t RunCount() const { return runStarts_.size(); }
  std::span<const ScreenPoint> Run(std::size_t index) const;
  std::size_t PointCount() const { return points_.size(); }
  void Reserve(std::size_t points) { points_.reserve(points); }

 private:
  std::vector<ScreenPoint> points_;
  std::vector<std::size_t> runStarts_;
  ScreenPoint pen_{0, 0};
  bool runOpen_ = false;
};
