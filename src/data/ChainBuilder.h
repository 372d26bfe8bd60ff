#pragma once

#include <memory>

#include "base/ListObject.h"

// Appends elements to a list in constant time by remembering its last element.
template <typename T>
class ChainBuilder {
 public:
  explicit ChainBuilder(std::unique_ptr<T>& head) : head_(head), last_(ListLast(head.get())) {}

  T* Append(std::unique_ptr<T> element) {
    if (last_ == nullptr) {
      head_ = std::move(element);
      last_ = ListLast(head_.get());
    } else {
      last_ = ListInsertBehind(last_, std::move(element));
    }
    return last_;
  }

 private:
  std::unique_ptr<T>& head_;
  T* last_;
};
