#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/Cluster.h"
#include "model/EvaluationContext.h"
#include "model/Formula.h"
#include "model/ModelFileReserve.h"
#include "model/Rate.h"
#include "model/State.h"

class HostPort;

// The kinetic model of the simulated cell: states, transitions with rate formulas, variables, user
// functions, parameters and an optional extra current term. The tables have fixed capacities so that
// evaluation indexes directly and never allocates. Every editing operation checks its arguments, leaves
// the model unchanged when it refuses, and updates the model (references, connectivity, clusters) after
// a change.
class Model {
 public:
  static constexpr int kMaxStates = 100;
  static constexpr int kMaxVariables = 100;
  static constexpr int kMaxFunctions = 100;
  static constexpr int kParameterCount = 500;
  static constexpr int kTextParameterCount = 36;  // A[0] ... A[35] appear in the model text and the dialog
  static constexpr int kVariableValueCount = 1001;
  static constexpr int kVoltageSlot = 1000;  // variable-value element holding the present voltage in mV
  // One evaluation of any formula, the user functions it calls included, goes through at most this many
  // nodes; beyond it the model is invalid ("Formula too costly to evaluate"), as calls of calls would
  // otherwise multiply into an evaluation that never ends.
  static constexpr std::int64_t kMaxEvaluationNodes = 100000;

  struct RateInfo {
    std::string text;
    bool fast = false;
    bool active = true;
  };

  explicit Model(HostPort& host);
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;
  ~Model();

  HostPort& Host() const { return host_; }

  // --- states
  int NumberOfStates() const { return static_cast<int>(states_.size()); }
  // The new index, or -1 when refused (100 states, a position outside 0 ... 1, a formula that does not parse).
  int AddState(const State& record);
  bool DuplicateState(int k);
  bool RemoveState(int k);
  bool SetStateLabel(int k, const std::string& label);
  bool SetStateCurrent(int k, const std::string& text);
  bool SetStateSigma(int k, const std::string& text);
  bool SetStateInitialProbability(int k, const std::string& text);
  bool SetStatePosition(int k, double x, double y);
  // A copy of the record without compiled trees.
  std::optional<State> GetState(int k) const;
  // The state itself with its compiled formulas; k must lie in 0 ... n-1.
  const State& StateAt(int k) const { return states_[static_cast<std::size_t>(k)]; }
  // The cached single-channel current and sigma at the present voltage.
  void SetStateValues(int k, double currentValue, double sigmaValue);

  // --- transitions
  bool SetRate(int from, int to, const std::string& text, bool fast, bool active);
  bool RemoveRate(int from, int to);
  std::optional<RateInfo> GetRate(int from, int to) const;
  // The transition with its compiled formula, or null for an empty entry or a bad pair.
  const Rate* RateEntry(int from, int to) const;

  // --- variables (w[k])
  int NumberOfVariables() const { return static_cast<int>(variables_.size()); }
  const Formula& Variable(int k) const { return variables_[static_cast<std::size_t>(k)]; }
  bool AddVariable(const std::string& text);
  bool ChangeVariable(int k, const std::string& text);
  bool InsertVariable(int k, const std::string& text);
  bool RemoveLastVariable();
  bool RemoveVariable(int k);

  // --- user functions (FUNC[k])
  int NumberOfFunctions() const { return static_cast<int>(functions_.size()); }
  const Formula& Function(int k) const { return functions_[static_cast<std::size_t>(k)]; }
  const Formula* FunctionTable() const { return functions_.data(); }
  bool AddFunction(const std::string& text);
  bool ChangeFunction(int k, const std::string& text);
  bool RemoveLastFunction();

  // --- current function
  bool SetCurrentFunction(const std::string& text);
  void ClearCurrentFunction();
  const Formula& CurrentFunction() const { return currentFunction_; }
  bool AutomaticCurrent() const { return automaticCurrent_; }
  void SetAutomaticCurrent(bool on) { automaticCurrent_ = on; }
  // An empty text, or one with "AUTO" (any case) before its first apostrophe.
  static bool SelectsAutomaticCurrent(std::string_view text);
  bool CalculateCurrentFunction() const { return calculateCurrentFunction_; }
  void SetCalculateCurrentFunction(bool on) { calculateCurrentFunction_ = on; }
  bool UseChannelCurrent() const { return useChannelCurrent_; }
  void SetUseChannelCurrent(bool on) { useChannelCurrent_ = on; }

  // --- parameters and stored-only values
  std::array<double, kParameterCount>& Parameters() { return parameters_; }
  const std::array<double, kParameterCount>& Parameters() const { return parameters_; }
  std::array<int, kParameterCount>& FitFlags() { return fitFlags_; }
  const std::array<int, kParameterCount>& FitFlags() const { return fitFlags_; }
  std::array<int, kParameterCount>& AlternativeFlags() { return alternativeFlags_; }
  const std::array<int, kParameterCount>& AlternativeFlags() const { return alternativeFlags_; }
  std::array<double, kMaxStates>& InitialProbabilityValues() { return initialProbabilityValues_; }
  const std::array<double, kMaxStates>& InitialProbabilityValues() const { return initialProbabilityValues_; }
  std::array<int, kMaxStates>& InitialProbabilityFitFlags() { return initialProbabilityFitFlags_; }
  const std::array<int, kMaxStates>& InitialProbabilityFitFlags() const { return initialProbabilityFitFlags_; }
  ModelFileReserve& FileReserve() { return fileReserve_; }
  const ModelFileReserve& FileReserve() const { return fileReserve_; }

  // Rate formulas see x = V / rate divisor, state formulas x = V / state divisor; the total current is
  // divided by the current divisor.
  double RateVoltageDivisor() const { return rateVoltageDivisor_; }
  void SetRateVoltageDivisor(double divisor) { rateVoltageDivisor_ = divisor; }
  double StateVoltageDivisor() const { return stateVoltageDivisor_; }
  void SetStateVoltageDivisor(double divisor) { stateVoltageDivisor_ = divisor; }
  double CurrentDivisor() const { return currentDivisor_; }
  void SetCurrentDivisor(double divisor) { currentDivisor_ = divisor; }

  // --- values at the present voltage
  // Element k < 100: variable k; element 1000: the present voltage in mV.
  const std::array<double, kVariableValueCount>& VariableValues() const { return variableValues_; }
  // For evaluations that compute the variables themselves (ModelKinetics).
  std::array<double, kVariableValueCount>& VariableValues() { return variableValues_; }
  double PresentVoltage() const { return variableValues_[kVoltageSlot]; }
  void SetPresentVoltage(double voltage) { variableValues_[kVoltageSlot] = voltage; }
  // Variables in order at voltage V; later variables see the new values of earlier ones.
  void ComputeVariables(double voltage);
  // Parameters, variable values and function table with the given free variable; no probabilities and no
  // rate matrix (the caller adds them for the current function).
  EvaluationContext FormulaContext(double x) const;

  // --- status
  // Reference check, connectivity and clusters; clears the computed flag.
  void Update();
  // Holds updates back while a whole model is assembled (the model file); the caller updates once at the end.
  void SetUpdatesDeferred(bool deferred) { updatesDeferred_ = deferred; }
  bool IsValid() const { return valid_; }
  bool IsConnected() const { return connected_; }
  bool IsComputed() const { return computed_; }
  void SetComputed(bool computed) { computed_ = computed; }
  bool IsReady() const { return NumberOfStates() > 1 && valid_ && connected_; }

  // --- fast-equilibrium clusters, rebuilt by Update when the model is ready
  int ClusterCount() const { return clusterCount_; }
  const Cluster& ClusterAt(int c) const { return clusters_[static_cast<std::size_t>(c)]; }
  Cluster& ClusterAt(int c) { return clusters_[static_cast<std::size_t>(c)]; }

  // --- model text (ModelText prints and applies it)
  const std::string& LastTextError() const { return lastTextError_; }
  void SetLastTextError(const std::string& message) { lastTextError_ = message; }
  bool ApplyingText() const { return applyingText_; }
  // While a text is applied model messages are not shown.
  void SetApplyingText(bool on) { applyingText_ = on; }

  // Removes every state, transition, variable and function and the current function's tree.
  void ResetStructure();
  // Compiles the current function's text again, by the rule of SetCurrentFunction; a text that does not
  // parse leaves the function without a tree.
  void RecompileCurrentFunction();

 private:
  // An alert, unless a model text is being applied.
  void Message(const std::string& text);
  bool CheckModelReferences();
  bool CheckFunctionCalls();
  bool CheckEvaluationCosts();
  bool CheckConnectivity() const;
  void BuildClusters();
  bool ValidState(int k) const { return k >= 0 && k < NumberOfStates(); }
  std::unique_ptr<Rate>& Entry(int from, int to) {
    return rates_[static_cast<std::size_t>(from) * kMaxStates + static_cast<std::size_t>(to)];
  }
  const std::unique_ptr<Rate>& Entry(int from, int to) const {
    return rates_[static_cast<std::size_t>(from) * kMaxStates + static_cast<std::size_t>(to)];
  }
  // Moves every transition (i, j) to (map(i), map(j)); pairs mapped to -1 are deleted.
  template <typename Map>
  void RemapRates(Map map);
  // Every formula of the model, for the index rewriting of variable insertion and removal.
  std::vector<Formula*> FormulasUsingVariables(int firstVariable);
  bool SetStateFormula(int k, Formula State::*member, const std::string& text);
  bool ChangeListedFormula(std::vector<Formula>& list, int k, const std::string& text);

  HostPort& host_;
  std::vector<State> states_;
  std::vector<std::unique_ptr<Rate>> rates_;  // kMaxStates x kMaxStates, row = from
  std::vector<Formula> variables_;
  std::vector<Formula> functions_;
  std::vector<std::int64_t> functionCosts_;  // nodes of one evaluation, set by CheckFunctionCalls
  std::array<double, kVariableValueCount> variableValues_{};
  std::array<double, kParameterCount> parameters_{};
  std::array<int, kParameterCount> fitFlags_{};
  std::array<int, kParameterCount> alternativeFlags_{};
  std::array<double, kMaxStates> initialProbabilityValues_{};
  std::array<int, kMaxStates> initialProbabilityFitFlags_{};
  ModelFileReserve fileReserve_;
  double rateVoltageDivisor_ = 1.0;
  double stateVoltageDivisor_ = 1.0;
  double currentDivisor_ = 1.0;
  Formula currentFunction_;
  bool automaticCurrent_ = false;
  bool calculateCurrentFunction_ = false;
  bool useChannelCurrent_ = true;
  std::string lastTextError_;
  bool applyingText_ = false;
  bool updatesDeferred_ = false;
  bool valid_ = false;
  bool connected_ = false;
  bool computed_ = false;
  std::array<Cluster, kMaxStates> clusters_{};
  int clusterCount_ = 0;
};
