/*
 * Selects what an export reads from a series: its sweeps, its channels, the samples and the time
 * between them. The sweeps and samples come back as pointers and spans into the series, without a
 * copy, so the series must outlive them and keep its buffers unchanged.
 */
#include "data/export/ExportRange.h"

#include <algorithm>
#include <cmath>

#include "data/QrSeries.h"
#include "data/Sweep.h"
#include "settings/SettingsRecord.h"
#include "stim/QrStimulation.h"

namespace {
constexpr double kIntervalWithoutStimulationMs = 1.0;
}  // namespace

std::vector<const Sweep*> ExportSweeps(const QrSeries& series, bool wholeSeries, int sweepIndex) {
  std::vector<const Sweep*> sweeps;
  if (!wholeSeries) {
    if (const Sweep* sweep = sweepIndex >= 0 ? series.SweepAt(sweepIndex) : nullptr) sweeps.push_back(sweep);
    return sweeps;
  }
  for (const Sweep* sweep = series.sweeps.get(); sweep != nullptr; sweep = sweep->Next()) sweeps.push_back(sweep);
  return sweeps;
}

// The lower bound of 1 keeps "recorded - 1" in ExportChannels from falling below 0, which
// std::clamp does not allow as an upper bound.
int RecordedChannels(const QrSeries& series) { return std::clamp(series.NumberOfChannels, 1, QrSeries::kMaxChannels); }

std::vector<int> ExportChannels(const QrSeries& series, const SettingsRecord& settings) {
  const int recorded = RecordedChannels(series);
  // With two recorded channels an active channel of 5 becomes channel 1.
  if (settings.exportAllChannels == 0) return {std::clamp(settings.activeChannel, 0, recorded - 1)};
  std::vector<int> channels(static_cast<std::size_t>(recorded));
  for (int c = 0; c < recorded; ++c) channels[static_cast<std::size_t>(c)] = c;
  return channels;
}

std::span<const std::int16_t> SweepSamples(const Sweep& sweep, int channel) {
  const auto& buffer = sweep.data[static_cast<std::size_t>(channel)];
  // A negative count has to become 0 before the cast, or it would turn into a huge unsigned
  // number.
  const auto points = static_cast<std::size_t>(std::max(sweep.numberOfPoints, 0));
  return {buffer.data(), std::min(points, buffer.size())};
}

double ExportSampleIntervalMs(const QrSeries& series) {
  if (!series.stimulation) return kIntervalWithoutStimulationMs;
  const double interval = series.stimulation->sampleIntervalMs;
  // A damaged interval would make every time a division by zero or a NaN.
  return std::isfinite(interval) && interval > 0.0 ? interval : kIntervalWithoutStimulationMs;
}
