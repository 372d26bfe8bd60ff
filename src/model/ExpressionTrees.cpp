/*
 * Works recursively on compiled formula trees: computes their value, checks their references
 * against bounds, searches them for a node kind and duplicates them. Evaluation enters through
 * EvaluateAt, which deals with a missing tree, and recurses in Walk. A user-function call leaves
 * the walk through Formula::CallUserFunction and may come back here one call deeper, when the
 * called formula has no flattened program.
 */
#include "model/ExpressionTrees.h"

#include <memory>

#include "model/Formula.h"

namespace {

using Kind = ExpressionNode::Kind;

// The node must not be null; EvaluateAt tests only the root. The free variable travels as x rather
// than being read from context.x, because inside a user function it is the call's argument: for
// FUNC[1](3) the body sees x = 3 while context.x keeps its value.
double Walk(const ExpressionNode* node, const EvaluationContext& context, double x, int callDepth) {
  switch (node->kind) {
    case Kind::Constant:
      return node->value;
    case Kind::Argument:
      return x;
    case Kind::ParameterRef:
      return context.Parameter(node->index1);
    case Kind::UnaryCall:
      return node->unary(Walk(node->left.get(), context, x, callDepth));
    case Kind::BinaryOp: {
      const double right = Walk(node->right.get(), context, x, callDepth);
      const double left = Walk(node->left.get(), context, x, callDepth);
      return node->binary(left, right);
    }
    case Kind::VariableRef:
      return context.Variable(node->index1);
    case Kind::FunctionCall:
      // The depth is passed on unchanged because CallUserFunction adds the one itself. Its bound
      // is what ends a function that calls itself.
      return Formula::CallUserFunction(context, node->index1, Walk(node->left.get(), context, x, callDepth), callDepth);
    case Kind::ProbabilityRef:
      return context.Probability(node->index1);
    case Kind::RateRef:
      return context.Rate(node->index1, node->index2);
  }
  return 0.0;
}

bool Below(int index, int limit) { return limit < 0 || index < limit; }

bool Check(const ExpressionNode* node, const bool* usable, int count, const ExpressionTrees::ReferenceLimits& limits) {
  if (!node) return true;
  switch (node->kind) {
    case Kind::Constant:
    case Kind::Argument:
      return true;
    case Kind::ParameterRef:
      // Without a parameter limit even a negative index passes here, whereas P[i] below needs i >=
      // 0 in every case.
      return limits.parameterCount < 0 || (node->index1 >= 0 && node->index1 < limits.parameterCount);
    case Kind::RateRef:
      return limits.rateCount < 0 || (node->index1 >= 0 && node->index1 < limits.rateCount && node->index2 >= 0 &&
                                      node->index2 < limits.rateCount);
    case Kind::ProbabilityRef:
      return node->index1 >= 0 && Below(node->index1, limits.probabilityCount);
    case Kind::VariableRef:
      // With no flag array, any W reference fails the check.
      return node->index1 >= 0 && node->index1 < count && usable && usable[node->index1];
    case Kind::FunctionCall: {
      // Both bounds apply, so a larger functionCount cannot widen the range: with count 3 and
      // functionCount 5, FUNC[3] is still rejected; with functionCount 2, FUNC[2] is too.
      const int functionLimit = limits.functionCount < 0 ? count : limits.functionCount;
      if (node->index1 < 0 || node->index1 >= count || node->index1 >= functionLimit) return false;
      return Check(node->left.get(), usable, count, limits);
    }
    case Kind::UnaryCall:
      return Check(node->left.get(), usable, count, limits);
    case Kind::BinaryOp:
      return Check(node->left.get(), usable, count, limits) && Check(node->right.get(), usable, count, limits);
  }
  return false;
}

}  // namespace

double ExpressionTrees::Evaluate(const ExpressionNode* tree, const EvaluationContext& context) {
  return EvaluateAt(tree, context, context.x, 0);
}

double ExpressionTrees::EvaluateGuarded(const ExpressionNode* tree, const EvaluationContext& context) {
  return Evaluate(tree, context);
}

double ExpressionTrees::EvaluateAt(const ExpressionNode* tree, const EvaluationContext& context, double x,
                                   int callDepth) {
  return tree ? Walk(tree, context, x, callDepth) : 0.0;
}

bool ExpressionTrees::CheckReferences(const ExpressionNode* tree, const bool* usable, int count) {
  return Check(tree, usable, count, ReferenceLimits{});
}

bool ExpressionTrees::CheckReferences(const ExpressionNode* tree, const bool* usable, int count,
                                      const ReferenceLimits& limits) {
  return Check(tree, usable, count, limits);
}

bool ExpressionTrees::Contains(const ExpressionNode* tree, ExpressionNode::Kind kind) {
  if (!tree) return false;
  return tree->kind == kind || Contains(tree->left.get(), kind) || Contains(tree->right.get(), kind);
}

ExpressionTree ExpressionTrees::CloneTree(const ExpressionNode* tree) {
  if (!tree) return nullptr;
  // The copy owns each finished subtree, so a failed allocation further down frees what was built
  // so far.
  auto copy = std::make_unique<ExpressionNode>();
  copy->kind = tree->kind;
  copy->value = tree->value;
  copy->index1 = tree->index1;
  copy->index2 = tree->index2;
  copy->unary = tree->unary;
  copy->binary = tree->binary;
  copy->left = CloneTree(tree->left.get());
  copy->right = CloneTree(tree->right.get());
  return copy;
}
