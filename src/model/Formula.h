#pragma once

#include <string>

#include "model/EvaluationContext.h"
#include "model/ExpressionNode.h"

class HostPort;

// A formula as the user wrote it and its compiled tree (none when the text did not parse).
// Copies are deep: a copied formula owns its own tree.
struct Formula {
  std::string text;
  ExpressionTree tree;

  Formula() = default;
  explicit Formula(std::string formulaText) : text(std::move(formulaText)) {}
  Formula(const Formula& other);
  Formula& operator=(const Formula& other);
  Formula(Formula&&) noexcept = default;
  Formula& operator=(Formula&&) noexcept = default;
  ~Formula() = default;

  bool HasTree() const { return tree != nullptr; }
  // Parses the text again; false, and no tree, when it does not parse.
  bool Compile(HostPort& host);
  // Takes the new text and its tree only when the text parses; otherwise the formula is unchanged.
  bool Assign(const std::string& newText, HostPort& host);
  // 0 without a tree.
  double Evaluate(const EvaluationContext& context) const;
};
