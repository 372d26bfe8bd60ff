#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// base raised to an integer power by repeated squaring; a negative exponent gives the reciprocal.
inline double IntegerPower(double base, int exponent) {
  long long remaining = exponent;
  const bool reciprocal = remaining < 0;
  if (reciprocal) remaining = -remaining;
  double result = 1.0;
  double square = base;
  while (remaining > 0) {
    if (remaining & 1) result *= square;
    square *= square;
    remaining >>= 1;
  }
  return reciprocal ? 1.0 / result : result;
}

// Integer part toward zero, saturated to the range of Integer; NaN gives 0. Stimulus values beyond
// the DAC's range therefore stay at full scale instead of wrapping round to the opposite sign.
template <typename Integer>
Integer TruncateSaturated(double value) {
  if (std::isnan(value)) return 0;
  constexpr double low = static_cast<double>(std::numeric_limits<Integer>::min());
  constexpr double high = static_cast<double>(std::numeric_limits<Integer>::max());
  if (value <= low) return std::numeric_limits<Integer>::min();
  if (value >= high) return std::numeric_limits<Integer>::max();
  return static_cast<Integer>(value);
}
