#pragma once

#include <string>

#include "base/HostPort.h"

// The "timer" box of the main view: the time since "reset" as hh:mm:ss from the time of day.
class ElapsedTimer {
 public:
  void Reset(const SystemTime& now) { start_ = now; }
  // Hours of 100 or more are shown as 0.
  std::string Text(const SystemTime& now) const;

 private:
  SystemTime start_{};
};
