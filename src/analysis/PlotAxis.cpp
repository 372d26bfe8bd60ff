/*
 * Chooses round tick values for a range and labels them. Compute converts the ends to the base
 * unit, picks one prefix from the larger magnitude, and takes its step from RoundStep. Ticks are
 * whole multiples of that step.
 */
#include "analysis/PlotAxis.h"

#include <algorithm>
#include <cmath>

#include "base/NumberFormat.h"

namespace {

constexpr int kMostTicks = 50;

// The tick's number in the axis' prefix: general format, without the decimal point of a whole number.
std::string TickText(double value) {
  std::string text = FormatGeneral(value, 6);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

double PlotAxis::RoundStep(double rough) {
  // Written as a negation so that NaN also ends up here.
  if (!(rough > 0.0) || !std::isfinite(rough)) return 1.0;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  // For rough 0.03 the power is 0.01, and 0.05 is the first candidate large enough. The tolerance
  // keeps a rounding error from pushing 0.2 up to 0.5.
  for (double mantissa : {1.0, 2.0, 5.0, 10.0})
    if (mantissa * power >= rough * (1.0 - 1e-9)) return mantissa * power;
  return 10.0 * power;
}

PlotAxis PlotAxis::Compute(const Quantity& quantity, double low, double high, int lengthPixels,
                           const std::function<int(double stored)>& pixelOf, int pixelsPerTick) {
  PlotAxis axis;
  if (low > high) std::swap(low, high);
  const double lowBase = low * quantity.toBase;
  const double highBase = high * quantity.toBase;
  SiPrefix prefix{1.0, ""};
  if (quantity.prefixed && !quantity.unit.empty()) {
    prefix = SiPrefixFor(std::max(std::fabs(lowBase), std::fabs(highBase)));
    if (std::string(prefix.letter) == " ") prefix.letter = "";
  }
  const std::string unit = prefix.letter + quantity.unit;
  axis.title = unit.empty() ? quantity.name : quantity.name + " (" + unit + ")";
  // The title is already set, so an axis with an infinite or NaN end still has one, but no ticks.
  if (!std::isfinite(lowBase) || !std::isfinite(highBase)) return axis;

  const int wanted = std::max(2, lengthPixels / std::max(pixelsPerTick, 1));
  double step = RoundStep((highBase - lowBase) / wanted);
  // A single value of 5 gives step 0.5 and one tick, at index 10.
  if (highBase == lowBase) step = RoundStep(std::fabs(lowBase) > 0.0 ? std::fabs(lowBase) / 10.0 : 1.0);
  // Indices 0 to 3 over 800 pixels would get step 0.5; this raises it to 1.
  if (quantity.whole) step = std::max(step, 1.0 * quantity.toBase);
  const double firstIndex = std::ceil(lowBase / step - 1e-9);
  const double lastIndex = std::floor(highBase / step + 1e-9);
  if (lastIndex - firstIndex > kMostTicks) return axis;
  for (double i = firstIndex; i <= lastIndex; i += 1.0) {
    // Rounding up a small negative number yields minus zero, which is replaced so that its sign
    // cannot reach the label.
    const double base = i == 0.0 ? 0.0 : i * step;
    axis.ticks.push_back({pixelOf(base / quantity.toBase), TickText(base / prefix.factor)});
  }
  return axis;
}
