#pragma once

#include <cstdio>
#include <string>

// The usage texts of quarbel-tool: of every command, or of one ("quarbel-tool COMMAND --help").
void PrintUsage(std::FILE* out);
// False for a name that is no command.
bool PrintCommandUsage(const std::string& command, std::FILE* out);
bool IsCommand(const std::string& command);
