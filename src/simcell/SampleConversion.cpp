/*
 * Turns simulated values into 16-bit samples and low-pass filters a command trace in place.
 */
#include "simcell/SampleConversion.h"

#include "stim/StimMath.h"

std::int16_t WrapToSample(double counts) {
  const auto truncated = static_cast<std::uint32_t>(TruncateSaturated<std::int32_t>(counts));
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(truncated & 0xffffu));
}

void SmoothStimulus(std::span<double> stimulusMv, double tauUs, double dtS) {
  if (!(tauUs > 0.0) || stimulusMv.size() < 2) return;
  const double a = 1.0 / (tauUs * 1e-6 / dtS + 1.0);
  // stimulusMv[i - 1] is already smoothed when it is read, so the filter is recursive; sample 0
  // stays as given.
  for (std::size_t i = 1; i < stimulusMv.size(); ++i) stimulusMv[i] = a * stimulusMv[i] + (1.0 - a) * stimulusMv[i - 1];
}
