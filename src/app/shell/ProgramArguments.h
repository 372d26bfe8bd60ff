#pragma once

#include <string>
#include <vector>

// The command line of the application, read before the toolkit starts: help and version are printed without
// opening a display, and a mistyped option is refused instead of being taken for a data file. The toolkit's
// own options (-platform NAME, -style NAME, -reverse, ...) are let through for it to take.
struct ProgramArguments {
  enum class Action { Start, Help, Version, UsageError };

  Action action = Action::Start;
  std::string dataFile;  // empty: none given
  std::string error;     // for UsageError

  // The arguments after the program name.
  static ProgramArguments Parse(const std::vector<std::string>& arguments);
  static std::string Usage();
  static std::string VersionLine(const std::string& version);
};
