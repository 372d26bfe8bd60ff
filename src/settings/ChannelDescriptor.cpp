/*
 * Works out the value of a channel or parameter from one of several sources: a fixed value, a
 * voltage put through a lookup table, an equation of a voltage, or the default. Prepare() must run
 * first, as it loads the table or compiles the equation that CurrentValue() then uses.
 * CurrentValue() remembers its result, which LastValue() can return without a new reading.
 */
#include "settings/ChannelDescriptor.h"

#include <cmath>

#include "base/HostPort.h"

ChannelDescriptor::~ChannelDescriptor() = default;

ChannelDescriptor ChannelDescriptor::DefaultForChannel(int index) {
  ChannelDescriptor descriptor;
  // Each channel takes a pair of neighbouring numbers: index 0 gives 0 and 1, index 1 gives 2 and
  // 3.
  descriptor.adc = 2 * index;
  descriptor.sourceAdc = 2 * index + 1;
  if (index == 0) {
    descriptor.value = 1e9;
    descriptor.defaultValue = 1e9;
  }
  return descriptor;
}

ChannelDescriptor ChannelDescriptor::DefaultForParameter(const std::string& unit) {
  ChannelDescriptor descriptor;
  descriptor.unit = unit;
  descriptor.adc = 0;
  descriptor.sourceAdc = 2;
  return descriptor;
}

void ChannelDescriptor::Prepare(HostPort& host, const EquationCompiler& compile, EquationFailure report) {
  table_.reset();
  // Without its table this source cannot work, so the descriptor itself is switched to the default
  // value.
  if (sourceKind == kSourceAdc && !LoadTable(host)) sourceKind = kSourceDefault;
  // For a fixed value the table is optional and serves Step(), so a failed load is ignored.
  if (sourceKind == kSourceValue) LoadTable(host);
  // A failed compilation is reported only if there was a compiler to try; an empty one ends here
  // silently.
  if (sourceKind != kSourceEquation || CompileEquation(compile, host) || !compile) return;
  constexpr const char* kFailure = "ERROR IN FUNCTION STRING";
  if (report == EquationFailure::kMessageLine)
    host.WriteLine(kFailure);
  else
    host.Alert(kFailure);
}

void ChannelDescriptor::PrepareWith(const DescriptorPreparer& prepare, HostPort& host) {
  if (prepare)
    prepare(*this, host);
  else
    Prepare(host);
}

bool ChannelDescriptor::LoadTable(HostPort& host) {
  table_ = LookupTable::Load(tableOrEquation, host);
  return table_ != nullptr;
}

bool ChannelDescriptor::CompileEquation(const EquationCompiler& compile, HostPort& host) {
  // An empty compiler also clears the equation of an earlier call.
  equation_ = compile ? compile(tableOrEquation, host) : nullptr;
  return equation_ != nullptr;
}

double ChannelDescriptor::CurrentValue(const AdcVoltageReader& readVolts) {
  double result = defaultValue;
  switch (sourceKind) {
    case kSourceValue:
      result = value;
      break;
    case kSourceAdc: {
      const double volts = readVolts ? readVolts(sourceAdc) : 0.0;
      result = table_ ? table_->Lookup(volts) : 0.0;
      break;
    }
    case kSourceEquation: {
      // Returns before currentValue is set, so the last remembered result stays.
      if (!equation_) return defaultValue;
      const double volts = readVolts ? readVolts(sourceAdc) : 0.0;
      result = equation_->ValueAt(volts);
      // A result such as the infinity from a division by zero is dropped, and the last remembered
      // value is used again.
      if (!std::isfinite(result)) return currentValue;
      break;
    }
    default:
      break;
  }
  currentValue = result;
  return result;
}

double ChannelDescriptor::Step(double from, LookupTable::Direction direction) const {
  return table_ ? table_->Step(from, direction) : from;
}

void ChannelDescriptor::CopyStoredFields(const ChannelDescriptor& other) {
  // The loaded table, the compiled equation and currentValue are not copied, so Prepare() has to
  // run again before a new table or equation takes effect.
  name = other.name;
  enabled = other.enabled;
  adc = other.adc;
  unit = other.unit;
  value = other.value;
  defaultValue = other.defaultValue;
  sourceKind = other.sourceKind;
  sourceAdc = other.sourceAdc;
  tableOrEquation = other.tableOrEquation;
}

bool ChannelDescriptor::SameStoredFields(const ChannelDescriptor& other) const {
  // Compares the same fields that CopyStoredFields() copies; a field added to one belongs in the
  // other. Numbers must match exactly.
  return name == other.name && enabled == other.enabled && adc == other.adc && unit == other.unit &&
         value == other.value && defaultValue == other.defaultValue && sourceKind == other.sourceKind &&
         sourceAdc == other.sourceAdc && tableOrEquation == other.tableOrEquation;
}

double ChannelDescriptor::LastValue() const {
  switch (sourceKind) {
    case kSourceValue:
      return value;
    case kSourceAdc:
    case kSourceEquation:
      // A currentValue of 0 counts as nothing computed yet and gives the default.
      return currentValue != 0.0 ? currentValue : defaultValue;
    default:
      return defaultValue;
  }
}
