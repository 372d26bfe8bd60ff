// Evaluation of compiled rate formulas next to the same expressions written directly in C++.
// Each benchmark alternates batches of the two, so both see the same machine load; the counters give
// nanoseconds per evaluation of each and their ratio (formula / native).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <string>

#include "FakeHost.h"
#include "model/Formula.h"
#include "model/Model.h"

namespace {

constexpr int kVoltages = 64;
// One batch is 64 full passes over the 64 voltages (64 * 64 = 4096), so each voltage weighs
// equally in both timings.
constexpr int kBatch = 4096;

// Built once and shared by the benchmarks here. host has to stay declared before model, because
// model is constructed from it.
struct Fixture {
  FakeHost host;
  Model model{host};
  std::array<double, kVoltages> voltages{};

  Fixture() {
    const double parameters[] = {200.0, 30.0, 150.0, -35.0, 7.0, 0.01, -55.0, 10.0};
    for (std::size_t i = 0; i < std::size(parameters); ++i) model.Parameters()[i] = parameters[i];
    // Runs from -120 mV in 2.5 mV steps up to +37.5 mV at index 63.
    for (int i = 0; i < kVoltages; ++i) voltages[static_cast<std::size_t>(i)] = -120.0 + 2.5 * i;
    // As the first function added it is the FUNC[0] that BM_UserFunction calls, with X standing
    // for the argument.
    model.AddFunction("EXP(X/A[1])");
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

template <typename Native>
void RunPair(benchmark::State& state, const std::string& text, Native native) {
  using Clock = std::chrono::steady_clock;
  Fixture& fixture = Shared();
  Formula formula(text);
  if (!formula.Compile(fixture.host)) {
    state.SkipWithError("formula does not parse");
    return;
  }
  const double* a = fixture.model.Parameters().data();
  // Lets the pointer escape, so the compiler has to load the parameters from memory instead of
  // folding their values into the native expression.
  benchmark::DoNotOptimize(a);
  // Built once outside the timing; only x changes between evaluations, and storing it counts as
  // formula time.
  EvaluationContext context = fixture.model.FormulaContext(0.0);
  const double* voltages = fixture.voltages.data();

  Clock::duration nativeTime{};
  Clock::duration formulaTime{};
  std::int64_t evaluations = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    for (int i = 0; i < kBatch; ++i) benchmark::DoNotOptimize(native(a, voltages[i % kVoltages]));
    // This reading ends the native batch and starts the formula batch, so no time falls between
    // the two.
    const auto middle = Clock::now();
    for (int i = 0; i < kBatch; ++i) {
      context.x = voltages[i % kVoltages];
      benchmark::DoNotOptimize(formula.Evaluate(context));
    }
    const auto end = Clock::now();
    nativeTime += middle - start;
    formulaTime += end - middle;
    evaluations += kBatch;
  }
  const double nativeNs = std::chrono::duration<double, std::nano>(nativeTime).count() / evaluations;
  const double formulaNs = std::chrono::duration<double, std::nano>(formulaTime).count() / evaluations;
  state.counters["native_ns"] = nativeNs;
  state.counters["formula_ns"] = formulaNs;
  state.counters["ratio"] = formulaNs / nativeNs;
  // Doubled because the benchmark's own time covers both batches, while evaluations counts one
  // side only.
  state.SetItemsProcessed(2 * evaluations);
}

void BM_Exponential(benchmark::State& state) {
  RunPair(state, "A[0]*EXP(V/A[1])", [](const double* a, double v) { return a[0] * std::exp(v / a[1]); });
}

void BM_Boltzmann(benchmark::State& state) {
  RunPair(state, "A[2]/(1+EXP(-(V-A[3])/A[4]))",
          [](const double* a, double v) { return a[2] / (1.0 + std::exp(-(v - a[3]) / a[4])); });
}

void BM_AlphaN(benchmark::State& state) {
  RunPair(state, "A[5]*(V-A[6])/(1-EXP(-(V-A[6])/A[7]))",
          [](const double* a, double v) { return a[5] * (v - a[6]) / (1.0 - std::exp(-(v - a[6]) / a[7])); });
}

void BM_UserFunction(benchmark::State& state) {
  // The native side is the one of BM_Exponential, so the difference between the two formula_ns
  // values is the cost of going through FUNC[0].
  RunPair(state, "A[0]*FUNC[0](V)", [](const double* a, double v) { return a[0] * std::exp(v / a[1]); });
}

BENCHMARK(BM_Exponential);
BENCHMARK(BM_Boltzmann);
BENCHMARK(BM_AlphaN);
BENCHMARK(BM_UserFunction);

}  // namespace
