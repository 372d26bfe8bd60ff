#pragma once

#include <vector>

#include "model/EvaluationContext.h"
#include "model/ExpressionNode.h"

// A compiled tree flattened into a postfix program for a small value stack, with the operands that are
// constants, the free variable or references folded into the instruction that uses them. Running it gives
// exactly the value of the tree walk (the same arithmetic; + and * commute exactly in IEEE arithmetic) in a
// fraction of the time, and allocates nothing.
//
// Every instruction carries its handler, which does its step and hands over to the next instruction's
// handler in tail position, so each step ends in a jump of its own and the processor predicts each one
// separately. Programs are short enough that this stays safe where the compiler keeps the calls.
class FormulaProgram {
 public:
  // Larger trees stay with the tree walk (the program is Empty()).
  static constexpr int kStackSize = 48;
  static constexpr int kMaxLength = 256;

  static FormulaProgram Compile(const ExpressionNode* tree);
  bool Empty() const { return code_.empty(); }
  double Run(const EvaluationContext& context, double x, int callDepth) const;

  struct Instruction;
  struct Frame;
  using Handler = double (*)(const Instruction* at, double* stackTop, const Frame& frame, double top, double x);

  struct Instruction {
    Handler handler = nullptr;
    int index1 = 0;
    int index2 = 0;
    double value = 0.0;
    ExpressionNode::UnaryFunction unary = nullptr;
    ExpressionNode::BinaryFunction binary = nullptr;
  };

  // Instructions that take an operand: push it, or combine it with the top of the stack.
  enum class Form {
    Load,  // the operand becomes the top of the empty stack
    Push,  // push the operand
    Add,   // top = top op operand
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
    Count,
  };
  enum class Operand { Constant, Argument, Parameter, Variable, Probability, Rate, Count };

 private:
  // Emits code leaving the node's value on the stack; false when the program would grow too large.
  bool Emit(const ExpressionNode* node, int depth);
  static bool Fetchable(const ExpressionNode* node);
  // An instruction of the given form taking the leaf node as its operand.
  static Instruction WithOperand(Form form, const ExpressionNode* leaf);

  std::vector<Instruction> code_;
};
