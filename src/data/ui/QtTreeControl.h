/*
 * Declares the adapter that carries out TreeControl's operations on a Qt tree widget.
 */
#pragma once

#include <QIcon>
#include <array>
#include <unordered_map>

#include "data/document/TreeControl.h"

class QTreeWidget;
class QTreeWidgetItem;

// The tree control on a QTreeWidget: every item holds its identifier as data, and a table finds an item by it.
class QtTreeControl : public TreeControl {
 public:
  // Keeps a reference to the widget, which must outlive this object.
  explicit QtTreeControl(QTreeWidget& tree);

  void DeleteAllItems() override;
  void InsertItems(ItemId parent, int index, std::vector<NewItem> items) override;
  void RemoveItem(ItemId item) override;
  bool Contains(ItemId item) const override;
  int ChildCount(ItemId parent) const override;
  ItemId ChildAt(ItemId parent, int index) const override;
  ItemId ParentOf(ItemId item) const override;
  int IndexOf(ItemId item) const override;
  std::string ItemText(ItemId item) const override;
  void SetItemText(ItemId item, const std::string& text) override;
  void Expand(ItemId item) override;
  ItemId SelectedItem() const override;
  void SelectItem(ItemId item) override;
  void TakeFocus() override;

  // Null when no item has this identifier.
  QTreeWidgetItem* Item(ItemId item) const;
  static ItemId IdOf(const QTreeWidgetItem* item);

 private:
  // Also enters the item and its children in items_, so an item that is not inserted must go
  // through Forget before it is deleted.
  QTreeWidgetItem* Make(NewItem& item);
  void Forget(QTreeWidgetItem* item);

  QTreeWidget& tree_;
  // Indexed by the icon number of a new item.
  std::array<QIcon, 3> icons_;
  // Does not own the items; an entry must go no later than its item.
  std::unordered_map<ItemId, QTreeWidgetItem*> items_;
};
