#pragma once

#include <memory>
#include <string>

#include "model/ExpressionNode.h"
#include "settings/ChannelDescriptor.h"

class HostPort;

// The equation of an "Eqn." channel descriptor: a formula of the function parser whose free variable is the
// telegraph voltage, evaluated with no vectors (every reference reads as 0).
class DescriptorFormula : public DescriptorEquation {
 public:
  explicit DescriptorFormula(ExpressionTree tree) : tree_(std::move(tree)) {}

  // The EquationCompiler of the application: none for a text that does not parse.
  static std::unique_ptr<DescriptorEquation> Compile(const std::string& text, HostPort& host);
  // Prepares descriptors with these equations.
  static void Prepare(ChannelDescriptor& descriptor, HostPort& host);

  double ValueAt(double volts) const override;

 private:
  ExpressionTree tree_;
};
