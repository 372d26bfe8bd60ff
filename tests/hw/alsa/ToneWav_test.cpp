// A retuning sweep from the tone's worker, written as a WAV file and measured by sox, an outside judge of the
// pitch. Skipped where sox is not installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "TempDir.h"
#include "ToneCapture.h"
#include "base/BinaryWriter.h"
#include "hw/alsa/AudioSineOutThread.h"
#include "hw/alsa/SineToneGenerator.h"

namespace {
constexpr int kBlocksPerStep = 11;  // four steps: about 1 s

// Writes a 44-byte header and the samples. The file is closed on return, so its buffer is flushed
// before sox opens it.
bool WriteWav(const std::string& path, const std::vector<std::int16_t>& samples) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
  if (!file) return false;
  BinaryWriter out(file.get());
  const auto dataBytes = static_cast<std::int32_t>(samples.size() * 2);
  out.WriteBytes("RIFF", 4);
  // The size counts what follows the first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
  // the data header make 36.
  out.WriteI32(36 + dataBytes);
  out.WriteBytes("WAVEfmt ", 8);
  out.WriteI32(16);
  out.WriteU16(1);  // PCM
  out.WriteU16(1);  // mono
  out.WriteI32(SineToneGenerator::kSampleRate);
  out.WriteI32(SineToneGenerator::kSampleRate * 2);
  out.WriteU16(2);
  out.WriteU16(16);
  out.WriteBytes("data", 4);
  out.WriteI32(dataBytes);
  out.WriteI16Array(samples.data(), samples.size());
  return out.ok();
}

// sox's rough frequency of samples from first on, or a negative value when sox gave none.
double SoxFrequency(const std::string& path, std::size_t first, std::size_t count) {
  // The s suffix makes trim count in samples; stat prints to stderr, hence the redirection into
  // the pipe.
  const std::string command =
      "sox '" + path + "' -n trim " + std::to_string(first) + "s " + std::to_string(count) + "s stat 2>&1";
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe) return -1.0;
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe.get())) output += buffer;
  std::smatch match;
  if (!std::regex_search(output, match, std::regex(R"(Rough\s+frequency:\s+(\d+))"))) return -1.0;
  return std::stod(match[1]);
}

TEST(ToneWav, SoxHearsTheFrequenciesOfARetuningSweep) {
  if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
  const double steps[] = {500.0, 600.0, 1000.0, 2000.0};

  ToneCapture capture;
  AudioSineOutThread tone(capture.Maker());
  tone.InitSineTone();
  capture.Hold();
  tone.SetSineToneFrequency(steps[0]);
  tone.StartSineTone();
  // A write is recorded before it waits, so 10 permits let 11 blocks through and park the writer
  // inside the 11th. The retune then falls exactly between blocks 11 and 12. Each later Allow of
  // 11 parks it again, at 22, 33 and 44.
  capture.Allow(kBlocksPerStep - 1);
  for (int step = 1; step < 4; ++step) {
    ASSERT_TRUE(capture.WaitForWrites(1, step * kBlocksPerStep));
    tone.SetSineToneFrequency(steps[step]);
    capture.Allow(kBlocksPerStep);
  }
  ASSERT_TRUE(capture.WaitForWrites(1, 4 * kBlocksPerStep));
  // The writer is still parked in its 44th write; it has to return from there before the worker
  // can act on the stop.
  capture.Free();
  tone.StopSineTone();

  TempDir dir;
  const std::string path = dir.File("sweep.wav");
  ASSERT_TRUE(WriteWav(path, capture.Streams()[1].samples));
  const std::size_t stepSamples = kBlocksPerStep * SineToneGenerator::kBlockSamples;
  for (int step = 0; step < 4; ++step) {
    SCOPED_TRACE(steps[step]);
    // One percent is 5 Hz at 500 Hz and 20 Hz at 2000 Hz; the -1 of a failed measurement falls
    // outside it.
    EXPECT_NEAR(SoxFrequency(path, step * stepSamples, stepSamples), steps[step], steps[step] * 0.01);
  }
}
}  // namespace
