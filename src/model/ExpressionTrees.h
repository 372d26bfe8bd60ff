#pragma once

#include "model/EvaluationContext.h"
#include "model/ExpressionNode.h"

// What is done with a compiled formula tree once the parser has built it: evaluating it, checking its
// references, visiting its calls, copying it.
class ExpressionTrees {
 public:
  // Upper bounds for CheckReferences beyond the usable flags; a negative bound leaves that kind unchecked
  // above (functionCount < 0 bounds FUNC[k] by the flag count instead).
  struct ReferenceLimits {
    int parameterCount = -1;
    int probabilityCount = -1;
    int rateCount = -1;
    int functionCount = -1;
  };

  // Both walk the tree without allocating (Formula::Evaluate runs the faster compiled program, with the same
  // result). A reference into an absent vector, or outside the count the context gives, reads as 0, so the
  // guarded form differs from the plain one only in name. No tree evaluates to 0.
  static double Evaluate(const ExpressionNode* tree, const EvaluationContext& context);
  static double EvaluateGuarded(const ExpressionNode* tree, const EvaluationContext& context);
  // The tree walk with the free variable x, callDepth user-function calls deep.
  static double EvaluateAt(const ExpressionNode* tree, const EvaluationContext& context, double x, int callDepth);

  // W[i] needs 0 <= i < count and usable[i]; FUNC[k] needs 0 <= k < count; P[i] needs i >= 0.
  // No tree counts as valid.
  static bool CheckReferences(const ExpressionNode* tree, const bool* usable, int count);
  // As above, and A[i], P[i], R[i][j] and FUNC[k] must also lie below the given limits.
  static bool CheckReferences(const ExpressionNode* tree, const bool* usable, int count, const ReferenceLimits& limits);
  // Some node of the tree is of the kind.
  static bool Contains(const ExpressionNode* tree, ExpressionNode::Kind kind);
  // Calls visit(k) for every FUNC[k] in the tree.
  template <typename Visit>
  static void ForEachFunctionCall(const ExpressionNode* tree, Visit&& visit);

  // A deep copy: every node duplicated, function pointers and indices copied.
  static ExpressionTree CloneTree(const ExpressionNode* tree);
  static void DestroyTree(ExpressionTree& tree) { tree.reset(); }
};

template <typename Visit>
void ExpressionTrees::ForEachFunctionCall(const ExpressionNode* tree, Visit&& visit) {
  if (!tree) return;
  if (tree->kind == ExpressionNode::Kind::FunctionCall) visit(tree->index1);
  ForEachFunctionCall(tree->left.get(), visit);
  ForEachFunctionCall(tree->right.get(), visit);
}
