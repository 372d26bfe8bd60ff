#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/OnlineAnalysisData.h"
#include "analysis/PlotAxis.h"
#include "base/ScreenPoint.h"

class SettingsRecord;

// What the online plot draws, in pixels of its window, without drawing it: the plot area inside the axes, one
// circle per analysed sweep at its (x, y), the line y = 0 from x min to x max, the two axes with their ticks and
// titles, and the texts "NO DATA" and "NOT STORED ON FILE".
class OnlinePlotLayout {
 public:
  static constexpr int kPointRadius = 5;
  // Between the plot area and the window's edges: room for the y labels, the x labels and the axis titles.
  static constexpr int kLeftMargin = 72;
  static constexpr int kRightMargin = 24;
  static constexpr int kTopMargin = 22;
  static constexpr int kBottomMargin = 40;
  // Ratio, Integral, Temperature and Capacitance run from their minimum to their maximum within this margin.
  static constexpr int kRangeMargin = 5;
  static constexpr ScreenPoint kNoDataAt{40, 40};
  static constexpr ScreenPoint kNotStoredAt{500, 2};
  static constexpr const char* kNoData = "NO DATA";
  static constexpr const char* kNotStored = "NOT STORED ON FILE";

  // What the plot shows besides the values.
  struct View {
    int width = 0;
    int height = 0;
    double displayGain = 1.0;  // of the active channel's trace window
    double displayOffset = 0.0;
    double multiplier = 1.0;
    double offset = 0.0;
    bool invertY = false;
    bool currentClamp = false;
    std::string channelUnit = "A";
    std::string temperatureUnit = "C";
    bool notStored = false;

    static View FromSettings(const SettingsRecord& settings, int width, int height, bool notStored);
  };

  struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
  };
  struct Line {
    ScreenPoint from;
    ScreenPoint to;
  };

  static OnlinePlotLayout Compute(const OnlineAnalysisData::PlotArrays& arrays, const View& view);

  static PlotAxis::Quantity XQuantity(OnlineAnalysisData::XValue x, const View& view);
  static PlotAxis::Quantity YQuantity(OnlineAnalysisData::YValue y, const View& view);

  bool noData = true;
  bool notStored = false;
  Rect plot;
  std::vector<ScreenPoint> points;
  std::optional<Line> zeroLine;
  PlotAxis xAxis;
  PlotAxis yAxis;
};
