#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

#include "data/document/DataTreeCore.h"

class CQuarbelDoc;
class QMenu;
class QTimer;
class QTreeWidget;
class QtTreeControl;

// The data tree pane: the tree control with its icons, the notifications of the control, the two pop-up
// menus, and the updates that make it grow while a recording appends (the document's changes, the main
// window's repaint request, and a short periodic look at the stored byte count). Its rules are the core's.
class Tree : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRefreshMs = 250;

  explicit Tree(CQuarbelDoc& document, QWidget* parent = nullptr);
  ~Tree() override;

  DataTreeCore& Core() { return *core_; }
  QTreeWidget& Control() const { return *control_; }
  QtTreeControl& Items() const { return *items_; }
  // "RIGHT_ROOT" and "Tree".
  QMenu* RootMenu() const { return rootMenu_; }
  QMenu* ItemMenu() const { return itemMenu_; }

  // What a right click does: the pop-up menu at the given place on the screen, if any.
  void RightClick(const QPoint& globalPosition);
  // No more updates of its own (the window is going).
  void StopUpdates();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildMenus(CQuarbelDoc& document);
  void RefreshWhenGrown();

  CQuarbelDoc& document_;
  QTreeWidget* control_ = nullptr;
  std::unique_ptr<QtTreeControl> items_;
  std::unique_ptr<DataTreeCore> core_;
  QMenu* rootMenu_ = nullptr;
  QMenu* itemMenu_ = nullptr;
  QTimer* refresh_ = nullptr;
  std::int64_t bytesShown_ = -1;
  bool firstDraw_ = true;
};
