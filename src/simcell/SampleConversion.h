#pragma once

#include <cstdint>
#include <span>

// The simulated cell's conversions between the model's values and interface samples.

// A value in ADC counts as a 16-bit sample: truncated toward zero to 32 bits, of which the low 16 bits are
// kept, so values beyond the 16-bit range wrap around as a real converter's register would (40000.7 gives
// -25536). Values beyond the 32-bit range count as its ends; NaN gives 0.
std::int16_t WrapToSample(double counts);

// First-order smoothing of the command voltage in place, time constant tauUs at the sample interval dtS:
// with a = 1 / (tau / dt + 1), s[i] = a s[i] + (1 - a) s[i - 1] for i >= 1. Nothing changes for tau <= 0.
void SmoothStimulus(std::span<double> stimulusMv, double tauUs, double dtS);
