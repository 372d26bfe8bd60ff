/*
 * Splits a command line at its first space or tab after trimming both ends, and leaves reading a
 * number to the caller, who picks Integer or Real.
 */
#include "app/control/ParsedCommand.h"

#include "base/NumberFormat.h"
#include "base/TextCase.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

ParsedCommand ParsedCommand::From(std::string_view command) {
  command = Trimmed(command);
  std::size_t blank = 0;
  while (blank < command.size() && !IsBlank(command[blank])) ++blank;
  ParsedCommand parsed;
  parsed.keyword = UpperCase(command.substr(0, blank));
  const std::string_view argument = Trimmed(command.substr(blank));
  // The keyword has to be set first, because KeepsCase looks at it: "wait Hello" gives "WAIT" and
  // "Hello", "hold abc" gives "HOLD" and "ABC".
  parsed.argument = parsed.KeepsCase() ? std::string(argument) : UpperCase(argument);
  return parsed;
}

int ParsedCommand::Integer() const { return ReadLeadingInteger(argument); }

double ParsedCommand::Real() const { return ParseDecimal(argument); }
