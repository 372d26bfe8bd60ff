// The seal-test tone on the real clock. The sine must be made well within its own duration (a block of 1024
// samples lasts 23.2 ms), and on ALSA's null device, which takes every write at once, the worker must still
// produce blocks at about the rate they play (44100 / 1024 = 43.07 per second; the pacer runs 0.5 % fast) rather
// than spin. Counters: "blocks_per_s" in the steady state after the ring filled, "stop_ms" for a stop's join.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "hw/alsa/AlsaToneSink.h"
#include "hw/alsa/AudioSineOutThread.h"
#include "hw/alsa/SineToneGenerator.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_SineBlock(benchmark::State& state) {
  SineToneGenerator generator(440.0);
  std::array<std::int16_t, SineToneGenerator::kBlockSamples> block{};
  for (auto _ : state) {
    generator.Fill(block);
    benchmark::DoNotOptimize(block.data());
  }
  state.SetItemsProcessed(state.iterations() * SineToneGenerator::kBlockSamples);
}
BENCHMARK(BM_SineBlock);

// The null device, counting the blocks handed to it.
class CountingNullSink : public AlsaToneSink {
 public:
  explicit CountingNullSink(std::atomic<long>& blocks) : AlsaToneSink("null"), blocks_(blocks) {}
  bool Write(std::span<const std::int16_t> samples) override {
    const bool written = AlsaToneSink::Write(samples);
    ++blocks_;
    return written;
  }

 private:
  std::atomic<long>& blocks_;
};

void BM_ToneOnNullDevice(benchmark::State& state) {
  std::atomic<long> blocks{0};
  AudioSineOutThread tone([&blocks] { return std::make_unique<CountingNullSink>(blocks); });
  tone.InitSineTone();
  if (!tone.AudioPresent()) {
    state.SkipWithError("ALSA's null device does not open");
    return;
  }
  double blocksPerSecond = 0.0;
  double stopMs = 0.0;
  for (auto _ : state) {
    blocks = 0;
    tone.SetSineToneFrequency(500.0);
    tone.StartSineTone();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long first = blocks;
    const Clock::time_point from = Clock::now();
    for (int step = 0; step < 8; ++step) {  // retuned as a seal test does
      tone.SetSineToneFrequency(500.0 + 50.0 * step);
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    const long last = blocks;
    blocksPerSecond = static_cast<double>(last - first) / std::chrono::duration<double>(Clock::now() - from).count();
    const Clock::time_point stopAt = Clock::now();
    tone.StopSineTone();
    stopMs = std::chrono::duration<double, std::milli>(Clock::now() - stopAt).count();
  }
  state.counters["blocks_per_s"] = blocksPerSecond;
  state.counters["stop_ms"] = stopMs;
}
BENCHMARK(BM_ToneOnNullDevice)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace
