/*
 * Holds the editable model: states, the rates between them, variables, functions and the current
 * function, each formula kept as text with a compiled tree. Editing methods compile new text
 * before they store it, renumber what an insertion or removal shifts, and finish with Update.
 * Update checks references, call nesting and evaluation cost, then connectivity, and groups states
 * joined by fast rates into clusters. While updates are deferred these results stay as they were.
 * States are known by their position, so the rate table, the index fields and the formula texts
 * have to be renumbered together.
 */
#include "model/Model.h"

#include <algorithm>

#include "base/HostPort.h"
#include "model/ExpressionTrees.h"
#include "model/FunctionParser.h"
#include "model/TextScan.h"

namespace {
// Written so that NaN fails too: both comparisons are then false.
bool InUnitRange(double value) { return value >= 0.0 && value <= 1.0; }

// Nodes one evaluation of the tree goes through, with the given costs of the user functions it calls,
// counted up to just past the bound.
std::int64_t EvaluationCost(const ExpressionNode* node, const std::vector<std::int64_t>& functionCosts) {
  // Without a tree the cost is 0. Otherwise a node counts 1 plus its two subtrees, and a call adds
  // the whole cost of the function called: a call node with one child, to a function costing 5,
  // makes 1 + 1 + 5 = 7.
  if (!node) return 0;
  std::int64_t cost =
      1 + EvaluationCost(node->left.get(), functionCosts) + EvaluationCost(node->right.get(), functionCosts);
  if (node->kind == ExpressionNode::Kind::FunctionCall && node->index1 >= 0 &&
      node->index1 < static_cast<int>(functionCosts.size()))
    cost += functionCosts[static_cast<std::size_t>(node->index1)];
  // The cap keeps the sums small however deeply calls multiply, and one past the limit is enough
  // for CheckEvaluationCosts to refuse.
  return std::min(cost, Model::kMaxEvaluationNodes + 1);
}
}  // namespace

// The table has its full kMaxStates x kMaxStates size from the start, so appending a state moves
// no rate; only RemapRates renumbers them.
Model::Model(HostPort& host) : host_(host), rates_(static_cast<std::size_t>(kMaxStates) * kMaxStates) {
  initialProbabilityValues_.fill(0.01);
}

Model::~Model() = default;

void Model::Message(const std::string& text) {
  // Silent while applyingText_ is set; the calling method still returns its failure.
  if (!applyingText_) host_.Alert(text);
}

// --- states

int Model::AddState(const State& record) {
  // Returns the new index, or -1 with the model unchanged when the table is full, the position
  // lies outside 0 to 1 or a formula does not compile.
  if (NumberOfStates() >= kMaxStates || !InUnitRange(record.x) || !InUnitRange(record.y)) return -1;
  State state;
  state.label = record.label;
  state.current.text = record.current.text;
  state.sigma.text = record.sigma.text;
  state.initialProbability.text = record.initialProbability.text;
  if (!state.current.Compile(host_) || !state.sigma.Compile(host_) || !state.initialProbability.Compile(host_))
    return -1;
  state.x = record.x;
  state.y = record.y;
  state.reserved1 = record.reserved1;
  state.reserved2 = record.reserved2;
  const int index = NumberOfStates();
  state.index = index;
  // Empties row and column of the new number, so that no rate left there attaches itself to the
  // new state.
  for (int other = 0; other < kMaxStates; ++other) {
    Entry(index, other).reset();
    Entry(other, index).reset();
  }
  states_.push_back(std::move(state));
  Update();
  return index;
}

template <typename Map>
void Model::RemapRates(Map map) {
  // Moves every rate to the numbers that map gives for its two ends; a negative number drops the
  // rate. A second table is needed because moving in place could overwrite a rate not yet moved.
  // The map must not send two kept states to one number.
  std::vector<std::unique_ptr<Rate>> moved(rates_.size());
  for (int from = 0; from < kMaxStates; ++from) {
    for (int to = 0; to < kMaxStates; ++to) {
      std::unique_ptr<Rate>& entry = Entry(from, to);
      if (!entry) continue;
      const int newFrom = map(from);
      const int newTo = map(to);
      if (newFrom < 0 || newTo < 0 || newFrom >= kMaxStates || newTo >= kMaxStates) continue;
      moved[static_cast<std::size_t>(newFrom) * kMaxStates + static_cast<std::size_t>(newTo)] = std::move(entry);
    }
  }
  rates_ = std::move(moved);
}

bool Model::DuplicateState(int k) {
  if (!ValidState(k) || NumberOfStates() >= kMaxStates) return false;
  State copy = states_[static_cast<std::size_t>(k)];
  // Opens a gap at k + 1. With k = 1, states 0 and 1 stay and 2 becomes 3, so the copy at 2 starts
  // without any rates.
  RemapRates([k](int i) { return i <= k ? i : i + 1; });
  states_.insert(states_.begin() + k + 1, std::move(copy));
  for (int i = 0; i < NumberOfStates(); ++i) states_[static_cast<std::size_t>(i)].index = i;
  Update();
  return true;
}

bool Model::RemoveState(int k) {
  // All refusals come before the first change, so a state still named in a function or in the
  // current function leaves the model whole.
  if (!ValidState(k)) return false;
  const std::string expression = ". The expression p[" + std::to_string(k) + "] refers to this state.";
  for (const Formula& function : functions_) {
    if (FunctionParser::RefersToState(function.text, k)) {
      Message("State used in function string " + function.text + expression);
      return false;
    }
  }
  if (FunctionParser::RefersToState(currentFunction_.text, k)) {
    Message("State used in special function string" + expression);
    return false;
  }
  // With k = 1, state 0 stays, 2 becomes 1, and 1 maps to -1, which drops each rate that begins or
  // ends there.
  RemapRates([k](int i) { return i < k ? i : (i == k ? -1 : i - 1); });
  states_.erase(states_.begin() + k);
  for (int i = 0; i < NumberOfStates(); ++i) states_[static_cast<std::size_t>(i)].index = i;
  for (Formula& function : functions_) {
    const std::string before = function.text;
    // Only a text that really changed is compiled again.
    if (FunctionParser::RemoveStateIndex(function.text, k) && function.text != before) function.Compile(host_);
  }
  const std::string before = currentFunction_.text;
  if (FunctionParser::RemoveStateIndex(currentFunction_.text, k) && currentFunction_.text != before)
    RecompileCurrentFunction();
  Update();
  return true;
}

bool Model::SetStateLabel(int k, const std::string& label) {
  if (!ValidState(k)) return false;
  states_[static_cast<std::size_t>(k)].label = label;
  return true;
}

bool Model::SetStateFormula(int k, Formula State::*member, const std::string& text) {
  // The member pointer selects which of the three formulas is replaced, so the setters below share
  // one path. Update runs only after a successful Assign.
  if (!ValidState(k)) return false;
  if (!(states_[static_cast<std::size_t>(k)].*member).Assign(text, host_)) return false;
  Update();
  return true;
}

bool Model::SetStateCurrent(int k, const std::string& text) { return SetStateFormula(k, &State::current, text); }
bool Model::SetStateSigma(int k, const std::string& text) { return SetStateFormula(k, &State::sigma, text); }
bool Model::SetStateInitialProbability(int k, const std::string& text) {
  return SetStateFormula(k, &State::initialProbability, text);
}

bool Model::SetStatePosition(int k, double x, double y) {
  if (!ValidState(k) || !InUnitRange(x) || !InUnitRange(y)) return false;
  states_[static_cast<std::size_t>(k)].x = x;
  states_[static_cast<std::size_t>(k)].y = y;
  return true;
}

std::optional<State> Model::GetState(int k) const {
  if (!ValidState(k)) return std::nullopt;
  const State& state = states_[static_cast<std::size_t>(k)];
  // The formulas of the copy receive their text but no tree. AddState accepts such a record and
  // compiles the texts itself.
  State copy;
  copy.label = state.label;
  copy.current.text = state.current.text;
  copy.sigma.text = state.sigma.text;
  copy.initialProbability.text = state.initialProbability.text;
  copy.x = state.x;
  copy.y = state.y;
  copy.index = state.index;
  copy.reserved1 = state.reserved1;
  copy.reserved2 = state.reserved2;
  copy.currentValue = state.currentValue;
  copy.sigmaValue = state.sigmaValue;
  return copy;
}

void Model::SetStateValues(int k, double currentValue, double sigmaValue) {
  // No Update here: these numbers are results and change neither references nor clusters.
  if (!ValidState(k)) return;
  states_[static_cast<std::size_t>(k)].currentValue = currentValue;
  states_[static_cast<std::size_t>(k)].sigmaValue = sigmaValue;
}

// --- transitions

bool Model::SetRate(int from, int to, const std::string& text, bool fast, bool active) {
  if (!ValidState(from) || !ValidState(to) || from == to) return false;
  Formula formula(text);
  // Compiled before the table is touched, so a bad text keeps the old rate.
  if (!formula.Compile(host_)) return false;
  auto rate = std::make_unique<Rate>();
  rate->formula = std::move(formula);
  rate->fast = fast;
  rate->active = active;
  Entry(from, to) = std::move(rate);
  // Fast belongs to the pair: the opposite rate, if there is one, takes over the flag but keeps
  // its own active setting and formula.
  if (Entry(to, from)) Entry(to, from)->fast = fast;
  Update();
  return true;
}

bool Model::RemoveRate(int from, int to) {
  if (!ValidState(from) || !ValidState(to) || from == to || !Entry(from, to)) return false;
  Entry(from, to).reset();
  Update();
  return true;
}

std::optional<Model::RateInfo> Model::GetRate(int from, int to) const {
  const Rate* rate = RateEntry(from, to);
  if (!rate) return std::nullopt;
  return RateInfo{rate->formula.text, rate->fast, rate->active};
}

const Rate* Model::RateEntry(int from, int to) const {
  // The pointer stays owned by the table and becomes invalid once SetRate or RemoveRate replaces
  // that entry.
  if (!ValidState(from) || !ValidState(to) || from == to) return nullptr;
  return Entry(from, to).get();
}

// --- variables

bool Model::AddVariable(const std::string& text) {
  if (NumberOfVariables() >= kMaxVariables) return false;
  Formula formula(text);
  if (!formula.Compile(host_)) {
    Message("Error parsing the function string. (Model::Changecurrent)");
    return false;
  }
  variables_.push_back(std::move(formula));
  Update();
  return true;
}

bool Model::ChangeListedFormula(std::vector<Formula>& list, int k, const std::string& text) {
  if (k < 0 || k >= static_cast<int>(list.size())) return false;
  if (!list[static_cast<std::size_t>(k)].Assign(text, host_)) return false;
  Update();
  return true;
}

bool Model::ChangeVariable(int k, const std::string& text) { return ChangeListedFormula(variables_, k, text); }

std::vector<Formula*> Model::FormulasUsingVariables(int firstVariable) {
  // Collects the formulas that may name a variable numbered firstVariable or above. Earlier
  // variables are left out because a variable may use only those before it. The current function
  // is left to the callers, since its text may merely select the automatic current. The pointers
  // reach into the vectors, so they must be used before anything is inserted or erased.
  std::vector<Formula*> formulas;
  for (int k = firstVariable; k < NumberOfVariables(); ++k)
    formulas.push_back(&variables_[static_cast<std::size_t>(k)]);
  for (State& state : states_) {
    formulas.push_back(&state.current);
    formulas.push_back(&state.sigma);
    formulas.push_back(&state.initialProbability);
  }
  for (std::unique_ptr<Rate>& rate : rates_)
    if (rate) formulas.push_back(&rate->formula);
  for (Formula& function : functions_) formulas.push_back(&function);
  return formulas;
}

bool Model::InsertVariable(int k, const std::string& text) {
  // Inserting at the end shifts no number, so it is a plain addition.
  if (k == NumberOfVariables()) return AddVariable(text);
  if (NumberOfVariables() >= kMaxVariables || k < 0 || k > NumberOfVariables()) return false;
  Formula formula(text);
  if (!formula.Compile(host_)) return false;
  // Renumbering comes before the insert, which would move the variables and leave these pointers
  // dangling. The new text itself is not rewritten, as it is not in the list yet.
  for (Formula* other : FormulasUsingVariables(k)) {
    FunctionParser::InsertVariableIndex(other->text, k);
    other->Compile(host_);
  }
  const std::string before = currentFunction_.text;
  FunctionParser::InsertVariableIndex(currentFunction_.text, k);
  if (currentFunction_.text != before) RecompileCurrentFunction();
  variables_.insert(variables_.begin() + k, std::move(formula));
  Update();
  return true;
}

bool Model::RemoveLastVariable() {
  if (variables_.empty()) return false;
  variables_.pop_back();
  // After the pop, size() is the number just removed: with three variables before, slot 2 is
  // cleared.
  variableValues_[variables_.size()] = 0.0;
  Update();
  return true;
}

bool Model::RemoveVariable(int k) {
  if (k < 0 || k >= NumberOfVariables()) return false;
  if (k == NumberOfVariables() - 1) return RemoveLastVariable();
  // The variable being removed is not rewritten: it goes away.
  std::vector<Formula*> formulas = FormulasUsingVariables(k + 1);
  const bool rewriteCurrent = currentFunction_.text.size() > 3;
  if (rewriteCurrent) formulas.push_back(&currentFunction_);
  // First pass: each text is rewritten as a copy and parsed on trial. A failure returns before
  // anything is stored, so the formulas never end up half renumbered.
  FunctionParser parser(host_);
  std::vector<std::string> rewritten;
  rewritten.reserve(formulas.size());
  for (Formula* formula : formulas) {
    std::string text = formula->text;
    if (!FunctionParser::RemoveVariableIndex(text, k)) return false;
    // A text that selects the automatic current is no formula, so it must not be parsed.
    const bool automatic = formula == &currentFunction_ && SelectsAutomaticCurrent(text);
    if (!automatic && !parser.Parse(text)) return false;
    rewritten.push_back(std::move(text));
  }
  // Second pass: rewritten has the same order as formulas, so index i pairs each new text with its
  // owner.
  for (std::size_t i = 0; i < formulas.size(); ++i) {
    if (formulas[i] == &currentFunction_) {
      if (currentFunction_.text == rewritten[i]) continue;
      currentFunction_.text = rewritten[i];
      RecompileCurrentFunction();
    } else {
      formulas[i]->text = rewritten[i];
      formulas[i]->Compile(host_);
    }
  }
  // Erased only now, because the pointers used above reach into variables_.
  variables_.erase(variables_.begin() + k);
  // Values follow their variables down by one: for k = 1, slot 1 takes the value of slot 2. The
  // loop stays within the first kMaxVariables slots.
  for (int i = k; i < kMaxVariables - 1; ++i)
    variableValues_[static_cast<std::size_t>(i)] = variableValues_[static_cast<std::size_t>(i) + 1];
  variableValues_[kMaxVariables - 1] = 0.0;
  Update();
  return true;
}

// --- functions

bool Model::AddFunction(const std::string& text) {
  if (NumberOfFunctions() >= kMaxFunctions) return false;
  Formula formula(text);
  if (!formula.Compile(host_)) return false;
  functions_.push_back(std::move(formula));
  Update();
  return true;
}

bool Model::ChangeFunction(int k, const std::string& text) { return ChangeListedFormula(functions_, k, text); }

bool Model::RemoveLastFunction() {
  if (functions_.empty()) return false;
  functions_.pop_back();
  Update();
  return true;
}

// --- current function

bool Model::SelectsAutomaticCurrent(std::string_view text) {
  if (text.empty()) return true;
  // Only the part before the first apostrophe counts, in any case and at any place: "Auto" selects
  // it, "x 'auto" does not. Without an apostrophe the whole text is searched.
  const std::string upper = UpperCase(text.substr(0, text.find('\'')));
  return upper.find("AUTO") != std::string::npos;
}

void Model::RecompileCurrentFunction() {
  // Used after the text has been rewritten in place. If it does not compile, automaticCurrent_
  // keeps its former value.
  if (SelectsAutomaticCurrent(currentFunction_.text)) {
    currentFunction_.ClearTree();
    automaticCurrent_ = true;
  } else if (currentFunction_.Compile(host_)) {
    automaticCurrent_ = false;
  }
}

bool Model::SetCurrentFunction(const std::string& text) {
  if (SelectsAutomaticCurrent(text)) {
    currentFunction_.text = text;
    currentFunction_.ClearTree();
    automaticCurrent_ = true;
  } else {
    // A failed Assign returns before the flag changes or Update runs.
    if (!currentFunction_.Assign(text, host_)) return false;
    automaticCurrent_ = false;
  }
  Update();
  return true;
}

void Model::ClearCurrentFunction() {
  currentFunction_.text.clear();
  currentFunction_.ClearTree();
  Update();
}

// --- values

void Model::ComputeVariables(double voltage) {
  // The context points at variableValues_ itself, so a variable sees the values just written for
  // those before it. The ascending order is therefore essential.
  EvaluationContext context = FormulaContext(voltage);
  for (int k = 0; k < NumberOfVariables(); ++k)
    variableValues_[static_cast<std::size_t>(k)] = variables_[static_cast<std::size_t>(k)].Evaluate(context);
}

EvaluationContext Model::FormulaContext(double x) const {
  // The context only borrows: it points into this model and must not be used after the model is
  // gone or functions_ has changed size.
  EvaluationContext context;
  context.x = x;
  context.parameters = parameters_.data();
  context.parameterCount = kParameterCount;
  context.variables = variableValues_.data();
  context.variableCount = kVariableValueCount;
  context.functions = functions_.data();
  context.functionCount = NumberOfFunctions();
  return context;
}

// --- update

void Model::Update() {
  // Lets a caller make many edits and check them once at the end; until then the results below are
  // those of the previous update.
  if (updatesDeferred_) return;
  valid_ = CheckModelReferences();
  computed_ = false;
  clusterCount_ = 0;
  connected_ = true;
  // With fewer than two states there is nothing to connect: connected_ stays true and no clusters
  // are built.
  if (NumberOfStates() < 2) return;
  connected_ = CheckConnectivity();
  if (IsReady()) BuildClusters();
  variableValues_[kVoltageSlot] = 0.0;
}

bool Model::CheckModelReferences() {
  // Grows as the variables pass, so variable k is checked with only earlier ones marked: variable
  // 1 can use 0 but not itself or 2. The formulas after the loop are checked against the finished
  // set, because the lambda holds the array by reference.
  std::array<bool, kMaxVariables> usable{};
  ExpressionTrees::ReferenceLimits limits;
  limits.parameterCount = kParameterCount;
  limits.probabilityCount = NumberOfStates();
  limits.rateCount = NumberOfStates();
  limits.functionCount = NumberOfFunctions();
  const auto valid = [&](const Formula& formula) {
    return ExpressionTrees::CheckReferences(formula.Tree(), usable.data(), kMaxVariables, limits);
  };

  for (int k = 0; k < NumberOfVariables(); ++k) {
    const Formula& variable = variables_[static_cast<std::size_t>(k)];
    // A variable without a tree is skipped and stays unmarked.
    if (!variable.HasTree()) continue;
    if (!valid(variable)) {
      Message("Check variables only failed");
      return false;
    }
    usable[static_cast<std::size_t>(k)] = true;
  }
  for (const State& state : states_) {
    for (const Formula* formula : {&state.current, &state.sigma, &state.initialProbability})
      if (!formula->HasTree() || !valid(*formula)) return false;
  }
  for (const std::unique_ptr<Rate>& rate : rates_)
    if (rate && !valid(rate->formula)) return false;
  for (const Formula& function : functions_) {
    if (!valid(function)) {
      Message("Function uses bad variable");
      return false;
    }
  }
  // Has to precede CheckEvaluationCosts, which reads the functionCosts_ filled here.
  if (!CheckFunctionCalls()) return false;
  if (currentFunction_.HasTree() && !valid(currentFunction_)) {
    Message("TRANSPORTER-GATING Current Function uses bad variable");
    return false;
  }
  return CheckEvaluationCosts();
}

// User functions must not call themselves, directly or through others, and their calls must not nest
// deeper than evaluation follows them.
bool Model::CheckFunctionCalls() {
  // Depth-first walk over the functions. Meeting one that is still Visiting closes a cycle: if 0
  // calls 1 and 1 calls 0, the walk comes back to 0 before it is Done.
  const int count = NumberOfFunctions();
  enum class Mark { Unvisited, Visiting, Done };
  std::vector<Mark> marks(static_cast<std::size_t>(count), Mark::Unvisited);
  std::vector<int> depth(static_cast<std::size_t>(count), 0);
  functionCosts_.assign(static_cast<std::size_t>(count), 0);
  bool cyclic = false;
  // The lambda receives itself as an argument because it cannot name itself to recurse.
  const auto visit = [&](const auto& self, int f) -> int {
    auto& mark = marks[static_cast<std::size_t>(f)];
    if (mark == Mark::Done) return depth[static_cast<std::size_t>(f)];
    if (mark == Mark::Visiting) {
      cyclic = true;
      return 0;
    }
    mark = Mark::Visiting;
    int deepest = 0;
    ExpressionTrees::ForEachFunctionCall(functions_[static_cast<std::size_t>(f)].Tree(), [&](int callee) {
      // Once a cycle is known no further call is followed, which ends the walk early.
      if (!cyclic && callee >= 0 && callee < count) deepest = std::max(deepest, self(self, callee));
    });
    mark = Mark::Done;
    // The functions it calls are done, so their costs are known.
    functionCosts_[static_cast<std::size_t>(f)] =
        EvaluationCost(functions_[static_cast<std::size_t>(f)].Tree(), functionCosts_);
    // A function that calls nothing has depth 1. If 2 calls 1 and 1 calls 0, the depths of 0, 1
    // and 2 are 1, 2 and 3.
    depth[static_cast<std::size_t>(f)] = deepest + 1;
    return deepest + 1;
  };
  for (int f = 0; f < count; ++f) {
    const int chain = visit(visit, f);
    if (cyclic) {
      Message("Function calls itself");
      return false;
    }
    if (chain > Formula::kMaxCallDepth) {
      Message("Function calls nested too deeply");
      return false;
    }
  }
  return true;
}

bool Model::CheckEvaluationCosts() {
  // Starting at variable 0 covers every listed formula, and the current function is added by hand.
  // Its cost is 0 when it has no tree.
  std::vector<Formula*> formulas = FormulasUsingVariables(0);
  formulas.push_back(&currentFunction_);
  const bool affordable = std::all_of(formulas.begin(), formulas.end(), [&](const Formula* formula) {
    return EvaluationCost(formula->Tree(), functionCosts_) <= kMaxEvaluationNodes;
  });
  if (!affordable) Message("Formula too costly to evaluate");
  return affordable;
}

bool Model::CheckConnectivity() const {
  // Spreads from state 0 over active rates, whichever way they point, so one active rate in either
  // direction joins two states. At least one state must exist.
  const int n = NumberOfStates();
  std::vector<bool> marked(static_cast<std::size_t>(n), false);
  std::vector<int> pending{0};
  marked[0] = true;
  int reached = 1;
  while (!pending.empty()) {
    const int i = pending.back();
    pending.pop_back();
    for (int j = 0; j < n; ++j) {
      if (marked[static_cast<std::size_t>(j)]) continue;
      const Rate* forward = Entry(i, j).get();
      const Rate* backward = Entry(j, i).get();
      if ((forward && forward->active) || (backward && backward->active)) {
        // Marked when pushed, not when popped, so no state is counted twice in reached.
        marked[static_cast<std::size_t>(j)] = true;
        pending.push_back(j);
        ++reached;
      }
    }
  }
  return reached == n;
}

void Model::BuildClusters() {
  const int n = NumberOfStates();
  std::vector<bool> clustered(static_cast<std::size_t>(n), false);
  // One direction that is both active and fast is enough to put two states into the same cluster.
  const auto joinedFast = [this](int a, int b) {
    const Rate* forward = Entry(a, b).get();
    const Rate* backward = Entry(b, a).get();
    return (forward && forward->active && forward->fast) || (backward && backward->active && backward->fast);
  };
  clusterCount_ = 0;
  // The lowest state not yet placed starts the next cluster, so cluster numbers follow their first
  // members. With fast pairs 0-2 and 2-3 among four states, cluster 0 is {0, 2, 3} and cluster 1
  // is {1}.
  for (int seed = 0; seed < n; ++seed) {
    if (clustered[static_cast<std::size_t>(seed)]) continue;
    Cluster& cluster = clusters_[static_cast<std::size_t>(clusterCount_++)];
    // Removes the members left from an earlier build.
    cluster = Cluster{};
    cluster.members[0] = seed;
    cluster.memberCount = 1;
    clustered[static_cast<std::size_t>(seed)] = true;
    // The member list is also the work queue: memberCount grows inside the loop, so states reached
    // through other members are found as well.
    for (int m = 0; m < cluster.memberCount; ++m) {
      const int member = cluster.members[static_cast<std::size_t>(m)];
      for (int j = 0; j < n; ++j) {
        if (clustered[static_cast<std::size_t>(j)] || !joinedFast(member, j)) continue;
        clustered[static_cast<std::size_t>(j)] = true;
        cluster.members[static_cast<std::size_t>(cluster.memberCount++)] = j;
      }
    }
  }
}

// --- text

void Model::ResetStructure() {
  // Empties the structure without calling Update, so validity and clusters still describe the old
  // model until the caller updates. The rate table keeps its size, and the current function loses
  // its tree but not its text.
  states_.clear();
  for (std::unique_ptr<Rate>& rate : rates_) rate.reset();
  variables_.clear();
  functions_.clear();
  currentFunction_.ClearTree();
}
