/*
 * Keeps a formula's text, tree and flattened program in step: newly parsed trees go through
 * SetTree, which rebuilds the program, while copying clones the tree and takes the program over,
 * since its instructions hold no pointers into the tree.
 */
#include "model/Formula.h"

#include "model/ExpressionTrees.h"
#include "model/FunctionParser.h"

Formula::Formula(const Formula& other)
    : text(other.text), tree_(ExpressionTrees::CloneTree(other.tree_.get())), program_(other.program_) {}

Formula& Formula::operator=(const Formula& other) {
  if (this != &other) {
    text = other.text;
    tree_ = ExpressionTrees::CloneTree(other.tree_.get());
    program_ = other.program_;
  }
  return *this;
}

void Formula::SetTree(ExpressionTree tree) {
  tree_ = std::move(tree);
  // Compiles from tree_, as the parameter is empty after the move.
  program_ = FormulaProgram::Compile(tree_.get());
}

bool Formula::Compile(HostPort& host) {
  SetTree(FunctionParser(host).Parse(text));
  return HasTree();
}

bool Formula::Assign(const std::string& newText, HostPort& host) {
  ExpressionTree parsed = FunctionParser(host).Parse(newText);
  if (!parsed) return false;
  text = newText;
  SetTree(std::move(parsed));
  return true;
}

double Formula::EvaluateTree(const EvaluationContext& context, double x, int callDepth) const {
  return tree_ ? ExpressionTrees::EvaluateAt(tree_.get(), context, x, callDepth) : 0.0;
}
