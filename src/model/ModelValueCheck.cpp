/*
 * Evaluates a model's formulas at chosen voltages and reports values that a simulation could not
 * use. ValuesAt first computes the variables into its own array, then serves state and rate
 * formulas from it. Visit hands each formula with its value to a callback in a fixed order, and
 * Usable judges it. FindUnusableValue stops at the first bad value at one voltage, while
 * FindAlwaysUnusableValue goes through all the probes and keeps only formulas that are bad at each
 * of them.
 */
#include "model/ModelValueCheck.h"

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "base/NumberFormat.h"
#include "model/ExpressionTrees.h"
#include "model/Model.h"

namespace {

using Source = UnusableValue::Source;

// The order matters for messages: FindAlwaysUnusableValue describes a formula by its value at the
// first entry, -120 mV.
constexpr std::array<double, 6> kProbeVoltagesMv = {-120.0, -80.0, -40.0, 0.0, 40.0, 80.0};

std::string ValueText(double value) { return FormatPlain(value, 8); }

// The model's formulas at one voltage, with the variables evaluated into a copy so that the model's own values
// stay as they are (a simulation may be using them).
class ValuesAt {
 public:
  ValuesAt(const Model& model, double voltageMv) : model_(model), values_(model.VariableValues()) {
    values_[Model::kVoltageSlot] = voltageMv;
    // This context points at values_, so the loop below sees its own results: variable k reads the
    // fresh values of variables 0 to k-1, and for later ones still the values copied from the
    // model.
    const EvaluationContext variables = Context(voltageMv);
    for (int k = 0; k < model.NumberOfVariables(); ++k) {
      const Formula& variable = model.Variable(k);
      values_[static_cast<std::size_t>(k)] = variable.HasTree() ? variable.Evaluate(variables) : 0.0;
    }
    // Variables are evaluated at the plain voltage, but states and rates each take it divided by
    // their own divisor: 80 mV with a rate divisor of 2 gives the rates the argument 40.
    stateContext_ = Context(voltageMv / model.StateVoltageDivisor());
    rateContext_ = Context(voltageMv / model.RateVoltageDivisor());
  }

  double State(const Formula& formula) const { return formula.Evaluate(stateContext_); }
  double Rate(const Formula& formula) const { return formula.Evaluate(rateContext_); }

  // The first variable that the formula uses directly and that is not finite, described; empty when none.
  std::string BadVariableIn(const Formula& formula) const {
    const int count = model_.NumberOfVariables();
    std::array<bool, Model::kMaxVariables> usable{};
    usable.fill(true);
    for (int k = 0; k < count; ++k) {
      const double value = values_[static_cast<std::size_t>(k)];
      if (std::isfinite(value)) continue;
      // One variable at a time is marked unusable, so a failed reference check points to w[k]; the
      // mark is taken back before the next one is tried.
      usable[static_cast<std::size_t>(k)] = false;
      const bool refers = !ExpressionTrees::CheckReferences(formula.Tree(), usable.data(), Model::kMaxVariables);
      usable[static_cast<std::size_t>(k)] = true;
      if (refers)
        return "the variable w[" + std::to_string(k) + "] \"" + model_.Variable(k).text + "\" gives " +
               ValueText(value);
    }
    return {};
  }

 private:
  EvaluationContext Context(double x) const {
    EvaluationContext context = model_.FormulaContext(x);
    // Replaces the model's own variable array with the copy; without this the formulas would read
    // the values the model holds for its present voltage.
    context.variables = values_.data();
    return context;
  }

  const Model& model_;
  std::array<double, Model::kVariableValueCount> values_;
  EvaluationContext stateContext_;
  EvaluationContext rateContext_;
};

struct Candidate {
  Source source;
  int index;
  int to;
  // Points into the model or at the caller's leak formula, so a candidate must not outlive the
  // visit.
  const Formula* formula;
  double value;
};

// Every formula in checking order, with its value, until visit returns false.
void Visit(const Model& model, const ValuesAt& values, bool currents, bool sigmas, bool initialProbabilities,
           const Formula* leak, const std::function<bool(const Candidate&)>& visit) {
  for (int s = 0; s < model.NumberOfStates(); ++s) {
    const State& state = model.StateAt(s);
    if (currents && !visit({Source::StateCurrent, s, -1, &state.current, values.State(state.current)})) return;
    if (sigmas && !visit({Source::StateSigma, s, -1, &state.sigma, values.State(state.sigma)})) return;
    if (initialProbabilities &&
        !visit({Source::InitialProbability, s, -1, &state.initialProbability, values.State(state.initialProbability)}))
      return;
  }
  for (int from = 0; from < model.NumberOfStates(); ++from) {
    for (int to = 0; to < model.NumberOfStates(); ++to) {
      const Rate* rate = model.RateEntry(from, to);
      // An inactive rate takes no part in the kinetics, so a bad value in it does no harm and is
      // not reported.
      if (rate == nullptr || !rate->active) continue;
      if (!visit({Source::Rate, from, to, &rate->formula, values.Rate(rate->formula)})) return;
    }
  }
  // The leak comes last, so there is nothing left to stop and the callback's answer is not needed.
  // It takes the rate argument, not the state argument.
  if (leak != nullptr && leak->HasTree()) visit({Source::Leak, -1, -1, leak, values.Rate(*leak)});
}

bool Usable(const Candidate& candidate) {
  if (!std::isfinite(candidate.value)) return false;
  // A current, sigma or leak of -1 is usable, a rate or initial probability of -1 is not. Zero is
  // usable for all of them.
  return candidate.value >= 0.0 || (candidate.source != Source::Rate && candidate.source != Source::InitialProbability);
}

std::string Name(const Model& model, const Candidate& candidate) {
  const auto state = [&](int s) { return "state #" + std::to_string(s) + " " + model.StateAt(s).label; };
  switch (candidate.source) {
    case Source::StateCurrent:
      return "the current of " + state(candidate.index);
    case Source::StateSigma:
      return "the sigma of " + state(candidate.index);
    case Source::InitialProbability:
      return "the initial probability of " + state(candidate.index);
    case Source::Rate:
      return "the rate FROM " + std::to_string(candidate.index) + " TO " + std::to_string(candidate.to);
    case Source::Leak:
      return "the leak function";
  }
  return {};
}

UnusableValue Make(const Model& model, const Candidate& candidate, const ValuesAt& values) {
  UnusableValue unusable;
  unusable.source = candidate.source;
  unusable.index = candidate.index;
  unusable.to = candidate.to;
  unusable.formula = Name(model, candidate) + " \"" + candidate.formula->text + "\"";
  unusable.value = candidate.value;
  // A negative rate is finite, so it gets no cause; only inf and NaN are traced back to a
  // variable.
  if (!std::isfinite(candidate.value)) unusable.cause = values.BadVariableIn(*candidate.formula);
  return unusable;
}

}  // namespace

std::string UnusableValue::Describe() const {
  return formula + " gives " + ValueText(value) + (cause.empty() ? std::string() : ", where " + cause);
}

std::optional<UnusableValue> FindUnusableValue(const Model& model, double voltageMv, const ValueCheckScope& scope) {
  const ValuesAt values(model, voltageMv);
  std::optional<UnusableValue> found;
  // Currents count only when the model uses them, and sigmas only together with them. Initial
  // probabilities are left out here.
  Visit(model, values, model.UseChannelCurrent(), scope.sigmas && model.UseChannelCurrent(), false, scope.leak,
        [&](const Candidate& candidate) {
          if (Usable(candidate)) return true;
          found = Make(model, candidate, values);
          return false;
        });
  return found;
}

std::optional<UnusableValue> FindAlwaysUnusableValue(const Model& model) {
  // For each formula in checking order: unusable at every probe so far, and how it was at the first probe.
  std::vector<bool> alwaysUnusable;
  // Holds an empty entry for a formula that was usable at the first probe; such an entry can never
  // be returned, because its flag is already false.
  std::vector<UnusableValue> atFirstProbe;
  for (std::size_t probe = 0; probe < kProbeVoltagesMv.size(); ++probe) {
    const ValuesAt values(model, kProbeVoltagesMv[probe]);
    std::size_t position = 0;
    // The flags and the model are the same for each probe, so position means the same formula
    // every time. The callback always returns true, as stopping early would break that match.
    Visit(model, values, true, true, true, nullptr, [&](const Candidate& candidate) {
      const bool unusable = !Usable(candidate);
      if (probe == 0) {
        alwaysUnusable.push_back(unusable);
        atFirstProbe.push_back(unusable ? Make(model, candidate, values) : UnusableValue{});
      } else {
        // One usable probe clears the flag for good. A rate equal to its argument, with a positive
        // divisor, is negative at -120, -80 and -40 mV but 0 at 0 mV, so it is not reported.
        alwaysUnusable[position] = alwaysUnusable[position] && unusable;
      }
      ++position;
      return true;
    });
  }
  for (std::size_t i = 0; i < alwaysUnusable.size(); ++i)
    if (alwaysUnusable[i]) return atFirstProbe[i];
  return std::nullopt;
}

bool InitialProbabilitiesAllZero(const Model& model) {
  // Without states the loops below would find nothing and answer true, so an empty model is ruled
  // out first.
  if (model.NumberOfStates() == 0) return false;
  for (const double voltage : kProbeVoltagesMv) {
    const ValuesAt values(model, voltage);
    for (int s = 0; s < model.NumberOfStates(); ++s)
      if (values.State(model.StateAt(s).initialProbability) != 0.0) return false;
  }
  return true;
}
