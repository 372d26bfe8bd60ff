#include "model/IntegrationJob.h"

#include <climits>
#include <cmath>

#include "base/HostPort.h"
#include "model/ExpressionTrees.h"
#include "model/Model.h"
#include "model/ModelKinetics.h"
#include "model/StochasticSimulation.h"

IntegrationJob::IntegrationJob(ModelKinetics& kinetics, StochasticSimulation& stochastic, HostPort& host)
    : kinetics_(kinetics), stochastic_(stochastic), host_(host) {}

// Clearing mode_ before the first check means that a refused preparation leaves a job that
// declines to step, not one still running with its earlier settings.
bool IntegrationJob::CheckPreparation(double totalS, double dtS, const char* suffix) {
  const Model& model = kinetics_.GetModel();
  const std::string where = suffix;
  mode_ = Mode::None;
  if (!model.IsComputed()) {
    host_.Alert("Not initialized in " + where);
    return false;
  }
  if (!model.IsReady()) {
    host_.Alert("Not ready in " + where);
    return false;
  }
  // NaN counts as not positive.
  if (!(dtS > 0.0)) {
    host_.Alert("SampleTime<=0.0 in " + where);
    return false;
  }
  if (!(totalS > 0.0)) {
    host_.Alert("Time<=0.0 in " + where);
    return false;
  }
  return true;
}

void IntegrationJob::CompileLeak(const std::string& leakText) {
  Formula leak(leakText);
  if (!leak.Compile(host_)) {
    if (!leakMessageShown_) {
      host_.Alert("Error parsing leak function - will use: 0");
      leakMessageShown_ = true;
    }
    leak = Formula("0");
    if (!leak.Compile(host_)) host_.Alert("ERROROOR PARSING 0");
  }
  leak_ = std::move(leak);
  leakKnown_ = false;
  // A user function may read the variables too.
  leakUsesVariables_ = ExpressionTrees::Contains(leak_.Tree(), ExpressionNode::Kind::VariableRef) ||
                       ExpressionTrees::Contains(leak_.Tree(), ExpressionNode::Kind::FunctionCall);
  leakConstant_ = !leakUsesVariables_ && !ExpressionTrees::Contains(leak_.Tree(), ExpressionNode::Kind::Argument);
}

void IntegrationJob::SetUpJob(double totalS, double dtS, StimulusFunction stimulus, Mode mode, int dimension) {
  dtS_ = dtS;
  timeS_ = 0.0;
  const double samples = std::round(totalS / dtS);
  sampleCount_ = !(samples >= 1.0) ? 1 : (samples > INT_MAX ? INT_MAX : static_cast<int>(samples));
  stimulus_ = stimulus;
  dimension_ = dimension;
  integrator_.SetDimension(dimension);
  integrator_.ForgetEnd();
  commandConstant_ = false;
  latest_ = CircuitOutputs{};
  for (int i = 0; i < kRecentSamples; ++i) {
    recentIndex_[i] = -1;
    recentCurrent_[i] = 0.0;
  }
  mode_ = mode;
}

bool IntegrationJob::PrepareIntegration(double totalS, double dtS, StimulusFunction stimulus) {
  if (!CheckPreparation(totalS, dtS, "numerically integrate")) return false;
  const int dimension = kinetics_.GetModel().ClusterCount();
  if (dimension < 1) {
    host_.Alert("Could not initialize RungeKutta");
    return false;
  }
  SetUpJob(totalS, dtS, stimulus, Mode::Plain, dimension);
  if (linearSteps_) integrator_.PrepareLinearSteps();
  return true;
}

bool IntegrationJob::PrepareIntegrationWithCircuit(double totalS, double dtS, StimulusFunction stimulus,
                                                   int channelCount, double rsMOhm, double cmPf,
                                                   const std::string& leakText) {
  return PrepareCircuit(totalS, dtS, stimulus, channelCount, rsMOhm, cmPf, leakText, Mode::Circuit);
}

bool IntegrationJob::PrepareCircuit(double totalS, double dtS, StimulusFunction stimulus, int channelCount,
                                    double rsMOhm, double cmPf, const std::string& leakText, Mode mode) {
  if (!CheckPreparation(totalS, dtS, "numericall integrate")) return false;
  // Rs * Cm is the time constant of the membrane; zero would divide by zero in every evaluation.
  if (!(rsMOhm > 0.0) || !(cmPf > 0.0)) {
    host_.Alert("Rs<=0.0 or Cm<=0.0 in numericall integrate");
    return false;
  }
  channelCount_ = channelCount;
  rsMOhm_ = rsMOhm;
  cmPf_ = cmPf;
  // The products every evaluation divides by, as it would form them.
  membraneTauS_ = rsMOhm * cmPf * 1e-6;
  cmF_ = cmPf * 1e-12;
  CompileLeak(leakText);
  const int clusters = kinetics_.GetModel().ClusterCount();
  if (clusters < 1) {
    host_.Alert("Could not initialize RungeKutta");
    return false;
  }
  // With the stochastic channels only Vm is integrated.
  SetUpJob(totalS, dtS, stimulus, mode, mode == Mode::StochasticCircuit ? 1 : clusters + 1);
  return true;
}

bool IntegrationJob::PrepareStochasticWithCircuit(double totalS, double dtS, StimulusFunction stimulus,
                                                  int channelCount, double rsMOhm, double cmPf,
                                                  const std::string& leakText, double startVoltageMv) {
  if (!PrepareCircuit(totalS, dtS, stimulus, channelCount, rsMOhm, cmPf, leakText, Mode::StochasticCircuit))
    return false;
  mode_ = Mode::None;
  if (!stochastic_.PrepareStochastic(startVoltageMv, channelCount, dtS)) return false;
  mode_ = Mode::StochasticCircuit;
  return true;
}

double IntegrationJob::EvaluateLeak(double membraneVoltageMv, bool setVariables) {
  if (setVariables) kinetics_.SetVariablesOnly(membraneVoltageMv);
  const Model& model = kinetics_.GetModel();
  leakPa_ = leak_.Evaluate(model.FormulaContext(membraneVoltageMv / model.RateVoltageDivisor()));
  leakVoltageMv_ = membraneVoltageMv;
  leakKnown_ = true;
  return leakPa_;
}

void IntegrationJob::PlainDerivatives(double t, const double* y, double* dydt) {
  kinetics_.EnsureVoltage(stimulus_.At(t), false);
  kinetics_.ClusterDerivatives(y, dydt);
}

void IntegrationJob::ConstantVoltageDerivatives(const double* y, double* dydt) const {
  kinetics_.ClusterDerivatives(y, dydt);
}

void IntegrationJob::CircuitDerivatives(double t, const double* y, double* dydt) {
  const int clusters = dimension_ - 1;
  const double vm = y[clusters];
  kinetics_.EnsureVoltage(vm, false);
  const double channel = kinetics_.DerivativesAndCurrent(y, dydt);
  const double leak = LeakCurrent(vm);
  const double membrane = channel * channelCount_ * 1e-9 + leak * 1e-9;
  const double command = commandConstant_ ? commandMv_ : stimulus_.At(t);
  dydt[clusters] = (command - vm) / membraneTauS_ - membrane / cmF_;
  latest_.amplifierCurrentPa = (command - vm) / rsMOhm_ * 1000.0;
  latest_.membraneCurrentPa = membrane * 1e9;
  latest_.membraneVoltageMv = vm;
}

double IntegrationJob::StochasticChannelCurrent(double timeS, double membraneVoltageMv) {
  // The integer part of t / dt limited to 0 ... n - 1 (truncation is the floor for the positive values).
  const double position = timeS / dtS_;
  const int last = sampleCount_ - 1;
  const int k = !(position > 0.0) ? 0 : (position < last ? static_cast<int>(position) : last);
  const int slot = k % kRecentSamples;
  if (stochastic_.StepCounter() < k) {
    recentCurrent_[slot] = stochastic_.StochasticStep(membraneVoltageMv);
    recentIndex_[slot] = k;
  }
  return recentIndex_[slot] == k ? recentCurrent_[slot] : 0.0;
}

void IntegrationJob::StochasticCircuitDerivatives(double t, const double* y, double* dydt) {
  const double vm = y[0];
  // The leak needs the variables at vm; the stochastic step evaluates the rest at vm itself.
  const double leak = LeakCurrent(vm, leakUsesVariables_);
  const double channel = StochasticChannelCurrent(t, vm);
  const double membrane = channel * 1e-9 + leak * 1e-9;
  const double command = commandConstant_ ? commandMv_ : stimulus_.At(t);
  dydt[0] = (command - vm) / membraneTauS_ - membrane / cmF_;
  latest_.amplifierCurrentPa = (command - vm) / rsMOhm_ * 1000.0;
  latest_.membraneCurrentPa = membrane * 1e9;
  latest_.membraneVoltageMv = vm;
}

bool IntegrationJob::IntegrateStep(double* y, double& currentPa) {
  if (!y) {
    host_.Alert("pstart not valid in numerically integrate");
    return false;
  }
  if (mode_ != Mode::Plain) return false;
  const double start = timeS_;
  const double end = timeS_ + dtS_;
  double voltage = 0.0;
  if (stimulus_.ConstantOver(start, end, voltage)) {
    // Every evaluation would set the same voltage again: set it once.
    kinetics_.EnsureVoltage(voltage, false);
    if (linearSteps_) {
      lastOutcome_ =
          integrator_.IntegrateLinear(kinetics_.GeneratorMatrix(), start, end, y, dtS_ / 10, tolerance_, retryLimit_);
    } else {
      lastOutcome_ = integrator_.Integrate(
          [this](double, const double* values, double* dydt) { ConstantVoltageDerivatives(values, dydt); }, start, end,
          y, dtS_ / 10, tolerance_, retryLimit_);
    }
  } else {
    lastOutcome_ = integrator_.Integrate(
        [this](double t, const double* values, double* dydt) { PlainDerivatives(t, values, dydt); }, start, end, y,
        dtS_ / 10, tolerance_, retryLimit_);
  }
  timeS_ += dtS_;
  kinetics_.EnsureVoltage(stimulus_.At(timeS_), false);
  kinetics_.PublishValues();
  currentPa = kinetics_.OccupancyCurrent(y);
  return true;
}

bool IntegrationJob::IntegrateStepWithCircuit(double* y, CircuitOutputs& outputs) {
  if (!y) {
    host_.Alert("pstart not valid in numericall integrate");
    return false;
  }
  if (mode_ != Mode::Circuit && mode_ != Mode::StochasticCircuit) return false;
  // Within an interval at a constant command every evaluation would read the same value from the stimulus.
  commandConstant_ = stimulus_.ConstantOver(timeS_, timeS_ + dtS_, commandMv_);
  // Both right-hand sides are functions of t and y alone within a job (the stochastic current of a sample is
  // kept once drawn), so an interval starts from the derivative its predecessor ended with.
  if (mode_ == Mode::Circuit) {
    lastOutcome_ = integrator_.IntegrateContinued(
        [this](double t, const double* values, double* dydt) { CircuitDerivatives(t, values, dydt); }, timeS_,
        timeS_ + dtS_, y, dtS_ / 10, tolerance_, retryLimit_);
  } else {
    lastOutcome_ = integrator_.IntegrateContinued(
        [this](double t, const double* values, double* dydt) { StochasticCircuitDerivatives(t, values, dydt); }, timeS_,
        timeS_ + dtS_, y, dtS_ / 10, tolerance_, retryLimit_);
  }
  timeS_ += dtS_;
  kinetics_.EnsureVoltage(y[dimension_ - 1], false);
  kinetics_.PublishValues();
  outputs = latest_;
  return true;
}
