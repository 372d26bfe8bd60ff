/*
 * Stores the polylines in one point array, with the start index of each run marking where it
 * begins.
 */
#include "app/trace/TracePath.h"

void TracePath::Clear() {
  points_.clear();
  runStarts_.clear();
  runOpen_ = false;
}

void TracePath::Append(const TracePath& other) {
  const std::size_t base = points_.size();
  points_.insert(points_.end(), other.points_.begin(), other.points_.end());
  // Start indices shift by the points already present: 3 becomes 13 after 10 points.
  for (std::size_t start : other.runStarts_) runStarts_.push_back(base + start);
  runOpen_ = false;
}

std::span<const ScreenPoint> TracePath::Run(std::size_t index) const {
  const std::size_t begin = runStarts_[index];
  const std::size_t end = index + 1 < runStarts_.size() ? runStarts_[index + 1] : points_.size();
  return {points_.data() + begin, end - begin};
}
