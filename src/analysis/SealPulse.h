#pragma once

#include <cstdint>
#include <optional>
#include <span>

class TestPulse;

// The evaluation of one recorded test pulse from the raw samples of channel 0 (the counts of the current
// input), in counts; the front panel scales the results with the amperes per count.
namespace SealPulse {

// The mean of count samples from first, truncated toward zero; 0 for no samples. Samples beyond the buffer do not
// count.
int MeanOf(std::span<const std::int16_t> samples, long long first, long long count);

struct Plateaus {
  double baseline;    // counts
  double resistance;  // amplitude in mV per count of current step: R_raw
};

// Baseline and resistance from the second halves of the segments, each without its last sample. Bipolar: the
// two plateaus, resistance 2 x amplitude / (P1 - P2), or 1e9 when they are equal. Unipolar: the baseline before
// and after the pulse, resistance amplitude / (P - baseline), or 1e9 when the plateau equals the baseline.
Plateaus MeasurePlateaus(std::span<const std::int16_t> samples, const TestPulse& pulse);

// Standard deviation of the samples of segment 1, in counts.
double BaselineNoise(std::span<const std::int16_t> samples, const TestPulse& pulse);

// Series resistance and membrane capacitance from the capacitive transient at the start of segment 2.
struct RsCm {
  double rsOhm;
  double cmF;
};

// ampsPerCount converts counts to amperes; sign is -1 in the inside-out and on-cell modes, else 1.
struct Scaling {
  double ampsPerCount;
  double sign;
};

// The simple method: the peak of the transient above the steady state of the second half of segment 2 gives Rs,
// the charge under the transient in its first half gives Cm. Without a transient or an amplitude a value is
// infinite or not a number; the caller keeps what it had then.
RsCm SimpleRsCm(std::span<const std::int16_t> samples, const TestPulse& pulse, const Scaling& scaling);

// The extrapolation method: A exp(-rate t) + C fitted to the transient after skipping the first
// min(trunc(t0 / sample interval), (L1 + L2) / 4) samples (t0 = 1 / bandwidth, or 0.0002 s below 1 Hz), the rate
// minimised from 1 / (Rs Cm) of the simple method in 50 residual evaluations, and the fit extrapolated back by half
// the skipped samples gives I0 and so Rs. Nothing when it gives no finite Rs.
struct Extrapolation {
  double rsOhm;
  double ratePerSample;
};
std::optional<Extrapolation> ExtrapolatedRs(std::span<const std::int16_t> samples, const TestPulse& pulse,
                                            const Scaling& scaling, const RsCm& simple, double bandwidthHz);

// The number of residual evaluations of the rate minimisation.
inline constexpr int kRateEvaluations = 50;

}  // namespace SealPulse
