// Writing and reading a data file of realistic shape (many series of 4-channel sweeps, leak blocks on every
// third series, about 1 GB), next to a plain sequential copy of the same file made in the same run. The save
// (temporary file flushed to disk, then renamed) is compared with a copy that is flushed to disk as well.
// QUARBEL_BENCH_MB sets the size of the data in MB.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "FileCopyReference.h"
#include "base/AtomicFileWriter.h"
#include "base/BinaryWriter.h"
#include "data/DataFile.h"
#include "stim/QrStimulation.h"

namespace {

constexpr int kChannels = 4;
constexpr int kPoints = 8192;
constexpr int kSweepsPerSeries = 24;

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct Shared {
  std::string folder;
  std::string path;
  std::string copyPath;
  std::string writePath;
  std::unique_ptr<DataFile> data;
  double heldMb = 0.0;
  double fileBytes = 0.0;
  FakeHost host;

  Shared() {
    const char* sizeText = std::getenv("QUARBEL_BENCH_MB");
    const double targetMb = sizeText != nullptr ? std::atof(sizeText) : 1024.0;
    char pattern[] = "/tmp/quarbel-bench-XXXXXX";
    folder = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
    path = folder + "/bench.dat";
    copyPath = folder + "/copy.dat";
    writePath = folder + "/write.dat";

    data = std::make_unique<DataFile>();
    unsigned state = 1;
    double bytes = 0.0;
    for (int s = 0; bytes < targetMb * 1e6; ++s) {
      auto series = std::make_unique<QrSeries>();
      series->NumberOfChannels = kChannels;
      series->stimulation = QrStimulation::MakeDefault();
      series->comment = "series " + std::to_string(s + 1);
      const bool leak = s % 3 == 2;
      for (int w = 0; w < kSweepsPerSeries; ++w) {
        auto sweep = std::make_unique<Sweep>();
        sweep->numberOfChannels = kChannels;
        sweep->numberOfPoints = kPoints;
        sweep->leakFlag = leak ? 1 : 0;
        sweep->sweepNumber = sweep->sweepNumberCopy = w + 1;
        sweep->AllocateBuffers();
        for (int c = 0; c < kChannels; ++c) {
          for (int i = 0; i < kPoints; ++i) {
            state = state * 1103515245u + 12345u;
            sweep->data[c][i] = static_cast<std::int16_t>(state >> 16);
            if (leak) sweep->leakData[c][i] = static_cast<std::int16_t>(state >> 8);
          }
        }
        bytes += (leak ? 2.0 : 1.0) * kChannels * kPoints * 2.0;
        series->AddSweep(std::move(sweep));
      }
      data->AddSeries(std::move(series));
    }
    heldMb = bytes / (1024.0 * 1024.0);
    std::string error;
    data->SaveToPath(path, host, error);
    fileBytes = static_cast<double>(std::filesystem::file_size(path));
  }

  ~Shared() {
    std::filesystem::remove(path);
    std::filesystem::remove(copyPath);
    std::filesystem::remove(writePath);
    if (folder != "/tmp") std::filesystem::remove(folder);
  }
};

Shared& State() {
  static Shared shared;
  return shared;
}

// Each iteration times the format operation and, right next to it under the same load, the reference copy.
// The benchmark's own time is the format operation's; the counters give both rates, their ratio and the
// memory high-water mark.
void Report(benchmark::State& state, const Shared& shared, double seconds, double copySeconds) {
  const double bytes = shared.fileBytes * static_cast<double>(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["MB_per_s"] = bytes / seconds / 1e6;
  state.counters["copy_MB_per_s"] = bytes / copySeconds / 1e6;
  state.counters["vs_copy"] = copySeconds / seconds;
  state.counters["peak_rss_MB"] = PeakRssMb();
  state.counters["samples_held_MB"] = shared.heldMb;
  state.counters["file_MB"] = shared.fileBytes / (1024.0 * 1024.0);
}

// The format writer through the save's stream, without the final flush to disk.
void BM_WriteDataFile(benchmark::State& state) {
  Shared& shared = State();
  double seconds = 0.0;
  double copySeconds = 0.0;
  for (auto _ : state) {
    copySeconds += TimedCopy(state, shared.path, shared.copyPath, Durability::kPlain);
    PrepareTarget(shared.writePath);
    AtomicFileWriter file(shared.writePath);
    const double elapsed = Seconds([&] {
      BinaryWriter writer(file.Stream());
      if (!file.IsOpen() || !shared.data->WriteOnFile(writer, shared.host) || std::fflush(file.Stream()) != 0) {
        state.SkipWithError("write failed");
      }
    });
    file.Abandon();
    state.SetIterationTime(elapsed);
    seconds += elapsed;
  }
  Report(state, shared, seconds, copySeconds);
}

// The document's save: temporary file, flushed to disk, renamed over the target; against a copy that is
// flushed to disk as well.
void BM_SaveDataFile(benchmark::State& state) {
  Shared& shared = State();
  double seconds = 0.0;
  double copySeconds = 0.0;
  std::string error;
  for (auto _ : state) {
    copySeconds += TimedCopy(state, shared.path, shared.copyPath, Durability::kSynced);
    PrepareTarget(shared.writePath);
    const double elapsed = Seconds([&] {
      if (shared.data->SaveToPath(shared.writePath, shared.host, error) != DataFile::SaveResult::kSaved) {
        state.SkipWithError(error.c_str());
      }
    });
    state.SetIterationTime(elapsed);
    seconds += elapsed;
  }
  Report(state, shared, seconds, copySeconds);
  std::filesystem::remove(shared.writePath);
  // Reading is measured with nothing else held.
  shared.data.reset();
}

void BM_ReadDataFile(benchmark::State& state) {
  Shared& shared = State();
  double seconds = 0.0;
  double copySeconds = 0.0;
  for (auto _ : state) {
    copySeconds += TimedCopy(state, shared.path, shared.copyPath, Durability::kPlain);
    DataFile file;
    const double elapsed = Seconds([&] {
      int version = 0;
      if (file.LoadFromPath(shared.path, version, shared.host) != DataFile::LoadResult::kRead) {
        state.SkipWithError("read failed");
      }
    });
    benchmark::DoNotOptimize(file.series.get());
    state.SetIterationTime(elapsed);
    seconds += elapsed;
  }
  Report(state, shared, seconds, copySeconds);
}

}  // namespace

// Order matters: the writers while the data are held, the reader once they are freed.
BENCHMARK(BM_WriteDataFile)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SaveDataFile)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ReadDataFile)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();
