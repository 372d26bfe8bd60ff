#pragma once

#include "acq/PulsedSeriesFrame.h"
#include "data/RecordingReadings.h"

class SettingsRecord;

// The main frame as the headless program has it: a fixed holding potential, the gains of the recorded
// channels from their descriptors' stored values (no amplifier telegraphs to read), and the interface's
// full scale.
class ToolFrame : public PulsedSeriesFrame {
 public:
  ToolFrame(const SettingsRecord& settings, double holdingMv, double fullScaleVolts, double fullScaleCount);

  double HoldingPotentialMv() override { return readings_.holdingPotentialMv; }
  void FillSeriesHeader(QrSeries& seriesTemplate) override;
  void FillSweepReadings(Sweep& sweep) override;

 private:
  const SettingsRecord& settings_;
  RecordingReadings readings_;
};
