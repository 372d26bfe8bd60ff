/*
 * Generates a sine by advancing a phase per sample.
 */
#include "hw/alsa/SineToneGenerator.h"

#include <cmath>
#include <numbers>

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
}

double SineToneGenerator::Clamp(double hz) {
  // The negated comparison also catches NaN.
  if (!(hz >= kMinHz)) return kMinHz;
  return hz > kMaxHz ? kMaxHz : hz;
}

SineToneGenerator::SineToneGenerator(double hz) { Tune(hz); }

void SineToneGenerator::Tune(double hz) {
  hz_ = Clamp(hz);
  increment_ = kTwoPi * hz_ / kSampleRate;
}

void SineToneGenerator::Fill(std::span<std::int16_t> samples) {
  for (std::int16_t& sample : samples) {
    sample = static_cast<std::int16_t>(std::sin(phase_) * kAmplitude);
    phase_ += increment_;
    // The step is at most 2 pi, at 44100 Hz, so one subtraction keeps the phase in range.
    if (phase_ > kTwoPi) phase_ -= kTwoPi;
  }
}
