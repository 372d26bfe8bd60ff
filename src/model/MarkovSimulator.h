#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "model/IntegrationJob.h"
#include "model/MarkovRandomSource.h"
#include "model/ModelKinetics.h"
#include "model/StochasticSimulation.h"

class HostPort;
class Model;

// The simulated cell: everything that turns the model into currents, owned once for the life of the
// program next to the model (the random sequence and the once-only leak message span the whole run).
// A sweep is prepared once and then computed sample by sample:
//
//   MarkovSimulator::SweepSettings settings = ...;        // from the settings record
//   if (!simulator.PrepareSweep(stimulus, n, dt, holding, equilibration, settings, &stop)) return;
//   for (int i = 0; i < n && !stop; ++i) outputs[i] = simulator.ComputeSample(i);
//
// Runs on one thread at a time; the model must not be edited during a sweep.
class MarkovSimulator {
 public:
  struct SweepSettings {
    int channelCount = 1;                                            // "No. Channels"
    double rsMOhm = 2.0;                                             // model Rs
    double cmPf = 10.0;                                              // model Cm
    std::string leakText = "0";                                      // "Leak Function"
    bool includeCircuit = true;                                      // "Include Rs/Cm/Leak"
    bool stochastic = false;                                         // "Stochastic (else: deterministic)"
    double errorTolerance = IntegrationJob::kDefaultErrorTolerance;  // "Accuracy integration"
    int retryLimit = IntegrationJob::kDefaultRetryLimit;             // "Max n iterations"
  };

  // One sample of the four recorded signals (the fourth, the stimulus, is the caller's own).
  struct SampleOutputs {
    double currentPa = 0.0;          // channel 0: amplifier current (with the circuit) or cell current
    double voltageMv = 0.0;          // channel 1: membrane voltage (with the circuit) or command voltage
    double membraneCurrentPa = 0.0;  // channel 2
  };

  MarkovSimulator(Model& model, HostPort& host);
  MarkovSimulator(const MarkovSimulator&) = delete;
  MarkovSimulator& operator=(const MarkovSimulator&) = delete;

  // Steady state at the holding potential, then the preparation of the chosen mode; with the circuit the
  // cell first equilibrates at the holding potential for equilibrationS (whole sample intervals, stopping
  // at once when *stop is set). stimulusMv (sampleCount command voltages, one per dt) must stay valid and
  // unchanged until the sweep ends. False when the model is not ready or a preparation failed (its alert
  // has been shown); no sample may then be computed.
  bool PrepareSweep(const double* stimulusMv, int sampleCount, double dtS, double holdingMv, double equilibrationS,
                    const SweepSettings& settings, const std::atomic<bool>* stop = nullptr);
  // Sample i of the prepared sweep, for i = 0, 1, ... in order.
  SampleOutputs ComputeSample(int i);
  bool SweepPrepared() const { return sweepPrepared_; }
  // The plain way of computing the same numbers, for comparison: every formula evaluated by itself, every
  // integration step stage by stage. Set between sweeps.
  void UseReferencePath(bool on);

  ModelKinetics& Kinetics() { return kinetics_; }
  IntegrationJob& Integration() { return integration_; }
  StochasticSimulation& Stochastic() { return stochastic_; }
  MarkovRandomSource& Random() { return random_; }
  // The integrated vector of the sweep: cluster occupancies, then Vm with the circuit (Vm alone when
  // stochastic with the circuit).
  const std::vector<double>& IntegratedVector() const { return y_; }

 private:
  bool Equilibrate(int intervals, const std::atomic<bool>* stop);

  Model& model_;
  MarkovRandomSource random_;
  ModelKinetics kinetics_;
  StochasticSimulation stochastic_;
  IntegrationJob integration_;

  bool sweepPrepared_ = false;
  SweepSettings settings_;
  const double* stimulus_ = nullptr;
  int sampleCount_ = 0;
  double dtS_ = 0.0;
  std::vector<double> y_;
};
