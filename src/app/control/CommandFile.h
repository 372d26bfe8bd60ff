#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A command file read whole with its carriage returns and line feeds dropped, so that its lines run together into
// one command string (commands in a file are separated by ';'). Where each line begins in that string is kept, so
// that a message can name the line of a command.
class CommandFile {
 public:
  // Far beyond any scripted experiment; a larger file is no command file.
  static constexpr std::size_t kMaxBytes = 1024 * 1024;

  enum class Status { kRead, kCannotOpen, kNotText, kTooLarge };

  // Reads a regular file (a device or a pipe would never end) of at most kMaxBytes.
  static Status Load(const std::string& path, CommandFile& file);
  // The file's bytes: text unless they hold a NUL or another control character than tab, carriage return, line
  // feed, vertical tab or form feed. A leading UTF-8 byte-order mark is dropped.
  static Status FromBytes(std::string_view bytes, CommandFile& file);
  // The message for a file that did not read; empty for kRead.
  static std::string Problem(Status status, const std::string& path);

  const std::string& Text() const { return text_; }
  // The line (from 1) that holds the character at offset of Text().
  int LineAt(std::size_t offset) const;
  int LineCount() const { return static_cast<int>(lineStarts_.size()); }

 private:
  std::string text_;
  std::vector<std::size_t> lineStarts_{0};
};
