// Overhead of interface kind 6 over the bare simulation: samples per second of one whole sweep played
// through the AD/DA layer (start, worker thread, polling, conversion into interleaved ADC samples) against the
// same sweep computed by the simulator alone, for the example potassium model at 10 kHz, deterministic, with
// and without the Rs/Cm/leak circuit. One iteration is one 200 ms sweep: 20 ms at -80 mV, 160 ms at 0 mV,
// 20 ms back at -80 mV.
#include <benchmark/benchmark.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "FakeHost.h"
#include "acq/AcquisitionState.h"
#include "acq/AdDaInterface.h"
#include "acq/InterfaceConversions.h"
#include "data/QrSeries.h"
#include "model/MarkovSimulator.h"
#include "model/Model.h"
#include "model/ModelText.h"
#include "settings/SettingsRecord.h"
#include "simcell/SimulatedCellBackend.h"

namespace {

// Together these make the 200 ms sweep: 2000 samples of 0.1 ms. The step indices in CommandMv and
// the first segment's duration in Cell are written for this interval, so they have to change with
// it.
constexpr double kDtS = 1e-4;
constexpr int kSamples = 2000;

// The path is taken from this source file's own location, so the model is found whatever the
// working directory, as long as the source tree stays where it was compiled. A file that cannot be
// opened yields an empty list rather than an error here.
std::vector<std::string> ExamplePotassiumModel() {
  const std::string source = __FILE__;
  const std::string path = source.substr(0, source.rfind('/')) + "/../resources/examples/PotassiumChannel.txt";
  std::vector<std::string> lines;
  std::ifstream input(path);
  for (std::string line; std::getline(input, line);) lines.push_back(line);
  return lines;
}

std::vector<double> CommandMv() {
  std::vector<double> command(kSamples, -80.0);
  // At 0.1 ms per sample, index 200 is 20 ms and index 1800 is 180 ms, so the samples at 0 mV are
  // 200 to 1799.
  for (int i = 200; i < 1800; ++i) command[static_cast<std::size_t>(i)] = 0.0;
  return command;
}

// The lambdas given to the interface and the back-end capture this object and hand out its
// settings, so a Cell must stay where it was constructed. Members are built in declaration order:
// host and state come first because the later ones are constructed from them.
struct Cell {
  explicit Cell(bool circuit) {
    if (!ModelText::ApplyModelText(model, ExamplePotassiumModel()).success) throw std::runtime_error("example model");
    settings.modelNumberOfChannels = 1000;
    settings.modelIncludesRsCmLeak = circuit ? 1 : 0;
    adda.SetSettingsSource([this] { return &settings; });
    SimulatedCellBackend::Register(host, adda, simulator, state, [this] { return &settings; });
    adda.Initialize(static_cast<int>(InterfaceKind::MarkovModel));
    series.ScaleFactor[0] = 10.0 / 32768.0 / 1e9;
    series.ScaleFactor[1] = 10.0 / 32768.0 / 10.0;
    state.seriesTemplate = &series;
    state.holdingForInterface = -80.0;
    // 200 samples at 0.1 ms. A fifth of it is the 0.004 s that SimulatorAlone passes to
    // PrepareSweep, so changing one means changing the other.
    state.firstSegmentDuration = 0.02;
  }

  FakeHost host;
  AcquisitionState state;
  SettingsRecord settings;
  QrSeries series;
  Model model{host};
  MarkovSimulator simulator{model, host};
  AdDaInterface adda{host, state.clippingDetected};
};

void ThroughKindSix(benchmark::State& run, bool circuit, int channels) {
  Cell cell(circuit);
  const double countsPerMv = DacCountsPerMillivolt(cell.adda, cell.settings);
  std::vector<std::int32_t> stimulus;
  // The cast drops the fraction towards zero, so a command can be off by just under one DAC count.
  for (double mv : CommandMv()) stimulus.push_back(static_cast<std::int32_t>(mv * countsPerMv));
  std::vector<std::int32_t> scratch(stimulus.size());
  // Room for every channel of every sample: 4 channels need 8000 values. The buffers are allocated
  // once, outside the timed loop.
  std::vector<std::int16_t> output(stimulus.size() * static_cast<std::size_t>(channels));
  const std::vector<std::int16_t> inputs(static_cast<std::size_t>(channels), 0);
  for (auto _ : run) {
    if (!cell.adda.StimAndSampleSeveralChannels(channels, inputs, 0, kSamples, kDtS, output,
                                                std::span<const std::int32_t>(stimulus),
                                                std::span<std::int32_t>(scratch))) {
      run.SkipWithError("sweep not started");
      return;
    }
    // Polled without pause, as the pulsed-series thread polls short sweeps: the worst case for the worker.
    std::int32_t available = 0;
    while (cell.adda.ScanProgress(available)) std::this_thread::yield();
    benchmark::DoNotOptimize(output.data());
  }
  // Samples are counted per time point, not per channel, so the 1- and 4-channel results compare
  // directly.
  run.SetItemsProcessed(run.iterations() * kSamples);
  // Each iteration adds 0.2 s of simulated time, divided by the elapsed time: 50 sweeps in 2 s
  // give a factor of 5.
  run.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(run.iterations()) * kSamples * kDtS, benchmark::Counter::kIsRate);
}

void SimulatorAlone(benchmark::State& run, bool circuit) {
  Cell cell(circuit);
  const std::vector<double> command = CommandMv();
  // Set by hand to match what Cell puts in its settings record; both paths must simulate the same
  // cell for the difference to be overhead.
  MarkovSimulator::SweepSettings settings;
  settings.channelCount = 1000;
  settings.includeCircuit = circuit;
  for (auto _ : run) {
    // The equilibration kind 6 uses: a fifth of the first segment.
    if (!cell.simulator.PrepareSweep(command.data(), kSamples, kDtS, -80.0, 0.004, settings)) {
      run.SkipWithError("sweep not prepared");
      return;
    }
    // Preparation is timed along with the samples.
    for (int i = 0; i < kSamples; ++i) benchmark::DoNotOptimize(cell.simulator.ComputeSample(i));
  }
  run.SetItemsProcessed(run.iterations() * kSamples);
  run.counters["x_real_time"] =
      benchmark::Counter(static_cast<double>(run.iterations()) * kSamples * kDtS, benchmark::Counter::kIsRate);
}

void BM_KindSixSweep_Plain_1Channel(benchmark::State& run) { ThroughKindSix(run, false, 1); }
void BM_KindSixSweep_Plain_4Channels(benchmark::State& run) { ThroughKindSix(run, false, 4); }
void BM_SimulatorSweep_Plain(benchmark::State& run) { SimulatorAlone(run, false); }
void BM_KindSixSweep_Circuit_4Channels(benchmark::State& run) { ThroughKindSix(run, true, 4); }
void BM_SimulatorSweep_Circuit(benchmark::State& run) { SimulatorAlone(run, true); }

}  // namespace

// Wall-clock time is needed because the sweep runs on a worker thread, whose work the main
// thread's CPU time would leave out.
BENCHMARK(BM_KindSixSweep_Plain_1Channel)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KindSixSweep_Plain_4Channels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimulatorSweep_Plain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_KindSixSweep_Circuit_4Channels)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SimulatorSweep_Circuit)->Unit(benchmark::kMillisecond)->UseRealTime();
