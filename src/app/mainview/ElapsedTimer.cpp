/*
 * Formats the time since the last reset as clock text, dropping fractions of a second: 3725.9 s
 * gives 01:02:05.
 */
#include "app/mainview/ElapsedTimer.h"

#include <cmath>
#include <cstdio>

#include "base/TimeStamp.h"

std::string ElapsedTimer::Text(const SystemTime& now) const {
  double seconds = ElapsedSeconds(start_, now);
  // The negated test also catches NaN, which like a negative time counts as 0.
  if (!(seconds > 0.0)) seconds = 0.0;
  const long long whole = static_cast<long long>(std::floor(std::fmin(seconds, 1e12)));
  long long hours = whole / 3600;
  const int minutes = static_cast<int>(whole / 60 % 60);
  const int secs = static_cast<int>(whole % 60);
  if (hours >= 100) hours = 0;
  char text[40];
  std::snprintf(text, sizeof text, "%02lld:%02d:%02d", hours, minutes, secs);
  return text;
}
