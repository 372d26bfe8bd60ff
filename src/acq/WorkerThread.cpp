/*
 * Runs a body on its own thread and sets ended_ under endMutex_, so WaitForEnd cannot miss the
 * signal between testing and sleeping.
 */
#include "acq/WorkerThread.h"

#include <chrono>
#include <system_error>

WorkerThread::~WorkerThread() { Join(); }

bool WorkerThread::Start(std::function<void()> body) {
  try {
    thread_ = std::thread([this, body = std::move(body)] {
      body();
      std::lock_guard lock(endMutex_);
      ended_ = true;
      endSignal_.notify_all();
    });
  } catch (const std::system_error&) {
    // No thread exists, so waiters must return at once; Join finds nothing joinable.
    ended_ = true;
    return false;
  }
  return true;
}

bool WorkerThread::WaitForEnd(int timeoutMs) {
  std::unique_lock lock(endMutex_);
  return endSignal_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return ended_.load(); });
}

void WorkerThread::Join() {
  if (thread_.joinable()) thread_.join();
}
