#pragma once

#include <string>

class HostPort;
class QrSeries;
class SettingsRecord;

// The text of one channel of a series as the clipboard copy and the main view's numbers show it: per row a
// time and, tab-separated, the values of the sweeps, in the time and number format of "Format for data
// export"; rows end in CR LF.
class ChannelText {
 public:
  enum TimeFormat { kIndex = 0, kSeconds = 1, kMilliseconds = 2, kMicroseconds = 3 };
  enum DataFormat { kRaw = 0, kFullScale = 1, kMicro = 2, kNano = 3, kPico = 4 };
  struct Format {
    int time = kSeconds;
    int data = kFullScale;
    bool gapFreeAsOneSweep = false;
  };

  static Format FormatOf(const SettingsRecord& settings);

  // The text of sweep sweepIndex (-1: every sweep) of series for channel, replacing text. The rows are the
  // longest sweep of the stimulation (no more than the longest sweep recorded); a gap-free series shown as one
  // sweep has its sweeps' rows one after the other with a running row number. False when the series has no
  // such sweep, or its stimulation's sweep length cannot be worked out or the text does not fit into memory
  // (an alert has been shown).
  static bool Build(const QrSeries& series, int sweepIndex, int channel, const Format& format, HostPort& host,
                    std::string& text);
};
