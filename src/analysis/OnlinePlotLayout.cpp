/*
 * Computes the pixel geometry of the online plot from the selected arrays and a View of the
 * settings. Compute fixes the plot rectangle, builds one linear mapping for x and one for y, and
 * uses these same mappings for the points, the zero line and the axis ticks, which keeps them
 * aligned. Raw y values follow the display gain and offset, while the other quantities are fitted
 * to their own range.
 */
#include "analysis/OnlinePlotLayout.h"

#include <algorithm>
#include <cmath>

#include "settings/SettingsRecord.h"

namespace {

using X = OnlineAnalysisData::XValue;
using Y = OnlineAnalysisData::YValue;

constexpr double kPixelLimit = 1.0e8;

// Converting a double outside the int range is undefined, so the value is clamped first. NaN is
// handled before that because clamp would pass it through.
int ToPixel(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::clamp(value, -kPixelLimit, kPixelLimit));
}

struct Extent {
  double low = 0.0;
  double high = 0.0;
};

// Needs a non-empty vector, since both iterators are dereferenced; Compute returns early when
// there is no data.
Extent MinMaxOf(const std::vector<double>& values) {
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  return {*low, *high};
}

// A linear map value -> pixel.
struct Mapping {
  double origin = 0.0;  // pixel of value 0
  double scale = 0.0;   // pixels per value, along the axis' direction
  int operator()(double value) const { return ToPixel(origin + value * scale); }
};

}  // namespace

OnlinePlotLayout::View OnlinePlotLayout::View::FromSettings(const SettingsRecord& settings, int width, int height,
                                                            bool notStored) {
  View view;
  view.width = width;
  view.height = height;
  // Keeps a stored channel number outside the range from indexing past the gain and offset arrays.
  // The descriptors have their own count, hence the second limit further down.
  const int channel = std::clamp(settings.activeChannel, 0, SettingsRecord::kDisplayChannels - 1);
  view.displayGain = settings.displayGain[static_cast<std::size_t>(channel)];
  view.displayOffset = settings.displayOffset[static_cast<std::size_t>(channel)];
  view.multiplier = settings.plotMultiplier;
  view.offset = settings.plotOffset;
  view.invertY = settings.invertY != 0;
  view.currentClamp = settings.currentClamp != 0;
  view.channelUnit =
      settings.channelDescriptors[static_cast<std::size_t>(std::min(channel, SettingsRecord::kChannelDescriptors - 1))]
          .unit;
  view.temperatureUnit = settings.temperature.unit;
  view.notStored = notStored;
  return view;
}

PlotAxis::Quantity OnlinePlotLayout::XQuantity(OnlineAnalysisData::XValue x, const View& view) {
  switch (x) {
    case X::Voltage:
      // In current clamp the same stored number is read as picoamperes instead of millivolts.
      return view.currentClamp ? PlotAxis::Quantity{"Current", "A", 1e-12} : PlotAxis::Quantity{"Voltage", "V", 1e-3};
    case X::Duration:
      return {"Duration", "s", 1e-3};
    case X::Index:
      return {"Index", "", 1.0, false, true};
    case X::Time:
      return {"Time", "s", 1.0};
    case X::Temperature:
      return {"Temperature", view.temperatureUnit, 1.0, false};
  }
  return {"Voltage", "V", 1e-3};
}

PlotAxis::Quantity OnlinePlotLayout::YQuantity(OnlineAnalysisData::YValue y, const View& view) {
  switch (y) {
    case Y::Mean:
      return {"Mean", view.channelUnit};
    case Y::Min:
      return {"Min", view.channelUnit};
    case Y::Max:
      return {"Max", view.channelUnit};
    case Y::Ratio:
      return {"Ratio", "", 1.0, false};
    case Y::Integral:
      // No factor is needed because SelectPlotArrays has already multiplied the integral by the
      // scale.
      return {"Integral", view.channelUnit + "s"};
    case Y::Temperature:
      return {"Temperature", view.temperatureUnit, 1.0, false};
    case Y::Capacitance:
      return {"Capacitance", "F", 1e-12};
  }
  return {"Mean", view.channelUnit};
}

OnlinePlotLayout OnlinePlotLayout::Compute(const OnlineAnalysisData::PlotArrays& arrays, const View& view) {
  OnlinePlotLayout layout;
  layout.notStored = view.notStored;
  // The right and bottom edges stay at least one pixel beyond the left and top ones, however small
  // the window, so width and height are never zero.
  layout.plot = {kLeftMargin, kTopMargin, std::max(kLeftMargin + 1, view.width - kRightMargin),
                 std::max(kTopMargin + 1, view.height - kBottomMargin)};
  const std::size_t count = std::min(arrays.xValues.size(), arrays.yValues.size());
  layout.noData = count == 0;
  if (layout.noData) return layout;
  const Rect& plot = layout.plot;

  // x: Index and Time from the first to the last sweep, the others over all of them.
  Extent x = MinMaxOf(arrays.xValues);
  if (arrays.x == X::Index || arrays.x == X::Time) x = {arrays.xValues.front(), arrays.xValues[count - 1]};
  // A range of 0 to 10 over 500 pixels gives 50 pixels per unit, so 4 lies 200 pixels from the
  // left edge. Without a positive range the scale is 0 and every point falls on the left edge.
  const double xScale = x.high > x.low ? plot.Width() / (x.high - x.low) : 0.0;
  const Mapping xPixel{plot.left - x.low * xScale, xScale};

  // y: Mean, Min and Max lie where the traces of the active channel show those raw values.
  Mapping yPixel;
  Extent yShown;
  PlotAxis::Quantity yQuantity = YQuantity(arrays.y, view);
  if (arrays.yRaw) {
    const int height = plot.Height();
    const int halfHeight = height / 2;
    // At gain and multiplier 1, 65536 raw units fill the height. With a height of 400 and no
    // offset, raw 16384 lies 100 pixels above the middle.
    double yScale = height * view.displayGain * view.multiplier / 65536.0;
    if (!std::isfinite(yScale)) yScale = 0.0;
    if (view.invertY) yScale = -yScale;
    // The offsets count in half heights, so 1 moves the plot up by half its height, inverted or
    // not. The scale is negated because pixel rows grow downward.
    yPixel = {plot.top + halfHeight - (view.displayOffset + view.offset) * halfHeight, -yScale};
    // Inverts the mapping to find the values at the bottom and top edges. With invertY low comes
    // out larger than high, which PlotAxis::Compute swaps. A zero scale would divide by zero, so
    // the range then stays 0 to 0.
    if (yScale != 0.0) yShown = {(yPixel.origin - plot.bottom) / yScale, (yPixel.origin - plot.top) / yScale};
    yQuantity.toBase = arrays.scale;
  } else {
    yShown = MinMaxOf(arrays.yValues);
    // A height of 400 leaves 390 pixels: the minimum sits 5 above the bottom and the maximum 5
    // below the top, or the other way round when inverted.
    const double span = plot.Height() - 2.0 * kRangeMargin;
    const double yScale = yShown.high > yShown.low ? span / (yShown.high - yShown.low) : 0.0;
    if (view.invertY)
      yPixel = {plot.top + kRangeMargin - yShown.low * yScale, yScale};
    else
      yPixel = {plot.bottom - kRangeMargin + yShown.low * yScale, -yScale};
  }

  layout.points.reserve(count);
  for (std::size_t i = 0; i < count; ++i)
    layout.points.push_back({xPixel(arrays.xValues[i]), yPixel(arrays.yValues[i])});
  const int zeroRow = yPixel(0.0);
  if (zeroRow >= plot.top && zeroRow <= plot.bottom)
    layout.zeroLine = Line{{xPixel(x.low), zeroRow}, {xPixel(x.high), zeroRow}};

  layout.xAxis = PlotAxis::Compute(XQuantity(arrays.x, view), x.low, x.high, plot.Width(), xPixel);
  // With 40 pixels per tick, a height of 400 asks for about ten ticks.
  layout.yAxis = PlotAxis::Compute(yQuantity, yShown.low, yShown.high, plot.Height(), yPixel, 40);
  return layout;
}
