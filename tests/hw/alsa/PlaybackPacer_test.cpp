#include "hw/alsa/PlaybackPacer.h"

#include <gtest/gtest.h>

#include "hw/alsa/SineToneGenerator.h"

namespace {
constexpr double kBlockSeconds = static_cast<double>(SineToneGenerator::kBlockSamples) / SineToneGenerator::kSampleRate;

// A manual clock; a device that blocks for its blocks advances it on every write.
struct PacedWriter {
  double now = 100.0;
  double slept = 0.0;
  PlaybackPacer pacer{[this] { return now; },
                      [this](double seconds) {
                        now += seconds;
                        slept += seconds;
                      }};
};

TEST(PlaybackPacer, HoldsADeviceThatTakesEverythingToAboutRealTime) {
  PacedWriter writer;
  writer.pacer.Restart();
  constexpr int kBlocks = 431;  // about 10 s
  for (int i = 0; i < kBlocks; ++i) writer.pacer.Played(SineToneGenerator::kBlockSamples);
  const double played = kBlocks * kBlockSeconds;
  const double ring = SineToneGenerator::kRingBlocks * kBlockSeconds;
  // Slightly faster than real time, never more than the ring ahead.
  EXPECT_GT(writer.slept, (played - ring) * 0.99);
  EXPECT_LT(writer.slept, played - ring);
}

TEST(PlaybackPacer, NeverHoldsBackADeviceThatPacesItself) {
  PacedWriter writer;
  writer.pacer.Restart();
  for (int i = 0; i < 1000; ++i) {
    writer.now += kBlockSeconds;  // the device's own wait
    writer.pacer.Played(SineToneGenerator::kBlockSamples);
  }
  EXPECT_EQ(writer.slept, 0.0);
}

TEST(PlaybackPacer, AWriterThatFellBehindGetsNoBurstAfterwards) {
  PacedWriter writer;
  writer.pacer.Restart();
  writer.pacer.Played(SineToneGenerator::kBlockSamples);
  writer.now += 60.0;  // held up for a minute
  for (int i = 0; i < 100; ++i) writer.pacer.Played(SineToneGenerator::kBlockSamples);
  EXPECT_GT(writer.slept, (100 - SineToneGenerator::kRingBlocks) * kBlockSeconds * 0.99);
}
}  // namespace
