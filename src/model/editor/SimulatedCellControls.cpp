/*
 * Maps control numbers to two switches of the model and to fields of the current settings set, so
 * that a window can drive the controls by number. Descriptions supplies label, unit and limits;
 * Value and Text read, and SetValue and SetText write once the guard agrees. The settings set is
 * fetched anew in each call, so after a switch to another set the next call works on that one.
 * LeakFunction is the one control that holds text and goes through Text and SetText.
 */
#include "model/editor/SimulatedCellControls.h"

#include <cmath>
#include <limits>

#include "model/Model.h"
#include "model/ModelEditGuard.h"
#include "settings/SettingsSets.h"

namespace {

constexpr double kLargest = 1e18;

// Rounds to the nearest integer, so 2.9999 becomes 3 where a plain cast would give 2. The result
// fits an int because SetValue has already clamped the value to the limits of an integer field.
int Whole(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

const std::array<SimulatedCellControls::Description, SimulatedCellControls::kCount>&
SimulatedCellControls::Descriptions() {
  // The rows must stand in the order of enum Control, because SetValue picks its limits by control
  // number. A control added to the enum needs its row at the same position. The array is built
  // once, on the first call, and the returned reference stays valid afterwards.
  static const std::array<Description, kCount> descriptions = {{
      {"Use channel current", "", true, NumericField::Integer(0, 1)},
      {"Use transporter/gating current", "", true, NumericField::Integer(0, 1)},
      {"No. Channels", "", false, NumericField::Integer(0, std::numeric_limits<int>::max())},
      {"Stochastic (else: deterministic)", "", true, NumericField::Integer(0, 1)},
      {"Include Rs/Cm/Leak", "", true, NumericField::Integer(0, 1)},
      {"CM", "pF", false, NumericField::Real(0.0, kLargest)},
      {"RS", "MOhm", false, NumericField::Real(0.0, kLargest)},
      {"Leak Function", "", false, NumericField::Text()},
      {"Accuracy integration", "", false, NumericField::Real(0.0, kLargest)},
      {"Max n iterations", "", false, NumericField::Integer(0, 1000000000)},
      {"tau stimulus filter", "\xC2\xB5s", false, NumericField::Real(0.0, kLargest)},
  }};
  return descriptions;
}

SimulatedCellControls::SimulatedCellControls(Model& model, SettingsSets& settings, const ModelEditGuard& guard)
    : model_(model), settings_(settings), guard_(guard) {}

double SimulatedCellControls::Value(int control) const {
  const SettingsRecord& s = settings_.Current();
  switch (control) {
    case UseChannelCurrent:
      return model_.UseChannelCurrent() ? 1 : 0;
    case UseGatingCurrent:
      return model_.CalculateCurrentFunction() ? 1 : 0;
    case NumberOfChannels:
      return s.modelNumberOfChannels;
    case Stochastic:
      // Flags kept as integers in the settings are reduced to 0 or 1, so any nonzero number reads
      // as a ticked box.
      return s.modelStochastic != 0 ? 1 : 0;
    case IncludeCircuit:
      return s.modelIncludesRsCmLeak != 0 ? 1 : 0;
    case Cm:
      return s.modelCmPf;
    case Rs:
      return s.modelRsMOhm;
    case Accuracy:
      return s.modelErrorTolerance;
    case MaxIterations:
      return s.modelMaxIterations;
    case StimulusFilterTau:
      return s.modelStimulusFilterTauUs;
    // Reached for LeakFunction, whose content is a text, and for numbers outside the enum.
    default:
      return 0.0;
  }
}

std::string SimulatedCellControls::Text(int control) const {
  return control == LeakFunction ? settings_.Current().modelLeakFunction : std::string();
}

bool SimulatedCellControls::SetValue(int control, double value) {
  // A recording on the simulated cell reads all of these while it runs.
  if (control < 0 || control >= kCount || !guard_.Allows()) return false;
  SettingsRecord& s = settings_.Current();
  // Clamping comes before the switch, so every case stores a value within the limits of its row;
  // an RS of -5 is stored as 0. The method still returns true then, so a caller that wants to show
  // the stored number has to read Value again.
  value = Descriptions()[static_cast<std::size_t>(control)].field.Clamp(value);
  switch (control) {
    case UseChannelCurrent:
      model_.SetUseChannelCurrent(value != 0);
      return true;
    case UseGatingCurrent:
      model_.SetCalculateCurrentFunction(value != 0);
      return true;
    case NumberOfChannels:
      s.modelNumberOfChannels = Whole(value);
      return true;
    case Stochastic:
      s.modelStochastic = value != 0 ? 1 : 0;
      return true;
    case IncludeCircuit:
      s.modelIncludesRsCmLeak = value != 0 ? 1 : 0;
      return true;
    case Cm:
      s.modelCmPf = value;
      return true;
    case Rs:
      s.modelRsMOhm = value;
      return true;
    case Accuracy:
      s.modelErrorTolerance = value;
      return true;
    case MaxIterations:
      s.modelMaxIterations = Whole(value);
      return true;
    case StimulusFilterTau:
      s.modelStimulusFilterTauUs = value;
      return true;
    default:
      // LeakFunction passes the range test but ends here, since a number cannot set it.
      return false;
  }
}

bool SimulatedCellControls::SetText(int control, const std::string& text) {
  if (control != LeakFunction || !guard_.Allows()) return false;
  // The text is stored as entered; nothing is parsed at this point.
  settings_.Current().modelLeakFunction = text;
  return true;
}
