#pragma once

#include <functional>
#include <vector>

// Explicit Runge-Kutta method of order 8 with embedded error estimators of orders 5 and 3 (Dormand and
// Prince, with the coefficients published by Hairer, Norsett and Wanner), used over one interval at a time.
// The work arrays are sized by SetDimension; integrating allocates nothing.
class Dop853 {
 public:
  // dydt = f(t, y); both arrays hold Dimension() values.
  using RightHandSide = std::function<void(double t, const double* y, double* dydt)>;

  enum class Outcome {
    Reached,           // y holds the solution at the end of the interval
    Abandoned,         // a step failed the error test more often than the retry limit allows; y unchanged
    StepBoundReached,  // kMaxSteps steps did not reach the end; y unchanged
  };

  struct Statistics {
    int acceptedSteps = 0;
    int rejectedSteps = 0;
    int evaluations = 0;
  };

  static constexpr int kMaxSteps = 50000;

  void SetDimension(int dimension);
  int Dimension() const { return dimension_; }

  // Integrates y from tStart to tEnd (tEnd > tStart) with absolute and relative tolerance `tolerance`,
  // starting with the trial step firstStep. A step whose error test fails is retried with a smaller step at
  // most retryLimit times.
  Outcome Integrate(const RightHandSide& f, double tStart, double tEnd, double* y, double firstStep,
                    double tolerance, int retryLimit);

  const Statistics& LastStatistics() const { return statistics_; }

 private:
  // One trial step of size h from (t, y_) with k1 = f(t, y_) known; leaves the new values in yNew_ and
  // returns the scaled error.
  double TrialStep(const RightHandSide& f, double t, double h, double tolerance);
  double* Stage(int index) { return stages_.data() + static_cast<std::size_t>(index) * dimension_; }

  int dimension_ = 0;
  std::vector<double> stages_;  // k1 ... k12, one row of dimension_ values each
  std::vector<double> y_;
  std::vector<double> yNew_;
  std::vector<double> yStage_;
  std::vector<double> increment_;  // sum of b_i k_i of the trial step
  Statistics statistics_;
};
