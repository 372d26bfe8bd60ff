#pragma once

#include "base/HostPort.h"

// Shows the host's wait cursor for as long as it lives.
class WaitCursor {
 public:
  explicit WaitCursor(HostPort& host) : host_(host) { host_.SetWaitCursor(true); }
  ~WaitCursor() { host_.SetWaitCursor(false); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HostPort& host_;
};
