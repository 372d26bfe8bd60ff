#pragma once

#include <array>
#include <string>

#include "model/Model.h"

// The parameter dialog's copy of the 500 parameters and their fit flags, of which it shows A[0] ... A[35],
// with its clipboard text. The model takes the whole copy back on OK.
struct ParameterTable {
  std::array<double, Model::kParameterCount> values{};
  std::array<int, Model::kParameterCount> fitFlags{};

  static ParameterTable From(const Model& model);
  void ApplyTo(Model& model) const;

  // The shown parameters, one line each: the value with 10 significant digits, a blank, CR LF.
  std::string ClipboardText() const;
  // Line i of text (up to the first empty line) sets A[i] when, after leading blanks, it has at least three
  // characters; the number is its first blank-delimited word. False, and nothing changed, when no line does.
  bool Paste(const std::string& text);
};

// The initial-probabilities dialog's copy of the 100 stored values and their fit flags, of which it shows the
// first 24; every shown value must lie in 0 ... 1.
struct InitialProbabilityTable {
  static constexpr int kShown = 24;
  std::array<double, Model::kMaxStates> values{};
  std::array<int, Model::kMaxStates> fitFlags{};

  static InitialProbabilityTable From(const Model& model);
  void ApplyTo(Model& model) const;
  static bool InRange(double value) { return value >= 0.0 && value <= 1.0; }
};
