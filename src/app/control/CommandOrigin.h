#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "app/control/CommandFile.h"

// Where a command string came from, so that a stop can say where it happened.
struct CommandOrigin {
  std::string name;                 // "command string 3", or the command file's path
  std::optional<CommandFile> file;  // for the line of a command in a command file
  std::size_t offset = 0;           // of the text being processed within the file's text

  static CommandOrigin Slot(int slot) { return {"command string " + std::to_string(slot + 1), std::nullopt, 0}; }
};
