/*
 * Runs each model twice over the same 13 voltage steps, once on the fast path and once on the
 * reference path, and compares current, voltage and membrane current at every sample. A failure
 * while loading the model or preparing a sweep gives an empty family, which the test catches by
 * its sweep count before it indexes anything. The cases vary the model, the circuit, the
 * stochastic mode and the fast activation rates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "SimulatedCellRig.h"
#include "model/MarkovSimulator.h"
#include "model/Model.h"
#include "model/ModelText.h"

// The simulator's fast way of computing a sweep against its plain way (every formula by itself, every step
// stage by stage), sample by sample, on the example models and the IV family of the example protocols.
namespace {

// At 0.1 ms a sample, the 800 samples of a command last 80 ms and index 200 lies at 20 ms.
constexpr double kDtS = 1e-4;
// The example settings' gains: 0.5 mV/pA and 10 Vm on a 10 V, 16-bit converter.
constexpr double kPaPerCount = 10.0 / 32768.0 / 0.5e9 * 1e12;
// One count is about 0.61 pA for the current gain above and about 0.031 mV here.
constexpr double kMvPerCount = 10.0 / 32768.0 / 10.0 * 1e3;

struct Case {
  const char* name;
  const char* modelFile;
  bool circuit;
  bool stochastic;
  bool fastActivation;  // the sodium model's activation rows in fast equilibrium
};

// Indexed by step, then by sample; left empty when the run could not be made.
struct Family {
  std::vector<std::vector<MarkovSimulator::SampleOutputs>> sweeps;
};

// 20 ms at -80 mV, 40 ms at -80 + 10 k mV, 20 ms at -80 mV, for k = 0 ... 12.
std::vector<double> IvCommand(int k) {
  std::vector<double> command(800, -80.0);
  for (int i = 200; i < 600; ++i) command[static_cast<std::size_t>(i)] = -80.0 + 10.0 * k;
  return command;
}

Family RunFamily(const Case& c, bool reference) {
  // Host, model and simulator are built anew for each call, so the two runs of a case share no
  // state. The stochastic cases can agree sample by sample only if both paths draw the same random
  // numbers in the same order.
  FakeHost host;
  Model model(host);
  Family family;
  if (!ModelText::ApplyModelText(model, ExampleLines(c.modelFile)).success) return family;
  if (c.fastActivation) {
    // Each rate keeps its formula text and only has its flags set, so this case runs the same
    // kinetics as the plain sodium case apart from the equilibrium treatment.
    for (const auto& [from, to] :
         {std::pair{0, 1}, std::pair{1, 2}, std::pair{2, 3}, std::pair{4, 5}, std::pair{5, 6}, std::pair{6, 7}})
      model.SetRate(from, to, model.GetRate(from, to)->text, true, true);
  }
  MarkovSimulator simulator(model, host);
  simulator.UseReferencePath(reference);
  MarkovSimulator::SweepSettings settings;
  settings.channelCount = 1000;
  settings.includeCircuit = c.circuit;
  settings.stochastic = c.stochastic;
  for (int k = 0; k < 13; ++k) {
    // The simulator is handed a bare pointer to these samples, so the vector is kept alive until
    // the last ComputeSample of the sweep.
    const std::vector<double> command = IvCommand(k);
    if (!simulator.PrepareSweep(command.data(), static_cast<int>(command.size()), kDtS, -80.0, 0.004, settings))
      return Family{};
    std::vector<MarkovSimulator::SampleOutputs>& sweep = family.sweeps.emplace_back();
    for (int i = 0; i < static_cast<int>(command.size()); ++i) sweep.push_back(simulator.ComputeSample(i));
  }
  return family;
}

// Within 1e-6 of the largest magnitude of the signal in the sweep, and within one count at the example gains.
void ExpectClose(const std::vector<double>& fast, const std::vector<double>& plain, double unitsPerCount,
                 const std::string& what) {
  // The tolerance scales with the plain signal's peak. If that signal is zero throughout, the fast
  // one must be exactly zero too.
  double scale = 0.0;
  for (const double value : plain) scale = std::max(scale, std::fabs(value));
  int reported = 0;
  for (std::size_t i = 0; i < plain.size() && reported < 5; ++i) {
    // Truncated counts may differ by one because two nearly equal values can fall on either side
    // of a count boundary: 0.6103 pA gives 0 and 0.6104 pA gives 1. A NaN fails the comparison and
    // is reported.
    const bool close = std::fabs(fast[i] - plain[i]) <= 1e-6 * scale &&
                       std::fabs(std::trunc(fast[i] / unitsPerCount) - std::trunc(plain[i] / unitsPerCount)) <= 1.0;
    if (!close) ++reported;
    EXPECT_TRUE(close) << what << " sample " << i << ": " << fast[i] << " against " << plain[i];
  }
}

class SimulationPaths : public ::testing::TestWithParam<Case> {};

TEST_P(SimulationPaths, FastPathGivesThePlainPathsSamples) {
  const Case& c = GetParam();
  const Family fast = RunFamily(c, false);
  const Family plain = RunFamily(c, true);
  ASSERT_EQ(fast.sweeps.size(), 13u);
  ASSERT_EQ(plain.sweeps.size(), 13u);
  for (std::size_t s = 0; s < plain.sweeps.size(); ++s) {
    // The member pointer selects which output is drawn from the samples, so one lambda serves all
    // three signals.
    const auto signal = [](const std::vector<MarkovSimulator::SampleOutputs>& sweep, auto member) {
      std::vector<double> values;
      for (const MarkovSimulator::SampleOutputs& sample : sweep) values.push_back(sample.*member);
      return values;
    };
    const std::string sweep = std::string(c.name) + " sweep " + std::to_string(s + 1);
    ExpectClose(signal(fast.sweeps[s], &MarkovSimulator::SampleOutputs::currentPa),
                signal(plain.sweeps[s], &MarkovSimulator::SampleOutputs::currentPa), kPaPerCount, sweep + " current");
    ExpectClose(signal(fast.sweeps[s], &MarkovSimulator::SampleOutputs::voltageMv),
                signal(plain.sweeps[s], &MarkovSimulator::SampleOutputs::voltageMv), kMvPerCount, sweep + " voltage");
    ExpectClose(signal(fast.sweeps[s], &MarkovSimulator::SampleOutputs::membraneCurrentPa),
                signal(plain.sweeps[s], &MarkovSimulator::SampleOutputs::membraneCurrentPa), kPaPerCount,
                sweep + " membrane current");
  }
}

// GoogleTest builds the test names from Case::name, so a new case needs a unique name made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(ExampleModels, SimulationPaths,
                         ::testing::Values(Case{"PotassiumPlain", "PotassiumChannel.txt", false, false, false},
                                           Case{"PotassiumCircuit", "PotassiumChannel.txt", true, false, false},
                                           Case{"PotassiumStochastic", "PotassiumChannel.txt", false, true, false},
                                           Case{"PotassiumStochasticCircuit", "PotassiumChannel.txt", true, true,
                                                false},
                                           Case{"SodiumCircuit", "SodiumChannel.txt", true, false, false},
                                           Case{"SodiumFastActivationCircuit", "SodiumChannel.txt", true, false, true}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
