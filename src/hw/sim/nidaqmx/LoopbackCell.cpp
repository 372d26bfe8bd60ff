#include "LoopbackCell.h"

#include <cmath>

void LoopbackCell::Reset(double timeS) {
  membraneVolts_ = 0.0;
  timeS_ = timeS;
}

double LoopbackCell::CurrentVolts(double timeS, double outputVolts) {
  const double command = outputVolts * kCommandVoltsPerOutputVolt;
  const double rs = kSeriesResistanceOhm;
  const double rm = kMembraneResistanceOhm;
  const double dt = timeS - timeS_;
  if (dt > 0.0) {
    // Sampling at a fixed rate asks the same step over and over.
    if (dt != lastStepS_) {
      const double tau = kMembraneCapacitanceF * rs * rm / (rs + rm);
      lastDecay_ = std::exp(-dt / tau);
      lastStepS_ = dt;
    }
    const double settled = command * rm / (rs + rm);
    membraneVolts_ = settled + (membraneVolts_ - settled) * lastDecay_;
    timeS_ = timeS;
  }
  return (command - membraneVolts_) / rs * kCurrentGainVoltsPerAmp;
}
