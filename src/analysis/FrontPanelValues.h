#pragma once

#include <array>

// What the front panel shows, in SI units unless a name says otherwise.
struct FrontPanelValues {
  static constexpr int kGainChannels = 4;

  double voltageReading = 0.0;  // voltage input / voltage input scale, rounded to 4 decimals
  double currentA = 0.0;        // holding current
  double resistanceOhm = 0.0;
  double noiseA = 0.0;                                          // standard deviation of the last test pulse's baseline
  std::array<double, kGainChannels> gains{1e9, 1.0, 1.0, 1.0};  // volts per unit
  double bandwidthHz = 1.0;
  double temperatureC = 1.0;
  double userParam1 = 1.0;
  double userParam2 = 1.0;
  double rsOhm = 0.0;
  double cmF = 0.0;
  double referenceRMOhm = 0.0;    // captured shortly after the seal test starts, for the tone
  double fitRatePerSample = 0.0;  // of the last extrapolation
  double toneHz = 0.0;            // last frequency handed to the tone output
};
