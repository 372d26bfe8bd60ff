/*
 * Checks a stimulus built from evenly spaced samples or from one constant, both for its value at a
 * time and for whether it stays constant over a span.
 */
#include "model/StimulusFunction.h"

#include <gtest/gtest.h>

namespace {

TEST(StimulusFunction, InterpolatesBetweenSamplesAndHoldsTheLast) {
  const double s[] = {0.0, 10.0, 30.0};
  const StimulusFunction f = StimulusFunction::Sampled(s, 3, 1e-3);
  EXPECT_DOUBLE_EQ(f.At(0.0), 0.0);
  EXPECT_DOUBLE_EQ(f.At(0.5e-3), 5.0);
  // A quarter of the way from 10 to 30: 10 + 0.25 * 20 = 15.
  EXPECT_DOUBLE_EQ(f.At(1.25e-3), 15.0);
  EXPECT_DOUBLE_EQ(f.At(2e-3), 30.0);
  EXPECT_DOUBLE_EQ(f.At(7e-3), 30.0);
  EXPECT_EQ(StimulusFunction::Constant(-70.0).At(123.0), -70.0);
}

TEST(StimulusFunction, KnowsWhereItIsConstant) {
  const double s[] = {-80.0, -80.0, -80.0, -80.0, 0.0, 0.0, 0.0, 0.0};
  const StimulusFunction f = StimulusFunction::Sampled(s, 8, 1e-3);
  double v = 1.0;
  EXPECT_TRUE(f.ConstantOver(0.0, 1e-3, v));
  EXPECT_EQ(v, -80.0);
  // Samples 2 and 3 are both -80, yet sample 4 already differs.
  EXPECT_FALSE(f.ConstantOver(2e-3, 3e-3, v));  // next to the step
  EXPECT_FALSE(f.ConstantOver(3e-3, 4e-3, v));
  EXPECT_TRUE(f.ConstantOver(6e-3, 7e-3, v));
  EXPECT_EQ(v, 0.0);
  EXPECT_TRUE(f.ConstantOver(7e-3, 9e-3, v));  // beyond the end the last sample holds
  EXPECT_TRUE(StimulusFunction::Constant(5.0).ConstantOver(0.0, 1.0, v));
  EXPECT_EQ(v, 5.0);
}

}  // namespace
