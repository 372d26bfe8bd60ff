/*
 * Creates the data tree as a pane of the frame and ties it to its partners with small closures and
 * plain pointers. The export commands ask the tree for its selection, and the core's message table
 * can make it update. AttachMainView then adds one MainViewViewer, shared by the tree and the
 * exports, through which series and sweep indices go to the main view. The destructor empties the
 * slots in these partners, so they have to be alive at that point.
 */
#include "app/ui/DataTreePane.h"

#include "app/shell/QuarbelCore.h"
#include "app/ui/MainViewPane.h"
#include "app/ui/view/CQuarbelView.h"
#include "base/WindowMessageTable.h"
#include "base/ui/FrameInterface.h"
#include "data/DataFile.h"
#include "data/document/StoredDataViewer.h"
#include "data/ui/CQuarbelDoc.h"
#include "data/ui/ExportDiag.h"
#include "data/ui/ExportFormatDiag.h"
#include "data/ui/Tree.h"

namespace {

// The main view draws what the tree shows.
class MainViewViewer : public StoredDataViewer {
 public:
  MainViewViewer(MainViewCore& view, DataDocument& data) : view_(view), data_(data) {}

  void ShowStoredSeries(int seriesIndex) override { view_.ShowStoredSeries(seriesIndex); }
  void ShowStoredSweep(int seriesIndex, int sweepIndex) override { view_.ShowStoredSweep(seriesIndex, sweepIndex); }
  // The current file is looked up at each call, so the viewer needs no renewal when the document
  // changes files.
  void PrepareForSeries(int seriesIndex) override {
    view_.Display().PrepareForStoredSeries(data_.Current(), seriesIndex);
  }

 private:
  MainViewCore& view_;
  DataDocument& data_;
};

// Walks the linked list and compares addresses, not contents: a copy of a series gives -1, as does
// a null file. For the third series in the list, index has gone from 0 to 2 when the addresses
// match.
int IndexOfSeries(const DataFile* file, const QrSeries& wanted) {
  int index = 0;
  for (const QrSeries* series = file != nullptr ? file->series.get() : nullptr; series != nullptr;
       series = series->Next(), ++index)
    if (series == &wanted) return index;
  return -1;
}

}  // namespace

DataTreePane::DataTreePane(FrameInterface& frame, QuarbelCore& core, CQuarbelDoc& document)
    : core_(core), document_(document) {
  tree_ = new Tree(document);
  // The destructor still calls tree_ and does not delete it, so the widget has to outlive this
  // object.
  frame.ReplacePane(FrameInterface::DataTree, tree_);
  DataTreeCore& tree = tree_->Core();
  DataExportCommands& exports = document.DataExports();
  tree.SetCopiedProtocolSlot(&core.CopiedProtocol());
  exports.SetSelectionSource([&tree] { return tree.GetSelectedItem(); });
  QWidget* window = &frame.Window();
  exports.SetExportDialog([window](SettingsRecord& copy) { return ExportDiag::Edit(copy, window); });
  exports.SetFormatDialog([window](SettingsRecord& copy) { return ExportFormatDiag::Edit(copy, window); });
  frame.ConnectCommand("File", "&Export", [&exports] { exports.ExportSelected(); });
  frame.ConnectCommand("Edit", "Show &Info", [&exports] { exports.ShowInfo(); });
  frame.ConnectCommand("Edit", "C&opy pulse-protocol", [&tree] { tree.CopyPulseProtocol(); });
  frame.ConnectCommand("Edit", "Delete item", [&tree] { tree.DeleteSelected(); });
  core.WindowMessages().Register(WindowMessageTable::kRepaintDataTree,
                                 [&tree](std::intptr_t) { tree.UpdateTree(false); });
}

void DataTreePane::AttachMainView(MainViewPane& mainView) {
  mainView_ = &mainView;
  DataTreeCore& tree = tree_->Core();
  tree.SetGuard(mainView.Guard());
  mainView.SetSelectedSeriesSource([this] { return SelectedSeries(); });
  CQuarbelView* view = mainView.View();
  // Without a view the guard and the series source stay set, but no viewer or text builder is
  // installed.
  if (view == nullptr) return;
  MainViewCore& viewCore = view->Core();
  DataExportCommands& exports = document_.DataExports();
  DataDocument& data = document_.Data();
  viewer_ = std::make_unique<MainViewViewer>(viewCore, data);
  tree.SetViewer(viewer_.get());
  exports.SetViewer(viewer_.get());
  // The numbers mode of the main view shows the text of the clipboard copy.
  viewCore.Display().SetChannelTextBuilder([&exports, &data](const QrSeries& series, int sweep, int channel) {
    std::string text;
    // The display hands over a series object while the exports work by index, hence the lookup in
    // the current file.
    exports.BuildChannelText(IndexOfSeries(data.Current(), series), sweep, channel, text);
    return text;
  });
}

// The slots are emptied here because viewer_ and the closures' captured this end with the object;
// viewer_ itself goes only after this body, when nobody points to it any more.
DataTreePane::~DataTreePane() {
  core_.WindowMessages().Register(WindowMessageTable::kRepaintDataTree, {});
  if (mainView_ != nullptr) {
    mainView_->SetSelectedSeriesSource({});
    if (CQuarbelView* view = mainView_->View()) view->Core().Display().SetChannelTextBuilder({});
  }
  DataExportCommands& exports = document_.DataExports();
  exports.SetSelectionSource({});
  exports.SetExportDialog({});
  exports.SetFormatDialog({});
  exports.SetViewer(nullptr);
  tree_->StopUpdates();
  tree_->Core().SetViewer(nullptr);
  tree_->Core().SetGuard({});
  tree_->Core().SetCopiedProtocolSlot(nullptr);
}

// Empty when nothing is selected, which keeps that case apart from series 0.
std::optional<int> DataTreePane::SelectedSeries() const {
  const auto selection = tree_->Core().GetSelectedItem();
  if (!selection) return std::nullopt;
  return selection->seriesIndex;
}
