/*
 * Maps a pixel column to a sample index, the index to a time and values, and these to text and
 * overlay columns. The cursor and the marks are held only as sample indices shared by the
 * channels; readings and columns are worked out from the display at each call, so they follow its
 * current scaling and samples. MoveTo and Click change that state, and OverlayFor gathers what one
 * window has to draw.
 */
#include "app/trace/CursorReadout.h"

#include <algorithm>
#include <cmath>

#include "base/NumberFormat.h"

namespace {

constexpr int kMarks = 2;
constexpr int kSignificantDigits = 6;

}  // namespace

std::optional<int> CursorReadout::IndexAt(int channel, int x) const {
  if (!Shown(channel)) return std::nullopt;
  const TraceWindowModel& window = display_.Window(channel);
  const TraceScaling& scaling = window.Scaling();
  // Written as a negated comparison so that a NaN scale is rejected along with zero and negative
  // ones.
  if (!(scaling.xScale > 0.0) || scaling.lastVisible < scaling.firstVisible) return std::nullopt;
  // With xOffset 10, xScale 0.5 and firstVisible 100, column 30 gives (30 - 10) / 0.5 = 40, hence
  // sample 140.
  const double offset = std::round((x - scaling.xOffset) / scaling.xScale);
  if (!std::isfinite(offset)) return std::nullopt;
  // Clamping is done in double because converting an out-of-range double to int is undefined. A
  // pointer beside the trace thus picks the nearest visible end.
  const double index = std::clamp(scaling.firstVisible + offset, static_cast<double>(scaling.firstVisible),
                                  static_cast<double>(scaling.lastVisible));
  const int sample = static_cast<int>(index);
  if (!window.ShownSample(sample)) return std::nullopt;
  return sample;
}

std::optional<CursorReadout::Reading> CursorReadout::ReadingAt(int index) const {
  Reading reading;
  reading.index = index;
  bool any = false;
  for (int c = 0; c < display_.DisplayedChannels(); ++c) {
    const std::optional<std::int16_t> sample = display_.Window(c).ShownSample(index);
    if (!sample) continue;
    const TraceView view = display_.ViewOf(c);
    // The time is set by whichever channels have a sample here, so a reading can exist while the
    // requested channel's own value is empty.
    reading.timeMs = index * view.sampleIntervalMs;
    reading.values[c] = *sample * view.scaleFactor;
    any = true;
  }
  if (!any) return std::nullopt;
  return reading;
}

// Where no sample is found the cursor is cleared, unlike in Click, which then leaves the cursor
// and marks as they were.
void CursorReadout::MoveTo(int channel, int x) { cursor_ = IndexAt(channel, x); }

void CursorReadout::Click(int channel, int x) {
  const std::optional<int> index = IndexAt(channel, x);
  if (!index) return;
  if (marks_.size() >= kMarks) marks_.clear();
  marks_.push_back(*index);
  cursor_ = index;
}

std::string CursorReadout::FormatTime(double timeMs) { return FormatPlain(timeMs, kSignificantDigits) + " ms"; }

std::string CursorReadout::FormatValue(double value, const std::string& unit) {
  // The prefixed format writes a blank for the prefix of 0, which reads as a stray space here.
  return value == 0.0 ? "0 " + unit : FormatWithPrefix(value, unit);
}

std::string CursorReadout::ValueLine(const char* prefix, double timeMs, const std::optional<double>& value,
                                     const std::string& unit) const {
  std::string line = prefix + FormatTime(timeMs);
  line += "  ";
  line += value ? FormatValue(*value, unit) : std::string("no sample");
  return line;
}

std::vector<std::string> CursorReadout::Lines(int channel) const {
  std::vector<std::string> lines;
  if (!Shown(channel)) return lines;
  const std::string unit = display_.ViewOf(channel).unit;
  const std::optional<Reading> atCursor = cursor_ ? ReadingAt(*cursor_) : std::nullopt;
  if (atCursor) lines.push_back(ValueLine("", atCursor->timeMs, atCursor->values[channel], unit));
  if (marks_.empty()) return lines;
  // The marks stay in click order, not time order: clicking at 12 ms and then at 5 ms gives a
  // difference of -7 ms.
  const std::optional<Reading> from = ReadingAt(marks_.front());
  // With a single mark the cursor serves as the second point, so the difference line disappears
  // when the pointer leaves.
  const std::optional<Reading> to = marks_.size() == kMarks ? ReadingAt(marks_.back()) : atCursor;
  if (!from || !to) return lines;
  std::optional<double> difference;
  if (from->values[channel] && to->values[channel]) difference = *to->values[channel] - *from->values[channel];
  lines.push_back(ValueLine("\u0394 ", to->timeMs - from->timeMs, difference, unit));
  return lines;
}

std::optional<int> CursorReadout::ColumnOf(int channel, int index) const {
  if (!Shown(channel) || !display_.Window(channel).ShownSample(index)) return std::nullopt;
  return display_.Window(channel).Scaling().X(index);
}

CursorReadout::Overlay CursorReadout::OverlayFor(int channel) const {
  Overlay overlay;
  if (cursor_) overlay.cursorColumn = ColumnOf(channel, *cursor_);
  // A mark without a shown sample in this channel is left out here but stays in marks_.
  for (const int mark : marks_)
    if (const std::optional<int> column = ColumnOf(channel, mark)) overlay.markColumns.push_back(*column);
  overlay.lines = Lines(channel);
  return overlay;
}
