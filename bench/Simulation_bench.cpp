// Speed of the simulated cell: simulated samples per second (and the factor over real time) for the
// deterministic integration with and without the Rs/Cm/leak circuit, and channel-steps per second for the
// stochastic simulation, for a potassium channel with four closed states and a sodium channel with
// inactivation, at 10 kHz and 50 kHz sampling. One iteration is one 100 ms sweep: 10 ms at -80 mV, 50 ms at
// 0 mV, 40 ms back at -80 mV.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "FakeHost.h"
#include "model/MarkovSimulator.h"
#include "model/Model.h"

namespace {

State MakeState(const std::string& label, const std::string& current) {
  State state;
  state.label = label;
  state.current = Formula(current);
  return state;
}

// C0 - C1 - C2 - C3 - O: four independent gates, opening alpha = A[0] exp(V/A[1]), closing
// beta = A[2] exp(-V/A[3]) (1/s); 20 pS open channel reversing at -90 mV.
void BuildPotassium(Model& model) {
  model.Parameters()[0] = 300.0;
  model.Parameters()[1] = 30.0;
  model.Parameters()[2] = 100.0;
  model.Parameters()[3] = 40.0;
  model.AddVariable("A[0]*EXP(V/A[1])");
  model.AddVariable("A[2]*EXP(-V/A[3])");
  for (int i = 0; i < 4; ++i) model.AddState(MakeState("C" + std::to_string(i), "0"));
  model.AddState(MakeState("O", "0.02*(V+90)"));
  for (int i = 0; i < 4; ++i) {
    model.SetRate(i, i + 1, std::to_string(4 - i) + "*W[0]", false, true);
    model.SetRate(i + 1, i, std::to_string(i + 1) + "*W[1]", false, true);
  }
}

// C3 - C2 - C1 - O with inactivation from O and C1 into I and recovery from I; 15 pS reversing at +50 mV.
void BuildSodium(Model& model) {
  model.Parameters()[0] = 2000.0;  // activation
  model.Parameters()[1] = 18.0;
  model.Parameters()[2] = 400.0;  // deactivation
  model.Parameters()[3] = 20.0;
  model.AddVariable("A[0]*EXP((V+40)/A[1])");
  model.AddVariable("A[2]*EXP(-(V+40)/A[3])");
  for (const char* label : {"C3", "C2", "C1"}) model.AddState(MakeState(label, "0"));
  model.AddState(MakeState("O", "0.015*(V-50)"));
  model.AddState(MakeState("I", "0"));
  model.SetRate(0, 1, "3*W[0]", false, true);
  model.SetRate(1, 2, "2*W[0]", false, true);
  model.SetRate(2, 3, "W[0]", false, true);
  model.SetRate(3, 2, "3*W[1]", false, true);
  model.SetRate(2, 1, "2*W[1]", false, true);
  model.SetRate(1, 0, "W[1]", false, true);
  model.SetRate(3, 4, "2500", false, true);
  model.SetRate(2, 4, "150", false, true);
  model.SetRate(4, 2, "8*EXP(-(V+70)/12)", false, true);
}

enum class Channel { Potassium, Sodium };
enum class Mode { Deterministic, DeterministicCircuit, Stochastic, StochasticCircuit };

void RunSweeps(benchmark::State& state, Channel channel, Mode mode) {
  const double rateHz = static_cast<double>(state.range(0));
  const int channels = static_cast<int>(state.range(1));
  FakeHost host;
  Model model(host);
  if (channel == Channel::Potassium)
    BuildPotassium(model);
  else
    BuildSodium(model);
  MarkovSimulator simulator(model, host);

  const double dt = 1.0 / rateHz;
  const int samples = static_cast<int>(0.1 * rateHz);
  std::vector<double> stimulus(static_cast<std::size_t>(samples), -80.0);
  for (int i = samples / 10; i < samples * 6 / 10; ++i) stimulus[static_cast<std::size_t>(i)] = 0.0;

  MarkovSimulator::SweepSettings settings;
  settings.channelCount = channels;
  settings.includeCircuit = mode == Mode::DeterministicCircuit || mode == Mode::StochasticCircuit;
  settings.stochastic = mode == Mode::Stochastic || mode == Mode::StochasticCircuit;
  settings.leakText = "0.001*(V+70)";

  double sink = 0.0;
  for (auto _ : state) {
    if (!simulator.PrepareSweep(stimulus.data(), samples, dt, -80.0, 0.02, settings)) {
      state.SkipWithError("sweep not prepared");
      return;
    }
    for (int i = 0; i < samples; ++i) sink += simulator.ComputeSample(i).currentPa;
  }
  benchmark::DoNotOptimize(sink);
  const double total = static_cast<double>(state.iterations()) * samples;
  state.counters["samples/s"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
  state.counters["x_realtime"] = benchmark::Counter(total / rateHz, benchmark::Counter::kIsRate);
  if (settings.stochastic)
    state.counters["channel_steps/s"] = benchmark::Counter(total * channels, benchmark::Counter::kIsRate);
}

void Rates(benchmark::internal::Benchmark* b, int channels) {
  b->Args({10000, channels})->Args({50000, channels})->Unit(benchmark::kMillisecond);
}

void Deterministic(benchmark::internal::Benchmark* b) { Rates(b, 1000); }
void Stochastic(benchmark::internal::Benchmark* b) { Rates(b, 1000); }

}  // namespace

BENCHMARK_CAPTURE(RunSweeps, PotassiumDeterministic, Channel::Potassium, Mode::Deterministic)->Apply(Deterministic);
BENCHMARK_CAPTURE(RunSweeps, PotassiumDeterministicCircuit, Channel::Potassium, Mode::DeterministicCircuit)
    ->Apply(Deterministic);
BENCHMARK_CAPTURE(RunSweeps, PotassiumStochastic, Channel::Potassium, Mode::Stochastic)->Apply(Stochastic);
BENCHMARK_CAPTURE(RunSweeps, PotassiumStochasticCircuit, Channel::Potassium, Mode::StochasticCircuit)
    ->Apply(Stochastic);
BENCHMARK_CAPTURE(RunSweeps, SodiumDeterministic, Channel::Sodium, Mode::Deterministic)->Apply(Deterministic);
BENCHMARK_CAPTURE(RunSweeps, SodiumDeterministicCircuit, Channel::Sodium, Mode::DeterministicCircuit)
    ->Apply(Deterministic);
BENCHMARK_CAPTURE(RunSweeps, SodiumStochastic, Channel::Sodium, Mode::Stochastic)->Apply(Stochastic);
BENCHMARK_CAPTURE(RunSweeps, SodiumStochasticCircuit, Channel::Sodium, Mode::StochasticCircuit)->Apply(Stochastic);
