/*
 * Keeps the current data file in memory together with its path, its modified flag and the journal
 * beside it. A chosen path enters through AcceptChosenPath, which also moves the journal; sweeps
 * get their file from FileForSweep, which sets the modified flag, and SaveUpdate leads to
 * WriteDataFile, which clears it and releases the journalled sweeps. After an interrupted
 * recording, OfferJournalRecovery either appends the journal's series as unsaved data or renames
 * the journal. The path, fileChosen_, openedFromDisk_ and dataBytes_ describe one file, and
 * SaveNaming and RestoreNaming treat them as a unit.
 */
#include "data/document/DataDocument.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "base/AtomicFileWriter.h"
#include "base/HostPort.h"
#include "base/NumberFormat.h"
#include "base/PathNames.h"
#include "data/DataFile.h"
#include "data/RecordingJournal.h"
#include "data/SweepJournal.h"
#include "data/document/DocumentViews.h"
#include "settings/SettingsSets.h"

namespace {
constexpr const char* kFileFilter = "Data files (*.dat);;All files (*)";
constexpr std::int64_t kLargestByteCount = 10240;
constexpr std::int64_t kKilo = 1024;
}  // namespace

// Both pointers start at members of the document, so the flag and the views can be used without a
// null test.
DataDocument::DataDocument(HostPort& host, SettingsSets& settings)
    : host_(host), settings_(settings), dataModified_(&ownModifiedFlag_), views_(&noViews_) {}

DataDocument::DataDocument(HostPort& host, SettingsSets& settings, std::atomic<bool>& dataModified)
    : DataDocument(host, settings) {
  ShareModifiedFlag(dataModified);
}

void DataDocument::ShareModifiedFlag(std::atomic<bool>& flag) {
  if (&flag == dataModified_) return;
  // The present state moves into the shared flag before the switch, so data already marked as
  // modified stay marked. The document keeps only a pointer, so the flag must outlive its use
  // here.
  flag = dataModified_->load();
  dataModified_ = &flag;
}

DataDocument::~DataDocument() = default;

void DataDocument::SetViews(DocumentViews* views) { views_ = views != nullptr ? views : &noViews_; }

DocumentViews& DataDocument::Views() const { return *views_; }

void DataDocument::ReadDirectoryFromProfile() {
  path_.ReadDirectoryFromProfile(host_);
  AtomicFileWriter::RemoveStaleTemporariesIn(path_.Directory());
}

bool DataDocument::ChooseDataFile(Purpose purpose) {
  std::string proposed = path_.FileName();
  // A read-only file cannot be saved under its own name, so a different one is proposed.
  if (current_ && current_->readOnly != 0) proposed += "bis";
  const bool holdsSeries = current_ && current_->SeriesCount() > 0;
  FileChoiceRequest request;
  request.defaultExtension = "dat";
  request.filter = kFileFilter;
  std::optional<std::string> chosen;
  if (purpose == Purpose::kReading) {
    request.title = "Data File to read ...";
    request.initialPath = path_.InitialPathFor(proposed);
    chosen = host_.ChooseFileToOpen(request);
  } else {
    if (holdsSeries) proposed = DataFilePath::NextFileName(proposed);
    request.title = "Data File to write ...";
    request.initialPath = path_.InitialPathFor(proposed);
    chosen = host_.ChooseFileToSave(request);
  }
  // A cancelled dialog or an empty path leaves the present path and its journal as they were.
  if (!chosen || chosen->empty()) return false;
  AcceptChosenPath(*chosen, purpose);
  return true;
}

void DataDocument::SetJournal(SweepJournal* journal) {
  journal_ = journal;
  JournalFollowsPath();
}

void DataDocument::JournalFollowsPath() {
  // Until a file is chosen the journal gets an empty path, which means no journal.
  if (journal_ != nullptr) journal_->SetDataPath(fileChosen_ ? path_.FullPath() : std::string());
}

void DataDocument::DropJournal() {
  if (journal_ != nullptr) journal_->Discard();
}

void DataDocument::AcceptChosenPath(const std::string& path, Purpose purpose) {
  path_.SetFromChosenPath(AbsolutePath(path));
  // Set before JournalFollowsPath, which would otherwise hand over an empty path.
  fileChosen_ = true;
  JournalFollowsPath();
  path_.WriteDirectoryToProfile(host_);
  // The count describes the data in memory: they stay when a file to write is chosen for them.
  if (purpose == Purpose::kReading || !current_ || current_->SeriesCount() == 0) dataBytes_ = 0;
  TitleChanged();
}

DataDocument::SaveOutcome DataDocument::WriteDataFile() {
  // openedFromDisk_ is set when saving would replace a file that the user has not yet agreed to
  // overwrite.
  if (openedFromDisk_ && !host_.Confirm("Overwrite the existing file with this modified one?"))
    return SaveOutcome::kDeclined;
  const std::string path = path_.FullPath();
  host_.WriteLine("Saving on File: " + path);
  std::string reason;
  // The mark is taken before the save begins, so a sweep stored while the file is being written
  // lies beyond it and stays in the journal. A failed save never reaches Covered and leaves the
  // whole journal in place.
  const std::uint64_t journalled = journal_ != nullptr ? journal_->Mark() : 0;
  switch (current_->SaveToPath(path, host_, reason)) {
    case DataFile::SaveResult::kSaved:
      if (journal_ != nullptr) journal_->Covered(journalled);
      break;
    case DataFile::SaveResult::kCouldNotCreate:
      host_.WriteLine("ould not open file for output in quit procedure ");
      if (!reason.empty()) host_.WriteLine(path + ": " + reason);
      host_.Alert("ERROR: DATA NOT SAVED");
      return SaveOutcome::kFailed;
    case DataFile::SaveResult::kWriteFailed:
      host_.WriteLine("could not write file " + path + (reason.empty() ? std::string() : ": " + reason));
      host_.Alert("ERROR: DATA NOT SAVED");
      return SaveOutcome::kFailed;
  }
  // The file on disk now holds this data, so the next save does not ask again.
  openedFromDisk_ = false;
  *dataModified_ = false;
  // The unreadable file has just been replaced, so its warning no longer applies.
  if (path == unreadablePath_) unreadablePath_.clear();
  views_->FileUsed(path);
  return SaveOutcome::kSaved;
}

// The checks run from cheap to interactive: the file dialog opens only when there is a writable
// file with at least one series and no path chosen yet.
DataDocument::SaveOutcome DataDocument::SaveUpdate() {
  if (!current_) return SaveOutcome::kNothingToSave;
  if (current_->readOnly != 0) {
    host_.WriteLine("File is read only. Nothing saved.");
    return SaveOutcome::kReadOnly;
  }
  if (current_->SeriesCount() == 0) return SaveOutcome::kNothingToSave;
  if (!fileChosen_ && !ChooseDataFile(Purpose::kWriting)) {
    host_.Alert("ERROR: DATA NOT SAVED");
    return SaveOutcome::kCancelled;
  }
  return WriteDataFile();
}

// Integer division drops the remainder before the unit is chosen: 10240 stays in bytes, 10241
// gives 10 kB, 1048576 is still 1024 kB, and 1572864 (1536 kB) becomes 1.5 MB.
std::string DataDocument::DataSizeLine(std::int64_t bytes) {
  if (bytes <= kLargestByteCount) return "Data : " + std::to_string(bytes) + " Bytes";
  const std::int64_t kiloBytes = bytes / kKilo;
  if (kiloBytes > kKilo) return "Data : " + FormatGeneral(static_cast<double>(kiloBytes) / kKilo, 3) + " MB";
  return "Data : " + std::to_string(kiloBytes) + " kB";
}

void DataDocument::PrintDataSize() const { host_.WriteLine(DataSizeLine(dataBytes_)); }

DataFile* DataDocument::FileForSweep(bool firstSweepOfSeries, std::int32_t sampleWidth,
                                     SweepRouting::Destination* destination) {
  const SettingsRecord& settings = settings_.Current();
  const auto route =
      SweepRouting::Route(settings.storeOnFile != 0, settings.keepLastUnsavedSeries != 0, current_.get());
  if (destination != nullptr) *destination = route;
  DataFile* file = SweepRouting::TargetFile(route, firstSweepOfSeries, current_, unsaved_, sampleWidth);
  // Only sweeps for the current file count as modifications; the separate file for unsaved series
  // never triggers the question about losing data.
  if (route == SweepRouting::Destination::kCurrentFile) *dataModified_ = true;
  return file;
}

bool DataDocument::HoldsUnsavedData() const {
  return *dataModified_ && current_ && current_->readOnly == 0 && current_->SeriesCount() > 0;
}

bool DataDocument::MayDiscardUnsavedData(Discarding reason) {
  if (!HoldsUnsavedData()) return true;
  constexpr int kDiscard = 0;
  constexpr int kCancel = 1;
  const std::string unsaved = "The data in memory are not saved on disk.\n";
  std::string question;
  std::string discard = "Discard them";
  switch (reason) {
    case Discarding::kForNewFile:
      question = unsaved + "Discard them and start the new file?";
      break;
    case Discarding::kForOpenedFile:
      question = unsaved + "Discard them and show the file just read?";
      break;
    case Discarding::kClosing:
      question = unsaved + "Close anyway and lose them?";
      discard = "Close and lose them";
      break;
  }
  // Only the first answer gives up the data; any other result keeps them.
  return host_.AskChoice("Please confirm", question, {discard, "Cancel"}, kCancel) == kDiscard;
}

// False means that nothing was recovered: there was no journal, it was declined, or it held no
// readable sweep. In the last two cases the journal is renamed, not deleted.
bool DataDocument::OfferJournalRecovery(const std::string& dataPath) {
  if (WantsJournalRecovered(dataPath)) return RecoverJournal(dataPath);
  KeepJournalAside(dataPath);
  return false;
}

bool DataDocument::WantsJournalRecovered(const std::string& dataPath) {
  constexpr int kRecover = 0;
  constexpr int kKeepAside = 1;
  if (::access(RecordingJournal::PathFor(dataPath).c_str(), F_OK) != 0) return false;
  std::string question = "A recording into " + dataPath +
                         " did not end: its journal holds the sweeps recorded since the last save.\n"
                         "Recover them as unsaved data?";
  if (current_ && current_->readOnly != 0)
    question += "\nThe file, open read only, is then opened for modifying, so that they can be saved into it.";
  return host_.AskChoice("Please confirm", question, {"Recover", "Keep it aside"}, kKeepAside) == kRecover;
}

// The journal is read into a file of its own first, so one without a usable sweep leaves the
// current file untouched. Good records before a damaged one are still recovered.
bool DataDocument::RecoverJournal(const std::string& dataPath) {
  const std::string journal = RecordingJournal::PathFor(dataPath);
  DataFile file;
  const RecordingJournal::Report report = RecordingJournal::ReadFromPath(journal, file, host_);
  host_.WriteLine(report.Summary());
  bool recovered = false;
  int firstRecovered = 0;
  if (report.sweepCount > 0) {
    if (!current_) current_ = std::make_unique<DataFile>(file.sampleWidth);
    // Taken before the append: with 3 series present, the recovered ones start at index 3, and
    // JournalAgain begins there.
    firstRecovered = current_->SeriesCount();
    if (current_->readOnly != 0) {
      current_->readOnly = 0;
      // Lifts the forced stop on storing that came with the read-only file and brings back the
      // user's own choice.
      ApplyStoringFor(false);
      host_.WriteLine("The file is open for modifying: " + dataPath);
    }
    {
      // The lock covers only the transfer of the series and is released before the views are told.
      // Taking index 0 each time empties the temporary file and keeps the recorded order.
      const std::lock_guard<std::mutex> lock(dataLock_);
      while (file.SeriesCount() > 0) current_->AddSeries(file.TakeSeriesAt(0));
    }
    dataBytes_ = current_->DataBytes();
    SetDataModified(true);
    views_->DataTreeChanged();
    views_->MainViewChanged();
    recovered = true;
  }
  // Kept aside after a recovery too: the next recording starts a fresh journal at the same place.
  KeepJournalAside(dataPath);
  // This has to follow the renaming, because the fresh journal uses the same path as the old one.
  if (recovered) JournalAgain(dataPath, firstRecovered);
  return recovered;
}

void DataDocument::JournalAgain(const std::string& dataPath, int firstSeries) {
  // Until they are saved the recovered sweeps live in memory only: they go into the file's fresh journal,
  // so that a second crash before the save finds them again.
  if (journal_ == nullptr || !current_ || !fileChosen_ || path_.FullPath() != dataPath) return;
  JournalFollowsPath();
  for (int s = firstSeries; s < current_->SeriesCount(); ++s) {
    const QrSeries& series = *current_->SeriesAt(s);
    bool first = true;
    for (const Sweep* sweep = series.sweeps.get(); sweep != nullptr; sweep = sweep->Next()) {
      // The first sweep is flagged so that the journal opens the series with it; the later ones
      // are appended to that series.
      journal_->SweepStored(series, *sweep, first);
      first = false;
    }
  }
}

void DataDocument::KeepJournalAside(const std::string& dataPath) {
  const std::string journal = RecordingJournal::PathFor(dataPath);
  // A data file without a journal is the normal case and gives no message.
  if (::access(journal.c_str(), F_OK) != 0) return;
  const std::string aside = RecordingJournal::AsidePathFor(journal);
  if (std::rename(journal.c_str(), aside.c_str()) == 0)
    host_.WriteLine("The journal is kept as " + aside);
  else
    host_.WriteLine("The journal " + journal + " could not be renamed: " + std::strerror(errno));
}

std::vector<std::string> DataDocument::DataFilesWithJournals() const {
  namespace fs = std::filesystem;
  constexpr std::string_view kSuffix = ".journal";
  struct Found {
    fs::file_time_type written;
    std::string dataPath;
  };
  std::vector<Found> found;
  const std::string& folder = path_.Directory();
  std::error_code error;
  if (folder.empty()) return {};
  // An error while listing ends the loop, and the journals found so far are still returned.
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    // The name needs at least one character between the dot and the suffix, so ".journal" alone is
    // passed over.
    if (name.size() <= 1 + kSuffix.size() || name[0] != '.' || !name.ends_with(kSuffix)) continue;
    std::error_code statError;
    if (!entry->is_regular_file(statError)) continue;
    // From ".cells.dat.journal", 18 characters, the 9 after the dot remain: "cells.dat".
    const std::string dataPath = folder + "/" + name.substr(1, name.size() - 1 - kSuffix.size());
    // The name is accepted only if PathFor leads back to it, so that a later recovery looks for
    // this very journal.
    if (RecordingJournal::PathFor(dataPath) != folder + "/" + name) continue;
    found.push_back({entry->last_write_time(statError), dataPath});
  }
  // Newest first, by the time the journal was last written.
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.written > b.written; });
  std::vector<std::string> paths;
  for (const Found& item : found) paths.push_back(item.dataPath);
  return paths;
}

void DataDocument::NoteUnreadableFile(const std::string& path, const std::string& reason) {
  unreadablePath_ = path;
  unreadableReason_ = reason;
}

void DataDocument::NoteFileChosenForWriting() {
  if (unreadablePath_.empty() || path_.FullPath() != unreadablePath_) return;
  host_.WriteLine("This file could not be read (" + unreadableReason_ +
                  "): the data recorded now replace it when they are saved.");
  // Makes WriteDataFile ask before it replaces the unreadable file, although that file was never
  // loaded.
  openedFromDisk_ = true;
}

void DataDocument::ApplyStoringFor(bool readOnly) {
  SettingsRecord& settings = settings_.Current();
  // The user's choice is saved only while storing is not forced off. With storeOnFile at 1, two
  // read-only files in a row save 1 once and set 0; without the test the second would save that 0,
  // and the next writable file would not get 1 back.
  if (!storingForcedOff_) userStoringChoice_ = settings.storeOnFile;
  storingForcedOff_ = readOnly;
  settings.storeOnFile = readOnly ? 0 : userStoringChoice_;
}

DataDocument::Naming DataDocument::SaveNaming() const {
  return Naming{path_, fileChosen_, openedFromDisk_, dataBytes_};
}

// Undoes a change of path completely: the journal, the directory in the profile and the title had
// followed the new path, so each is set again from the restored one.
void DataDocument::RestoreNaming(const Naming& naming) {
  path_ = naming.path;
  fileChosen_ = naming.fileChosen;
  openedFromDisk_ = naming.openedFromDisk;
  dataBytes_ = naming.dataBytes;
  JournalFollowsPath();
  path_.WriteDirectoryToProfile(host_);
  TitleChanged();
}

void DataDocument::TitleChanged() const { views_->TitleChanged(path_.WindowTitle()); }
