/*
 * Builds the nested splitters of the client area, swaps placeholder frames for the parts' real
 * widgets, and turns start-up or saved sizes into splitter positions. The constructor fills
 * panes_, and ReplacePane updates it together with the splitter, so PaneWidget and FocusNextPane
 * work on the widget now in place. The message view is real from the start and is also held as
 * messageView_.
 */
#include "app/ui/MainFramePanes.h"

#include <QApplication>
#include <QFrame>
#include <QPlainTextEdit>
#include <QSplitter>
#include <algorithm>

#include "app/ui/CommandView.h"

namespace {

// A pane whose part is not there yet: an empty view.
QWidget* EmptyPane(const char* name, QWidget* parent) {
  auto* pane = new QFrame(parent);
  pane->setObjectName(name);
  pane->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  pane->setBackgroundRole(QPalette::Base);
  pane->setAutoFillBackground(true);
  pane->setFocusPolicy(Qt::StrongFocus);
  pane->setMinimumSize(1, 1);
  return pane;
}

}  // namespace

MainFramePanes::MainFramePanes(MessageLineStore& messages, QWidget* parent) {
  columns_ = new QSplitter(Qt::Horizontal, parent);
  columns_->setObjectName("Columns");
  left_ = new QSplitter(Qt::Vertical, columns_);
  right_ = new QSplitter(Qt::Vertical, columns_);
  messageView_ = new CommandView(messages, right_);
  panes_[MainView] = EmptyPane("MainView", right_);
  panes_[DataTree] = EmptyPane("DataTree", left_);
  panes_[FrontPanel] = EmptyPane("FrontPanel", left_);
  panes_[MessageView] = messageView_;
  left_->addWidget(panes_[DataTree]);
  left_->addWidget(panes_[FrontPanel]);
  // A splitter takes in its child widgets as they are created, and the message view was created
  // first. Adding both again moves the main view to index 0 and the message view to index 1.
  right_->addWidget(panes_[MainView]);
  right_->addWidget(panes_[MessageView]);
  for (QSplitter* splitter : {columns_, left_, right_}) {
    splitter->setChildrenCollapsible(false);
    // Extra space from a resize goes to the second child: the right column, the front panel and
    // the message view.
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
  }
}

void MainFramePanes::ReplacePane(Pane pane, QWidget* widget) {
  // The message view cannot be replaced, because messageView_ and the focus code keep pointing to
  // it.
  if (pane == MessageView || widget == nullptr) return;
  QSplitter* splitter = pane == MainView ? right_ : left_;
  const int index = splitter->indexOf(panes_[pane]);
  if (index < 0) return;
  QWidget* old = splitter->replaceWidget(index, widget);
  // The old widget lives on until control returns to the event loop, so code still running in it
  // can finish.
  if (old != nullptr) old->deleteLater();
  widget->setMinimumSize(1, 1);
  panes_[pane] = widget;
}

void MainFramePanes::ApplyStartSizes(const QSize& client) {
  const int width = std::max(client.width(), 2);
  const int height = std::max(client.height(), 2);
  // Integer division drops the remainder, and the second size is found by subtraction, so each
  // pair adds up to the whole. A client area of 1280 by 800 gives columns of 432 and 848, and a
  // tree of 600 over a panel of 200.
  const int leftWidth = width * 27 / 80;
  columns_->setSizes({leftWidth, width - leftWidth});
  const int treeHeight = height * 6 / 8;
  left_->setSizes({treeHeight, height - treeHeight});
  // The smaller limit wins: at height 800 that is min(792, 750), leaving the message view 50;
  // above 5000 the 99/100 share takes over. At height 40 the difference is -10, so the outer max
  // gives the main view 1.
  const int mainHeight = std::max(1, std::min(height * 99 / 100, height - kMessageViewIdealHeight));
  right_->setSizes({mainHeight, height - mainHeight});
}

namespace {

std::array<int, 2> SizesOf(const QSplitter& splitter) {
  // value() yields 0 for an index the list does not have.
  const QList<int> sizes = splitter.sizes();
  return {sizes.value(0), sizes.value(1)};
}

}  // namespace

PaneSizes MainFramePanes::CurrentSizes() const {
  PaneSizes sizes;
  sizes.columns = SizesOf(*columns_);
  sizes.left = SizesOf(*left_);
  sizes.right = SizesOf(*right_);
  return sizes;
}

void MainFramePanes::ApplySizes(const PaneSizes& sizes) {
  // If the sizes add up to more or less than the splitter has now, Qt shares out the difference in
  // proportion, so sizes saved from another window size still work.
  columns_->setSizes({sizes.columns[0], sizes.columns[1]});
  left_->setSizes({sizes.left[0], sizes.left[1]});
  right_->setSizes({sizes.right[0], sizes.right[1]});
}

void MainFramePanes::FocusNextPane(int step) {
  // With the focus outside the panes, counting starts from index 0.
  int current = 0;
  for (int i = 0; i < kPaneCount; ++i)
    if (panes_[i]->isAncestorOf(QApplication::focusWidget()) || panes_[i] == QApplication::focusWidget()) current = i;
  // The remainder of a negative number is negative in C++, hence the second one: from 0 with step
  // -1, -1 + 4 gives 3; from 3 with step 1 the result is 0.
  const int next = ((current + step) % kPaneCount + kPaneCount) % kPaneCount;
  QWidget* target = next == MessageView ? static_cast<QWidget*>(messageView_->TextBox()) : panes_[next];
  target->setFocus(Qt::OtherFocusReason);
}
