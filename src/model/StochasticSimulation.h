#pragma once

#include <cstdint>
#include <vector>

class MarkovRandomSource;
class ModelKinetics;

// N channels of the model, each in one state, simulated event by event within every sample interval:
// exponential waiting times, jumps chosen in proportion to the rates. A sample is the sum of the
// single-channel currents of the states the channels end in, plus the charge moved by the jumps when the
// gating current is on, plus Gaussian open-channel noise. Units: s, mV, pA.
class StochasticSimulation {
 public:
  StochasticSimulation(ModelKinetics& kinetics, MarkovRandomSource& random);
  StochasticSimulation(const StochasticSimulation&) = delete;
  StochasticSimulation& operator=(const StochasticSimulation&) = delete;

  // Builds the tables at voltageMv and draws every channel's state from the steady state there.
  // Refused when dt <= 0, channelCount < 1 or the model is not ready.
  bool PrepareStochastic(double voltageMv, int channelCount, double dtS);
  // The current of all channels over the next sample interval at voltageMv; 0 when not prepared.
  double StochasticStep(double voltageMv);
  void BuildStochasticTables(double voltageMv);
  // Whether the sample is made from how many channels are in each state (the default) or channel by
  // channel; the two differ only in the rounding of the sums.
  void UseStateCounts(bool on) { stateCounts_ = on; }

  bool Prepared() const { return prepared_; }
  // Completed steps - 1.
  int StepCounter() const { return stepCounter_; }
  int ChannelCount() const { return channelCount_; }
  double TableVoltage() const { return tableVoltage_; }
  const std::vector<std::int32_t>& ChannelStates() const { return channelStates_; }

 private:
  std::size_t Index(int row, int column) const {
    return static_cast<std::size_t>(row) * static_cast<std::size_t>(stateCount_) + static_cast<std::size_t>(column);
  }
  int NextState(int from);
  // The state a channel in state s ends the interval in, drawing as it goes; the currents of its jumps are
  // added to jumps.
  int EndState(int s, double& jumps);

  ModelKinetics& kinetics_;
  MarkovRandomSource& random_;

  bool prepared_ = false;
  std::vector<std::int32_t> channelStates_;
  int channelCount_ = 0;
  double dtS_ = 0.0;
  int stepCounter_ = -1;
  double tableVoltage_ = 0.0;

  int stateCount_ = 0;
  std::vector<double> rates_;             // K, stateCount x stateCount
  std::vector<double> exitRate_;          // T
  std::vector<double> jumpDistribution_;  // C
  std::vector<double> stateCurrent_;
  std::vector<double> stateSigma_;
  std::vector<double> sigmaSquared_;
  std::vector<char> noisy_;
  std::vector<double> jumpCurrent_;  // G
  // Raw draws up to this value certainly give a first waiting time beyond dt (see StochasticStep).
  std::vector<std::uint32_t> certainStay_;
  bool useChannelCurrent_ = true;
  bool gatingOn_ = false;
  bool stateCounts_ = true;
  std::vector<std::int32_t> counts_;  // channels in each state
};
