#pragma once

#include <memory>

// One node of a compiled formula. A node owns its children, so destroying a node destroys its subtree.
struct ExpressionNode {
  enum class Kind {
    Constant,        // value
    Argument,        // the free variable (V, T, X or C)
    ParameterRef,    // A[index1]
    UnaryCall,       // unary(left)
    BinaryOp,        // binary(left, right)
    VariableRef,     // W[index1]
    FunctionCall,    // user function index1 evaluated at left
    ProbabilityRef,  // P[index1]
    RateRef,         // R[index1][index2]
  };
  using UnaryFunction = double (*)(double);
  using BinaryFunction = double (*)(double, double);

  Kind kind = Kind::Constant;
  double value = 0.0;
  int index1 = 0;
  int index2 = 0;
  UnaryFunction unary = nullptr;
  BinaryFunction binary = nullptr;
  std::unique_ptr<ExpressionNode> left;
  std::unique_ptr<ExpressionNode> right;
};

using ExpressionTree = std::unique_ptr<ExpressionNode>;
