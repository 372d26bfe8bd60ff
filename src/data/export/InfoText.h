#pragma once

#include <string>
#include <vector>

#include "base/HostPort.h"

class DataFile;
class QrSeries;
class Sweep;

// What "Show Info" and "Show series info" print in the message window about a data file, a series or a sweep.
class InfoText {
 public:
  // "<n> series."
  static std::string RootLine(const DataFile& file);
  // " ", the time stamp, the channels, the sweep type, the recording mode, the sweeps with the longest sweep's
  // points, the sample interval, the temperature, the bandwidth and the two user parameters.
  static std::vector<std::string> SeriesLines(const QrSeries& series);
  // " ", the time stamp, the channels and the points.
  static std::vector<std::string> SweepLines(const Sweep& sweep);
  // The one line of "Show series info" for the series at seriesIndex.
  static std::string SeriesInfoLine(const QrSeries& series, int seriesIndex);
  // As "Saturday, December 05, 2026, 18:10, 30 sec".
  static std::string TimeStampText(const SystemTime& time);
};
