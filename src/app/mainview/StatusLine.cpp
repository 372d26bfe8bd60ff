/*
 * Joins the interface name, an activity text and the elapsed time with " | "; only a running
 * series adds its sequence name and sweep counters to the middle part.
 */
#include "app/mainview/StatusLine.h"

namespace {

std::string SeriesText(const StatusLine::Facts& facts) {
  // Sweeps count from 1, so 0 means none has begun yet: "IV" then gives "IV: starting" instead of
  // "sweep 0 of 13".
  if (facts.sweep <= 0) return facts.sequence + ": starting";
  std::string text = facts.sequence + ": sweep " + std::to_string(facts.sweep) + " of " + std::to_string(facts.sweeps);
  if (facts.averageCount > 1)
    text += ", average " + std::to_string(facts.sweepOfAverage) + " of " + std::to_string(facts.averageCount);
  return text;
}

std::string ActivityText(const StatusLine::Facts& facts) {
  switch (facts.activity) {
    case StatusLine::Activity::Series:
      return SeriesText(facts);
    case StatusLine::Activity::SealTest:
      return "seal test";
    case StatusLine::Activity::GapFree:
      return "gap free";
    case StatusLine::Activity::Idle:
      break;
  }
  return "idle";
}

}  // namespace

std::string StatusLine::Compose(const Facts& facts) {
  return facts.interfaceName + " | " + ActivityText(facts) + " | " + facts.elapsed;
}
