/*
 * Turns a model's formulas into one list of register operations, so that a single pass gives all
 * outputs at a voltage. Build starts a program and compiles the variables, AddOutput adds further
 * formulas, Finish selects the operations the outputs need, and Evaluate runs them; the calls must
 * come in that order. Each distinct operation becomes a node, and a node's index is also its
 * register. Operands always have lower indexes than the nodes that use them, which Finish relies
 * on. Parameters and user functions are compiled in, and Matches tells whether parameters and
 * divisors still agree.
 */
#include "model/VoltageProgram.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "model/Formula.h"
#include "model/FunctionParser.h"
#include "model/Model.h"

namespace {

using Kind = ExpressionNode::Kind;

// These are node indexes and register numbers at once. They hold because Build pushes the three
// input nodes first, in this order.
constexpr int kVoltageNode = 0;
constexpr int kRateArgumentNode = 1;
constexpr int kStateArgumentNode = 2;

// Comparing bits keeps 0.0 and -0.0 apart and lets a NaN equal itself, neither of which == would
// do.
std::uint64_t Bits(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

bool SameBits(const std::vector<double>& a, const double* b) {
  return std::memcmp(a.data(), b, a.size() * sizeof(double)) == 0;
}

using Operation = VoltageProgram::Operation;

// Each handler calls the one after it, so there is no loop over the code; the chain stops only at
// an operation whose handler is End.
void Next(const Operation* at, double* r) { at[1].handler(at + 1, r); }
void DoNegate(const Operation* at, double* r) {
  r[at->target] = -r[at->a];
  Next(at, r);
}
void DoExp(const Operation* at, double* r) {
  r[at->target] = std::exp(r[at->a]);
  Next(at, r);
}
void DoUnary(const Operation* at, double* r) {
  r[at->target] = at->unary(r[at->a]);
  Next(at, r);
}
void DoAdd(const Operation* at, double* r) {
  r[at->target] = r[at->a] + r[at->b];
  Next(at, r);
}
void DoSubtract(const Operation* at, double* r) {
  r[at->target] = r[at->a] - r[at->b];
  Next(at, r);
}
void DoMultiply(const Operation* at, double* r) {
  r[at->target] = r[at->a] * r[at->b];
  Next(at, r);
}
void DoDivide(const Operation* at, double* r) {
  r[at->target] = r[at->a] / r[at->b];
  Next(at, r);
}
void DoPower(const Operation* at, double* r) {
  r[at->target] = std::pow(r[at->a], r[at->b]);
  Next(at, r);
}
void DoBinary(const Operation* at, double* r) {
  r[at->target] = at->binary(r[at->a], r[at->b]);
  Next(at, r);
}
void End(const Operation*, double*) {}

}  // namespace

VoltageProgram::Handler VoltageProgram::HandlerOf(Op op) {
  switch (op) {
    case Op::Negate:
      return DoNegate;
    case Op::Exp:
      return DoExp;
    case Op::Unary:
      return DoUnary;
    case Op::Add:
      return DoAdd;
    case Op::Subtract:
      return DoSubtract;
    case Op::Multiply:
      return DoMultiply;
    case Op::Divide:
      return DoDivide;
    case Op::Power:
      return DoPower;
    case Op::Binary:
      return DoBinary;
    // Constants and inputs already sit in their registers, so Finish emits no operation for them.
    case Op::Constant:
    case Op::Input:
      break;
  }
  return End;
}

// The flag stays down until the next Build, so one formula that cannot be compiled rejects the
// whole program; the -1 travels up through the Compile calls.
int VoltageProgram::Fail() {
  usable_ = false;
  return -1;
}

int VoltageProgram::Constant(double value) {
  Node node;
  node.value = value;
  return Make(node);
}

int VoltageProgram::Make(const Node& node) {
  const auto constant = [this](int id) { return nodes_[static_cast<std::size_t>(id)].op == Op::Constant; };
  const auto value = [this](int id) { return nodes_[static_cast<std::size_t>(id)].value; };
  Node made = node;
  // Operations on constants are done now, by the same arithmetic the evaluation would use.
  if (node.op != Op::Constant && node.op != Op::Input && constant(node.a) && (node.b < 0 || constant(node.b))) {
    double result = 0.0;
    // Folding calls the function pointers, so Negate, Exp and the named operators need them set as
    // well, although their handlers do not use them. With constant operands 2 and 3, a
    // multiplication becomes the single constant 6.
    switch (node.op) {
      case Op::Negate:
      case Op::Exp:
      case Op::Unary:
        result = node.unary(value(node.a));
        break;
      default:
        result = node.binary(value(node.a), value(node.b));
        break;
    }
    made = Node{};
    made.value = result;
  }
  // The same operation on the same operands is one node.
  const Key key{made.op,
                made.a,
                made.b,
                Bits(made.value),
                reinterpret_cast<std::uintptr_t>(made.unary),
                reinterpret_cast<std::uintptr_t>(made.binary)};
  // The search comes before the size limit, so a full program can still reuse its nodes. Operands
  // are compared in order: a + b and b + a are two nodes.
  const auto found = known_.find(key);
  if (found != known_.end()) return found->second;
  if (static_cast<int>(nodes_.size()) >= kMaxNodes) return Fail();
  nodes_.push_back(made);
  const int id = static_cast<int>(nodes_.size()) - 1;
  known_.emplace(key, id);
  return id;
}

// Returns the node that holds the tree's value, or -1 on failure. argumentNode is what the
// formula's own argument stands for, which lets a function body be compiled in place: f(x) = x * x
// called with 2 + 1 gets the constant node 3 as its argument and folds to 9.
int VoltageProgram::Compile(const ExpressionNode* tree, int argumentNode, int callDepth) {
  if (!usable_) return -1;
  if (!tree) return Constant(0.0);
  const Model& model = *model_;
  Node node;
  switch (tree->kind) {
    case Kind::Constant:
      return Constant(tree->value);
    case Kind::Argument:
      return argumentNode;
    case Kind::ParameterRef:
      // The parameter's present value is fixed into the program, so a changed parameter needs a
      // new Build; Matches detects this. An index out of range reads as 0.
      return Constant(tree->index1 >= 0 && tree->index1 < Model::kParameterCount
                          ? model.Parameters()[static_cast<std::size_t>(tree->index1)]
                          : 0.0);
    case Kind::VariableRef:
      // Anything but an earlier variable would read a value from another voltage.
      if (tree->index1 < 0 || tree->index1 >= compiledVariables_) return Fail();
      return variableNodes_[static_cast<std::size_t>(tree->index1)];
    case Kind::ProbabilityRef:
    case Kind::RateRef:
      return Constant(0.0);  // a model formula has neither vector
    case Kind::FunctionCall: {
      // The argument belongs to the caller, so it is compiled with the caller's argumentNode; only
      // the body below sees the result as its own argument.
      const int argument = Compile(tree->left.get(), argumentNode, callDepth);
      if (argument < 0) return -1;
      const int k = tree->index1;
      if (k < 0 || k >= model.NumberOfFunctions() || !model.Function(k).HasTree()) return Constant(0.0);
      // Ends the expansion of functions that call themselves, directly or through others, which
      // would otherwise never finish.
      if (callDepth >= Formula::kMaxCallDepth) return Constant(std::numeric_limits<double>::quiet_NaN());
      return Compile(model.Function(k).Tree(), argument, callDepth + 1);
    }
    case Kind::UnaryCall:
      node.a = Compile(tree->left.get(), argumentNode, callDepth);
      if (node.a < 0) return -1;
      node.unary = tree->unary;
      // The two functions with a handler of their own are recognised by pointer; any other goes
      // through Op::Unary, which calls the stored pointer.
      node.op = tree->unary == FunctionParser::NegationFunction()       ? Op::Negate
                : tree->unary == FunctionParser::BuiltInFunction("EXP") ? Op::Exp
                                                                        : Op::Unary;
      return Make(node);
    case Kind::BinaryOp: {
      // The tree walk evaluates the right operand first; neither has side effects.
      node.a = Compile(tree->left.get(), argumentNode, callDepth);
      node.b = Compile(tree->right.get(), argumentNode, callDepth);
      if (node.a < 0 || node.b < 0) return -1;
      node.binary = tree->binary;
      // Stays in force when none of the operators below matches; DoBinary then calls the stored
      // pointer.
      node.op = Op::Binary;
      const std::pair<char, Op> operators[] = {
          {'+', Op::Add}, {'-', Op::Subtract}, {'*', Op::Multiply}, {'/', Op::Divide}, {'^', Op::Power}};
      for (const auto& [symbol, op] : operators)
        if (tree->binary == FunctionParser::OperatorFunction(symbol)) node.op = op;
      return Make(node);
    }
  }
  return Fail();
}

// The program keeps pointers to the model and into variableValues, which needs room for one double
// per variable; both must stay in place as long as the program is used.
bool VoltageProgram::Build(const Model& model, double* variableValues) {
  model_ = &model;
  usable_ = true;
  finished_ = false;
  compiledVariables_ = 0;
  nodes_.clear();
  known_.clear();
  variableNodes_.clear();
  outputs_.clear();
  varyingOutputs_.clear();
  scaledOutputs_.clear();
  code_.clear();
  parameters_.assign(model.Parameters().begin(), model.Parameters().end());
  rateDivisor_ = model.RateVoltageDivisor();
  stateDivisor_ = model.StateVoltageDivisor();
  for (const int input : {kVoltageNode, kRateArgumentNode, kStateArgumentNode}) {
    Node node;
    node.op = Op::Input;
    node.a = input;
    // Pushed directly instead of through Make, so that they get the indexes 0, 1 and 2 whatever
    // the formulas contain.
    nodes_.push_back(node);
  }
  for (int k = 0; k < model.NumberOfVariables() && usable_; ++k) {
    const int node = Compile(model.Variable(k).Tree(), kVoltageNode, 0);
    if (node < 0) return false;
    variableNodes_.push_back(node);
    outputs_.push_back(Output{node, variableValues + k});
    // Raised only after the variable is compiled, so w[1] may use w[0], but a reference to itself
    // or to a later variable fails the build.
    compiledVariables_ = k + 1;
  }
  return usable_;
}

bool VoltageProgram::AddOutput(const ExpressionNode* tree, Argument argument, double* destination) {
  const int argumentNode = argument == Argument::Voltage        ? kVoltageNode
                           : argument == Argument::RateArgument ? kRateArgumentNode
                                                                : kStateArgumentNode;
  const int node = Compile(tree, argumentNode, 0);
  if (node < 0) return false;
  outputs_.push_back(Output{node, destination});
  return true;
}

void VoltageProgram::Finish() {
  code_.clear();
  registers_.assign(nodes_.size(), 0.0);
  if (!usable_) return;
  // An output that is a constant times a value (a rate as a multiple of a variable) is formed as it is
  // stored, without an operation of its own: the product is the same either way.
  scaledOutputs_.clear();
  std::vector<Output> plainOutputs;
  for (const Output& output : outputs_) {
    const Node& node = nodes_[static_cast<std::size_t>(output.node)];
    const auto constant = [this](int id) { return nodes_[static_cast<std::size_t>(id)].op == Op::Constant; };
    // True when exactly one operand is constant. For 2 * w[0] the output keeps the factor 2 and
    // the node of w[0], and the multiplication is emitted only if something else needs it.
    if (node.op == Op::Multiply && constant(node.a) != constant(node.b)) {
      const int factor = constant(node.a) ? node.a : node.b;
      const int value = constant(node.a) ? node.b : node.a;
      scaledOutputs_.push_back(ScaledOutput{value, nodes_[static_cast<std::size_t>(factor)].value, output.destination});
    } else {
      plainOutputs.push_back(output);
    }
  }
  // Only what some output needs, in the order the nodes were made (operands before their users).
  std::vector<bool> needed(nodes_.size(), false);
  for (const Output& output : plainOutputs) needed[static_cast<std::size_t>(output.node)] = true;
  for (const ScaledOutput& output : scaledOutputs_) needed[static_cast<std::size_t>(output.node)] = true;
  // Going from the highest index down, each node is settled before its operands are reached, so
  // one pass marks everything needed, however deep.
  for (std::size_t id = nodes_.size(); id-- > 0;) {
    if (!needed[id]) continue;
    const Node& node = nodes_[id];
    if (node.op == Op::Constant || node.op == Op::Input) continue;
    needed[static_cast<std::size_t>(node.a)] = true;
    if (node.b >= 0) needed[static_cast<std::size_t>(node.b)] = true;
  }
  for (std::size_t id = 0; id < nodes_.size(); ++id) {
    const Node& node = nodes_[id];
    // Written once and never overwritten, since operations write only to their own registers and
    // Evaluate sets only the inputs.
    if (node.op == Op::Constant) registers_[id] = node.value;
    if (!needed[id] || node.op == Op::Constant || node.op == Op::Input) continue;
    code_.push_back(Operation{HandlerOf(node.op), static_cast<int>(id), node.a, node.b, node.unary, node.binary});
  }
  // Ends the chain of handlers, and gives Evaluate a first operation even when no output needs any
  // arithmetic.
  code_.push_back(Operation{End, 0, 0, 0, nullptr, nullptr});
  // Values that do not depend on the voltage are written once, here.
  varyingOutputs_.clear();
  for (const Output& output : plainOutputs) {
    // Evaluate does not write these destinations again, so a caller that overwrites one loses the
    // value until the next Finish.
    if (nodes_[static_cast<std::size_t>(output.node)].op == Op::Constant)
      *output.destination = registers_[static_cast<std::size_t>(output.node)];
    else
      varyingOutputs_.push_back(output);
  }
  finished_ = true;
}

// Compares the model's address, the parameters and both divisors, bit by bit. Formulas are not
// compared, so an edited formula calls for a new Build even when this returns true.
bool VoltageProgram::Matches(const Model& model) const {
  return model_ == &model && SameBits(parameters_, model.Parameters().data()) &&
         Bits(rateDivisor_) == Bits(model.RateVoltageDivisor()) &&
         Bits(stateDivisor_) == Bits(model.StateVoltageDivisor());
}

// Needs a finished program: after a failed Build the code is empty and has no first operation to
// call.
void VoltageProgram::Evaluate(double voltageMv) {
  double* r = registers_.data();
  r[kVoltageNode] = voltageMv;
  // A divisor of 1 (the usual one) gives the voltage itself.
  r[kRateArgumentNode] = rateDivisor_ == 1.0 ? voltageMv : voltageMv / rateDivisor_;
  r[kStateArgumentNode] = stateDivisor_ == 1.0 ? voltageMv : voltageMv / stateDivisor_;
  // This one call runs the whole program; destinations are written only afterwards, from the
  // registers.
  code_.front().handler(code_.data(), r);
  for (const Output& output : varyingOutputs_) *output.destination = r[output.node];
  for (const ScaledOutput& output : scaledOutputs_) *output.destination = output.factor * r[output.node];
}
