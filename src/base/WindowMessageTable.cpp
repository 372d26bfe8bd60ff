/*
 * Keeps at most one handler per id and calls it directly on the dispatching thread; there is no
 * lock, so registering and dispatching belong on one thread.
 */
#include "base/WindowMessageTable.h"

void WindowMessageTable::Register(int id, Handler handler) {
  if (handler)
    handlers_[id] = std::move(handler);
  else
    handlers_.erase(id);
}

bool WindowMessageTable::HasHandler(int id) const { return handlers_.count(id) != 0; }

bool WindowMessageTable::Dispatch(int id, std::intptr_t argument) const {
  if (id < kFirst || id > kLast) return false;
  auto found = handlers_.find(id);
  if (found == handlers_.end()) return false;
  found->second(argument);
  return true;
}
