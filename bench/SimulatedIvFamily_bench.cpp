// Speed of the simulated cell on the potassium example's IV family, as a user runs it: 13 sweeps of 80 ms at
// 10 kHz from the example files (1000 channels, Rs 2 MOhm, Cm 10 pF, tolerance 1e-7), with and without the
// Rs/Cm/leak circuit. Counted in sweeps per second and as a factor over real time.
//
// - Computation: the simulator alone, every sweep prepared (steady state at the holding potential,
//   equilibration) and computed sample by sample, with the command voltages kind 6 would get. Also the same
//   family stochastic, and with a model whose activation steps are fast-equilibrium clusters. Allocations
//   made while the samples are computed are counted (allocs/sweep: none may happen per step or per
//   right-hand side), and apart those of each sweep's preparation.
// - Tool: `quarbel-tool simulate --no-wait` end to end, one process per family (reading the files, the
//   pulsed series through the AD/DA layer and kind 6, storing, writing the data file). Its overhead per sweep
//   is the difference to the computation of the same family measured in the same run, with and without the
//   bare start and end of the process (`quarbel-tool --help`).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "acq/AcquisitionState.h"
#include "acq/AdDaInterface.h"
#include "acq/InterfaceConversions.h"
#include "model/MarkovSimulator.h"
#include "model/Model.h"
#include "model/ModelText.h"
#include "settings/SettingsRecord.h"
#include "simcell/SampleConversion.h"
#include "simcell/SimulatedCellBackend.h"
#include "stim/QrStimulation.h"
#include "stim/StimulusFile.h"

extern char** environ;

namespace {

std::atomic<long long> allocations{0};

// Out of line, so that the compiler does not pair the replaced operator new with the free below.
[[gnu::noinline]] void Release(void* memory) { std::free(memory); }

}  // namespace

// Every allocation counts, the C library's too (ALGLIB allocates with malloc): the C library's own entry
// points do the work. Under AddressSanitizer, which replaces malloc itself, only operator new is counted.
#if defined(__SANITIZE_ADDRESS__)
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
#else
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);

void* malloc(std::size_t size) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, size);
}
void* realloc(void* memory, std::size_t size) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(memory, size);
}
}

void* operator new(std::size_t size) {
  if (void* memory = malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}
#endif
void operator delete(void* memory) noexcept { Release(memory); }
void operator delete(void* memory, std::size_t) noexcept { Release(memory); }

namespace {

constexpr double kHoldingMv = -80.0;

std::string ExampleFile(const std::string& name) { return std::string(QUARBEL_RESOURCES_DIR) + "/examples/" + name; }

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) throw std::runtime_error("cannot open " + path);
  std::string line;
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line.push_back(static_cast<char>(c));
    }
  }
  if (!line.empty()) lines.push_back(line);
  std::fclose(file);
  return lines;
}

enum class Variant { Deterministic, DeterministicCircuit, Stochastic, StochasticCircuit, FastClustersCircuit };

// The IV family ready to be computed: model, settings and the command voltage of every sweep.
class IvFamily {
 public:
  explicit IvFamily(Variant variant) {
    const bool sodium = variant == Variant::FastClustersCircuit;
    if (!ModelText::ApplyModelText(model_, Lines(ExampleFile(sodium ? "SodiumChannel.txt" : "PotassiumChannel.txt")))
             .success)
      throw std::runtime_error("example model");
    // Activation much faster than inactivation: the rows C3 ... O and I3 ... I0 each in fast equilibrium.
    if (sodium) {
      for (const auto& [from, to] :
           {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 3}, std::pair{4, 5}, std::pair{5, 6}, std::pair{6, 7}}) {
        const auto rate = model_.GetRate(from, to);
        if (!rate || !model_.SetRate(from, to, rate->text, true, true)) throw std::runtime_error("fast rate");
      }
    }
    ReadSettings();
    settings_.modelIncludesRsCmLeak = variant == Variant::Deterministic || variant == Variant::Stochastic ? 0 : 1;
    settings_.modelStochastic = variant == Variant::Stochastic || variant == Variant::StochasticCircuit ? 1 : 0;
    sweep_ = SimulatedCellBackend::SweepSettingsFrom(settings_);
    BuildCommands();
  }

  int Sweeps() const { return static_cast<int>(commands_.size()); }
  int SamplesPerSweep() const { return points_; }
  double SweepDurationS() const { return static_cast<double>(points_) * dtS_; }
  const SettingsRecord& Settings() const { return settings_; }
  Model& GetModel() { return model_; }

  // The whole family; false when a sweep could not be prepared. Adds the allocations made while the samples
  // were computed, and those of the preparations (the leak formula is compiled, the vectors take their size).
  bool Run(long long& sampleAllocations, double& sink, long long* preparationAllocations = nullptr,
           long long* evaluations = nullptr) {
    for (const std::vector<double>& command : commands_) {
      const long long start = allocations.load(std::memory_order_relaxed);
      if (!simulator_.PrepareSweep(command.data(), points_, dtS_, kHoldingMv, equilibrationS_, sweep_)) return false;
      const long long before = allocations.load(std::memory_order_relaxed);
      if (preparationAllocations) *preparationAllocations += before - start;
      for (int i = 0; i < points_; ++i) {
        sink += simulator_.ComputeSample(i).currentPa;
        if (evaluations) *evaluations += simulator_.Integration().LastStatistics().evaluations;
      }
      sampleAllocations += allocations.load(std::memory_order_relaxed) - before;
    }
    return true;
  }

 private:
  void ReadSettings() {
    const std::string path = ExampleFile("SimulatedCell.set");
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    const bool read = stream != nullptr && settings_.ReadFromFile(stream, path, host_);
    if (stream != nullptr) std::fclose(stream);
    if (!read) throw std::runtime_error("example settings");
  }

  // As kind 6 gets them: the DAC template of every sweep in counts, back in mV, smoothed as the settings say.
  void BuildCommands() {
    const auto list = ReadStimulusFile(ExampleFile("ExampleProtocols.stm"), host_);
    const int index = FindByName(list.get(), "IV");
    if (index < 0) throw std::runtime_error("IV sequence");
    const QrStimulation& iv = *ListItemAt(list, index);
    AcquisitionState state;
    AdDaInterface adda(host_, state.clippingDetected);
    adda.SetSettingsSource([this] { return &settings_; });
    SimulatedCellBackend::Register(host_, adda, simulator_, state, [this] { return &settings_; });
    adda.Initialize(static_cast<int>(InterfaceKind::MarkovModel));
    const double countsPerMv = DacCountsPerMillivolt(adda, settings_);
    adda.Close();

    dtS_ = iv.sampleIntervalMs / 1000.0;
    equilibrationS_ = std::max(iv.SegmentAt(0)->Time(1, iv.sampleIntervalMs, host_) / 1000.0 / 5.0, 2.0 * dtS_);
    for (int k = 1; k <= iv.numberOfSweeps; ++k) {
      const auto points = iv.NumberOfPoints(k, host_);
      if (!points) throw std::runtime_error("IV points");
      points_ = *points;
      std::vector<std::int32_t> counts(static_cast<std::size_t>(points_));
      if (!iv.MakeTemplate(k, false, false, kHoldingMv, countsPerMv, std::as_writable_bytes(std::span(counts)), 4,
                           host_))
        throw std::runtime_error("IV template");
      std::vector<double> command(counts.size());
      for (std::size_t i = 0; i < counts.size(); ++i) command[i] = counts[i] / countsPerMv;
      SmoothStimulus(command, settings_.modelStimulusFilterTauUs, dtS_);
      commands_.push_back(std::move(command));
    }
  }

  FakeHost host_;
  SettingsRecord settings_;
  Model model_{host_};
  MarkovSimulator simulator_{model_, host_};
  MarkovSimulator::SweepSettings sweep_;
  std::vector<std::vector<double>> commands_;
  int points_ = 0;
  double dtS_ = 1e-4;
  double equilibrationS_ = 0.0;
};

void SetFamilyCounters(benchmark::State& run, const IvFamily& family, double families) {
  const double sweeps = families * family.Sweeps();
  run.counters["sweeps/s"] = benchmark::Counter(sweeps, benchmark::Counter::kIsRate);
  run.counters["x_real_time"] = benchmark::Counter(sweeps * family.SweepDurationS(), benchmark::Counter::kIsRate);
}

void Computation(benchmark::State& run, Variant variant) {
  IvFamily family(variant);
  long long sampleAllocations = 0;
  long long preparationAllocations = 0;
  long long evaluations = 0;
  double sink = 0.0;
  for (auto _ : run) {
    if (!family.Run(sampleAllocations, sink, &preparationAllocations, &evaluations)) {
      run.SkipWithError("sweep not prepared");
      return;
    }
  }
  benchmark::DoNotOptimize(sink);
  SetFamilyCounters(run, family, static_cast<double>(run.iterations()));
  const double sweeps = static_cast<double>(run.iterations() * family.Sweeps());
  run.counters["allocs/sweep"] = static_cast<double>(sampleAllocations) / sweeps;
  run.counters["prepare_allocs/sweep"] = static_cast<double>(preparationAllocations) / sweeps;
  // Right-hand sides (or kept linear steps) per sample: what the integration costs apart from each one's price.
  run.counters["evaluations/sample"] = static_cast<double>(evaluations) / (sweeps * family.SamplesPerSweep());
}

// A scratch folder with the settings files the tool reads, removed at the end.
class ToolFolder {
 public:
  explicit ToolFolder(const IvFamily& family) {
    char pattern[] = "/tmp/quarbel-ivfamily-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("scratch folder");
    folder_ = pattern;
    settingsPath_ = folder_ + "/settings.set";
    std::FILE* stream = std::fopen(settingsPath_.c_str(), "wb");
    // The simulated cell's converters span 10 V.
    const bool written = stream != nullptr && family.Settings().WriteToFile(stream, 10.0, 10.0);
    if (stream != nullptr && std::fclose(stream) != 0) throw std::runtime_error("settings file");
    if (!written) throw std::runtime_error("settings file");
  }
  ~ToolFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  ToolFolder(const ToolFolder&) = delete;
  ToolFolder& operator=(const ToolFolder&) = delete;

  // Exit status 0 of one run of the tool on the IV family.
  bool RunTool() const {
    const std::string output = folder_ + "/iv.dat";
    return Run({QUARBEL_TOOL_PATH, "simulate", "--model", ExampleFile("PotassiumChannel.txt"), "--stim",
                ExampleFile("ExampleProtocols.stm"), "--sequence", "IV", "--settings", settingsPath_, "--no-wait", "-o",
                output});
  }
  // The process alone: started, its libraries loaded, ended.
  bool RunBareTool() const { return Run({QUARBEL_TOOL_PATH, "--help"}); }

 private:
  static bool Run(std::vector<std::string> arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::string folder_;
  std::string settingsPath_;
};

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Tool(benchmark::State& run, Variant variant) {
  IvFamily family(variant);
  const ToolFolder folder(family);
  long long sampleAllocations = 0;
  double sink = 0.0;
  double toolS = 0.0;
  double computationS = 0.0;
  double bareS = 0.0;
  for (auto _ : run) {
    auto start = std::chrono::steady_clock::now();
    if (!folder.RunBareTool()) {
      run.SkipWithError("quarbel-tool --help failed");
      return;
    }
    bareS += SecondsSince(start);
    start = std::chrono::steady_clock::now();
    if (!folder.RunTool()) {
      run.SkipWithError("quarbel-tool simulate failed");
      return;
    }
    const double elapsed = SecondsSince(start);
    run.SetIterationTime(elapsed);
    toolS += elapsed;
    start = std::chrono::steady_clock::now();
    if (!family.Run(sampleAllocations, sink)) {
      run.SkipWithError("sweep not prepared");
      return;
    }
    computationS += SecondsSince(start);
  }
  benchmark::DoNotOptimize(sink);
  SetFamilyCounters(run, family, static_cast<double>(run.iterations()));
  const double sweeps = static_cast<double>(run.iterations() * family.Sweeps());
  run.counters["overhead_ms/sweep"] = (toolS - computationS) / sweeps * 1e3;
  // Less the start and end of the process, which a series in the application does not pay.
  run.counters["series_overhead_ms/sweep"] = (toolS - computationS - bareS) / sweeps * 1e3;
}

}  // namespace

BENCHMARK_CAPTURE(Computation, Plain, Variant::Deterministic)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Computation, Circuit, Variant::DeterministicCircuit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Computation, StochasticPlain, Variant::Stochastic)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Computation, StochasticCircuit, Variant::StochasticCircuit)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Computation, FastClustersCircuit, Variant::FastClustersCircuit)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Tool, Plain, Variant::Deterministic)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(Tool, Circuit, Variant::DeterministicCircuit)->Unit(benchmark::kMillisecond)->UseManualTime();
