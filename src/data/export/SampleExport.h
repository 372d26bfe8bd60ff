#pragma once

#include <cstdio>
#include <span>

class QrSeries;
class SettingsRecord;
class Sweep;

// The exports of recorded samples into a file: the nine kinds of the "Export" dialog and the writers of
// kinds 0 to 7 (text columns, raw 16-bit samples, 8-byte reals); kind 8 is the ABF export. A physical value
// is raw sample x the channel's ScaleFactor x the kind's multiplier.
class SampleExport {
 public:
  enum class Writer { kTextColumns, kRawSamples, kDoubleSamples, kAbf };
  struct Kind {
    const char* optionText;  // the dialog's radio button
    Writer writer;
    bool timeInSeconds;  // text columns: times in s, else in ms
    double multiplier;
  };
  enum class Result {
    kWritten,
    kNoSweep,      // the range holds no sweep
    kWriteFailed,  // the file could not be written
  };

  static constexpr int kKinds = 9;
  static constexpr int kAbfKind = 8;

  // Kinds 0 .. kKinds - 1; any other number is kind 0.
  static const Kind& KindOf(int kind);

  // Kind 0..7 of series: all its sweeps (wholeSeries) or sweep sweepIndex, the channels the settings choose,
  // into an open file.
  static Result Write(int kind, const QrSeries& series, const SettingsRecord& settings, bool wholeSeries,
                      int sweepIndex, std::FILE* stream);

  // Kinds 0..3: one row per point of the longest sweep: the time, then per sweep and channel the value (0
  // where a sweep is shorter), each in the general format with 5 digits and two blanks; rows end in CR LF.
  static bool WriteTextColumns(const QrSeries& series, std::span<const Sweep* const> sweeps,
                               std::span<const int> channels, bool timeInSeconds, double multiplier, std::FILE* stream);
  // Kind 4: per sweep and channel the samples as recorded, signed 16-bit little-endian, nothing else.
  static bool WriteRawSamples(std::span<const Sweep* const> sweeps, std::span<const int> channels, std::FILE* stream);
  // Kinds 5..7: the same order as kind 4, each value an 8-byte little-endian real.
  static bool WriteDoubleSamples(const QrSeries& series, std::span<const Sweep* const> sweeps,
                                 std::span<const int> channels, double multiplier, std::FILE* stream);
};
