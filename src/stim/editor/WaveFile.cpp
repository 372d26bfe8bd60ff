/*
 * Turns text into a list of numbers, read either from a file in chunks or from bytes in memory.
 * Both ways feed one parser, a small state machine that takes one character at a time and writes
 * its points straight into the caller's WaveFile. A number is closed only when a later line or the
 * end of the input shows that it is complete, so Finish has to follow the last Feed. The first
 * failure stops the read, and a refusal by the parser leaves no points behind.
 */
#include "stim/editor/WaveFile.h"

#include <charconv>
#include <cmath>
#include <filesystem>

#include "base/FileHandle.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// One read takes 1 MiB, so a file of exactly kMaxBytes goes through in 128 full reads and an empty
// one.
constexpr std::size_t kChunkBytes = 1u << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The whole text as one finite number, with an optional sign.
bool ReadNumber(std::string_view text, double& value) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // std::from_chars takes a minus sign but no plus, so the sign is removed above. A second sign is
  // refused here, since "+-5" would otherwise read as -5.
  if (text.empty() || text.front() == '+' || text.front() == '-') return false;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must use up the whole text: "1.5x" stops at the x and is refused. from_chars also
  // reads "inf" and "nan", which the finite test turns away.
  if (result.ec != std::errc() || result.ptr != text.data() + text.size() || !std::isfinite(value)) return false;
  if (negative) value = -value;
  return true;
}

}  // namespace

// Takes the text piece by piece, so that a large file never has to be held whole. A number's text is collected
// until the line after it shows whether it continues there.
class WaveFile::Parser {
 public:
  explicit Parser(WaveFile& wave) : wave_(wave) {
    wave_.points_.clear();
    wave_.badLine_ = 0;
    wave_.badText_.clear();
  }

  Status Feed(std::string_view bytes) {
    for (const char c : bytes) {
      if (!Take(c)) return failure_;
    }
    return Status::kRead;
  }

  Status Finish() {
    // The last number has no line after it to close it, so it is closed here.
    if (!EndNumber()) return failure_;
    return wave_.points_.empty() ? Status::kNoPoint : Status::kRead;
  }

 private:
  enum class Place { kLineStart, kLeadingSpaces, kInLine };

  bool Take(char c) {
    // The LF of a CR LF pair is swallowed, so the pair counts as one line end. The flag is a
    // member, so this holds even when the two bytes fall into different chunks.
    if (c == '\n' && previousWasCarriageReturn_) {
      previousWasCarriageReturn_ = false;
      return true;
    }
    previousWasCarriageReturn_ = c == '\r';
    if (c == '\r' || c == '\n') return EndLine();
    switch (place_) {
      case Place::kLineStart:
        if (c == ' ') {
          place_ = Place::kLeadingSpaces;
          return true;
        }
        if (!EndNumber()) return false;
        return StartNumber(c);
      case Place::kLeadingSpaces:
        if (c == ' ') return true;
        place_ = Place::kInLine;
        // After a line "12", a line " 5" appends to it and gives 125, while " -5" closes the 12
        // and starts -5. After a blank line no number is open, so an indented line starts one as
        // well.
        if (c == '-' || !numberOpen_) {
          if (!EndNumber()) return false;
          return StartNumber(c);
        }
        return Append(c);
      case Place::kInLine:
        return Append(c);
    }
    return true;
  }

  bool EndLine() {
    ++line_;
    // A line of spaces only is blank: it ends the number before it.
    const bool blank = place_ != Place::kInLine;
    place_ = Place::kLineStart;
    if (blank) return EndNumber();
    return true;
  }

  bool StartNumber(char c) {
    numberOpen_ = true;
    // A number broken over several lines is reported with the line it began on.
    numberLine_ = line_;
    text_.clear();
    place_ = Place::kInLine;
    return Append(c);
  }

  bool Append(char c) {
    // The limit covers the joined text of a number's lines, spaces inside them included.
    if (text_.size() >= kMaxNumberLength) return Fail(Status::kNotANumber);
    text_.push_back(c);
    return true;
  }

  bool EndNumber() {
    if (!numberOpen_) return true;
    numberOpen_ = false;
    const std::string_view number = Trimmed(text_);
    // A line holding just a tab gets here as an open number without digits; it gives no point and
    // is no error.
    if (number.empty()) return true;
    double value = 0.0;
    if (!ReadNumber(number, value)) return Fail(Status::kNotANumber);
    if (wave_.points_.size() >= kMaxPoints) return Fail(Status::kTooManyPoints);
    wave_.points_.push_back(value);
    return true;
  }

  bool Fail(Status status) {
    failure_ = status;
    if (status == Status::kNotANumber) {
      wave_.badLine_ = numberLine_;
      wave_.badText_ = text_.substr(0, 32);
    }
    wave_.points_.clear();
    return false;
  }

  WaveFile& wave_;
  Place place_ = Place::kLineStart;
  bool previousWasCarriageReturn_ = false;
  bool numberOpen_ = false;
  std::string text_;
  int line_ = 1;
  int numberLine_ = 1;
  Status failure_ = Status::kRead;
};

WaveFile::Status WaveFile::Load(const std::string& path, WaveFile& wave) {
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return Status::kCannotOpen;
  // Binary mode hands over the line ends unchanged; the parser sorts out CR and LF itself.
  FileHandle stream(std::fopen(path.c_str(), "rb"));
  if (!stream) return Status::kCannotOpen;
  Parser parser(wave);
  std::string chunk(kChunkBytes, '\0');
  std::size_t total = 0;
  bool first = true;
  for (;;) {
    const std::size_t read = std::fread(chunk.data(), 1, chunk.size(), stream.get());
    if (std::ferror(stream.get()) != 0) return Status::kCannotOpen;
    total += read;
    if (total > kMaxBytes) {
      wave.points_.clear();
      return Status::kTooLarge;
    }
    std::string_view bytes(chunk.data(), read);
    if (first && bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
    first = false;
    const Status status = parser.Feed(bytes);
    if (status != Status::kRead) return status;
    // fread gives less than asked only at the end of the file or on an error, and the error is
    // ruled out above.
    if (read < chunk.size()) break;
  }
  return parser.Finish();
}

WaveFile::Status WaveFile::FromBytes(std::string_view bytes, WaveFile& wave) {
  // The parser comes before the size test because its constructor clears what an earlier read left
  // in wave.
  Parser parser(wave);
  if (bytes.size() > kMaxBytes) {
    wave.points_.clear();
    return Status::kTooLarge;
  }
  if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
  const Status status = parser.Feed(bytes);
  if (status != Status::kRead) return status;
  return parser.Finish();
}

std::string WaveFile::Problem(Status status) const {
  switch (status) {
    case Status::kRead:
      return {};
    case Status::kCannotOpen:
      return "could not open wave file for read";
    case Status::kNoPoint:
      return "less than 1 point read";
    case Status::kNotANumber:
      return "Line " + std::to_string(badLine_) + " of the wave file is no number: \"" + badText_ + "\"";
    case Status::kTooLarge:
      return "The wave file is larger than " + std::to_string(kMaxBytes / (1024 * 1024)) + " MB";
    case Status::kTooManyPoints:
      return "The wave file holds more than " + std::to_string(kMaxPoints) + " points";
  }
  return {};
}
