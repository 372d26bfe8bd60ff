#pragma once

#include <memory>
#include <optional>

class CQuarbelDoc;
class FrameInterface;
class MainViewPane;
class QuarbelCore;
class StoredDataViewer;
class Tree;

// The data tree in its pane, wired to the rest of the main window: what it shows is drawn by the main view,
// its selection is what "Fix gain", "&Export", "Show &Info", "C&opy pulse-protocol" and "Delete item" act
// on, the main window's repaint request (message 1032) brings it up to date, and the exports ask with their
// dialogs. Create it after the main view is attached; destroy it before the main view.
class DataTreePane {
 public:
  DataTreePane(FrameInterface& frame, QuarbelCore& core, CQuarbelDoc& document, MainViewPane& mainView);
  ~DataTreePane();
  DataTreePane(const DataTreePane&) = delete;
  DataTreePane& operator=(const DataTreePane&) = delete;

  Tree& View() const { return *tree_; }
  std::optional<int> SelectedSeries() const;

 private:
  QuarbelCore& core_;
  CQuarbelDoc& document_;
  MainViewPane& mainView_;
  Tree* tree_ = nullptr;
  std::unique_ptr<StoredDataViewer> viewer_;
};
