// The ABF export of one long 2-channel series (about 512 MB of samples), as episodes and as one joined
// gap-free trace, next to a plain sequential copy of the exported file made in the same run. The export's
// stream is the save's (a temporary file that replaces the target); the synced variant compares the whole
// export to a path, flushed to disk, with a copy that is flushed to disk as well.
// QUARBEL_BENCH_MB sets the size of the samples in MB.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "FakeHost.h"
#include "FileCopyReference.h"
#include "base/AtomicFileWriter.h"
#include "data/DataFile.h"
#include "data/export/AbfSeriesExport.h"
#include "data/export/WriteAbf.h"
#include "settings/SettingsRecord.h"
#include "stim/QrStimulation.h"

namespace {

constexpr int kChannels = 2;
constexpr int kPoints = 100000;

struct Shared {
  std::string folder;
  std::string exportPath;
  std::string copyPath;
  DataFile data;
  SettingsRecord settings;
  FakeHost host;
  WriteAbf writer{host};

  Shared() {
    const char* sizeText = std::getenv("QUARBEL_BENCH_MB");
    const double targetMb = sizeText != nullptr ? std::atof(sizeText) : 512.0;
    char pattern[] = "/tmp/quarbel-bench-XXXXXX";
    folder = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
    exportPath = folder + "/export.abf";
    copyPath = folder + "/copy.abf";
    writer.LoadAbfTemplate(WriteAbf::kHeaderResource);
    settings.exportAllChannels = 1;

    auto series = std::make_unique<QrSeries>();
    series->NumberOfChannels = kChannels;
    series->gapFree = 1;
    series->stimulation = QrStimulation::MakeDefault();
    unsigned state = 1;
    for (double bytes = 0.0; bytes < targetMb * 1e6; bytes += 2.0 * kChannels * kPoints) {
      auto sweep = std::make_unique<Sweep>();
      sweep->numberOfChannels = kChannels;
      sweep->numberOfPoints = kPoints;
      sweep->AllocateBuffers();
      for (int c = 0; c < kChannels; ++c) {
        for (int i = 0; i < kPoints; ++i) {
          state = state * 1103515245u + 12345u;
          sweep->data[c][i] = static_cast<std::int16_t>(state >> 16);
        }
      }
      series->AddSweep(std::move(sweep));
    }
    data.AddSeries(std::move(series));
  }

  ~Shared() {
    std::filesystem::remove(exportPath);
    std::filesystem::remove(copyPath);
    if (folder != "/tmp") std::filesystem::remove(folder);
  }
};

Shared& State() {
  static Shared shared;
  return shared;
}

void Report(benchmark::State& state, double fileBytes, double seconds, double copySeconds) {
  const double bytes = fileBytes * static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["MB_per_s"] = bytes / seconds / 1e6;
  state.counters["copy_MB_per_s"] = bytes / copySeconds / 1e6;
  state.counters["vs_copy"] = copySeconds / seconds;
  state.counters["file_MB"] = fileBytes / (1024.0 * 1024.0);
}

// The export into the save's stream, without the final flush to disk; the copy is of the file it wrote.
void ExportAgainstCopy(benchmark::State& state, bool asOneTrace) {
  Shared& shared = State();
  AbfSeriesExport exporter(shared.host, shared.writer, [asOneTrace](bool) { return asOneTrace; });
  double seconds = 0.0;
  double copySeconds = 0.0;
  double fileBytes = 0.0;
  for (auto _ : state) {
    PrepareTarget(shared.exportPath);
    AtomicFileWriter file(shared.exportPath);
    const double elapsed = Seconds([&] {
      if (!file.IsOpen() ||
          exporter.ExportSeriesAbf(shared.data, shared.settings, true, 0, 0, file.Stream()) !=
              AbfSeriesExport::Result::kWritten ||
          std::fflush(file.Stream()) != 0) {
        state.SkipWithError("export failed");
      }
    });
    if (!file.Commit()) state.SkipWithError("export not saved");
    state.SetIterationTime(elapsed);
    seconds += elapsed;
    fileBytes = static_cast<double>(std::filesystem::file_size(shared.exportPath));
    copySeconds += TimedCopy(state, shared.exportPath, shared.copyPath, Durability::kPlain);
  }
  Report(state, fileBytes, seconds, copySeconds);
}

void BM_ExportSeriesAbfEpisodes(benchmark::State& state) { ExportAgainstCopy(state, false); }
void BM_ExportSeriesAbfJoined(benchmark::State& state) { ExportAgainstCopy(state, true); }

// The whole export to a path (temporary file flushed to disk, renamed) against a copy flushed to disk.
void BM_ExportSeriesAbfToPath(benchmark::State& state) {
  Shared& shared = State();
  AbfSeriesExport exporter(shared.host, shared.writer, [](bool) { return false; });
  double seconds = 0.0;
  double copySeconds = 0.0;
  for (auto _ : state) {
    PrepareTarget(shared.exportPath);
    const double elapsed = Seconds([&] {
      if (!exporter.ExportSeriesAbfToPath(shared.data, shared.settings, true, 0, 0, shared.exportPath))
        state.SkipWithError("export failed");
    });
    state.SetIterationTime(elapsed);
    seconds += elapsed;
    copySeconds += TimedCopy(state, shared.exportPath, shared.copyPath, Durability::kSynced);
  }
  Report(state, static_cast<double>(std::filesystem::file_size(shared.exportPath)), seconds, copySeconds);
}

}  // namespace

BENCHMARK(BM_ExportSeriesAbfEpisodes)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ExportSeriesAbfJoined)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ExportSeriesAbfToPath)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
