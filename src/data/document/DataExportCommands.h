#pragma once

#include <functional>
#include <optional>
#include <string>

#include "data/document/AcquisitionGuard.h"
#include "data/document/FileCommands.h"

class AbfExportCommands;
class DataDocument;
class SettingsRecord;
class StoredDataViewer;

// The commands on the data tree's selection that take recorded data out of the program: the Export into a
// file of one of nine kinds, the copy of the active channel to the clipboard, and the info lines in the
// message window. Like the file commands they do nothing while a recording writes into the data files.
class DataExportCommands {
 public:
  using Selection = FileCommands::TreeSelection;
  using SelectionSource = std::function<std::optional<Selection>()>;
  // A dialog that edits a copy of the settings; false when cancelled. Unset, the settings stand as they are.
  using SettingsDialog = std::function<bool(SettingsRecord& copy)>;

  DataExportCommands(DataDocument& document, AbfExportCommands& abfExports, AcquisitionGuard guard = {});
  DataExportCommands(const DataExportCommands&) = delete;
  DataExportCommands& operator=(const DataExportCommands&) = delete;

  void SetGuard(AcquisitionGuard guard) { guard_ = std::move(guard); }
  void SetSelectionSource(SelectionSource source) { selection_ = std::move(source); }
  // The "Export" dialog (kind and channels) and the "Format for data export" dialog (time, data, gap-free).
  void SetExportDialog(SettingsDialog dialog) { exportDialog_ = std::move(dialog); }
  void SetFormatDialog(SettingsDialog dialog) { formatDialog_ = std::move(dialog); }
  void SetViewer(StoredDataViewer* viewer) { viewer_ = viewer; }

  // "&Export", "Export to file": the selected series or sweep into a file chosen after the "Export" dialog.
  // Alerts: "ERROR GETTING SERIES", and one naming the file when it cannot be created or written (the file
  // is then left as it was).
  void ExportSelected();
  // "Copy active channel to clipboard" / "for Ana": the active channel of the selection (the root: the
  // first series) as text on the clipboard, in the format chosen in "Format for data export".
  void CopyActiveChannel();
  // The text of the channel of series seriesIndex, all its sweeps (sweepIndex -1) or one; the main view is
  // made ready for the series and the message window names it. False when there is nothing to copy.
  bool BuildChannelText(int seriesIndex, int sweepIndex, int channel, std::string& text);
  // The "Format for data export" dialog on the settings; false when cancelled.
  bool ChooseNumberFormat();
  // "Show Info": lines about the selected root, series or sweep. Alert: "ERROR GETTING SERIES"; Sorry box:
  // "Error in getting sweep".
  void ShowInfo();
  // "Show series info": the series' one-line summary.
  void ShowSeriesInfo();

 private:
  std::optional<Selection> Selected() const { return selection_ ? selection_() : std::nullopt; }
  // Writes an export through a temporary file that replaces path only when complete.
  void WriteExport(int kind, const Selection& selection, const std::string& path);

  DataDocument& document_;
  AbfExportCommands& abfExports_;
  AcquisitionGuard guard_;
  SelectionSource selection_;
  SettingsDialog exportDialog_;
  SettingsDialog formatDialog_;
  StoredDataViewer* viewer_ = nullptr;
};
