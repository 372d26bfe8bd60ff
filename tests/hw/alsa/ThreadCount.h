#pragma once

#include <chrono>
#include <filesystem>
#include <thread>

// The threads of this process, as the kernel lists them.
inline int ThreadCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

// A joined thread may stay listed a moment after its join returned, while the kernel reaps it; one still
// running stays for good. True once no more than count are listed, false when they stay for seconds.
inline bool ThreadsSettleTo(int count) {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ThreadCount() > count) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::yield();
  }
  return true;
}
