#pragma once

#include <array>
#include <string>

#include "base/NumericField.h"

class Model;
class ModelEditGuard;
class SettingsSets;

// The switches and fields of the simulated cell beside the state diagram: two switches of the model and
// nine values of the current settings set, in the order they are laid out.
class SimulatedCellControls {
 public:
  enum Control {
    UseChannelCurrent,
    UseGatingCurrent,
    NumberOfChannels,
    Stochastic,
    IncludeCircuit,
    Cm,
    Rs,
    LeakFunction,
    Accuracy,
    MaxIterations,
    StimulusFilterTau,
    kCount
  };
  struct Description {
    const char* label;
    const char* unit;  // shown after the box; empty for none
    bool checkBox;
    NumericField field;  // for the edit boxes
  };

  static const std::array<Description, kCount>& Descriptions();
  // The two switches of the model itself, which the text window covers.
  static bool IsModelSwitch(int control) { return control == UseChannelCurrent || control == UseGatingCurrent; }

  SimulatedCellControls(Model& model, SettingsSets& settings, const ModelEditGuard& guard);

  double Value(int control) const;
  std::string Text(int control) const;
  // False when the value was refused (while a recording runs); the control then shows the value again.
  bool SetValue(int control, double value);
  bool SetText(int control, const std::string& text);

 private:
  Model& model_;
  SettingsSets& settings_;  // the current set, whichever it is
  const ModelEditGuard& guard_;
};
