/*
 * Takes recorded series and sweeps out of the program as export files, clipboard text or
 * message-window lines. A command starts from the tree selection that a callback supplies and
 * finds the data again in the document by index. Exporting and copying ask the acquisition guard
 * and then read the series without the data lock, whereas the info commands hold that lock while
 * they turn the data into text. Dialogs edit a copy of the settings, from which chosen fields go
 * back only once the dialog is accepted.
 */
#include "data/document/DataExportCommands.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "base/AtomicFileWriter.h"
#include "base/Clipboard.h"
#include "base/HostPort.h"
#include "base/WaitCursor.h"
#include "data/DataFile.h"
#include "data/document/AbfExportCommands.h"
#include "data/document/DataDocument.h"
#include "data/document/StoredDataViewer.h"
#include "data/export/ChannelText.h"
#include "data/export/ExportFileName.h"
#include "data/export/InfoText.h"
#include "data/export/SampleExport.h"
#include "settings/SettingsSets.h"
#include "stim/QrStimulation.h"

namespace {

using Kind = FileCommands::TreeSelection::Kind;

// Lets the ABF route and the other kinds end in the same cleanup: kRefused drops the output
// without a further message, kWriteFailed leads to an alert.
enum class Outcome { kWritten, kRefused, kWriteFailed };

}  // namespace

DataExportCommands::DataExportCommands(DataDocument& document, AbfExportCommands& abfExports, AcquisitionGuard guard)
    : document_(document), abfExports_(abfExports), guard_(std::move(guard)) {}

void DataExportCommands::ExportSelected() {
  // The export reads the series while it writes; a recording would append to it meanwhile.
  if (!guard_.Allows()) return;
  const DataFile* file = document_.Current();
  if (file == nullptr) return;
  // The selection and its series are checked before the dialogs, so these come up only for data
  // that exist. The root is passed over silently.
  const std::optional<Selection> selection = Selected();
  if (!selection || selection->kind == Kind::kRoot) return;
  HostPort& host = document_.Host();
  if (file->SeriesAt(selection->seriesIndex) == nullptr) {
    host.Alert("ERROR GETTING SERIES");
    return;
  }
  SettingsRecord& settings = document_.Settings().Current();
  // The dialog works on this copy, so a cancel leaves the real settings as they were; only the two
  // export fields are taken over.
  SettingsRecord copy = settings;
  if (exportDialog_ && !exportDialog_(copy)) return;
  // The kind stays within 0 to kKinds - 1; a value outside, such as -1 or kKinds itself, becomes
  // 0.
  settings.exportKind = copy.exportKind >= 0 && copy.exportKind < SampleExport::kKinds ? copy.exportKind : 0;
  settings.exportAllChannels = copy.exportAllChannels;

  const int kind = settings.exportKind;
  const bool wholeSeries = selection->kind == Kind::kSeries;
  // The name depends on the kind, so it is proposed only after the dialog has settled that.
  const std::string name = ProposedExportName(document_.Path().FileName(), wholeSeries, selection->seriesIndex,
                                              selection->sweepIndex, kind == SampleExport::kAbfKind ? "abf" : "dat");
  FileChoiceRequest request;
  request.title = "Export";
  request.initialPath = document_.Path().InitialPathFor(name);
  const std::optional<std::string> chosen = host.ChooseFileToSave(request);
  if (!chosen || chosen->empty()) return;
  WriteExport(kind, *selection, *chosen);
}

void DataExportCommands::WriteExport(int kind, const Selection& selection, const std::string& path) {
  HostPort& host = document_.Host();
  // The output is opened before anything is converted, so a file that cannot be created is
  // reported at once.
  AtomicFileWriter output(path);
  if (!output.IsOpen()) {
    host.Alert("Could not create the export file " + path + ": " + output.ErrorText());
    return;
  }
  const bool wholeSeries = selection.kind == Kind::kSeries;
  Outcome outcome = Outcome::kRefused;
  if (kind == SampleExport::kAbfKind) {
    // The ABF export shows its own wait cursor, after its gap-free question.
    switch (abfExports_.ExportSeriesAbf(wholeSeries, selection.seriesIndex, selection.sweepIndex, output.Stream())) {
      case AbfSeriesExport::Result::kWritten:
        outcome = Outcome::kWritten;
        break;
      case AbfSeriesExport::Result::kRefused:
        outcome = Outcome::kRefused;
        break;
      case AbfSeriesExport::Result::kWriteFailed:
        outcome = Outcome::kWriteFailed;
        break;
    }
  } else {
    // Dereferenced without a check: ExportSelected has already found this series and asked the
    // guard.
    const QrSeries& series = *document_.Current()->SeriesAt(selection.seriesIndex);
    WaitCursor waitCursor(host);
    switch (SampleExport::Write(kind, series, document_.Settings().Current(), wholeSeries, selection.sweepIndex,
                                output.Stream())) {
      case SampleExport::Result::kWritten:
        outcome = Outcome::kWritten;
        break;
      case SampleExport::Result::kNoSweep:
        host.Sorry("Error in getting sweep");
        outcome = Outcome::kRefused;
        break;
      case SampleExport::Result::kWriteFailed:
        outcome = Outcome::kWriteFailed;
        break;
    }
  }
  // A refusal gives up the temporary file, so a file already at the path keeps its contents.
  if (outcome == Outcome::kRefused) {
    output.Abandon();
    return;
  }
  // Commit is reached only after a complete write, because the condition stops at kWriteFailed. A
  // failed write and a failed commit share the alert, which adds the writer's reason when there is
  // one.
  if (outcome == Outcome::kWriteFailed || !output.Commit()) {
    const std::string reason = output.ErrorText().empty() ? std::string() : ": " + output.ErrorText();
    host.Alert("Could not write the export file " + path + reason);
  }
}

void DataExportCommands::CopyActiveChannel() {
  const std::optional<Selection> selection = Selected();
  if (!selection) return;
  // The root stands for the first series and -1 for all sweeps, so a selected root gives series 0
  // and sweep -1.
  const int seriesIndex = selection->kind == Kind::kRoot ? 0 : selection->seriesIndex;
  const int sweepIndex = selection->kind == Kind::kSweep ? selection->sweepIndex : -1;
  {
    // The lock covers only this early check. Held through the dialog, it would make the recording
    // threads wait until the user answers.
    std::lock_guard lock(document_.DataLock());
    const DataFile* file = document_.Current();
    if (file == nullptr || file->SeriesAt(seriesIndex) == nullptr) return;
  }
  if (!guard_.Allows()) return;
  if (!ChooseNumberFormat()) return;
  std::string text;
  if (!BuildChannelText(seriesIndex, sweepIndex, document_.Settings().Current().activeChannel, text)) return;
  HostPort& host = document_.Host();
  WaitCursor waitCursor(host);
  SetClipboardText(host, text);
}

bool DataExportCommands::ChooseNumberFormat() {
  SettingsRecord& settings = document_.Settings().Current();
  SettingsRecord copy = settings;
  if (formatDialog_ && !formatDialog_(copy)) return false;
  // Just these three fields are taken over; anything else changed in the copy is dropped with it.
  settings.exportTimeFormat = copy.exportTimeFormat;
  settings.exportDataFormat = copy.exportDataFormat;
  settings.gapFreeAsOneSweep = copy.gapFreeAsOneSweep;
  return true;
}

bool DataExportCommands::BuildChannelText(int seriesIndex, int sweepIndex, int channel, std::string& text) {
  const DataFile* file = document_.Current();
  if (file == nullptr || seriesIndex < 0) return false;
  const QrSeries* series = file->SeriesAt(seriesIndex);
  // A sweepIndex of -1 passes this test and means all sweeps. With 5 sweeps, 4 is the last index
  // accepted.
  if (series == nullptr || series->SweepCount() == 0 || sweepIndex >= series->SweepCount()) return false;
  if (viewer_ != nullptr) viewer_->PrepareForSeries(seriesIndex);
  HostPort& host = document_.Host();
  host.WriteLine(" ");
  // Indexes count from 0 but the user sees numbers from 1; a series without a stimulation is
  // listed with an empty name.
  host.WriteLine("Series " + std::to_string(seriesIndex + 1) + ": " +
                 (series->stimulation ? series->stimulation->name : std::string()));
  return ChannelText::Build(*series, sweepIndex, channel, ChannelText::FormatOf(document_.Settings().Current()), host,
                            text);
}

void DataExportCommands::ShowInfo() {
  const std::optional<Selection> selection = Selected();
  if (!selection) return;
  std::vector<std::string> lines;
  // The findings leave the locked block as flags and finished text, so no message box is open
  // while the recording threads wait for the lock.
  bool seriesFound = true;
  bool sweepFound = true;
  {
    std::lock_guard lock(document_.DataLock());
    const DataFile* file = document_.Current();
    if (file == nullptr) return;
    const QrSeries* series = file->SeriesAt(selection->seriesIndex);
    switch (selection->kind) {
      case Kind::kRoot:
        lines.push_back(InfoText::RootLine(*file));
        break;
      case Kind::kSeries:
        seriesFound = series != nullptr;
        if (seriesFound) lines = InfoText::SeriesLines(*series);
        break;
      case Kind::kSweep: {
        seriesFound = series != nullptr;
        const Sweep* sweep = seriesFound ? series->SweepAt(selection->sweepIndex) : nullptr;
        // A missing series makes this false too, but the series is tested first below, so only one
        // message appears.
        sweepFound = sweep != nullptr;
        if (sweepFound) lines = InfoText::SweepLines(*sweep);
        break;
      }
    }
  }
  HostPort& host = document_.Host();
  if (!seriesFound) {
    host.Alert("ERROR GETTING SERIES");
    return;
  }
  if (!sweepFound) {
    host.Sorry("Error in getting sweep");
    return;
  }
  for (const std::string& line : lines) host.WriteLine(line);
}

void DataExportCommands::ShowSeriesInfo() {
  const std::optional<Selection> selection = Selected();
  if (!selection || selection->kind != Kind::kSeries) return;
  std::string line;
  {
    std::lock_guard lock(document_.DataLock());
    const DataFile* file = document_.Current();
    const QrSeries* series = file != nullptr ? file->SeriesAt(selection->seriesIndex) : nullptr;
    if (series == nullptr) return;
    // The text is complete before the lock is released, so the output below no longer touches the
    // series.
    line = InfoText::SeriesInfoLine(*series, selection->seriesIndex);
  }
  document_.Host().WriteLine(line);
}
