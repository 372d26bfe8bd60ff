#pragma once

#include <memory>

#include "base/ListObject.h"

// Appends elements to a list in constant time: ListAppendBehindLast with the last element remembered.
template <typename T>
class ChainBuilder {
 public:
  explicit ChainBuilder(std::unique_ptr<T>& head) : head_(head), last_(ListLast(head.get())) {}

  T* Append(std::unique_ptr<T> element) {
    last_ = ListAppendBehindLast(head_, last_, std::move(element));
    return last_;
  }

 private:
  std::unique_ptr<T>& head_;
  T* last_;
};
