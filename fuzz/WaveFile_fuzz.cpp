// The wave-file reader of the stimulation editor: no crash and no hang, every point read is a finite number, there
// are never more points than lines, and the points written back one per line read again unchanged.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "FuzzInput.h"
#include "base/NumberFormat.h"
#include "stim/editor/WaveFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  WaveFile wave;
  const WaveFile::Status status = WaveFile::FromBytes(bytes, wave);
  Require(!wave.Problem(status).empty() || status == WaveFile::Status::kRead, "a failure has a message");
  if (status != WaveFile::Status::kRead) {
    Require(wave.Points().empty(), "a file that does not read gives no points");
    return 0;
  }
  const auto& points = wave.Points();
  Require(!points.empty(), "a file that reads has a point");
  Require(std::all_of(points.begin(), points.end(), [](double v) { return std::isfinite(v); }), "points are finite");
  const auto lineEnds = std::count_if(bytes.begin(), bytes.end(), [](char c) { return c == '\n' || c == '\r'; });
  Require(points.size() <= static_cast<std::size_t>(lineEnds) + 1, "at most one point per line");

  std::string text;
  for (const double point : points) text += FormatSignificant(point, 17) + "\r\n";
  WaveFile reread;
  Require(WaveFile::FromBytes(text, reread) == WaveFile::Status::kRead, "the points written read again");
  Require(reread.Points() == points, "the points read back unchanged");
  return 0;
}
