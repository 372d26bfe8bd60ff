#pragma once

#include <memory>
#include <optional>
#include <string>

#include "data/document/AcquisitionGuard.h"
#include "data/document/FileCommands.h"
#include "data/document/TreeControl.h"

class DataDocument;
class DataFile;
class QrSeries;
class QrStimulation;
class StoredDataViewer;
class Sweep;

// The data tree's rules: one root item, an item per series and an item per sweep of the current data file.
// The tree keeps no list of its own: the data objects carry the marks (in tree, item identifier) by which it
// adds whatever it does not show yet, so that it grows while a recording appends. It reads the lists under
// the document's data lock and shows its messages only after releasing it.
class DataTreeCore {
 public:
  using ItemId = TreeControl::ItemId;
  using Selection = FileCommands::TreeSelection;
  enum Icon { kRootIcon = 0, kSeriesIcon = 1, kSweepIcon = 2 };
  // The pop-up menu a right click offers: "RIGHT_ROOT" with the root selected, else "Tree".
  enum class PopupMenu { kNone, kRoot, kTree };

  DataTreeCore(DataDocument& document, FileCommands& files, TreeControl& control);
  DataTreeCore(const DataTreeCore&) = delete;
  DataTreeCore& operator=(const DataTreeCore&) = delete;

  // A right click does nothing while a recording runs and stops a seal test first.
  void SetGuard(AcquisitionGuard guard) { guard_ = std::move(guard); }
  // The main view that draws what is clicked; none draws nothing.
  void SetViewer(StoredDataViewer* viewer) { viewer_ = viewer; }
  // The main window's copied protocol, which "Copy pulse-protocol" replaces.
  void SetCopiedProtocolSlot(std::unique_ptr<QrStimulation>* slot) { copiedProtocol_ = slot; }

  // Brings the control up to date with the current data file: a data file not shown yet is shown from scratch,
  // otherwise the series and sweeps not in the tree are added; without a data file the root stands alone. With
  // relabel the series items get their texts anew (their numbers after a deletion).
  void UpdateTree(bool relabel);
  // The document has another data file, or data were added to it, outside the tree's own deletions.
  void DataFileChanged();

  // What the selected item stands for; nothing without a selection. Alerts: "error in get item: series not
  // found", "error in get item: sweep not found".
  std::optional<Selection> GetSelectedItem();

  // A sweep is drawn at once; a series only without show (Return, "Display traces"), which also expands the
  // root.
  void DisplayTraces(bool show);
  // The prompt "Label" on the selected series' comment or sweep's label; the item shows the new text.
  void EditEntryName();
  // The prompt "Comment" on the comment of the selected series (the root's first series, a sweep's series).
  void EditComment();
  // The selected series' protocol into the copied protocol. Alert: "ERROR GETTING SERIES".
  void CopyPulseProtocol();
  // "Delete", "Delete all data", "Delete item": the document deletes the selection; the tree removes its
  // item (and the series item of a series left without sweeps), renumbers the series and selects the item
  // before, else after, else the root. Sorry box: "ERROR IN DELETE SWEEP".
  void DeleteSelected();

  // Notifications of the control.
  void ReturnPressed() { DisplayTraces(false); }
  void SelectionChanged();
  void ItemExpanded() { SelectionChanged(); }
  PopupMenu RightClicked();

  static std::string SeriesText(const QrSeries& series, int seriesIndex);
  static std::string SweepText(const Sweep& sweep, int sweepIndex);

 private:
  struct Found {
    QrSeries* series = nullptr;
    Sweep* sweep = nullptr;
    Selection selection;
  };

  // Under the data lock: the series items and their sweep items; an error text when the control is not as
  // the marks say.
  void StartWithRoot(ItemId root);
  std::string AddItems(DataFile& file, ItemId root, bool relabel);
  std::string AddSweepItems(QrSeries& series);
  TreeControl::NewItem SeriesItem(QrSeries& series, int seriesIndex);
  // Under the data lock: what item stands for; alert receives the message when it stands for nothing.
  std::optional<Found> Locate(ItemId item, std::string& alert) const;
  std::optional<Found> LocateSelected();
  // Removes item and selects its previous sibling, else its next one, else the root.
  void RemoveAndSelectNeighbour(ItemId item);
  ItemId RootItem() const;
  void Alert(const std::string& text) const;

  DataDocument& document_;
  FileCommands& files_;
  TreeControl& control_;
  AcquisitionGuard guard_;
  StoredDataViewer* viewer_ = nullptr;
  std::unique_ptr<QrStimulation>* copiedProtocol_ = nullptr;
  ItemId nextId_ = 1;
  // The tree changes the control itself: the control's notifications meanwhile are not the user's.
  bool changingControl_ = false;
  bool deleting_ = false;
  bool rootWithoutFile_ = false;
};
