/*
 * Moves the settings sets between memory, settings files and a ring of snapshots. Loading and
 * saving both end by writing the file's path to the set's profile entry, and the next start reads
 * the files named there. One ring with one index serves both sets: snapshots are taken from the
 * current set, and undo and redo copy into it.
 */
#include "settings/SettingsSets.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "base/AtomicFileWriter.h"
#include "base/FileHandle.h"
#include "base/HostPort.h"

namespace {

constexpr std::size_t kMinimumProfilePathLength = 4;
constexpr const char* kSettingsFilter = "Settings files (*.set);;All files (*)";

bool IsExistingFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

SettingsSets::SettingsSets(HostPort& host, std::function<bool()> acquisitionRunning)
    : host_(host), acquisitionRunning_(std::move(acquisitionRunning)) {}

std::string SettingsSets::Title(int index) { return "Set " + std::to_string(ClampedIndex(index) + 1); }

// The strings are stored keys, written after a load or save and looked up at start-up; changing a
// letter would lose the path kept under the old key.
const char* SettingsSets::ProfileSection(int index) {
  return ClampedIndex(index) == 0 ? "SettingsSecion" : "Settings2Secion";
}

const char* SettingsSets::ProfileEntry(int index) {
  return ClampedIndex(index) == 0 ? "SettingsItem" : "Settings2Item";
}

void SettingsSets::ReadSetsAtStartup() {
  for (int index = 0; index < kSetCount; ++index) {
    const std::string path = host_.ProfileString(ProfileSection(index), ProfileEntry(index));
    if (path.size() < kMinimumProfilePathLength || !IsExistingFile(path)) continue;
    FileHandle stream(std::fopen(path.c_str(), "rb"));
    if (!stream) continue;
    sets_[index].ReadFromFile(stream.get(), path, host_, prepare_);
  }
  // Filled after the reads, so that an Undo before the first snapshot gives the settings just
  // read.
  FillUndoRing();
}

void SettingsSets::FillUndoRing() {
  for (auto& slot : undoRing_) slot.CopyFrom(Current());
}

std::int64_t SettingsSets::InitialBufferBytes() const {
  // Widened before the sign is changed, since the lowest int has no positive counterpart in 32
  // bits; -100 gives 101.
  const std::int64_t size = Current().initialBufferSizeBytes;
  return (size < 0 ? -size : size) + 1;
}

bool SettingsSets::SelectSet(int index) {
  if (index < 0 || index >= kSetCount || index == currentIndex_) return false;
  // Calling an empty function would throw, so it is tested first and counts as no acquisition.
  if (acquisitionRunning_ && acquisitionRunning_()) return false;
  currentIndex_ = index;
  return true;
}

void SettingsSets::SetEquationCompiler(EquationCompiler compile) {
  compile_ = std::move(compile);
  prepare_ = [compile = compile_](ChannelDescriptor& descriptor, HostPort& host) { descriptor.Prepare(host, compile); };
}

void SettingsSets::PrepareEditedDescriptor(ChannelDescriptor& descriptor) {
  // With a compiler, or with nothing set, a failing equation becomes a message line; a preparer
  // set through SetDescriptorPreparer, which clears the compiler, does the work itself.
  if (compile_ || !prepare_)
    descriptor.Prepare(host_, compile_, ChannelDescriptor::EquationFailure::kMessageLine);
  else
    descriptor.PrepareWith(prepare_, host_);
}

void SettingsSets::TakeUndoSnapshot() {
  SettingsRecord& current = Current();
  // With 2 channels, an active channel of 2 becomes 1, in the current settings as well as in the
  // snapshot.
  if (current.activeChannel >= current.numberOfChannels) current.activeChannel = current.numberOfChannels - 1;
  undoIndex_ = (undoIndex_ + 1) % kUndoSlots;
  undoRing_[undoIndex_].CopyFrom(current);
}

void SettingsSets::Undo() {
  // The slot at the index holds the snapshot last taken or restored, so Undo goes to the one
  // before it and overwrites any change made since. Adding 19 instead of subtracting 1 avoids a
  // negative remainder: index 0 goes to 19.
  undoIndex_ = (undoIndex_ + kUndoSlots - 1) % kUndoSlots;
  Current().CopyFrom(undoRing_[undoIndex_]);
}

void SettingsSets::Redo() {
  undoIndex_ = (undoIndex_ + 1) % kUndoSlots;
  Current().CopyFrom(undoRing_[undoIndex_]);
}

bool SettingsSets::LoadSettings(int target) {
  if (target < 0 || target >= kSetCount) return false;
  SettingsRecord& record = Set(target);
  const int choice = host_.AskChoice("Really load settings?",
                                     "This action may corrupt Quarbel operation.\n"
                                     "Are you sure you want to change Quarbel settings?\n"
                                     "In case, instead, you intended to load stimulation protocols, chose:\n"
                                     "Edit - Stimulation pulses - Load",
                                     {"Continue Load Settings", "Abort Load Settings"}, 0);
  if (choice != 0) return false;
  // Put back after a successful load, so the file's value for this switch has no effect.
  const int storeOnFile = record.storeOnFile;

  FileChoiceRequest request;
  request.title = "Load settings from file ...";
  request.initialPath = record.fileName;
  request.defaultExtension = "set";
  request.filter = kSettingsFilter;
  const auto path = host_.ChooseFileToOpen(request);
  if (!path) return false;

  FileHandle stream(std::fopen(path->c_str(), "rb"));
  if (!stream) {
    host_.Sorry("could not open set file for read");
    return false;
  }

  host_.SetWaitCursor(true);
  // The trial read into a throwaway record lets a bad file fail before the set is touched.
  SettingsRecord scratch;
  bool loaded = scratch.ReadFromFile(stream.get(), *path, host_, prepare_);
  if (loaded) {
    // The second read goes into the set itself, so that fields a short file lacks keep the set's values.
    const SettingsRecord before = record;
    // The trial read moved the stream forward; rewind also clears its end-of-file mark.
    std::rewind(stream.get());
    loaded = record.ReadFromFile(stream.get(), *path, host_, prepare_);
    if (!loaded) {
      record.CopyFrom(before);
      // CopyFrom leaves the descriptors' prepared state alone, so after the rollback it would
      // still belong to the file.
      record.PrepareDescriptors(host_, prepare_);
    }
  }
  host_.SetWaitCursor(false);
  if (!loaded) {
    host_.Sorry("Error reading set file");
    return false;
  }
  host_.WriteProfileString(ProfileSection(target), ProfileEntry(target), *path);
  record.storeOnFile = storeOnFile;
  return true;
}

bool SettingsSets::SaveSettings(int target, const InterfaceVoltageRanges& ranges) {
  if (target < 0 || target >= kSetCount) return false;
  SettingsRecord& record = Set(target);
  FileChoiceRequest request;
  request.title = "Save settings on file ...";
  request.initialPath = record.fileName;
  request.filter = kSettingsFilter;
  const auto path = host_.ChooseFileToSave(request);
  if (!path) return false;

  AtomicFileWriter file(*path);
  if (!file.IsOpen()) {
    host_.Sorry("could not open file for output");
    return false;
  }
  host_.SetWaitCursor(true);
  const bool saved =
      record.WriteToFile(file.Stream(), ranges.adcVoltageRangeV, ranges.dacVoltageRangeV) && file.Commit();
  host_.SetWaitCursor(false);
  if (!saved) {
    host_.Sorry("could not write set on file");
    return false;
  }
  // Name and profile entry change after the commit, so a failed save leaves both at the earlier
  // file.
  record.fileName = *path;
  record.reopen = true;
  host_.WriteProfileString(ProfileSection(target), ProfileEntry(target), *path);
  return true;
}
