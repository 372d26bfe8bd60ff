/*
 * Drives the numerical integration of a kinetic scheme one sample interval at a time and compares
 * it with closed-form exponentials, first at a commanded voltage and then with a membrane charged
 * through a series resistance. A test builds a scheme in the model, sets a voltage so that rates
 * exist, prepares a run with total time, step and stimulus, and then passes its own vector to each
 * step, which advances it in place. The job comes from the simulator and works on the same model
 * and kinetics, so this order matters: preparing before a voltage has been set is refused.
 */
#include "model/IntegrationJob.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FakeHost.h"
#include "KineticSchemes.h"
#include "model/MarkovSimulator.h"
#include "model/Model.h"

namespace {

// Members are initialised in the order written: the simulator needs the model and host, and the
// two references are taken from the simulator, so they have to stay below it.
struct IntegrationTest : ::testing::Test {
  FakeHost host;
  Model model{host};
  MarkovSimulator simulator{model, host};
  ModelKinetics& kinetics = simulator.Kinetics();
  IntegrationJob& job = simulator.Integration();

  static StimulusFunction Constant(double v) { return StimulusFunction::Constant(v); }
};

TEST_F(IntegrationTest, TwoStateRelaxationAfterAVoltageStepFollowsTheExponential) {
  KineticSchemes::BuildVoltageGatedTwoState(model, 200.0, 100.0, 1.0, 1.0);
  const double before = -80.0;
  const double after = 20.0;
  const double alpha = 200.0 * std::exp(after / 25);
  const double beta = 100.0 * std::exp(-after / 25);
  const double alphaBefore = 200.0 * std::exp(before / 25);
  const double betaBefore = 100.0 * std::exp(-before / 25);
  // At 20 mV alpha is about 445/s and beta about 45/s, so tau is about 2.04 ms and the open
  // probability climbs from 0.003 to 0.908. The 100 samples of 0.1 ms cover nearly five tau,
  // enough to see both the rise and the plateau.
  const double openBefore = alphaBefore / (alphaBefore + betaBefore);
  const double openAfter = alpha / (alpha + beta);
  const double tau = 1.0 / (alpha + beta);

  ASSERT_TRUE(kinetics.SetVoltage(before, true));
  // The start vector is the steady state at -80 mV, copied out of the kinetics because each step
  // overwrites the vector it is given.
  std::vector<double> y(kinetics.ClusterSteadyState(), kinetics.ClusterSteadyState() + 2);
  const double dt = 1e-4;
  const int samples = 100;
  const double tolerance = 1e-8;
  job.SetErrorTolerance(tolerance);
  ASSERT_TRUE(job.PrepareIntegration(samples * dt, dt, Constant(after)));
  ASSERT_EQ(job.Dimension(), 2);
  double worst = 0;
  for (int i = 1; i <= samples; ++i) {
    double current = 0;
    ASSERT_TRUE(job.IntegrateStep(y.data(), current));
    ASSERT_EQ(job.LastOutcome(), Dop853::Outcome::Reached);
    const double exact = openAfter + (openBefore - openAfter) * std::exp(-i * dt / tau);
    worst = std::max(worst, std::fabs(y[1] - exact));
    EXPECT_NEAR(y[0] + y[1], 1.0, 1e-12);
    // The current belongs to the end of the interval, so it matches the vector just written: -1 pA
    // times the open probability.
    EXPECT_DOUBLE_EQ(current, -1.0 * y[1]);
  }
  // The tolerance bounds the error of single steps, which can add up over the run; hence the
  // factor of ten.
  EXPECT_LT(worst, 10 * tolerance);
  EXPECT_NEAR(job.TimeS(), samples * dt, 1e-15);
  EXPECT_TRUE(host.Reports().empty());
}

TEST_F(IntegrationTest, RetryLimitZeroLeavesAnIntervalUnintegrated) {
  // Rates of 1e5/s: the first trial step of dt/10 = 0.1 ms fails the error test.
  KineticSchemes::BuildTwoState(model, 1e5, 1e5);
  // Both passes share one job, so the limit is set, the run prepared and the vector refilled each
  // time.
  for (int retryLimit : {0, IntegrationJob::kDefaultRetryLimit}) {
    ASSERT_TRUE(kinetics.SetVoltage(0.0, true));
    std::vector<double> y{1.0, 0.0};
    job.SetRetryLimit(retryLimit);
    ASSERT_TRUE(job.PrepareIntegration(1e-2, 1e-3, Constant(0.0)));
    double current = 0;
    // The call returns true even for an abandoned interval; only LastOutcome tells the two cases
    // apart.
    ASSERT_TRUE(job.IntegrateStep(y.data(), current));
    if (retryLimit == 0) {
      EXPECT_EQ(job.LastOutcome(), Dop853::Outcome::Abandoned);
      EXPECT_EQ(y[0], 1.0);
      EXPECT_EQ(current, 0.0);
      // Time goes on all the same.
      EXPECT_NEAR(job.TimeS(), 1e-3, 1e-18);
    } else {
      EXPECT_EQ(job.LastOutcome(), Dop853::Outcome::Reached);
      // Equal rates settle at one half, and 1 ms is 200 time constants of 5 us.
      EXPECT_NEAR(y[0], 0.5, 1e-6);
      EXPECT_NEAR(current, -0.5, 1e-6);
    }
  }
}

TEST_F(IntegrationTest, PreparationChecksShowTheirAlerts) {
  KineticSchemes::BuildTwoState(model, 30.0, 10.0);
  const auto plain = [&](double total, double dt) { return job.PrepareIntegration(total, dt, Constant(0.0)); };
  const auto circuit = [&](double total, double dt) {
    return job.PrepareIntegrationWithCircuit(total, dt, Constant(0.0), 1, 2.0, 10.0, "0");
  };
  // Not yet computed at any voltage.
  EXPECT_FALSE(plain(1.0, 1e-3));
  EXPECT_FALSE(circuit(1.0, 1e-3));
  ASSERT_TRUE(kinetics.SetVoltage(0.0, true));
  EXPECT_FALSE(plain(1.0, 0.0));
  EXPECT_FALSE(circuit(1.0, -1e-3));
  EXPECT_FALSE(plain(0.0, 1e-3));
  EXPECT_FALSE(circuit(-1.0, 1e-3));
  // The texts must match exactly and in call order, plain and circuit alternating; the circuit's
  // messages are recognised by the spelling "numericall".
  EXPECT_EQ(host.Alerts(), (std::vector<std::string>{
                               "Not initialized in numerically integrate",
                               "Not initialized in numericall integrate",
                               "SampleTime<=0.0 in numerically integrate",
                               "SampleTime<=0.0 in numericall integrate",
                               "Time<=0.0 in numerically integrate",
                               "Time<=0.0 in numericall integrate",
                           }));
  // Emptied so that the last comparison sees only the two messages about the null vector.
  host.ClearReports();
  ASSERT_TRUE(plain(1.0, 1e-3));
  double current = 0;
  EXPECT_FALSE(job.IntegrateStep(nullptr, current));
  ASSERT_TRUE(circuit(1.0, 1e-3));
  IntegrationJob::CircuitOutputs outputs;
  EXPECT_FALSE(job.IntegrateStepWithCircuit(nullptr, outputs));
  EXPECT_EQ(host.Alerts(), (std::vector<std::string>{"pstart not valid in numerically integrate",
                                                     "pstart not valid in numericall integrate"}));
}

TEST_F(IntegrationTest, LeakParseMessageIsShownOncePerRun) {
  KineticSchemes::BuildTwoState(model, 30.0, 10.0);
  ASSERT_TRUE(kinetics.SetVoltage(-60.0, true));
  // ("1/" would parse as 1: a trailing operator is dropped.)
  for (int run = 0; run < 2; ++run)
    ASSERT_TRUE(job.PrepareIntegrationWithCircuit(1.0, 1e-3, Constant(-60.0), 1, 2.0, 10.0, "1/(V"));
  // Two preparations with the same unreadable leak give one alert, and both succeed.
  EXPECT_EQ(host.Alerts(), std::vector<std::string>{"Error parsing leak function - will use: 0"});
  // Two clusters plus the membrane voltage, which is the last element of the vector.
  EXPECT_EQ(job.Dimension(), 3);
  // The leak in force is 0: at the holding potential with no channel current nothing flows.
  model.SetUseChannelCurrent(false);
  std::vector<double> y{0.25, 0.75, -60.0};
  IntegrationJob::CircuitOutputs outputs;
  ASSERT_TRUE(job.IntegrateStepWithCircuit(y.data(), outputs));
  EXPECT_EQ(outputs.membraneCurrentPa, 0.0);
  EXPECT_EQ(outputs.amplifierCurrentPa, 0.0);
  EXPECT_EQ(outputs.membraneVoltageMv, -60.0);
}

TEST_F(IntegrationTest, CircuitRefusesZeroRsOrCm) {
  KineticSchemes::BuildTwoState(model, 30.0, 10.0);
  ASSERT_TRUE(kinetics.SetVoltage(-60.0, true));
  // The membrane charges at a rate with Rs times Cm in the denominator, so a zero in either leaves
  // nothing to integrate. Each refusal raises its own alert.
  EXPECT_FALSE(job.PrepareIntegrationWithCircuit(1.0, 1e-3, Constant(-60.0), 1, 0.0, 10.0, "0"));
  EXPECT_FALSE(job.PrepareIntegrationWithCircuit(1.0, 1e-3, Constant(-60.0), 1, 2.0, 0.0, "0"));
  EXPECT_EQ(host.Alerts().size(), 2u);
}

TEST_F(IntegrationTest, LeakCurrentChargesTheMembraneThroughRs) {
  // No channels: the cell is Rs in series with Cm parallel to a leak of 1 nS (pA = 1e-3 * mV * pS).
  KineticSchemes::BuildTwoState(model, 30.0, 10.0);
  model.SetUseChannelCurrent(false);
  const double rs = 10.0;  // MOhm
  const double cm = 20.0;  // pF
  const double holding = -50.0;
  ASSERT_TRUE(kinetics.SetVoltage(holding, true));
  job.SetErrorTolerance(1e-10);
  ASSERT_TRUE(job.PrepareIntegrationWithCircuit(1.0, 1e-5, Constant(holding), 1, rs, cm, "V"));
  std::vector<double> y{0.25, 0.75, 0.0};
  IntegrationJob::CircuitOutputs outputs;
  const double rLeak = 1000.0;  // MOhm
  // MOhm times pF is 1e-6 s. Here 10 * 20 * 1e-6 * 1000 / 1010 gives 0.198 ms, so the 1 ms run
  // spans five time constants, and Vm ends near -49.5 mV because Rs and the leak divide the -50
  // mV.
  const double tau = rs * cm * 1e-6 * rLeak / (rs + rLeak);
  const double vEnd = holding * rLeak / (rs + rLeak);
  for (int i = 1; i <= 100; ++i) {
    ASSERT_TRUE(job.IntegrateStepWithCircuit(y.data(), outputs));
    const double vm = vEnd * (1 - std::exp(-i * 1e-5 / tau));
    ASSERT_NEAR(outputs.membraneVoltageMv, vm, 1e-6) << i;
    // mV over MOhm is nA, hence the 1000. An error of 1e-6 mV in Vm becomes 1e-4 pA across 10
    // MOhm, which is why this bound is wider.
    EXPECT_NEAR(outputs.amplifierCurrentPa, (holding - vm) / rs * 1000, 1e-4);
    EXPECT_NEAR(outputs.membraneCurrentPa, vm, 1e-6);
  }
}

}  // namespace
