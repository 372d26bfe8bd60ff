/*
 * Pins down how WorkingBuffers sizes, grows and drops its memory. Ensure takes a request in bytes,
 * from which the sizes of the display, point, accumulator, recording and template buffers follow.
 * A request within the capacity changes nothing, a larger one starts with cleared buffers, and a
 * refused one leaves none until a later Ensure succeeds.
 */
#include "stim/WorkingBuffers.h"

#include <gtest/gtest.h>

#include <limits>

#include "base/SystemMemory.h"

TEST(WorkingBuffers, GrowOnlyWhenTheRequestExceedsTheCapacity) {
  WorkingBuffers buffers;
  EXPECT_EQ(buffers.Capacity(), 0u);
  ASSERT_TRUE(buffers.Ensure(1000));
  EXPECT_EQ(buffers.Capacity(), 1001u);
  const std::int16_t* display = buffers.Display(0).data();
  buffers.Display(0)[0] = 42;
  // The capacity is one above the request, so 1001 still fits and 1002 is the first to grow.
  // Growth does not keep the contents, and pointers taken before it must be fetched again.
  ASSERT_TRUE(buffers.Ensure(1001));
  ASSERT_TRUE(buffers.Ensure(10));
  EXPECT_EQ(buffers.Capacity(), 1001u);
  EXPECT_EQ(buffers.Display(0).data(), display);
  EXPECT_EQ(buffers.Display(0)[0], 42);
  ASSERT_TRUE(buffers.Ensure(1002));
  EXPECT_EQ(buffers.Capacity(), 1003u);
  EXPECT_EQ(buffers.DisplayBytes(), 1012u);
  EXPECT_EQ(buffers.Display(0)[0], 0);
}

TEST(WorkingBuffers, SizesForARequestOf2000Bytes) {
  WorkingBuffers buffers;
  ASSERT_TRUE(buffers.Ensure(2000));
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
    // 4010 bytes hold 1002 whole 4-byte elements; the last 2 bytes lie outside the span.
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
  EXPECT_EQ(buffers.Capacity(), 0u);
  EXPECT_EQ(buffers.StimulusTemplate().data(), nullptr);
  EXPECT_TRUE(buffers.Display(0).empty());
  ASSERT_TRUE(buffers.Ensure(100));
  EXPECT_EQ(buffers.Capacity(), 101u);
}

// A growth allocates about 64 times the request; one that would take more than the machine's memory is refused
// before anything is allocated (an initial buffer size or a sweep from a file could ask for that).
TEST(WorkingBuffers, AGrowthBeyondTheMachinesMemoryIsRefused) {
  // Each of four channels has a display, two point arrays and two accumulators; two recordings and
  // four template-sized buffers, the scratch one included, are added once.
  EXPECT_EQ(WorkingBuffers::GrowthBytes(2000),
            4u * (2010 + 2 * 1010 * sizeof(ScreenPoint) + 4010 + 4020) + 2 * 8080 + 4 * 2010);
  // A need equal to the memory still fits. A memory of 0 sets no limit, but a request whose total
  // cannot be counted in 64 bits is refused even then.
  EXPECT_TRUE(WorkingBuffers::GrowthFits(2000, WorkingBuffers::GrowthBytes(2000)));
  EXPECT_FALSE(WorkingBuffers::GrowthFits(2000, WorkingBuffers::GrowthBytes(2000) - 1));
  EXPECT_TRUE(WorkingBuffers::GrowthFits(2000, 0));
  EXPECT_FALSE(WorkingBuffers::GrowthFits(std::numeric_limits<std::uint64_t>::max(), 0));

  WorkingBuffers buffers;
  ASSERT_TRUE(buffers.Ensure(1000));
  const std::uint64_t memory = SystemMemory().totalBytes;
  ASSERT_GT(memory, 0u);
  // A 32nd of the memory, times about 64, needs twice what the machine has.
  EXPECT_FALSE(buffers.Ensure(static_cast<std::size_t>(memory / 32)));
  EXPECT_EQ(buffers.Capacity(), 0u);
  EXPECT_TRUE(buffers.Display(0).empty());
}
