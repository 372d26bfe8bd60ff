#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "hw/alsa/AudioSineOutThread.h"

// The tone's workers among this process's threads, as the kernel lists them by name.
inline int ToneThreadCount() {
  int count = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    if (name == AudioSineOutThread::kSineThreadName || name == AudioSineOutThread::kBeepThreadName) ++count;
  }
  return count;
}

// A joined thread may stay listed a moment after its join returned, while the kernel reaps it; one still
// running stays for good. True once none is listed, false when one stays for seconds.
inline bool NoToneThreadLeft() {
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (ToneThreadCount() > 0) {
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::yield();
  }
  return true;
}
