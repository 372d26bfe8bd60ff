#pragma once

#include <functional>
#include <string>

class ChannelDescriptor;
class HostPort;

// Prepares one descriptor after it was read; lets a layer above the settings supply the preparation.
using DescriptorPreparer = std::function<void(ChannelDescriptor& descriptor, HostPort& host)>;

// How the current value of a channel gain or an auxiliary reading is obtained. The stored fields are
// written to the settings file in declaration order. The prepared state (current value, and the loaded
// table and compiled equation once descriptors are prepared) is never stored and never copied: a copy
// takes the stored fields only and keeps its own prepared state.
class ChannelDescriptor {
 public:
  enum SourceKind { kSourceDefault = 0, kSourceValue = 1, kSourceAdc = 2, kSourceEquation = 3 };

  ChannelDescriptor() = default;
  ChannelDescriptor(const ChannelDescriptor& other) { CopyStoredFields(other); }
  ChannelDescriptor& operator=(const ChannelDescriptor& other) {
    if (this != &other) CopyStoredFields(other);
    return *this;
  }

  // Descriptors of the record's defaults.
  static ChannelDescriptor DefaultForChannel(int index);  // index 0..15
  static ChannelDescriptor DefaultForParameter(const std::string& unit);

  // Loads the table or compiles the equation named by the stored fields. Called for every descriptor
  // just read from a settings file; does nothing yet.
  void Prepare(HostPort& host);
  // The given preparation, or Prepare when it is empty.
  void PrepareWith(const DescriptorPreparer& prepare, HostPort& host);

  // The value as the settings give it without a new telegraph reading: the Default or Value field for those
  // kinds; for "ADC" and "Eqn." the result of the last evaluation, or the default before there was one.
  double LastValue() const;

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
};
