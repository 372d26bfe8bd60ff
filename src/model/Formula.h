#pragma once

#include <limits>
#include <string>

#include "model/EvaluationContext.h"
#include "model/ExpressionNode.h"
#include "model/FormulaProgram.h"

class HostPort;

// A formula as the user wrote it and its compiled tree (none when the text did not parse). The tree is
// also kept flattened into a program, which is what evaluation runs. Copies are deep.
struct Formula {
  // User functions calling user functions nest at most this deep; deeper calls evaluate to NaN.
  static constexpr int kMaxCallDepth = 32;

  std::string text;

  Formula() = default;
  explicit Formula(std::string formulaText) : text(std::move(formulaText)) {}
  Formula(const Formula& other);
  Formula& operator=(const Formula& other);
  Formula(Formula&&) noexcept = default;
  Formula& operator=(Formula&&) noexcept = default;
  ~Formula() = default;

  const ExpressionNode* Tree() const { return tree_.get(); }
  bool HasTree() const { return tree_ != nullptr; }
  void SetTree(ExpressionTree tree);
  void ClearTree() { SetTree(nullptr); }

  // Parses the text again; false, and no tree, when it does not parse.
  bool Compile(HostPort& host);
  // Takes the new text and its tree only when the text parses; otherwise the formula is unchanged.
  bool Assign(const std::string& newText, HostPort& host);

  // 0 without a tree.
  double Evaluate(const EvaluationContext& context) const { return EvaluateAt(context, context.x, 0); }
  // With the free variable x, callDepth user-function calls deep.
  double EvaluateAt(const EvaluationContext& context, double x, int callDepth) const {
    return program_.Empty() ? EvaluateTree(context, x, callDepth) : program_.Run(context, x, callDepth);
  }
  // FUNC[k](argument) from within a formula callDepth calls deep: 0 for a function the context does not
  // have, NaN beyond the call-depth bound.
  static double CallUserFunction(const EvaluationContext& context, int k, double argument, int callDepth) {
    if (!context.functions || k < 0 || k >= context.functionCount) return 0.0;
    const Formula& function = context.functions[k];
    if (!function.HasTree()) return 0.0;
    if (callDepth >= kMaxCallDepth) return std::numeric_limits<double>::quiet_NaN();
    return function.EvaluateAt(context, argument, callDepth + 1);
  }

 private:
  double EvaluateTree(const EvaluationContext& context, double x, int callDepth) const;

  ExpressionTree tree_;
  FormulaProgram program_;
};
