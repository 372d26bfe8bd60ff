#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "acq/AcquisitionState.h"

// The acquisition thread a control has started, and those it replaced that may still be ending. A thread sends
// its last message (1026) while it still runs, so the handler of that message must not wait for it: Reap joins
// only threads whose function has returned, and a new start keeps the ending thread aside until it has returned.
// Thread offers Ended(), WaitForEnd(ms) and Join(). Everything runs on the user-interface thread.
template <class Thread>
class WorkerSlot {
 public:
  Thread* Current() const { return current_.get(); }

  Thread& Replace(std::unique_ptr<Thread> next) {
    Reap();
    if (current_) ending_.push_back(std::move(current_));
    current_ = std::move(next);
    return *current_;
  }

  // Joins every thread whose function has returned; true when no thread is left.
  bool Reap() {
    std::erase_if(ending_, [](const std::unique_ptr<Thread>& thread) {
      if (!thread->Ended()) return false;
      thread->Join();
      return true;
    });
    if (current_ && current_->Ended()) {
      current_->Join();
      current_.reset();
    }
    return !current_ && ending_.empty();
  }

  // At exit: raises the shutting-down flag and the break request, then waits for every thread, calling
  // pumpUserInterface (which delivers what the threads wait for on the user-interface thread) meanwhile.
  void Shutdown(AcquisitionState& state, const std::function<void()>& pumpUserInterface) {
    if (Reap()) return;
    state.shuttingDown = true;
    state.breakRequest = true;
    if (current_) ending_.push_back(std::move(current_));
    for (auto& thread : ending_) {
      if (pumpUserInterface) {
        while (!thread->WaitForEnd(1)) pumpUserInterface();
      }
      thread->Join();
    }
    ending_.clear();
  }

 private:
  std::unique_ptr<Thread> current_;
  std::vector<std::unique_ptr<Thread>> ending_;
};
