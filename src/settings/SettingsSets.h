#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "settings/SettingsRecord.h"

class HostPort;

// The interface's voltage ranges, stored in a settings file when it is saved; offline values by default.
struct InterfaceVoltageRanges {
  double adcVoltageRangeV = 10.0;
  double dacVoltageRangeV = 10.0;
};

// The main frame's two settings sets ("Set 1", "Set 2"), the index of the one in use, and the
// ring of undo snapshots of the current settings. Each operation is one menu command or button.
class SettingsSets {
 public:
  static constexpr int kSetCount = 2;
  static constexpr int kUndoSlots = 20;

  // acquisitionRunning tells whether any acquisition runs; selecting a set is refused meanwhile.
  explicit SettingsSets(HostPort& host, std::function<bool()> acquisitionRunning = {});

  // Preparation of the descriptors read from a file (tables, equations); ChannelDescriptor::Prepare when unset.
  void SetDescriptorPreparer(DescriptorPreparer prepare) {
    prepare_ = std::move(prepare);
    compile_ = {};
  }
  // The same preparation for a descriptor edited in a dialog.
  void PrepareDescriptor(ChannelDescriptor& descriptor) { descriptor.PrepareWith(prepare_, host_); }
  // Descriptors read from a file are prepared with these equations (an equation that does not compile alerts), and
  // so are those edited in the Settings dialog (where it is a message line).
  void SetEquationCompiler(EquationCompiler compile);
  // The Settings dialog's preparation of a descriptor it changed.
  void PrepareEditedDescriptor(ChannelDescriptor& descriptor);

  SettingsRecord& Current() { return sets_[currentIndex_]; }
  const SettingsRecord& Current() const { return sets_[currentIndex_]; }
  SettingsRecord& Set(int index) { return sets_[ClampedIndex(index)]; }
  const SettingsRecord& Set(int index) const { return sets_[ClampedIndex(index)]; }
  int CurrentIndex() const { return currentIndex_; }
  static std::string Title(int index);  // "Set 1", "Set 2"
  static const char* ProfileSection(int index);
  static const char* ProfileEntry(int index);

  // Start-up: reads the settings file named in each set's profile entry into that set (a failed read
  // keeps what was read, without a message of its own), then fills the undo ring from the current set.
  void ReadSetsAtStartup();
  // Copies the current settings into every undo slot.
  void FillUndoRing();
  // Bytes the working buffers must hold for the current settings: |initial buffer size| + 1.
  std::int64_t InitialBufferBytes() const;

  // False when nothing changed: the set is already current, the index is not 0 or 1, or an
  // acquisition runs. True means the view is to be redrawn.
  bool SelectSet(int index);

  void TakeUndoSnapshot();
  void Undo();
  void Redo();
  int UndoIndex() const { return undoIndex_; }
  const SettingsRecord& UndoSlot(int slot) const { return undoRing_[((slot % kUndoSlots) + kUndoSlots) % kUndoSlots]; }

  // "Load Settings" into the given set (the current one from the menu): confirmation, file choice,
  // a trial read, then the read into the set. True when the set was loaded; false for a target other than 0 or 1.
  bool LoadSettings(int target);
  // "Save Settings" of the given set. True only when the file was completely written and in place.
  bool SaveSettings(int target, const InterfaceVoltageRanges& ranges = {});

 private:
  static int ClampedIndex(int index) { return index == 1 ? 1 : 0; }

  HostPort& host_;
  std::function<bool()> acquisitionRunning_;
  DescriptorPreparer prepare_;
  EquationCompiler compile_;
  std::array<SettingsRecord, kSetCount> sets_;
  int currentIndex_ = 0;
  std::array<SettingsRecord, kUndoSlots> undoRing_;
  int undoIndex_ = 0;
};
