/*
 * Checks the steady-state solver against answers known by other means: closed formulas, detailed
 * balance, the product of a matrix with its inverse, and a second solve of the same chain at
 * another size. A typical test sizes a workspace with InitMarkov, enters rates with SetRate and
 * then calls SolveSteadyState, which writes the probabilities into the caller's array. Failure
 * comes back as false. FakeHost records reports, so the tests can tell a silent refusal from one
 * that shows a message.
 */
#include "model/MarkovWorkspace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "FakeHost.h"

namespace {

TEST(MarkovWorkspace, TwoStatesReachTheRatioOfTheirRates) {
  FakeHost host;
  MarkovWorkspace workspace;
  ASSERT_TRUE(workspace.InitMarkov(2, host));
  const double alpha = 30.0;  // 0 -> 1
  const double beta = 10.0;   // 1 -> 0
  workspace.SetRate(0, 1, alpha);
  workspace.SetRate(1, 0, beta);
  double p[2] = {};
  ASSERT_TRUE(workspace.SolveSteadyState(p));
  // The two flows must balance, p[0] * 30 = p[1] * 10 with a sum of 1, which gives 10 / 40 = 0.25
  // and 30 / 40 = 0.75.
  EXPECT_NEAR(p[0], beta / (alpha + beta), 1e-14);
  EXPECT_NEAR(p[1], alpha / (alpha + beta), 1e-14);
}

TEST(MarkovWorkspace, LinearChainSatisfiesDetailedBalance) {
  FakeHost host;
  MarkovWorkspace workspace;
  const int n = 5;
  ASSERT_TRUE(workspace.InitMarkov(n, host));
  // State i stands for i open gates: 4 - i can still open and i can close. The forward rates are
  // 16, 12, 8, 4 and the backward rates 1, 2, 3, 4.
  for (int i = 0; i + 1 < n; ++i) {
    workspace.SetRate(i, i + 1, 4.0 * (n - 1 - i));
    workspace.SetRate(i + 1, i, 1.0 * (i + 1));
  }
  double p[n] = {};
  ASSERT_TRUE(workspace.SolveSteadyState(p));
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += p[i];
  EXPECT_NEAR(sum, 1.0, 1e-14);
  for (int i = 0; i + 1 < n; ++i)
    EXPECT_NEAR(p[i] * workspace.Rate(i, i + 1), p[i + 1] * workspace.Rate(i + 1, i), 1e-12) << i;
  // Four independent gates with opening rate 4 and closing rate 1: binomial with probability 0.8.
  EXPECT_NEAR(p[n - 1], std::pow(0.8, 4), 1e-12);
}

TEST(MarkovWorkspace, FailedInversionKeepsThePreviousResult) {
  FakeHost host;
  MarkovWorkspace workspace;
  ASSERT_TRUE(workspace.InitMarkov(3, host));
  double p[3] = {0.25, 0.25, 0.5};
  // No transitions at all: the reduced generator is singular.
  EXPECT_FALSE(workspace.SolveSteadyState(p));
  workspace.SetRate(0, 1, std::numeric_limits<double>::quiet_NaN());
  EXPECT_FALSE(workspace.SolveSteadyState(p));
  // The starting values are exact in binary, so plain equality shows that neither failed solve
  // wrote to these entries.
  EXPECT_EQ(p[0], 0.25);
  EXPECT_EQ(p[2], 0.5);
  EXPECT_TRUE(host.Reports().empty());
}

TEST(MarkovWorkspace, InPlaceInverseAgreesWithAlglibAndRefusesWhatAlglibRefuses) {
  struct Case {
    const char* name;
    std::vector<double> matrix;  // row-major, m x m
    bool invertible;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"identity", {1, 0, 0, 0, 1, 0, 0, 0, 1}, true},
      {"needs pivoting", {0, 2, 1, 1, 0, 3, 4, 1, 0}, true},
      {"rates of very different size", {-1e6, 3e-3, 2.0, 5e5, -7e-3, 1e-4, 1.0, 1.0, -9.5}, true},
      {"singular", {1, 2, 3, 2, 4, 6, 1, 0, 1}, false},
      {"not a number", {1, 0, 0, 0, nan, 0, 0, 0, 1}, false},
      {"beyond the condition ALGLIB accepts", {1, 0, 0, 0, 1, 0, 0, 0, 1e-80}, false},
  };
  for (const Case& c : cases) {
    std::vector<double> inverse = c.matrix;
    // Room for 2 * m * m values, 18 for these 3 x 3 matrices. The inverse overwrites its input, so
    // the case keeps the original for the product check.
    std::vector<double> scratch(2 * c.matrix.size());
    EXPECT_EQ(MarkovWorkspace::InvertInPlace(inverse.data(), 3, scratch.data()), c.invertible) << c.name;
    if (!c.invertible) continue;
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) {
        double product = 0.0;
        for (int k = 0; k < 3; ++k) product += c.matrix[row * 3 + k] * inverse[k * 3 + column];
        EXPECT_NEAR(product, row == column ? 1.0 : 0.0, 1e-12) << c.name << " " << row << "," << column;
      }
    }
  }
}

TEST(MarkovWorkspace, SmallAndLargeSystemsGiveTheSameSteadyState) {
  // One chain solved just inside the in-place size and, with a state that nothing reaches, just beyond it.
  FakeHost host;
  const int n = MarkovWorkspace::kInPlaceStates;
  const auto fill = [n](MarkovWorkspace& workspace) {
    for (int i = 0; i + 1 < n; ++i) {
      workspace.SetRate(i, i + 1, 3.0 + i);
      workspace.SetRate(i + 1, i, 1.0 + 0.5 * i);
    }
  };
  MarkovWorkspace small;
  ASSERT_TRUE(small.InitMarkov(n, host));
  fill(small);
  std::vector<double> p(n + 1);
  ASSERT_TRUE(small.SolveSteadyState(p.data()));
  MarkovWorkspace large;
  ASSERT_TRUE(large.InitMarkov(n + 1, host));
  fill(large);
  // Without this way out the extra state would be a closed system of its own, and the steady state
  // would no longer be unique.
  large.SetRate(n, 0, 1.0);  // the extra state empties into the chain
  std::vector<double> q(n + 1);
  ASSERT_TRUE(large.SolveSteadyState(q.data()));
  EXPECT_NEAR(q[n], 0.0, 1e-14);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(p[i], q[i], 1e-14) << i;
}

TEST(MarkovWorkspace, RefusesSizesOutsideItsRange) {
  FakeHost host;
  MarkovWorkspace workspace;
  EXPECT_FALSE(workspace.InitMarkov(1, host));
  EXPECT_TRUE(host.HasReport(FakeHost::ReportKind::Alert, "less than 2 states in InitMarkov"));
  EXPECT_FALSE(workspace.InitMarkov(5001, host));
  // Reports accumulate over both calls: index 0 belongs to size 1 and index 1 to size 5001.
  const auto reports = host.Reports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1].kind, FakeHost::ReportKind::NumberBox);
  EXPECT_EQ(reports[1].caption, "this is max number of states handled by Markov: error");
  EXPECT_EQ(reports[1].text, "5000");
  EXPECT_EQ(workspace.Size(), 0);
}

}  // namespace
