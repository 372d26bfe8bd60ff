#pragma once

#include <array>

class QrSeries;

// The gains (volts per unit) a series' scale factors stand for, on an interface of the given full scale, and
// their replacement ("Fix gain"): scale factor = full-scale volts / full-scale counts / gain.
class SeriesGains {
 public:
  static constexpr int kChannels = 4;
  using Gains = std::array<double, kChannels>;

  SeriesGains(double fullScaleVolts, double fullScaleCounts)
      : fullScaleVolts_(fullScaleVolts), fullScaleCounts_(fullScaleCounts) {}

  // A channel whose scale factor is 0 or not a number shows gain 0.
  Gains Stored(const QrSeries& series) const;
  // Gains of 0 or not numbers leave their channel as it was. False when nothing changed.
  bool Replace(QrSeries& series, const Gains& gains) const;

 private:
  double fullScaleVolts_;
  double fullScaleCounts_;
};
