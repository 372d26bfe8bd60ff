/*
 * Checks the offline interface's simulated gap-free recording, in which a timer-driven producer
 * writes noise into a ring and a reader takes it out. Advancing the fake host's clock fires the
 * timer, so a test decides how far the producer gets ahead of each read. The expected samples come
 * from a second fake host that repeats the same pseudo-random sequence, which works only while one
 * draw is made per point produced.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "AdDaTestFixture.h"

namespace {

const std::vector<std::int16_t> kInputs{0, 1, 2, 3};
// With 0.9 ms per point the producer's 1 ms ticks make exactly one point each.
constexpr double kOnePointPerTick = 0.0009;

// Set channels before calling Start, since Start, Read and Expected all take the channel count
// from it.
class OfflineGapFreeTest : public AdDaTest {
 protected:
  OfflineGapFreeTest() { adda.Initialize(0); }

  // The noise the producer makes from the host's pseudo-random sequence, point after point.
  std::int16_t NextNoise() {
    return static_cast<std::int16_t>(static_cast<std::int64_t>(reference.Random() * 16000.0) & 0xffff);
  }

  std::vector<std::int16_t> Read(std::size_t samples) {
    std::vector<std::int16_t> destination(samples, 999);
    // The count is in points, not samples. Starting from -1 exposes a call that leaves it unset:
    // the resize below would then throw instead of returning an empty vector.
    std::int32_t delivered = -1;
    adda.ScanGapFreeProgress(destination, delivered);
    destination.resize(static_cast<std::size_t>(delivered) * channels);
    return destination;
  }

  // The next points of the stream as the ring must hold them.
  std::vector<std::int16_t> Expected(int points) {
    std::vector<std::int16_t> samples;
    for (int i = 0; i < points; ++i) {
      // One draw serves the whole point, however many channels it has. Each call moves the
      // reference sequence on, so a test can also call Expected just to pass over points it does
      // not compare.
      const std::int16_t noise = NextNoise();
      for (int j = 0; j < channels; ++j)
        samples.push_back(j % 2 == 0 ? noise : static_cast<std::int16_t>(-static_cast<std::int32_t>(noise)));
    }
    return samples;
  }

  bool Start(int ringPoints, double intervalS = kOnePointPerTick) {
    return adda.GapFreeSeveralChannels(channels, kInputs, ringPoints, intervalS);
  }

  FakeHost reference;
  int channels = 2;
};

// With 8 points in the ring, the second five land at positions 5, 6, 7, 0 and 1.
TEST_F(OfflineGapFreeTest, TheProducerFillsTheRingAndTheReaderDeliversEveryPointOnce) {
  ASSERT_TRUE(Start(8));
  EXPECT_TRUE(host.TimerRunning(504));
  EXPECT_TRUE(adda.OfflineGapFreeRunning());
  host.AdvanceMs(5);
  EXPECT_EQ(Read(16), Expected(5));
  EXPECT_TRUE(Read(16).empty());
  // Past the end of the ring: the tail and the wrapped head come in one delivery.
  host.AdvanceMs(5);
  EXPECT_EQ(Read(16), Expected(5));
  EXPECT_TRUE(host.Lines().empty());
}

TEST_F(OfflineGapFreeTest, AReaderOnAnotherThreadGetsTheUnbrokenStream) {
  constexpr int kPoints = 400;
  // The ring is larger than the whole stream of 400 points, so the producer cannot lap the reader
  // however the threads are scheduled.
  ASSERT_TRUE(Start(1000));
  std::vector<std::int16_t> stream;
  std::thread reader([&] {
    std::vector<std::int16_t> destination(2000);
    // Ends the loop if points go missing, so that the comparison fails instead of the test
    // hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (stream.size() < 2u * kPoints && std::chrono::steady_clock::now() < deadline) {
      std::int32_t delivered = 0;
      adda.ScanGapFreeProgress(destination, delivered);
      stream.insert(stream.end(), destination.begin(), destination.begin() + 2 * delivered);
      std::this_thread::yield();
    }
  });
  for (int tick = 0; tick < kPoints; ++tick) host.AdvanceMs(1);
  reader.join();
  EXPECT_EQ(stream, Expected(kPoints));
  EXPECT_TRUE(host.Lines().empty());
}

TEST_F(OfflineGapFreeTest, ASampleIntervalOfAFractionOfAMillisecondTicksAtThePlatformMinimum) {
  channels = 1;
  ASSERT_TRUE(Start(1000, 0.0001));  // a period of 0 ms, raised to 1 ms by the host
  host.AdvanceMs(5);
  const std::size_t delivered = Read(1000).size();
  // Each 1 ms tick covers ten intervals of 0.1 ms; the bounds leave room for one point per tick
  // lost to rounding, 5 * 9 to 5 * 10.
  EXPECT_GE(delivered, 45u);
  EXPECT_LE(delivered, 50u);
}

// 11 points are made in all. Point 10 falls on position 10 % 8 = 2, where the reader stands, so it
// is the one point between reader and producer.
TEST_F(OfflineGapFreeTest, AProducerOneLapAheadBeyondTheReaderLosesData) {
  ASSERT_TRUE(Start(8));
  host.AdvanceMs(2);
  EXPECT_EQ(Read(16), Expected(2));
  host.AdvanceMs(9);  // to the end of the ring, then three points over the reader's position 2
  Expected(8);        // points 2..9 are overwritten or skipped
  EXPECT_EQ(Read(16), Expected(1));
  EXPECT_EQ(host.Lines(), std::vector<std::string>{"DATA LOST 2"});
}

// 17 points are two laps and one, so the producer stands at position 1 while the reader is still
// at 6 and finds nothing ahead of it to deliver.
TEST_F(OfflineGapFreeTest, AProducerTwoLapsAheadLosesDataAndLeavesTheReaderAhead) {
  ASSERT_TRUE(Start(8));
  host.AdvanceMs(6);
  EXPECT_EQ(Read(16).size(), 12u);
  host.AdvanceMs(11);  // lap 2, position 1
  EXPECT_TRUE(Read(16).empty());
  EXPECT_EQ(host.Lines(), (std::vector<std::string>{"DATA LOST", "ERROR: SAMPLING TOO FAST"}));
}

TEST_F(OfflineGapFreeTest, APauseLongerThanTheRingOverflowsAndTheNextReadReportsDataLost) {
  channels = 1;
  ASSERT_TRUE(Start(8));
  host.AdvanceMs(3);
  EXPECT_EQ(Read(8), Expected(3));
  host.SleepMs(1000);  // the user-interface thread was busy: the ticks it missed come at once, now
  host.AdvanceMs(0);
  EXPECT_EQ(host.Lines(), std::vector<std::string>{"ERROR: BUFFER OVERFLOW"});
  // Positions 3..7 of the newest lap are still delivered, after the loss is reported.
  EXPECT_EQ(Read(8).size(), 5u);
  EXPECT_EQ(host.Lines(), (std::vector<std::string>{"ERROR: BUFFER OVERFLOW", "DATA LOST"}));
}

TEST_F(OfflineGapFreeTest, TheReaderNeverWritesBeyondTheDestination) {
  ASSERT_TRUE(Start(8));
  host.AdvanceMs(6);
  std::vector<std::int16_t> destination(6, 999);
  std::int32_t delivered = 0;
  // Room for 4 samples is room for 2 points of 2 channels; the 999 behind them would show a write
  // past the span.
  adda.ScanGapFreeProgress(std::span(destination).first(4), delivered);
  EXPECT_EQ(delivered, 2);
  EXPECT_EQ(destination[4], 999);
  EXPECT_EQ(destination[5], 999);
  std::vector<std::int16_t> stream(destination.begin(), destination.begin() + 4);
  const std::vector<std::int16_t> rest = Read(16);
  stream.insert(stream.end(), rest.begin(), rest.end());
  // The wrap-around tail also waits when it does not fit.
  host.AdvanceMs(4);
  // Points 6 to 9 sit at positions 6, 7, 0 and 1. One fits here, and the next read must go on at
  // position 7 and round the end.
  adda.ScanGapFreeProgress(std::span(destination).first(2), delivered);
  EXPECT_EQ(delivered, 1);
  stream.insert(stream.end(), destination.begin(), destination.begin() + 2);
  const std::vector<std::int16_t> wrapped = Read(16);
  stream.insert(stream.end(), wrapped.begin(), wrapped.end());
  EXPECT_EQ(stream, Expected(10));
  EXPECT_TRUE(host.Lines().empty());
}

TEST_F(OfflineGapFreeTest, StoppingEndsTheTimerOnce) {
  ASSERT_TRUE(Start(8));
  host.AdvanceMs(2);
  adda.StopGapFreeScan();
  EXPECT_FALSE(host.TimerRunning(504));
  EXPECT_FALSE(adda.OfflineGapFreeRunning());
  adda.StopGapFreeScan();
  EXPECT_EQ(host.Lines(), std::vector<std::string>{"StopGapFreeScan offline"});
  host.AdvanceMs(5);
  EXPECT_EQ(Read(16).size(), 4u);  // what was produced before the stop
  EXPECT_TRUE(Read(16).empty());
}

TEST_F(OfflineGapFreeTest, ANewStartWhileRunningRestartsFromEmpty) {
  ASSERT_TRUE(Start(8));
  host.AdvanceMs(3);
  // The restart drops these three points but does not rewind the host's random sequence, so the
  // reference has to pass over them too.
  Expected(3);
  channels = 1;
  ASSERT_TRUE(Start(4));
  host.AdvanceMs(2);
  EXPECT_EQ(Read(8), Expected(2));
  EXPECT_TRUE(host.Lines().empty());
}

TEST_F(OfflineGapFreeTest, TheGapFreeBufferOnlyGrows) {
  EXPECT_EQ(adda.GapFreeBufferCapacity(), 0);
  EXPECT_TRUE(adda.EnsureGapFreeBuffer(100));
  EXPECT_EQ(adda.GapFreeBufferCapacity(), 100);
  EXPECT_TRUE(adda.EnsureGapFreeBuffer(50));
  EXPECT_EQ(adda.GapFreeBufferCapacity(), 100);
  ASSERT_TRUE(Start(30));  // 60 samples fit
  EXPECT_EQ(adda.GapFreeBufferCapacity(), 100);
  // Not moved from under a running recording.
  EXPECT_FALSE(adda.EnsureGapFreeBuffer(1000));
  EXPECT_EQ(adda.GapFreeBufferCapacity(), 100);
  // Freeing also ends the running recording, as the timer check below shows.
  adda.FreeGapFreeBuffer();
  EXPECT_EQ(adda.GapFreeBufferCapacity(), 0);
  EXPECT_FALSE(host.TimerRunning(504));
  EXPECT_TRUE(Read(16).empty());
  EXPECT_TRUE(host.Alerts().empty());
}

TEST_F(OfflineGapFreeTest, AFailedAllocationLeavesNoBufferAndStartsNothing) {
  constexpr const char* kAlert = "COULD NOT ALLOCATE GAP FREE BUFFER: BETTER TO TERMINATE THE PROGRAM!!";
  EXPECT_TRUE(adda.EnsureGapFreeBuffer(100));
  // The failed request gives up the 100 samples held before as well, so the capacity drops to 0.
  EXPECT_FALSE(adda.EnsureGapFreeBuffer(OfflineEmulation::kMaximumGapFreeSamples + 1));
  EXPECT_EQ(adda.GapFreeBufferCapacity(), 0);
  channels = 4;
  // 4 * 2147483647 samples do not fit an int, so the product has to be formed in a wider type to
  // be seen as too large.
  EXPECT_FALSE(Start(std::numeric_limits<int>::max()));
  EXPECT_FALSE(host.TimerRunning(504));
  EXPECT_FALSE(adda.OfflineGapFreeRunning());
  EXPECT_EQ(host.Alerts(), (std::vector<std::string>{kAlert, kAlert}));
  EXPECT_TRUE(Read(16).empty());
}

TEST_F(OfflineGapFreeTest, NonsensicalArgumentsAreRefusedWithAMessage) {
  struct Row {
    int channels, points;
    double intervalS;
    std::size_t inputs;
  };
  // Each row spoils one thing: no channels, no points, an interval of zero, below zero or not a
  // number, and fewer inputs than channels.
  const Row rows[] = {{0, 8, 0.001, 4}, {2, 0, 0.001, 4},        {2, 8, 0.0, 4},
                      {2, 8, -1.0, 4},  {2, 8, std::nan(""), 4}, {3, 8, 0.001, 2}};
  for (const Row& row : rows) {
    host.ClearReports();
    EXPECT_FALSE(
        adda.GapFreeSeveralChannels(row.channels, std::span(kInputs).first(row.inputs), row.points, row.intervalS));
    EXPECT_EQ(host.Lines().size(), 1u);
    EXPECT_FALSE(host.TimerRunning(504));
  }
}

}  // namespace
