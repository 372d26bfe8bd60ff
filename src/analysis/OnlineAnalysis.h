#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "acq/PulsedSeriesFrame.h"
#include "analysis/OnlineAnalysisData.h"

class HostPort;
class SettingsRecord;

// The online analysis: every pulsed sweep, gap-free chunk and stored sweep shown is reduced to its x value (the
// relevant segment's voltage or duration, the index, the time, the temperature) and its y values (mean, minimum,
// maximum, ratio, integral, temperature, capacitance), stored for the plot and summed up in one line for the
// message window. Runs on the recording thread for recordings and on the user-interface thread for stored series.
class OnlineAnalysis {
 public:
  using SettingsSource = std::function<const SettingsRecord*()>;

  OnlineAnalysis(HostPort& host, SettingsSource settings);
  OnlineAnalysis(const OnlineAnalysis&) = delete;
  OnlineAnalysis& operator=(const OnlineAnalysis&) = delete;

  // The summary line of the sweep (or chunk) after its values are stored; empty when nothing was analysed.
  std::string AnalyseSweep(const SweepAnalysisRequest& request);
  // One chunk of a gap-free recording: points interleaved samples of each of the channels.
  std::string AnalyseGapFreeChunk(int chunkIndex, const SystemTime& chunkStart, int points, int channels,
                                  const std::int16_t* interleaved, double activeChannelScale, double holdingMv,
                                  double sampleIntervalS, double temperature);

  OnlineAnalysisData& Data() { return data_; }
  const OnlineAnalysisData& Data() const { return data_; }
  // The x and y arrays the settings choose.
  OnlineAnalysisData::PlotArrays SelectPlotArrays() const;
  // One line per analysed sweep, x and y with 10 significant digits separated by a tab, ended by CR LF; y
  // multiplied by the scale where it is held raw.
  std::string ValuesText() const;
  // ValuesText as plain text on the clipboard.
  void CopyValuesToClipboard();

  // Called after every analysed sweep, on the thread that analysed it.
  void SetChangeListener(std::function<void()> listener);
  // Whether a recording other than a seal test runs (the settings dialogs are refused then); unset, none runs.
  void SetRecordingQuery(std::function<bool()> query) { recording_ = std::move(query); }
  bool SettingsEditable() const { return !recording_ || !recording_(); }

 private:
  const SettingsRecord& Settings() const;
  void Changed();

  HostPort& host_;
  SettingsSource settings_;
  OnlineAnalysisData data_;
  std::function<bool()> recording_;
  std::mutex listenerLock_;
  std::function<void()> listener_;
};
