/*
 * Turns input readings into a word and runs the command strings whose trigger matches a bit that
 * changed. ReadChange compares with the previous readings, InputChanged with the last word
 * handled, and Poll does both in one go.
 */
#include "app/control/DigitalInputTriggers.h"

#include "acq/AdDaInterface.h"
#include "app/control/DigitalLines.h"
#include "settings/SettingsSets.h"

DigitalInputTriggers::DigitalInputTriggers(AdDaInterface& adda, const SettingsSets& settings, DigitalLines& lines,
                                           Parts parts)
    : adda_(adda), settings_(settings), lines_(lines), parts_(std::move(parts)) {}

void DigitalInputTriggers::Poll() {
  if (const auto word = ReadChange()) InputChanged(*word);
}

std::optional<std::uint16_t> DigitalInputTriggers::ReadChange() {
  if (!monitoring_) return std::nullopt;
  AdDaInterface::LineStates inputs{};
  adda_.ReadDigitalInput(inputs);
  // Comparing and storing form one step under the lock, so two polling threads do not both report
  // the same change.
  std::lock_guard lock(readingLock_);
  bool changed = false;
  std::uint16_t word = 0;
  for (int line = 0; line < kInputLines; ++line) {
    // Raw readings are compared, so going from 1 to 2 counts as a change although the word stays
    // the same.
    if (inputs[line] != readings_[line]) changed = true;
    readings_[line] = inputs[line];
    if (inputs[line] != 0) word = static_cast<std::uint16_t>(word | (1u << line));
  }
  if (!changed) return std::nullopt;
  return word;
}

void DigitalInputTriggers::InputChanged(std::uint16_t word) {
  // A copy: the strings that run may change the settings.
  const auto triggers = settings_.Current().commandTriggers;
  for (int bit = 0; bit < kWordBits; ++bit) {
    const unsigned mask = 1u << bit;
    // From 0101 to 0110 the differing bits are 0011: bit 0 went low, bit 1 high, and bit 2
    // triggers nothing.
    if (((word ^ lastWord_) & mask) == 0) continue;
    const bool high = (word & mask) != 0;
    for (int slot = 0; slot < static_cast<int>(triggers.size()); ++slot) {
      const auto& trigger = triggers[slot];
      if (trigger.onDigitalInput == 0 || trigger.digitalInputLine != bit) continue;
      if (high == (trigger.levelHigh != 0) && parts_.runSlot) parts_.runSlot(slot);
    }
  }
  lastWord_ = word;
  lines_.TakeInputWord(word);
  if (parts_.displayChanged) parts_.displayChanged();
}
