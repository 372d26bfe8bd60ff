#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// How a trace window maps sample indices and raw values onto its pixels.
struct TraceScaling {
  struct Input {
    int points = 0;  // of the sweep shown
    int width = 0;
    int height = 0;
    double timeWindowFraction = 1.0;
    double timeOffsetFraction = 0.0;
    double displayGain = 1.0;
    double displayOffset = 0.0;
    bool inverted = false;  // inside-out and on-cell recordings are drawn upside down
  };

  static TraceScaling Compute(const Input& input);

  // Pixel coordinates are kept far inside the int range whatever the gain.
  static int ToPixel(double value) {
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::clamp(value, -kPixelLimit, kPixelLimit));
  }
  int X(int index) const { return ToPixel((index - firstVisible) * xScale + xOffset); }
  int Y(std::int16_t sample) const { return ToPixel(zeroLine - sample * yScale); }

  static constexpr double kPixelLimit = 1.0e8;

  double shownPoints = 1.1;
  double xScale = 1.0;  // pixels per sample
  double xOffset = 0.0;
  double yScale = 1.0;  // pixels per raw unit
  int zeroLine = 0;
  int firstVisible = 0;
  int lastVisible = -1;
};
