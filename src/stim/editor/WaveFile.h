#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The points of a WAVE segment read from a text file: one number (mV) per line, lines ending in CR LF, LF or CR.
// A line that begins with a space and, after the spaces, not with "-" continues the number of the line before
// (a number broken over two lines); blank lines are skipped. Any other text than a number refuses the file.
class WaveFile {
 public:
  // Far beyond any command wave (a million points at 1 us is one second), yet small enough to keep in memory.
  static constexpr std::size_t kMaxBytes = 128u * 1024u * 1024u;
  static constexpr std::size_t kMaxPoints = 10'000'000;
  // A line longer than this holds no number.
  static constexpr std::size_t kMaxNumberLength = 64;

  enum class Status { kRead, kCannotOpen, kNoPoint, kNotANumber, kTooLarge, kTooManyPoints };

  // Reads a regular file (a device or a pipe would never end) of at most kMaxBytes.
  static Status Load(const std::string& path, WaveFile& wave);
  static Status FromBytes(std::string_view bytes, WaveFile& wave);
  // The message for a file that did not read; empty for kRead.
  std::string Problem(Status status) const;

  const std::vector<double>& Points() const { return points_; }
  std::vector<double> TakePoints() { return std::move(points_); }

 private:
  class Parser;

  std::vector<double> points_;
  int badLine_ = 0;  // the line of the text that is no number
  std::string badText_;
};
