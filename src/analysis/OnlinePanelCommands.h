#pragma once

#include <functional>

class SettingsRecord;

// The online panel beside the plot: its fields and buttons change the current settings, and the plot is drawn
// again from them.
class OnlinePanelCommands {
 public:
  using SettingsSource = std::function<SettingsRecord*()>;

  explicit OnlinePanelCommands(SettingsSource settings) : settings_(std::move(settings)) {}

  void SetXSegmentOffset(int offset);  // "offs. rel x"
  void SetYSegmentOffset(int offset);  // "offs. rel y"
  void SetInvertY(bool on);            // "Invert y"
  void SetXValue(int choice);          // list "X"
  void SetYValue(int choice);          // list "Y"
  void SetMultiplier(double multiplier);
  void SetOffset(double offset);
  void ScaleMultiplier(double factor);  // "+" x 2, "-" / 2
  void ShiftOffset(double delta);       // "^" + 0.1, "v" - 0.1
  void ResetZoom();                     // "Reset": multiplier 1, offset 0

 private:
  SettingsSource settings_;
};
