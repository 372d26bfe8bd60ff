#pragma once

#include <csignal>

// SIGINT and SIGTERM while it exists are only noted, for the main loop to end the running work in order (the
// series broken off as by Break, what was recorded written). A second signal of either kind ends the program
// at once, as it would have without the watch. One watch at a time; it restores the previous handling.
class InterruptWatch {
 public:
  InterruptWatch();
  ~InterruptWatch();
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  // The signal that arrived (SIGINT or SIGTERM), or 0.
  static int Signal();
  // "SIGINT", "SIGTERM".
  static const char* Name(int signal);

 private:
  struct sigaction previousInterrupt_ {};
  struct sigaction previousTerminate_ {};
};
