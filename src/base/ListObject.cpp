/*
 * Edits a doubly linked list in which next_ owns the following element and previous_ is a plain
 * back pointer, null at the head. Each edit moves the owning pointers and mends previous_ where
 * the neighbour changed. Append and InsertAt leave the joining to InsertBehind unless the head
 * itself changes, and Move combines TakeAt with InsertAt. Positions are found by walking from the
 * head.
 */
#include "base/ListObject.h"

ListNode::~ListNode() {
  // Free the chain behind this element one by one instead of recursively.
  std::unique_ptr<ListNode> rest = std::move(next_);
  while (rest) {
    std::unique_ptr<ListNode> after = std::move(rest->next_);
    // The old element is destroyed here with its next_ already empty, so its destructor goes no
    // deeper.
    rest = std::move(after);
  }
}

int ListNode::Count(const ListNode* head) {
  int count = 0;
  for (const ListNode* element = head; element != nullptr; element = element->next_.get()) ++count;
  return count;
}

ListNode* ListNode::Last(ListNode* element) {
  if (element == nullptr) return nullptr;
  while (element->next_) element = element->next_.get();
  return element;
}

ListNode* ListNode::ItemAt(ListNode* head, int index) {
  if (index < 0) return nullptr;
  ListNode* element = head;
  for (int i = 0; element != nullptr && i < index; ++i) element = element->next_.get();
  return element;
}

ListNode* ListNode::InsertBehind(ListNode* element, std::unique_ptr<ListNode> chain) {
  if (element == nullptr || !chain) return nullptr;
  ListNode* first = chain.get();
  // Found before the chain is joined on; afterwards the walk would run on to the end of the whole
  // list.
  ListNode* last = Last(first);
  std::unique_ptr<ListNode> rest = std::move(element->next_);
  if (rest) rest->previous_ = last;
  last->next_ = std::move(rest);
  first->previous_ = element;
  element->next_ = std::move(chain);
  return last;
}

void ListNode::Append(std::unique_ptr<ListNode>& head, std::unique_ptr<ListNode> chain) {
  if (!chain) return;
  if (!head) {
    chain->previous_ = nullptr;
    head = std::move(chain);
    return;
  }
  InsertBehind(Last(head.get()), std::move(chain));
}

void ListNode::InsertAt(std::unique_ptr<ListNode>& head, std::unique_ptr<ListNode> chain, int index) {
  if (index < 0 || !chain) return;
  if (!head || index >= Count(head.get())) {
    Append(head, std::move(chain));
    return;
  }
  if (index == 0) {
    ListNode* last = Last(chain.get());
    head->previous_ = last;
    last->next_ = std::move(head);
    chain->previous_ = nullptr;
    head = std::move(chain);
    return;
  }
  InsertBehind(ItemAt(head.get(), index - 1), std::move(chain));
}

std::unique_ptr<ListNode> ListNode::TakeAt(std::unique_ptr<ListNode>& head, int index) {
  ListNode* element = ItemAt(head.get(), index);
  if (element == nullptr) return nullptr;
  // The pointer that owns the element is either its predecessor's next_ or the head, so one path
  // serves both cases.
  std::unique_ptr<ListNode>& owner = element->previous_ ? element->previous_->next_ : head;
  std::unique_ptr<ListNode> taken = std::move(owner);
  owner = std::move(taken->next_);
  if (owner) owner->previous_ = taken->previous_;
  taken->previous_ = nullptr;
  return taken;
}

// In A B C D, moving 1 to 3 takes B out, and index 3 now equals the count, so B is appended: A C D
// B. Moving 3 to 1 gives A D B C.
void ListNode::Move(std::unique_ptr<ListNode>& head, int from, int to) {
  const int count = Count(head.get());
  if (from < 0 || to < 0 || from == to || from >= count || to >= count) return;
  // Linking the element before (forward) or behind (backward) the element now at `to` both leave it at index to.
  InsertAt(head, TakeAt(head, from), to);
}

void ListNode::DeleteFrom(std::unique_ptr<ListNode>& head, ListNode* element) {
  if (element == nullptr) return;
  if (element == head.get()) {
    head.reset();
    return;
  }
  // Resetting the owning link destroys the element and, through its destructor, the rest of the
  // chain.
  if (element->previous_ != nullptr) element->previous_->next_.reset();
}
