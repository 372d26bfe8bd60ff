/*
 * Passes line states between callers and the AD/DA layer, keeping no copy, and works out which
 * buttons are shown and where.
 */
#include "app/control/DigitalLines.h"

#include <algorithm>

#include "acq/AdDaInterface.h"
#include "settings/SettingsSets.h"

bool DigitalLines::Shown() const { return settings_.Current().showDigitalOutButtons != 0; }

int DigitalLines::ShownButtons() const { return Shown() ? std::clamp<int>(adda_.DigitalLineCount(), 0, kButtons) : 0; }

DigitalLines::Place DigitalLines::ButtonPlace(int line) {
  const int row = line / kButtonsPerRow;
  const int column = line % kButtonsPerRow;
  return {column * kButtonPitch, kRowPitch * (row + 1)};
}

bool DigitalLines::IsHigh(int line) const { return adda_.LineState(line) != 0; }

bool DigitalLines::Toggle(int line) {
  SetLine(line, !IsHigh(line));
  // Read back rather than assumed, since the write may have been refused.
  return IsHigh(line);
}

bool DigitalLines::SetLine(int line, bool high) { return high ? adda_.SetDigIOHigh(line) : adda_.SetDigIOLow(line); }

bool DigitalLines::SetWord(std::uint64_t word) { return adda_.SetState(word); }

void DigitalLines::TakeInputWord(std::uint16_t word) {
  for (int line = 0; line < kButtons; ++line) adda_.OverwriteLineState(line, word & (1u << line));
}
