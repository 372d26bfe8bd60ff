/*
 * Copies settings and front panel readings into the stored data: TakeParameterReadings takes the
 * four parameter values from the settings, FillSeriesHeader writes the series header and its scale
 * factors, and FillSweepReadings completes each sweep. The parameters must be taken before the
 * series header is filled, because the header copies them from readings.
 */
#include "data/RecordingReadings.h"

#include <algorithm>
#include <cmath>

#include "settings/SettingsRecord.h"

void TakeParameterReadings(RecordingReadings& readings, const SettingsRecord& settings) {
  readings.bandwidthHz = settings.bandwidth.LastValue();
  readings.temperatureC = settings.temperature.LastValue();
  readings.userParam1 = settings.userParam1.LastValue();
  readings.userParam2 = settings.userParam2.LastValue();
}

void FillSeriesHeader(QrSeries& series, const SettingsRecord& settings, const RecordingReadings& readings,
                      const SystemTime& now) {
  series.holdingPotentialMv = readings.holdingPotentialMv;
  // The clamp keeps the loop below inside channelGain, which has kMaxChannels entries: a setting
  // of 0 gives 1 channel.
  series.NumberOfChannels = std::clamp(settings.numberOfChannels, 1, QrSeries::kMaxChannels);
  series.averagingCount = std::max(1, settings.averageCount);
  series.voltageReading = readings.voltageReading;
  series.bandwidthHz = readings.bandwidthHz;
  series.resistanceReadingOhm = readings.resistanceReadingOhm;
  series.temperatureC = readings.temperatureC;
  series.userParam1 = readings.userParam1;
  series.userParam2 = readings.userParam2;
  series.SetUserParam1Name(settings.userParam1.name);
  series.SetUserParam2Name(settings.userParam2.name);
  series.SetUserParam1Unit(settings.userParam1.unit);
  series.SetUserParam2Unit(settings.userParam2.unit);
  series.RecordingMode = settings.recordingMode;
  series.timeStamp = now;
  for (int channel = 0; channel < series.NumberOfChannels; ++channel) {
    const double gain = readings.channelGain[channel];
    if (gain == 0.0 || !std::isfinite(gain)) continue;
    // Physical units per count: with the defaults, 10 V / 32768 / 1e9 V per unit is about
    // 3.05e-13.
    series.ScaleFactor[channel] = readings.fullScaleVolts / readings.fullScaleCount / gain;
  }
}

void FillSweepReadings(Sweep& sweep, const SettingsRecord& settings, const RecordingReadings& readings) {
  sweep.numberOfChannels = std::clamp(settings.numberOfChannels, 1, Sweep::kMaxChannels);
  sweep.cmF = readings.cmF;
  sweep.rsOhm = readings.rsOhm;
  sweep.conductanceS = readings.rsOhm != 0.0 ? 1.0 / readings.rsOhm : 0.0;
  // Copied from numberOfPoints, so the sweep's point count must be final by now.
  sweep.analysedPoints = sweep.numberOfPoints;
  sweep.reservedDoubles.fill(0.0);
}
