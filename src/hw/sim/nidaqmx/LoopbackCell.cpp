#include "LoopbackCell.h"

#include <cmath>

void LoopbackCell::Reset(double timeS) {
  membraneVolts_ = 0.0;
  timeS_ = timeS;
}

double LoopbackCell::CurrentVolts(double timeS, double outputVolts) {
  constexpr double rs = kSeriesResistanceOhm;
  constexpr double rm = kMembraneResistanceOhm;
  constexpr double kSettledFraction = rm / (rs + rm);
  constexpr double kTauS = kMembraneCapacitanceF * rs * rm / (rs + rm);
  constexpr double kVoltsPerMembraneVolt = kCurrentGainVoltsPerAmp / rs;
  const double command = outputVolts * kCommandVoltsPerOutputVolt;
  const double dt = timeS - timeS_;
  if (dt > 0.0) {
    // Sampling at a fixed rate asks the same step over and over (up to rounding of the sample times).
    if (std::fabs(dt - lastStepS_) > 1e-6 * dt) {
      lastDecay_ = std::exp(-dt / kTauS);
      lastStepS_ = dt;
    }
    const double settled = command * kSettledFraction;
    membraneVolts_ = settled + (membraneVolts_ - settled) * lastDecay_;
    timeS_ = timeS;
  }
  return (command - membraneVolts_) * kVoltsPerMembraneVolt;
}
