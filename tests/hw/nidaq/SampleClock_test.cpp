#include "hw/nidaq/SampleClock.h"

#include <gtest/gtest.h>

namespace {

struct ClockCase {
  int channels;
  double periodS;
  std::int16_t timebase;
  std::uint16_t count;
  double actualS;
};

TEST(SampleClock, TheFirstRowWhosePeriodIsLongerTakesIt) {
  const ClockCase cases[] = {
      {1, 0.02, 1, 20000, 0.02},     // 1 MHz
      {3, 10e-6, -3, 300, 15e-6},    // raised to 5 us per channel
      {1, 1e-6, -3, 100, 5e-6},      // raised to 5 us
      {1, -0.02, 1, 20000, 0.02},    // the magnitude
      {1, 1e-4, -3, 2000, 1e-4},     // 20 MHz
      {1, 3e-4, -3, 6000, 3e-4},     // a period the binary fraction holds a hair short
      {1, 0.003, -3, 60000, 0.003},  // still 20 MHz below 3.27 ms
      {1, 0.005, -1, 25000, 0.005},  // 5 MHz
      {2, 0.1, 2, 10000, 0.1},       // 100 kHz
      {1, 1.0, 3, 10000, 1.0},       // 10 kHz
      {1, 10.0, 4, 10000, 10.0},     // 1 kHz
      {1, 100.0, 5, 10000, 100.0},   // 100 Hz
      {1, 700.0, 5, 65530, 655.3},   // limited to 655.3 s
      {16, 1e-5, -3, 1600, 80e-6},   // 16 channels need 80 us
  };
  for (const ClockCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.periodS << " s");
    const SampleClock clock = SampleClock::For(c.channels, c.periodS);
    EXPECT_EQ(clock.timebase, c.timebase);
    EXPECT_EQ(clock.count, c.count);
    EXPECT_NEAR(clock.periodS, c.actualS, c.actualS * 1e-12);
  }
}

TEST(SampleClock, TimebaseFrequencies) {
  EXPECT_DOUBLE_EQ(SampleClock::TimebaseHz(-3), 20e6);
  EXPECT_DOUBLE_EQ(SampleClock::TimebaseHz(5), 100.0);
  EXPECT_DOUBLE_EQ(SampleClock::TimebaseHz(0), 0.0);
}

}  // namespace
