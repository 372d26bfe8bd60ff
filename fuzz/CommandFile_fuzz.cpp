// The command file reader and the syntax of the command strings it gives: no crash and no hang, the lines run
// together without their line ends, every character lies on a line of the file, and every command read is at least
// three characters long with an upper-case keyword and a leniently read number.
#include <algorithm>
#include <string_view>

#include "FuzzInput.h"
#include "app/control/CommandFile.h"
#include "app/control/CommandReader.h"
#include "app/control/ParsedCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CommandFile file;
  if (CommandFile::FromBytes(bytes, file) != CommandFile::Status::kRead) return 0;
  const std::string& text = file.Text();
  Require(text.find_first_of("\r\n") == std::string::npos, "no line end is left in the text");
  Require(text.size() <= size, "the text is no longer than the file");
  int previousLine = 1;
  for (std::size_t offset = 0; offset < text.size(); ++offset) {
    const int line = file.LineAt(offset);
    Require(line >= previousLine && line <= file.LineCount(), "characters lie on the file's lines in order");
    previousLine = line;
  }

  CommandReader reader(text);
  std::size_t commands = 0;
  while (const auto command = reader.Next()) {
    Require(++commands <= text.size(), "the reader ends");
    Require(command->size() >= CommandReader::kShortestCommand, "a command has at least three characters");
    Require(command->find(';') == std::string_view::npos, "a command holds no separator");
    const ParsedCommand parsed = ParsedCommand::From(*command);
    Require(!parsed.keyword.empty() && parsed.keyword.find(' ') == std::string::npos, "a keyword is one word");
    Require(!std::any_of(parsed.keyword.begin(), parsed.keyword.end(), [](char c) { return c >= 'a' && c <= 'z'; }),
            "a keyword is upper case");
    Require(parsed.Echo().rfind(parsed.keyword + " ", 0) == 0, "the echo starts with the keyword");
    static_cast<void>(parsed.Integer());
    static_cast<void>(parsed.Real());
  }
  return 0;
}
