#include "settings/LookupTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string_view>

#include "base/FileHandle.h"
#include "base/HostPort.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Reads the next number of text from position, as a formatted read of a real does: blanks skipped, an optional
// sign, the longest number that follows. None (position unchanged) for anything else and for a number that is
// not finite.
std::optional<double> NextNumber(std::string_view text, std::size_t& position) {
  std::size_t at = position;
  while (at < text.size() && IsBlank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  if (at >= text.size() || text[at] == '+' || text[at] == '-') return std::nullopt;
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), value);
  if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
  position = static_cast<std::size_t>(end - text.data());
  return negative ? -value : value;
}

// Only a regular file: a device or a pipe named by a settings file would never end or never answer.
std::optional<std::string> ReadText(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  FileHandle file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  std::string text;
  char chunk[4096];
  for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0;) text.append(chunk, got);
  return text;
}

}  // namespace

LookupTable::LookupTable(std::vector<Pair> pairs) : pairs_(std::move(pairs)) {
  // The order an exchange sort of neighbours with larger x gives, in n log n.
  std::stable_sort(pairs_.begin(), pairs_.end(), [](const Pair& a, const Pair& b) { return a.x > b.x; });
}

std::unique_ptr<LookupTable> LookupTable::Load(const std::string& path, HostPort& host) {
  if (path.empty()) return nullptr;
  const std::optional<std::string> text = ReadText(path);
  const char* failure = nullptr;
  std::vector<Pair> pairs;
  if (!text) {
    failure = "could not fopen file";
  } else {
    std::size_t position = 0;
    for (;;) {
      const std::optional<double> x = NextNumber(*text, position);
      if (!x) break;
      const std::optional<double> y = NextNumber(*text, position);
      if (!y) break;
      pairs.push_back({*x, *y});
    }
    if (pairs.empty()) failure = "could not read a single line with more than 2 values from the table";
  }
  if (failure != nullptr) {
    host.Alert(failure);
    host.Alert("Error loading table");
    return nullptr;
  }
  return std::make_unique<LookupTable>(std::move(pairs));
}

double LookupTable::Lookup(double volts) const {
  if (pairs_.empty()) return 0.0;
  for (const Pair& pair : pairs_)
    if (pair.x < volts) return pair.y;
  return pairs_.back().y;
}

double LookupTable::Step(double value, Direction direction) const {
  if (pairs_.empty()) return value;
  const double largest = pairs_.front().y;
  const double smallest = pairs_.back().y;
  if (direction == Direction::Up) {
    if (value > largest) return value;
    if (value < smallest) return smallest;
    for (std::size_t c = 0; c < pairs_.size(); ++c)
      if (pairs_[c].y <= value) return c == 0 ? largest : pairs_[c - 1].y;
    return value;  // not a number
  }
  if (value > largest) return largest;
  if (value < smallest) return value;
  for (const Pair& pair : pairs_)
    if (pair.y < value) return pair.y;
  return smallest;
}
