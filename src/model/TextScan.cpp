/*
 * Trims white space by narrowing a view without copying, so the result lasts only as long as the
 * caller's characters; all-blank text gives an empty view.
 */
#include "model/TextScan.h"

namespace {
bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
}  // namespace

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
