/*
 * Checks the generator against a known sequence for seed 1, its state before any seeding, its
 * range, and that the fake host draws the same numbers from the same seed.
 */
#include "base/PseudoRandom.h"

#include <gtest/gtest.h>

#include "FakeHost.h"

// The C library's classic generator: its published first values after seed 1.
TEST(PseudoRandom, DrawsTheClassicSequence) {
  struct Case {
    unsigned seed;
    std::vector<int> first;
  };
  const std::vector<Case> cases = {{1, {16838, 5758, 10113, 17515, 31051}}};
  for (const Case& c : cases) {
    PseudoRandom random;
    random.Seed(c.seed);
    for (int expected : c.first) EXPECT_EQ(random.Next(), expected) << "seed " << c.seed;
  }
}

TEST(PseudoRandom, StartsAsIfSeededWithOneAndStaysInRange) {
  PseudoRandom unseeded;
  PseudoRandom seeded;
  seeded.Seed(1);
  for (int i = 0; i < 100000; ++i) {
    const int value = unseeded.Next();
    // Both generators advance once a round, so the loop stops at the first draw where they part.
    ASSERT_EQ(value, seeded.Next());
    ASSERT_GE(value, 0);
    ASSERT_LE(value, PseudoRandom::kMax);
  }
}

TEST(PseudoRandom, TheTestHostDrawsTheApplicationsSequence) {
  FakeHost host;
  PseudoRandom reference;
  host.SeedRandom(7);
  reference.Seed(7);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(host.Random(), reference.Next());
}
