#pragma once

#include <functional>
#include <span>
#include <vector>

// A Nelder-Mead simplex driven one residual evaluation at a time, with a fixed budget of evaluations as its only
// stopping rule. The start simplex scales the start point (a coordinate of 0 stays 0 in it), so start from
// non-zero coordinates. After a reflection that beats the best vertex it tries the expansion c + 2 (r - c).
class RateMinimiser {
 public:
  static constexpr int kMaxParameters = 50;
  static constexpr double kStartStep = 0.2;

  using Residual = std::function<double(std::span<const double> point)>;

  struct Result {
    std::vector<double> point;  // the best point evaluated
    double residual;
    int evaluations;
  };

  // Evaluates residual exactly `evaluations` times (fewer only for no or more than kMaxParameters parameters,
  // which give the start point unevaluated). Residuals that are not numbers never count as better.
  static Result Minimise(std::span<const double> start, int evaluations, const Residual& residual);
};
