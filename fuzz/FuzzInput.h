#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "base/FileHandle.h"

// The fuzzer's bytes as a read-only stdio stream, which is how the readers get their files.
class MemoryStream {
 public:
  MemoryStream(const std::uint8_t* data, std::size_t size);
  std::FILE* get() const { return stream_.get(); }

 private:
  std::vector<char> bytes_;
  FileHandle stream_;
};

// The lines of a text file as the model-text readers see them: split at '\n', a trailing '\r' dropped.
std::vector<std::string> SplitLines(const std::uint8_t* data, std::size_t size);

// What write puts into a fresh stream; written receives what write returned.
std::string BytesWritten(const std::function<bool(std::FILE*)>& write, bool& written);

// A property every input must keep (a file read back after writing, say); a broken one is a finding.
void Require(bool holds, const char* property);

// The scripted host answering every question of a reader (yes/no boxes, choices) with one answer, so that
// a target can follow both the accepting and the refusing path.
class AnsweringHost : public FakeHost {
 public:
  explicit AnsweringHost(bool yes) : yes_(yes) {}

  bool Confirm(const std::string& text) override;
  bool AskYesNo(const std::string& caption, const std::string& text) override;
  int AskChoice(const std::string& caption, const std::string& text, const std::vector<std::string>& buttons,
                int defaultButton = 0) override;

 private:
  bool yes_;
};

// The round trip of a binary reader, for either answer to its questions: an input that reads is written, and
// what was written reads again and is written to the same bytes. read gives null when the input does not read.
template <typename T>
void RequireReadBack(const std::uint8_t* data, std::size_t size,
                     const std::function<std::unique_ptr<T>(std::FILE*, HostPort&)>& read,
                     const std::function<bool(const T&, std::FILE*, HostPort&)>& write) {
  for (const bool yes : {true, false}) {
    AnsweringHost host(yes);
    const auto written = [&](const T& record) {
      bool ok = false;
      std::string bytes = BytesWritten([&](std::FILE* stream) { return write(record, stream, host); }, ok);
      Require(ok, "what was read can be written");
      return bytes;
    };
    MemoryStream input(data, size);
    const std::unique_ptr<T> record = read(input.get(), host);
    if (!record) continue;
    const std::string saved = written(*record);
    MemoryStream savedInput(reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size());
    const std::unique_ptr<T> reread = read(savedInput.get(), host);
    Require(reread != nullptr, "what was written reads again");
    Require(written(*reread) == saved, "what was written reads back unchanged");
  }
}
