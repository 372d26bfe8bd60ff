#include "model/MarkovSimulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <vector>

#include "FakeHost.h"
#include "KineticSchemes.h"
#include "model/Model.h"

namespace {

struct SimulatorTest : ::testing::Test {
  FakeHost host;
  Model model{host};
  MarkovSimulator simulator{model, host};

  // Holding at -80 mV for `before` samples, then a step to `step` mV.
  static std::vector<double> StepStimulus(int samples, int before, double step) {
    std::vector<double> stimulus(samples, -80.0);
    for (int i = before; i < samples; ++i) stimulus[i] = step;
    return stimulus;
  }

  std::vector<MarkovSimulator::SampleOutputs> Run(const std::vector<double>& stimulus, double dt,
                                                  const MarkovSimulator::SweepSettings& settings) {
    std::vector<MarkovSimulator::SampleOutputs> outputs;
    EXPECT_TRUE(
        simulator.PrepareSweep(stimulus.data(), static_cast<int>(stimulus.size()), dt, -80.0, 5 * dt, settings));
    for (int i = 0; i < static_cast<int>(stimulus.size()); ++i) outputs.push_back(simulator.ComputeSample(i));
    return outputs;
  }
};

TEST_F(SimulatorTest, DeterministicSweepStartsAtTheHoldingSteadyStateAndScalesWithN) {
  KineticSchemes::BuildVoltageGatedTwoState(model, 200.0, 100.0, 1.0, 1.0);
  MarkovSimulator::SweepSettings settings;
  settings.includeCircuit = false;
  settings.channelCount = 10;
  // The stimulus already differs from the holding potential at sample 0.
  const std::vector<double> stimulus = StepStimulus(50, 0, 0.0);
  const auto outputs = Run(stimulus, 1e-3, settings);
  const double a = 200.0 * std::exp(-80.0 / 25), b = 100.0 * std::exp(80.0 / 25);
  EXPECT_NEAR(outputs[0].currentPa, -10.0 * a / (a + b), 1e-12);
  EXPECT_EQ(outputs[0].voltageMv, 0.0);
  const double a0 = 200.0, b0 = 100.0;
  EXPECT_NEAR(outputs[49].currentPa, -10.0 * a0 / (a0 + b0), 1e-3);
  for (const auto& sample : outputs) EXPECT_EQ(sample.membraneCurrentPa, sample.currentPa);
}

TEST_F(SimulatorTest, OneClusterStaysAtOneAndCarriesTheClusterCurrent) {
  KineticSchemes::BuildVoltageGatedTwoState(model, 200.0, 100.0, 1.0, 1.0);
  model.SetRate(0, 1, "A[0]*EXP(A[3]*V/25)", true, true);
  MarkovSimulator::SweepSettings settings;
  settings.includeCircuit = false;
  std::vector<double> stimulus;
  for (int i = 0; i < 20; ++i) stimulus.push_back(-80.0 + 8.0 * i);
  const auto outputs = Run(stimulus, 1e-4, settings);
  ASSERT_EQ(simulator.IntegratedVector().size(), 1u);
  EXPECT_EQ(simulator.IntegratedVector()[0], 1.0);
  for (int i = 1; i < 20; ++i) {
    const double v = stimulus[i];
    const double a = 200.0 * std::exp(v / 25), b = 100.0 * std::exp(-v / 25);
    EXPECT_NEAR(outputs[i].currentPa, -a / (a + b), 1e-12) << v;
  }
}

TEST_F(SimulatorTest, SmallRsCmMakesAmplifierAndMembraneCurrentsEqual) {
  KineticSchemes::BuildVoltageGatedTwoState(model, 200.0, 100.0, 1.0, 1.0);
  for (bool stochastic : {false, true}) {
    SCOPED_TRACE(stochastic ? "stochastic" : "deterministic");
    MarkovSimulator::SweepSettings settings;
    settings.stochastic = stochastic;
    settings.channelCount = 100;
    settings.rsMOhm = 0.1;  // Rs Cm = 1 us, against dt = 1 ms
    settings.cmPf = 10.0;
    settings.leakText = "0.001*V";
    // With Rs this small the amplifier current resolves Vm to a few 1e-9 mV only at a tight tolerance.
    settings.errorTolerance = 1e-11;
    const std::vector<double> stimulus = StepStimulus(12, 4, 0.0);
    const auto outputs = Run(stimulus, 1e-3, settings);
    for (int i = 0; i + 1 < 12; ++i) {
      // Each circuit sample ends one interval later, so sample i shows the command of sample i + 1.
      const double command = i + 1 < 4 ? -80.0 : 0.0;
      if (i == 3 || (stochastic && i == 2)) continue;  // the interval of the ramp
      EXPECT_NEAR(outputs[i].voltageMv, command, 0.01) << i;
      // A stochastic sample's channel current sets in at the end of the interval before it, so the
      // amplifier, which needs a few Rs Cm to follow, shows it one sample later.
      const double amplifier = stochastic ? outputs[i + 1].currentPa : outputs[i].currentPa;
      EXPECT_NEAR(amplifier, outputs[i].membraneCurrentPa, 1e-3 * std::fabs(outputs[i].membraneCurrentPa) + 1e-3) << i;
    }
    EXPECT_LT(outputs[11].membraneCurrentPa, -40.0);
  }
}

TEST_F(SimulatorTest, SweepIsNotPreparedForANotReadyModelOrWhenStopped) {
  const std::vector<double> stimulus(10, -80.0);
  MarkovSimulator::SweepSettings settings;
  EXPECT_FALSE(simulator.PrepareSweep(stimulus.data(), 10, 1e-4, -80.0, 1e-3, settings));
  EXPECT_FALSE(simulator.SweepPrepared());
  EXPECT_EQ(simulator.ComputeSample(0).currentPa, 0.0);
  KineticSchemes::BuildVoltageGatedTwoState(model, 200.0, 100.0, 1.0, 1.0);
  std::atomic<bool> stop{true};
  EXPECT_FALSE(simulator.PrepareSweep(stimulus.data(), 10, 1e-4, -80.0, 1e-3, settings, &stop));
  EXPECT_FALSE(simulator.PrepareSweep(stimulus.data(), 0, 1e-4, -80.0, 1e-3, settings));
  stop = false;
  EXPECT_TRUE(simulator.PrepareSweep(stimulus.data(), 10, 1e-4, -80.0, 1e-3, settings, &stop));
  EXPECT_TRUE(host.Reports().empty());
}

}  // namespace
