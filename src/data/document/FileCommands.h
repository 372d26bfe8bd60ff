#pragma once

#include <memory>
#include <string>

#include "data/DataFileReadPlace.h"
#include "data/document/AcquisitionGuard.h"
#include "data/document/DataDocument.h"

class DataFile;

// The File menu's commands on the data document and the deletion from the data tree. Every command starts
// with the acquisition guard; the saves that other parts ask for (after a series) do not.
class FileCommands {
 public:
  enum class OpenMode { kReadOnly, kModify };

  // What the data tree has selected when "Delete" is asked for; indices are zero-based.
  struct TreeSelection {
    enum class Kind { kRoot, kSeries, kSweep };
    Kind kind = Kind::kRoot;
    int seriesIndex = -1;
    int sweepIndex = -1;
  };
  enum class Deleted { kNothing, kAllData, kSeries, kSweep, kSweepAndSeries };

  FileCommands(DataDocument& document, AcquisitionGuard guard = {});
  void SetGuard(AcquisitionGuard guard) { guard_ = std::move(guard); }

  // New, and the opens below, ask before data in memory that are on no disk are dropped.
  void NewFile();
  void OnFileOpen(OpenMode mode);
  // A file named on the command line, chosen from the recent files or dropped on the window: opened read only.
  void OpenNamedFile(const std::string& path);
  void SaveUpdate();
  void SaveAs();
  void RecoverUnsaved();
  Deleted DeleteTreeItem(const TreeSelection& selection);

  // The question for a data file to store into (start-up, store toggle): a file dialog for writing; a chosen
  // name without data, or with a file open read only, gives an empty data file to fill. True when a data
  // file results.
  bool AskForDataFile();

  // Start-up: the journals recordings left in the data folder are offered in turn, the latest first, until
  // one is recovered: its data file is opened (modify) when it is there, and the recovered series are
  // appended as unsaved data. True when series came back (the document then has its data file).
  bool RecoverJournalsAtStartup();

  // Message 1046, at the end of a series: the save (update) while the recording thread waits for it.
  void SaveAfterSeries();
  // The main window is about to close: the save (update). False when data that are on no disk would be lost
  // and the user chose to keep the window open.
  bool CloseDocument();

 private:
  // Reads the file the document is now named after. When it cannot be read, or the user keeps the data in
  // memory that are on no disk, everything stays as it was, the naming from before the choice included.
  void ReadChosenFile(OpenMode mode, const DataDocument::Naming& before);
  // An empty, writable data file under the chosen name.
  void StartEmptyFile();
  // Makes a file just read the current data file.
  void InstallReadFile(std::unique_ptr<DataFile> file, bool readOnly);
  // A file that failed to read: the series read completely before the damage are offered, read only.
  bool OfferSalvage(std::unique_ptr<DataFile> file, const DataFileReadPlace& place);
  // The data file a journal goes with, for its recovery at start-up.
  void OpenForRecovery(const std::string& dataPath);
  Deleted DeleteAll();
  Deleted DeleteSeries(int seriesIndex);
  Deleted DeleteSweep(int seriesIndex, int sweepIndex);

  DataDocument& document_;
  AcquisitionGuard guard_;
};
