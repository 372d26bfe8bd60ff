#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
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
