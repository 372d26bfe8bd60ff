/*
 * Computes the level and duration a segment has in sweep k, the span of its levels over several
 * sweeps, and whether it changes between sweeps at all. Level and duration follow the same
 * precedence: a non-zero additive step wins, and the multiplicative factor counts only without
 * one. Sine segments keep amplitude and frequency in the factor fields, so their level and
 * duration are not scaled by them, while wave segments take both from their stored points.
 */
#include "stim/QrStimSegment.h"

#include <algorithm>
#include <cmath>

#include "base/HostPort.h"
#include "stim/StimMath.h"

void QrStimSegment::Reset() {
  // A fresh segment restores the defaults but has no owner, so the pointer is saved across the
  // assignment.
  QrStimulation* const keptOwner = owner;
  *this = QrStimSegment();
  owner = keptOwner;
}

double QrStimSegment::GetVoltage(int k, double vHoldMv, bool absolute, HostPort& host) const {
  const double base = absolute ? 0.0 : vHoldMv;
  if (IsWave()) return wavePoints.empty() ? vHoldMv : wavePoints.front();
  if (k < 1) {
    host.Alert("ITERATION < 1 IN QrStimSegment::GetVoltage: ERROR");
    return 0.0;
  }
  // With voltageMv 100, deltaVMv -20 and base 0, sweep 3 gives 100 + 2 * -20 = 60 mV.
  if (k > 1 && deltaVMv != 0.0) {
    const double step = (k - 1) * deltaVMv;
    return atHolding ? vHoldMv + step : base + voltageMv + step;
  }
  if (k > 1 && !IsSine() && vFactor != 1.0) {
    const double growth = IntegerPower(vFactor, k - 1);
    return atHolding ? vHoldMv * growth : voltageMv * growth + base;
  }
  return atHolding ? vHoldMv : base + voltageMv;
}

double QrStimSegment::Time(int k, double sampleIntervalMs, HostPort& host) const {
  if (IsWave()) return WavePointCount() * sampleIntervalMs;
  if (k < 1) {
    host.Alert("ITERATION < 1 IN QrStimSegment::Time: ERROR");
    return 0.0;
  }
  if (k == 1) return durationMs;
  if (deltaTMs != 0.0) return durationMs + (k - 1) * deltaTMs;
  if (IsSine() || tFactor == 1.0) return durationMs;
  return durationMs * IntegerPower(tFactor, k - 1);
}

void QrStimSegment::UpdateWaveDuration(double sampleIntervalMs) {
  if (IsWave()) durationMs = WavePointCount() * sampleIntervalMs;
}

QrStimSegment::VoltageBounds QrStimSegment::MinMaxVolt(int sweeps, double vHoldMv, bool absolute,
                                                       HostPort& host) const {
  if (IsWave()) {
    if (wavePoints.empty()) return {vHoldMv, vHoldMv};
    const auto [low, high] = std::minmax_element(wavePoints.begin(), wavePoints.end());
    return {*low, *high};
  }
  const double start = atHolding ? vHoldMv : GetVoltage(1, vHoldMv, absolute, host);
  VoltageBounds bounds{start, start};
  if (sweeps < 1) {
    host.Alert("ITERATION < 1 IN QrStimSegment::MinMaxVolt: ERROR");
    return bounds;
  }
  if (sweeps > 1) {
    if (deltaVMv > 0.0) {
      bounds.maximumMv = start + (sweeps - 1) * deltaVMv;
    } else if (deltaVMv < 0.0) {
      bounds.minimumMv = start + (sweeps - 1) * deltaVMv;
    } else if (!IsSine()) {
      if (vFactor <= 0.0) {
        host.Alert("DeltaVFactor<=0.0 IN QrStimSegment::MinMaxVolt: ERROR");
        return bounds;
      }
      if (vFactor < 1.0) bounds.minimumMv = start * IntegerPower(vFactor, sweeps - 1);
      if (vFactor > 1.0) bounds.maximumMv = start * IntegerPower(vFactor, sweeps - 1);
    }
  }
  // A sine swings around its centre by the amplitude held in vFactor; fabs keeps minimum below
  // maximum when that amplitude is negative.
  if (IsSine()) {
    bounds.minimumMv -= std::fabs(vFactor);
    bounds.maximumMv += std::fabs(vFactor);
  }
  return bounds;
}

bool QrStimSegment::DurationVaries() const {
  if (IsWave()) return false;
  return !(deltaTMs == 0.0 && (IsSine() || tFactor == 1.0));
}

bool QrStimSegment::ChangesPerSweep() const {
  if (IsWave()) return false;
  return DurationVaries() || deltaVMv != 0.0 || (!IsSine() && vFactor != 1.0);
}
