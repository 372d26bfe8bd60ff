/*
 * Works out the time and amplitude bars of a trace window. Compute picks a nominal size from the
 * scaling, about an eighth of the shown time or a seventh of the window height, and Round brings
 * it to a round number with a prefix. The rounded value is then converted back to pixels, so the
 * drawn length agrees with the label rather than with the nominal size.
 */
#include "app/trace/ScaleBar.h"

#include <array>
#include <cmath>

#include "app/trace/TraceScaling.h"

namespace {

struct Prefix {
  double below;
  double factor;
  const char* letter;
};

// Rows must ascend, since the first one whose limit exceeds the magnitude is used. Each factor is
// a thousandth of its limit, which keeps mantissas under 1000.
constexpr std::array<Prefix, 13> kPrefixes{{
    {1e-21, 1e-24, "s"},
    {1e-18, 1e-21, "r"},
    {1e-15, 1e-18, "a"},
    {1e-12, 1e-15, "f"},
    {1e-9, 1e-12, "p"},
    {1e-6, 1e-9, "n"},
    {1e-3, 1e-6, "\xC2\xB5"},
    {1.0, 1e-3, "m"},
    {1e3, 1.0, " "},
    {1e6, 1e3, "k"},
    {1e9, 1e6, "M"},
    {1e12, 1e9, "G"},
    {1e15, 1e12, "T"},
}};

struct Step {
  double below;
  int rounded;
};

// The limits are exclusive and must ascend too: 7.0 becomes 5, but 7.1 becomes 10.
constexpr std::array<Step, 10> kSteps{{
    {2.0, 1},
    {3.1, 2},
    {7.1, 5},
    {16.0, 10},
    {41.0, 20},
    {74.0, 50},
    {80.0, 75},
    {151.0, 100},
    {401.0, 200},
    {751.0, 500},
}};

int RoundMantissa(double mantissa) {
  for (const Step& step : kSteps) {
    if (mantissa < step.below) return step.rounded;
  }
  return 750;
}

}  // namespace

ScaleBar::Rounded ScaleBar::Round(double value, const std::string& unit) {
  const double magnitude = std::fabs(value);
  for (const Prefix& prefix : kPrefixes) {
    if (magnitude < prefix.below) {
      // For 0.0125 s the row with limit 1.0 applies: the mantissa 12.5 rounds to 10, giving 0.01
      // and "10 ms".
      const int mantissa = RoundMantissa(value / prefix.factor);
      return {mantissa * prefix.factor, std::to_string(mantissa) + " " + prefix.letter + unit};
    }
  }
  return {value, "1  " + unit};
}

ScaleBar::Geometry ScaleBar::Compute(const TraceScaling& scaling, int height, double sampleIntervalMs,
                                     double scaleFactor, const std::string& unit) {
  Geometry geometry;
  const int bottom = height;
  if (sampleIntervalMs > 0.0 && std::isfinite(sampleIntervalMs)) {
    // 1000 points at 0.1 ms span 100 ms, an eighth of which is 0.0125 s. Rounded to 10 ms that is
    // 100 samples, or 50 pixels at an xScale of 0.5.
    const double nominal = scaling.shownPoints * sampleIntervalMs * 0.125 / 1000.0;
    const Rounded time = Round(nominal, "s");
    const int length = TraceScaling::ToPixel(time.value / sampleIntervalMs * 1000.0 * scaling.xScale);
    Bar& bar = geometry.time;
    bar.present = true;
    bar.x1 = 50;
    bar.y1 = bottom - 30;
    bar.x2 = 50 + length;
    bar.y2 = bar.y1;
    bar.labelX = 50 + length / 3;
    bar.labelY = bottom - 20;
    bar.label = time.label;
  }
  // A zero yScale makes this infinite or NaN, which the next check turns into an absent bar. With
  // height 350, yScale 0.05 and scaleFactor 0.003 the nominal 3 rounds to 2, drawn 33 pixels high.
  const double nominal = std::fabs(height / 7.0 / scaling.yScale * scaleFactor);
  if (std::isfinite(nominal) && nominal > 0.0 && scaleFactor != 0.0) {
    const Rounded amplitude = Round(nominal, unit);
    const int barHeight = TraceScaling::ToPixel(std::fabs(scaling.yScale * amplitude.value / scaleFactor));
    Bar& bar = geometry.amplitude;
    bar.present = true;
    bar.x1 = 20;
    bar.y1 = bottom - 35;
    bar.x2 = 20;
    bar.y2 = bar.y1 - barHeight;
    bar.labelX = 25;
    bar.labelY = bar.y1 - barHeight / 2;
    bar.label = amplitude.label;
  }
  return geometry;
}
