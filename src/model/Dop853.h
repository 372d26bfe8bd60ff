#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Explicit Runge-Kutta method of order 8 with embedded error estimators of orders 5 and 3 (Dormand and
// Prince, with the coefficients published by Hairer, Norsett and Wanner), used over one interval at a time.
// The work arrays are sized by SetDimension; integrating allocates nothing. The right-hand side is any
// callable f(double t, const double* y, double* dydt) on Dimension() values.
class Dop853 {
 public:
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
  template <typename RightHandSide>
  Outcome Integrate(RightHandSide&& f, double tStart, double tEnd, double* y, double firstStep, double tolerance,
                    int retryLimit);
  // As Integrate, for an interval that continues the previous one with the same right-hand side: when tStart
  // and y are exactly where the previous interval ended, the derivative evaluated there at its end is the
  // first stage, and f is not evaluated again at the same point. f must be a function of t and y alone.
  template <typename RightHandSide>
  Outcome IntegrateContinued(RightHandSide&& f, double tStart, double tEnd, double* y, double firstStep,
                             double tolerance, int retryLimit);
  // The next IntegrateContinued evaluates its first stage (after a new right-hand side).
  void ForgetEnd() { endKnown_ = false; }

  // As Integrate for dy/dt = matrix y, the matrix (Dimension() rows of Dimension() values; row i gives
  // dy_i/dt) fixed over the interval. Such a step is linear in y: the solution and both error estimates of a
  // step of size h are matrices applied to y, worked out once for each matrix and step size and kept, so a
  // step costs three matrix products. The same method, error norm and step control; the values agree with
  // Integrate's to rounding. Dimensions above kMaxLinearDimension go through Integrate.
  Outcome IntegrateLinear(const double* matrix, double tStart, double tEnd, double* y, double firstStep,
                          double tolerance, int retryLimit);
  static constexpr int kMaxLinearDimension = 16;
  // Kept: the steps of this many matrices (voltages), this many step sizes each (the first step, six times
  // it, the remainders up to the end of the interval, and after rejections).
  static constexpr int kLinearMatrices = 4;
  static constexpr int kLinearStepsPerMatrix = 16;
  // Makes the room for the kept steps of the present dimension; otherwise the first IntegrateLinear does.
  void PrepareLinearSteps();

  const Statistics& LastStatistics() const { return statistics_; }

 private:
  // The matrices of one linear step, each Dimension() columns of width_ values.
  struct LinearStep {
    double h = 0.0;
    bool filled = false;
    std::uint64_t lastUse = 0;
    std::vector<double> solution;  // y_new = y + h * solution y
    std::vector<double> error3;
    std::vector<double> error5;
  };
  struct LinearMatrix {
    bool filled = false;
    std::uint64_t lastUse = 0;
    std::vector<double> matrix;
    std::vector<LinearStep> steps;
  };

  // The accept/reject loop over trial steps from y_: trial(t, h) leaves the step in yNew_ and returns its
  // scaled error, accepted(t) follows an accepted step ending at t.
  template <typename Trial, typename Accepted>
  Outcome Run(Trial&& trial, Accepted&& accepted, double tStart, double tEnd, double* y, double firstStep,
              int retryLimit);
  LinearMatrix& LinearMatrixFor(const double* matrix);
  LinearStep& LinearStepFor(LinearMatrix& matrix, double h);
  void BuildLinearStep(const double* matrix, double h, LinearStep& step);
  double LinearTrialStep(const LinearStep& step, double h, double tolerance);
  // The scaled error of a step from y_ to yNew_ with the error estimates in error3_ and error5_ (unscaled).
  double ErrorNorm(double h, double tolerance);

  static constexpr int kStages = 12;
  static constexpr double kMinScale = 0.333;
  static constexpr double kMaxScale = 6.0;
  static constexpr double kLastStepSlack = 1.0001;
  static const double kNodes[kStages];

  // One trial step of size h from (t, y_) with k1 = f(t, y_) known; leaves the new values in yNew_ and
  // returns the scaled error.
  template <typename RightHandSide>
  double TrialStep(RightHandSide& f, double t, double h, double tolerance);
  // The argument of stage `stage` (1 ... 11) into yStage_.
  void PrepareStage(int stage, double h);
  // The solution of the trial step into yNew_; returns its scaled error.
  double FinishStep(double h, double tolerance);
  // 0.9 * error^(-1/8), the step-size factor the error of a trial step suggests; 0 for a NaN error.
  static double StepScale(double error);
  // StepScale limited to kMinScale ... kMaxScale; kMaxScale for an error of 0.
  static double LimitedStepScale(double error);
  double* Stage(int index) { return stages_.data() + static_cast<std::size_t>(index) * width_; }
  const double* Stage(int index) const { return stages_.data() + static_cast<std::size_t>(index) * width_; }

  // Rows are padded with zeros to a multiple of kLanes values, so that the stage arithmetic works on whole
  // groups of lanes; the padding takes no part in the error norm.
  static constexpr int kLanes = 2;
  int dimension_ = 0;
  int width_ = 0;
  std::vector<double> stages_;  // k1 ... k12, one row of width_ values each
  std::vector<double> y_;
  std::vector<double> yNew_;
  std::vector<double> yStage_;
  std::vector<double> error3_;  // the error estimates, by component
  std::vector<double> error5_;
  std::vector<LinearMatrix> linearMatrices_;
  std::uint64_t linearUses_ = 0;
  Statistics statistics_;
  // Stage(0) holds the derivative at (endTime_, y_), the end of the last interval integrated by Integrate.
  bool endKnown_ = false;
  double endTime_ = 0.0;
};

template <typename RightHandSide>
double Dop853::TrialStep(RightHandSide& f, double t, double h, double tolerance) {
  for (int stage = 1; stage < kStages; ++stage) {
    PrepareStage(stage, h);
    f(t + kNodes[stage] * h, static_cast<const double*>(yStage_.data()), Stage(stage));
  }
  statistics_.evaluations += kStages - 1;
  return FinishStep(h, tolerance);
}

template <typename RightHandSide>
Dop853::Outcome Dop853::Integrate(RightHandSide&& f, double tStart, double tEnd, double* y, double firstStep,
                                  double tolerance, int retryLimit) {
  endKnown_ = false;
  return IntegrateContinued(f, tStart, tEnd, y, firstStep, tolerance, retryLimit);
}

template <typename RightHandSide>
Dop853::Outcome Dop853::IntegrateContinued(RightHandSide&& f, double tStart, double tEnd, double* y, double firstStep,
                                           double tolerance, int retryLimit) {
  statistics_ = Statistics{};
  const bool continues = endKnown_ && tStart == endTime_ &&
                         std::memcmp(y, y_.data(), static_cast<std::size_t>(dimension_) * sizeof(double)) == 0;
  endKnown_ = false;
  if (!continues) {
    std::copy(y, y + dimension_, y_.begin());
    f(tStart, static_cast<const double*>(y_.data()), Stage(0));
    statistics_.evaluations = 1;
  }
  const Outcome outcome = Run([&](double t, double h) { return TrialStep(f, t, h, tolerance); },
                              [&](double t) {
                                // The derivative at the end of an accepted step is the first stage of the next
                                // one.
                                f(t, static_cast<const double*>(yNew_.data()), Stage(0));
                                ++statistics_.evaluations;
                              },
                              tStart, tEnd, y, firstStep, retryLimit);
  if (outcome == Outcome::Reached) {
    endKnown_ = true;
    endTime_ = tEnd;
  }
  return outcome;
}

template <typename Trial, typename Accepted>
Dop853::Outcome Dop853::Run(Trial&& trial, Accepted&& accepted, double tStart, double tEnd, double* y, double firstStep,
                            int retryLimit) {
  const int n = dimension_;
  if (retryLimit < 0) retryLimit = 0;
  double t = tStart;
  double h = firstStep;
  bool afterRejection = false;
  for (int step = 0; step < kMaxSteps; ++step) {
    bool last = false;
    if (t + kLastStepSlack * h - tEnd > 0.0) {
      h = tEnd - t;
      last = true;
    }
    double hTrial = h;
    for (int retries = 0;; ++retries) {
      const double error = trial(t, hTrial);
      if (error <= 1.0) {
        const double scale = LimitedStepScale(error);
        t = last ? tEnd : t + hTrial;
        accepted(t);
        ++statistics_.acceptedSteps;
        y_.swap(yNew_);
        h = afterRejection ? hTrial * std::min(scale, 1.0) : hTrial * scale;
        afterRejection = false;
        if (last) {
          std::copy(y_.begin(), y_.begin() + n, y);
          return Outcome::Reached;
        }
        break;
      }
      ++statistics_.rejectedSteps;
      afterRejection = true;
      if (retries >= retryLimit) {
        // The next attempt would start again from the same time, values and step size and fail in the same
        // way until the step bound; the interval is left unintegrated at once instead.
        return Outcome::Abandoned;
      }
      hTrial *= LimitedStepScale(error);
      last = false;
    }
  }
  return Outcome::StepBoundReached;
}
