#include "analysis/RateMinimiser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(RateMinimiser, FindsTheMinimumOfAOneDimensionalQuadratic) {
  std::vector<double> evaluated;
  const double start[] = {1.0};
  const auto result = RateMinimiser::Minimise(start, 50, [&](std::span<const double> x) {
    evaluated.push_back(x[0]);
    return (x[0] - 3.0) * (x[0] - 3.0) + 2.0;
  });
  EXPECT_EQ(result.evaluations, 50);
  ASSERT_EQ(evaluated.size(), 50u);
  // The start simplex: the start point, then 1 + 0.2 times it.
  EXPECT_EQ(evaluated[0], 1.0);
  EXPECT_DOUBLE_EQ(evaluated[1], 1.2);
  EXPECT_NEAR(result.point[0], 3.0, 1e-4);
  EXPECT_NEAR(result.residual, 2.0, 1e-8);
}

TEST(RateMinimiser, FindsTheMinimumOfATwoDimensionalQuadratic) {
  const double start[] = {3.0, 1.0};
  const auto residual = [](std::span<const double> p) {
    const double x = p[0] - 1.0;
    const double y = p[1] + 2.0;
    return x * x + 4.0 * y * y + x * y;
  };
  const double startResidual = residual(start);
  const auto result = RateMinimiser::Minimise(start, 50, residual);
  EXPECT_EQ(result.evaluations, 50);
  EXPECT_LT(result.residual, startResidual * 1e-3);
  EXPECT_NEAR(result.point[0], 1.0, 0.1);
  EXPECT_NEAR(result.point[1], -2.0, 0.1);
  // More evaluations come closer.
  const auto longer = RateMinimiser::Minimise(start, 200, residual);
  EXPECT_NEAR(longer.point[0], 1.0, 1e-4);
  EXPECT_NEAR(longer.point[1], -2.0, 1e-4);
}

// A minimum far from the start is reached only by expanding the simplex after every successful reflection; a
// trial point on the far side of the worst vertex would leave it creeping at the start step.
TEST(RateMinimiser, ExpandsTowardADistantMinimum) {
  const double start[] = {1.0};
  const auto result =
      RateMinimiser::Minimise(start, 50, [](std::span<const double> x) { return std::fabs(x[0] - 1000.0); });
  EXPECT_NEAR(result.point[0], 1000.0, 1.0);
}

TEST(RateMinimiser, ResidualsThatAreNoNumbersNeverWin) {
  const double start[] = {2.0};
  const auto result = RateMinimiser::Minimise(
      start, 50, [](std::span<const double> x) { return x[0] < 1.5 ? std::nan("") : (x[0] - 4.0) * (x[0] - 4.0); });
  EXPECT_FALSE(std::isnan(result.residual));
  EXPECT_NEAR(result.point[0], 4.0, 1e-3);
  const double none[] = {0.0};
  EXPECT_EQ(RateMinimiser::Minimise(std::span<const double>(none, 0), 50, [](auto) { return 0.0; }).evaluations, 0);
}

}  // namespace
