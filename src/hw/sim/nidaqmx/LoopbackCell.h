#pragma once

// The cell wired between the simulated board's first analog output and its first two analog inputs: the output
// commands the membrane through an amplifier (100 mV per output volt) and a series resistance onto a membrane of
// resistance and capacitance in parallel; input 0 reads the membrane current (10 mV per pA), input 1 the output
// itself. The command is held constant between two evaluations, so the response is exact for stepped commands.
class LoopbackCell {
 public:
  static constexpr double kCommandVoltsPerOutputVolt = 0.1;
  static constexpr double kSeriesResistanceOhm = 10e6;
  static constexpr double kMembraneResistanceOhm = 490e6;
  static constexpr double kMembraneCapacitanceF = 20e-12;
  static constexpr double kCurrentGainVoltsPerAmp = 1e10;

  // The membrane at rest, at time timeS.
  void Reset(double timeS);
  // Input 0 in volts at timeS (not before the previous evaluation) with the output at outputVolts.
  double CurrentVolts(double timeS, double outputVolts);

 private:
  double membraneVolts_ = 0.0;
  double timeS_ = 0.0;
  double lastStepS_ = -1.0;
  double lastDecay_ = 1.0;
};
