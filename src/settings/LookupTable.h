#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

class HostPort;

// The (x, y) pairs of a table file that map a telegraph voltage to a gain or a parameter value, held sorted
// by x in descending order.
class LookupTable {
 public:
  enum class Direction { Up, Down };

  struct Pair {
    double x;
    double y;
  };

  // Pairs in any order; equal x keep their order.
  explicit LookupTable(std::vector<Pair> pairs);

  // Reads whitespace-separated numbers two at a time as (x, y) pairs, up to the first text that is no finite
  // number. An empty path gives none silently; a file that cannot be opened (or is no regular file) or holds no
  // complete pair shows its message and "Error loading table" in alert boxes and gives none.
  static std::unique_ptr<LookupTable> Load(const std::string& path, HostPort& host);

  // The y of the first pair (in stored order) whose x is below volts, else that of the last pair; 0 when empty.
  double Lookup(double volts) const;
  // The neighbouring y value in the direction, taking the stored order as running from the largest value
  // to the smallest; value itself beyond the end it steps away from, and when empty.
  double Step(double value, Direction direction) const;

  std::size_t Size() const { return pairs_.size(); }
  const Pair& At(std::size_t index) const { return pairs_[index]; }

 private:
  std::vector<Pair> pairs_;
};
