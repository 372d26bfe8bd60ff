/*
 * Builds a numeric field with its kind and limits for the inputs of the Settings and Flags
 * dialogs. Ranges that the settings file read also checks are repeated here by hand, so a change
 * on one side needs the same change on the other.
 */
#include "settings/SettingsFieldRules.h"

#include <limits>

namespace {

constexpr double kLargest = std::numeric_limits<double>::max();
// The bounds a settings file validates test pulses and gap-free times against.
constexpr int kFileLimit = 20000;

}  // namespace

// A file with a count outside 1..4 fails to load and SetNumberOfChannels refuses such a count, so
// these bounds must not be wider than theirs.
NumericField SettingsFieldRules::ChannelCount() { return NumericField::Integer(1, 4); }

NumericField SettingsFieldRules::AdcInput() { return NumericField::Integer(0, kHighestAdcInput); }

NumericField SettingsFieldRules::DacOutput() { return NumericField::Integer(0, kHighestDacOutput); }

NumericField SettingsFieldRules::AnyReal(int significantDigits) {
  return NumericField::Real(-kLargest, kLargest, significantDigits);
}

NumericField SettingsFieldRules::VoltageInputScale() { return NumericField::Real(-20.0, 20.0); }

// 0 is accepted here, but reading a settings file turns a stored 0 into 500000.
NumericField SettingsFieldRules::InitialBufferBytes() { return NumericField::Integer(0, 1000000000); }

NumericField SettingsFieldRules::HoldingIncrementMv() { return NumericField::Real(0.0, 1000.0); }

NumericField SettingsFieldRules::ParameterUpdateMs() { return NumericField::Integer(0, 60000); }

NumericField SettingsFieldRules::TestPulseSampleUs() { return NumericField::Integer(0, kFileLimit); }

NumericField SettingsFieldRules::TestPulseAmplitudeMv() { return NumericField::Integer(-kFileLimit, kFileLimit); }

NumericField SettingsFieldRules::TestPulseDurationMs() { return NumericField::Real(0.0, kFileLimit); }

// The file read puts no range on this value, so the lower bound of 0 is enforced only here.
NumericField SettingsFieldRules::ZapDurationS() { return NumericField::Real(0.0, kLargest); }

NumericField SettingsFieldRules::GapFreeSampleMs() { return NumericField::Real(0.0, kFileLimit); }

NumericField SettingsFieldRules::GapFreeWindowS() { return NumericField::Real(0.0, kFileLimit); }

NumericField SettingsFieldRules::ExtraSealTestS() { return NumericField::Real(0.0, 3600.0); }

NumericField SettingsFieldRules::SealTestMaxPulses() {
  return NumericField::Integer(0, std::numeric_limits<int>::max());
}

NumericField SettingsFieldRules::SoundF0Hz() { return NumericField::Real(0.0, 100000.0); }
