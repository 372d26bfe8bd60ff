/*
 * Runs a sweep in one of four modes, set by two flags: with or without the circuit, stochastic or
 * deterministic. PrepareSweep sets the holding voltage, prepares the job the mode needs and leaves
 * the start vector in y_; ComputeSample then advances by one sample per call. With the circuit the
 * preparation runs twice, at constant holding voltage for the equilibration and then with the
 * sampled stimulus. Samples must be asked for in order, since the state is carried from one step
 * to the next.
 */
#include "model/MarkovSimulator.h"

#include <cmath>

#include "model/Model.h"

// Members are built in the order the class declares them, so kinetics_ and random_ exist before
// stochastic_ takes them, and stochastic_ before integration_ does.
MarkovSimulator::MarkovSimulator(Model& model, HostPort& host)
    : model_(model),
      kinetics_(model, host),
      stochastic_(kinetics_, random_),
      integration_(kinetics_, stochastic_, host) {}

void MarkovSimulator::UseReferencePath(bool on) {
  kinetics_.UseCompiledProgram(!on);
  integration_.UseLinearSteps(!on);
  stochastic_.UseStateCounts(!on);
}

bool MarkovSimulator::Equilibrate(int intervals, const std::atomic<bool>* stop) {
  IntegrationJob::CircuitOutputs outputs;
  for (int e = 0; e < intervals; ++e) {
    if (stop && stop->load()) return false;
    if (!integration_.IntegrateStepWithCircuit(y_.data(), outputs)) return false;
  }
  return true;
}

bool MarkovSimulator::PrepareSweep(const double* stimulusMv, int sampleCount, double dtS, double holdingMv,
                                   double equilibrationS, const SweepSettings& settings,
                                   const std::atomic<bool>* stop) {
  // Cleared first, so that after any early return ComputeSample hands back zeros instead of
  // stepping a half-prepared job.
  sweepPrepared_ = false;
  if ((stop && stop->load()) || sampleCount <= 0 || !stimulusMv) return false;
  settings_ = settings;
  stimulus_ = stimulusMv;
  sampleCount_ = sampleCount;
  dtS_ = dtS;
  integration_.SetErrorTolerance(settings.errorTolerance);
  integration_.SetRetryLimit(settings.retryLimit);

  if (!kinetics_.SetVoltage(holdingMv, true)) return false;
  const double totalS = sampleCount * dtS;
  const StimulusFunction interpolated = StimulusFunction::Sampled(stimulusMv, sampleCount, dtS);
  const StimulusFunction holding = StimulusFunction::Constant(holdingMv);
  const double intervals = std::floor(equilibrationS / dtS);
  // Whole intervals only: 0.25 s at 0.1 s gives 2. A negative or NaN quotient gives 0, and the cap
  // comes before the cast because converting a double too large for int is undefined.
  const int equilibrationIntervals = intervals > 0.0 ? (intervals < 1e9 ? static_cast<int>(intervals) : 1000000000) : 0;
  const int clusters = model_.ClusterCount();
  const double* steady = kinetics_.ClusterSteadyState();

  if (!settings.stochastic && !settings.includeCircuit) {
    if (!integration_.PrepareIntegration(totalS, dtS, interpolated)) return false;
    y_.assign(steady, steady + clusters);
  } else if (!settings.stochastic) {
    if (!integration_.PrepareIntegrationWithCircuit(totalS, dtS, holding, settings.channelCount, settings.rsMOhm,
                                                    settings.cmPf, settings.leakText))
      return false;
    y_.assign(steady, steady + clusters);
    y_.push_back(holdingMv);
    if (!Equilibrate(equilibrationIntervals, stop)) return false;
    // Prepared again with the real stimulus; y_ is kept, so the sweep starts from the equilibrated
    // occupancies and Vm.
    if (!integration_.PrepareIntegrationWithCircuit(totalS, dtS, interpolated, settings.channelCount, settings.rsMOhm,
                                                    settings.cmPf, settings.leakText))
      return false;
  } else if (!settings.includeCircuit) {
    if (!stochastic_.PrepareStochastic(holdingMv, settings.channelCount, dtS)) return false;
    y_.clear();
  } else {
    if (!integration_.PrepareStochasticWithCircuit(totalS, dtS, holding, settings.channelCount, settings.rsMOhm,
                                                   settings.cmPf, settings.leakText, holdingMv))
      return false;
    y_.assign(1, holdingMv);
    if (!Equilibrate(equilibrationIntervals, stop)) return false;
    // The start voltage is now the equilibrated Vm in y_[0], no longer holdingMv.
    if (!integration_.PrepareStochasticWithCircuit(totalS, dtS, interpolated, settings.channelCount, settings.rsMOhm,
                                                   settings.cmPf, settings.leakText, y_[0]))
      return false;
  }
  sweepPrepared_ = true;
  return true;
}

MarkovSimulator::SampleOutputs MarkovSimulator::ComputeSample(int i) {
  SampleOutputs outputs;
  if (!sweepPrepared_ || i < 0 || i >= sampleCount_) return outputs;
  const double command = stimulus_[i];
  if (settings_.includeCircuit) {
    IntegrationJob::CircuitOutputs circuit;
    integration_.IntegrateStepWithCircuit(y_.data(), circuit);
    outputs.currentPa = circuit.amplifierCurrentPa;
    outputs.voltageMv = circuit.membraneVoltageMv;
    outputs.membraneCurrentPa = circuit.membraneCurrentPa;
    return outputs;
  }
  if (settings_.stochastic) {
    outputs.currentPa = stochastic_.StochasticStep(command);
  } else {
    double perChannel = 0.0;
    // Sample 0 is the steady state at the holding potential set by PrepareSweep, without a step;
    // the first integration step belongs to sample 1.
    if (i == 0) {
      ModelKinetics::SteadyState steady;
      kinetics_.SteadyStateCurrent(steady);
      perChannel = steady.currentPa;
    } else {
      integration_.IntegrateStep(y_.data(), perChannel);
    }
    // Only this mode multiplies here; the other three were given channelCount when they were
    // prepared.
    outputs.currentPa = settings_.channelCount * perChannel;
  }
  outputs.membraneCurrentPa = outputs.currentPa;
  outputs.voltageMv = command;
  return outputs;
}
