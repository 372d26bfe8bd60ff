#pragma once

#include <array>
#include <vector>

#include "model/MarkovWorkspace.h"
#include "model/Model.h"
#include "model/VoltageProgram.h"

class HostPort;
struct Formula;

// The model at one membrane voltage: variables, state currents and noise amplitudes, the equilibrium
// inside every fast-equilibrium cluster, the rate matrix Q between clusters, the cluster steady state,
// the charge matrix of the automatic gating current, and the current carried by an occupancy.
// Units: mV, 1/s, pA.
class ModelKinetics {
 public:
  static constexpr int kMaxStates = 100;
  // Elementary charge times 1/s, in pA.
  static constexpr double kElementaryChargeRatePa = 1.60218e-7;

  struct SteadyState {
    double currentPa = 0.0;  // total current per channel
    double gatingPa = 0.0;   // the current-function part of it
    int stateCount = 0;
    std::array<double, kMaxStates> probabilities{};
  };

  ModelKinetics(Model& model, HostPort& host);
  ModelKinetics(const ModelKinetics&) = delete;
  ModelKinetics& operator=(const ModelKinetics&) = delete;

  Model& GetModel() { return model_; }
  const Model& GetModel() const { return model_; }
  HostPort& Host() { return host_; }

  // Evaluates everything at voltageMv, and solves the cluster steady state when asked; fails when the
  // model is not ready.
  bool SetVoltage(double voltageMv, bool solveSteadyState);
  // As SetVoltage, but keeps the values of the previous call while the voltage and the model are exactly
  // unchanged. For use inside one simulation run, while the model is not edited: another voltage then only
  // updates what the derivative, the currents and the rates need, and the copies the model shows (state and
  // cluster values, the cluster rate matrix) follow at PublishValues.
  bool EnsureVoltage(double voltageMv, bool solveSteadyState) {
    if (!solveSteadyState && cacheValid_ && voltageMv == cacheVoltage_ && model_.IsComputed() &&
        model_.PresentVoltage() == voltageMv)
      return true;
    return MoveToVoltage(voltageMv, solveSteadyState);
  }
  void PublishValues();

  // The steady state of the last SetVoltage that solved it; fails unless the model is computed.
  bool SteadyStateCurrent(SteadyState& result);
  // Total current per channel carried by the cluster occupancy at the present voltage; the current-function
  // part goes to gatingPa when given.
  double OccupancyCurrent(const double* clusterProbabilities, double* gatingPa = nullptr);
  // Rate of the active transition from -> to at voltageMv; 0 for a bad, equal, missing or inactive pair.
  double RateAt(double voltageMv, int from, int to);
  // Sizes the workspace of the cluster steady state.
  bool InitMarkov(int n);
  // Whether the values at a voltage come from the model compiled into one program (the default) or from
  // every formula evaluated by itself; both give the same values.
  void UseCompiledProgram(bool on);
  bool CompiledProgramInUse() const { return useProgram_ && program_.Usable(); }

  // dy/dt of the cluster occupancies under Q at the present voltage.
  void ClusterDerivatives(const double* y, double* dydt) const;
  // Both ClusterDerivatives and OccupancyCurrent, in one pass where they can share it.
  double DerivativesAndCurrent(const double* y, double* dydt);
  // The same as a matrix: ClusterCount() rows of ClusterCount() values, row c giving dy_c/dt.
  const double* GeneratorMatrix();
  // Only the variables at voltageMv, for formulas outside the kinetics (the leak); the other values keep
  // their voltage and are recomputed by the next EnsureVoltage.
  void SetVariablesOnly(double voltageMv);

  int StateCount() const { return stateCount_; }
  int ClusterCount() const { return clusterCount_; }
  const double* ClusterSteadyState() const { return clusterSteadyState_.data(); }
  // After SetVoltage or PublishValues.
  double ClusterRate(int from, int to) const { return q_[Index(from, to)]; }
  // Rate of the active transition from -> to at the present voltage (0 when there is none); after SetVoltage
  // or PublishValues.
  double StateRate(int from, int to) const { return stateRates_[Index(from, to)]; }
  double StateCurrentValue(int s) const { return stateCurrent_[static_cast<std::size_t>(s)]; }
  double StateSigmaValue(int s) const { return stateSigma_[static_cast<std::size_t>(s)]; }
  // Charge z(a, b) in elementary charges moved by the transition a -> b, and its fraction on the way out.
  double Charge(int a, int b) const { return charge_[Index(a, b)]; }
  double Fraction(int a, int b) const { return fraction_[Index(a, b)]; }

 private:
  struct Transition {
    int from;
    int to;
    const Formula* formula;
  };
  // The members of cluster `from` whose transitions reach cluster `to`: member index `member`, its rates in
  // betweenRates_ from start to end.
  struct Between {
    int from;
    int to;
    int member;
    int start;
    int end;
  };
  struct Flow {
    int from;
    std::size_t q;  // the rate's place in qFrom_
  };

  static std::size_t Index(int row, int column) {
    return static_cast<std::size_t>(row) * kMaxStates + static_cast<std::size_t>(column);
  }
  std::size_t QIndex(int from, int to) const {
    return static_cast<std::size_t>(from) * static_cast<std::size_t>(qWidth_) + static_cast<std::size_t>(to);
  }
  bool MoveToVoltage(double voltageMv, bool solveSteadyState);
  void RefreshStructure();
  void BuildClusterTables();
  void BuildProgram();
  void ComputeAt(double voltageMv);
  void ComputeFormulasAt(double voltageMv);
  void EvaluateStateRates(double voltageMv, std::vector<double>& rates);
  // With one state per cluster: the rates of stateRates_ into qFrom_ with their row sums, and back.
  void CompactRates();
  void SumOutgoingRates();
  void ScatterRates();
  void ComputeClusterEquilibria();
  void ComputeClusterRates();
  // Q between the clusters, when it is behind the present voltage.
  void FillRateMatrix();
  void SolveClusterSteadyState();
  void ComputeChargeMatrix(double voltageMv);
  double GatingCurrent(const double* stateProbabilities) const;
  // ClusterDerivatives from the rows of Q, for a few clusters; gives the sum of y_c current_c over the clusters
  // when current is given.
  double RowDerivatives(const double* y, double* dydt, const double* current = nullptr) const;
  void StateProbabilities(const double* clusterProbabilities, double* stateProbabilities) const;

  Model& model_;
  HostPort& host_;

  bool structureValid_ = false;
  int stateCount_ = 0;
  int clusterCount_ = 0;
  bool singleStateClusters_ = true;
  std::vector<Transition> transitions_;  // active transitions, ordered by (from, to)
  std::vector<Flow> incoming_;           // the transitions into every state, by source
  std::vector<int> incomingStart_;       // state s's in incoming_ from [s] to [s + 1]
  std::vector<std::size_t> outgoing_;    // the places in qFrom_ of the transitions out of every state
  std::vector<int> outgoingStart_;
  std::vector<MarkovWorkspace> clusterWorkspaces_;  // one per cluster; used for clusters of 2 or more
  MarkovWorkspace workspace_;                       // the steady state between clusters

  std::vector<std::size_t> withinCluster_;  // see BuildClusterTables
  std::vector<int> withinStart_;
  std::vector<Between> between_;
  std::vector<std::size_t> betweenRates_;

  std::vector<double> stateRates_;  // kMaxStates x kMaxStates, row = from
  std::vector<double> shiftedRates_;
  std::vector<double> q_;  // kMaxStates x kMaxStates, row = from cluster
  std::array<const double*, kMaxStates> qRows_{};
  std::vector<double> qFrom_;  // Q as clusters rows of qWidth_ (an even count), row = from cluster, diagonal 0
  int qWidth_ = 0;
  std::array<double, kMaxStates> qOut_{};
  std::array<double, kMaxStates> stateCurrent_{};
  std::array<double, kMaxStates> stateSigma_{};
  std::array<double, kMaxStates> clusterCurrent_{};  // a compact copy of the clusters' currents
  std::array<double, kMaxStates> clusterSteadyState_{};
  std::array<double, kMaxStates> stateProbabilities_{};
  std::vector<double> charge_;
  std::vector<double> fraction_;

  bool useProgram_ = true;
  VoltageProgram program_;

  bool cacheValid_ = false;
  bool quickMoves_ = false;
  bool published_ = true;
  bool rateMatrixCurrent_ = true;
  bool generatorCurrent_ = false;
  std::vector<double> generator_;
  double cacheVoltage_ = 0.0;
  bool steadyStateSolved_ = false;
};
