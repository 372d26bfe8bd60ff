// The function parser: the first line is a formula, the lines after it user functions FUNC[0], FUNC[1], ...
// No crash and no hang; a formula that parses gives the same value from its compiled program as from the
// tree walk, also as a clone, and the index renumbering of its text never fails to terminate.
#include <array>
#include <cmath>

#include "FuzzInput.h"
#include "model/ExpressionTrees.h"
#include "model/Formula.h"
#include "model/FunctionParser.h"

namespace {

constexpr int kValues = 8;

bool SameValue(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// User functions that call no others, so that evaluating one formula stays cheap; the rest stay empty.
std::vector<Formula> UserFunctions(const std::vector<std::string>& lines, HostPort& host) {
  std::vector<Formula> functions(lines.size() > 1 ? lines.size() - 1 : 0);
  for (std::size_t k = 0; k < functions.size(); ++k) {
    Formula function(lines[k + 1]);
    if (!function.Compile(host)) continue;
    bool callsOthers = false;
    ExpressionTrees::ForEachFunctionCall(function.Tree(), [&](int) { callsOthers = true; });
    if (!callsOthers) functions[k] = std::move(function);
  }
  return functions;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines = SplitLines(data, size);
  if (lines.empty()) return 0;
  AnsweringHost host(false);
  Formula formula(lines[0]);
  if (!formula.Compile(host)) return 0;

  const std::vector<Formula> functions = UserFunctions(lines, host);
  std::array<double, kValues> parameters{};
  std::array<double, kValues> probabilities{};
  std::array<double, kValues> variables{};
  std::array<std::array<double, kValues>, kValues> rateRows{};
  std::array<const double*, kValues> rates{};
  for (int i = 0; i < kValues; ++i) {
    parameters[i] = 1.5 * i - 2.0;
    probabilities[i] = 0.125 * i;
    variables[i] = -3.0 + i;
    for (int j = 0; j < kValues; ++j) rateRows[i][j] = 10.0 * i + j;
    rates[i] = rateRows[i].data();
  }
  EvaluationContext context;
  context.parameters = parameters.data();
  context.parameterCount = kValues;
  context.probabilities = probabilities.data();
  context.probabilityCount = kValues;
  context.variables = variables.data();
  context.variableCount = kValues;
  context.functions = functions.data();
  context.functionCount = static_cast<int>(functions.size());
  context.rates = rates.data();
  context.rateRows = kValues;
  context.rateColumns = kValues;

  const Formula copy = formula;
  for (const double x : {0.0, -80.0, 1e-3, 40.0}) {
    context.x = x;
    const double walked = ExpressionTrees::Evaluate(formula.Tree(), context);
    Require(SameValue(formula.Evaluate(context), walked), "the compiled program gives the tree walk's value");
    Require(SameValue(copy.Evaluate(context), walked), "a copied formula gives the original's value");
  }

  std::array<bool, kValues> usable{};
  usable.fill(true);
  ExpressionTrees::CheckReferences(formula.Tree(), usable.data(), kValues, {kValues, kValues, kValues, kValues});
  std::string text = lines[0];
  FunctionParser::RemoveVariableIndex(text, 1);
  FunctionParser::InsertVariableIndex(text, 0);
  FunctionParser::RemoveStateIndex(text, 2);
  FunctionParser::RefersToState(text, 0);
  return 0;
}
