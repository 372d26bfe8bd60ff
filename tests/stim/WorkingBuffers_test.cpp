/*
 * Pins down when the shared buffers are reallocated, how each size follows from the requested byte
 * count, and what remains after an allocation that cannot succeed.
 */
#include "stim/WorkingBuffers.h"

#include <gtest/gtest.h>

#include <limits>

TEST(WorkingBuffers, GrowOnlyWhenTheRequestExceedsTheCapacity) {
  WorkingBuffers buffers;
  EXPECT_EQ(buffers.Capacity(), 0u);
  ASSERT_TRUE(buffers.Ensure(1000));
  // The capacity is the request plus one, so a later request for 1001 still fits and 1002 is the
  // first to reallocate.
  EXPECT_EQ(buffers.Capacity(), 1001u);
  const std::int16_t* display = buffers.Display(0).data();
  buffers.Display(0)[0] = 42;
  ASSERT_TRUE(buffers.Ensure(1001));
  ASSERT_TRUE(buffers.Ensure(10));
  EXPECT_EQ(buffers.Capacity(), 1001u);
  // An unchanged address and the surviving 42 show that a request that fits touches nothing.
  EXPECT_EQ(buffers.Display(0).data(), display);
  EXPECT_EQ(buffers.Display(0)[0], 42);
  ASSERT_TRUE(buffers.Ensure(1002));
  EXPECT_EQ(buffers.Capacity(), 1003u);
  EXPECT_EQ(buffers.DisplayBytes(), 1012u);
  // Growing does not carry contents over: the 42 is gone and the new buffer starts at zero.
  EXPECT_EQ(buffers.Display(0)[0], 0);
}

TEST(WorkingBuffers, SizesForARequestOf2000Bytes) {
  WorkingBuffers buffers;
  ASSERT_TRUE(buffers.Ensure(2000));
  // For a request of n = 2000 bytes, display and template buffers take n + 10, the test
  // accumulator 2n + 10, the leak accumulator 2n + 20 and a recording 4n + 80.
  EXPECT_EQ(buffers.DisplayBytes(), 2010u);
  EXPECT_EQ(buffers.PointsBytes(), 1010u * sizeof(ScreenPoint));
  EXPECT_EQ(buffers.TestAccumulatorBytes(), 4010u);
  EXPECT_EQ(buffers.LeakAccumulatorBytes(), 4020u);
  EXPECT_EQ(buffers.RecordingBytes(), 8080u);
  EXPECT_EQ(buffers.TemplateBytes(), 2010u);
  for (int channel = 0; channel < WorkingBuffers::kChannels; ++channel) {
    EXPECT_EQ(buffers.Display(channel).size(), 1005u);
    EXPECT_EQ(buffers.Points(channel).size(), 1010u);
    EXPECT_EQ(buffers.KeptPoints(channel).size(), 1010u);
    EXPECT_EQ(buffers.TestAccumulator(channel).size(), 4010u / 4);
    EXPECT_EQ(buffers.LeakAccumulator(channel).size(), 4020u / 4);
  }
  EXPECT_EQ(buffers.Recording().size(), 4040u);
  EXPECT_EQ(buffers.LeakRecording().size(), 4040u);
  EXPECT_EQ(buffers.LeakTemplate().size(), 2010u);
  EXPECT_EQ(buffers.AlternateLeakTemplate().size(), 2010u);
  EXPECT_EQ(buffers.Scratch().size(), 2010u);
  EXPECT_NE(buffers.Display(0).data(), buffers.Display(3).data());
}

TEST(WorkingBuffers, AnImpossibleRequestFailsAndLeavesNoBuffers) {
  WorkingBuffers buffers;
  ASSERT_TRUE(buffers.Ensure(1000));
  EXPECT_FALSE(buffers.Ensure(std::numeric_limits<std::size_t>::max() / 2));
  // The earlier buffers are given up as well, so after a failure callers must not use spans they
  // took before.
  EXPECT_EQ(buffers.Capacity(), 0u);
  EXPECT_EQ(buffers.StimulusTemplate().data(), nullptr);
  EXPECT_TRUE(buffers.Display(0).empty());
  ASSERT_TRUE(buffers.Ensure(100));
  EXPECT_EQ(buffers.Capacity(), 101u);
}
