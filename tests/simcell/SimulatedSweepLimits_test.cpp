/*
 * Checks which simulated sweeps are refused for their channel count or memory need, and with what
 * text. One table drives the refusal, an empty text meaning that the sweep is accepted; two direct
 * checks then pin the byte count on which the memory figures rest.
 */
#include "simcell/SimulatedSweepLimits.h"

#include <gtest/gtest.h>

#include <climits>

namespace {
MarkovSimulator::SweepSettings Channels(int count, bool stochastic) {
  MarkovSimulator::SweepSettings settings;
  settings.channelCount = count;
  settings.stochastic = stochastic;
  return settings;
}
}  // namespace

TEST(SimulatedSweepLimits, ChannelCountsAndMemoryOfASweep) {
  constexpr std::uint64_t kGigabyte = 1'000'000'000;
  struct Case {
    int channels;
    bool stochastic;
    std::int32_t points;
    std::uint64_t available;
    const char* refusal;  // empty: accepted
  };
  // The figures in the texts follow from 32 bytes a point and, when stochastic, 4 bytes a channel:
  // 30000000 points and 10000000 channels take 960 MB + 40 MB = 1.0 GB, over the 900 MB given. The
  // two oversized stochastic counts pass 0 as available memory, so the channel limit has to refuse
  // them without help from the memory check.
  const Case cases[] = {
      {1000, true, 10000, kGigabyte, ""},
      {INT_MAX, false, 10000, kGigabyte, ""},  // deterministic: N only scales the current
      {0, false, 10000, kGigabyte, ""},
      {kMaxStochasticChannels, true, 10000, kGigabyte, ""},
      {INT_MAX, true, 10000, 0,
       "\"No. Channels\" is 2147483647: the stochastic simulation follows at most 10000000 "
       "channels one by one (their states alone would take 8.6 GB); use the deterministic "
       "simulation for more"},
      {100'000'000, true, 10000, 0,
       "\"No. Channels\" is 100000000: the stochastic simulation follows at most "
       "10000000 channels one by one (their states alone would take 400 MB); use the "
       "deterministic simulation for more"},
      {0, true, 10000, kGigabyte, "\"No. Channels\" is 0: the stochastic simulation needs at least one channel"},
      {-4, false, 10000, kGigabyte, "\"No. Channels\" is -4: a cell cannot hold a negative number of channels"},
      {1, false, 2'000'000'000, kGigabyte,
       "The simulated sweep of 2000000000 points needs 64 GB of memory, more "
       "than the 1.0 GB this machine has available"},
      {10'000'000, true, 30'000'000, kGigabyte * 9 / 10,
       "The simulated sweep of 30000000 points with \"No. Channels\" "
       "is 10000000 needs 1.0 GB of memory, more than the 900 MB "
       "this machine has available"},
      {1, false, 2'000'000'000, 0, ""},  // memory unknown: left to the allocation
  };
  for (const Case& c : cases)
    EXPECT_EQ(SimulatedSweepRefusal(Channels(c.channels, c.stochastic), c.points, c.available), c.refusal)
        << c.channels << " channels, " << c.points << " points";
  // Ten followed channels add 40 bytes to the 3200 of 100 points. The deterministic sweep adds
  // nothing for its channels.
  EXPECT_EQ(SimulatedSweepBytes(Channels(10, true), 100), 100u * 32u + 40u);
  EXPECT_EQ(SimulatedSweepBytes(Channels(10, false), 100), 100u * 32u);
}
