/*
 * Converts per-channel scale factors to gains and back with the same quotient, volts / counts / x,
 * which is its own inverse: 10 V over 32768 counts and a factor of 0.00030517578125 give gain 1.
 */
#include "data/document/SeriesGains.h"

#include <cmath>

#include "data/QrSeries.h"

SeriesGains::Gains SeriesGains::Stored(const QrSeries& series) const {
  Gains gains{};
  for (int c = 0; c < kChannels; ++c) {
    const double gain = fullScaleVolts_ / fullScaleCounts_ / series.ScaleFactor[c];
    gains[c] = std::isfinite(gain) ? gain : 0.0;
  }
  return gains;
}

bool SeriesGains::Replace(QrSeries& series, const Gains& gains) const {
  bool changed = false;
  for (int c = 0; c < kChannels; ++c) {
    if (gains[c] == 0.0 || !std::isfinite(gains[c])) continue;
    const double factor = fullScaleVolts_ / fullScaleCounts_ / gains[c];
    // A tiny gain can overflow the quotient, and an equal factor is no change.
    if (!std::isfinite(factor) || factor == series.ScaleFactor[c]) continue;
    series.ScaleFactor[c] = factor;
    changed = true;
  }
  return changed;
}
