/*
 * Tests the tone thread against ToneCapture, which records a stream per open in place of a sound
 * device. Hold makes the writer wait inside a write, Allow lets a number of writes through and
 * Free ends the waiting, so a test knows which block the thread is at without relying on time. A
 * write counts as soon as it is entered, also while it is held. Stopping joins the thread, so a
 * held write has to be released before or during the stop.
 */
#include "hw/alsa/AudioSineOutThread.h"

#include <gtest/gtest.h>

#include <span>

#include "SineReference.h"
#include "ToneCapture.h"
#include "ToneThreads.h"

namespace {
constexpr std::size_t kBlock = SineToneGenerator::kBlockSamples;
// Stream 0 is the test open of InitSineTone, the sine's streams follow.
constexpr std::size_t kFirstSine = 1;

// The capture comes first so that it outlives the tone that writes to it.
struct ToneRig {
  ToneCapture capture;
  AudioSineOutThread tone{capture.Maker()};
  ToneRig() { tone.InitSineTone(); }
  // Runs before the members are destroyed. A test that returns early on a failed ASSERT may leave
  // a write held, and the tone's destructor would then wait for its thread without end.
  ~ToneRig() { capture.Free(); }
};

// The second Init must not open the device again, so one stream remains, closed and without a
// write.
TEST(AudioSineOutThread, InitOpensTheDeviceOnceAsATest) {
  ToneRig rig;
  rig.tone.InitSineTone();
  const auto streams = rig.capture.Streams();
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_TRUE(streams[0].opened);
  EXPECT_TRUE(streams[0].closed);
  EXPECT_EQ(streams[0].writes, 0);
  EXPECT_TRUE(rig.tone.AudioPresent());
}

TEST(AudioSineOutThread, RetuningTakesEffectAtTheNextBlockWithoutAPhaseJump) {
  ToneRig rig;
  rig.capture.Hold();
  rig.tone.SetSineToneFrequency(500.0);
  rig.tone.StartSineTone();
  rig.capture.Allow(1);
  ASSERT_TRUE(rig.capture.WaitForWrites(kFirstSine, 2));  // the writer holds on block 1, already made
  // Set while the thread is held, so the change falls between two known blocks: 0 and 1 carry 500
  // Hz, 2 and 3 carry 600 Hz.
  rig.tone.SetSineToneFrequency(600.0);
  rig.capture.Allow(2);
  ASSERT_TRUE(rig.capture.WaitForWrites(kFirstSine, 4));
  rig.capture.Free();
  rig.tone.StopSineTone();

  const std::vector<std::int16_t> samples = rig.capture.Streams()[kFirstSine].samples;
  const std::span<const std::int16_t> all(samples);
  ASSERT_GE(all.size(), 4 * kBlock);
  EXPECT_LE(Deviation(all.first(2 * kBlock), 500.0), 1);
  // The 600 Hz reference starts at the phase that 500 Hz reached after two blocks; a restart at
  // phase zero would show up as a deviation.
  EXPECT_LE(Deviation(all.subspan(2 * kBlock, 2 * kBlock), 600.0, PhaseAfter(2 * kBlock, 500.0)), 1);
}

TEST(AudioSineOutThread, PlaysTheRequestedFrequencyClamped) {
  struct Case {
    double asked;
    double played;
  };
  // One case below the lower limit of 10 Hz, one above the upper limit of 44100 Hz, and one
  // between them that passes unchanged.
  for (const Case& c : {Case{5.0, 10.0}, Case{50000.0, 44100.0}, Case{440.0, 440.0}}) {
    SCOPED_TRACE(c.asked);
    ToneRig rig;
    rig.capture.Hold();
    rig.tone.SetSineToneFrequency(c.asked);
    rig.tone.StartSineTone();
    ASSERT_TRUE(rig.capture.WaitForWrites(kFirstSine, 1));
    // Must precede the stop, which would otherwise wait for the held write.
    rig.capture.Free();
    rig.tone.StopSineTone();
    EXPECT_LE(Deviation(std::span(rig.capture.Streams()[kFirstSine].samples).first(kBlock), c.played), 1);
  }
}

TEST(AudioSineOutThread, StartWhileRunningAndStopWhileStoppedChangeNothing) {
  ToneRig rig;
  rig.tone.StopSineTone();
  EXPECT_FALSE(rig.tone.SineToneRunning());
  EXPECT_EQ(rig.capture.Streams().size(), 1u);

  rig.tone.StartSineTone();
  rig.tone.StartSineTone();
  EXPECT_TRUE(rig.tone.SineToneRunning());
  rig.tone.StopSineTone();
  rig.tone.StopSineTone();
  EXPECT_FALSE(rig.tone.SineToneRunning());
  const auto streams = rig.capture.Streams();
  // The test open and one sine: the second start opened no stream.
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_TRUE(streams[kFirstSine].closed);
}

TEST(AudioSineOutThread, StopJoinsTheThreadWithinOneBlock) {
  ToneRig rig;
  rig.capture.Hold();
  // The held write is let go only once the stop has been requested, so the thread finds the
  // request right after its third block and the count of exactly 3 is certain.
  rig.capture.ReleaseWhen([&rig] { return rig.tone.StopRequested(); });
  rig.tone.StartSineTone();
  rig.capture.Allow(2);
  ASSERT_TRUE(rig.capture.WaitForWrites(kFirstSine, 3));  // held in the third block's write
  EXPECT_EQ(ToneThreadCount(), 1);
  rig.tone.StopSineTone();
  const ToneCapture::Stream stream = rig.capture.Streams()[kFirstSine];
  EXPECT_TRUE(stream.closed);
  EXPECT_EQ(stream.writes, 3);
  // Lifts the hold for the second run, which would otherwise need to be allowed its writes again.
  rig.capture.Free();
  EXPECT_TRUE(NoToneThreadLeft());

  rig.tone.StartSineTone();  // and starts again on a new stream
  ASSERT_TRUE(rig.capture.WaitForWrites(kFirstSine + 1, 1));
  rig.tone.StopSineTone();
  EXPECT_TRUE(NoToneThreadLeft());
}

TEST(AudioSineOutThread, DestructionJoinsTheRunningTone) {
  // Lives outside the inner block so that the streams can be examined after the tone is destroyed.
  ToneCapture capture;
  {
    AudioSineOutThread tone(capture.Maker());
    tone.InitSineTone();
    tone.StartSineTone();
    tone.Beep(1000.0, 50);
    ASSERT_TRUE(capture.WaitForWrites(kFirstSine, 1));
  }
  EXPECT_TRUE(NoToneThreadLeft());
  for (const ToneCapture::Stream& stream : capture.Streams()) EXPECT_TRUE(stream.closed);
}

TEST(AudioSineOutThread, ADeviceThatDoesNotOpenLeavesEveryCallSilent) {
  ToneCapture capture;
  AudioSineOutThread tone(capture.Maker(/*failOpen=*/true));
  tone.InitSineTone();
  EXPECT_FALSE(tone.AudioPresent());
  tone.SetSineToneFrequency(500.0);
  tone.StartSineTone();
  EXPECT_FALSE(tone.SineToneRunning());
  EXPECT_TRUE(NoToneThreadLeft());
  tone.SetSineToneFrequency(600.0);
  tone.Beep(1000.0, 50);
  tone.StopSineTone();
  EXPECT_EQ(capture.Streams().size(), 1u);  // the test open only
  EXPECT_TRUE(NoToneThreadLeft());
}

// Without InitSineTone not even a test open takes place, so the list of streams stays empty.
TEST(AudioSineOutThread, NothingPlaysBeforeInit) {
  ToneCapture capture;
  AudioSineOutThread tone(capture.Maker());
  tone.StartSineTone();
  tone.Beep(1000.0, 50);
  EXPECT_FALSE(tone.SineToneRunning());
  EXPECT_TRUE(capture.Streams().empty());
}

TEST(AudioSineOutThread, ABeepPlaysItsLengthOnAStreamOfItsOwnBesideTheSine) {
  ToneRig rig;
  rig.tone.SetSineToneFrequency(500.0);
  rig.tone.StartSineTone();
  // Waiting for the sine's first write fixes the order of the streams: 1 is the sine, 2 the beep.
  ASSERT_TRUE(rig.capture.WaitForWrites(kFirstSine, 1));
  rig.tone.Beep(1000.0, 50);
  ASSERT_TRUE(rig.capture.WaitForClosed(kFirstSine + 1));
  EXPECT_TRUE(rig.tone.SineToneRunning());
  rig.tone.StopSineTone();

  const ToneCapture::Stream beep = rig.capture.Streams()[kFirstSine + 1];
  // 44100 samples per second x 0.05 s; the beep ends at its exact length and is not filled up to
  // whole blocks.
  EXPECT_EQ(beep.samples.size(), 2205u);  // 50 ms
  EXPECT_LE(Deviation(beep.samples, 1000.0), 1);
  // Drained before closing, so the end of the beep is played out and not cut off.
  EXPECT_TRUE(beep.drained);
}
}  // namespace
