#pragma once

#include <array>
#include <optional>

#include "app/trace/PixelRect.h"

// The trace area of the main view and its horizontal bands, one per displayed channel, with the band
// buttons ("+", "-", "^", "v") and the separators between bands that the user drags.
class TraceLayout {
 public:
  static constexpr int kMaxBands = 4;
  static constexpr int kFractions = 16;
  static constexpr int kTopMargin = 30;
  static constexpr int kBottomMargin = 85;
  static constexpr int kRightMarginOneChannel = 60;
  static constexpr int kRightMarginSeveralChannels = 83;
  static constexpr int kButtonSize = 20;
  static constexpr int kSeparatorWidth = 20;
  static constexpr int kSeparatorGrabPixels = 2;

  enum BandButton { kZoomIn, kZoomOut, kShiftUp, kShiftDown, kBandButtons };

  using Fractions = std::array<double, kFractions>;

  // The client rectangle less the margins; never negative in size. Controls that need more room above or below
  // than the usual margins give their own.
  static PixelRect TraceArea(int clientWidth, int clientHeight, int channelCount, int topMargin = kTopMargin,
                             int bottomMargin = kBottomMargin);

  // Lays out channelCount (clamped to 1..4) bands over area from the height fractions.
  void Compute(const PixelRect& area, const Fractions& fractions, int channelCount);

  const PixelRect& Area() const { return area_; }
  int BandCount() const { return bandCount_; }
  const PixelRect& Band(int channel) const { return bands_[channel]; }
  PixelRect ButtonRect(int channel, BandButton button) const;
  bool ButtonVisible(int channel, BandButton button) const;

  // Separator j (1 .. BandCount()-1) lies between bands j-1 and j.
  int SeparatorRow(int separator) const { return bands_[separator].top; }
  // The strip right of the trace area in which separators are drawn and grabbed.
  int SeparatorLeft() const { return area_.Right(); }
  // The separator within grab distance of (x, y) in the strip; none with a single band.
  std::optional<int> SeparatorAt(int x, int y) const;
  // The row a separator dropped at mouseRow ends on: strictly between its neighbours.
  int DropRow(int separator, int mouseRow) const;
  // The fractions after separator is dropped at mouseRow; their sum over the displayed bands is unchanged.
  Fractions DropSeparator(int separator, int mouseRow, const Fractions& fractions) const;

 private:
  PixelRect area_;
  int bandCount_ = 1;
  std::array<PixelRect, kMaxBands> bands_{};
};
