#include "model/Dop853.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

using RightHandSide = std::function<void(double t, const double* y, double* dydt)>;
constexpr int kDefaultRetryLimit = 2000;

// Integrates over `intervals` consecutive intervals of length dt, as the simulation does sample by sample.
struct IntervalRun {
  Dop853::Outcome outcome = Dop853::Outcome::Reached;
  std::vector<double> y;
};

IntervalRun RunIntervals(const RightHandSide& f, std::vector<double> y, double dt, int intervals, double tolerance,
                         int retryLimit = kDefaultRetryLimit) {
  Dop853 integrator;
  integrator.SetDimension(static_cast<int>(y.size()));
  IntervalRun run;
  for (int i = 0; i < intervals; ++i) {
    run.outcome = integrator.Integrate(f, i * dt, (i + 1) * dt, y.data(), dt / 10, tolerance, retryLimit);
    if (run.outcome != Dop853::Outcome::Reached) break;
  }
  run.y = y;
  return run;
}

RightHandSide Decay(double rate) {
  return [rate](double, const double* y, double* dydt) { dydt[0] = -rate * y[0]; };
}

RightHandSide Oscillator(double omega) {
  return [omega](double, const double* y, double* dydt) {
    dydt[0] = y[1];
    dydt[1] = -omega * omega * y[0];
  };
}

TEST(Dop853, ExponentialDecayFollowsTheAnalyticSolution) {
  const double rate = 50.0;  // 1/s
  const double dt = 1e-3;
  for (int samples : {1, 10, 100}) {
    const IntervalRun run = RunIntervals(Decay(rate), {1.0}, dt, samples, 1e-10);
    ASSERT_EQ(run.outcome, Dop853::Outcome::Reached);
    EXPECT_NEAR(run.y[0], std::exp(-rate * samples * dt), 1e-9) << samples << " samples";
  }
}

TEST(Dop853, HarmonicOscillatorKeepsPhaseAndAmplitudeOverManyPeriods) {
  const double omega = 2 * M_PI * 10.0;  // 10 Hz
  const double dt = 1e-3;
  const int samples = 2000;  // 20 periods
  const IntervalRun run = RunIntervals(Oscillator(omega), {1.0, 0.0}, dt, samples, 1e-10);
  ASSERT_EQ(run.outcome, Dop853::Outcome::Reached);
  const double t = samples * dt;
  EXPECT_NEAR(run.y[0], std::cos(omega * t), 1e-7);
  EXPECT_NEAR(run.y[1], -omega * std::sin(omega * t), 1e-7 * omega);
}

TEST(Dop853, ErrorShrinksWithTheTolerance) {
  // Intervals of a whole period, so that the step control, not the first trial step, sets the accuracy.
  const double omega = 2 * M_PI;
  const double dt = 1.0;
  const int samples = 4;
  double previousError = 1.0;
  for (double tolerance : {1e-4, 1e-6, 1e-8, 1e-10}) {
    const IntervalRun run = RunIntervals(Oscillator(omega), {1.0, 0.0}, dt, samples, tolerance);
    ASSERT_EQ(run.outcome, Dop853::Outcome::Reached);
    const double error = std::fabs(run.y[0] - std::cos(omega * samples * dt));
    EXPECT_LT(error, previousError / 10) << "tolerance " << tolerance;
    EXPECT_LT(error, 10 * tolerance) << "tolerance " << tolerance;
    previousError = error;
  }
}

// With a tolerance so loose that no step is rejected, every interval is crossed in the same three steps
// (dt/10, 6 dt/10, the rest), so the global error must fall with the eighth power of dt.
TEST(Dop853, ConvergesWithOrderEight) {
  const auto growth = [](double t, const double* y, double* dydt) { dydt[0] = y[0] * std::cos(t); };
  const double total = 10.0;
  double previousError = 0;
  for (int intervals : {8, 16, 32}) {
    const IntervalRun run = RunIntervals(growth, {1.0}, total / intervals, intervals, 1e100);
    ASSERT_EQ(run.outcome, Dop853::Outcome::Reached);
    const double error = std::fabs(run.y[0] - std::exp(std::sin(total)));
    if (previousError > 0) {
      EXPECT_NEAR(std::log2(previousError / error), 8.0, 1.0) << intervals << " intervals";
    }
    previousError = error;
  }
}

TEST(Dop853, LastStepEndsExactlyAtTheEndOfTheInterval) {
  double lastTime = -1;
  double lastY = 0;
  const auto f = [&](double t, const double* y, double* dydt) {
    lastTime = t;
    lastY = y[0];
    dydt[0] = -3 * y[0];
  };
  Dop853 integrator;
  integrator.SetDimension(1);
  double y = 1.0;
  const double tEnd = 0.3 + 1e-3;
  ASSERT_EQ(integrator.Integrate(f, 0.3, tEnd, &y, 1e-4, 1e-9, kDefaultRetryLimit), Dop853::Outcome::Reached);
  // The right-hand side was last evaluated at the end, with the values returned.
  EXPECT_EQ(lastTime, tEnd);
  EXPECT_EQ(lastY, y);
  EXPECT_GT(integrator.LastStatistics().acceptedSteps, 1);
}

TEST(Dop853, RetryLimitZeroLeavesAnIntervalWithAFailingFirstStepUnintegrated) {
  // The first trial step of dt/10 = 0.1 s is far too long for a rate of 1000/s.
  const double dt = 1.0;
  struct Case {
    int retryLimit;
    Dop853::Outcome expected;
  };
  for (const Case& c : {Case{0, Dop853::Outcome::Abandoned}, Case{1, Dop853::Outcome::Abandoned},
                        Case{kDefaultRetryLimit, Dop853::Outcome::Reached}}) {
    Dop853 integrator;
    integrator.SetDimension(1);
    double y = 1.0;
    const auto outcome = integrator.Integrate(Decay(1000.0), 0.0, dt, &y, dt / 10, 1e-8, c.retryLimit);
    EXPECT_EQ(outcome, c.expected) << "retry limit " << c.retryLimit;
    if (c.expected == Dop853::Outcome::Abandoned) {
      EXPECT_EQ(y, 1.0);
      EXPECT_EQ(integrator.LastStatistics().acceptedSteps, 0);
      EXPECT_EQ(integrator.LastStatistics().rejectedSteps, c.retryLimit + 1);
    } else {
      EXPECT_NEAR(y, 0.0, 1e-8);
    }
  }
}

TEST(Dop853, IntervalNeedingMoreThanTheStepBoundIsLeftUnchanged) {
  // A stiff decay limits the explicit step to a few microseconds: 10 s would need millions of steps.
  Dop853 integrator;
  integrator.SetDimension(1);
  double y = 1.0;
  const auto outcome = integrator.Integrate(Decay(1e6), 0.0, 10.0, &y, 1.0, 1e-8, kDefaultRetryLimit);
  EXPECT_EQ(outcome, Dop853::Outcome::StepBoundReached);
  EXPECT_EQ(y, 1.0);
  EXPECT_EQ(integrator.LastStatistics().acceptedSteps, Dop853::kMaxSteps);
}

TEST(Dop853, ContinuedIntervalsGiveTheSameValuesWithOneEvaluationLessEach) {
  const double omega = 2 * M_PI * 10.0;
  const double dt = 1e-3;
  int evaluations = 0;
  const RightHandSide counted = [&](double t, const double* y, double* dydt) {
    ++evaluations;
    Oscillator(omega)(t, y, dydt);
  };
  Dop853 plain;
  Dop853 continued;
  plain.SetDimension(2);
  continued.SetDimension(2);
  std::vector<double> yPlain = {1.0, 0.0};
  std::vector<double> yContinued = yPlain;
  for (int i = 0; i < 50; ++i) {
    // Halfway the caller sets the vector itself: that interval starts with an evaluation of its own.
    if (i == 25) {
      yPlain[1] += 1.0;
      yContinued[1] += 1.0;
    }
    ASSERT_EQ(plain.Integrate(counted, i * dt, (i + 1) * dt, yPlain.data(), dt / 10, 1e-10, kDefaultRetryLimit),
              Dop853::Outcome::Reached);
    const int plainEvaluations = evaluations;
    evaluations = 0;
    ASSERT_EQ(continued.IntegrateContinued(counted, i * dt, (i + 1) * dt, yContinued.data(), dt / 10, 1e-10,
                                           kDefaultRetryLimit),
              Dop853::Outcome::Reached);
    const bool fresh = i == 0 || i == 25;
    EXPECT_EQ(evaluations, fresh ? plainEvaluations : plainEvaluations - 1) << "interval " << i;
    EXPECT_EQ(continued.LastStatistics().evaluations, evaluations) << "interval " << i;
    evaluations = 0;
    EXPECT_EQ(yContinued, yPlain) << "interval " << i;
  }
  // After ForgetEnd (a new right-hand side) the first stage is evaluated again.
  continued.ForgetEnd();
  ASSERT_EQ(
      continued.IntegrateContinued(counted, 50 * dt, 51 * dt, yContinued.data(), dt / 10, 1e-10, kDefaultRetryLimit),
      Dop853::Outcome::Reached);
  const int afterForget = evaluations;
  evaluations = 0;
  plain.Integrate(counted, 50 * dt, 51 * dt, yPlain.data(), dt / 10, 1e-10, kDefaultRetryLimit);
  EXPECT_EQ(afterForget, evaluations);
}

}  // namespace
