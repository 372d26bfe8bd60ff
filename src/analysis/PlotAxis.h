#pragma once

#include <functional>
#include <string>
#include <vector>

// One axis of the online plot: round tick values over the range shown, labelled in one SI prefix of the
// axis' unit, and the axis title with that unit ("Voltage (mV)").
class PlotAxis {
 public:
  struct Quantity {
    std::string name;   // "Voltage"
    std::string unit;   // base unit after toBase, "V"; empty for a pure number
    double toBase = 1;  // stored value x toBase = value in the base unit
    bool prefixed = true;
    bool whole = false;  // only whole numbers (an index)
  };
  struct Tick {
    int pixel;
    std::string label;
  };

  // Ticks between the stored values low and high, each placed at pixelOf(stored value); about one per
  // pixelsPerTick pixels of the axis' length.
  static PlotAxis Compute(const Quantity& quantity, double low, double high, int lengthPixels,
                          const std::function<int(double stored)>& pixelOf, int pixelsPerTick = 80);

  // 1, 2 or 5 times a power of ten, at least rough.
  static double RoundStep(double rough);

  std::vector<Tick> ticks;
  std::string title;
};
