/*
 * Keeps a tree of root, series and sweeps in step with the recorded data and carries out the
 * commands on the selected item. Each series and sweep carries a shown mark and an item id:
 * UpdateTree adds items for unmarked elements, and Locate leads from an item id back to its
 * element. Deletion is done by FileCommands first, after which the matching item is removed here.
 * Two flags hold back the change handlers while this code is itself altering the tree or the data.
 * The document's data lock covers the walks through the lists and is released before a prompt or
 * message opens.
 */
#include "data/document/DataTreeCore.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "base/HostPort.h"
#include "data/DataFile.h"
#include "data/document/DataDocument.h"
#include "data/document/StoredDataViewer.h"
#include "settings/SettingsSets.h"
#include "stim/QrStimulation.h"

namespace {

using ItemId = TreeControl::ItemId;
using Kind = FileCommands::TreeSelection::Kind;
constexpr ItemId kNoItem = TreeControl::kNoItem;

// Raises a flag for as long as it lives.
class Raised {
 public:
  // The value found is put back at the end, so a nested use does not lower a flag that an outer
  // one still needs.
  explicit Raised(bool& flag) : flag_(flag), before_(flag) { flag_ = true; }
  ~Raised() { flag_ = before_; }
  Raised(const Raised&) = delete;
  Raised& operator=(const Raised&) = delete;

 private:
  bool& flag_;
  bool before_;
};

// The children of one parent walked beside the data's list: an element already in the tree moves the cursor
// to the next sibling (every one but the first), an element not in the tree goes in behind the cursor (at the
// first position when there is none) and becomes the cursor. New elements in a row go in with one call.
class ChildCursor {
 public:
  // With children present the cursor starts on the first one, which is why Pass stays put for the
  // first element. Without children, -1 sends the first insert to position 0.
  ChildCursor(TreeControl& control, ItemId parent)
      : control_(control), parent_(parent), count_(control.ChildCount(parent)), at_(count_ > 0 ? 0 : -1) {}
  // Puts in what is still pending; AddSweepItems relies on this, as it does not flush itself.
  ~ChildCursor() { Flush(); }
  ChildCursor(const ChildCursor&) = delete;
  ChildCursor& operator=(const ChildCursor&) = delete;

  void Pass(bool first) {
    // at_ already counts the pending items but count_ does not, so they go in first. With children
    // A and B and one item pending behind A, at_ is 1 and count_ 2: the flush makes count_ 3 and
    // the cursor can move on to B, where it would otherwise end at -1.
    Flush();
    if (!first && at_ >= 0) at_ = at_ + 1 < count_ ? at_ + 1 : -1;
  }
  void Insert(TreeControl::NewItem item) {
    // Only the first item of a run fixes its position. With 2 children and at_ at 1, pendingAt_
    // becomes 2; the first item moves at_ to 2 and the next one to 3.
    if (pending_.empty()) {
      pendingAt_ = at_ >= 0 ? at_ + 1 : 0;
      if (at_ < 0) insertedFirst_ = true;
    }
    pending_.push_back(std::move(item));
    at_ = pendingAt_ + static_cast<int>(pending_.size()) - 1;
  }
  void Flush() {
    if (pending_.empty()) return;
    // The size is taken before the vector is moved away, and the clear afterwards makes the
    // moved-from vector reliably empty for the next run.
    count_ += static_cast<int>(pending_.size());
    control_.InsertItems(parent_, pendingAt_, std::move(pending_));
    pending_.clear();
  }
  bool InsertedAtFirstPosition() const { return insertedFirst_; }

 private:
  TreeControl& control_;
  ItemId parent_;
  int count_;
  int at_;
  int pendingAt_ = 0;
  std::vector<TreeControl::NewItem> pending_;
  bool insertedFirst_ = false;
};

}  // namespace

DataTreeCore::DataTreeCore(DataDocument& document, FileCommands& files, TreeControl& control)
    : document_(document), files_(files), control_(control) {}

std::string DataTreeCore::SeriesText(const QrSeries& series, int seriesIndex) {
  std::string text = "Series " + std::to_string(seriesIndex + 1) + " - ";
  if (series.stimulation) text += series.stimulation->name;
  if (!series.comment.empty()) text += ": " + series.comment;
  return text;
}

std::string DataTreeCore::SweepText(const Sweep& sweep, int sweepIndex) {
  return "sweep " + std::to_string(sweepIndex + 1) + " " + sweep.label;
}

void DataTreeCore::Alert(const std::string& text) const { document_.Host().Alert(text); }

ItemId DataTreeCore::RootItem() const { return control_.ChildAt(kNoItem, 0); }

void DataTreeCore::StartWithRoot(ItemId root) {
  control_.DeleteAllItems();
  std::vector<TreeControl::NewItem> items(1);
  items[0] = {"Root", kRootIcon, root, {}};
  control_.InsertItems(kNoItem, 0, std::move(items));
}

void DataTreeCore::UpdateTree(bool relabel) {
  // The error text is carried out of the locked block, so that the Sorry box does not hold up the
  // recording threads.
  std::string error;
  {
    std::lock_guard lock(document_.DataLock());
    // Makes SelectionChanged ignore changes made here. Through DisplayTraces it would lock the
    // data again on this thread, which a std::mutex does not allow.
    Raised changing(changingControl_);
    DataFile* current = document_.Current();
    if (current == nullptr) {
      // The root alone; the first stored sweep or a file command brings a data file, which is then shown.
      if (!rootWithoutFile_) StartWithRoot(nextId_++);
      rootWithoutFile_ = true;
      return;
    }
    DataFile& file = *current;
    // A file not shown yet, or one arriving while only the bare root stands, gets a new root and
    // starts over.
    if (file.shownInTree == 0 || rootWithoutFile_) {
      rootWithoutFile_ = false;
      // Shown from scratch: every series goes in, whatever marks it carries from an earlier showing.
      for (QrSeries* series = file.series.get(); series != nullptr; series = series->Next()) series->shownInTree = 0;
      file.treeItem = nextId_++;
      StartWithRoot(file.treeItem);
      file.shownInTree = 1;
    }
    const ItemId root = RootItem();
    error = root == kNoItem ? "BIG ERROR IN Tree:UpdateTree: No root" : AddItems(file, root, relabel);
  }
  if (!error.empty()) document_.Host().Sorry(error);
}

// Marks the series and its sweeps as shown while building the item, so the caller has to insert
// what it gets. The sweeps travel as children, which puts a whole series into the tree with a
// single insertion.
TreeControl::NewItem DataTreeCore::SeriesItem(QrSeries& series, int seriesIndex) {
  series.shownInTree = 1;
  series.treeItem = nextId_++;
  TreeControl::NewItem item{SeriesText(series, seriesIndex), kSeriesIcon, series.treeItem, {}};
  // A negative count would turn into a huge size in the cast, hence the lower limit of 0.
  item.children.reserve(static_cast<std::size_t>(std::max(series.numberOfSweeps, 0)));
  int j = 0;
  for (Sweep* sweep = series.sweeps.get(); sweep != nullptr; sweep = sweep->Next(), ++j) {
    sweep->shownInTree = 1;
    sweep->treeItem = nextId_++;
    item.children.push_back({SweepText(*sweep, j), kSweepIcon, sweep->treeItem, {}});
  }
  return item;
}

std::string DataTreeCore::AddItems(DataFile& file, ItemId root, bool relabel) {
  // Series already in the tree are gathered for a second pass that looks for new sweeps; new
  // series bring theirs along. The pointers stay good because UpdateTree holds the data lock
  // throughout.
  std::vector<QrSeries*> shown;
  {
    ChildCursor cursor(control_, root);
    int i = 0;
    for (QrSeries* series = file.series.get(); series != nullptr; series = series->Next(), ++i) {
      if (series->shownInTree != 0) {
        cursor.Pass(i == 0);
        // The number in the text is the position in the list: once the first of three series is
        // deleted, "Series 2" has to read "Series 1".
        if (relabel) control_.SetItemText(series->treeItem, SeriesText(*series, i));
        shown.push_back(series);
      } else {
        cursor.Insert(SeriesItem(*series, i));
      }
    }
    cursor.Flush();
    // True for the first series under an empty root, which is opened so that the new items can be
    // seen.
    if (cursor.InsertedAtFirstPosition()) control_.Expand(root);
  }
  for (QrSeries* series : shown) {
    std::string error = AddSweepItems(*series);
    if (!error.empty()) return error;
  }
  return std::string();
}

std::string DataTreeCore::AddSweepItems(QrSeries& series) {
  // A series whose item has a child per sweep shows them all: sweeps are only ever appended, and a deleted
  // sweep's item goes with it. So a long file is walked series by series, not sweep by sweep.
  const ItemId parent = series.treeItem;
  const bool present = control_.Contains(parent);
  if (present && control_.ChildCount(parent) == series.numberOfSweeps) return std::string();
  ChildCursor cursor(control_, parent);
  int j = 0;
  for (Sweep* sweep = series.sweeps.get(); sweep != nullptr; sweep = sweep->Next(), ++j) {
    if (sweep->shownInTree != 0) {
      cursor.Pass(j == 0);
      continue;
    }
    // A missing series item counts as an error only when an unmarked sweep needs a place beneath
    // it.
    if (!present) return "bad series item";
    sweep->shownInTree = 1;
    sweep->treeItem = nextId_++;
    cursor.Insert({SweepText(*sweep, j), kSweepIcon, sweep->treeItem, {}});
  }
  return std::string();
}

void DataTreeCore::DataFileChanged() {
  // During DeleteSelected the tree still has items for data already gone, so the update waits
  // until those items are removed.
  if (!deleting_) UpdateTree(false);
}

// Walks the data's lists, so the caller holds the data lock. A failure is returned as text in
// alert, for the caller to show once the lock is released.
std::optional<DataTreeCore::Found> DataTreeCore::Locate(ItemId item, std::string& alert) const {
  const DataFile* file = document_.Current();
  if (control_.ParentOf(item) == kNoItem) {
    Found root;
    root.selection = {Kind::kRoot, 0, -1};
    // The root stands in for the first series, which lets EditComment work on it; the pointer is
    // null without a file or a series.
    root.series = file != nullptr ? file->SeriesAt(0) : nullptr;
    return root;
  }
  if (file == nullptr) {
    alert =
        control_.ChildCount(item) > 0 ? "error in get item: series not found" : "error in get item: sweep not found";
    return std::nullopt;
  }
  // Below the root, an item with children is taken for a series and one without for a sweep.
  if (control_.ChildCount(item) > 0) {
    int i = 0;
    for (QrSeries* series = file->series.get(); series != nullptr; series = series->Next(), ++i) {
      if (series->shownInTree != 0 && series->treeItem == item) return Found{series, nullptr, {Kind::kSeries, i, -1}};
    }
    alert = "error in get item: series not found";
    return std::nullopt;
  }
  // A sweep is looked for under its parent's series first, then (an item whose marks went astray) everywhere.
  const ItemId parent = control_.ParentOf(item);
  // The first turn is limited to the parent's series, the second visits them all. Indexes count
  // from 0, so the first sweep of the second series gives series index 1 and sweep index 0.
  for (const bool underParent : {true, false}) {
    int i = 0;
    for (QrSeries* series = file->series.get(); series != nullptr; series = series->Next(), ++i) {
      if (underParent && series->treeItem != parent) continue;
      int j = 0;
      for (Sweep* sweep = series->sweeps.get(); sweep != nullptr; sweep = sweep->Next(), ++j) {
        if (sweep->shownInTree != 0 && sweep->treeItem == item) return Found{series, sweep, {Kind::kSweep, i, j}};
      }
    }
  }
  alert = "error in get item: sweep not found";
  return std::nullopt;
}

std::optional<DataTreeCore::Found> DataTreeCore::LocateSelected() {
  const ItemId item = control_.SelectedItem();
  if (item == kNoItem) return std::nullopt;
  std::string alert;
  std::optional<Found> found;
  {
    std::lock_guard lock(document_.DataLock());
    found = Locate(item, alert);
  }
  // Shown only after the lock is released, as the box may stay open for long.
  if (!alert.empty()) Alert(alert);
  return found;
}

std::optional<DataTreeCore::Selection> DataTreeCore::GetSelectedItem() {
  const std::optional<Found> found = LocateSelected();
  if (!found) return std::nullopt;
  return found->selection;
}

// With show set, as on a change of selection, only a sweep is handed to the viewer. Without it the
// root is expanded and a series is shown as well.
void DataTreeCore::DisplayTraces(bool show) {
  {
    std::lock_guard lock(document_.DataLock());
    if (document_.Current() == nullptr) return;
  }
  const std::optional<Selection> selection = GetSelectedItem();
  if (!selection) return;
  switch (selection->kind) {
    case Kind::kRoot:
      if (!show) control_.Expand(RootItem());
      break;
    case Kind::kSeries:
      if (!show && viewer_ != nullptr) viewer_->ShowStoredSeries(selection->seriesIndex);
      break;
    case Kind::kSweep:
      if (viewer_ != nullptr) viewer_->ShowStoredSweep(selection->seriesIndex, selection->sweepIndex);
      break;
  }
}

void DataTreeCore::SelectionChanged() {
  if (!changingControl_) DisplayTraces(true);
}

void DataTreeCore::EditEntryName() {
  const std::optional<Found> found = LocateSelected();
  if (!found || found->selection.kind == Kind::kRoot) return;
  const ItemId item = control_.SelectedItem();
  const bool isSweep = found->selection.kind == Kind::kSweep;
  std::string current;
  {
    std::lock_guard lock(document_.DataLock());
    // The editable text of a sweep is its label, that of a series its comment; the number and the
    // stimulation name in front are not offered.
    current = isSweep ? found->sweep->label : found->series->comment;
  }
  const std::optional<std::string> text = document_.Host().PromptText("Label", current);
  if (!text) return;
  // The prompt let a recording go on: the item is looked up again rather than trusted.
  std::string alert;
  std::lock_guard lock(document_.DataLock());
  const std::optional<Found> again = Locate(item, alert);
  // The kind has to match too: isSweep was settled before the prompt, and a result for a series
  // has a null sweep pointer.
  if (!again || again->selection.kind != found->selection.kind) return;
  if (isSweep) {
    again->sweep->label = *text;
    control_.SetItemText(item, SweepText(*again->sweep, again->selection.sweepIndex));
  } else {
    again->series->comment = *text;
    control_.SetItemText(item, SeriesText(*again->series, again->selection.seriesIndex));
  }
  // Reached for any accepted text, even an unchanged one; a cancelled prompt has returned before.
  document_.SetDataModified(true);
}

void DataTreeCore::EditComment() {
  const std::optional<Found> found = LocateSelected();
  // A sweep leads to the comment of its series, and the root to that of the first series.
  if (!found || found->series == nullptr) return;
  const ItemId item = control_.SelectedItem();
  std::string current;
  {
    std::lock_guard lock(document_.DataLock());
    current = found->series->comment;
  }
  const std::optional<std::string> text = document_.Host().PromptText("Comment", current);
  if (!text) return;
  std::string alert;
  std::lock_guard lock(document_.DataLock());
  const std::optional<Found> again = Locate(item, alert);
  if (!again || again->series == nullptr) return;
  again->series->comment = *text;
  document_.SetDataModified(true);
}

void DataTreeCore::CopyPulseProtocol() {
  const std::optional<Selection> selection = GetSelectedItem();
  if (!selection || selection->kind == Kind::kRoot) return;
  std::unique_ptr<QrStimulation> copy;
  bool seriesFound = false;
  {
    std::lock_guard lock(document_.DataLock());
    const DataFile* file = document_.Current();
    if (const QrSeries* series = file != nullptr ? file->SeriesAt(selection->seriesIndex) : nullptr) {
      seriesFound = true;
      // Copied under the lock, so the result does not depend on the series afterwards. A selected
      // sweep gives the protocol of its series.
      if (series->stimulation) copy = series->stimulation->Copy();
    }
  }
  if (!seriesFound) {
    Alert("ERROR GETTING SERIES");
    return;
  }
  // A series without a stimulation leaves the protocol copied earlier in place.
  if (copy && copiedProtocol_ != nullptr) *copiedProtocol_ = std::move(copy);
}

void DataTreeCore::DeleteSelected() {
  const std::optional<Selection> selection = GetSelectedItem();
  if (!selection) return;
  // Fetched before the deletion: the item stays in the control when its data go, and its id is
  // what leads to the entry to remove.
  const ItemId item = control_.SelectedItem();
  if (selection->kind == Kind::kSweep && control_.ParentOf(item) == kNoItem) {
    document_.Host().Sorry("ERROR IN DELETE SWEEP");
    return;
  }
  FileCommands::Deleted deleted = FileCommands::Deleted::kNothing;
  {
    Raised deleting(deleting_);
    deleted = files_.DeleteTreeItem(*selection);
  }
  switch (deleted) {
    case FileCommands::Deleted::kNothing:
      return;
    case FileCommands::Deleted::kAllData: {
      {
        Raised changing(changingControl_);
        control_.DeleteAllItems();
      }
      // Runs after the inner flag has ended and raises it again for itself, building a new root
      // for the emptied tree.
      UpdateTree(false);
      return;
    }
    case FileCommands::Deleted::kSeries:
    case FileCommands::Deleted::kSweep:
      RemoveAndSelectNeighbour(item);
      return;
    case FileCommands::Deleted::kSweepAndSeries:
      // The series went together with its sweep, so the parent item is removed instead of the
      // sweep's own.
      RemoveAndSelectNeighbour(control_.ParentOf(item));
      return;
  }
}

void DataTreeCore::RemoveAndSelectNeighbour(ItemId item) {
  const ItemId parent = control_.ParentOf(item);
  const int index = control_.IndexOf(item);
  // The neighbour is picked while the item still has a parent and an index. Index 2 leads to index
  // 1, index 0 to the one behind it, and an only child to the root.
  ItemId next = index > 0 ? control_.ChildAt(parent, index - 1) : control_.ChildAt(parent, index + 1);
  if (next == kNoItem) next = RootItem();
  {
    Raised changing(changingControl_);
    control_.RemoveItem(item);
  }
  // Series behind a deleted one have moved up, so their numbers are written anew.
  UpdateTree(true);
  // Comes after the flag is lowered, so a selection change reported now can display the neighbour.
  control_.SelectItem(next);
  control_.TakeFocus();
}

DataTreeCore::PopupMenu DataTreeCore::RightClicked() {
  if (!guard_.Allows()) return PopupMenu::kNone;
  // With the menu switched off, a right click acts on the selection directly, expanding the root
  // or showing the series or sweep.
  if (document_.Settings().Current().noTreePopupMenu != 0) {
    DisplayTraces(false);
    return PopupMenu::kNone;
  }
  const ItemId selected = control_.SelectedItem();
  // With nothing selected the answer is kTree; kRoot needs a selected item without a parent.
  return selected != kNoItem && control_.ParentOf(selected) == kNoItem ? PopupMenu::kRoot : PopupMenu::kTree;
}
