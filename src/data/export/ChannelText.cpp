/*
 * Writes one channel of a sweep or a whole series as tab-separated text. Build picks the sweeps,
 * the number of rows and the channel, then drives a RowWriter that appends to the caller's string.
 * Normally each row holds a time and one value per sweep; gap-free sweeps can instead run on below
 * each other in a single value column. Failures before the text is started leave the caller's
 * string as it was.
 */
#include "data/export/ChannelText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

#include "base/HostPort.h"
#include "base/NumberFormat.h"
#include "data/QrSeries.h"
#include "data/Sweep.h"
#include "data/export/ExportRange.h"
#include "settings/SettingsRecord.h"
#include "stim/QrStimulation.h"

namespace {

constexpr int kTimeDigits = 8;
constexpr int kValueDigits = 6;
// An estimate to avoid repeated growth, not a limit: 1000 rows of 2 sweeps reserve 40000
// characters.
constexpr std::size_t kReservedPerValue = 20;

// Keeps references to the text and the format, so both must outlive it. The caller decides the
// order of cells by the order of calls.
class RowWriter {
 public:
  RowWriter(std::string& text, const ChannelText::Format& format, double intervalMs, double scale)
      : text_(text), format_(format), intervalMs_(intervalMs), scale_(scale) {}

  // The interval is in ms. Row 250 at 0.1 ms reads 250 as index, 0.025 in seconds, 25000 in
  // microseconds and 25 in the default, milliseconds.
  void Time(std::int64_t row) {
    switch (format_.time) {
      case ChannelText::kIndex:
        Integer(row);
        return;
      case ChannelText::kSeconds:
        Real(static_cast<double>(row) * intervalMs_ / 1000.0, kTimeDigits);
        return;
      case ChannelText::kMicroseconds:
        Real(static_cast<double>(row) * intervalMs_ * 1000.0, kTimeDigits);
        return;
      default:
        Real(static_cast<double>(row) * intervalMs_, kTimeDigits);
        return;
    }
  }
  // Raw output ignores the scale; the others multiply by it first, so a sample of 100 at scale
  // 1e-12 shows as 100 in pico. An unknown format gives the unprefixed value.
  void Value(std::int16_t sample) {
    switch (format_.data) {
      case ChannelText::kRaw:
        Integer(sample);
        return;
      case ChannelText::kMicro:
        Real(sample * scale_ * 1e6, kValueDigits);
        return;
      case ChannelText::kNano:
        Real(sample * scale_ * 1e9, kValueDigits);
        return;
      case ChannelText::kPico:
        Real(sample * scale_ * 1e12, kValueDigits);
        return;
      default:
        Real(sample * scale_, kValueDigits);
        return;
    }
  }
  void Tab() { text_ += '\t'; }
  void EndRow() { text_ += "\r\n"; }

 private:
  void Integer(std::int64_t value) {
    // A 64-bit integer needs at most 20 characters with its sign, so to_chars cannot run out of
    // room and its error code is not consulted.
    char digits[24];
    text_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
  }
  void Real(double value, int significantDigits) {
    char digits[kGeneralTextBytes];
    text_.append(digits, FormatGeneralTo(digits, value, significantDigits));
  }

  std::string& text_;
  const ChannelText::Format& format_;
  double intervalMs_;
  double scale_;
};

std::int64_t LongestSweep(const QrSeries& series) {
  // Starting at 0 gives 0 for a series without sweeps.
  std::int64_t longest = 0;
  for (const Sweep* sweep = series.sweeps.get(); sweep != nullptr; sweep = sweep->Next())
    longest = std::max<std::int64_t>(longest, sweep->numberOfPoints);
  return longest;
}

}  // namespace

ChannelText::Format ChannelText::FormatOf(const SettingsRecord& settings) {
  return Format{settings.exportTimeFormat, settings.exportDataFormat, settings.gapFreeAsOneSweep != 0};
}

bool ChannelText::Build(const QrSeries& series, int sweepIndex, int channel, const Format& format, HostPort& host,
                        std::string& text) {
  // A negative sweepIndex stands for the whole series.
  const std::vector<const Sweep*> sweeps = ExportSweeps(series, sweepIndex < 0, sweepIndex);
  if (sweeps.empty()) return false;
  // The stimulation's longest sweep gives the rows; beyond the longest sweep recorded they would only hold
  // zeros, and a damaged protocol could ask for billions of them.
  std::int64_t rows = LongestSweep(series);
  if (series.stimulation) {
    const std::optional<int> points = series.stimulation->MaxPoints(host);
    if (!points) return false;
    rows = std::min<std::int64_t>(rows, *points);
  }
  // A negative count would turn into a huge size in the reserve below.
  rows = std::max<std::int64_t>(rows, 0);
  // A channel out of range shows the nearest one: 5 of 2 recorded channels becomes 1. At least one
  // recorded channel is needed for the bounds to be valid.
  const int shown = std::clamp(channel, 0, RecordedChannels(series) - 1);
  std::vector<std::span<const std::int16_t>> samples;
  for (const Sweep* sweep : sweeps) samples.push_back(SweepSamples(*sweep, shown));

  try {
    text.clear();
    text.reserve(static_cast<std::size_t>(rows) * samples.size() * kReservedPerValue);
    RowWriter row(text, format, ExportSampleIntervalMs(series), series.ScaleFactor[static_cast<std::size_t>(shown)]);
    if (series.gapFree == 1 && format.gapFreeAsOneSweep) {
      // k runs on across sweeps while j restarts: after a first sweep of 1000 rows the second
      // begins at time row 1000.
      std::int64_t k = 0;
      for (const auto& sweep : samples) {
        // Each sweep ends with its own samples here, so no zeros are inserted between sweeps.
        const std::int64_t count = std::min<std::int64_t>(rows, static_cast<std::int64_t>(sweep.size()));
        for (std::int64_t j = 0; j < count; ++j) {
          row.Time(k++);
          row.Tab();
          row.Value(sweep[static_cast<std::size_t>(j)]);
          row.EndRow();
        }
      }
      return true;
    }
    for (std::int64_t j = 0; j < rows; ++j) {
      row.Time(j);
      for (const auto& sweep : samples) {
        row.Tab();
        // A sweep that has ended is filled with zeros, so the columns of the longer ones stay in
        // place.
        row.Value(static_cast<std::size_t>(j) < sweep.size() ? sweep[static_cast<std::size_t>(j)] : 0);
      }
      row.EndRow();
    }
  } catch (const std::bad_alloc&) {
    // Drops the partial text and asks for its memory back before the alert is shown.
    text.clear();
    text.shrink_to_fit();
    host.Alert("not enough memory for the text of the channel");
    return false;
  }
  return true;
}
