#pragma once

#include <string>
#include <string_view>

// One command split into its keyword (the text up to the first blank, in upper case) and its argument (the rest,
// trimmed; in upper case too, except for "WAIT" and "COMMENT", whose arguments keep their case). Numbers are read
// leniently: the leading number of the argument, 0 when there is none, whatever follows ignored.
struct ParsedCommand {
  std::string keyword;
  std::string argument;

  static ParsedCommand From(std::string_view command);

  // "WAIT" and "COMMENT" keep their argument as written and are echoed by themselves.
  bool KeepsCase() const { return keyword == "WAIT" || keyword == "COMMENT"; }
  bool HasArgument() const { return !argument.empty(); }
  int Integer() const;
  double Real() const;
  // The echo line: keyword, one blank, argument.
  std::string Echo() const { return keyword + " " + argument; }
};
