/*
 * Runs the ALSA sink against the real ALSA library without needing sound hardware. The sink is
 * tested by itself first, then as the output of an AudioSineOutThread that gets its sinks from a
 * factory. A missing device must leave the tone calls usable but without effect, and the last test
 * follows the device name from the profile to the opened sink.
 */
#include "hw/alsa/AlsaToneSink.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "FakeHost.h"
#include "ToneThreads.h"
#include "hw/alsa/AudioSineOutThread.h"
#include "hw/alsa/SineToneGenerator.h"

namespace {
// ALSA's null device opens and takes every write without sound hardware.
constexpr const char* kNullDevice = "null";
constexpr const char* kMissingDevice = "quarbel_no_such_device";

// The lambda copies the name because it is called again for later streams, when a temporary string
// made from the caller's literal is already gone.
std::unique_ptr<AudioSineOutThread> ToneOn(const std::string& device) {
  auto tone = std::make_unique<AudioSineOutThread>([device] { return std::make_unique<AlsaToneSink>(device); });
  tone->InitSineTone();
  return tone;
}

TEST(AlsaToneSink, TheNullDeviceTakesTheRing) {
  AlsaToneSink sink(kNullDevice);
  ASSERT_TRUE(sink.Open());
  std::array<std::int16_t, SineToneGenerator::kBlockSamples> block{};
  SineToneGenerator(440.0).Fill(block);
  for (int i = 0; i < SineToneGenerator::kRingBlocks; ++i) EXPECT_TRUE(sink.Write(block));
  sink.Drain();
  sink.Close();
  // A closed sink refuses the block by its return value.
  EXPECT_FALSE(sink.Write(block));
}

TEST(AlsaToneSink, TheToneStartsRetunesAndStopsOnTheNullDevice) {
  std::unique_ptr<AudioSineOutThread> tone = ToneOn(kNullDevice);
  ASSERT_TRUE(tone->AudioPresent());
  tone->SetSineToneFrequency(500.0);
  tone->StartSineTone();
  EXPECT_TRUE(tone->SineToneRunning());
  tone->SetSineToneFrequency(600.0);
  tone->Beep(1000.0, 50);
  tone->StopSineTone();
  EXPECT_FALSE(tone->SineToneRunning());
  // Restarted so that the reset destroys a running tone, whose thread must be gone afterwards.
  tone->StartSineTone();
  tone.reset();
  EXPECT_TRUE(NoToneThreadLeft());
}

TEST(AlsaToneSink, AMissingDeviceIsSilent) {
  // ALSA reports errors on stderr by default; the capture has to begin before ToneOn, which
  // already tries the device.
  testing::internal::CaptureStderr();
  std::unique_ptr<AudioSineOutThread> tone = ToneOn(kMissingDevice);
  tone->StartSineTone();
  tone->SetSineToneFrequency(600.0);
  tone->Beep(1000.0, 50);
  tone->StopSineTone();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(tone->AudioPresent());
  EXPECT_FALSE(tone->SineToneRunning());
  EXPECT_TRUE(NoToneThreadLeft());
}

TEST(AlsaToneSink, TheDeviceIsTheProfileEntryDefaultUnlessSet) {
  FakeHost host;
  EXPECT_EQ(AlsaToneSink::ProfileDevice(host), "default");
  host.WriteProfileString(AlsaToneSink::kProfileSection, AlsaToneSink::kDeviceEntry, kNullDevice);
  EXPECT_EQ(AlsaToneSink::ProfileDevice(host), kNullDevice);
  // InitSineTone is not called here: the object from OnProfileDevice already knows whether its
  // device opens.
  EXPECT_TRUE(AudioSineOutThread::OnProfileDevice(host)->AudioPresent());
}
}  // namespace
