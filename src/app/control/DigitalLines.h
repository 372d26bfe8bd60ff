#pragma once

#include <cstdint>

class AdDaInterface;
class SettingsSets;

// The digital output lines as the front panel's check buttons show them and the commands "D" and "DO" set them:
// the states the AD/DA layer remembers for lines 0..15, the buttons to show and where, and the toggle of one line.
class DigitalLines {
 public:
  static constexpr int kButtons = 16;
  static constexpr int kButtonsPerRow = 6;
  // Pixels: the caption "Digital output", then the rows of buttons below it.
  static constexpr int kCaptionWidth = 100;
  static constexpr int kCaptionHeight = 20;
  static constexpr int kButtonWidth = 40;
  static constexpr int kButtonHeight = 20;
  static constexpr int kButtonPitch = 41;
  static constexpr int kRowPitch = 22;

  struct Place {
    int x = 0;
    int y = 0;
  };

  DigitalLines(AdDaInterface& adda, const SettingsSets& settings) : adda_(adda), settings_(settings) {}

  // The caption and the buttons are shown while the settings flag "Show digitial-out buttons" is on.
  bool Shown() const;
  // Buttons shown: as many as the interface has lines (at most 16) while shown, else none.
  int ShownButtons() const;
  // Where button k sits below the caption: lines 0-5 in the first row, 6-11 in the second, 12-15 in the third.
  static Place ButtonPlace(int line);

  bool IsHigh(int line) const;
  // A click on button k: the line written with the negation of its state. The state afterwards (unchanged when the
  // interface refused the write).
  bool Toggle(int line);
  // "D": one line; "DO": the word of up to 64 lines (bit i for line i).
  bool SetLine(int line, bool high);
  bool SetWord(std::uint64_t word);
  // A change of the monitored digital inputs: lines 0..15 take the weights of the word's bits (4 for line 2).
  void TakeInputWord(std::uint16_t word);

 private:
  AdDaInterface& adda_;
  const SettingsSets& settings_;
};
