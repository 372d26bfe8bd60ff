/*
 * Lets the fuzz targets run stdio readers and writers wholly in memory: input bytes become a
 * stream or lines, and a writer's output comes back as a string. A stream that cannot be opened
 * and a broken property both end in abort, which the fuzzer records as a crash.
 */
#include "FuzzInput.h"

#include <cstdlib>

MemoryStream::MemoryStream(const std::uint8_t* data, std::size_t size)
    : bytes_(data, data + size), stream_(fmemopen(bytes_.data(), bytes_.size(), "rb")) {
  if (!stream_) std::abort();
}

// "a\r\n\nb\n" gives "a", "" and "b": blank lines are kept, but a final line end adds none.
std::vector<std::string> SplitLines(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> lines;
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

std::string BytesWritten(const std::function<bool(std::FILE*)>& write, bool& written) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* stream = open_memstream(&buffer, &size);
  if (stream == nullptr) std::abort();
  written = write(stream);
  // Closing flushes the stream and settles buffer and size, so both are read only afterwards. The
  // buffer is the caller's to free.
  std::fclose(stream);
  std::string bytes(buffer, size);
  std::free(buffer);
  return bytes;
}

void Require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "fuzz property broken: %s\n", property);
  std::abort();
}

bool AnsweringHost::Confirm(const std::string& text) {
  FakeHost::Confirm(text);
  return yes_;
}

bool AnsweringHost::AskYesNo(const std::string& caption, const std::string& text) {
  FakeHost::AskYesNo(caption, text);
  return yes_;
}

int AnsweringHost::AskChoice(const std::string& caption, const std::string& text,
                             const std::vector<std::string>& buttons, int defaultButton) {
  FakeHost::AskChoice(caption, text, buttons, defaultButton);
  return yes_ ? 0 : -1;
}
