#pragma once

#include <string>

struct TraceScaling;

// The time and amplitude bars in the lower left corner of a trace window.
class ScaleBar {
 public:
  struct Rounded {
    double value = 0.0;  // in base units
    std::string label;   // mantissa, a blank, the prefix letter (a blank for none) and the unit: "20 ms"
  };

  // A line with its label position, in window pixels; absent when the scaling gives no sensible bar.
  struct Bar {
    bool present = false;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int labelX = 0, labelY = 0;
    std::string label;
    bool operator==(const Bar&) const = default;
  };

  struct Geometry {
    Bar time;
    Bar amplitude;
    bool operator==(const Geometry&) const = default;
  };

  // A round value near v for a bar: 1, 2, 5, 10, 20, 50, 75, 100, 200, 500 or 750 times an SI prefix.
  static Rounded Round(double value, const std::string& unit);

  // Bars for a window of the given height; scaleFactor turns raw values into the unit.
  static Geometry Compute(const TraceScaling& scaling, int height, double sampleIntervalMs, double scaleFactor,
                          const std::string& unit);
};
