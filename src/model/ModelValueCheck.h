#pragma once

#include <optional>
#include <string>

class Model;
struct Formula;

// A formula of the model whose value the simulation cannot use: not a finite number, or, for a rate or an
// initial probability, below 0.
struct UnusableValue {
  enum class Source { StateCurrent, StateSigma, InitialProbability, Rate, Leak };
  Source source = Source::StateCurrent;
  int index = -1;       // the state, or the rate's from-state
  int to = -1;          // the rate's to-state
  std::string formula;  // which formula, with its text: the rate FROM 0 TO 1 "1/0"
  double value = 0.0;
  // For a value that is not finite: the first variable the formula uses that is not finite there, if any,
  // described as: the variable w[0] "1/0" gives inf
  std::string cause;

  // formula + " gives " + the value, and the cause.
  std::string Describe() const;
};

// What the simulation evaluates besides the rates.
struct ValueCheckScope {
  bool sigmas = false;            // the stochastic simulation adds the states' noise
  const Formula* leak = nullptr;  // the circuit's leak current
};

// The first formula, in the order state currents (when the model uses them) and sigmas, active rates and the
// leak, that gives an unusable value at voltageMv, evaluated as the simulation evaluates it. Variables and user
// functions count through the formulas that use them; the current function is not checked (it needs the
// occupancies). The model itself is only read.
std::optional<UnusableValue> FindUnusableValue(const Model& model, double voltageMv, const ValueCheckScope& scope = {});

// The first state current, sigma, initial probability or active rate that is unusable at every probe voltage
// from -120 to +80 mV, so that no simulation can use it, with its value at the first probe. A formula unusable
// at some voltages only is left to the simulation, which stops when it meets one.
std::optional<UnusableValue> FindAlwaysUnusableValue(const Model& model);

// Whether every initial probability is 0 at every probe voltage (a model whose channels start nowhere).
bool InitialProbabilitiesAllZero(const Model& model);
