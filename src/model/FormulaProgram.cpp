#include "model/FormulaProgram.h"

#include <algorithm>
#include <cmath>

#include "model/Formula.h"
#include "model/FunctionParser.h"

namespace {
using Kind = ExpressionNode::Kind;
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

FormulaProgram::Instruction FormulaProgram::WithOperand(Form form, const ExpressionNode* leaf) {
  Instruction instruction;
  instruction.index1 = leaf->index1;
  instruction.index2 = leaf->index2;
  instruction.value = leaf->value;
  Operand operand = Operand::Other;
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
      instruction.source = Source::Variable;
      break;
    case Kind::ProbabilityRef:
      instruction.source = Source::Probability;
      break;
    default:
      instruction.source = Source::Rate;
      break;
  }
  instruction.code = Code(form, operand);
  return instruction;
}

FormulaProgram FormulaProgram::Compile(const ExpressionNode* tree) {
  FormulaProgram program;
  if (tree && !program.Emit(tree, 0)) program.code_.clear();
  return program;
}

bool FormulaProgram::Emit(const ExpressionNode* node, int depth) {
  if (!node || depth + 1 > kStackSize) return false;
  if (Fetchable(node)) {
    code_.push_back(WithOperand(depth == 0 ? Form::Load : Form::Push, node));
    return true;
  }
  Instruction instruction;
  switch (node->kind) {
    case Kind::UnaryCall:
      if (!Emit(node->left.get(), depth)) return false;
      if (node->unary == FunctionParser::NegationFunction()) {
        instruction.code = kNegate;
      } else if (node->unary == FunctionParser::BuiltInFunction("EXP")) {
        instruction.code = kExp;
      } else {
        instruction.code = kUnary;
        instruction.unary = node->unary;
      }
      code_.push_back(instruction);
      return true;
    case Kind::FunctionCall:
      if (!Emit(node->left.get(), depth)) return false;
      instruction.code = kCall;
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
    std::uint8_t onStack;
    Form withOperand;   // the right operand folded in
    Form operandFirst;  // the left operand folded in (+ and * commute)
    Form loadArgument;  // x op operand on an empty stack
    Form pushArgument;
  };
  static constexpr Shape kShapes[] = {
      {'+', kAdd, Form::Add, Form::Add, Form::LoadArgumentAdd, Form::PushArgumentAdd},
      {'-', kSubtract, Form::Subtract, Form::OperandSubtract, Form::LoadArgumentSubtract,
       Form::PushArgumentSubtract},
      {'*', kMultiply, Form::Multiply, Form::Multiply, Form::LoadArgumentMultiply, Form::PushArgumentMultiply},
      {'/', kDivide, Form::Divide, Form::OperandDivide, Form::LoadArgumentDivide, Form::PushArgumentDivide},
      {'^', kPower, Form::Power, Form::OperandPower, Form::LoadArgumentPower, Form::PushArgumentPower},
  };
  const Shape* shape = nullptr;
  for (const Shape& candidate : kShapes)
    if (node->binary == FunctionParser::OperatorFunction(candidate.symbol)) shape = &candidate;

  if (shape && left->kind == Kind::Argument && Fetchable(right)) {
    instruction = WithOperand(depth == 0 ? shape->loadArgument : shape->pushArgument, right);
  } else if (shape && Fetchable(right)) {
    if (!Emit(left, depth)) return false;
    instruction = WithOperand(shape->withOperand, right);
  } else if (shape && Fetchable(left)) {
    if (!Emit(right, depth)) return false;
    instruction = WithOperand(shape->operandFirst, left);
  } else {
    if (!Emit(left, depth) || !Emit(right, depth + 1)) return false;
    instruction.code = shape ? shape->onStack : static_cast<std::uint8_t>(kBinary);
    instruction.binary = node->binary;
  }
  code_.push_back(instruction);
  return true;
}

double FormulaProgram::Fetch(const Instruction& in, const EvaluationContext& context) {
  switch (in.source) {
    case Source::Variable:
      return context.Variable(in.index1);
    case Source::Probability:
      return context.Probability(in.index1);
    case Source::Rate:
      return context.Rate(in.index1, in.index2);
  }
  return 0.0;
}

// One case per operand kind of a form; `v` is the operand's value inside STATEMENT.
#define QUARBEL_OPERAND_CASES(FORM, STATEMENT)                 \
  case Code(Form::FORM, Operand::Constant): {                  \
    const double v = in.value;                                 \
    STATEMENT;                                                 \
    break;                                                     \
  }                                                            \
  case Code(Form::FORM, Operand::Argument): {                  \
    const double v = x;                                        \
    STATEMENT;                                                 \
    break;                                                     \
  }                                                            \
  case Code(Form::FORM, Operand::Parameter): {                 \
    const double v = static_cast<unsigned>(in.index1) < parameterCount ? parameters[in.index1] : 0.0; \
    STATEMENT;                                                 \
    break;                                                     \
  }                                                            \
  case Code(Form::FORM, Operand::Other): {                     \
    const double v = Fetch(in, context);                       \
    STATEMENT;                                                 \
    break;                                                     \
  }

double FormulaProgram::Run(const EvaluationContext& context, double x, int callDepth) const {
  // The top of the stack lives in `top`, the values below it in `below`.
  double below[kStackSize];
  int count = 0;
  double top = 0.0;
  const double* const parameters = context.parameters;
  const unsigned parameterCount = parameters ? static_cast<unsigned>(std::max(context.parameterCount, 0)) : 0u;
  for (const Instruction& in : code_) {
    switch (in.code) {
      QUARBEL_OPERAND_CASES(Load, top = v)
      QUARBEL_OPERAND_CASES(Push, below[count++] = top; top = v)
      QUARBEL_OPERAND_CASES(Add, top = top + v)
      QUARBEL_OPERAND_CASES(Subtract, top = top - v)
      QUARBEL_OPERAND_CASES(Multiply, top = top * v)
      QUARBEL_OPERAND_CASES(Divide, top = top / v)
      QUARBEL_OPERAND_CASES(Power, top = std::pow(top, v))
      QUARBEL_OPERAND_CASES(OperandSubtract, top = v - top)
      QUARBEL_OPERAND_CASES(OperandDivide, top = v / top)
      QUARBEL_OPERAND_CASES(OperandPower, top = std::pow(v, top))
      QUARBEL_OPERAND_CASES(LoadArgumentAdd, top = x + v)
      QUARBEL_OPERAND_CASES(LoadArgumentSubtract, top = x - v)
      QUARBEL_OPERAND_CASES(LoadArgumentMultiply, top = x * v)
      QUARBEL_OPERAND_CASES(LoadArgumentDivide, top = x / v)
      QUARBEL_OPERAND_CASES(LoadArgumentPower, top = std::pow(x, v))
      QUARBEL_OPERAND_CASES(PushArgumentAdd, below[count++] = top; top = x + v)
      QUARBEL_OPERAND_CASES(PushArgumentSubtract, below[count++] = top; top = x - v)
      QUARBEL_OPERAND_CASES(PushArgumentMultiply, below[count++] = top; top = x * v)
      QUARBEL_OPERAND_CASES(PushArgumentDivide, below[count++] = top; top = x / v)
      QUARBEL_OPERAND_CASES(PushArgumentPower, below[count++] = top; top = std::pow(x, v))
      case kAdd:
        top = below[--count] + top;
        break;
      case kSubtract:
        top = below[--count] - top;
        break;
      case kMultiply:
        top = below[--count] * top;
        break;
      case kDivide:
        top = below[--count] / top;
        break;
      case kPower:
        top = std::pow(below[--count], top);
        break;
      case kNegate:
        top = -top;
        break;
      case kExp:
        top = std::exp(top);
        break;
      case kUnary:
        top = in.unary(top);
        break;
      case kBinary:
        top = in.binary(below[--count], top);
        break;
      case kCall:
        top = Formula::CallUserFunction(context, in.index1, top, callDepth);
        break;
      default:
        __builtin_unreachable();
    }
  }
  return top;
}

#undef QUARBEL_OPERAND_CASES
