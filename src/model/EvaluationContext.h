#pragma once

struct Formula;

// What one evaluation of a formula sees. Every vector comes with its element count; a reference outside
// a vector, or into an absent one (null pointer), reads as 0, so no formula can read out of range.
struct EvaluationContext {
  double x = 0.0;
  const double* parameters = nullptr;
  int parameterCount = 0;
  const double* probabilities = nullptr;
  int probabilityCount = 0;
  const double* variables = nullptr;
  int variableCount = 0;
  const Formula* functions = nullptr;
  int functionCount = 0;
  // rates[i][j] for 0 <= i < rateRows and 0 <= j < rateColumns.
  const double* const* rates = nullptr;
  int rateRows = 0;
  int rateColumns = 0;

  double Parameter(int i) const { return Element(parameters, parameterCount, i); }
  double Variable(int i) const { return Element(variables, variableCount, i); }
  double Probability(int i) const { return Element(probabilities, probabilityCount, i); }
  double Rate(int i, int j) const {
    return (rates && i >= 0 && i < rateRows) ? Element(rates[i], rateColumns, j) : 0.0;
  }

 private:
  static double Element(const double* values, int count, int i) {
    return (values && i >= 0 && i < count) ? values[i] : 0.0;
  }
};
