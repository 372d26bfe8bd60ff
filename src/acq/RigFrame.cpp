/*
 * Fills series headers, sweep readings and the temperature from Settings() and Readings(), both
 * evaluated afresh on every call, so a change in their sources shows in the next sweep without any
 * refresh call.
 */
#include "acq/RigFrame.h"

#include <algorithm>

#include "acq/AdDaInterface.h"
#include "base/TimeStamp.h"
#include "settings/SettingsRecord.h"

const SettingsRecord& RigFrame::Settings() const {
  static const SettingsRecord defaults;
  // An unset source and a source returning null both end at the default record, so callers get a
  // usable reference either way.
  const SettingsRecord* settings = settings_ ? settings_() : nullptr;
  return settings != nullptr ? *settings : defaults;
}

RecordingReadings RigFrame::Readings() const {
  // A set source replaces everything below, the holding potential and the full scale included.
  if (readings_) return readings_();
  const SettingsRecord& settings = Settings();
  RecordingReadings readings;
  readings.holdingPotentialMv = holding_ ? holding_() : 0.0;
  readings.fullScaleVolts = adda_.GetADCVoltageRange();
  readings.fullScaleCount = adda_.GetADCRange();
  // The smaller array size bounds the loop, so neither array is overrun.
  const int channels = std::min<int>(QrSeries::kMaxChannels, SettingsRecord::kChannelDescriptors);
  for (int channel = 0; channel < channels; ++channel)
    readings.channelGain[channel] = settings.channelDescriptors[channel].LastValue();
  TakeParameterReadings(readings, settings);
  return readings;
}

void RigFrame::FillSeriesHeader(QrSeries& seriesTemplate) {
  ::FillSeriesHeader(seriesTemplate, Settings(), Readings(), CurrentUtcTime());
}

void RigFrame::FillSweepReadings(Sweep& sweep) { ::FillSweepReadings(sweep, Settings(), Readings()); }

double RigFrame::TemperatureReading() { return Readings().temperatureC; }

std::string RigFrame::AnalyseSweep(const SweepAnalysisRequest& request) {
  return analysis_ ? analysis_(request) : std::string();
}
