#include "model/Formula.h"

#include "model/FunctionParser.h"

Formula::Formula(const Formula& other) : text(other.text), tree(FunctionParser::CloneTree(other.tree.get())) {}

Formula& Formula::operator=(const Formula& other) {
  if (this != &other) {
    text = other.text;
    tree = FunctionParser::CloneTree(other.tree.get());
  }
  return *this;
}

bool Formula::Compile(HostPort& host) {
  tree = FunctionParser(host).Parse(text);
  return tree != nullptr;
}

bool Formula::Assign(const std::string& newText, HostPort& host) {
  ExpressionTree parsed = FunctionParser(host).Parse(newText);
  if (!parsed) return false;
  text = newText;
  tree = std::move(parsed);
  return true;
}

double Formula::Evaluate(const EvaluationContext& context) const {
  return FunctionParser::Evaluate(tree.get(), context);
}
