/*
 * Derives Rs, Rm and Cm from the sine segment of one sweep. AnalyseSweep picks the segment,
 * converts its settings to SI units and hands its samples to Analyse, which keeps whole periods
 * only, removes the mean, correlates the rest with a cosine and a sine and solves for the
 * elements. Problems come back as flags and text in the result, and the values concerned stay 0.
 */
#include "analysis/CapacitanceAnalysis.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "base/HostPort.h"
#include "settings/SettingsRecord.h"
#include "stim/QrStimSegment.h"
#include "stim/QrStimulation.h"

namespace CapacitanceAnalysis {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
constexpr double kSmallestDcVolts = 1e-6;

// trunc for the sample counts; values beyond the range of a sweep count as none.
long long TruncatedCount(double value) {
  // Written as a negated comparison so that NaN is caught too; the bound also keeps the cast
  // within long long.
  if (!(std::fabs(value) < 9e15)) return 0;
  return static_cast<long long>(std::trunc(value));
}

// A divisor of zero (or a result that is no number) gives 0, and the element is named in the result.
double Quotient(double numerator, double divisor, const char* element, std::string& zeroDivisors) {
  const double value = divisor != 0.0 ? numerator / divisor : 0.0;
  if (divisor != 0.0 && std::isfinite(value)) return value;
  zeroDivisors += (zeroDivisors.empty() ? "" : ", ") + std::string(element);
  return 0.0;
}

}  // namespace

Admittance CompensationAdmittance(double frequencyHz, bool used, double rsMOhm, double cmPf) {
  if (!used) return {};
  const double omega = kTwoPi * frequencyHz;
  // MOhm times pF is 1e-6 s: 10 MOhm and 20 pF give 0.2 ms.
  const double tau = rsMOhm * cmPf * 1e-6;
  const double omegaTau = omega * tau;
  Admittance admittance;
  // Admittance of a resistor and a capacitor in series; its real part is omegaTau times the
  // imaginary one.
  admittance.b = omega * cmPf * 1e-12 / (1.0 + omegaTau * omegaTau);
  admittance.g = omegaTau * admittance.b;
  return admittance;
}

long long SkippedSamples(int cyclesToSkip, double frequencyHz, double sampleIntervalS) {
  // The value is cycles per sample: 125 Hz at 1 ms gives 0.125, so 2 cycles to skip are 16
  // samples.
  const double perCycle = frequencyHz * sampleIntervalS;
  if (!(perCycle > 0.0)) return 0;
  return std::max(0LL, TruncatedCount(cyclesToSkip / perCycle));
}

long long AnalysedPoints(long long samples, long long skipped, double frequencyHz, double sampleIntervalS) {
  const double perCycle = frequencyHz * sampleIntervalS;
  if (!(perCycle > 0.0)) return 0;
  const long long usable = samples - skipped;
  // With 100 samples, 16 skipped and 0.125 cycles per sample, 84 samples hold 10.5 cycles; 10 are
  // kept, which is 80 points. More skipped than present gives a count of zero or less, which
  // Analyse rejects.
  const long long cycles = TruncatedCount(usable * perCycle);
  return TruncatedCount(cycles / perCycle);
}

Result Analyse(const ChannelSamples& samples, long long count, const Parameters& p) {
  Result result;
  const double perCycle = p.frequencyHz * p.sampleIntervalS;
  const long long skipped = SkippedSamples(p.cyclesToSkip, p.frequencyHz, p.sampleIntervalS);
  const long long analysed = AnalysedPoints(count, skipped, p.frequencyHz, p.sampleIntervalS);
  const long long cycles = TruncatedCount((count - skipped) * perCycle);
  if (analysed <= 0 || cycles <= 0 || skipped + analysed > count) {
    result.tooFewPoints = true;
    return result;
  }

  double sum = 0.0;
  for (long long i = 0; i < analysed; ++i) sum += samples[skipped + i];
  // Over whole periods the sine averages out, so the mean is the steady current alone.
  const double mean = sum / static_cast<double>(analysed);
  const double step = kTwoPi * perCycle;
  double inPhase = 0.0;
  double quadrature = 0.0;
  for (long long i = 0; i < analysed; ++i) {
    const double d = samples[skipped + i] - mean;
    const double angle = static_cast<double>(i) * step + p.phaseRad;
    // phaseRad includes pi / 2, so at a zero offset -cos becomes the sine and sin the cosine of
    // the stimulus angle.
    inPhase -= std::cos(angle) * d;
    quadrature += std::sin(angle) * d;
  }

  std::string& zero = result.zeroDivisors;
  // A level within 1 uV of zero, of either sign, becomes +1 uV to keep gdc finite.
  const double dcVolts = std::fabs(p.dcVolts) < kSmallestDcVolts ? kSmallestDcVolts : p.dcVolts;
  const double gdc = p.ampsPerCount * mean / dcVolts;
  // Scales the correlation sums to siemens: twice the sum over the number of points, divided by
  // the amplitude. All three elements depend on it, so a zero divisor here ends the analysis.
  const double g = Quotient(p.sampleIntervalS * 2.0 * p.ampsPerCount * p.frequencyHz,
                            p.amplitudeVolts * static_cast<double>(cycles), "Rs, Rm, Cm", zero);
  if (!zero.empty()) return result;
  // The compensated part is added back before solving, since the elements follow from the whole
  // admittance.
  const double a = g * inPhase + p.compensation.g;
  const double b = g * quadrature + p.compensation.b;
  const double h = a * a + b * b - gdc * a;
  const double t = (a - gdc) * (a - gdc) + b * b;
  // Each element is guarded separately: with gdc at 0 only Rm has a zero divisor, while Rs and Cm
  // can still be valid.
  result.rsOhm = Quotient(a - gdc, h, "Rs", zero);
  result.cmF = Quotient(h * h, t * b * kTwoPi * p.frequencyHz, "Cm", zero);
  result.rmOhm = Quotient(t, gdc * h, "Rm", zero);
  return result;
}

SweepOutcome AnalyseSweep(const QrStimulation& sequence, int sweepIndex, double holdingMv,
                          const ChannelSamples& samples, int points, double ampsPerCount,
                          const SettingsRecord& settings, HostPort& host) {
  SweepOutcome outcome;
  const int segments = sequence.NumberOfSegments();
  if (segments == 0) return outcome;
  // Summed in 64 bits so that a large offset cannot overflow before the range check.
  long long index = static_cast<long long>(sequence.relevantYSegment) + settings.ySegmentOffset;
  std::string note;
  if (index < 0) {
    note = kSegmentBelowZero;
    index = 0;
  } else if (index >= segments) {
    note = kSegmentBeyondLast;
    index = segments - 1;
  }
  const QrStimSegment& segment = *sequence.SegmentAt(static_cast<int>(index));
  // Returns before the note is copied, so a corrected index is reported only for a sine.
  if (!segment.IsSine()) return outcome;
  outcome.note = note;

  // The segment calls get the sweep number counted from 1.
  const int k = sweepIndex + 1;
  const auto range = sequence.SegmentRange(static_cast<int>(index), k, 0, host);
  if (!range) return outcome;
  // The segment's samples without its last one, as far as the sweep holds them.
  const int first = std::clamp(range->first, 0, points);
  const int end = std::clamp(range->last, first, points);

  Parameters parameters;
  parameters.frequencyHz = segment.tFactor;
  parameters.sampleIntervalS = sequence.sampleIntervalMs / 1000.0;
  parameters.ampsPerCount = ampsPerCount;
  parameters.dcVolts = segment.GetVoltage(k, holdingMv, sequence.absoluteVoltages != 0, host) / 1000.0;
  parameters.amplitudeVolts = segment.vFactor / 1000.0;
  parameters.phaseRad = settings.offsetPhi + std::numbers::pi / 2.0;
  parameters.cyclesToSkip = settings.cyclesToSkip;
  parameters.compensation = CompensationAdmittance(parameters.frequencyHz, settings.rsCmCompensationUsed != 0,
                                                   settings.compensatedRsMOhm, settings.compensatedCmPf);
  ChannelSamples segmentSamples = samples;
  // Moves point 0 to the segment's start; the stride makes this right for both layouts.
  segmentSamples.first += static_cast<std::ptrdiff_t>(first) * samples.stride;
  outcome.values = Analyse(segmentSamples, end - first, parameters);
  // Also set when too few points were found, so readers of the values must check tooFewPoints.
  outcome.analysed = true;
  if (outcome.values.tooFewPoints) host.Alert(kTooFewPoints);
  if (!outcome.values.zeroDivisors.empty())
    outcome.note += " ERROR IN CAPACITY ANALYSIS: zero divisor, " + outcome.values.zeroDivisors + " stored as 0 ";
  return outcome;
}

}  // namespace CapacitanceAnalysis
