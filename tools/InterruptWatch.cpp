/*
 * Notes the arrival of SIGINT or SIGTERM in one process-wide atomic, which the handler stores and
 * Signal reads; the constructor installs the handler and the destructor puts back what it found.
 */
#include "InterruptWatch.h"

#include <atomic>

namespace {
std::atomic<int> g_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set from a signal handler");

extern "C" void NoteSignal(int signal) { g_signal.store(signal); }
}  // namespace

InterruptWatch::InterruptWatch() {
  // Cleared before the handlers go in, so that a signal noted during an earlier watch does not
  // count for this one.
  g_signal.store(0);
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  // The handler is reset by the first signal, so that a second one ends the program.
  action.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &action, &previousInterrupt_);
  sigaction(SIGTERM, &action, &previousTerminate_);
}

InterruptWatch::~InterruptWatch() {
  sigaction(SIGINT, &previousInterrupt_, nullptr);
  sigaction(SIGTERM, &previousTerminate_, nullptr);
}

int InterruptWatch::Signal() { return g_signal.load(); }

const char* InterruptWatch::Name(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "a signal";
  }
}
