#pragma once

#include <cstdint>
#include <span>
#include <vector>

class QrSeries;
class SettingsRecord;
class Sweep;

// What the exports of a series take from it: which sweeps, which channels, the samples a sweep holds and the
// sample interval.

// Every sweep of the series in order, or only the one at sweepIndex (none when it does not exist).
std::vector<const Sweep*> ExportSweeps(const QrSeries& series, bool wholeSeries, int sweepIndex);

// With the settings' export-all-channels flag the recorded channels 0 .. NumberOfChannels - 1 in order, else
// the active channel clamped into them.
std::vector<int> ExportChannels(const QrSeries& series, const SettingsRecord& settings);

// The recorded channel count as a usable number (1 to 16).
int RecordedChannels(const QrSeries& series);

// The samples of a channel of the sweep: its point count, or fewer where the buffer holds fewer.
std::span<const std::int16_t> SweepSamples(const Sweep& sweep, int channel);

// The sample interval of the series' stimulation in ms. A series without a stimulation, or with an interval
// that is no positive number, is taken as sampled every millisecond.
double ExportSampleIntervalMs(const QrSeries& series);
