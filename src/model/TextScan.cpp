/*
 * Trims white space and reads a leading integer from string views; the trimmed results are views
 * into the caller's characters, which must outlive them.
 */
#include "model/TextScan.h"

#include <climits>

namespace {
bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
}  // namespace

int ReadLeadingInteger(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && IsWhite(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  long long value = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
    value = value * 10 + (text[at] - '0');
    // Holding the value at 2147483648 keeps long digit strings from overflowing long long, yet
    // lets -2147483648 through; without a minus sign it ends as 2147483647.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

std::string_view TrimFront(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && IsWhite(text[at])) ++at;
  return text.substr(at);
}

std::string_view TrimBoth(std::string_view text) {
  text = TrimFront(text);
  std::size_t end = text.size();
  while (end > 0 && IsWhite(text[end - 1])) --end;
  return text.substr(0, end);
}
