/*
 * Reads a command file into memory, checks its size and bytes, and joins its lines into one
 * string. Load does the file access and leaves the checks on content to FromBytes, which also
 * records the offset at which each line starts. LineAt searches those offsets to lead a position
 * in the joined string back to its line.
 */
#include "app/control/CommandFile.h"

#include <algorithm>
#include <filesystem>

#include "base/FileHandle.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Bytes from 0x80 up pass, so UTF-8 and 8-bit code pages are accepted. The parameter must be
// unsigned, or those bytes would compare as negative.
bool IsTextByte(unsigned char c) { return c >= 0x20 || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

}  // namespace

CommandFile::Status CommandFile::Load(const std::string& path, CommandFile& file) {
  std::error_code error;
  // The error_code overload reports a file system error as false instead of throwing.
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return Status::kCannotOpen;
  FileHandle stream(std::fopen(path.c_str(), "rb"));
  if (!stream) return Status::kCannotOpen;
  // The extra byte reveals a file that is too large: 1048576 bytes pass, while a read of 1048577
  // gives kTooLarge.
  std::string bytes(kMaxBytes + 1, '\0');
  const std::size_t read = std::fread(bytes.data(), 1, bytes.size(), stream.get());
  if (std::ferror(stream.get()) != 0) return Status::kCannotOpen;
  if (read > kMaxBytes) return Status::kTooLarge;
  bytes.resize(read);
  return FromBytes(bytes, file);
}

CommandFile::Status CommandFile::FromBytes(std::string_view bytes, CommandFile& file) {
  if (bytes.size() > kMaxBytes) return Status::kTooLarge;
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
  // All bytes are checked before file is touched, so a refused file leaves the previous contents
  // in place.
  if (!std::all_of(bytes.begin(), bytes.end(), [](char c) { return IsTextByte(static_cast<unsigned char>(c)); }))
    return Status::kNotText;
  file.text_.clear();
  file.text_.reserve(bytes.size());
  file.lineStarts_.assign(1, 0);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      // CR LF is one line end.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      // For "SW 1;", an empty line and "WAIT" the text is "SW 1;WAIT" and the starts are 0, 5, 5.
      file.lineStarts_.push_back(file.text_.size());
      continue;
    }
    file.text_.push_back(c);
  }
  return Status::kRead;
}

std::string CommandFile::Problem(Status status, const std::string& path) {
  switch (status) {
    case Status::kRead:
      return {};
    case Status::kCannotOpen:
      return "Batch file could not be opened";
    case Status::kNotText:
      return "Batch file is not a text file: " + path;
    case Status::kTooLarge:
      return "Batch file is too large: " + path + " (more than " + std::to_string(kMaxBytes) + " bytes)";
  }
  return {};
}

int CommandFile::LineAt(std::size_t offset) const {
  // Several line starts share an offset where lines are empty; the character belongs to the last of them.
  const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
  return static_cast<int>(after - lineStarts_.begin());
}
