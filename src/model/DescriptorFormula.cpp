/*
 * Parses a formula text once into an expression tree, then evaluates that tree for each voltage.
 */
#include "model/DescriptorFormula.h"

#include "model/EvaluationContext.h"
#include "model/ExpressionTrees.h"
#include "model/FunctionParser.h"

std::unique_ptr<DescriptorEquation> DescriptorFormula::Compile(const std::string& text, HostPort& host) {
  ExpressionTree tree = FunctionParser(host).Parse(text);
  if (!tree) return nullptr;
  return std::make_unique<DescriptorFormula>(std::move(tree));
}

void DescriptorFormula::Prepare(ChannelDescriptor& descriptor, HostPort& host) { descriptor.Prepare(host, Compile); }

double DescriptorFormula::ValueAt(double volts) const {
  // A fresh context for each call, with only x set, so no evaluation sees values of an earlier
  // one.
  EvaluationContext context;
  context.x = volts;
  return ExpressionTrees::EvaluateGuarded(tree_.get(), context);
}
