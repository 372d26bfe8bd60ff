/*
 * Compares generated samples with an ideal sine computed from scratch, for a steady tone and
 * across a retune. Fill and Tune carry state from call to call, so the checks need the calls in
 * exactly the order written. One count of deviation is allowed throughout, for the truncation.
 */
#include "hw/alsa/SineToneGenerator.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "SineReference.h"

namespace {
constexpr std::size_t kBlock = SineToneGenerator::kBlockSamples;

TEST(SineToneGenerator, PlaysTheAskedFrequencyWithinTenHzToTheSampleRate) {
  struct Case {
    double asked;
    double played;
  };
  const Case cases[] = {{5.0, 10.0},
                        {50000.0, 44100.0},
                        {10.0, 10.0},
                        {500.0, 500.0},
                        {44100.0, 44100.0},
                        {-3.0, 10.0},
                        {std::numeric_limits<double>::quiet_NaN(), 10.0},
                        {std::numeric_limits<double>::infinity(), 44100.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    SineToneGenerator generator(c.asked);
    // The comparison is exact: a request outside the range must give the limit itself, and NaN
    // must give 10.
    EXPECT_EQ(generator.Hz(), c.played);
    std::vector<std::int16_t> samples(2 * kBlock);
    generator.Fill(samples);
    EXPECT_LE(Deviation(samples, c.played), 1);
  }
}

TEST(SineToneGenerator, RetuningKeepsThePhaseRunning) {
  SineToneGenerator generator(500.0);
  std::vector<std::int16_t> samples(4 * kBlock);
  const std::span<std::int16_t> all(samples);
  generator.Fill(all.first(2 * kBlock));
  generator.Tune(600.0);
  generator.Fill(all.subspan(2 * kBlock));

  EXPECT_LE(Deviation(all.first(2 * kBlock), 500.0), 1);
  // The second half continues from the phase that 500 Hz reached after 2 * kBlock samples.
  EXPECT_LE(Deviation(all.subspan(2 * kBlock), 600.0, PhaseAfter(2 * kBlock, 500.0)), 1);
  // A tone restarted at phase 0 would be far off.
  EXPECT_GT(Deviation(all.subspan(2 * kBlock), 600.0), 1000);
}
}  // namespace
