/*
 * Keeps a tree of items in memory, with nodes in a map by id and each node listing its children's
 * ids in order; items without a parent are listed in top_. Insertions and removals change both the
 * map and the sibling list, so the two must stay in step. Selection changes from clicks, removals
 * and clearing go through one function, which calls the listener.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/document/TreeControl.h"

// A tree control in memory for the tests of the data tree: items with their texts, icons and children, the
// selection (which tells the listener, as a click does), and counts of what was done to it.
class MemoryTreeControl : public TreeControl {
 public:
  struct Node {
    std::string text;
    int icon = 0;
    ItemId parent = kNoItem;
    std::vector<ItemId> children;
    bool expanded = false;
  };

  std::function<void()> onSelectionChanged;
  // Counts calls, while insertedItems counts nested items too: one call inserting an item with two
  // children adds 1 here and 3 there.
  int insertCalls = 0;
  int insertedItems = 0;
  int deleteAllCalls = 0;
  int focusCalls = 0;

  void DeleteAllItems() override {
    ++deleteAllCalls;
    nodes_.clear();
    top_.clear();
    // Comes after the clearing, so a listener called from here already finds an empty tree.
    SetSelection(kNoItem);
  }
  void InsertItems(ItemId parent, int index, std::vector<NewItem> items) override {
    ++insertCalls;
    // This reference outlives the Add calls below because std::map insertions do not move existing
    // nodes.
    std::vector<ItemId>& siblings = ChildrenOf(parent);
    // With three siblings, an index of 9 becomes 3 and appends, and -1 becomes 0 and inserts in
    // front.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    std::vector<ItemId> ids;
    for (NewItem& item : items) ids.push_back(Add(item, parent));
    siblings.insert(siblings.begin() + index, ids.begin(), ids.end());
  }
  void RemoveItem(ItemId item) override {
    if (!Contains(item)) return;
    std::vector<ItemId>& siblings = ChildrenOf(nodes_[item].parent);
    // Unlinks the item while its node still names its parent; Forget then erases that node.
    siblings.erase(std::find(siblings.begin(), siblings.end(), item));
    Forget(item);
    // The selection may have been the item or a descendant of it; a selection elsewhere is left
    // alone and the listener is not called.
    if (!Contains(selected_)) SetSelection(kNoItem);
  }
  bool Contains(ItemId item) const override { return nodes_.count(item) != 0; }
  int ChildCount(ItemId parent) const override { return static_cast<int>(ChildrenOf(parent).size()); }
  ItemId ChildAt(ItemId parent, int index) const override {
    const std::vector<ItemId>& children = ChildrenOf(parent);
    return index >= 0 && index < static_cast<int>(children.size()) ? children[index] : kNoItem;
  }
  ItemId ParentOf(ItemId item) const override { return Contains(item) ? nodes_.at(item).parent : kNoItem; }
  int IndexOf(ItemId item) const override {
    if (!Contains(item)) return -1;
    const std::vector<ItemId>& siblings = ChildrenOf(ParentOf(item));
    return static_cast<int>(std::find(siblings.begin(), siblings.end(), item) - siblings.begin());
  }
  std::string ItemText(ItemId item) const override { return Contains(item) ? nodes_.at(item).text : std::string(); }
  void SetItemText(ItemId item, const std::string& text) override {
    if (Contains(item)) nodes_[item].text = text;
  }
  void Expand(ItemId item) override {
    if (Contains(item)) nodes_[item].expanded = true;
  }
  ItemId SelectedItem() const override { return selected_; }
  void SelectItem(ItemId item) override {
    if (Contains(item)) SetSelection(item);
  }
  void TakeFocus() override { ++focusCalls; }

  // --- inspection
  const Node& At(ItemId item) const { return nodes_.at(item); }
  ItemId Root() const { return ChildAt(kNoItem, 0); }
  // The item at a path of child positions from the root: {} the root, {1} its second child, {1, 0} ...
  ItemId ItemAt(std::initializer_list<int> path) const {
    ItemId item = Root();
    for (int index : path) item = ChildAt(item, index);
    return item;
  }
  std::vector<std::string> ChildTexts(ItemId parent) const {
    std::vector<std::string> texts;
    for (ItemId child : ChildrenOf(parent)) texts.push_back(nodes_.at(child).text);
    return texts;
  }
  int ItemCount() const { return static_cast<int>(nodes_.size()); }

 private:
  ItemId Add(NewItem& item, ItemId parent) {
    Node& node = nodes_[item.id];
    node.text = item.text;
    node.icon = item.icon;
    node.parent = parent;
    ++insertedItems;
    // Descendants are linked here, but the item itself is linked by the caller, which knows its
    // position.
    for (NewItem& child : item.children) node.children.push_back(Add(child, item.id));
    return item.id;
  }
  // Erases the whole subtree, children first, since the flat map would otherwise keep the
  // descendants.
  void Forget(ItemId item) {
    const std::vector<ItemId> children = nodes_[item].children;
    for (ItemId child : children) Forget(child);
    nodes_.erase(item);
  }
  std::vector<ItemId>& ChildrenOf(ItemId parent) { return parent == kNoItem ? top_ : nodes_[parent].children; }
  // An unknown parent reads as having no children, without adding a node to the map.
  const std::vector<ItemId>& ChildrenOf(ItemId parent) const {
    static const std::vector<ItemId> kNone;
    if (parent == kNoItem) return top_;
    const auto found = nodes_.find(parent);
    return found == nodes_.end() ? kNone : found->second.children;
  }
  void SetSelection(ItemId item) {
    // Selecting the selected item again does not call the listener.
    if (item == selected_) return;
    // Stored before the call, so the listener reads the new item from SelectedItem().
    selected_ = item;
    if (onSelectionChanged) onSelectionChanged();
  }

  std::map<ItemId, Node> nodes_;
  std::vector<ItemId> top_;
  ItemId selected_ = kNoItem;
};
