/*
 * Turns the properties of a data file, a series or a sweep into readable text and changes none of
 * them. Series and sweeps share the helpers for the time stamp and the channel count. Real numbers
 * go through one general format, with fewer digits in the list of lines than in the single series
 * line.
 */
#include "data/export/InfoText.h"

#include <algorithm>
#include <cstdio>

#include "base/NumberFormat.h"
#include "data/DataFile.h"
#include "data/QrSeries.h"
#include "data/RecordingMode.h"
#include "data/Sweep.h"
#include "stim/QrStimulation.h"

namespace {

constexpr int kInfoDigits = 5;
constexpr int kSeriesInfoDigits = 7;

std::string Real(double value, int digits) { return FormatGeneral(value, digits); }

// The singular covers 0 as well as 1: "0 channel", "1 channel", "2 channels".
std::string ChannelsLine(int channels) { return std::to_string(channels) + (channels < 2 ? " channel" : " channels"); }

// Walks the whole sweep list, since the sweeps of a series may differ in length. A series without
// sweeps gives 0.
int LongestSweep(const QrSeries& series) {
  int longest = 0;
  for (const Sweep* sweep = series.sweeps.get(); sweep != nullptr; sweep = sweep->Next())
    longest = std::max(longest, sweep->numberOfPoints);
  return longest;
}

}  // namespace

std::string InfoText::TimeStampText(const SystemTime& time) {
  // Days count from 0 (Sunday) and months from 1, so only the month is shifted by one when its
  // name is looked up.
  static const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
  // A damaged file may hold any number in these fields.
  const char* day = time.dayOfWeek >= 0 && time.dayOfWeek < 7 ? kDays[time.dayOfWeek] : "?";
  const char* month = time.month >= 1 && time.month <= 12 ? kMonths[time.month - 1] : "?";
  char text[96];
  // snprintf stops at the buffer's size, so odd numbers in the remaining fields can shorten the
  // text but not overrun it. Day, hour, minute and second are padded to two digits: minute 5
  // prints as "05".
  std::snprintf(text, sizeof text, "%s, %s %02d, %d, %02d:%02d, %02d sec", day, month, time.day, time.year, time.hour,
                time.minute, time.second);
  return text;
}

std::string InfoText::RootLine(const DataFile& file) { return std::to_string(file.SeriesCount()) + " series."; }

// Yields eleven lines whatever the series holds: without a stimulation the interval line says
// "unknown" instead of being left out.
std::vector<std::string> InfoText::SeriesLines(const QrSeries& series) {
  const int sweeps = series.SweepCount();
  std::vector<std::string> lines = {
      " ",
      TimeStampText(series.timeStamp),
      ChannelsLine(series.NumberOfChannels),
      series.gapFree == 1 ? "Sweep Type: gap-free" : "Sweep Type: pulsed",
      std::string("Recording mode: ") + RecordingModeName(series.RecordingMode),
      std::to_string(sweeps) + (sweeps < 2 ? " sweep." : " sweeps.") +
          " Max. number of data points: " + std::to_string(LongestSweep(series)) + ". ",
      series.stimulation ? "Sample interval: " + Real(series.stimulation->sampleIntervalMs, kInfoDigits) + " ms. "
                         : std::string("Sample interval: unknown. "),
      "Temperature: " + Real(series.temperatureC, kInfoDigits) + " deg. C. ",
      "Bandwidth: " + Real(series.bandwidthHz, kInfoDigits) + " Hz. ",
      "UserParam1: " + Real(series.userParam1, kInfoDigits),
      "UserParam2: " + Real(series.userParam2, kInfoDigits),
  };
  return lines;
}

std::vector<std::string> InfoText::SweepLines(const Sweep& sweep) {
  return {" ", TimeStampText(sweep.timeStamp), ChannelsLine(sweep.numberOfChannels),
          "Number of data points: " + std::to_string(sweep.numberOfPoints) + ". "};
}

std::string InfoText::SeriesInfoLine(const QrSeries& series, int seriesIndex) {
  std::string line = "Series " + std::to_string(seriesIndex + 1) + "; " + " " +
                     RecordingModeName(series.RecordingMode) + "; " + std::to_string(series.SweepCount()) + " sweeps; ";
  // Cm and Rs are kept per sweep, and the first sweep's values stand for the series. Without
  // sweeps there is nothing to read, and both entries are left out.
  if (const Sweep* first = series.sweeps.get()) {
    line += "Cm = " + Real(first->cmF, kSeriesInfoDigits) + " F; ";
    line += "Rs = " + Real(first->rsOhm, kSeriesInfoDigits) + " Ohm; ";
  }
  const SystemTime& time = series.timeStamp;
  line += "Filter = " + Real(series.bandwidthHz, kSeriesInfoDigits) + " Hz; ";
  line += "Temperature = " + Real(series.temperatureC, kSeriesInfoDigits) + " deg";
  line += "; Time = " + std::to_string(time.hour) + ":" + std::to_string(time.minute) + ":" +
          std::to_string(time.second) + "." + std::to_string(time.milliseconds) + "; ";
  // The micro sign is spelled as its two UTF-8 bytes. The second escape ends at the "M" because
  // that is no hex digit; a letter from A to F in its place would be read as part of the escape.
  line += " Dist. in \xC2\xB5M " + Real(series.motorPositionUm, kSeriesInfoDigits);
  return line;
}
