#pragma once

#include <memory>
#include <type_traits>

// Link part of a list element. Each element owns the one behind it, so a list is owned by the
// std::unique_ptr holding its first element and is freed with it (iteratively, so long lists of
// sweeps cannot exhaust the stack). Copying an element copies no links: the copy is unlinked.
class ListNode {
 public:
  ListNode() = default;
  ListNode(const ListNode&) {}
  ListNode& operator=(const ListNode&) { return *this; }
  virtual ~ListNode();

  // Untyped list operations; callers use the typed templates below.
  static int Count(const ListNode* head);
  static ListNode* Last(ListNode* element);
  static ListNode* ItemAt(ListNode* head, int index);
  static void Append(std::unique_ptr<ListNode>& head, std::unique_ptr<ListNode> chain);
  static void InsertAt(std::unique_ptr<ListNode>& head, std::unique_ptr<ListNode> chain, int index);
  static std::unique_ptr<ListNode> TakeAt(std::unique_ptr<ListNode>& head, int index);
  static void Move(std::unique_ptr<ListNode>& head, int from, int to);
  static void DeleteFrom(std::unique_ptr<ListNode>& head, ListNode* element);
  static ListNode* InsertBehind(ListNode* element, std::unique_ptr<ListNode> chain);

 protected:
  ListNode* NextNode() const { return next_.get(); }
  ListNode* PreviousNode() const { return previous_; }

 private:
  std::unique_ptr<ListNode> next_;
  ListNode* previous_ = nullptr;
};

// Base of every list element type T (segments, sequences, series, sweeps, gap-free events):
// class QrSweep : public ListObject<QrSweep> { ... };
template <typename T>
class ListObject : public ListNode {
 public:
  T* Next() const { return static_cast<T*>(NextNode()); }
  T* Previous() const { return static_cast<T*>(PreviousNode()); }
  T* ListLast() { return static_cast<T*>(Last(this)); }
  const T* ListLast() const { return static_cast<const T*>(Last(const_cast<ListObject*>(this))); }
};

namespace list_detail {
// Lends a typed head to the untyped operations and takes it back afterwards.
template <typename T>
class HeadLoan {
 public:
  explicit HeadLoan(std::unique_ptr<T>& head) : head_(head), node_(head.release()) {}
  ~HeadLoan() { head_.reset(static_cast<T*>(node_.release())); }
  HeadLoan(const HeadLoan&) = delete;
  HeadLoan& operator=(const HeadLoan&) = delete;
  std::unique_ptr<ListNode>& node() { return node_; }

 private:
  std::unique_ptr<T>& head_;
  std::unique_ptr<ListNode> node_;
};
}  // namespace list_detail

// Indices are zero-based; a "chain" is an element and everything behind it. Out-of-range requests
// change nothing. Operations that take a chain take it over; a chain they reject is destroyed.

template <typename T>
int ListCount(const T* head) {
  return ListNode::Count(head);
}

template <typename T>
T* ListLast(T* element) {
  return static_cast<T*>(ListNode::Last(element));
}

template <typename T>
T* ListItemAt(const std::unique_ptr<T>& head, int index) {
  return static_cast<T*>(ListNode::ItemAt(head.get(), index));
}

template <typename T>
T* ListItemAt(T* head, int index) {
  return static_cast<T*>(ListNode::ItemAt(head, index));
}

// Links the chain behind the last element; an empty list becomes the chain. Returns the head.
template <typename T>
T* ListAppend(std::unique_ptr<T>& head, std::unique_ptr<T> chain) {
  {
    list_detail::HeadLoan<T> loan(head);
    ListNode::Append(loan.node(), std::move(chain));
  }
  return head.get();
}

// Index 0 puts the chain in front; an index not smaller than the count appends. Returns the head.
template <typename T>
T* ListInsertAt(std::unique_ptr<T>& head, std::unique_ptr<T> chain, int index) {
  {
    list_detail::HeadLoan<T> loan(head);
    ListNode::InsertAt(loan.node(), std::move(chain), index);
  }
  return head.get();
}

// Moves the element at from so that it ends up at index to. Returns the head.
template <typename T>
T* ListMove(std::unique_ptr<T>& head, int from, int to) {
  {
    list_detail::HeadLoan<T> loan(head);
    ListNode::Move(loan.node(), from, to);
  }
  return head.get();
}

// Unlinks the element at index and hands it over (empty when out of range).
template <typename T>
std::unique_ptr<T> ListTakeAt(std::unique_ptr<T>& head, int index) {
  std::unique_ptr<ListNode> taken;
  {
    list_detail::HeadLoan<T> loan(head);
    taken = ListNode::TakeAt(loan.node(), index);
  }
  return std::unique_ptr<T>(static_cast<T*>(taken.release()));
}

// Unlinks and destroys the element at index; index 0 makes the second element the head. Returns the head.
template <typename T>
T* ListRemoveAt(std::unique_ptr<T>& head, int index) {
  ListTakeAt(head, index);
  return head.get();
}

// Destroys the element and every element behind it; its predecessor becomes the last element.
// When the element is the head the list becomes empty.
template <typename T>
void ListDeleteFrom(std::unique_ptr<T>& head, T* element) {
  list_detail::HeadLoan<T> loan(head);
  ListNode::DeleteFrom(loan.node(), element);
}

// Links the chain directly behind element (which must be in a list), before the elements that followed it.
// Returns the chain's last element, so that a caller building a long list appends in constant time.
template <typename T>
T* ListInsertBehind(T* element, std::unique_ptr<T> chain) {
  return static_cast<T*>(ListNode::InsertBehind(element, std::move(chain)));
}

// Appends the chain behind last, which is the list's last element (none for an empty list), and returns
// the new last element: building a list this way costs constant time per element.
template <typename T>
T* ListAppendBehindLast(std::unique_ptr<T>& head, T* last, std::unique_ptr<T> chain) {
  if (last != nullptr) return ListInsertBehind(last, std::move(chain));
  head = std::move(chain);
  return ListLast(head.get());
}

// A new chain of copies (T's copy constructor) in the same order.
template <typename T>
std::unique_ptr<T> ListCopy(const T* head) {
  std::unique_ptr<T> copy;
  T* last = nullptr;
  for (const T* element = head; element != nullptr; element = element->Next()) {
    last = ListAppendBehindLast(copy, last, std::make_unique<T>(*element));
  }
  return copy;
}
