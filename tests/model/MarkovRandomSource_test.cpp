/*
 * Compares the generator with the standard MT19937 sequence and checks the distributions drawn
 * from it. Each test builds fresh sources, which start from the same fixed seed, so the draws and
 * hence the outcomes repeat from run to run.
 */
#include "model/MarkovRandomSource.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

TEST(MarkovRandomSource, StartsFromTheStandardSeed) {
  MarkovRandomSource source;
  // The first outputs of MT19937 seeded with 5489.
  EXPECT_EQ(source.Uniform(), 3499211612.0 / 4294967295.0);
  // Dividing by 2^32-1 makes 1 a possible result of Uniform.
  EXPECT_EQ(source.Uniform(), 581869302.0 / 4294967295.0);
}

TEST(MarkovRandomSource, DrawsTheStandardMt19937Sequence) {
  MarkovRandomSource source;
  std::mt19937 standard;  // seeded with 5489
  // Several renewals of the 624-word state.
  for (int i = 0; i < 100000; ++i) ASSERT_EQ(source.NextRaw(), standard()) << "draw " << i;
}

TEST(MarkovRandomSource, TwoSourcesDrawTheSameSequence) {
  MarkovRandomSource first;
  MarkovRandomSource second;
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(first.StandardNormal(), second.StandardNormal());
    ASSERT_EQ(first.PositiveUniform(), second.PositiveUniform());
  }
}

TEST(MarkovRandomSource, DrawsHaveTheirDistributions) {
  MarkovRandomSource source;
  const int count = 200000;
  double uniformSum = 0;
  double normalSum = 0;
  double normalSquares = 0;
  for (int i = 0; i < count; ++i) {
    const double u = source.PositiveUniform();
    ASSERT_GT(u, 0.0);
    ASSERT_LE(u, 1.0);
    uniformSum += u;
    const double z = source.StandardNormal();
    normalSum += z;
    normalSquares += z * z;
  }
  // The tolerances are five standard errors: a uniform draw has variance 1/12, a normal draw 1,
  // and its square 2.
  EXPECT_NEAR(uniformSum / count, 0.5, 5 * std::sqrt(1.0 / 12 / count));
  EXPECT_NEAR(normalSum / count, 0.0, 5 / std::sqrt(count));
  EXPECT_NEAR(normalSquares / count, 1.0, 5 * std::sqrt(2.0 / count));
}

}  // namespace
