/*
 * Puts a record edited in a dialog in place of a settings set. The Settings path keeps a copy of
 * the old record, overwrites the set, replays the channel count change and compares old with new
 * descriptors to find those to prepare again. Changes to the current set end with an undo
 * snapshot, taken after the other steps.
 */
#include "settings/SettingsEdits.h"

#include <vector>

#include "settings/SettingsSets.h"

namespace {

// The descriptors of a record in one list, channels first, then Bandwidth, Temperature, User Param 1 and 2.
std::vector<ChannelDescriptor*> Descriptors(SettingsRecord& record) {
  std::vector<ChannelDescriptor*> descriptors;
  for (ChannelDescriptor& channel : record.channelDescriptors) descriptors.push_back(&channel);
  for (ChannelDescriptor* parameter : {&record.bandwidth, &record.temperature, &record.userParam1, &record.userParam2})
    descriptors.push_back(parameter);
  return descriptors;
}

}  // namespace

bool SettingsEdits::ApplySettingsDialog(SettingsSets& sets, int set, const SettingsRecord& edited) {
  SettingsRecord& target = sets.Set(set);
  SettingsRecord before;
  before.CopyFrom(target);
  const int channelsBefore = target.numberOfChannels;
  const int activeBefore = target.activeChannel;
  target.CopyFrom(edited);
  // The old count and active channel go back in first, because SetNumberOfChannels picks a new
  // active channel only when the count grows from the stored one.
  target.numberOfChannels = channelsBefore;
  target.activeChannel = activeBefore;
  target.SetNumberOfChannels(edited.numberOfChannels);
  target.reopen = false;

  const std::vector<ChannelDescriptor*> now = Descriptors(target);
  const std::vector<ChannelDescriptor*> was = Descriptors(before);
  for (std::size_t i = 0; i < now.size(); ++i) {
    // Assignment leaves a descriptor's old table or equation in place, so a changed one must be
    // prepared again.
    if (!now[i]->SameStoredFields(*was[i])) sets.PrepareEditedDescriptor(*now[i]);
  }
  if (&target != &sets.Current()) return false;
  sets.TakeUndoSnapshot();
  return true;
}

void SettingsEdits::ApplyFlagsDialog(SettingsSets& sets, const SettingsRecord& edited) {
  SettingsRecord& current = sets.Current();
  current.CopyFrom(edited);
  if (current.showCapacitySubtractButton == 0) current.capacitySubtract = 0;
  sets.TakeUndoSnapshot();
}
