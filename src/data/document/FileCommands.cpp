/*
 * Carries out file commands on one DataDocument, whose current slot holds the data file in memory.
 * Opening or creating follows one path: guard, save, remember the naming, let the document take
 * the chosen name, then fill the slot through StartEmptyFile or InstallReadFile, or restore the
 * naming when the user declines. The naming, byte count, modified flag and journal live in the
 * document, so a method that swaps or changes the data has to bring them in line and then notify
 * the views. Deletions pass through DeleteTreeItem, whose checks the helpers behind it rely on.
 */
#include "data/document/FileCommands.h"

#include <unistd.h>

#include <memory>
#include <vector>

#include "base/HostPort.h"
#include "data/DataFile.h"
#include "settings/SettingsSets.h"

// Only a reference to the document is kept, so the document must outlive this object.
FileCommands::FileCommands(DataDocument& document, AcquisitionGuard guard)
    : document_(document), guard_(std::move(guard)) {}

void FileCommands::NewFile() {
  if (!guard_.Allows()) return;
  // Saved while the document still bears its old name; the choice below renames it.
  document_.SaveUpdate();
  const DataDocument::Naming before = document_.SaveNaming();
  if (!document_.ChooseDataFile(DataDocument::Purpose::kWriting)) return;
  if (!document_.MayDiscardUnsavedData(DataDocument::Discarding::kForNewFile)) {
    document_.RestoreNaming(before);
    return;
  }
  StartEmptyFile();
  document_.Views().MainViewChanged();
}

// Works under the name the document already has, so callers choose the name first. It asks nothing
// about unsaved data: a caller that may hold some must ask beforehand.
void FileCommands::StartEmptyFile() {
  document_.DropJournal();
  // The assignment destroys the previous DataFile, so pointers to its series or sweeps are invalid
  // from here on.
  document_.CurrentSlot() = std::make_unique<DataFile>();
  document_.Host().WriteLine("New file opened: " + document_.Path().FullPath());
  document_.SetOpenedFromDisk(false);
  document_.SetDataModified(false);
  document_.SetDataBytes(0);
  document_.NoteFileChosenForWriting();
  document_.Views().DataTreeChanged();
  document_.ApplyStoringFor(false);
}

void FileCommands::OnFileOpen(OpenMode mode) {
  if (!guard_.Allows()) return;
  document_.SaveUpdate();
  const DataDocument::Naming before = document_.SaveNaming();
  if (!document_.ChooseDataFile(DataDocument::Purpose::kReading)) return;
  ReadChosenFile(mode, before);
}

void FileCommands::OpenNamedFile(const std::string& path) {
  if (!guard_.Allows()) return;
  document_.SaveUpdate();
  const DataDocument::Naming before = document_.SaveNaming();
  // Takes the place of the dialog: ReadChosenFile gets its path from the document, not as an
  // argument.
  document_.AcceptChosenPath(path, DataDocument::Purpose::kReading);
  ReadChosenFile(OpenMode::kReadOnly, before);
}

// Expects the document to be named after the file to read, with the earlier naming in before. Each
// way out that leaves the old data in memory restores that naming; the ways that install a file
// keep the new one.
void FileCommands::ReadChosenFile(OpenMode mode, const DataDocument::Naming& before) {
  HostPort& host = document_.Host();
  const bool readOnly = mode == OpenMode::kReadOnly;
  // A copy, since the document's own path goes back to the old name when the naming is restored.
  const std::string path = document_.Path().FullPath();
  host.WriteLine((readOnly ? "Reading from file (read only): " : "Reading from file (modify): ") + path);

  // Read aside, so that the data in memory are replaced only once the outcome is known.
  auto file = std::make_unique<DataFile>();
  int version = 0;
  std::string diagnosis;
  DataFileReadPlace place;
  const DataFile::LoadResult result = file->LoadFromPath(path, version, host, &diagnosis, &place);
  if (result != DataFile::LoadResult::kRead) {
    host.Alert(result == DataFile::LoadResult::kCouldNotOpen ? "could not open file for input in OnFileOpen"
                                                             : "ERROR IN READING FILE");
    host.WriteLine(diagnosis);
    // Only a file that could not be opened leaves the recent files; one that opened but is damaged
    // stays listed.
    if (result == DataFile::LoadResult::kCouldNotOpen) document_.Views().FileUnusable(path);
    document_.NoteUnreadableFile(path, diagnosis);
    // When salvage succeeds, the damaged file's name stays, because its series are now the data in
    // memory. When it is declined, file has been moved away and must not be used below.
    if (result == DataFile::LoadResult::kReadFailed && OfferSalvage(std::move(file), place)) return;
    // What was there before stays, named as before: the title never shows a file that is not in memory.
    document_.RestoreNaming(before);
    if (document_.HoldsUnsavedData())
      host.WriteLine("Data not saved are kept in memory: " + document_.Path().FullPath());
    return;
  }
  // Asked only after a successful read, so that nobody gives up unsaved data for a file that then
  // turns out unreadable.
  if (!document_.MayDiscardUnsavedData(DataDocument::Discarding::kForOpenedFile)) {
    document_.RestoreNaming(before);
    return;
  }
  InstallReadFile(std::move(file), readOnly);
  // Sweeps recorded into this file after its last save, by a recording that did not end.
  document_.OfferJournalRecovery(path);
}

// Takes ownership of file, which must not be null. Any question about unsaved data has to be
// settled before the call, as the old data go with the slot's assignment.
void FileCommands::InstallReadFile(std::unique_ptr<DataFile> file, bool readOnly) {
  HostPort& host = document_.Host();
  DocumentViews& views = document_.Views();
  // Read before ApplyStoringFor, which may change the setting; the message below needs the state
  // from before.
  const bool wasStoring = document_.Settings().Current().storeOnFile != 0;
  file->readOnly = readOnly ? 1 : 0;
  document_.DropJournal();
  document_.CurrentSlot() = std::move(file);
  document_.SetOpenedFromDisk(true);
  document_.SetDataModified(false);
  document_.ApplyStoringFor(readOnly);
  if (readOnly && wasStoring) host.WriteLine("Storing is off while a file is open read only.");
  views.MainViewChanged();
  // Set before PrintDataSize, so that the size reported belongs to the file just installed.
  document_.SetDataBytes(document_.Current()->DataBytes());
  document_.PrintDataSize();
  views.DataTreeChanged();
  views.ActivateMainView();
  views.FileUsed(document_.Path().FullPath());
}

bool FileCommands::OfferSalvage(std::unique_ptr<DataFile> file, const DataFileReadPlace& place) {
  constexpr int kOpen = 0;
  constexpr int kCancel = 1;
  const std::string name = document_.Path().FileName();
  const int kept = file->KeepCompleteSeries(place);
  if (kept == 0) return false;
  const std::string question = name + " is damaged: " + std::to_string(kept) + " of " +
                               std::to_string(place.seriesCount) +
                               " series were read completely before the damage.\nOpen them read only?";
  if (document_.Host().AskChoice("Please confirm", question, {"Open them read only", "Cancel"}, kCancel) != kOpen)
    return false;
  if (!document_.MayDiscardUnsavedData(DataDocument::Discarding::kForOpenedFile)) return false;
  // Read only, so that no save replaces the damaged file by what came back of it.
  InstallReadFile(std::move(file), true);
  document_.Host().WriteLine(DataFile::SalvageLine(kept, place, name));
  return true;
}

bool FileCommands::RecoverJournalsAtStartup() {
  // Data already in memory (a file named on the command line) are not replaced; journals of other files
  // are offered when those are opened.
  const DataFile* current = document_.Current();
  // A current file without series does not count as data and may be replaced.
  if (current != nullptr && current->SeriesCount() > 0) return false;
  for (const std::string& dataPath : document_.DataFilesWithJournals()) {
    if (!document_.WantsJournalRecovered(dataPath)) {
      document_.KeepJournalAside(dataPath);
      continue;
    }
    OpenForRecovery(dataPath);
    if (document_.RecoverJournal(dataPath)) return true;
  }
  return false;
}

// Leaves a current data file in every case, the one read or an empty one, so that RecoverJournal
// has somewhere to put the sweeps.
void FileCommands::OpenForRecovery(const std::string& dataPath) {
  HostPort& host = document_.Host();
  document_.AcceptChosenPath(dataPath, DataDocument::Purpose::kReading);
  // F_OK tests existence only: a file that exists but may not be read still goes to LoadFromPath
  // and is noted as unreadable, while a missing one leads straight to the empty file.
  if (::access(dataPath.c_str(), F_OK) == 0) {
    host.WriteLine("Reading from file (modify): " + dataPath);
    auto file = std::make_unique<DataFile>();
    int version = 0;
    std::string diagnosis;
    if (file->LoadFromPath(dataPath, version, host, &diagnosis) == DataFile::LoadResult::kRead) {
      InstallReadFile(std::move(file), false);
      return;
    }
    host.WriteLine(diagnosis);
    // The recovered sweeps go into an empty file of that name, whose first save asks before replacing it.
    document_.NoteUnreadableFile(dataPath, diagnosis);
  }
  StartEmptyFile();
}

void FileCommands::SaveUpdate() {
  if (!guard_.Allows()) return;
  document_.SaveUpdate();
}

void FileCommands::SaveAs() {
  if (!guard_.Allows()) return;
  std::unique_ptr<DataFile>& current = document_.CurrentSlot();
  // The slot is held by reference, so this gives the document itself an empty file to save.
  if (!current) current = std::make_unique<DataFile>();
  if (current->readOnly != 0) {
    document_.Host().Alert("read only");
    return;
  }
  if (document_.ChooseDataFile(DataDocument::Purpose::kWriting)) document_.SaveUpdate();
}

void FileCommands::RecoverUnsaved() {
  if (!guard_.Allows()) return;
  HostPort& host = document_.Host();
  std::unique_ptr<DataFile>& unsaved = document_.UnsavedSlot();
  std::unique_ptr<DataFile>& current = document_.CurrentSlot();
  if (!unsaved || unsaved->SeriesCount() == 0) {
    host.Sorry(
        "No series saved. Make sure that you have checked the flag \"Keep in memory last unsaved series\" in the "
        "Edit->Flags dialog.");
    return;
  }
  if (current && current->readOnly != 0) {
    host.Sorry("File is read only. Create first a new data file and then recover the data there!");
    return;
  }
  if (!document_.FileChosen()) {
    host.Sorry("You have first to create/open a data file. Then you can recover the data.");
    return;
  }
  // Counted before the move: afterwards the unsaved slot is empty or null and its bytes could no
  // longer be added.
  const std::int64_t bytes = unsaved->DataBytes();
  // Taking index 0 until nothing comes back hands the series over in their order. The emptied file
  // stays in the unsaved slot, so a second call ends at the "No series saved" message.
  if (current) {
    while (auto series = unsaved->TakeSeriesAt(0)) current->AddSeries(std::move(series));
  } else {
    current = std::move(unsaved);
    // Makes the tree show this file from scratch instead of taking it for one already shown.
    current->shownInTree = 0;
  }
  document_.AddStoredBytes(bytes);
  document_.SetDataModified(true);
  document_.Views().DataTreeChanged();
}

// The helpers dereference Current() unchecked and rely on the null and read-only checks made here.
// The result tells the caller which items went, kNothing also standing for a refusal or a declined
// question.
FileCommands::Deleted FileCommands::DeleteTreeItem(const TreeSelection& selection) {
  if (!guard_.Allows()) return Deleted::kNothing;
  const DataFile* current = document_.Current();
  if (current == nullptr) return Deleted::kNothing;
  if (current->readOnly != 0) {
    document_.Host().Sorry("File is read only");
    return Deleted::kNothing;
  }
  Deleted deleted = Deleted::kNothing;
  switch (selection.kind) {
    case TreeSelection::Kind::kRoot:
      deleted = DeleteAll();
      break;
    case TreeSelection::Kind::kSeries:
      deleted = DeleteSeries(selection.seriesIndex);
      break;
    case TreeSelection::Kind::kSweep:
      deleted = DeleteSweep(selection.seriesIndex, selection.sweepIndex);
      break;
  }
  if (deleted != Deleted::kNothing) {
    document_.PrintDataSize();
    document_.Views().DataTreeChanged();
  }
  return deleted;
}

FileCommands::Deleted FileCommands::DeleteAll() {
  HostPort& host = document_.Host();
  const int seriesCount = document_.Current()->SeriesCount();
  if (seriesCount == 0) return Deleted::kNothing;
  if (seriesCount >= 2) {
    // With two or more series both questions need a yes; a no to the first skips the second. A
    // single series is asked about once.
    if (!host.Confirm("Really delete all data?") || !host.Confirm("Again: really delete all data?"))
      return Deleted::kNothing;
  } else if (!host.Confirm("Really delete series?")) {
    return Deleted::kNothing;
  }
  document_.DropJournal();
  // Leaves no data file at all rather than an empty one, so Current() is null until another is
  // created or opened.
  document_.CurrentSlot().reset();
  document_.SetDataBytes(0);
  document_.SetDataModified(false);
  return Deleted::kAllData;
}

FileCommands::Deleted FileCommands::DeleteSeries(int seriesIndex) {
  DataFile& current = *document_.Current();
  const QrSeries* series = current.SeriesAt(seriesIndex);
  if (series == nullptr) return Deleted::kNothing;
  // Indices count from zero, the texts from one: index 2 is asked about as "series 3".
  const std::string text = "Really delete series " + std::to_string(seriesIndex + 1) + "\nWhich has " +
                           std::to_string(series->SweepCount()) + " entries?";
  // Return keeps the series.
  constexpr int kYes = 0;
  constexpr int kNo = 1;
  if (document_.Host().AskChoice("Delete Series Dialog", text, {"Yes", "No"}, kNo) != kYes) return Deleted::kNothing;
  // The bytes are taken off before the removal, after which series must no longer be used.
  document_.AddStoredBytes(-series->DataBytes());
  current.RemoveSeriesAt(seriesIndex);
  document_.SetDataModified(true);
  return Deleted::kSeries;
}

FileCommands::Deleted FileCommands::DeleteSweep(int seriesIndex, int sweepIndex) {
  HostPort& host = document_.Host();
  if (!host.Confirm("Really delete sweep?")) return Deleted::kNothing;
  DataFile& current = *document_.Current();
  QrSeries* series = current.SeriesAt(seriesIndex);
  if (series == nullptr) {
    host.Sorry("ERROR in DELETING SERIES");
    return Deleted::kNothing;
  }
  const Sweep* sweep = series->SweepAt(sweepIndex);
  if (sweep == nullptr) return Deleted::kNothing;
  // Same order as for a series: the sweep's size is needed before the sweep goes.
  document_.AddStoredBytes(-sweep->SweepBytes());
  series->RemoveSweepAt(sweepIndex);
  document_.SetDataModified(true);
  // A series does not stay behind empty: deleting the sweep of a one-sweep series brings the count
  // to 0, the series goes too, and the result is kSweepAndSeries.
  if (series->SweepCount() > 0) return Deleted::kSweep;
  current.RemoveSeriesAt(seriesIndex);
  return Deleted::kSweepAndSeries;
}

bool FileCommands::AskForDataFile() {
  if (!document_.ChooseDataFile(DataDocument::Purpose::kWriting)) return false;
  // A file open read only stays as it is on disk; what is recorded now needs a file it can go to.
  const DataFile* current = document_.Current();
  // A writable file already in memory is kept with its data and merely goes under the chosen name.
  if (current == nullptr || current->readOnly != 0) StartEmptyFile();
  return true;
}

// Without the guard, since this save belongs to a recording, during which the guard would hold
// back a command.
void FileCommands::SaveAfterSeries() { document_.SaveUpdate(); }

bool FileCommands::CloseDocument() {
  if (!guard_.Allows()) return true;
  document_.SaveUpdate();
  // Asked after the save, so the question concerns only what the save did not put on disk.
  if (!document_.MayDiscardUnsavedData(DataDocument::Discarding::kClosing)) return false;
  // Saved or given up: a clean exit leaves no journal behind.
  document_.DropJournal();
  return true;
}
