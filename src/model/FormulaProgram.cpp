/*
 * Flattens an expression tree into a chain of instructions and runs it. Compile walks the tree
 * through Emit, which folds leaf operands into the instruction that uses them; WithOperand picks
 * the handler for such an instruction from a table built at compile time. Run starts the first
 * handler, and each one passes the stack pointer, the top value and x on to the next until Finish
 * returns the top. A tree that does not fit gives an empty program, and Formula::EvaluateAt then
 * walks the tree instead.
 */
#include "model/FormulaProgram.h"

#include <array>
#include <cmath>
#include <utility>

#include "model/Formula.h"
#include "model/FunctionParser.h"

// Built once per Run and passed along the chain by reference. The parameter vector is taken out of
// the context so that Fetch can test its range with one comparison.
struct FormulaProgram::Frame {
  const EvaluationContext* context;
  const double* parameters;
  unsigned parameterCount;
  int callDepth;
};

namespace {

using Kind = ExpressionNode::Kind;
using Instruction = FormulaProgram::Instruction;
using Frame = FormulaProgram::Frame;
using Form = FormulaProgram::Form;
using Operand = FormulaProgram::Operand;
using Handler = FormulaProgram::Handler;

constexpr std::size_t kForms = static_cast<std::size_t>(Form::Count);
constexpr std::size_t kOperands = static_cast<std::size_t>(Operand::Count);

// The top value travels in `top` and `stack` points at the next free slot, so stack[-1] is the
// value just below the top. Reading at[1] stays in range because Compile ends the code with
// Finish, which does not call Next.
inline double Next(const Instruction* at, double* stack, const Frame& frame, double top, double x) {
  return at[1].handler(at + 1, stack, frame, top, x);
}

template <Operand K>
inline double Fetch(const Instruction& in, const Frame& frame, double x) {
  if constexpr (K == Operand::Constant) {
    return in.value;
  } else if constexpr (K == Operand::Argument) {
    return x;
  } else if constexpr (K == Operand::Parameter) {
    // A negative index becomes a huge unsigned one, so the one comparison refuses both ends of the
    // range; with a count of 0 it refuses every index.
    return static_cast<unsigned>(in.index1) < frame.parameterCount ? frame.parameters[in.index1] : 0.0;
  } else if constexpr (K == Operand::Variable) {
    return frame.context->Variable(in.index1);
  } else if constexpr (K == Operand::Probability) {
    return frame.context->Probability(in.index1);
  } else {
    return frame.context->Rate(in.index1, in.index2);
  }
}

// The operator of the forms that combine x with the operand.
template <Form F>
constexpr char ArgumentOperator() {
  static_assert(F >= Form::LoadArgumentAdd && F <= Form::PushArgumentPower);
  // Relies on the order of Form: add to power for loading, then the same five for pushing.
  // PushArgumentDivide lies 8 places after LoadArgumentAdd, 8 % 5 is 3, and the character at 3 is
  // '/'.
  return "+-*/^"[(static_cast<int>(F) - static_cast<int>(Form::LoadArgumentAdd)) % 5];
}

// Instantiated for each pair of form and operand kind; the constexpr branches leave a single fetch
// and a single operation in each handler.
template <Form F, Operand K>
double OperandStep(const Instruction* at, double* stack, const Frame& frame, double top, double x) {
  const double v = Fetch<K>(*at, frame, x);
  if constexpr (F == Form::Load) {
    top = v;
  } else if constexpr (F == Form::Push) {
    *stack++ = top;
    top = v;
  } else if constexpr (F == Form::Add) {
    top = top + v;
  } else if constexpr (F == Form::Subtract) {
    top = top - v;
  } else if constexpr (F == Form::Multiply) {
    top = top * v;
  } else if constexpr (F == Form::Divide) {
    top = top / v;
  } else if constexpr (F == Form::Power) {
    top = std::pow(top, v);
  } else if constexpr (F == Form::OperandSubtract) {
    top = v - top;
  } else if constexpr (F == Form::OperandDivide) {
    top = v / top;
  } else if constexpr (F == Form::OperandPower) {
    top = std::pow(v, top);
  } else {
    constexpr char op = ArgumentOperator<F>();
    // The old top must be saved before it is overwritten. The LoadArgument forms skip this because
    // they run on an empty stack.
    if constexpr (F >= Form::PushArgumentAdd) *stack++ = top;
    if constexpr (op == '+') {
      top = x + v;
    } else if constexpr (op == '-') {
      top = x - v;
    } else if constexpr (op == '*') {
      top = x * v;
    } else if constexpr (op == '/') {
      top = x / v;
    } else {
      top = std::pow(x, v);
    }
  }
  return Next(at, stack, frame, top, x);
}

template <Form F, std::size_t... K>
constexpr std::array<Handler, kOperands> HandlerRow(std::index_sequence<K...>) {
  return {&OperandStep<F, static_cast<Operand>(K)>...};
}

template <std::size_t... F>
constexpr std::array<std::array<Handler, kOperands>, kForms> HandlerTable(std::index_sequence<F...>) {
  return {HandlerRow<static_cast<Form>(F)>(std::make_index_sequence<kOperands>())...};
}

// Indexed as [form][operand] in the order of the two enums, 20 by 6 handlers. A new enumerator has
// to go before Count and needs its own branch in OperandStep or Fetch.
constexpr auto kOperandHandlers = HandlerTable(std::make_index_sequence<kForms>());

// In the Stack handlers the left operand is stack[-1] and the right one is top; passing stack - 1
// on frees the slot. For 8 - 3, stack[-1] is 8 and top is 3.
double StackAdd(const Instruction* at, double* stack, const Frame& frame, double top, double x) {
  return Next(at, stack - 1, frame, stack[-1] + top, x);
}
double StackSubtract(const Instruction* at, double* stack, const Frame& frame, double top, double x) {
  return Next(at, stack - 1, frame, stack[-1] - top, x);
}
double StackMultiply(const Instruction* at, double* stack, const Frame& frame, double top, double x) {
  return Next(at, stack - 1, frame, stack[-1] * top, x);
}
double StackDivide(const Instruction* at, double* stack, const Frame& frame, double top, double x) {
  return Next(at, stack - 1, frame, stack[-1] / top, x);
}
double StackPower(const Instruction* at, double* stack, const Frame& frame, double top, double x) {
  return Next(at, stack - 1, frame, std::pow(stack[-1], top), x);
}
// Fallback for a binary function that is none of the five operators Emit knows.
double StackBinary(const Instruction* at, double* stack, const Frame& frame, double top, double x) {
  return Next(at, stack - 1, frame, at->binary(stack[-1], top), x);
}
double Negate(const Instruction* at, double* stack, const Frame& frame, double top, double x) {
  return Next(at, stack, frame, -top, x);
}
double Exponential(const Instruction* at, double* stack, const Frame& frame, double top, double x) {
  return Next(at, stack, frame, std::exp(top), x);
}
double Unary(const Instruction* at, double* stack, const Frame& frame, double top, double x) {
  return Next(at, stack, frame, at->unary(top), x);
}
// The called function runs with a value stack of its own, and the argument in top is replaced by
// its result. CallUserFunction raises the call depth for the callee.
double Call(const Instruction* at, double* stack, const Frame& frame, double top, double x) {
  return Next(at, stack, frame, Formula::CallUserFunction(*frame.context, at->index1, top, frame.callDepth), x);
}
double Finish(const Instruction*, double*, const Frame&, double top, double) { return top; }

}  // namespace

bool FormulaProgram::Fetchable(const ExpressionNode* node) {
  switch (node->kind) {
    case Kind::Constant:
    case Kind::Argument:
    case Kind::ParameterRef:
    case Kind::VariableRef:
    case Kind::ProbabilityRef:
    case Kind::RateRef:
      return true;
    default:
      return false;
  }
}

// The leaf must be Fetchable, since any kind without a case here is taken as a rate reference.
FormulaProgram::Instruction FormulaProgram::WithOperand(Form form, const ExpressionNode* leaf) {
  Operand operand = Operand::Rate;
  switch (leaf->kind) {
    case Kind::Constant:
      operand = Operand::Constant;
      break;
    case Kind::Argument:
      operand = Operand::Argument;
      break;
    case Kind::ParameterRef:
      operand = Operand::Parameter;
      break;
    case Kind::VariableRef:
      operand = Operand::Variable;
      break;
    case Kind::ProbabilityRef:
      operand = Operand::Probability;
      break;
    default:
      break;
  }
  Instruction instruction;
  instruction.handler = kOperandHandlers[static_cast<std::size_t>(form)][static_cast<std::size_t>(operand)];
  instruction.index1 = leaf->index1;
  instruction.index2 = leaf->index2;
  instruction.value = leaf->value;
  return instruction;
}

FormulaProgram FormulaProgram::Compile(const ExpressionNode* tree) {
  FormulaProgram program;
  if (!tree) return program;
  // The strict comparison keeps room for Finish, so the finished code has at most kMaxLength
  // instructions. When Emit gives up, the part already emitted is unusable and is cleared.
  if (program.Emit(tree, 0) && static_cast<int>(program.code_.size()) < kMaxLength) {
    Instruction finish;
    finish.handler = Finish;
    program.code_.push_back(finish);
  } else {
    program.code_.clear();
  }
  return program;
}

bool FormulaProgram::Emit(const ExpressionNode* node, int depth) {
  // `depth` counts the values already waiting on the stack. The node's own value makes it depth +
  // 1, which may not exceed kStackSize. The null test also refuses a node that lacks a child.
  if (!node || depth + 1 > kStackSize || static_cast<int>(code_.size()) >= kMaxLength) return false;
  if (Fetchable(node)) {
    code_.push_back(WithOperand(depth == 0 ? Form::Load : Form::Push, node));
    return true;
  }
  Instruction instruction;
  switch (node->kind) {
    case Kind::UnaryCall:
      // The operand is emitted at the same depth because its value is replaced in place on top of
      // the stack.
      if (!Emit(node->left.get(), depth)) return false;
      // Functions are recognised by their address. The two special handlers spare the call through
      // a pointer and must keep computing what FunctionParser's functions compute.
      if (node->unary == FunctionParser::NegationFunction()) {
        instruction.handler = Negate;
      } else if (node->unary == FunctionParser::BuiltInFunction("EXP")) {
        instruction.handler = Exponential;
      } else {
        instruction.handler = Unary;
        instruction.unary = node->unary;
      }
      code_.push_back(instruction);
      return true;
    case Kind::FunctionCall:
      if (!Emit(node->left.get(), depth)) return false;
      instruction.handler = Call;
      instruction.index1 = node->index1;
      code_.push_back(instruction);
      return true;
    case Kind::BinaryOp:
      break;
    default:
      return false;
  }

  const ExpressionNode* left = node->left.get();
  const ExpressionNode* right = node->right.get();
  if (!left || !right) return false;
  struct Shape {
    char symbol;
    Handler onStack;
    Form withOperand;   // the right operand folded in
    Form operandFirst;  // the left operand folded in (+ and * commute)
    Form loadArgument;  // x op operand on an empty stack
    Form pushArgument;
  };
  static constexpr Shape kShapes[] = {
      {'+', StackAdd, Form::Add, Form::Add, Form::LoadArgumentAdd, Form::PushArgumentAdd},
      {'-', StackSubtract, Form::Subtract, Form::OperandSubtract, Form::LoadArgumentSubtract,
       Form::PushArgumentSubtract},
      {'*', StackMultiply, Form::Multiply, Form::Multiply, Form::LoadArgumentMultiply, Form::PushArgumentMultiply},
      {'/', StackDivide, Form::Divide, Form::OperandDivide, Form::LoadArgumentDivide, Form::PushArgumentDivide},
      {'^', StackPower, Form::Power, Form::OperandPower, Form::LoadArgumentPower, Form::PushArgumentPower},
  };
  const Shape* shape = nullptr;
  for (const Shape& candidate : kShapes)
    if (node->binary == FunctionParser::OperatorFunction(candidate.symbol)) shape = &candidate;

  // The first fitting case wins. x ^ 2 becomes one instruction, LoadArgumentPower with 2. In 5 - x
  // the right leaf is folded: Load 5, then Subtract x. In 2 - x * 3 the left leaf is:
  // LoadArgumentMultiply with 3, then OperandSubtract with 2, so x = 4 gives 12 and then -10.
  if (shape && left->kind == Kind::Argument && Fetchable(right)) {
    instruction = WithOperand(depth == 0 ? shape->loadArgument : shape->pushArgument, right);
  } else if (shape && Fetchable(right)) {
    if (!Emit(left, depth)) return false;
    instruction = WithOperand(shape->withOperand, right);
  } else if (shape && Fetchable(left)) {
    if (!Emit(right, depth)) return false;
    instruction = WithOperand(shape->operandFirst, left);
  } else {
    // The left value waits on the stack while the right one is computed, hence depth + 1. (x + 1)
    // / (x + 2) becomes LoadArgumentAdd, PushArgumentAdd, StackDivide.
    if (!Emit(left, depth) || !Emit(right, depth + 1)) return false;
    instruction.handler = shape ? shape->onStack : StackBinary;
    instruction.binary = node->binary;
  }
  code_.push_back(instruction);
  return true;
}

double FormulaProgram::Run(const EvaluationContext& context, double x, int callDepth) const {
  // Left uninitialised because each slot is written by a push before a handler reads it.
  double below[kStackSize];
  const Frame frame{
      &context, context.parameters,
      context.parameters && context.parameterCount > 0 ? static_cast<unsigned>(context.parameterCount) : 0u, callDepth};
  // The program must not be empty. The starting top of 0.0 is never used, since code emitted at
  // depth 0 begins with one of the Load forms.
  return code_.front().handler(code_.data(), below, frame, 0.0, x);
}
