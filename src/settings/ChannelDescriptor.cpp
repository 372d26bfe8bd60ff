#include "settings/ChannelDescriptor.h"

ChannelDescriptor ChannelDescriptor::DefaultForChannel(int index) {
  ChannelDescriptor descriptor;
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

void ChannelDescriptor::Prepare(HostPort&) {}

void ChannelDescriptor::PrepareWith(const DescriptorPreparer& prepare, HostPort& host) {
  if (prepare)
    prepare(*this, host);
  else
    Prepare(host);
}

void ChannelDescriptor::CopyStoredFields(const ChannelDescriptor& other) {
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

double ChannelDescriptor::LastValue() const {
  switch (sourceKind) {
    case kSourceValue:
      return value;
    case kSourceAdc:
    case kSourceEquation:
      return currentValue != 0.0 ? currentValue : defaultValue;
    default:
      return defaultValue;
  }
}
