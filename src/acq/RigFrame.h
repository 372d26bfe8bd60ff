#pragma once

#include <functional>
#include <string>

#include "acq/PulsedSeriesFrame.h"
#include "data/RecordingReadings.h"

class AdDaInterface;
class SettingsRecord;

// The main frame's side of a series as every recording program has it: the holding potential from its source,
// and the one rule that fills series headers and sweep readings, from the settings' descriptors and the
// interface's full scale. A front panel replaces the readings with its own through SetReadingsSource; the online
// analysis of every sweep and gap-free chunk is plugged in through SetSweepAnalysis.
class RigFrame : public PulsedSeriesFrame {
 public:
  using SettingsSource = std::function<const SettingsRecord*()>;
  // Summary line of the online analysis of one sweep or chunk; empty for none. Runs on the recording thread.
  using SweepAnalysis = std::function<std::string(const SweepAnalysisRequest& request)>;

  RigFrame(SettingsSource settings, AdDaInterface& adda) : settings_(std::move(settings)), adda_(adda) {}

  void SetHoldingSource(std::function<double()> holding) { holding_ = std::move(holding); }
  // Readings in place of the descriptors' values (the front panel's); unset, the descriptors give them.
  void SetReadingsSource(std::function<RecordingReadings()> readings) { readings_ = std::move(readings); }
  // Set and cleared only while no recording runs; unset, no sweep is analysed.
  void SetSweepAnalysis(SweepAnalysis analysis) { analysis_ = std::move(analysis); }
  // What the acquisition threads poll before every sweep (the digital-input triggers); unset, nothing.
  void SetDigitalInputPoll(std::function<void()> poll) { digitalInputPoll_ = std::move(poll); }
  // The motor controller's position (any thread may call it); unset, 0. Set and cleared while no recording runs.
  void SetMotorPositionSource(std::function<float()> position) { motorPosition_ = std::move(position); }

  // What the series header and the sweep readings are filled with now.
  RecordingReadings Readings() const;

  double HoldingPotentialMv() override { return holding_ ? holding_() : 0.0; }
  void FillSeriesHeader(QrSeries& seriesTemplate) override;
  void FillSweepReadings(Sweep& sweep) override;
  double TemperatureReading() override;
  std::string AnalyseSweep(const SweepAnalysisRequest& request) override;
  float MotorPosition() override { return motorPosition_ ? motorPosition_() : 0.0f; }
  void PollDigitalInputs() override {
    if (digitalInputPoll_) digitalInputPoll_();
  }

 private:
  const SettingsRecord& Settings() const;

  SettingsSource settings_;
  AdDaInterface& adda_;
  std::function<double()> holding_;
  std::function<RecordingReadings()> readings_;
  SweepAnalysis analysis_;
  std::function<void()> digitalInputPoll_;
  std::function<float()> motorPosition_;
};
