/*
 * Checks single-channel simulation against theory and against a second, simple implementation. The
 * fixture tests prepare a run with a voltage, a channel count and a sample interval, then draw
 * samples one at a time and compare means, variances or exact values with closed-form results for
 * two-state schemes. The later tests demand reproducibility: equal set-ups must give equal traces,
 * and PlainEventLoop must match the simulation number for number. That comparison works because
 * both sides draw the same random numbers in the same order, so an added, dropped or reordered
 * draw on either side breaks it.
 */
#include "model/StochasticSimulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FakeHost.h"
#include "KineticSchemes.h"
#include "model/MarkovSimulator.h"
#include "model/Model.h"

namespace {

struct Moments {
  double mean = 0;
  double variance = 0;
};

Moments MomentsOf(const std::vector<double>& values) {
  Moments m;
  for (double v : values) m.mean += v;
  m.mean /= values.size();
  for (double v : values) m.variance += (v - m.mean) * (v - m.mean);
  // Divides by n - 1 because the mean was estimated from the same values, so at least two values
  // are needed.
  m.variance /= values.size() - 1;
  return m;
}

// Members are initialised in the order declared: the simulator takes the model and the host, and
// the reference points into the simulator. Moving one above what it uses would bind it to an
// object not yet constructed.
struct StochasticTest : ::testing::Test {
  FakeHost host;
  Model model{host};
  MarkovSimulator simulator{model, host};
  StochasticSimulation& stochastic = simulator.Stochastic();

  // Continues from the channels' present states, so a second call extends the run unless it is
  // prepared again in between.
  std::vector<double> Trace(double v, int samples) {
    std::vector<double> trace;
    for (int i = 0; i < samples; ++i) trace.push_back(stochastic.StochasticStep(v));
    return trace;
  }
};

TEST_F(StochasticTest, PreparationIsRefusedForBadArguments) {
  EXPECT_FALSE(stochastic.PrepareStochastic(0.0, 10, 1e-3));  // no model
  KineticSchemes::BuildTwoState(model, 30.0, 10.0);
  EXPECT_FALSE(stochastic.PrepareStochastic(0.0, 10, 0.0));
  EXPECT_FALSE(stochastic.PrepareStochastic(0.0, 0, 1e-3));
  EXPECT_FALSE(stochastic.Prepared());
  // A step without a successful preparation returns 0 instead of failing.
  EXPECT_EQ(stochastic.StochasticStep(0.0), 0.0);
  ASSERT_TRUE(stochastic.PrepareStochastic(0.0, 10, 1e-3));
  // The counter holds the index of the last sample, so -1 means none yet and the first step brings
  // it to 0.
  EXPECT_EQ(stochastic.StepCounter(), -1);
  EXPECT_EQ(stochastic.ChannelStates().size(), 10u);
  stochastic.StochasticStep(0.0);
  EXPECT_EQ(stochastic.StepCounter(), 0);
  EXPECT_TRUE(host.Reports().empty());
}

TEST_F(StochasticTest, SteadyStateMeanAndVarianceMatchTheBinomialOccupancy) {
  // Relaxation time 1 ms, samples 5 ms apart: nearly independent samples of N two-state channels.
  const double alpha = 300.0;
  const double beta = 700.0;
  const int channels = 200;
  KineticSchemes::BuildTwoState(model, alpha, beta, 1.0);
  ASSERT_TRUE(stochastic.PrepareStochastic(0.0, channels, 5e-3));
  const int samples = 2000;
  const Moments m = MomentsOf(Trace(0.0, samples));
  // Here p is 0.3, which gives a mean of 60 open channels and a variance of 200 * 0.3 * 0.7 = 42.
  const double p = alpha / (alpha + beta);
  const double variance = channels * p * (1 - p);
  // Five standard errors, about 0.72, widened by a tenth because neighbouring samples keep a
  // correlation of exp(-5), under one percent.
  EXPECT_NEAR(m.mean, channels * p, 5 * std::sqrt(variance / samples) * 1.1);
  EXPECT_NEAR(m.variance, variance, 5 * variance * std::sqrt(2.0 / samples));
}

TEST_F(StochasticTest, MeanAfterAVoltageStepFollowsTheDeterministicRelaxation) {
  KineticSchemes::BuildVoltageGatedTwoState(model, 200.0, 100.0, 1.0, 1.0);
  const double before = -80.0;
  const double after = 20.0;
  const int channels = 5000;
  const double dt = 1e-4;
  ASSERT_TRUE(stochastic.PrepareStochastic(before, channels, dt));
  // Preparation puts the channels in equilibrium at the first voltage, so p0 is the open
  // probability before the step, about 0.003, and p1 the one approached after it, about 0.91.
  const double a0 = 200.0 * std::exp(before / 25), b0 = 100.0 * std::exp(-before / 25);
  const double a1 = 200.0 * std::exp(after / 25), b1 = 100.0 * std::exp(-after / 25);
  const double p0 = a0 / (a0 + b0), p1 = a1 / (a1 + b1);
  for (int i = 1; i <= 30; ++i) {
    // The open current is -1 pA.
    const double open = -stochastic.StochasticStep(after);
    // The first sample already lies one interval after the voltage step, hence i starts at 1.
    const double p = p1 + (p0 - p1) * std::exp(-(a1 + b1) * i * dt);
    EXPECT_NEAR(open, channels * p, 5 * std::sqrt(channels * p * (1 - p)) + 1) << "sample " << i;
  }
}

TEST_F(StochasticTest, JumpsCarryTheGatingChargeOfTheirTransition) {
  KineticSchemes::BuildVoltageGatedTwoState(model, 200.0, 100.0, 1.5, 0.5);
  // With the channel current off, the samples hold nothing but the charge moved by jumps.
  model.SetUseChannelCurrent(false);
  model.SetCalculateCurrentFunction(true);
  ASSERT_TRUE(model.SetCurrentFunction("AUTO"));
  const int channels = 20000;
  const double dt = 1e-4;
  const double after = 20.0;
  ASSERT_TRUE(stochastic.PrepareStochastic(-80.0, channels, dt));
  const double charge = 2.0;  // elementary charges per opening
  // Charge in coulombs over the interval gives amperes, and 1e12 turns them into pA: about 0.0032
  // pA for each opening.
  const double perJump = charge * 1.60218e-19 / dt * 1e12;
  const double a0 = 200.0 * std::exp(1.5 * -80.0 / 25), b0 = 100.0 * std::exp(-0.5 * -80.0 / 25);
  const double a1 = 200.0 * std::exp(1.5 * after / 25), b1 = 100.0 * std::exp(-0.5 * after / 25);
  const double p0 = a0 / (a0 + b0), p1 = a1 / (a1 + b1);
  const auto open = [&](int i) { return p1 + (p0 - p1) * std::exp(-(a1 + b1) * i * dt); };
  for (int i = 1; i <= 10; ++i) {
    // A closing moves the charge back, so the expected current follows the gain in open channels:
    // about 1276 in the first interval. The gain stays positive because p rises towards p1, which
    // the square root below relies on.
    const double netOpenings = channels * (open(i) - open(i - 1));
    const double sample = stochastic.StochasticStep(after);
    EXPECT_NEAR(sample, netOpenings * perJump, 5 * std::sqrt(netOpenings) * perJump) << "sample " << i;
  }
}

// Both states have zero current and the same sigma, so the noise does not depend on where the
// channels are. Independent noise adds in variance: 16 channels with 0.5 each give 0.5 * 4 = 2.
TEST_F(StochasticTest, NoiseHasStandardDeviationSigmaTimesRootN) {
  model.AddState(KineticSchemes::MakeState("A", "0", "0.5"));
  model.AddState(KineticSchemes::MakeState("B", "0", "0.5"));
  model.SetRate(0, 1, "100", false, true);
  model.SetRate(1, 0, "100", false, true);
  const int channels = 16;
  ASSERT_TRUE(stochastic.PrepareStochastic(0.0, channels, 1e-3));
  const int samples = 4000;
  const Moments m = MomentsOf(Trace(0.0, samples));
  EXPECT_NEAR(m.mean, 0.0, 5 * 2.0 / std::sqrt(samples));
  EXPECT_NEAR(std::sqrt(m.variance), 0.5 * std::sqrt(channels), 0.1);
}

TEST_F(StochasticTest, WithoutSigmaOrChannelCurrentThereIsNoNoiseAndNoCurrent) {
  KineticSchemes::BuildTwoState(model, 300.0, 700.0, 1.0);
  ASSERT_TRUE(stochastic.PrepareStochastic(0.0, 50, 1e-3));
  for (double sample : Trace(0.0, 200)) ASSERT_EQ(sample, std::round(sample));  // whole open channels
  model.SetUseChannelCurrent(false);
  ASSERT_TRUE(stochastic.PrepareStochastic(0.0, 50, 1e-3));
  // Channels still open and close here, but an open one adds nothing, so the zero must be exact.
  for (double sample : Trace(0.0, 200)) ASSERT_EQ(sample, 0.0);
}

TEST_F(StochasticTest, ChannelInAStateWithoutExitsStaysThere) {
  KineticSchemes::BuildTwoState(model, 300.0, 0.0, 1.0);  // the open state has no way out
  ASSERT_TRUE(stochastic.PrepareStochastic(0.0, 20, 1e-3));
  // Equilibrium puts the whole probability in the open state, so even the first sample has all 20
  // channels open.
  for (double sample : Trace(0.0, 100)) ASSERT_EQ(sample, 20.0);
  for (std::int32_t state : stochastic.ChannelStates()) EXPECT_EQ(state, 1);
}

TEST_F(StochasticTest, NegativeExitRateDoesNotHang) {
  // A waiting time of -log(u) / rate is negative for a negative rate, so a loop that waits for
  // time to reach the end of the sample could run backwards for ever. What matters is that the
  // steps return; their values are left open.
  KineticSchemes::BuildTwoState(model, -300.0, 700.0, 1.0);
  ASSERT_TRUE(stochastic.PrepareStochastic(0.0, 20, 1e-3));
  const std::vector<double> trace = Trace(0.0, 10);
  EXPECT_EQ(trace.size(), 10u);
}

TEST(StochasticRuns, TwoRunsProduceIdenticalTracesAndSweepsContinueTheSequence) {
  const auto run = [](int sweeps) {
    FakeHost host;
    Model model(host);
    KineticSchemes::BuildVoltageGatedTwoState(model, 200.0, 100.0, 1.0, 1.0);
    // Noise in the open state brings the normally distributed draws into the comparison too.
    model.SetStateSigma(1, "0.1");
    MarkovSimulator simulator(model, host);
    std::vector<std::vector<double>> traces;
    for (int s = 0; s < sweeps; ++s) {
      // Each sweep prepares the same simulator again. That resets the channels but not the random
      // sequence, which is why the second sweep must differ from the first.
      EXPECT_TRUE(simulator.Stochastic().PrepareStochastic(-80.0, 100, 1e-4));
      std::vector<double> trace;
      for (int i = 0; i < 200; ++i) trace.push_back(simulator.Stochastic().StochasticStep(i < 20 ? -80.0 : 0.0));
      traces.push_back(trace);
    }
    return traces;
  };
  const auto first = run(2);
  const auto second = run(2);
  EXPECT_EQ(first, second);
  EXPECT_NE(first[0], first[1]);
}

}  // namespace

namespace {

// The event loop written out plainly, with a logarithm for every waiting time, on a random source of its own.
class PlainEventLoop {
 public:
  PlainEventLoop(Model& model, HostPort& host) : kinetics_(model, host) {}

  void Prepare(double v, int channels, double dt) {
    dt_ = dt;
    Build(v);
    kinetics_.SetVoltage(v, true);
    ModelKinetics::SteadyState steady;
    kinetics_.SteadyStateCurrent(steady);
    states_.assign(channels, 0);
    for (int& state : states_) {
      // One uniform number per channel picks the state by running sum: with probabilities 0.7 and
      // 0.3, u = 0.65 gives state 0 and u = 0.9 gives state 1.
      const double u = random_.Uniform();
      double sum = 0;
      // The last state is the fallback when rounding leaves the sum just below u.
      state = n_ - 1;
      for (int s = 0; s < n_; ++s) {
        sum += steady.probabilities[s];
        if (u <= sum) {
          state = s;
          break;
        }
      }
    }
  }

  double Step(double v) {
    if (v != tableVoltage_) Build(v);
    double sample = 0, variance = 0;
    for (int& state : states_) {
      int s = state;
      // Time starts from 0 in each sample and the unfinished wait is discarded. This is exact,
      // since an exponential waiting time has no memory.
      double tau = 0;
      for (;;) {
        // Drawn even for a state without exits, so such a channel still uses up one number per
        // sample. It must be above 0 for the logarithm.
        const double u = random_.PositiveUniform();
        const double next = tau - std::log(u) / exit_[s];
        if (exit_[s] == 0 || next >= dt_) break;
        tau = next;
        const double w = random_.Uniform();
        int j = n_ - 1;
        for (int k = 0; k < n_; ++k) {
          if (w <= jump_[s][k]) {
            j = k;
            break;
          }
        }
        s = j;
      }
      sample += current_[s];
      if (sigma_[s] != 0) variance += sigma_[s] * sigma_[s];
      state = s;
    }
    // One normal number serves all channels, as their variances were summed. It is drawn even when
    // the variance is 0, which keeps the sequence in step.
    return sample + std::sqrt(variance) * random_.StandardNormal();
  }

 private:
  void Build(double v) {
    tableVoltage_ = v;
    kinetics_.SetVoltage(v, true);
    n_ = kinetics_.StateCount();
    exit_.assign(n_, 0);
    jump_.assign(n_, std::vector<double>(n_, 0));
    current_.assign(n_, 0);
    sigma_.assign(n_, 0);
    for (int i = 0; i < n_; ++i) {
      current_[i] = kinetics_.StateCurrentValue(i);
      sigma_[i] = kinetics_.StateSigmaValue(i);
      std::vector<double> rates(n_);
      for (int j = 0; j < n_; ++j) exit_[i] += rates[j] = kinetics_.RateAt(v, i, j);
      double running = 0;
      // Cumulative jump probabilities: rates 0, 300 and 100 become 0, 0.75 and 1. Without exits
      // the division yields NaN, which Step never reads because it leaves the loop first.
      for (int j = 0; j < n_; ++j) jump_[i][j] = (running += rates[j]) / exit_[i];
    }
  }

  ModelKinetics kinetics_;
  MarkovRandomSource random_;
  double dt_ = 0, tableVoltage_ = 0;
  int n_ = 0;
  std::vector<int> states_;
  std::vector<double> exit_, current_, sigma_;
  std::vector<std::vector<double>> jump_;
};

TEST(StochasticEventLoop, GivesExactlyThePlainLoopsTrace) {
  FakeHost host;
  Model model(host);
  KineticSchemes::BuildGateChain(model, 4, 400.0, 150.0, -1.5);
  model.SetRate(0, 1, "A[0]*3*EXP(V/30)", false, true);
  model.SetStateSigma(3, "0.2");
  // The middle part has a new voltage for each sample, from 15.0 to 24.9, so the rates must be
  // rebuilt every time; the outer parts hold the voltage and allow reuse.
  const auto voltage = [](int i) { return i < 50 ? -60.0 : (i < 150 ? 10.0 + 0.1 * i : -30.0); };
  const double dt = 2e-4;

  std::vector<double> fast;
  {
    MarkovSimulator simulator(model, host);
    // Summed channel by channel, as the plain loop sums (the state counts only round differently: below).
    simulator.Stochastic().UseStateCounts(false);
    ASSERT_TRUE(simulator.Stochastic().PrepareStochastic(-60.0, 300, dt));
    for (int i = 0; i < 300; ++i) fast.push_back(simulator.Stochastic().StochasticStep(voltage(i)));
  }
  PlainEventLoop plain(model, host);
  plain.Prepare(-60.0, 300, dt);
  for (int i = 0; i < 300; ++i) ASSERT_EQ(fast[i], plain.Step(voltage(i))) << "sample " << i;
}

TEST(StochasticEventLoop, StateCountsGiveTheSameChannelsAndTheChannelSumsToRounding) {
  FakeHost host;
  Model model(host);
  KineticSchemes::BuildGateChain(model, 4, 400.0, 150.0, -1.5);
  model.SetRate(0, 1, "A[0]*3*EXP(V/30)", false, true);
  model.SetStateCurrent(1, "0.25");  // two conducting states and two noisy ones
  model.SetStateSigma(3, "0.2");
  model.SetStateSigma(2, "0.05");
  model.SetCalculateCurrentFunction(true);  // with the jump currents of the gating charge
  model.SetCurrentFunction("AUTO");
  const auto voltage = [](int i) { return i < 50 ? -60.0 : (i < 150 ? 10.0 + 0.1 * i : -30.0); };
  const double dt = 2e-4;
  MarkovSimulator counted(model, host);
  MarkovSimulator summed(model, host);
  summed.Stochastic().UseStateCounts(false);
  ASSERT_TRUE(counted.Stochastic().PrepareStochastic(-60.0, 500, dt));
  ASSERT_TRUE(summed.Stochastic().PrepareStochastic(-60.0, 500, dt));
  for (int i = 0; i < 300; ++i) {
    const double a = counted.Stochastic().StochasticStep(voltage(i));
    const double b = summed.Stochastic().StochasticStep(voltage(i));
    // The way of summing must not touch the random draws, so the channels agree exactly while the
    // currents may differ by rounding.
    ASSERT_EQ(counted.Stochastic().ChannelStates(), summed.Stochastic().ChannelStates()) << "sample " << i;
    ASSERT_NEAR(a, b, 1e-12 * 500 * 1.5) << "sample " << i;
  }
}

}  // namespace
