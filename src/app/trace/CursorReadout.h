#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/trace/TraceDisplay.h"

// The readout under the mouse in the trace windows: the time from the sweep start of the sample under the
// pointer and the value, in its unit, of every shown channel there; two clicks mark two samples, whose
// differences in time and value it gives (a third click starts a new pair). It reads the samples as the
// windows show them (after filtering and subtraction), scaled by the channel's scale factor.
class CursorReadout {
 public:
  static constexpr int kChannels = TraceDisplay::kWindows;

  struct Reading {
    int index = 0;
    double timeMs = 0.0;
    std::array<std::optional<double>, kChannels> values;  // none for a channel not shown or not drawn there
  };
  // What a trace window draws over its picture.
  struct Overlay {
    std::optional<int> cursorColumn;
    std::vector<int> markColumns;
    std::vector<std::string> lines;  // UTF-8
    bool Empty() const { return !cursorColumn && markColumns.empty() && lines.empty(); }
  };

  explicit CursorReadout(const TraceDisplay& display) : display_(display) {}

  // The pointer at pixel column x of trace window channel.
  void MoveTo(int channel, int x);
  void Leave() { cursor_.reset(); }
  void Click(int channel, int x);
  void ClearMarks() { marks_.clear(); }

  // The sample under column x of window channel: within the visible part of a drawn trace, else none.
  std::optional<int> IndexAt(int channel, int x) const;
  std::optional<Reading> ReadingAt(int index) const;
  std::optional<int> CursorIndex() const { return cursor_; }
  const std::vector<int>& Marks() const { return marks_; }

  // "12.3 ms  -1.234 nA" at the cursor; after one mark the differences from it to the cursor, after two those
  // between the marks: "Δ 5.1 ms  -0.456 nA".
  std::vector<std::string> Lines(int channel) const;
  Overlay OverlayFor(int channel) const;

  static std::string FormatTime(double timeMs);
  static std::string FormatValue(double value, const std::string& unit);

 private:
  bool Shown(int channel) const { return channel >= 0 && channel < display_.DisplayedChannels(); }
  std::optional<int> ColumnOf(int channel, int index) const;
  std::string ValueLine(const char* prefix, double timeMs, const std::optional<double>& value,
                        const std::string& unit) const;

  const TraceDisplay& display_;
  std::optional<int> cursor_;
  std::vector<int> marks_;  // at most two
};
