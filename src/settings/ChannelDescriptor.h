#pragma once

#include <functional>
#include <memory>
#include <string>

#include "settings/DescriptorEquation.h"
#include "settings/LookupTable.h"

class ChannelDescriptor;
class HostPort;

// Prepares one descriptor after it was read; lets a layer above the settings supply the preparation (the
// application's prepares with the function parser's equations).
using DescriptorPreparer = std::function<void(ChannelDescriptor& descriptor, HostPort& host)>;
// Volts at an ADC input from one reading; 0 without an interface.
using AdcVoltageReader = std::function<double(int adcInput)>;

// How the current value of a channel gain or an auxiliary reading is obtained: the default, the value field, or a
// telegraph voltage read on an ADC input and mapped through a lookup table or an equation. The stored fields are
// written to the settings file in declaration order. The prepared state (current value, loaded table, compiled
// equation) is never stored and never copied: a copy takes the stored fields only and keeps its own prepared state.
class ChannelDescriptor {
 public:
  enum SourceKind { kSourceDefault = 0, kSourceValue = 1, kSourceAdc = 2, kSourceEquation = 3 };
  // Where an equation that does not compile is reported: a file read alerts, the Settings dialog writes a line.
  enum class EquationFailure { kAlert, kMessageLine };

  ChannelDescriptor() = default;
  ~ChannelDescriptor();
  ChannelDescriptor(const ChannelDescriptor& other) { CopyStoredFields(other); }
  ChannelDescriptor& operator=(const ChannelDescriptor& other) {
    if (this != &other) CopyStoredFields(other);
    return *this;
  }

  // Descriptors of the record's defaults.
  static ChannelDescriptor DefaultForChannel(int index);  // index 0..15
  static ChannelDescriptor DefaultForParameter(const std::string& unit);

  // After the descriptor was read from a settings file or edited: drops the table; kind "ADC" loads the table
  // named by the text and becomes "Default" when that fails; kind "Value" loads it too (a failure shows its
  // messages and changes nothing else); kind "Eqn." compiles the text with compile, and a text that does not
  // compile shows "ERROR IN FUNCTION STRING" (an alert, or a message line) and leaves no equation. Without a
  // compiler an "Eqn." descriptor keeps no equation and evaluates to its default.
  void Prepare(HostPort& host, const EquationCompiler& compile = {}, EquationFailure report = EquationFailure::kAlert);
  // The given preparation, or Prepare without a compiler when it is empty.
  void PrepareWith(const DescriptorPreparer& prepare, HostPort& host);
  // The table named by the text in place of the loaded one (none when it cannot be loaded; its messages shown).
  bool LoadTable(HostPort& host);
  // The equation compiled from the text in place of any earlier one; false (no equation, no message) when the
  // text does not compile or there is no compiler. The caller reports the failure its own way.
  bool CompileEquation(const EquationCompiler& compile, HostPort& host);

  // Evaluates the source and keeps the result as the current value: the default; the value field for "Value";
  // for "ADC" the voltage at the source ADC looked up in the table; for "Eqn." the equation at that voltage. An
  // "Eqn." descriptor without an equation gives its default and keeps its current value; an equation whose result
  // is not a finite number keeps the current value and gives it.
  double CurrentValue(const AdcVoltageReader& readVolts);
  // The neighbouring table value of value (LookupTable::Step); value itself without a table.
  double Step(double value, LookupTable::Direction direction) const;

  // The value as the settings give it without a new telegraph reading: the Default or Value field for those
  // kinds; for "ADC" and "Eqn." the result of the last evaluation, or the default before there was one.
  double LastValue() const;

  // The fields a settings file stores are equal (the prepared state is not compared).
  bool SameStoredFields(const ChannelDescriptor& other) const;

  const LookupTable* Table() const { return table_.get(); }
  bool HasEquation() const { return equation_ != nullptr; }

  // --- stored fields, in file order
  std::string name;  // label, not edited by the dialogs
  int enabled = 0;   // auxiliary parameters: the check box in front of the row
  int adc = 0;       // recorded channels: the ADC input recorded for this channel
  std::string unit = "A";
  double value = 1.0;         // used by source kind "Value"
  double defaultValue = 1.0;  // used by source kind "Default"
  int sourceKind = kSourceDefault;
  int sourceAdc = 0;            // ADC input read for kinds "ADC" and "Eqn."
  std::string tableOrEquation;  // kind "ADC": table file path; kind "Eqn.": equation text

  // --- prepared state, in memory only
  double currentValue = 0.0;  // result of the last evaluation

 private:
  void CopyStoredFields(const ChannelDescriptor& other);

  std::unique_ptr<LookupTable> table_;
  std::unique_ptr<DescriptorEquation> equation_;
};
