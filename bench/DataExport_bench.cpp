// The text, raw and real exports and the clipboard text of one series of 20 sweeps of 50,000 points on two
// channels (4 MB of samples), into a temporary file: bytes of output per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "FakeHost.h"
#include "data/QrSeries.h"
#include "data/export/ChannelText.h"
#include "data/export/SampleExport.h"
#include "settings/SettingsRecord.h"
#include "stim/QrStimulation.h"

namespace {

constexpr int kSweeps = 20;
constexpr int kPoints = 50000;
constexpr int kChannels = 2;

// Built on the first call and kept for the whole run, so both benchmarks below read the same
// samples.
const QrSeries& Series() {
  static const std::unique_ptr<QrSeries> series = [] {
    auto made = std::make_unique<QrSeries>();
    made->NumberOfChannels = kChannels;
    // A full scale of 32768 counts becomes 10 / 1e9 = 1e-8 on channel 0 and 10 / 10 = 1 on channel
    // 1, so the two channels print numbers of very different size.
    made->ScaleFactor[0] = 10.0 / 32768 / 1e9;
    made->ScaleFactor[1] = 10.0 / 32768 / 10.0;
    made->stimulation = std::make_unique<QrStimulation>();
    made->stimulation->sampleIntervalMs = 0.02;
    // 50000 * 0.02 + 0.01 = 1000.01 ms. The extra half interval keeps a truncating division by
    // 0.02 at 50000 points, where a rounding error could otherwise give 49999.
    made->stimulation->AppendSegment()->durationMs = kPoints * 0.02 + 0.01;
    for (int s = 0; s < kSweeps; ++s) {
      auto sweep = std::make_unique<Sweep>();
      sweep->numberOfChannels = kChannels;
      sweep->numberOfPoints = kPoints;
      sweep->AllocateBuffers();
      // Samples stay within -10000 to 10000 and differ by sweep and channel: in sweep 0, channel
      // 0, point 0 gives -10000 and point 541 gives 20017 % 20001 - 10000 = -9984.
      for (int c = 0; c < kChannels; ++c)
        for (int i = 0; i < kPoints; ++i)
          sweep->data[c][i] = static_cast<std::int16_t>((i * 37 + s * 11 + c) % 20001 - 10000);
      made->AddSweep(std::move(sweep));
    }
    return made;
  }();
  return *series;
}

void BM_Export(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  SettingsRecord settings;
  settings.exportAllChannels = 1;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    std::FILE* stream = std::tmpfile();
    if (SampleExport::Write(kind, Series(), settings, true, 0, stream) != SampleExport::Result::kWritten)
      state.SkipWithError("not written");
    std::fflush(stream);
    // The temporary file starts empty, so the position after the write counts as the size of this
    // iteration's output.
    bytes += std::ftell(stream);
    std::fclose(stream);
  }
  state.SetBytesProcessed(bytes);
  state.SetLabel(SampleExport::KindOf(kind).optionText);
}
BENCHMARK(BM_Export)->Arg(0)->Arg(3)->Arg(4)->Arg(7)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ClipboardText(benchmark::State& state) {
  FakeHost host;
  std::int64_t bytes = 0;
  std::string text;
  for (auto _ : state) {
    if (!ChannelText::Build(Series(), -1, 0, {ChannelText::kSeconds, ChannelText::kPico, false}, host, text))
      state.SkipWithError("no text");
    bytes += static_cast<std::int64_t>(text.size());
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_ClipboardText)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
