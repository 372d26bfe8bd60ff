#include "model/ModelKinetics.h"

#include <algorithm>
#include <cmath>

#include "base/HostPort.h"
#include "model/DoubleLanes.h"
#include "model/Model.h"

namespace {
// kT/e in mV: ln of the rate ratio over 1 mV times this is the charge in elementary charges.
constexpr double kThermalVoltageMv = 25.0;
constexpr double kNegligibleCharge = 1e-100;
// Clusters up to this count take the derivative from Q's rows as they stand, two clusters at a time; above
// it the transitions are fewer than the entries of Q.
constexpr int kDenseClusters = 16;

using double_lanes::Lanes;
using double_lanes::Load;
using double_lanes::Store;

// dy_c/dt = sum over d of y_d q[d][c], by ascending d, minus y_c out_c, for n clusters (N when fixed at compile
// time, so that the loops are laid out in full); q has rows of `width` values. Returns the sum of y_c current_c
// by ascending c when current is given.
template <int N>
double DerivativesFromRows(int runtimeN, const double* q, std::size_t width, const double* out, const double* y,
                           double* dydt, const double* current) {
  const int n = N > 0 ? N : runtimeN;
  double channel = 0.0;
  if (current) {
#pragma GCC unroll 16
    for (int c = 0; c < n; ++c) channel += y[c] * current[c];
  }
  int c = 0;
#pragma GCC unroll 8
  for (; c + 1 < n; c += 2) {
    Lanes inflow = {0.0, 0.0};
#pragma GCC unroll 16
    for (int d = 0; d < n; ++d) inflow += y[d] * Load(q + static_cast<std::size_t>(d) * width + c);
    Store(dydt + c, inflow - Load(y + c) * Load(out + c));
  }
  if (c < n) {
    double inflow = 0.0;
#pragma GCC unroll 16
    for (int d = 0; d < n; ++d) inflow += y[d] * q[static_cast<std::size_t>(d) * width + c];
    dydt[c] = inflow - y[c] * out[c];
  }
  return channel;
}

// out_c = sum of row c of q by ascending column.
template <int N>
void RowSums(int runtimeN, const double* q, std::size_t width, double* out) {
  const int n = N > 0 ? N : runtimeN;
#pragma GCC unroll 16
  for (int c = 0; c < n; ++c) {
    const double* row = q + static_cast<std::size_t>(c) * width;
    double sum = 0.0;
#pragma GCC unroll 16
    for (int d = 0; d < n; ++d) sum += row[d];
    out[c] = sum;
  }
}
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

void ModelKinetics::RefreshStructure() {
  stateCount_ = std::min(model_.NumberOfStates(), kMaxStates);
  clusterCount_ = std::min(model_.ClusterCount(), kMaxStates);
  transitions_.clear();
  for (int from = 0; from < stateCount_; ++from) {
    for (int to = 0; to < stateCount_; ++to) {
      const Rate* rate = from == to ? nullptr : model_.RateEntry(from, to);
      if (rate && rate->active) transitions_.push_back(Transition{from, to, &rate->formula});
    }
  }
  // Everything is read within the present counts only.
  for (int row = 0; row < stateCount_; ++row) {
    std::fill_n(stateRates_.begin() + static_cast<std::ptrdiff_t>(Index(row, 0)), stateCount_, 0.0);
    std::fill_n(shiftedRates_.begin() + static_cast<std::ptrdiff_t>(Index(row, 0)), stateCount_, 0.0);
    std::fill_n(q_.begin() + static_cast<std::ptrdiff_t>(Index(row, 0)), stateCount_, 0.0);
  }
  qWidth_ = (clusterCount_ + 1) / 2 * 2;
  generator_.assign(static_cast<std::size_t>(clusterCount_) * clusterCount_, 0.0);
  generatorCurrent_ = false;
  std::fill_n(qFrom_.begin(), static_cast<std::size_t>(clusterCount_) * qWidth_, 0.0);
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
  BuildClusterTables();
  // The flows into every state, by ascending source state, as the derivative sums them.
  incomingStart_.assign(static_cast<std::size_t>(stateCount_) + 1, 0);
  incoming_.clear();
  for (int to = 0; to < stateCount_; ++to) {
    incomingStart_[static_cast<std::size_t>(to)] = static_cast<int>(incoming_.size());
    for (const Transition& transition : transitions_)
      if (transition.to == to) incoming_.push_back(Flow{transition.from, QIndex(transition.from, to)});
  }
  incomingStart_[static_cast<std::size_t>(stateCount_)] = static_cast<int>(incoming_.size());
  // And the rates out of every state, in the order the sum over them takes.
  outgoingStart_.assign(static_cast<std::size_t>(stateCount_) + 1, 0);
  outgoing_.clear();
  for (int from = 0; from < stateCount_; ++from) {
    outgoingStart_[static_cast<std::size_t>(from)] = static_cast<int>(outgoing_.size());
    for (const Transition& transition : transitions_)
      if (transition.from == from) outgoing_.push_back(QIndex(from, transition.to));
  }
  outgoingStart_[static_cast<std::size_t>(stateCount_)] = static_cast<int>(outgoing_.size());
  structureValid_ = true;
  BuildProgram();
}

void ModelKinetics::BuildClusterTables() {
  withinCluster_.clear();
  withinStart_.assign(static_cast<std::size_t>(clusterCount_) + 1, 0);
  between_.clear();
  betweenRates_.clear();
  if (singleStateClusters_) return;
  // For each cluster of several states, the places in stateRates_ of the rates among its members, row by row
  // as its workspace takes them (the diagonal's places hold the 0 of the state's diagonal, which no transition
  // writes, as do those of the inactive transitions).
  for (int c = 0; c < clusterCount_; ++c) {
    withinStart_[static_cast<std::size_t>(c)] = static_cast<int>(withinCluster_.size());
    const Cluster& cluster = model_.ClusterAt(c);
    if (cluster.memberCount < 2) continue;
    for (int a = 0; a < cluster.memberCount; ++a)
      for (int b = 0; b < cluster.memberCount; ++b)
        withinCluster_.push_back(Index(cluster.members[a], cluster.members[b]));
  }
  withinStart_[static_cast<std::size_t>(clusterCount_)] = static_cast<int>(withinCluster_.size());
  // For each pair of clusters and each member of the first, the rates of its transitions into the second in
  // the order of the second's members: Q sums exactly these (the rates that are not there are zeros).
  for (int c = 0; c < clusterCount_; ++c) {
    const Cluster& from = model_.ClusterAt(c);
    for (int d = 0; d < clusterCount_; ++d) {
      if (c == d) continue;
      const Cluster& to = model_.ClusterAt(d);
      for (int m = 0; m < from.memberCount; ++m) {
        const int start = static_cast<int>(betweenRates_.size());
        for (int k = 0; k < to.memberCount; ++k) {
          const Rate* rate = model_.RateEntry(from.members[m], to.members[k]);
          if (rate && rate->active) betweenRates_.push_back(Index(from.members[m], to.members[k]));
        }
        if (static_cast<int>(betweenRates_.size()) > start)
          between_.push_back(Between{c, d, m, start, static_cast<int>(betweenRates_.size())});
      }
    }
  }
}

void ModelKinetics::BuildProgram() {
  if (!useProgram_ || !program_.Build(model_, model_.VariableValues().data())) return;
  for (int s = 0; s < stateCount_; ++s) {
    const State& state = model_.StateAt(s);
    program_.AddOutput(state.current.Tree(), VoltageProgram::Argument::StateArgument,
                       &stateCurrent_[static_cast<std::size_t>(s)]);
    program_.AddOutput(state.sigma.Tree(), VoltageProgram::Argument::StateArgument,
                       &stateSigma_[static_cast<std::size_t>(s)]);
  }
  for (const Transition& transition : transitions_) {
    // With one state per cluster the rates go straight into Q.
    double* destination = singleStateClusters_ ? &qFrom_[QIndex(transition.from, transition.to)]
                                               : &stateRates_[Index(transition.from, transition.to)];
    program_.AddOutput(transition.formula->Tree(), VoltageProgram::Argument::RateArgument, destination);
  }
  program_.Finish();
}

void ModelKinetics::UseCompiledProgram(bool on) {
  useProgram_ = on;
  structureValid_ = false;
  cacheValid_ = false;
}

// Rate formulas see the voltage after division by the rate divisor, but the variables they use
// must already be computed at the undivided voltage. Entries without an active transition are not
// touched.
void ModelKinetics::EvaluateStateRates(double voltageMv, std::vector<double>& rates) {
  const EvaluationContext context = model_.FormulaContext(voltageMv / model_.RateVoltageDivisor());
  for (const Transition& transition : transitions_)
    rates[Index(transition.from, transition.to)] = transition.formula->Evaluate(context);
}

void ModelKinetics::CompactRates() {
  for (const Transition& transition : transitions_)
    qFrom_[QIndex(transition.from, transition.to)] = stateRates_[Index(transition.from, transition.to)];
}

void ModelKinetics::SumOutgoingRates() {
  if (clusterCount_ <= kDenseClusters) {
    // The rows of Q hold 0 wherever there is no transition: the sums are those over the transitions.
    const auto width = static_cast<std::size_t>(qWidth_);
    switch (clusterCount_) {
      case 4:
        return RowSums<4>(clusterCount_, qFrom_.data(), width, qOut_.data());
      case 5:
        return RowSums<5>(clusterCount_, qFrom_.data(), width, qOut_.data());
      case 6:
        return RowSums<6>(clusterCount_, qFrom_.data(), width, qOut_.data());
      case 8:
        return RowSums<8>(clusterCount_, qFrom_.data(), width, qOut_.data());
      default:
        return RowSums<0>(clusterCount_, qFrom_.data(), width, qOut_.data());
    }
  }
  const double* q = qFrom_.data();
  const std::size_t* place = outgoing_.data();
  const int* end = outgoingStart_.data() + 1;
  for (int c = 0; c < clusterCount_; ++c) {
    double out = 0.0;
    for (const std::size_t* last = outgoing_.data() + end[c]; place != last; ++place) out += q[*place];
    qOut_[static_cast<std::size_t>(c)] = out;
  }
}

void ModelKinetics::ScatterRates() {
  for (const Transition& transition : transitions_)
    stateRates_[Index(transition.from, transition.to)] = qFrom_[QIndex(transition.from, transition.to)];
}

void ModelKinetics::ComputeAt(double voltageMv) {
  model_.SetPresentVoltage(voltageMv);
  generatorCurrent_ = false;
  const bool compiled = CompiledProgramInUse();
  if (compiled) {
    program_.Evaluate(voltageMv);
  } else {
    ComputeFormulasAt(voltageMv);
  }
  if (singleStateClusters_) {
    // Q and its row sums are what the derivative and the current need; the model's copies follow in
    // PublishValues.
    if (!compiled) CompactRates();
    SumOutgoingRates();
    rateMatrixCurrent_ = false;
    published_ = false;
    return;
  }
  // The equilibria and Q work from this object's own state values; the model's copies follow in
  // PublishValues.
  ComputeClusterEquilibria();
  if (clusterCount_ > 1) ComputeClusterRates();
  published_ = false;
}

void ModelKinetics::PublishValues() {
  if (published_) return;
  published_ = true;
  if (singleStateClusters_) ScatterRates();
  for (int s = 0; s < stateCount_; ++s)
    model_.SetStateValues(s, stateCurrent_[static_cast<std::size_t>(s)], stateSigma_[static_cast<std::size_t>(s)]);
  // Clusters of several states have theirs from the computation.
  if (singleStateClusters_) ComputeClusterEquilibria();
  FillRateMatrix();
}

void ModelKinetics::FillRateMatrix() {
  if (rateMatrixCurrent_) return;
  rateMatrixCurrent_ = true;
  if (clusterCount_ > 1) ComputeClusterRates();
}

void ModelKinetics::ComputeFormulasAt(double voltageMv) {
  model_.ComputeVariables(voltageMv);
  const EvaluationContext context = model_.FormulaContext(voltageMv / model_.StateVoltageDivisor());
  for (int s = 0; s < stateCount_; ++s) {
    const State& state = model_.StateAt(s);
    stateCurrent_[static_cast<std::size_t>(s)] = state.current.Evaluate(context);
    stateSigma_[static_cast<std::size_t>(s)] = state.sigma.Evaluate(context);
  }
  EvaluateStateRates(voltageMv, stateRates_);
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
    double* rates = workspace.Rates();
    const std::size_t* place = withinCluster_.data() + withinStart_[static_cast<std::size_t>(c)];
    const double* stateRates = stateRates_.data();
    for (int i = 0; i < count * count; ++i) rates[i] = stateRates[place[i]];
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
  if (singleStateClusters_) {
    // Cluster c is state c with equilibrium 1: Q holds the rates already (the rest stays 0).
    for (const Transition& transition : transitions_)
      q_[Index(transition.from, transition.to)] = qFrom_[QIndex(transition.from, transition.to)];
    return;
  }
  for (int c = 0; c < n; ++c)
    for (int d = 0; d < n; ++d) q_[Index(c, d)] = 0.0;
  // Q[c][d] = sum over the members m of c of pi_m times the sum of m's rates into d.
  const double* stateRates = stateRates_.data();
  for (const Between& group : between_) {
    double out = 0.0;
    for (int r = group.start; r < group.end; ++r) out += stateRates[betweenRates_[static_cast<std::size_t>(r)]];
    q_[Index(group.from, group.to)] +=
        model_.ClusterAt(group.from).equilibrium[static_cast<std::size_t>(group.member)] * out;
  }
  for (int c = 0; c < n; ++c) {
    double out = 0.0;
    for (int d = 0; d < n; ++d) {
      if (d != c) out += q_[Index(c, d)];
      qFrom_[QIndex(c, d)] = c == d ? 0.0 : q_[Index(c, d)];
    }
    qOut_[static_cast<std::size_t>(c)] = out;
  }
}

void ModelKinetics::SolveClusterSteadyState() {
  if (clusterCount_ < 2) {
    clusterSteadyState_[0] = 1.0;
    return;
  }
  FillRateMatrix();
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
  const bool structureCurrent = structureValid_ && model_.IsComputed();
  model_.SetPresentVoltage(voltageMv);
  model_.SetComputed(false);
  cacheValid_ = false;
  if (!model_.IsReady()) return false;
  if (!structureCurrent) {
    RefreshStructure();
  } else if (solveSteadyState && useProgram_ && !program_.Matches(model_)) {
    // A new sweep: the parameter table may have been edited since the program was built.
    BuildProgram();
  }
  ComputeAt(voltageMv);
  PublishValues();
  if (clusterCount_ > 1) {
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
  // Another voltage can then be taken without the checks above, as long as nothing else changes.
  quickMoves_ = !(model_.CalculateCurrentFunction() && model_.AutomaticCurrent());
  return true;
}

bool ModelKinetics::MoveToVoltage(double voltageMv, bool solveSteadyState) {
  if (cacheValid_ && model_.IsComputed() && voltageMv == cacheVoltage_ && model_.PresentVoltage() == voltageMv) {
    if (solveSteadyState && !steadyStateSolved_) {
      SolveClusterSteadyState();
      steadyStateSolved_ = true;
    }
    return true;
  }
  if (!solveSteadyState && quickMoves_ && cacheValid_ && model_.IsComputed()) {
    ComputeAt(voltageMv);
    cacheVoltage_ = voltageMv;
    steadyStateSolved_ = false;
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
  if (!gatingPa && singleStateClusters_ && model_.UseChannelCurrent() && !model_.CalculateCurrentFunction()) {
    double channel = 0.0;
    for (int c = 0; c < clusterCount_; ++c)
      channel += clusterProbabilities[c] * stateCurrent_[static_cast<std::size_t>(c)];
    return (channel + 0.0) / model_.CurrentDivisor();
  }
  double channel = 0.0;
  if (model_.UseChannelCurrent()) {
    // Cluster c is state c when every cluster has one state.
    const double* current = singleStateClusters_ ? stateCurrent_.data() : clusterCurrent_.data();
    for (int c = 0; c < clusterCount_; ++c) channel += clusterProbabilities[c] * current[c];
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
        FillRateMatrix();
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
    PublishValues();
    return rate && rate->active ? stateRates_[Index(from, to)] : 0.0;
  }
  model_.SetPresentVoltage(voltageMv);
  model_.ComputeVariables(voltageMv);
  // The other voltage-dependent values no longer belong to the present voltage.
  cacheValid_ = false;
  if (!rate || !rate->active) return 0.0;
  return rate->formula.Evaluate(model_.FormulaContext(voltageMv / model_.RateVoltageDivisor()));
}

double ModelKinetics::DerivativesAndCurrent(const double* y, double* dydt) {
  if (!singleStateClusters_ || !model_.UseChannelCurrent() || model_.CalculateCurrentFunction()) {
    ClusterDerivatives(y, dydt);
    return OccupancyCurrent(y);
  }
  if (clusterCount_ <= kDenseClusters) {
    const double channel = RowDerivatives(y, dydt, stateCurrent_.data());
    return (channel + 0.0) / model_.CurrentDivisor();
  }
  const double* q = qFrom_.data();
  const double* out = qOut_.data();
  const double* current = stateCurrent_.data();
  const Flow* flow = incoming_.data();
  const int* end = incomingStart_.data() + 1;
  double channel = 0.0;
  for (int c = 0; c < clusterCount_; ++c) {
    double inflow = 0.0;
    for (const Flow* last = incoming_.data() + end[c]; flow != last; ++flow) inflow += y[flow->from] * q[flow->q];
    dydt[c] = inflow - y[c] * out[c];
    channel += y[c] * current[c];
  }
  return (channel + 0.0) / model_.CurrentDivisor();
}

const double* ModelKinetics::GeneratorMatrix() {
  const int n = clusterCount_;
  if (!generatorCurrent_) {
    generatorCurrent_ = true;
    generator_.resize(static_cast<std::size_t>(n) * n);
    for (int c = 0; c < n; ++c)
      for (int d = 0; d < n; ++d)
        generator_[static_cast<std::size_t>(c) * n + d] =
            c == d ? -qOut_[static_cast<std::size_t>(c)] : qFrom_[QIndex(d, c)];
  }
  return generator_.data();
}

double ModelKinetics::RowDerivatives(const double* y, double* dydt, const double* current) const {
  // Q's rows hold 0 on the diagonal and for every missing transition: their terms are exact zeros, and the
  // others are summed by ascending source cluster, as the sums over the transitions take them.
  const int n = clusterCount_;
  const auto width = static_cast<std::size_t>(qWidth_);
  const double* q = qFrom_.data();
  const double* out = qOut_.data();
  switch (n) {
    case 2:
      return DerivativesFromRows<2>(n, q, width, out, y, dydt, current);
    case 3:
      return DerivativesFromRows<3>(n, q, width, out, y, dydt, current);
    case 4:
      return DerivativesFromRows<4>(n, q, width, out, y, dydt, current);
    case 5:
      return DerivativesFromRows<5>(n, q, width, out, y, dydt, current);
    case 6:
      return DerivativesFromRows<6>(n, q, width, out, y, dydt, current);
    case 7:
      return DerivativesFromRows<7>(n, q, width, out, y, dydt, current);
    case 8:
      return DerivativesFromRows<8>(n, q, width, out, y, dydt, current);
    default:
      return DerivativesFromRows<0>(n, q, width, out, y, dydt, current);
  }
}

void ModelKinetics::ClusterDerivatives(const double* y, double* dydt) const {
  const int n = clusterCount_;
  const double* out = qOut_.data();
  if (n <= kDenseClusters) {
    RowDerivatives(y, dydt);
    return;
  }
  if (!singleStateClusters_) {
    for (int c = 0; c < n; ++c) {
      const double* q = qFrom_.data();
      double inflow = 0.0;
      for (int d = 0; d < c; ++d) inflow += y[d] * q[QIndex(d, c)];
      for (int d = c + 1; d < n; ++d) inflow += y[d] * q[QIndex(d, c)];
      dydt[c] = inflow - y[c] * out[c];
    }
    return;
  }
  // Only the transitions: the terms of the rates that are not there are exact zeros.
  const double* q = qFrom_.data();
  const Flow* flow = incoming_.data();
  const int* end = incomingStart_.data() + 1;
  for (int c = 0; c < n; ++c) {
    double inflow = 0.0;
    for (const Flow* last = incoming_.data() + end[c]; flow != last; ++flow) inflow += y[flow->from] * q[flow->q];
    dydt[c] = inflow - y[c] * out[c];
  }
}
