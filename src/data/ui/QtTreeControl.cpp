/*
 * Carries out tree operations given by identifier on the items of a QTreeWidget. Each item holds
 * its identifier under kIdRole and items_ leads back from identifier to item, so the two must
 * change together: Make adds entries, Forget and DeleteAllItems remove them. The widget owns
 * inserted items and items_ only points at them, so items must be deleted through this class. An
 * unknown identifier gives a neutral answer or no action.
 */
#include "data/ui/QtTreeControl.h"

#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>
#include <algorithm>

namespace {

// DrawIcon works in pixels of this square, so its coordinates must stay within 0 to 12.
constexpr int kIconSize = 13;
constexpr int kIdRole = Qt::UserRole;

// Root: a folder; series: a family of traces; sweep: one trace.
QIcon DrawIcon(int kind) {
  QPixmap pixmap(kIconSize, kIconSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing, false);
  switch (kind) {
    case 0:
      painter.setPen(QColor(120, 90, 20));
      painter.setBrush(QColor(235, 195, 90));
      painter.drawRect(1, 4, 11, 7);
      painter.drawRect(1, 2, 5, 2);
      break;
    case 1:
      painter.setPen(QColor(30, 60, 160));
      // Each line has its peak two pixels above its row: row 3 peaks at y = 1, row 9 at y = 7.
      for (int row : {3, 6, 9}) painter.drawPolyline(QPolygon({{1, row}, {4, row}, {6, row - 2}, {8, row}, {12, row}}));
      break;
    default:
      painter.setPen(QColor(20, 120, 40));
      painter.drawPolyline(QPolygon({{1, 8}, {4, 8}, {5, 3}, {7, 10}, {8, 6}, {12, 6}}));
      break;
  }
  return QIcon(pixmap);
}

}  // namespace

QtTreeControl::QtTreeControl(QTreeWidget& tree) : tree_(tree) {
  for (int kind = 0; kind < static_cast<int>(icons_.size()); ++kind) icons_[kind] = DrawIcon(kind);
  tree_.setIconSize(QSize(kIconSize, kIconSize));
}

QTreeWidgetItem* QtTreeControl::Item(ItemId item) const {
  const auto found = items_.find(item);
  return found == items_.end() ? nullptr : found->second;
}

// Null gives kNoItem, so the results of parent(), child() and currentItem() can be passed in
// unchecked.
TreeControl::ItemId QtTreeControl::IdOf(const QTreeWidgetItem* item) {
  return item == nullptr ? kNoItem : item->data(0, kIdRole).toInt();
}

void QtTreeControl::DeleteAllItems() {
  // This deletes the items, so the table of pointers must be emptied with it.
  tree_.clear();
  items_.clear();
}

// Builds an item with its whole subtree, depth first, before any of it is in the widget.
// Identifiers must be unique: a second item with the same one would take over the table entry.
QTreeWidgetItem* QtTreeControl::Make(NewItem& item) {
  auto* made = new QTreeWidgetItem;
  made->setText(0, QString::fromStdString(item.text));
  // An icon number outside 0 to 2 takes the nearest one, so 5 draws as a sweep and -1 as a root.
  made->setIcon(0, icons_[static_cast<std::size_t>(std::clamp(item.icon, 0, 2))]);
  made->setData(0, kIdRole, item.id);
  items_[item.id] = made;
  if (!item.children.empty()) {
    QList<QTreeWidgetItem*> children;
    children.reserve(static_cast<qsizetype>(item.children.size()));
    for (NewItem& child : item.children) children.append(Make(child));
    made->addChildren(children);
  }
  return made;
}

void QtTreeControl::InsertItems(ItemId parent, int index, std::vector<NewItem> items) {
  QList<QTreeWidgetItem*> made;
  made.reserve(static_cast<qsizetype>(items.size()));
  for (NewItem& item : items) made.append(Make(item));
  if (parent == kNoItem) {
    // The index is clamped: with 3 items present, 10 appends and -1 inserts at the front.
    tree_.insertTopLevelItems(std::clamp(index, 0, tree_.topLevelItemCount()), made);
    return;
  }
  QTreeWidgetItem* under = Item(parent);
  if (under == nullptr) {
    // Make has already entered the new items in the table, so with an unknown parent they are
    // taken out again before they are deleted.
    for (QTreeWidgetItem* item : made) {
      Forget(item);
      delete item;
    }
    return;
  }
  under->insertChildren(std::clamp(index, 0, under->childCount()), made);
}

// Takes an item and everything below it out of the table. It reads the identifiers from the items
// themselves, so it must run before they are deleted.
void QtTreeControl::Forget(QTreeWidgetItem* item) {
  items_.erase(IdOf(item));
  for (int i = 0; i < item->childCount(); ++i) Forget(item->child(i));
}

void QtTreeControl::RemoveItem(ItemId item) {
  QTreeWidgetItem* found = Item(item);
  if (found == nullptr) return;
  Forget(found);
  // Deleting the item also deletes its children and takes it out of the tree.
  delete found;
}

bool QtTreeControl::Contains(ItemId item) const { return Item(item) != nullptr; }

int QtTreeControl::ChildCount(ItemId parent) const {
  if (parent == kNoItem) return tree_.topLevelItemCount();
  const QTreeWidgetItem* item = Item(parent);
  return item == nullptr ? 0 : item->childCount();
}

TreeControl::ItemId QtTreeControl::ChildAt(ItemId parent, int index) const {
  if (parent == kNoItem) return IdOf(tree_.topLevelItem(index));
  const QTreeWidgetItem* item = Item(parent);
  return item == nullptr ? kNoItem : IdOf(item->child(index));
}

TreeControl::ItemId QtTreeControl::ParentOf(ItemId item) const {
  const QTreeWidgetItem* found = Item(item);
  // A top-level item has no parent item and gives kNoItem, the value that InsertItems and
  // ChildCount take for the top level.
  return found == nullptr ? kNoItem : IdOf(found->parent());
}

int QtTreeControl::IndexOf(ItemId item) const {
  QTreeWidgetItem* found = Item(item);
  if (found == nullptr) return -1;
  QTreeWidgetItem* parent = found->parent();
  return parent != nullptr ? parent->indexOfChild(found) : tree_.indexOfTopLevelItem(found);
}

std::string QtTreeControl::ItemText(ItemId item) const {
  const QTreeWidgetItem* found = Item(item);
  return found == nullptr ? std::string() : found->text(0).toStdString();
}

void QtTreeControl::SetItemText(ItemId item, const std::string& text) {
  if (QTreeWidgetItem* found = Item(item)) found->setText(0, QString::fromStdString(text));
}

void QtTreeControl::Expand(ItemId item) {
  if (QTreeWidgetItem* found = Item(item)) found->setExpanded(true);
}

TreeControl::ItemId QtTreeControl::SelectedItem() const { return IdOf(tree_.currentItem()); }

void QtTreeControl::SelectItem(ItemId item) {
  // When this changes the current item, the widget emits currentItemChanged before the call
  // returns.
  if (QTreeWidgetItem* found = Item(item)) tree_.setCurrentItem(found);
}

void QtTreeControl::TakeFocus() { tree_.setFocus(Qt::OtherFocusReason); }
