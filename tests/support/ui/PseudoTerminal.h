#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

// A pseudo-terminal pair in raw mode standing in for a serial device: the program opens the port by Name(), the
// test reads and writes the far end. Reads wait on poll with a bound, never on the clock.
class PseudoTerminal {
 public:
  PseudoTerminal() {
    termios raw{};
    cfmakeraw(&raw);
    char name[256] = {};
    int follower = -1;
    if (openpty(&farEnd_, &follower, name, &raw, nullptr) != 0) return;
    name_ = name;
    close(follower);  // the program opens its own end by name
  }
  ~PseudoTerminal() { CloseFarEnd(); }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool Valid() const { return farEnd_ >= 0; }
  const std::string& Name() const { return name_; }

  // What has arrived at the far end: everything readable now, then more as long as bytes come within boundMs
  // and fewer than expected have arrived. Writes of the program have completed before it returns, so a bound
  // of 0 reads exactly what was sent.
  std::string Read(std::size_t expected = 0, int boundMs = 2000) {
    std::string received;
    char buffer[512];
    for (;;) {
      pollfd ready{farEnd_, POLLIN, 0};
      const int timeoutMs = received.size() < expected ? boundMs : 0;
      if (poll(&ready, 1, timeoutMs) <= 0 || (ready.revents & POLLIN) == 0) break;
      const ssize_t count = read(farEnd_, buffer, sizeof buffer);
      if (count <= 0) break;
      received.append(buffer, static_cast<std::size_t>(count));
    }
    return received;
  }
  bool Write(const std::string& text) {
    return write(farEnd_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  }
  // As when the device is unplugged.
  void CloseFarEnd() {
    if (farEnd_ >= 0) close(farEnd_);
    farEnd_ = -1;
  }

 private:
  int farEnd_ = -1;
  std::string name_;
};
