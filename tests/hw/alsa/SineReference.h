#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <span>

#include "hw/alsa/SineToneGenerator.h"

// How far samples stray from the ideal sine of hz that has startPhase at their first sample (in counts; the
// truncation may differ by one where the ideal value sits on an integer).
inline int Deviation(std::span<const std::int16_t> samples, double hz, double startPhase = 0.0) {
  int worst = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double phase =
        startPhase + 2.0 * std::numbers::pi * hz * static_cast<double>(i) / SineToneGenerator::kSampleRate;
    const int ideal = static_cast<int>(std::sin(phase) * SineToneGenerator::kAmplitude);
    worst = std::max(worst, std::abs(samples[i] - ideal));
  }
  return worst;
}

// The phase a sine of hz reaches after samples samples from phase 0.
inline double PhaseAfter(std::size_t samples, double hz) {
  return 2.0 * std::numbers::pi * hz * static_cast<double>(samples) / SineToneGenerator::kSampleRate;
}
