#pragma once

#include <string>

#include "model/Dop853.h"
#include "model/Formula.h"
#include "model/StimulusFunction.h"

class HostPort;
class ModelKinetics;
class StochasticSimulation;

// A running integration of the model over consecutive sample intervals: the cluster occupancies under the
// command voltage, or together with the membrane voltage Vm behind a series resistance Rs charging the
// membrane capacitance Cm with a leak current. In the stochastic circuit variant only Vm is integrated and
// the channel current comes from the stochastic simulation, one step per sample.
// Units: s, mV, pA, MOhm, pF.
class IntegrationJob {
 public:
  struct CircuitOutputs {
    double amplifierCurrentPa = 0.0;
    double membraneCurrentPa = 0.0;
    double membraneVoltageMv = 0.0;
  };

  static constexpr double kDefaultErrorTolerance = 1e-7;
  static constexpr int kDefaultRetryLimit = 2000;

  IntegrationJob(ModelKinetics& kinetics, StochasticSimulation& stochastic, HostPort& host);
  IntegrationJob(const IntegrationJob&) = delete;
  IntegrationJob& operator=(const IntegrationJob&) = delete;

  // Absolute and relative tolerance of the integrator, and how often a failing step is retried.
  void SetErrorTolerance(double tolerance) { tolerance_ = tolerance; }
  void SetRetryLimit(int retries) { retryLimit_ = retries; }
  // Intervals at a constant command voltage without the circuit are linear: their steps can be kept as
  // matrices (Dop853::IntegrateLinear) instead of being taken stage by stage. On by default.
  void UseLinearSteps(bool on) { linearSteps_ = on; }
  double ErrorTolerance() const { return tolerance_; }
  int RetryLimit() const { return retryLimit_; }

  // Both need the model computed at a voltage (ModelKinetics::SetVoltage) and ready, dt > 0 and T > 0;
  // each failure shows its alert.
  bool PrepareIntegration(double totalS, double dtS, StimulusFunction stimulus);
  bool PrepareIntegrationWithCircuit(double totalS, double dtS, StimulusFunction stimulus, int channelCount,
                                     double rsMOhm, double cmPf, const std::string& leakText);
  // The circuit with the stochastic simulation prepared at startVoltageMv; the vector is Vm alone.
  bool PrepareStochasticWithCircuit(double totalS, double dtS, StimulusFunction stimulus, int channelCount,
                                    double rsMOhm, double cmPf, const std::string& leakText, double startVoltageMv);

  // Integrates y over the next sample interval; gives the total current per channel at its end.
  bool IntegrateStep(double* y, double& currentPa);
  // Integrates y (occupancies then Vm, or Vm alone) over the next sample interval.
  bool IntegrateStepWithCircuit(double* y, CircuitOutputs& outputs);

  int Dimension() const { return dimension_; }
  double TimeS() const { return timeS_; }
  int SampleCount() const { return sampleCount_; }
  bool IncludesCircuit() const { return mode_ != Mode::Plain; }
  Dop853::Outcome LastOutcome() const { return lastOutcome_; }
  const Dop853::Statistics& LastStatistics() const { return integrator_.LastStatistics(); }

 private:
  enum class Mode { None, Plain, Circuit, StochasticCircuit };

  bool CheckPreparation(double totalS, double dtS, const char* suffix);
  bool PrepareCircuit(double totalS, double dtS, StimulusFunction stimulus, int channelCount, double rsMOhm,
                      double cmPf, const std::string& leakText, Mode mode);
  void CompileLeak(const std::string& leakText);
  void SetUpJob(double totalS, double dtS, StimulusFunction stimulus, Mode mode, int dimension);
  // The leak needs the model's variables at the voltage: after the kinetics have been set to it, or with
  // setVariables.
  double LeakCurrent(double membraneVoltageMv, bool setVariables = false) {
    // A function of the voltage alone (and of the variables at it): the same voltage gives the same value.
    if (leakKnown_ && (leakConstant_ || membraneVoltageMv == leakVoltageMv_)) return leakPa_;
    return EvaluateLeak(membraneVoltageMv, setVariables);
  }
  double EvaluateLeak(double membraneVoltageMv, bool setVariables);
  double StochasticChannelCurrent(double timeS, double membraneVoltageMv);

  void PlainDerivatives(double t, const double* y, double* dydt);
  // The same while the command voltage is constant over the interval and the model already set to it.
  void ConstantVoltageDerivatives(const double* y, double* dydt) const;
  void CircuitDerivatives(double t, const double* y, double* dydt);
  void StochasticCircuitDerivatives(double t, const double* y, double* dydt);

  ModelKinetics& kinetics_;
  StochasticSimulation& stochastic_;
  HostPort& host_;
  Dop853 integrator_;

  Mode mode_ = Mode::None;
  double tolerance_ = kDefaultErrorTolerance;
  bool linearSteps_ = true;
  int retryLimit_ = kDefaultRetryLimit;
  double dtS_ = 0.0;
  double timeS_ = 0.0;
  int sampleCount_ = 0;
  int dimension_ = 0;
  StimulusFunction stimulus_;
  int channelCount_ = 1;
  double rsMOhm_ = 0.0;
  double cmPf_ = 0.0;
  double membraneTauS_ = 0.0;  // Rs Cm
  double cmF_ = 0.0;
  // The command over the present interval when it is the same at every time in it.
  bool commandConstant_ = false;
  double commandMv_ = 0.0;
  Formula leak_;
  bool leakMessageShown_ = false;
  bool leakUsesVariables_ = false;
  bool leakConstant_ = false;  // the same at every voltage
  bool leakKnown_ = false;
  double leakVoltageMv_ = 0.0;
  double leakPa_ = 0.0;
  CircuitOutputs latest_;
  Dop853::Outcome lastOutcome_ = Dop853::Outcome::Reached;

  // The stochastic channel current of the latest samples, by sample index modulo the ring size.
  static constexpr int kRecentSamples = 4;
  double recentCurrent_[kRecentSamples] = {};
  int recentIndex_[kRecentSamples] = {-1, -1, -1, -1};
};
