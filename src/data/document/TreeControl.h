#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The tree control the data tree fills, through the control's own operations. Every item carries an
// identifier as its data, which names it here; identifier 0 names no item and, as a parent, the control's top
// level. Children are addressed by their position under their parent.
class TreeControl {
 public:
  using ItemId = std::int32_t;
  static constexpr ItemId kNoItem = 0;

  struct NewItem {
    std::string text;
    int icon = 0;
    ItemId id = kNoItem;
    std::vector<NewItem> children;
  };

  virtual ~TreeControl() = default;

  virtual void DeleteAllItems() = 0;
  // Inserts items, each with its children, under parent from position index on (at the end beyond the last).
  virtual void InsertItems(ItemId parent, int index, std::vector<NewItem> items) = 0;
  // Removes the item with its children.
  virtual void RemoveItem(ItemId item) = 0;

  virtual bool Contains(ItemId item) const = 0;
  virtual int ChildCount(ItemId parent) const = 0;
  // The child at index, kNoItem beyond the last.
  virtual ItemId ChildAt(ItemId parent, int index) const = 0;
  // kNoItem for an item at the top level or one that is not there.
  virtual ItemId ParentOf(ItemId item) const = 0;
  // The position under its parent; -1 for an item that is not there.
  virtual int IndexOf(ItemId item) const = 0;

  virtual std::string ItemText(ItemId item) const = 0;
  virtual void SetItemText(ItemId item, const std::string& text) = 0;
  virtual void Expand(ItemId item) = 0;

  // The selected item, kNoItem for none. Selecting tells the data tree as a click would.
  virtual ItemId SelectedItem() const = 0;
  virtual void SelectItem(ItemId item) = 0;
  virtual void TakeFocus() = 0;
};
