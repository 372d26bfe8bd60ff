/*
 * Decides whether the numbers of a simulated sweep still mean something and words the reason when
 * they do not. BeforePreparation comes first, since it evaluates the model at the holding
 * potential and sets both remembered voltages; AfterPreparation tests the settled occupancies, and
 * AfterSample tests the outputs and re-evaluates the model when the voltage has moved far enough.
 * An empty optional lets the sweep go on.
 */
#include "simcell/SweepValueWatch.h"

#include <algorithm>
#include <cmath>

#include "base/NumberFormat.h"
#include "model/Model.h"
#include "model/ModelValueCheck.h"

namespace {
// Voltages closer than this to the last one checked are not checked again.
constexpr double kCheckStepMv = 1.0;
// Occupancies may stray this far beyond 0 ... 1 by the integration's own error (or ten times its tolerance).
constexpr double kOccupancySlack = 0.01;

std::string Number(double value) { return FormatPlain(value, 6); }
}  // namespace

// In a stochastic sweep clusters_ is 0, which turns the occupancy test off. The slack is the
// larger of 0.01 and ten times the tolerance: a tolerance of 0.0001 leaves 0.01, one of 0.01 gives
// 0.1. The leak formula is compiled and checked only with the circuit.
SweepValueWatch::SweepValueWatch(const Model& model, const MarkovSimulator::SweepSettings& settings, double dtS,
                                 HostPort& host)
    : model_(model),
      stochastic_(settings.stochastic),
      clusters_(settings.stochastic ? 0 : model.ClusterCount()),
      dtS_(dtS),
      leak_(settings.leakText),
      leakUsed_(settings.includeCircuit),
      occupancySlack_(std::max(kOccupancySlack, 10.0 * settings.errorTolerance)) {
  if (leakUsed_) leak_.Compile(host);
}

std::string SweepValueWatch::Where(std::int32_t i, double voltageMv) const {
  // The time follows from the sample index: sample 50 at 0.0001 s is reported as 5 ms.
  return "The simulation stopped at sample " + std::to_string(i) + " (" + Number(i * dtS_ * 1000.0) + " ms), at " +
         Number(voltageMv) + " mV: ";
}

std::optional<std::string> SweepValueWatch::CheckModelAt(double voltageMv, std::int32_t i) {
  checkedVoltageMv_ = voltageMv;
  ValueCheckScope scope;
  scope.sigmas = stochastic_;
  scope.leak = leakUsed_ ? &leak_ : nullptr;
  const auto unusable = FindUnusableValue(model_, voltageMv, scope);
  if (!unusable) return std::nullopt;
  return Where(i, voltageMv) + unusable->Describe();
}

std::string SweepValueWatch::BadOccupancy(const std::vector<double>& integrated) const {
  // Just the first clusters_ entries are read as occupancies; the minimum keeps the index inside a
  // shorter vector.
  const int count = std::min(clusters_, static_cast<int>(integrated.size()));
  for (int c = 0; c < count; ++c) {
    const double p = integrated[static_cast<std::size_t>(c)];
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // reported too. With a slack of 0.01, -0.005 passes and 1.02 does not.
    if (!(p >= -occupancySlack_ && p <= 1.0 + occupancySlack_))
      return "the occupancy of cluster " + std::to_string(c) + " became " + Number(p);
  }
  return {};
}

std::optional<std::string> SweepValueWatch::BeforePreparation(double holdingMv) {
  lastVoltageMv_ = holdingMv;
  return CheckModelAt(holdingMv, 0);
}

std::optional<std::string> SweepValueWatch::AfterPreparation(double holdingMv, const std::vector<double>& integrated) {
  const std::string occupancy = BadOccupancy(integrated);
  if (!occupancy.empty()) return Where(0, holdingMv) + occupancy + " while the cell settled at the holding potential";
  return std::nullopt;
}

std::optional<std::string> SweepValueWatch::AfterSample(std::int32_t i, const MarkovSimulator::SampleOutputs& outputs,
                                                        const std::vector<double>& integrated) {
  const double voltage = outputs.voltageMv;
  const bool finite =
      std::isfinite(outputs.currentPa) && std::isfinite(outputs.membraneCurrentPa) && std::isfinite(voltage);
  const std::string occupancy = BadOccupancy(integrated);
  if (finite && occupancy.empty()) {
    lastVoltageMv_ = voltage;
    // The distance is taken from the last checked voltage, not from the last sample, so slow
    // drifts add up: at 0.3 mV per sample the fourth sample, 1.2 mV away, triggers a check. The
    // negation also forces a check while checkedVoltageMv_ is still NaN.
    if (!(std::fabs(voltage - checkedVoltageMv_) < kCheckStepMv)) return CheckModelAt(voltage, i);
    return std::nullopt;
  }
  // Something went wrong here: the model at this voltage (or the last one that was a number) tells why.
  const double at = std::isfinite(voltage) ? voltage : lastVoltageMv_;
  // A finding in the model comes before the symptom, because it names the cause.
  if (auto found = CheckModelAt(at, i)) return found;
  std::string what = occupancy;
  if (what.empty()) {
    if (!std::isfinite(voltage)) {
      what = "the membrane voltage became " + Number(voltage);
    } else {
      // The voltage is finite and the occupancies are in range here, so one of the two currents
      // must be the bad value; outputs.currentPa is named first when both are.
      what = "the current became " +
             Number(std::isfinite(outputs.currentPa) ? outputs.membraneCurrentPa : outputs.currentPa);
    }
  }
  return Where(i, at) + what +
         ", though every rate and current of the model is a number there: the integration did not hold (try a "
         "smaller \"Accuracy integration\", or check Rs, Cm and the current function)";
}
