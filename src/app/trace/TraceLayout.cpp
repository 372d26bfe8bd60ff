/*
 * Divides the trace area into stacked bands and turns a dragged separator back into height
 * fractions. Compute stores the area and the bands, and the button and separator queries read that
 * state, so it has to run first. DropSeparator changes nothing here: it returns new fractions,
 * which take effect once they are passed to Compute.
 */
#include "app/trace/TraceLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// Indexed by BandButton. Buttons are 20 pixels high, so offsets of 5 and 26 leave one free row
// between them.
constexpr std::array<int, TraceLayout::kBandButtons> kButtonOffsets{5, 26, 47, 68};
constexpr std::array<int, TraceLayout::kBandButtons> kButtonMinimumBandHeights{25, 45, 65, 85};

// Negative fractions count by their size, as they do in Compute.
double SumOfMagnitudes(const TraceLayout::Fractions& fractions, int count) {
  double sum = 0.0;
  for (int i = 0; i < count; ++i) sum += std::fabs(fractions[i]);
  return sum;
}

}  // namespace

PixelRect TraceLayout::TraceArea(int clientWidth, int clientHeight, int channelCount, int topMargin, int bottomMargin) {
  const int right = channelCount > 1 ? kRightMarginSeveralChannels : kRightMarginOneChannel;
  PixelRect area;
  area.left = 0;
  area.top = topMargin;
  area.width = std::max(0, clientWidth - right);
  area.height = std::max(0, clientHeight - topMargin - bottomMargin);
  return area;
}

void TraceLayout::Compute(const PixelRect& area, const Fractions& fractions, int channelCount) {
  area_ = area;
  bandCount_ = std::clamp(channelCount, 1, kMaxBands);
  double sum = SumOfMagnitudes(fractions, bandCount_);
  // A sum of zero, NaN or infinity would spoil the division below.
  if (!(sum > 0.0) || !std::isfinite(sum)) sum = 1.0;
  int top = area.top;
  for (int i = 0; i < kMaxBands; ++i) {
    PixelRect band{area.left, top, area.width, 0};
    if (i < bandCount_) {
      const double share = std::fabs(fractions[i]) / sum;
      // Heights are truncated: 485 rows shared equally by two bands give 242 each, and the last
      // row stays free. Bands past the count get height 0 below the last one.
      band.height = std::isfinite(share) ? std::clamp(static_cast<int>(area.height * share), 0, area.height) : 0;
      band.height = std::min(band.height, area.Bottom() - top);
      top += band.height;
    }
    bands_[i] = band;
  }
}

PixelRect TraceLayout::ButtonRect(int channel, BandButton button) const {
  const PixelRect& band = bands_[std::clamp(channel, 0, kMaxBands - 1)];
  return {area_.Right() + 1, band.top + kButtonOffsets[button], kButtonSize, kButtonSize};
}

bool TraceLayout::ButtonVisible(int channel, BandButton button) const {
  if (bandCount_ < 2 || channel < 0 || channel >= bandCount_) return false;
  return bands_[channel].height > kButtonMinimumBandHeights[button];
}

std::optional<int> TraceLayout::SeparatorAt(int x, int y) const {
  if (bandCount_ < 2 || x < SeparatorLeft() || x > SeparatorLeft() + kSeparatorWidth) return std::nullopt;
  // With separators close together the upper one wins.
  for (int separator = 1; separator < bandCount_; ++separator) {
    if (std::abs(y - SeparatorRow(separator)) <= kSeparatorGrabPixels) return separator;
  }
  return std::nullopt;
}

int TraceLayout::DropRow(int separator, int mouseRow) const {
  const int above = separator > 1 ? SeparatorRow(separator - 1) : area_.top;
  const int below = separator + 1 < bandCount_ ? SeparatorRow(separator + 1) : area_.Bottom();
  // No row lies strictly between the neighbours, so the separator stays put.
  if (below - above < 2) return SeparatorRow(separator);
  return std::clamp(mouseRow, above + 1, below - 1);
}

// Works from pixel rows. With a top of 30, a height of 400 and fractions 0.5 and 0.5, a drop at
// row 130 gives rows 30, 130 and 430, hence 0.25 and 0.75. Entries past the displayed bands are
// kept.
TraceLayout::Fractions TraceLayout::DropSeparator(int separator, int mouseRow, const Fractions& fractions) const {
  Fractions result = fractions;
  if (separator < 1 || separator >= bandCount_ || area_.height <= 0) return result;
  std::array<int, kMaxBands + 1> rows{};
  rows[0] = area_.top;
  for (int i = 1; i < bandCount_; ++i) rows[i] = SeparatorRow(i);
  rows[bandCount_] = area_.Bottom();
  rows[separator] = DropRow(separator, mouseRow);
  double total = SumOfMagnitudes(fractions, bandCount_);
  if (!(total > 0.0) || !std::isfinite(total)) total = 1.0;
  for (int i = 0; i < bandCount_; ++i) {
    result[i] = total * static_cast<double>(rows[i + 1] - rows[i]) / area_.height;
  }
  return result;
}
