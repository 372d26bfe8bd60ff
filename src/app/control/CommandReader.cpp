/*
 * Cuts one command out of the text by scanning to a separator and trimming the range; the result
 * is a view, so the text must outlive it.
 */
#include "app/control/CommandReader.h"

namespace {

bool EndsCommand(char c) { return c == ';' || c == '\r' || c == '\n'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<std::string_view> CommandReader::Next() {
  if (position_ >= text_.size()) return std::nullopt;
  std::size_t end = position_;
  while (end < text_.size() && !EndsCommand(text_[end])) ++end;
  std::size_t first = position_;
  std::size_t last = end;
  // Steps over the separator, so Rest() begins after it.
  position_ = end < text_.size() ? end + 1 : end;
  while (first < last && IsBlank(text_[first])) ++first;
  while (last > first && IsBlank(text_[last - 1])) --last;
  commandStart_ = first;
  if (last - first < kShortestCommand) return std::nullopt;
  return text_.substr(first, last - first);
}
