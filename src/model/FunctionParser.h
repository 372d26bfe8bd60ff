#pragma once

#include <string>
#include <string_view>

#include "model/EvaluationContext.h"
#include "model/ExpressionNode.h"
#include "model/Formula.h"

class HostPort;

// Compiles formula texts into expression trees and evaluates them.
// A parser object is made for one or more parses; it keeps only the text of its last syntax message.
class FunctionParser {
 public:
  // At most this many operands stand at one level of parentheses.
  static constexpr int kMaxOperands = 198;
  // Bounds that keep parsing and evaluation off the end of the stack; beyond them a formula is
  // "EXPRESSION TOO COMPLICATED".
  static constexpr int kMaxNesting = 256;
  static constexpr int kMaxTreeHeight = 400;
  static constexpr int kMaxCallDepth = Formula::kMaxCallDepth;

  // Upper bounds for CheckReferences beyond the usable flags; a negative bound leaves that kind unchecked
  // above (functionCount < 0 bounds FUNC[k] by the flag count instead).
  struct ReferenceLimits {
    int parameterCount = -1;
    int probabilityCount = -1;
    int rateCount = -1;
    int functionCount = -1;
  };

  explicit FunctionParser(HostPort& host) : host_(host) {}

  // The tree of the normalised text, owned by the caller; none for an empty text or any error.
  ExpressionTree Parse(std::string_view text);
  const std::string& LastMessage() const { return lastMessage_; }

  // Both walk the tree without allocating (Formula::Evaluate runs the faster compiled program, with the same
  // result). A reference into an absent vector, or outside the count the context gives, reads as 0, so the
  // guarded form differs from the plain one only in name.
  static double Evaluate(const ExpressionNode* tree, const EvaluationContext& context);
  static double EvaluateGuarded(const ExpressionNode* tree, const EvaluationContext& context);
  // The tree walk with the free variable x, callDepth user-function calls deep.
  static double EvaluateAt(const ExpressionNode* tree, const EvaluationContext& context, double x, int callDepth);

  // The functions the parser puts into nodes: the operator written as symbol (one of ^ / * - +, else null),
  // unary minus, and the built-in of the given upper-case name (else null).
  static ExpressionNode::BinaryFunction OperatorFunction(char symbol);
  static ExpressionNode::UnaryFunction NegationFunction();
  static ExpressionNode::UnaryFunction BuiltInFunction(std::string_view name);

  // W[i] needs 0 <= i < count and usable[i]; FUNC[k] needs 0 <= k < count; P[i] needs i >= 0.
  // No tree counts as valid.
  static bool CheckReferences(const ExpressionNode* tree, const bool* usable, int count);
  // As above, and A[i], P[i], R[i][j] and FUNC[k] must also lie below the given limits.
  static bool CheckReferences(const ExpressionNode* tree, const bool* usable, int count, const ReferenceLimits& limits);
  // Calls visit(k) for every FUNC[k] in the tree.
  template <typename Visit>
  static void ForEachFunctionCall(const ExpressionNode* tree, Visit&& visit);

  static ExpressionTree CloneTree(const ExpressionNode* tree);
  static void DestroyTree(ExpressionTree& tree) { tree.reset(); }

  // Index renumbering in stored formula texts, for references written w[i] and p[i] (either case).
  // Refused operations leave the text unchanged.
  static bool RemoveVariableIndex(std::string& text, int k);
  static void InsertVariableIndex(std::string& text, int k);
  static bool RemoveStateIndex(std::string& text, int k);
  static bool RefersToState(std::string_view text, int k);

 private:
  struct Operand {
    ExpressionTree node;
    int height = 0;
  };

  Operand ParseExpression(std::string_view text);
  Operand ParseOperand(std::string_view& rest);
  Operand ParseLiteral(std::string_view& rest);
  Operand ParseIndexed(std::string_view& rest, ExpressionNode::Kind kind, const char* noBracketMessage);
  Operand ParseRateRef(std::string_view& rest);
  Operand ParseCall(std::string_view& rest);
  Operand Fail(const char* message = nullptr);
  Operand TooComplicated();

  HostPort& host_;
  std::string lastMessage_;
  bool error_ = false;
  bool tooComplicatedShown_ = false;
  int nesting_ = 0;
};

template <typename Visit>
void FunctionParser::ForEachFunctionCall(const ExpressionNode* tree, Visit&& visit) {
  if (!tree) return;
  if (tree->kind == ExpressionNode::Kind::FunctionCall) visit(tree->index1);
  ForEachFunctionCall(tree->left.get(), visit);
  ForEachFunctionCall(tree->right.get(), visit);
}
