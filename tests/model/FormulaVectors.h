/*
 * Supplies formula tests with vectors whose values reveal the index that was read, hands them out
 * as an EvaluationContext, and compares expression trees node by node.
 */
#pragma once

#include <vector>

#include "model/EvaluationContext.h"
#include "model/ExpressionNode.h"
#include "model/Formula.h"

// Vectors a formula can read, with recognisable contents.
struct FormulaVectors {
  std::vector<double> parameters = std::vector<double>(500);
  std::vector<double> probabilities = {0.1, 0.2, 0.3, 0.4};
  std::vector<double> variables = std::vector<double>(1001);
  std::vector<std::vector<double>> rateRows = std::vector<std::vector<double>>(4, std::vector<double>(16));
  // Points into rateRows, so a copy of this struct would still refer to the rows of the one it
  // came from.
  std::vector<const double*> rates;
  std::vector<Formula> functions;

  FormulaVectors() {
    for (std::size_t i = 0; i < parameters.size(); ++i) parameters[i] = 10.0 + static_cast<double>(i);
    for (std::size_t i = 0; i < variables.size(); ++i) variables[i] = 100.0 + static_cast<double>(i);
    for (std::size_t i = 0; i < rateRows.size(); ++i) {
      // Row 2, column 5 holds 205, so swapped indices show up.
      for (std::size_t j = 0; j < rateRows[i].size(); ++j) rateRows[i][j] = static_cast<double>(i * 100 + j);
      rates.push_back(rateRows[i].data());
    }
  }

  // The context borrows these vectors and records their sizes now; take a new one after adding to
  // functions, since growth can move its storage.
  EvaluationContext Context(double x) const {
    EvaluationContext context;
    context.x = x;
    context.parameters = parameters.data();
    context.parameterCount = static_cast<int>(parameters.size());
    context.probabilities = probabilities.data();
    context.probabilityCount = static_cast<int>(probabilities.size());
    context.variables = variables.data();
    context.variableCount = static_cast<int>(variables.size());
    context.functions = functions.data();
    context.functionCount = static_cast<int>(functions.size());
    context.rates = rates.data();
    context.rateRows = static_cast<int>(rateRows.size());
    context.rateColumns = static_cast<int>(rateRows[0].size());
    return context;
  }
};

inline bool SameTree(const ExpressionNode* a, const ExpressionNode* b) {
  // A missing child matches only another missing child.
  if (!a || !b) return a == b;
  return a->kind == b->kind && a->value == b->value && a->index1 == b->index1 && a->index2 == b->index2 &&
         a->unary == b->unary && a->binary == b->binary && SameTree(a->left.get(), b->left.get()) &&
         SameTree(a->right.get(), b->right.get());
}
