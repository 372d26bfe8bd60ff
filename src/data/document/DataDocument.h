#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "data/SweepRouting.h"
#include "data/document/DataFilePath.h"
#include "data/document/DocumentViews.h"

class DataFile;
class HostPort;
class SettingsSets;
class SweepJournal;

// The recorded data the main frame owns: the current data file, the file of the last series recorded while
// storing was off, the data file's name and folder, and the saving of it. Everything here runs on the
// user-interface thread, except FileForSweep and AddStoredBytes, which the recording threads call while the
// commands are held off by the acquisition guard.
class DataDocument {
 public:
  enum class Purpose { kReading, kWriting };
  enum class SaveOutcome {
    kNothingToSave,  // no data file, or one without series
    kReadOnly,
    kCancelled,  // no file name was chosen
    kDeclined,   // the user chose not to overwrite the file that was opened
    kSaved,
    kFailed,  // the file on disk is as it was; the data stay in memory
  };

  // The data-modified flag is raised by whoever adds data (the recording threads, recovery, deletion) and
  // lowered by a complete save, an open and a new file. The document has its own until it is given the one
  // the recording threads raise.
  DataDocument(HostPort& host, SettingsSets& settings);
  DataDocument(HostPort& host, SettingsSets& settings, std::atomic<bool>& dataModified);
  ~DataDocument();
  DataDocument(const DataDocument&) = delete;
  DataDocument& operator=(const DataDocument&) = delete;

  void SetViews(DocumentViews* views);
  // The journal of the recordings into this document: it follows the data file's path, and a complete save
  // removes what it covers.
  void SetJournal(SweepJournal* journal);
  DocumentViews& Views() const;
  HostPort& Host() const { return host_; }
  SettingsSets& Settings() const { return settings_; }

  // Start-up: the folder of the data file from the profile, where the temporary files of saves that were
  // killed are removed.
  void ReadDirectoryFromProfile();

  // A file dialog for reading or writing; on a choice the name, folder (also into the profile) and title
  // change. False when cancelled.
  bool ChooseDataFile(Purpose purpose);
  // What a choice does to the name, folder, profile, byte count and title; also for files named otherwise.
  // A relative path is taken from the working folder.
  void AcceptChosenPath(const std::string& path, Purpose purpose);
  // Writes the current data file to its path through a temporary file that replaces it only when complete.
  SaveOutcome WriteDataFile();
  // The save (update) without the acquisition guard: asks for a name when none was chosen yet.
  SaveOutcome SaveUpdate();

  // "Data : " with the size and its unit.
  static std::string DataSizeLine(std::int64_t bytes);
  void PrintDataSize() const;
  std::string WindowTitle() const { return path_.WindowTitle(); }

  // For the recording threads: the file a sweep is stored in by the current settings (null when it is not
  // stored), creating the current or a fresh unsaved file as needed.
  DataFile* FileForSweep(bool firstSweepOfSeries, std::int32_t sampleWidth,
                         SweepRouting::Destination* destination = nullptr);
  void AddStoredBytes(std::int64_t bytes) { dataBytes_ += bytes; }

  DataFile* Current() const { return current_.get(); }
  DataFile* Unsaved() const { return unsaved_.get(); }
  // The slots the recording threads' context refers to.
  std::unique_ptr<DataFile>& CurrentSlot() { return current_; }
  std::unique_ptr<DataFile>& UnsavedSlot() { return unsaved_; }
  std::atomic<std::int64_t>& DataByteCounter() { return dataBytes_; }
  // Held by the recording threads while they create a data file or add a series or a sweep to one, and on the
  // user-interface thread by whoever walks the lists while a recording may run (the data tree).
  std::mutex& DataLock() { return dataLock_; }
  std::int64_t DataBytes() const { return dataBytes_; }
  void SetDataBytes(std::int64_t bytes) { dataBytes_ = bytes; }

  const DataFilePath& Path() const { return path_; }
  bool FileChosen() const { return fileChosen_; }
  bool OpenedFromDisk() const { return openedFromDisk_; }
  void SetOpenedFromDisk(bool opened) { openedFromDisk_ = opened; }
  bool DataModified() const { return *dataModified_; }
  void SetDataModified(bool modified) { *dataModified_ = modified; }
  // From now on the flag is the given one, which takes over the present state.
  void ShareModifiedFlag(std::atomic<bool>& flag);
  // Data in memory that no file on disk holds.
  bool HoldsUnsavedData() const;
  // What would drop such data: a new file, a file read in their place, the closing of the window.
  enum class Discarding { kForNewFile, kForOpenedFile, kClosing };
  // True when nothing unsaved is in memory, or the user chose to discard it; the default answer (Return,
  // Escape, closing the box) is Cancel, which keeps the data.
  bool MayDiscardUnsavedData(Discarding reason);

  // A file that failed to open, with the plain-words reason. When it is then named as the file a new data
  // file goes to, NoteFileChosenForWriting says so, and the first save asks before it is replaced.
  void NoteUnreadableFile(const std::string& path, const std::string& reason);
  void NoteFileChosenForWriting();

  // A recording journal left beside dataPath by a recording that did not end: the user is asked whether its
  // series are recovered, appended to the data in memory as unsaved data exactly as recorded. Either way the
  // journal is renamed aside, never deleted. True when series came back. A file open read only becomes
  // modifiable when its sweeps come back, so that they can be saved into it.
  bool OfferJournalRecovery(const std::string& dataPath);
  // The two halves of it: whether a journal is there and the user wants it back (asked "Please confirm");
  // and the recovery itself, which keeps the journal aside afterwards as a decline does.
  bool WantsJournalRecovered(const std::string& dataPath);
  bool RecoverJournal(const std::string& dataPath);
  void KeepJournalAside(const std::string& dataPath);
  // The data files of the data folder beside which a recording left its journal, the latest journal first.
  std::vector<std::string> DataFilesWithJournals() const;
  // The data in memory were dropped on purpose (a new file or another one in their place, the window
  // closed without them, all deleted): the journal of their sweeps goes.
  void DropJournal();

  // Storing follows the file: off for a read-only file, else back to what the user had chosen.
  void ApplyStoringFor(bool readOnly);

  // The naming of the data file, so that an open that fails can restore what was there before.
  struct Naming {
    DataFilePath path;
    bool fileChosen = false;
    bool openedFromDisk = false;
    std::int64_t dataBytes = 0;
  };
  Naming SaveNaming() const;
  void RestoreNaming(const Naming& naming);

 private:
  void TitleChanged() const;
  void JournalFollowsPath();
  // The recovered series from firstSeries on, handed to the journal again as if just recorded.
  void JournalAgain(const std::string& dataPath, int firstSeries);

  HostPort& host_;
  SettingsSets& settings_;
  std::atomic<bool> ownModifiedFlag_{false};
  std::atomic<bool>* dataModified_;
  DocumentViews noViews_;
  DocumentViews* views_;
  std::unique_ptr<DataFile> current_;
  std::unique_ptr<DataFile> unsaved_;
  DataFilePath path_;
  bool fileChosen_ = false;
  bool openedFromDisk_ = false;
  std::atomic<std::int64_t> dataBytes_{0};
  std::mutex dataLock_;
  int userStoringChoice_ = 1;
  bool storingForcedOff_ = false;
  std::string unreadablePath_;
  std::string unreadableReason_;
  SweepJournal* journal_ = nullptr;
};
