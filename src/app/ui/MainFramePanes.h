#pragma once

#include <QSize>
#include <array>

#include "app/shell/PaneSizes.h"
#include "base/ui/FrameInterface.h"

class CommandView;
class MessageLineStore;
class QSplitter;
class QWidget;

// The frame's client area: two columns, the data tree over the front panel on the left and the main view
// over the message view on the right, each boundary a splitter bar. Panes are addressed in the order the
// views are created: main view, data tree, front panel, message view.
class MainFramePanes {
 public:
  using Pane = FrameInterface::Pane;
  static constexpr Pane MainView = FrameInterface::MainView;
  static constexpr Pane DataTree = FrameInterface::DataTree;
  static constexpr Pane FrontPanel = FrameInterface::FrontPanel;
  static constexpr Pane MessageView = FrameInterface::MessageView;
  static constexpr int kPaneCount = 4;
  static constexpr int kMessageViewIdealHeight = 50;

  MainFramePanes(MessageLineStore& messages, QWidget* parent);

  QSplitter* Columns() const { return columns_; }
  QSplitter* LeftColumn() const { return left_; }
  QSplitter* RightColumn() const { return right_; }
  QWidget* PaneWidget(Pane pane) const { return panes_[pane]; }
  CommandView* Messages() const { return messageView_; }

  // Puts a part's own widget in place of a pane (the message view stays).
  void ReplacePane(Pane pane, QWidget* widget);
  // The start-up sizes for a client area: left column 27/80 of the width, data tree 6/8 and main view
  // 99/100 of the height, but the message view at least its ideal height; the bottom rows take the rest.
  void ApplyStartSizes(const QSize& client);
  // The sizes the user dragged the panes to, and the same applied again at the next start.
  PaneSizes CurrentSizes() const;
  void ApplySizes(const PaneSizes& sizes);
  // Moves the keyboard focus to the next or previous pane.
  void FocusNextPane(int step);

 private:
  QSplitter* columns_ = nullptr;
  QSplitter* left_ = nullptr;
  QSplitter* right_ = nullptr;
  CommandView* messageView_ = nullptr;
  std::array<QWidget*, kPaneCount> panes_{};
};
