#pragma once

#include <array>

#include "base/HostPort.h"
#include "data/QrSeries.h"

class SettingsRecord;
class Sweep;

// What the main frame knows when it fills a series header or the readings of a stored sweep: the front
// panel's readings, gains and parameters, the holding potential in force and the interface's full scale.
// Defaults are the neutral values used while no front panel is present.
struct RecordingReadings {
  double holdingPotentialMv = 0.0;
  double voltageReading = 0.0;        // input volts / voltage input scale
  double resistanceReadingOhm = 0.0;  // seal or membrane resistance
  double cmF = 0.0;
  double rsOhm = 0.0;
  // The values of the Bandwidth, Temperature, User Param 1 and User Param 2 sources.
  double bandwidthHz = 0.0;
  double temperatureC = 0.0;
  double userParam1 = 0.0;
  double userParam2 = 0.0;
  // Current gain of each recorded channel in volts per physical unit.
  std::array<double, QrSeries::kMaxChannels> channelGain = DefaultGains();
  // Full scale of the AD/DA layer: volts and integer count.
  double fullScaleVolts = 10.0;
  double fullScaleCount = 32768.0;

  static std::array<double, QrSeries::kMaxChannels> DefaultGains() {
    std::array<double, QrSeries::kMaxChannels> gains;
    gains.fill(1e9);
    return gains;
  }
};

// The parameters as the settings give them without a front panel: the last values of the Bandwidth, Temperature and
// User Param descriptors (the Default or Value field, or the last telegraph evaluation).
void TakeParameterReadings(RecordingReadings& readings, const SettingsRecord& settings);

// Fills the series template at the start of a pulsed series or gap-free recording: holding potential,
// NumberOfChannels, averaging count, the readings with the parameters, the names and units of the user parameters,
// RecordingMode, the time stamp and the scale factor of every active channel. A channel whose gain is zero or not
// finite keeps its previous factor.
void FillSeriesHeader(QrSeries& series, const SettingsRecord& settings, const RecordingReadings& readings,
                      const SystemTime& now);

// Fills a stored sweep's readings after its samples were copied: channel count, Cm, Rs, conductance (1 / Rs,
// 0 without an Rs reading), analysed points and the reserved doubles.
void FillSweepReadings(Sweep& sweep, const SettingsRecord& settings, const RecordingReadings& readings);
