/*
 * Computes everything a Markov channel model needs at one voltage and turns occupancies into
 * currents. SetVoltage is the main path: it rebuilds the transition list if needed, then evaluates
 * variables, state values and rates, the equilibria inside clusters, the rates between clusters
 * and, on demand, the steady state and the charge matrix, with later steps reading what earlier
 * ones left in the members. The results are kept with their voltage so that EnsureVoltage can skip
 * the work. The current and derivative methods work from them, so a successful SetVoltage or
 * EnsureVoltage must come first.
 */
#include "model/ModelKinetics.h"

#include <algorithm>
#include <cmath>

#include "base/HostPort.h"
#include "model/Model.h"

namespace {
// kT/e in mV: ln of the rate ratio over 1 mV times this is the charge in elementary charges.
constexpr double kThermalVoltageMv = 25.0;
// Charges no larger than this count as zero, which keeps ComputeChargeMatrix from dividing by zero
// when it forms the fractions.
constexpr double kNegligibleCharge = 1e-100;
}  // namespace

ModelKinetics::ModelKinetics(Model& model, HostPort& host)
    : model_(model),
      host_(host),
      stateRates_(static_cast<std::size_t>(kMaxStates) * kMaxStates, 0.0),
      shiftedRates_(static_cast<std::size_t>(kMaxStates) * kMaxStates, 0.0),
      q_(static_cast<std::size_t>(kMaxStates) * kMaxStates, 0.0),
      qFrom_(static_cast<std::size_t>(kMaxStates) * kMaxStates, 0.0),
      charge_(static_cast<std::size_t>(kMaxStates) * kMaxStates, 0.0),
      fraction_(static_cast<std::size_t>(kMaxStates) * kMaxStates, 0.0) {
  // The row pointers refer into q_, so q_ must keep the storage it got in the initializer list;
  // resizing it would leave them dangling.
  for (int c = 0; c < kMaxStates; ++c) qRows_[static_cast<std::size_t>(c)] = q_.data() + Index(c, 0);
  clusterSteadyState_[0] = 1.0;
}

bool ModelKinetics::InitMarkov(int n) { return workspace_.InitMarkov(n, host_); }

// Rebuilds what depends on the structure but not on the voltage. The counts are capped at
// kMaxStates because the member arrays have that fixed size. The transitions keep pointers to
// formulas inside the model, so the list is good only while those Rate objects stay in place.
void ModelKinetics::RefreshStructure() {
  stateCount_ = std::min(model_.NumberOfStates(), kMaxStates);
  clusterCount_ = std::min(model_.ClusterCount(), kMaxStates);
  transitions_.clear();
  // Going row by row puts transitions with the same source next to each other. ComputeClusterRates
  // and GatingCurrent need this order to sum each source in a single pass.
  for (int from = 0; from < stateCount_; ++from) {
    for (int to = 0; to < stateCount_; ++to) {
      const Rate* rate = from == to ? nullptr : model_.RateEntry(from, to);
      if (rate && rate->active) transitions_.push_back(Transition{from, to, &rate->formula});
    }
  }
  // Everything is read within the present counts only.
  for (int row = 0; row < stateCount_; ++row) {
    // Later evaluations write only the active transitions, so a rate left over from a removed
    // transition would stay in the matrix without this clearing.
    std::fill_n(stateRates_.begin() + static_cast<std::ptrdiff_t>(Index(row, 0)), stateCount_, 0.0);
    std::fill_n(shiftedRates_.begin() + static_cast<std::ptrdiff_t>(Index(row, 0)), stateCount_, 0.0);
    std::fill_n(q_.begin() + static_cast<std::ptrdiff_t>(Index(row, 0)), stateCount_, 0.0);
  }
  // The packed matrix uses the present cluster count as its row length, so 3 clusters occupy the
  // first 9 entries and a new count changes the layout.
  std::fill_n(qFrom_.begin(), static_cast<std::size_t>(clusterCount_) * clusterCount_, 0.0);
  qOut_.fill(0.0);
  if (clusterWorkspaces_.size() < static_cast<std::size_t>(clusterCount_))
    clusterWorkspaces_.resize(static_cast<std::size_t>(clusterCount_));
  singleStateClusters_ = true;
  for (int c = 0; c < clusterCount_; ++c) {
    const int members = model_.ClusterAt(c).memberCount;
    if (members > 1) {
      singleStateClusters_ = false;
      clusterWorkspaces_[static_cast<std::size_t>(c)].InitMarkov(members, host_);
    }
  }
  structureValid_ = true;
}

// Rate formulas see the voltage after division by the rate divisor, but the variables they use
// must already be computed at the undivided voltage. Entries without an active transition are not
// touched.
void ModelKinetics::EvaluateStateRates(double voltageMv, std::vector<double>& rates) {
  const EvaluationContext context = model_.FormulaContext(voltageMv / model_.RateVoltageDivisor());
  for (const Transition& transition : transitions_)
    rates[Index(transition.from, transition.to)] = transition.formula->Evaluate(context);
}

// The order matters: state and rate formulas may use the variables, the cluster equilibria need
// the state values and rates, and the rates between clusters need the equilibria.
void ModelKinetics::ComputeAt(double voltageMv) {
  model_.SetPresentVoltage(voltageMv);
  model_.ComputeVariables(voltageMv);
  const EvaluationContext context = model_.FormulaContext(voltageMv / model_.StateVoltageDivisor());
  for (int s = 0; s < stateCount_; ++s) {
    const State& state = model_.StateAt(s);
    const double current = state.current.Evaluate(context);
    const double sigma = state.sigma.Evaluate(context);
    stateCurrent_[static_cast<std::size_t>(s)] = current;
    stateSigma_[static_cast<std::size_t>(s)] = sigma;
    model_.SetStateValues(s, current, sigma);
  }
  EvaluateStateRates(voltageMv, stateRates_);
  ComputeClusterEquilibria();
  if (clusterCount_ > 1) ComputeClusterRates();
}

void ModelKinetics::ComputeClusterEquilibria() {
  for (int c = 0; c < clusterCount_; ++c) {
    Cluster& cluster = model_.ClusterAt(c);
    const int count = cluster.memberCount;
    if (count == 1) {
      const auto s = static_cast<std::size_t>(cluster.members[0]);
      cluster.equilibrium[0] = 1.0;
      cluster.current = stateCurrent_[s];
      cluster.sigma = stateSigma_[s];
      clusterCurrent_[static_cast<std::size_t>(c)] = cluster.current;
      continue;
    }
    MarkovWorkspace& workspace = clusterWorkspaces_[static_cast<std::size_t>(c)];
    // The workspace numbers the states by their position in the cluster, so positions a and b are
    // translated to model states before the rate is looked up.
    for (int a = 0; a < count; ++a)
      for (int b = 0; b < count; ++b)
        workspace.SetRate(a, b, a == b ? 0.0 : stateRates_[Index(cluster.members[a], cluster.members[b])]);
    workspace.SolveSteadyState(cluster.equilibrium.data());
    double current = 0.0;
    double sigma = 0.0;
    for (int m = 0; m < count; ++m) {
      const auto s = static_cast<std::size_t>(cluster.members[m]);
      current += cluster.equilibrium[m] * stateCurrent_[s];
      sigma += cluster.equilibrium[m] * stateSigma_[s];
    }
    cluster.current = current;
    cluster.sigma = sigma;
    clusterCurrent_[static_cast<std::size_t>(c)] = current;
  }
}

void ModelKinetics::ComputeClusterRates() {
  const int n = clusterCount_;
  const auto compact = [this, n](int c, int d) -> double& { return qFrom_[static_cast<std::size_t>(c) * n + d]; };
  if (singleStateClusters_) {
    // Cluster c is state c with equilibrium 1, and only the transitions have rates (the rest stays 0).
    for (const Transition& transition : transitions_) {
      const double rate = stateRates_[Index(transition.from, transition.to)];
      q_[Index(transition.from, transition.to)] = rate;
      compact(transition.from, transition.to) = rate;
    }
    // The position t is not reset between clusters; the ordering of transitions_ lets each cluster
    // take up where the previous one stopped, and a cluster without outgoing transitions gets 0.
    std::size_t t = 0;
    for (int c = 0; c < n; ++c) {
      double out = 0.0;
      for (; t < transitions_.size() && transitions_[t].from == c; ++t) out += q_[Index(c, transitions_[t].to)];
      qOut_[static_cast<std::size_t>(c)] = out;
    }
    return;
  }
  // The rate from c to d weights each source member's total rate into d by its share of the
  // equilibrium. Shares 0.75 and 0.25 with rates 10 and 40 give 7.5 + 10 = 17.5 per second.
  for (int c = 0; c < n; ++c) {
    const Cluster& from = model_.ClusterAt(c);
    for (int d = 0; d < n; ++d) {
      if (c == d) continue;
      const Cluster& to = model_.ClusterAt(d);
      double sum = 0.0;
      for (int m = 0; m < from.memberCount; ++m) {
        double out = 0.0;
        for (int k = 0; k < to.memberCount; ++k) out += stateRates_[Index(from.members[m], to.members[k])];
        sum += from.equilibrium[m] * out;
      }
      q_[Index(c, d)] = sum;
    }
  }
  // The packed copy and the row sums are what ClusterDerivatives reads, so they must be renewed
  // whenever q_ changes.
  for (int c = 0; c < n; ++c) {
    double out = 0.0;
    for (int d = 0; d < n; ++d) {
      if (d != c) out += q_[Index(c, d)];
      compact(c, d) = q_[Index(c, d)];
    }
    qOut_[static_cast<std::size_t>(c)] = out;
  }
}

void ModelKinetics::SolveClusterSteadyState() {
  if (clusterCount_ < 2) {
    clusterSteadyState_[0] = 1.0;
    return;
  }
  if (!InitMarkov(clusterCount_)) return;
  for (int c = 0; c < clusterCount_; ++c)
    for (int d = 0; d < clusterCount_; ++d) workspace_.SetRate(c, d, c == d ? 0.0 : q_[Index(c, d)]);
  workspace_.SolveSteadyState(clusterSteadyState_.data());
}

// Derives the charge of each transition from how steeply its rates change over 1 mV. It overwrites
// the model's variables on the way, so stateRates_ must be filled beforehand.
void ModelKinetics::ComputeChargeMatrix(double voltageMv) {
  // stateRates_ holds the rates at voltageMv; the rates 1 mV higher see the variables at that voltage.
  model_.SetPresentVoltage(voltageMv + 1.0);
  model_.ComputeVariables(voltageMv + 1.0);
  EvaluateStateRates(voltageMv + 1.0, shiftedRates_);
  // A rate that is zero or negative at either voltage has no usable logarithm and counts as
  // independent of voltage.
  const auto zeta = [this](int a, int b) {
    const double at = stateRates_[Index(a, b)];
    const double shifted = shiftedRates_[Index(a, b)];
    return at > 0.0 && shifted > 0.0 ? kThermalVoltageMv * (std::log(shifted) - std::log(at)) : 0.0;
  };
  const auto active = [this](int a, int b) {
    const Rate* rate = model_.RateEntry(a, b);
    return rate && rate->active;
  };
  // Each pair is handled once and stored in both directions with opposite sign. If zeta is 0.6
  // forward and -0.4 backward, the charge is 1.0, with fractions 0.6 forward and 0.4 backward.
  for (int i = 0; i < stateCount_; ++i) {
    for (int j = 0; j < i; ++j) {
      double z = 0.0;
      double fraction = 0.0;
      double reverseFraction = 0.0;
      if (active(i, j) || active(j, i)) {
        const double forward = zeta(i, j);
        z = forward - zeta(j, i);
        if (std::fabs(z) > kNegligibleCharge) {
          fraction = forward / z;
          reverseFraction = 1.0 - fraction;
        }
      }
      charge_[Index(i, j)] = z;
      charge_[Index(j, i)] = -z;
      fraction_[Index(i, j)] = fraction;
      fraction_[Index(j, i)] = reverseFraction;
    }
  }
  // Puts the model back to the requested voltage; otherwise later formulas would see variables
  // that are 1 mV off.
  model_.SetPresentVoltage(voltageMv);
  model_.ComputeVariables(voltageMv);
}

bool ModelKinetics::SetVoltage(double voltageMv, bool solveSteadyState) {
  // This must be read before the computed flag is cleared below, or the structure would be rebuilt
  // on every call.
  const bool structureCurrent = structureValid_ && model_.IsComputed();
  model_.SetPresentVoltage(voltageMv);
  // Both flags stay false until the end, so an early return leaves nothing that looks valid and
  // makes the next call refresh the structure.
  model_.SetComputed(false);
  cacheValid_ = false;
  if (!model_.IsReady()) return false;
  if (!structureCurrent) RefreshStructure();
  ComputeAt(voltageMv);
  if (clusterCount_ > 1) {
    // The workspace is sized even when no steady state is wanted, so that a failure is reported
    // here.
    if (!InitMarkov(clusterCount_)) return false;
    if (solveSteadyState) SolveClusterSteadyState();
  } else {
    clusterSteadyState_[0] = 1.0;
  }
  if (model_.CalculateCurrentFunction() && model_.AutomaticCurrent()) ComputeChargeMatrix(voltageMv);
  model_.SetComputed(true);
  cacheValid_ = true;
  cacheVoltage_ = voltageMv;
  steadyStateSolved_ = solveSteadyState;
  return true;
}

bool ModelKinetics::EnsureVoltage(double voltageMv, bool solveSteadyState) {
  // The present voltage is compared too, because RateAt and SetVariablesOnly can move the model
  // away from the cached one.
  if (cacheValid_ && model_.IsComputed() && voltageMv == cacheVoltage_ && model_.PresentVoltage() == voltageMv) {
    // The rates between clusters are already there, so only the missing steady state has to be
    // solved.
    if (solveSteadyState && !steadyStateSolved_) {
      SolveClusterSteadyState();
      steadyStateSolved_ = true;
    }
    return true;
  }
  return SetVoltage(voltageMv, solveSteadyState);
}

void ModelKinetics::SetVariablesOnly(double voltageMv) {
  // With -80 mV cached, a call at -80 keeps the cache, while a call at 0 drops it, and going back
  // to -80 does not revive it.
  if (!(cacheValid_ && voltageMv == cacheVoltage_)) cacheValid_ = false;
  model_.SetPresentVoltage(voltageMv);
  model_.ComputeVariables(voltageMv);
}

void ModelKinetics::StateProbabilities(const double* clusterProbabilities, double* stateProbabilities) const {
  for (int c = 0; c < clusterCount_; ++c) {
    const Cluster& cluster = model_.ClusterAt(c);
    for (int m = 0; m < cluster.memberCount; ++m)
      stateProbabilities[cluster.members[m]] = clusterProbabilities[c] * cluster.equilibrium[m];
  }
}

double ModelKinetics::GatingCurrent(const double* stateProbabilities) const {
  // Charge moved per second, summed over the transitions out of every state.
  double total = 0.0;
  std::size_t t = 0;
  while (t < transitions_.size()) {
    const int from = transitions_[t].from;
    double flux = 0.0;
    for (; t < transitions_.size() && transitions_[t].from == from; ++t) {
      const int to = transitions_[t].to;
      flux += charge_[Index(from, to)] * stateRates_[Index(from, to)];
    }
    total += stateProbabilities[from] * flux;
  }
  // An occupancy of 0.5 in a state that moves one charge at 1000 per second gives about 8e-5 pA.
  return kElementaryChargeRatePa * total;
}

double ModelKinetics::OccupancyCurrent(const double* clusterProbabilities, double* gatingPa) {
  double channel = 0.0;
  if (model_.UseChannelCurrent()) {
    for (int c = 0; c < clusterCount_; ++c)
      channel += clusterProbabilities[c] * clusterCurrent_[static_cast<std::size_t>(c)];
  }
  double gating = 0.0;
  if (model_.CalculateCurrentFunction()) {
    if (!model_.IsReady()) {
      if (!model_.ApplyingText()) host_.Alert("NOT READY");
    } else {
      StateProbabilities(clusterProbabilities, stateProbabilities_.data());
      if (model_.AutomaticCurrent()) {
        gating = GatingCurrent(stateProbabilities_.data());
      } else {
        // Unlike state and rate formulas, the current function gets the undivided voltage, and its
        // rates are those between clusters, not between states.
        EvaluationContext context = model_.FormulaContext(model_.PresentVoltage());
        context.probabilities = stateProbabilities_.data();
        context.probabilityCount = stateCount_;
        context.rates = qRows_.data();
        context.rateRows = clusterCount_;
        context.rateColumns = clusterCount_;
        gating = model_.CurrentFunction().Evaluate(context);
      }
    }
  }
  // The divisor applies to the total and to the gating part alike, so their difference is the
  // channel part.
  const double divisor = model_.CurrentDivisor();
  if (gatingPa) *gatingPa = gating / divisor;
  return (channel + gating) / divisor;
}

bool ModelKinetics::SteadyStateCurrent(SteadyState& result) {
  if (!model_.IsComputed()) return false;
  result.stateCount = stateCount_;
  result.probabilities.fill(0.0);
  StateProbabilities(clusterSteadyState_.data(), result.probabilities.data());
  result.currentPa = OccupancyCurrent(clusterSteadyState_.data(), &result.gatingPa);
  return true;
}

double ModelKinetics::RateAt(double voltageMv, int from, int to) {
  const bool pairValid =
      from >= 0 && to >= 0 && from < model_.NumberOfStates() && to < model_.NumberOfStates() && from != to;
  const Rate* rate = pairValid ? model_.RateEntry(from, to) : nullptr;
  if (cacheValid_ && model_.IsComputed() && voltageMv == cacheVoltage_ && model_.PresentVoltage() == voltageMv) {
    return rate && rate->active ? stateRates_[Index(from, to)] : 0.0;
  }
  // The model is left at this voltage, not restored, and this happens even when the pair turns out
  // to have no rate.
  model_.SetPresentVoltage(voltageMv);
  model_.ComputeVariables(voltageMv);
  // The other voltage-dependent values no longer belong to the present voltage.
  cacheValid_ = false;
  if (!rate || !rate->active) return 0.0;
  return rate->formula.Evaluate(model_.FormulaContext(voltageMv / model_.RateVoltageDivisor()));
}

// Inflow from the other clusters minus outflow. With y = 0.75, 0.25 and rates 2 from 0 to 1 and 4
// back, the results are -0.5 and +0.5; they cancel, so the total occupancy is conserved.
void ModelKinetics::ClusterDerivatives(const double* y, double* dydt) const {
  const int n = clusterCount_;
  const double* q = qFrom_.data();
  const double* out = qOut_.data();
  for (int c = 0; c < n; ++c) {
    double inflow = 0.0;
    for (int d = 0; d < c; ++d) inflow += y[d] * q[static_cast<std::size_t>(d) * n + c];
    for (int d = c + 1; d < n; ++d) inflow += y[d] * q[static_cast<std::size_t>(d) * n + c];
    dydt[c] = inflow - y[c] * out[c];
  }
}
