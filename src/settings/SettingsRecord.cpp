#include "settings/SettingsRecord.h"

#include <algorithm>

SettingsRecord::SettingsRecord() {
  for (int i = 0; i < kChannelDescriptors; ++i) channelDescriptors[i] = ChannelDescriptor::DefaultForChannel(i);
  displayGain.fill(1.0);
  displayOffset.fill(0.0);
  timeOffsetFraction.fill(0.0);
  timeWindowFraction.fill(1.0);
  channelHeightFractions.fill(0.0625);
}

void SettingsRecord::SetDefaults() { CopyFrom(SettingsRecord()); }

void SettingsRecord::CopyFrom(const SettingsRecord& other) {
  if (this != &other) *this = other;
}

bool SettingsRecord::ReadFromFile(std::FILE*, const std::string& path, HostPort&, const DescriptorPreparer&) {
  fileName = path;
  return false;
}

bool SettingsRecord::WriteToFile(std::FILE*, double, double) const { return false; }

bool SettingsRecord::SetActiveChannel(int index) {
  if (index < 0 || index >= numberOfChannels) return false;
  activeChannel = index;
  if (numberOfChannels > 1) preferredActiveChannel = index;
  return true;
}

bool SettingsRecord::SetNumberOfChannels(int count) {
  if (count < 1 || count > 4) return false;
  const bool grew = count > numberOfChannels;
  numberOfChannels = count;
  if (grew) activeChannel = preferredActiveChannel;
  return true;
}

void SettingsRecord::ScaleDisplayGain(int channelIndex, double factor) {
  const int index = std::clamp(channelIndex, 0, 3);
  displayGain[index] *= factor;
  displayOffset[index] *= factor;
}
