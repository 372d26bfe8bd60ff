#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "model/ExpressionNode.h"

class Model;

// Every voltage-dependent value of a model compiled into one straight-line program: the variables, and
// whatever formulas are added (rates, state currents, the leak), flattened into a single list of
// operations on a register file. Subexpressions that several formulas share (the exponentials of the same
// voltage, a variable used by many rates) are computed once, user functions are inlined, and everything
// that does not depend on the voltage (constants, parameters and their arithmetic) is worked out when the
// program is built. Each operation is the one the formula's tree applies, so a value is exactly the one the
// formula's own evaluation gives. Evaluating allocates nothing.
//
// The parameters, variables and functions are read when the program is built: it belongs to the model as it
// was then (see Matches).
class VoltageProgram {
 public:
  // The free variable a formula sees.
  enum class Argument { Voltage, RateArgument, StateArgument };  // V, V / rate divisor, V / state divisor

  static constexpr int kMaxNodes = 8192;

  // Starts a program for the model's parameters, divisors, variables and functions; the value of variable k
  // goes to variableValues[k] at every evaluation. false (and Usable() false) when a variable cannot be
  // compiled: it refers to itself or a later variable, or the program grows beyond its bound.
  bool Build(const Model& model, double* variableValues);
  // Adds a formula whose value goes to *destination at every evaluation; false (and Usable() false) when it
  // cannot be compiled. No tree gives 0, as the formula's evaluation does. A value that does not depend on
  // the voltage is written once, by Finish: the destinations belong to the program.
  bool AddOutput(const ExpressionNode* tree, Argument argument, double* destination);
  // Orders the operations; call after the last AddOutput.
  void Finish();
  bool Usable() const { return usable_ && finished_; }
  // The model still has the parameters, divisors, variables and functions the program was built from (it is
  // not told about edits of the parameter table).
  bool Matches(const Model& model) const;

  // Every output at the voltage.
  void Evaluate(double voltageMv);

  // Each operation carries the handler that does it and hands over to the next one's, in tail position,
  // so that each step ends in a jump of its own that the processor predicts by itself.
  struct Operation;
  using Handler = void (*)(const Operation* at, double* registers);
  struct Operation {
    Handler handler;
    int target;
    int a;
    int b;
    ExpressionNode::UnaryFunction unary;
    ExpressionNode::BinaryFunction binary;
  };
  // Without the closing one.
  int OperationCount() const { return code_.empty() ? 0 : static_cast<int>(code_.size()) - 1; }

 private:
  enum class Op : std::uint8_t {
    Constant,
    Input,  // value = the voltage, or it divided by a divisor
    Negate,
    Exp,
    Unary,
    Add,
    Subtract,
    Multiply,
    Divide,
    Power,
    Binary,
  };
  struct Node {
    Op op = Op::Constant;
    int a = -1;
    int b = -1;
    double value = 0.0;
    ExpressionNode::UnaryFunction unary = nullptr;
    ExpressionNode::BinaryFunction binary = nullptr;
  };
  static Handler HandlerOf(Op op);
  struct Output {
    int node;
    double* destination;
  };
  using Key = std::tuple<Op, int, int, std::uint64_t, std::uintptr_t, std::uintptr_t>;

  // The node of tree with the free variable argumentNode, or -1 when it cannot be compiled.
  int Compile(const ExpressionNode* tree, int argumentNode, int callDepth);
  int Constant(double value);
  int Make(const Node& node);
  int Fail();

  const Model* model_ = nullptr;
  bool usable_ = false;
  bool finished_ = false;
  int compiledVariables_ = 0;  // W[k] below this refers to variable k's node
  std::vector<Node> nodes_;
  std::map<Key, int> known_;
  std::vector<int> variableNodes_;
  std::vector<Output> outputs_;
  std::vector<Output> varyingOutputs_;
  struct ScaledOutput {
    int node;
    double factor;
    double* destination;
  };
  std::vector<ScaledOutput> scaledOutputs_;  // destination = factor * value of node
  std::vector<Operation> code_;
  std::vector<double> registers_;
  // What the program was built from.
  std::vector<double> parameters_;
  double rateDivisor_ = 1.0;
  double stateDivisor_ = 1.0;
};
