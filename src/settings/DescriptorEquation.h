#pragma once

#include <functional>
#include <memory>
#include <string>

class HostPort;

// The compiled equation of an "Eqn." descriptor: the telegraph voltage in, the gain or parameter value out.
// Compilation belongs to a layer above the settings (the function parser); the descriptor only evaluates.
class DescriptorEquation {
 public:
  virtual ~DescriptorEquation() = default;
  virtual double ValueAt(double volts) const = 0;
};

// Compiles an equation text; none when the text does not compile.
using EquationCompiler = std::function<std::unique_ptr<DescriptorEquation>(const std::string& text, HostPort& host)>;
