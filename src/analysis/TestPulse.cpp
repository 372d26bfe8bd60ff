/*
 * Divides a pulse duration into four segments, in milliseconds and in whole samples, and builds
 * the stimulation sequence that plays them. Both factories convert the settings to milliseconds
 * before the private constructor fixes all values. MakeSequence then passes on the same segment
 * durations from which the sample counts were taken.
 */
#include "analysis/TestPulse.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "settings/SettingsRecord.h"
#include "stim/QrStimulation.h"

namespace {

int SegmentLength(double segmentMs, double sampleIntervalMs) {
  if (!(sampleIntervalMs > 0.0)) return 0;
  // The stimulation's own count: the duration over the interval, truncated.
  const double points = segmentMs / sampleIntervalMs;
  if (!(points >= 0.0)) return 0;
  // Limiting each segment to a quarter of the int range keeps the sum in Points() from
  // overflowing. An infinite quotient also becomes 0 here.
  return points < std::numeric_limits<int>::max() / TestPulse::kSegments ? static_cast<int>(points) : 0;
}

}  // namespace

TestPulse::TestPulse(bool bipolar, double amplitudeMv, double sampleIntervalMs, double durationMs)
    : bipolar_(bipolar),
      amplitudeMv_(amplitudeMv),
      sampleIntervalMs_(sampleIntervalMs),
      durationMs_(std::max(std::isfinite(durationMs) ? durationMs : 0.0, kShortestIntervals * sampleIntervalMs)) {
  const double d = durationMs_;
  // At 0.5 ms per sample a requested 1 ms has been raised to 6 ms, which gives 3 samples in each
  // bipolar segment, or 4, 2, 2 and 4 in the unipolar ones.
  segmentMs_ = bipolar_ ? std::array<double, kSegments>{d / 4, d / 4, d / 4, d / 4}
                        : std::array<double, kSegments>{d / 3, d / 6, d / 6, d / 3};
  for (int i = 0; i < kSegments; ++i) lengths_[i] = SegmentLength(segmentMs_[i], sampleIntervalMs_);
}

TestPulse TestPulse::FromSettings(const SettingsRecord& settings) {
  return TestPulse(settings.testPulseSingle == 0, settings.testPulseAmplitudeMv,
                   settings.testPulseSampleTimeUs / 1000.0, settings.testPulseDurationMs);
}

TestPulse TestPulse::ZapFromSettings(const SettingsRecord& settings) {
  return TestPulse(false, settings.zapAmplitudeMv, settings.testPulseSampleTimeUs / 1000.0,
                   settings.zapDurationS * 1000.0);
}

int TestPulse::Points() const { return lengths_[0] + lengths_[1] + lengths_[2] + lengths_[3]; }

std::unique_ptr<QrStimulation> TestPulse::MakeSequence(const std::string& name, int sweeps, Chaining chaining) const {
  auto sequence = std::make_unique<QrStimulation>();
  sequence->name = name;
  sequence->sampleIntervalMs = sampleIntervalMs_;
  sequence->numberOfSweeps = std::max(sweeps, 1);
  sequence->numberOfRepeats = 1;
  sequence->linkedSequence = chaining == Chaining::Forever ? name : "NIL";
  sequence->writeEnable = 0;
  sequence->absoluteVoltages = 0;
  // The two middle unipolar segments get the same level, so they form one plateau of a third of
  // the duration.
  const std::array<double, kSegments> levels =
      bipolar_ ? std::array<double, kSegments>{0.0, amplitudeMv_, -amplitudeMv_, 0.0}
               : std::array<double, kSegments>{0.0, amplitudeMv_, amplitudeMv_, 0.0};
  for (int i = 0; i < kSegments; ++i) {
    QrStimSegment* segment = sequence->AppendSegment();
    segment->segmentClass = QrStimSegment::kConstant;
    segment->atHolding = (i == 0 || i == kSegments - 1) ? 1 : 0;
    segment->voltageMv = levels[i];
    segment->durationMs = segmentMs_[i];
  }
  return sequence;
}
