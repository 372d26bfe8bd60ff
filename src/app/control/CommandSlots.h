#pragma once

#include <array>
#include <string>

#include "settings/SettingsRecord.h"

// What the command-strings dialog edits: the twelve command strings of the settings with their digital-input
// triggers (slots 0..9 shown, 10 and 11 kept as they are). Only these go back into the settings on "OK", so that
// whatever changed in the settings while the dialog was open stays.
struct CommandSlots {
  static constexpr int kSlots = SettingsRecord::kCommandSlots;
  static constexpr int kEditedSlots = 10;

  std::array<std::string, kSlots> strings;
  std::array<SettingsRecord::CommandTrigger, kSlots> triggers;

  static CommandSlots From(const SettingsRecord& settings) {
    return {settings.commandStrings, settings.commandTriggers};
  }
  void ApplyTo(SettingsRecord& settings) const {
    settings.commandStrings = strings;
    settings.commandTriggers = triggers;
  }
};
