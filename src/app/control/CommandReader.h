#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// Takes the commands of a command string one at a time. A command ends at ';', a carriage return, a line feed or
// the end of the text and is trimmed of blanks; one of fewer than 3 characters (an empty one between two ';', say)
// ends the string, so the reader then gives none.
class CommandReader {
 public:
  static constexpr std::size_t kShortestCommand = 3;

  explicit CommandReader(std::string_view text) : text_(text) {}

  // The next command, trimmed; none at the end of the text or at a command too short to be one.
  std::optional<std::string_view> Next();
  // Where the text after the command last taken starts.
  std::size_t Position() const { return position_; }
  // The text after the command last taken.
  std::string_view Rest() const { return text_.substr(position_); }
  // Where the command last taken starts in the text (its first character after the blanks).
  std::size_t CommandStart() const { return commandStart_; }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
  std::size_t commandStart_ = 0;
};
