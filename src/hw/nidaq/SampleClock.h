#pragma once

#include <cstdint>

// The board's clock for a sampling period: a timebase (by its code) and the count of its ticks per period.
struct SampleClock {
  std::int16_t timebase = -3;
  std::uint16_t count = 0;
  double periodS = 0.0;  // count / the timebase's frequency: the period the board really keeps

  // For channels inputs scanned every periodS seconds (its magnitude; at least 5 us per channel): the finest
  // timebase whose 16-bit count holds the period.
  static SampleClock For(int channels, double periodS);
  // The frequency of a timebase code in Hz; 0 for a code the board does not have.
  static double TimebaseHz(std::int16_t timebase);
};
