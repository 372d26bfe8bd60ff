#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// The thread of one acquisition: tells when its function has returned, so that the user-interface thread can
// join it without blocking, and joins it at the latest when it is destroyed.
class WorkerThread {
 public:
  WorkerThread() = default;
  ~WorkerThread();  // joins
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // false when the platform could not create the thread (body then never runs).
  bool Start(std::function<void()> body);
  // The function has returned; Join then does not block.
  bool Ended() const { return ended_.load(); }
  // Waits up to timeoutMs of real time for the function to return.
  bool WaitForEnd(int timeoutMs);
  void Join();

 private:
  std::thread thread_;
  std::atomic<bool> ended_{false};
  std::mutex endMutex_;
  std::condition_variable endSignal_;
};
