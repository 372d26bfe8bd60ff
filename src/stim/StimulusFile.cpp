/*
 * Moves a StimulationStore's sequence list between memory and a stimulus file. Load and save ask
 * the host for a path, pass the data through the list functions of the record format and store the
 * path in the profile, where start-up looks for it. A cancelled or failed load leaves the store as
 * it was, while start-up accepts ending with no list.
 */
#include "stim/StimulusFile.h"

#include <sys/stat.h>

#include <cstdio>

#include "base/AtomicFileWriter.h"
#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/HostPort.h"
#include "stim/StimulationRecord.h"

namespace {
// unique_ptr does not call its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// stat follows symbolic links, so a link to a regular file passes; a missing path gives false.
bool IsRegularFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::unique_ptr<QrStimulation> ReadList(std::FILE* file, HostPort& host) {
  BinaryReader reader(file);
  return ReadListFromFile(reader, kStimulusFileVersion, host);
}
}  // namespace

std::unique_ptr<QrStimulation> ReadStimulusFile(const std::string& path, HostPort& host) {
  FileHandle file(std::fopen(path.c_str(), "rb"));
  if (!file) return nullptr;
  return ReadList(file.get(), host);
}

bool LoadStimulusFile(StimulationStore& store, HostPort& host) {
  FileChoiceRequest request;
  request.initialPath = store.filePath;
  const auto path = host.ChooseFileToOpen(request);
  if (!path) return false;
  // A folder opens under Linux but cannot be read as a file.
  FileHandle file(IsRegularFile(*path) ? std::fopen(path->c_str(), "rb") : nullptr);
  if (!file) {
    host.Sorry("could not open stim file for read");
    return false;
  }
  host.SetWaitCursor(true);
  auto list = ReadList(file.get(), host);
  host.SetWaitCursor(false);
  if (!list) {
    host.Sorry("ERROR READING STIM FILE");
    return false;
  }
  // The store changes only now that a complete list exists. The index returns to 0 because the old
  // one may lie beyond the end of the new list.
  store.filePath = *path;
  store.list = std::move(list);
  store.currentIndex = 0;
  host.WriteProfileString(kStimSection, kStimItem, store.filePath);
  return true;
}

bool SaveStimulusFile(StimulationStore& store, HostPort& host, const std::function<void()>& applyPendingEdits) {
  FileChoiceRequest request;
  request.initialPath = store.filePath;
  const auto path = host.ChooseFileToSave(request);
  if (!path) return false;
  AtomicFileWriter output(*path);
  if (!output.IsOpen()) {
    host.Sorry("Could not open file for output.");
    return false;
  }
  store.filePath = *path;
  // Runs after the file choice, so cancelling leaves the edits pending, and before the list is
  // written, so the file includes them.
  if (applyPendingEdits) applyPendingEdits();
  BinaryWriter writer(output.Stream());
  // A failed list write skips Commit, which is the step that lets the new file replace the old
  // one.
  if (!WriteListOnFile(writer, store.list.get(), kStimulusFileVersion, host) || !output.Commit()) {
    host.Sorry("Could not write stim on file.");
    return false;
  }
  host.WriteProfileString(kStimSection, kStimItem, store.filePath);
  return true;
}

void ReadStimulationListAtStartUp(StimulationStore& store, HostPort& host) {
  const std::string path = host.ProfileString(kStimSection, kStimItem);
  if (path.empty()) {
    store.list = MakeDefaultStimulationList();
    store.currentIndex = 0;
    return;
  }
  store.filePath = path;
  store.list = IsRegularFile(path) ? ReadStimulusFile(path, host) : nullptr;
  store.currentIndex = 0;
}
