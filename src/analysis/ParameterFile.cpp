/*
 * Formats the measured values as one line of text and writes it over the start of a file that
 * stays open. Open must succeed before Write can do anything, and Close or a failed Open leaves
 * the object without file and path.
 */
#include "analysis/ParameterFile.h"

#include <charconv>
#include <cstdio>

namespace {

// printf's "%<width>.<precision>f" in the C locale.
std::string Fixed(double value, int width, int precision) {
  char buffer[400];
  // to_chars ignores the locale and adds no terminator, so the string is built from the returned
  // end. Width only pads: 12.5 with width 7 and precision 2 becomes two spaces and 12.50, and
  // longer numbers are not cut.
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, precision);
  std::string text = error == std::errc() ? std::string(buffer, end) : std::string("0");
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), ' ');
  return text;
}

}  // namespace

std::string ParameterFile::Text(const Line& line) {
  return "R" + Fixed(line.resistanceOhm / 1e6, 6, 0) + ";I" + Fixed(line.currentA / 1e-12, 7, 2) + ";H" +
         Fixed(line.holdingMv / 1e3, 4, 3) + ";V" + Fixed(line.voltageReading / 1e3, 4, 3) + ";G" +
         Fixed(line.gain / 1e9, 4, 2) + ";Rs" + Fixed(line.rsOhm / 1e6, 4, 2) + ";Cm" + Fixed(line.cmF / 1e-12, 4, 2) +
         ";f" + Fixed(line.bandwidthHz, 4, 2) + ";T" + Fixed(line.temperatureC, 3, 1) + ";U" +
         Fixed(line.userParam1, 4, 3) + ";u" + Fixed(line.userParam2, 4, 3) + ";S" +
         (line.sealTestRunning ? "1;#" : "0;#");
}

bool ParameterFile::Open(const std::string& path) {
  Close();
  if (path.empty()) return false;
  // The existing content stays behind the line; only a missing file is created.
  FileHandle file(std::fopen(path.c_str(), "r+b"));
  if (!file) file.reset(std::fopen(path.c_str(), "w+b"));
  if (!file) return false;
  file_ = std::move(file);
  path_ = path;
  return true;
}

void ParameterFile::Close() {
  file_.reset();
  path_.clear();
}

bool ParameterFile::Write(const std::string& text) {
  if (!file_) return false;
  std::FILE* stream = file_.get();
  // The seek is needed because the previous write left the position behind its text; the flush
  // hands the line to the system while the file stays open.
  return std::fseek(stream, 0, SEEK_SET) == 0 && std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
         std::fflush(stream) == 0;
}
