/*
 * Checks a doubly linked list whose elements carry their own links, where the head is a unique_ptr
 * and the list is worked on by free functions. Most tests build a short chain of one-letter items,
 * change it and compare the letters read front to back. Functions that may replace the head take
 * the owning pointer, while counting and finding the last element take a plain one. Items can
 * count their destruction, which shows whether removed elements are really freed.
 */
#include "base/ListObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
// The counter is borrowed and must outlive the item, so tests declare it before the list. A copied
// item would share the counter of its source.
struct Item : ListObject<Item> {
  explicit Item(char name, int* destroyed = nullptr) : name(name), destroyed(destroyed) {}
  ~Item() override {
    if (destroyed != nullptr) ++*destroyed;
  }
  char name;
  int* destroyed;
};

// Builds one item per letter in the given order; an empty string gives a null head.
std::unique_ptr<Item> Chain(const std::string& names, int* destroyed = nullptr) {
  std::unique_ptr<Item> head;
  for (char name : names) ListAppend(head, std::make_unique<Item>(name, destroyed));
  return head;
}

// Names front to back, checked against the backward links as well.
std::string Names(const Item* head) {
  std::string forward;
  const Item* last = nullptr;
  for (const Item* item = head; item != nullptr; item = item->Next()) {
    forward += item->name;
    last = item;
  }
  std::string backward;
  // Each name is put in front while walking back, so intact links give the same text as the
  // forward walk.
  for (const Item* item = last; item != nullptr; item = item->Previous()) backward.insert(backward.begin(), item->name);
  EXPECT_EQ(forward, backward) << "links disagree";
  if (head != nullptr) {
    EXPECT_EQ(head->Previous(), nullptr);
  }
  return forward;
}
}  // namespace

TEST(ListObject, CountLastAndItemAt) {
  auto list = Chain("abc");
  EXPECT_EQ(ListCount(list.get()), 3);
  // A null pointer carries no element type to deduce, so Item has to be named.
  EXPECT_EQ(ListCount<Item>(nullptr), 0);
  EXPECT_EQ(ListLast(list.get())->name, 'c');
  EXPECT_EQ(ListLast<Item>(nullptr), nullptr);
  EXPECT_EQ(ListItemAt(list, 1)->name, 'b');
  EXPECT_EQ(ListItemAt(list, -1), nullptr);
  EXPECT_EQ(ListItemAt(list, 3), nullptr);
  // The member form starts from an element in the middle and still reaches the end.
  EXPECT_EQ(list->Next()->ListLast()->name, 'c');
}

TEST(ListObject, AppendChains) {
  std::unique_ptr<Item> list;
  ListAppend(list, Chain("ab"));
  EXPECT_EQ(Names(list.get()), "ab");
  ListAppend(list, Chain("cd"));
  EXPECT_EQ(Names(list.get()), "abcd");
  ListAppend(list, std::unique_ptr<Item>());
  EXPECT_EQ(Names(list.get()), "abcd");
}

TEST(ListObject, InsertAt) {
  struct Case {
    int index;
    const char* expected;
  };
  // The index is the place the first inserted element takes: at 1, x and y land between a and b.
  // An index past the end appends, while a negative one leaves the list as it was.
  for (const Case& c :
       {Case{0, "xyabc"}, Case{1, "axybc"}, Case{2, "abxyc"}, Case{3, "abcxy"}, Case{7, "abcxy"}, Case{-1, "abc"}}) {
    auto list = Chain("abc");
    ListInsertAt(list, Chain("xy"), c.index);
    EXPECT_EQ(Names(list.get()), c.expected) << "index " << c.index;
  }
  std::unique_ptr<Item> empty;
  ListInsertAt(empty, Chain("xy"), 4);
  EXPECT_EQ(Names(empty.get()), "xy");
}

TEST(ListObject, Move) {
  struct Case {
    int from, to;
    const char* expected;
  };
  // The target index counts after the element has been taken out: moving 0 to 2 leaves bc and puts
  // a behind it. Unlike inserting, a target equal to the count changes nothing.
  for (const Case& c :
       {Case{0, 2, "bca"}, Case{2, 0, "cab"}, Case{1, 0, "bac"}, Case{0, 1, "bac"}, Case{1, 2, "acb"},
        Case{2, 1, "acb"}, Case{1, 1, "abc"}, Case{-1, 0, "abc"}, Case{0, 3, "abc"}, Case{3, 0, "abc"}}) {
    auto list = Chain("abc");
    ListMove(list, c.from, c.to);
    EXPECT_EQ(Names(list.get()), c.expected) << c.from << " -> " << c.to;
  }
}

TEST(ListObject, RemoveAtDestroysOneElement) {
  int destroyed = 0;
  auto list = Chain("abc", &destroyed);
  ListRemoveAt(list, 5);
  ListRemoveAt(list, -1);
  EXPECT_EQ(Names(list.get()), "abc");
  EXPECT_EQ(destroyed, 0);
  ListRemoveAt(list, 1);
  EXPECT_EQ(Names(list.get()), "ac");
  // Removing the first element must hand the head over to the next one, here c.
  ListRemoveAt(list, 0);
  EXPECT_EQ(Names(list.get()), "c");
  EXPECT_EQ(destroyed, 2);
  std::unique_ptr<Item> empty;
  EXPECT_EQ(ListRemoveAt(empty, 0), nullptr);
}

TEST(ListObject, TakeAtHandsTheElementOver) {
  auto list = Chain("abc");
  auto taken = ListTakeAt(list, 1);
  // The element leaves with both links cleared, so the caller owns it alone and not the rest of
  // the chain.
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->name, 'b');
  EXPECT_EQ(taken->Next(), nullptr);
  EXPECT_EQ(taken->Previous(), nullptr);
  EXPECT_EQ(Names(list.get()), "ac");
}

TEST(ListObject, DeleteFromCutsTheTail) {
  int destroyed = 0;
  auto list = Chain("abcd", &destroyed);
  // The cut point is a pointer to the first element to go; it and those behind it are destroyed.
  // Cutting at the head therefore empties the list.
  ListDeleteFrom(list, ListItemAt(list, 2));
  EXPECT_EQ(Names(list.get()), "ab");
  EXPECT_EQ(destroyed, 2);
  ListDeleteFrom(list, list.get());
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(destroyed, 4);
}

TEST(ListObject, CopyIsUnlinkedAndInOrder) {
  auto list = Chain("abc");
  // Copying an element takes its data but not its links; otherwise the copy would point into the
  // list abc.
  Item single(*ListItemAt(list, 1));
  EXPECT_EQ(single.Next(), nullptr);
  EXPECT_EQ(single.Previous(), nullptr);
  auto copy = ListCopy(list.get());
  EXPECT_EQ(Names(copy.get()), "abc");
  EXPECT_NE(copy.get(), list.get());
  EXPECT_EQ(ListCopy<Item>(nullptr), nullptr);
}

TEST(ListObject, InsertBehindBuildsLongListsAndFreesThemWithoutRecursion) {
  int destroyed = 0;
  constexpr int kCount = 200000;
  auto list = std::make_unique<Item>('0', &destroyed);
  Item* last = list.get();
  // Continuing from the returned element avoids searching for the end on each of the 200000
  // inserts.
  for (int i = 1; i < kCount; ++i) last = ListInsertBehind(last, std::make_unique<Item>('x', &destroyed));
  EXPECT_EQ(ListCount(list.get()), kCount);
  EXPECT_EQ(ListLast(list.get()), last);
  // If each element's destructor destroyed the next through its owning pointer, this would nest
  // 200000 calls and could exhaust the stack.
  list.reset();
  EXPECT_EQ(destroyed, kCount);
}
