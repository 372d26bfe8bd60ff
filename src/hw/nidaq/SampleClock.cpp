#include "hw/nidaq/SampleClock.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

struct ClockRow {
  double periodBelowS;
  std::int16_t timebase;
  double hz;
};

constexpr ClockRow kRows[] = {
    {0.00327, -3, 20e6}, {0.0131, -1, 5e6}, {0.06554, 1, 1e6}, {0.65535, 2, 1e5}, {6.554, 3, 1e4}, {65.54, 4, 1e3},
};
constexpr double kSlowestHz = 100.0;
constexpr double kLongestS = 655.3;
constexpr double kConversionS = 5e-6;

}  // namespace

SampleClock SampleClock::For(int channels, double periodS) {
  double t = std::max(std::abs(periodS), std::max(channels, 1) * kConversionS);
  if (t < 5.001e-6) t = kConversionS;
  std::int16_t timebase = 5;
  double hz = kSlowestHz;
  const auto row =
      std::find_if(std::begin(kRows), std::end(kRows), [t](const ClockRow& r) { return t < r.periodBelowS; });
  if (row != std::end(kRows)) {
    timebase = row->timebase;
    hz = row->hz;
  } else if (t >= 655.35) {
    t = kLongestS;
  }
  // A millionth of a tick is added before the integer part is taken, so that a period such as 0.3 ms, which the
  // binary fraction holds a hair short, still counts 6000 ticks instead of 5999.
  const double ticks = std::floor(hz * t + 1e-6);
  const auto count = static_cast<std::uint16_t>(std::clamp(ticks, 0.0, 65535.0));
  return {timebase, count, count / hz};
}

double SampleClock::TimebaseHz(std::int16_t timebase) {
  for (const ClockRow& row : kRows)
    if (row.timebase == timebase) return row.hz;
  return timebase == 5 ? kSlowestHz : 0.0;
}
