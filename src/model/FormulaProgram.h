#pragma once

#include <cstdint>
#include <vector>

#include "model/EvaluationContext.h"
#include "model/ExpressionNode.h"

// A compiled tree flattened into a postfix program for a small value stack, with the operands that are
// constants, the free variable or parameters folded into the instruction that uses them. Running it gives
// exactly the value of the tree walk (the arithmetic is the same; + and * are commutative in IEEE
// arithmetic), in a fraction of the time, and allocates nothing.
class FormulaProgram {
 public:
  // Value stack of one run; trees needing more stay with the tree walk (Empty()).
  static constexpr int kStackSize = 48;

  static FormulaProgram Compile(const ExpressionNode* tree);
  bool Empty() const { return code_.empty(); }
  double Run(const EvaluationContext& context, double x, int callDepth) const;

 private:
  // Instructions that take an operand: the form and the operand's kind make up the code, so that the common
  // operands (constants, the free variable, parameters) cost no second dispatch.
  enum class Form : std::uint8_t {
    Load,             // the operand becomes the top of the empty stack
    Push,             // push the operand
    Add,              // top = top op operand
    Subtract,
    Multiply,
    Divide,
    Power,
    OperandSubtract,  // top = operand op top
    OperandDivide,
    OperandPower,
    LoadArgumentAdd,  // the empty stack's top = x op operand
    LoadArgumentSubtract,
    LoadArgumentMultiply,
    LoadArgumentDivide,
    LoadArgumentPower,
    PushArgumentAdd,  // push x op operand
    PushArgumentSubtract,
    PushArgumentMultiply,
    PushArgumentDivide,
    PushArgumentPower,
  };
  enum class Operand : std::uint8_t { Constant, Argument, Parameter, Other };
  enum class Source : std::uint8_t { Variable, Probability, Rate };  // of an Other operand
  static constexpr int kOperandKinds = 4;
  static constexpr std::uint8_t Code(Form form, Operand operand) {
    return static_cast<std::uint8_t>(static_cast<int>(form) * kOperandKinds + static_cast<int>(operand));
  }
  // Instructions on the stack alone.
  enum StackCode : std::uint8_t {
    kAdd = static_cast<int>(Form::PushArgumentPower) * kOperandKinds + kOperandKinds,  // pop b, a; push a op b
    kSubtract,
    kMultiply,
    kDivide,
    kPower,
    kNegate,
    kExp,
    kUnary,   // top = unary(top)
    kBinary,  // pop b, a; push binary(a, b)
    kCall,    // top = user function index1 evaluated at top
  };

  struct Instruction {
    std::uint8_t code = 0;
    Source source = Source::Variable;
    int index1 = 0;
    int index2 = 0;
    double value = 0.0;
    ExpressionNode::UnaryFunction unary = nullptr;
    ExpressionNode::BinaryFunction binary = nullptr;
  };

  // Emits code leaving the node's value on the stack; false when the stack would overflow.
  bool Emit(const ExpressionNode* node, int depth);
  static bool Fetchable(const ExpressionNode* node);
  // An instruction of the given form taking the leaf node as its operand.
  static Instruction WithOperand(Form form, const ExpressionNode* leaf);
  static double Fetch(const Instruction& in, const EvaluationContext& context);

  std::vector<Instruction> code_;
};
