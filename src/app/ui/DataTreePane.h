#pragma once

#include <memory>
#include <optional>

class CQuarbelDoc;
class FrameInterface;
class MainViewPane;
class QuarbelCore;
class StoredDataViewer;
class Tree;

// The data tree in its pane, wired to the rest of the main window: its selection is what "&Export", "Show
// &Info", "C&opy pulse-protocol", "Delete item" and the main view's "Fix gain" act on, the main window's repaint
// request (message 1032) brings it up to date, the exports ask with their dialogs, and the main view draws what
// it shows. Create it before the main view is attached (the view's Tab key goes to the pane), attach the view
// after; destroy it before the main view.
class DataTreePane {
 public:
  DataTreePane(FrameInterface& frame, QuarbelCore& core, CQuarbelDoc& document);
  ~DataTreePane();
  DataTreePane(const DataTreePane&) = delete;
  DataTreePane& operator=(const DataTreePane&) = delete;

  void AttachMainView(MainViewPane& mainView);

  Tree& View() const { return *tree_; }
  std::optional<int> SelectedSeries() const;

 private:
  QuarbelCore& core_;
  CQuarbelDoc& document_;
  MainViewPane* mainView_ = nullptr;
  Tree* tree_ = nullptr;
  std::unique_ptr<StoredDataViewer> viewer_;
};
