#pragma once

#include <string>
#include <string_view>

#include "model/ExpressionNode.h"

class HostPort;

// Compiles formula texts into expression trees (ExpressionTrees evaluates, checks and copies them), and
// renumbers the references in stored formula texts.
// A parser object is made for one or more parses; it keeps only the text of its last syntax message.
class FunctionParser {
 public:
  // At most this many operands stand at one level of parentheses.
  static constexpr int kMaxOperands = 198;
  // Bounds that keep parsing and evaluation off the end of the stack; beyond them a formula is
  // "EXPRESSION TOO COMPLICATED".
  static constexpr int kMaxNesting = 256;
  static constexpr int kMaxTreeHeight = 400;

  explicit FunctionParser(HostPort& host) : host_(host) {}

  // The tree of the normalised text, owned by the caller; none for an empty text or any error.
  ExpressionTree Parse(std::string_view text);
  const std::string& LastMessage() const { return lastMessage_; }

  // The functions the parser puts into nodes: the operator written as symbol (one of ^ / * - +, else null),
  // unary minus, and the built-in of the given upper-case name (else null).
  static ExpressionNode::BinaryFunction OperatorFunction(char symbol);
  static ExpressionNode::UnaryFunction NegationFunction();
  static ExpressionNode::UnaryFunction BuiltInFunction(std::string_view name);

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
