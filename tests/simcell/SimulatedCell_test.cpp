#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "SimulatedCellRig.h"
#include "model/ModelKinetics.h"
#include "simcell/SampleConversion.h"
#include "simcell/SimulationProgress.h"

namespace {

// Compared word for word with the alert, so both texts must change together.
constexpr const char* kGapFreeRefusal = "Sorry. Gapfree in Markov not implemented. Try to use long pulses.";

// The first sample at toMv has index before; neither count may be negative, as the cast would turn
// it into a huge size.
std::vector<double> Step(int before, double fromMv, int after, double toMv) {
  std::vector<double> command(static_cast<std::size_t>(before), fromMv);
  command.insert(command.end(), static_cast<std::size_t>(after), toMv);
  return command;
}

TEST(SampleConversion, TruncatesTowardZeroAndWrapsBeyondSixteenBits) {
  struct Case {
    double counts;
    std::int16_t sample;
  };
  // The fraction is dropped first, then the low 16 bits are kept: 40000.7 becomes 40000, and 40000
  // - 65536 = -25536. Values far out of range behave as if held at the limits of a wider signed
  // integer, whose low 16 bits are all ones at the top (-1) and all zeros at the bottom (0). NaN
  // gives 0.
  const Case cases[] = {
      {40000.7, -25536},
      {-3.9, -3},
      {3.9, 3},
      {32767.9, 32767},
      {32768.0, -32768},
      {-32768.4, -32768},
      {-32769.0, 32767},
      {65536.0, 0},
      {65537.5, 1},
      {0.0, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
      {1e300, -1},
      {-1e300, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(WrapToSample(c.counts), c.sample) << c.counts;
}

TEST(SampleConversion, SmoothingIsFirstOrderWithTheGivenTimeConstant) {
  std::vector<double> unchanged{-80.0, 20.0, 20.0};
  // A time constant of zero must leave the samples exactly as they were, hence the exact
  // comparison.
  SmoothStimulus(unchanged, 0.0, 1e-4);
  EXPECT_EQ(unchanged, (std::vector<double>{-80.0, 20.0, 20.0}));

  // tau = dt: a = 0.5, so each sample goes half way from the previous one.
  std::vector<double> halved{-80.0, 20.0, 20.0, 20.0};
  // The time constant is in microseconds and the sample interval in seconds, so 100.0 and 1e-4 are
  // equal times. The first sample has no predecessor and stays; then -80 moves half way to 20,
  // giving -30, -5 and 7.5.
  SmoothStimulus(halved, 100.0, 1e-4);
  EXPECT_DOUBLE_EQ(halved[0], -80.0);
  EXPECT_NEAR(halved[1], -30.0, 1e-9);
  EXPECT_NEAR(halved[2], -5.0, 1e-9);
  EXPECT_NEAR(halved[3], 7.5, 1e-9);
}

TEST(SimulatedCell, GapFreeIsRefusedAndDeliversNothing) {
  SimulatedCellRig rig;
  const std::vector<std::int16_t> inputs{0, 1};
  EXPECT_FALSE(rig.adda.GapFreeSeveralChannels(2, inputs, 1000, 1e-4));
  EXPECT_EQ(rig.host.Alerts(), std::vector<std::string>{kGapFreeRefusal});
  // Room for 1000 points of 2 channels, prefilled with 5 so that a write at the start would show.
  std::vector<std::int16_t> destination(2000, 5);
  std::int32_t delivered = -1;
  rig.adda.ScanGapFreeProgress(destination, delivered);
  EXPECT_EQ(delivered, 0);
  EXPECT_EQ(destination[0], 5);
}

TEST(SimulatedCell, AnswersAsKindSix) {
  SimulatedCellRig rig;
  EXPECT_TRUE(rig.adda.IsInitialized());
  // The largest 32-bit signed value: commands are 4 bytes wide while samples are 2 bytes.
  EXPECT_EQ(rig.adda.GetDACRange(), 2147483647);
  EXPECT_EQ(rig.adda.GetDACSampleBytes(), 4);
  EXPECT_EQ(rig.adda.GetADCSampleBytes(), 2);
  EXPECT_FALSE(rig.adda.ErrorOccured());
  EXPECT_TRUE(rig.adda.write32(0, 12345));
  EXPECT_EQ(rig.adda.read(0), 0);
  EXPECT_FALSE(rig.adda.SetDigIOHigh(0));
  std::string name;
  rig.adda.GetDeviceName(name);
  EXPECT_EQ(name, "Markov Model");
}

// A one-state text parses but does not make the model ready. The start is tried twice to show that
// a refusal neither blocks nor silences the next one. A poll with no sweep running answers false
// and leaves its argument alone, so available keeps -1.
TEST(SimulatedCell, EveryStartFailsWhileTheModelIsNotReady) {
  SimulatedCellRig rig;
  ASSERT_TRUE(rig.LoadModel(test_models::kOneState));
  ASSERT_FALSE(rig.model.IsReady());
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(rig.Start(1, rig.Template(std::vector<double>(10, -80.0))));
    std::int32_t available = -1;
    EXPECT_FALSE(rig.adda.ScanProgress(available));
    EXPECT_EQ(available, -1);
  }
  EXPECT_EQ(rig.host.Alerts(), (std::vector<std::string>{"Model not ready", "Model not ready"}));
  EXPECT_EQ(rig.output[0], SimulatedCellRig::kUntouched);
}

TEST(SimulatedCell, AnUnparsableLeakFunctionFailsTheStart) {
  SimulatedCellRig rig;
  ASSERT_TRUE(rig.LoadModel(test_models::kGatedTwoState));
  // The closing parenthesis is missing. The model itself is good, so the refusal can only come
  // from the leak function.
  rig.settings.modelLeakFunction = "(1+V";
  EXPECT_FALSE(rig.Start(1, rig.Template(std::vector<double>(10, -80.0))));
  EXPECT_EQ(rig.host.Alerts(), std::vector<std::string>{"Leak function string not valid"});
}

// A settings file with the stochastic simulation of 2^31 - 1 channels asked for 8.6 GB of channel states when
// the sweep started; now the start is refused with the setting and the size.
TEST(SimulatedCell, AChannelCountBeyondTheCeilingFailsTheStart) {
  SimulatedCellRig rig;
  ASSERT_TRUE(rig.LoadModel(test_models::kGatedTwoState));
  std::FILE* file = std::fopen(QUARBEL_TEST_DATA_DIR "/StochasticMaxChannels.set", "rb");
  ASSERT_NE(file, nullptr);
  const bool read = rig.settings.ReadFromFile(file, "StochasticMaxChannels.set", rig.host);
  std::fclose(file);
  ASSERT_TRUE(read);
  ASSERT_EQ(rig.settings.modelNumberOfChannels, 2147483647);
  ASSERT_EQ(rig.settings.modelStochastic, 1);
  EXPECT_FALSE(rig.Start(1, rig.Template(std::vector<double>(10, -80.0))));
  ASSERT_EQ(rig.host.Alerts().size(), 1u);
  EXPECT_EQ(rig.host.Alerts()[0].rfind("\"No. Channels\" is 2147483647: the stochastic simulation follows at most", 0),
            0u);
  std::int32_t available = -1;
  EXPECT_FALSE(rig.adda.ScanProgress(available));
}

TEST(SimulatedCell, ChannelZeroValuesWrapAroundInsteadOfClipping) {
  struct Case {
    double currentPa;
    std::int16_t sample;
  };
  // One channel at 1 count per pA makes the current equal to the count, and both states carry it,
  // so the occupancy does not matter.
  for (const Case c : {Case{40000.7, -25536}, Case{-3.9, -3}, Case{1234.5, 1234}}) {
    SimulatedCellRig rig;
    ASSERT_TRUE(rig.LoadModel(test_models::ConstantCurrent(c.currentPa)));
    ASSERT_TRUE(rig.Run(1, std::vector<double>(20, -80.0)));
    for (int i = 0; i < 20; ++i) ASSERT_EQ(rig.Sample(1, i, 0), c.sample) << c.currentPa << " at " << i;
    EXPECT_TRUE(rig.host.Alerts().empty());
  }
}

TEST(SimulatedCell, OneChannelWritesOnlyChannelZero) {
  SimulatedCellRig rig;
  ASSERT_TRUE(rig.LoadModel(test_models::ConstantCurrent(7.0)));
  // The 8 spare samples lie behind the 50 points of the sweep and keep their fill value unless
  // something writes past the end.
  ASSERT_TRUE(rig.Run(1, std::vector<double>(50, -80.0), 8));
  for (int i = 0; i < 50; ++i) ASSERT_EQ(rig.output[static_cast<std::size_t>(i)], 7);
  for (std::size_t i = 50; i < rig.output.size(); ++i) EXPECT_EQ(rig.output[i], SimulatedCellRig::kUntouched);
}

// Channel 3 reproduces the command after smoothing (10 counts per mV here), channel 1 the voltage on the
// membrane, which without the circuit is the smoothed command too.
TEST(SimulatedCell, FourthChannelReproducesTheSmoothedStimulus) {
  struct Case {
    double tauUs;
    double a;  // 1 / (tau / dt + 1)
  };
  for (const Case c : {Case{0.0, 1.0}, Case{100.0, 0.5}, Case{300.0, 0.25}}) {
    SimulatedCellRig rig;
    rig.settings.modelStimulusFilterTauUs = c.tauUs;
    ASSERT_TRUE(rig.LoadModel(test_models::kGatedTwoState));
    const std::vector<double> command = Step(10, -80.0, 30, 20.0);
    ASSERT_TRUE(rig.Run(4, command));
    for (int i = 0; i < 40; ++i) {
      // Sample 10 is the first after the step, so the exponent there is 1: with a = 0.5 it gives
      // 20 - 100 * 0.5 = -30 mV, with a = 0.25 it gives -55 mV. With a = 1 the power is 0 and the
      // step arrives at once.
      const double expectedMv = i < 10 ? -80.0 : 20.0 - 100.0 * std::pow(1.0 - c.a, i - 9);
      // At 10 counts per mV, truncation to a whole count can cost up to 0.1 mV; the 1e-9 allows
      // for rounding.
      EXPECT_NEAR(rig.Sample(4, i, 3) / 10.0, expectedMv, 0.1 + 1e-9) << "tau " << c.tauUs << " sample " << i;
      EXPECT_NEAR(rig.Sample(4, i, 1) / 10.0, expectedMv, 0.1 + 1e-9) << "tau " << c.tauUs << " sample " << i;
      EXPECT_EQ(rig.Sample(4, i, 2), rig.Sample(4, i, 0)) << "membrane current without the circuit, sample " << i;
    }
  }
}

TEST(SimulatedCell, FirstSampleWithoutCircuitIsTheSteadyStateAtTheHoldingPotential) {
  SimulatedCellRig rig;
  ASSERT_TRUE(rig.LoadModel(test_models::kGatedTwoState));
  rig.settings.modelNumberOfChannels = 100;
  rig.series.ScaleFactor[0] = 1e-13;  // 10 counts per pA
  rig.state.holdingForInterface = -40.0;
  ModelKinetics::SteadyState atHolding;
  ASSERT_TRUE(rig.simulator.Kinetics().SetVoltage(-40.0, true));
  ASSERT_TRUE(rig.simulator.Kinetics().SteadyStateCurrent(atHolding));
  // The open state carries 50 pA at -40 mV and about 3.9 % of the 100 channels are open, which
  // makes roughly 196 pA, or 1960 counts.
  const double expectedPa = 100.0 * atHolding.currentPa;
  ASSERT_GT(expectedPa, 100.0);

  // The command is at -20 mV from sample 0 on, where the same occupancy would already carry more current.
  ASSERT_TRUE(rig.Run(1, std::vector<double>(200, -20.0)));
  EXPECT_NEAR(rig.Sample(1, 0, 0) / 10.0, expectedPa, 0.1);
  // The holding occupancy at -20 mV would carry 70 / 50 of the first current, since an open
  // channel goes from 50 to 70 pA. Being above that shows that channels have also begun to open.
  EXPECT_GT(rig.Sample(1, 1, 0) / 10.0, expectedPa * 70.0 / 50.0);
  // 20 ms later the occupancy is the steady state at -20 mV: alpha / (alpha + beta) of 100 channels at 70 pA.
  const double alpha = 1000.0 * std::exp(-20.0 / 25.0);
  // The two rates sum to about 2675 per second, a time constant near 0.37 ms, so 20 ms is ample to
  // settle. The open fraction is about 0.168, which gives some 1176 pA.
  const double beta = 1000.0 * std::exp(20.0 / 25.0);
  EXPECT_NEAR(rig.Sample(1, 199, 0) / 10.0, 100.0 * 70.0 * alpha / (alpha + beta), 0.5);
}

TEST(SimulatedCell, ProgressGrowsUntilEveryPointIsDeliveredThenAnswersFinishedAtOnce) {
  SimulatedCellRig rig;
  ASSERT_TRUE(rig.LoadModel(test_models::kGatedTwoState));
  rig.settings.modelIncludesRsCmLeak = 1;
  const std::vector<double> command = Step(2000, -80.0, 18000, 0.0);
  ASSERT_TRUE(rig.Start(2, rig.Template(command)));
  const std::vector<std::int32_t> counts = rig.PollToEnd();
  // Two polls may see the same count, so equality is allowed. The full count is not in this list:
  // it comes with the poll that answers false and is kept in lastAvailable.
  for (std::size_t i = 1; i < counts.size(); ++i) ASSERT_GE(counts[i], counts[i - 1]);
  for (std::int32_t count : counts) ASSERT_LE(count, 20000);
  EXPECT_EQ(rig.lastAvailable, 20000);

  // Once the end has been reported, another poll answers false without writing a count, so -1
  // remains.
  std::int32_t available = -1;
  EXPECT_FALSE(rig.adda.ScanProgress(available));
  EXPECT_EQ(available, -1);
  EXPECT_TRUE(rig.host.Alerts().empty());
}

TEST(SimulatedCell, SamplesReadWhileTheWorkerRunsAreFinal) {
  SimulatedCellRig rig;
  ASSERT_TRUE(rig.LoadModel(test_models::kGatedTwoState));
  rig.settings.modelIncludesRsCmLeak = 1;
  const std::vector<double> command = Step(1000, -80.0, 9000, 0.0);
  ASSERT_TRUE(rig.Start(2, rig.Template(command)));
  // Snapshots of the buffer at every poll must agree with the final buffer on every point delivered then.
  std::vector<std::pair<std::int32_t, std::vector<std::int16_t>>> snapshots;
  std::int32_t available = 0;
  // Limiting the snapshots to 50 bounds the memory, as each one copies all 20000 samples. Polling
  // goes on after that until the sweep ends.
  while (rig.adda.ScanProgress(available))
    if (snapshots.size() < 50) snapshots.emplace_back(available, rig.output);
  ASSERT_EQ(available, 10000);
  // Two channels are interleaved, so count points cover the first 2 * count samples. Later samples
  // are not compared because they may still change.
  for (const auto& [count, snapshot] : snapshots)
    for (std::int32_t i = 0; i < 2 * count; ++i) ASSERT_EQ(snapshot[static_cast<std::size_t>(i)], rig.output[i]);
}

// As a device that stops delivering: the sweep waits, with the points computed so far, until it is broken.
TEST(SimulatedCell, AFailedPreparationLeavesTheSweepWaitingForABreak) {
  SimulatedCellRig rig;
  ASSERT_TRUE(rig.LoadModel(test_models::kGatedTwoState));
  ASSERT_TRUE(rig.Start(1, rig.Template(std::vector<double>(100, -80.0)), 0, 0.0));
  ASSERT_TRUE(rig.WaitUntilFailed());
  EXPECT_EQ(rig.host.Alerts(), std::vector<std::string>{"SampleTime<=0.0 in numerically integrate"});
  std::int32_t available = -1;
  EXPECT_TRUE(rig.adda.ScanProgress(available));
  EXPECT_EQ(available, 0);
  rig.adda.BreakStimAndSample();
  EXPECT_FALSE(rig.adda.ScanProgress(available));
  EXPECT_FALSE(rig.Backend().SimulationFailed());
}

// Rates and currents that give no usable number at a voltage the sweep reaches gave sweeps of zeros (or of
// nonsense) without a word. Now the sweep stops there: the samples before it are delivered, the alert says
// which formula, at which voltage and time, and the series is broken off.
TEST(SimulatedCell, AValueThatIsNoNumberStopsTheSweepWithWhereAndWhy) {
  struct Case {
    const char* current;
    const char* rate;
    const char* leak;
    bool circuit;
    bool stochastic;
    std::int32_t computed;  // samples delivered before the stop
    const char* alert;
  };
  const Case cases[] = {
      {"EXP(V*20)", "100", "0", false, false, 5,
       "The simulation stopped at sample 5 (0.5 ms), at 40 mV: the current of state #1 O \"EXP(V*20)\" gives inf"},
      {"EXP(V*20)", "100", "0", false, true, 5,
       "The simulation stopped at sample 5 (0.5 ms), at 40 mV: the current of state #1 O \"EXP(V*20)\" gives inf"},
      {"1", "100*EXP(-V/10)-50", "0", false, false, 5,
       "The simulation stopped at sample 5 (0.5 ms), at 40 mV: the rate FROM 0 TO 1 \"100*EXP(-V/10)-50\" gives "
       "-48.168436"},
      {"1", "V+50", "0", false, false, 0,
       "The simulation stopped at sample 0 (0 ms), at -80 mV: the rate FROM 0 TO 1 \"V+50\" gives -30"},
      {"1", "100", "1/(V+80)", true, false, 0,
       "The simulation stopped at sample 0 (0 ms), at -80 mV: the leak function \"1/(V+80)\" gives inf"},
  };
  for (const Case& c : cases) {
    SimulatedCellRig rig;
    const std::string model = std::string("STATES:\n#0;C; i=0; sigma =0; initprob =1; x = 0.2; y = 0.5\n#1;O; i=") +
                              c.current + "; sigma =0; initprob =0; x = 0.8; y = 0.5\nRATES:\nFROM 0 TO 1:" + c.rate +
                              "\nFROM 1 TO 0:100\n";
    ASSERT_TRUE(rig.LoadModel(model)) << model;
    rig.settings.modelIncludesRsCmLeak = c.circuit ? 1 : 0;
    rig.settings.modelStochastic = c.stochastic ? 1 : 0;
    rig.settings.modelLeakFunction = c.leak;
    ASSERT_TRUE(rig.Start(1, rig.Template(Step(5, -80.0, 20, 40.0))));
    ASSERT_TRUE(rig.WaitUntilFailed()) << c.alert;
    std::int32_t available = -1;
    EXPECT_TRUE(rig.adda.ScanProgress(available));
    EXPECT_EQ(available, c.computed) << c.alert;
    EXPECT_EQ(rig.host.Alerts(), std::vector<std::string>{c.alert});
    EXPECT_TRUE(rig.state.breakRequest.load());
    EXPECT_TRUE(rig.adda.ScanProgress(available));  // the alert comes once
    EXPECT_EQ(rig.host.Alerts().size(), 1u);
    rig.adda.BreakStimAndSample();
  }
}

// Rates of 1e6/s integrated with an "Accuracy integration" of 10: every formula is a number, but the occupancies
// run away. The sweep stops at once instead of delivering them.
TEST(SimulatedCell, AnIntegrationThatRunsAwayStopsTheSweep) {
  SimulatedCellRig rig;
  ASSERT_TRUE(
      rig.LoadModel("STATES:\n#0;C; i=0; sigma =0; initprob =1; x = 0.2; y = 0.5\n#1;O; i=1; sigma =0; "
                    "initprob =0; x = 0.8; y = 0.5\nRATES:\nFROM 0 TO 1:1e6*EXP(V/10)\nFROM 1 TO 0:1e6\n"));
  rig.settings.modelErrorTolerance = 10.0;
  ASSERT_TRUE(rig.Start(1, rig.Template(Step(5, -80.0, 20, 40.0))));
  ASSERT_TRUE(rig.WaitUntilFailed());
  std::int32_t available = -1;
  EXPECT_TRUE(rig.adda.ScanProgress(available));
  ASSERT_EQ(rig.host.Alerts().size(), 1u);
  const std::string alert = rig.host.Alerts()[0];
  EXPECT_EQ(
      alert.rfind("The simulation stopped at sample 1 (0.1 ms), at -80 mV: the occupancy of cluster 0 became ", 0), 0u)
      << alert;
  EXPECT_NE(alert.find("the integration did not hold"), std::string::npos) << alert;
  EXPECT_EQ(available, 1);
  rig.adda.BreakStimAndSample();

  // The default accuracy integrates the same model to the end.
  rig.settings.modelErrorTolerance = 1e-7;
  rig.host.ClearReports();
  EXPECT_TRUE(rig.Run(1, Step(5, -80.0, 20, 40.0)));
  EXPECT_TRUE(rig.host.Alerts().empty());
}

// Rates of 1e15/s take 50000 integration steps per sample (and the integrator gives up on every interval): the
// sweep crawls. After 5 s, and every 5 s after that, a message line says how far it is and why it is slow.
TEST(SimulatedCell, ASlowSweepReportsItsProgress) {
  SimulatedCellRig rig;
  std::ifstream file(QUARBEL_TEST_DATA_DIR "/StiffRates.txt");
  ASSERT_TRUE(rig.LoadModel(std::string(std::istreambuf_iterator<char>(file), {})));
  ASSERT_TRUE(rig.Start(1, rig.Template(std::vector<double>(1000, -20.0))));
  std::int32_t available = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (available < 3 && std::chrono::steady_clock::now() < deadline) ASSERT_TRUE(rig.adda.ScanProgress(available));
  ASSERT_GE(available, 3);
  EXPECT_TRUE(rig.host.Lines().empty());  // on the manual clock no time has passed

  rig.host.AdvanceMs(4900);
  ASSERT_TRUE(rig.adda.ScanProgress(available));
  EXPECT_TRUE(rig.host.Lines().empty());
  rig.host.AdvanceMs(200);
  ASSERT_TRUE(rig.adda.ScanProgress(available));
  ASSERT_EQ(rig.host.Lines().size(), 1u);
  const std::string line = rig.host.Lines()[0];
  EXPECT_EQ(line.rfind("Simulated cell: sample ", 0), 0u) << line;
  EXPECT_NE(line.find(" of 1000 after 5 s, "), std::string::npos) << line;
  EXPECT_NE(line.find(" integration steps per sample (the model is stiff), "), std::string::npos) << line;
  EXPECT_NE(line.find(" sample interval(s) could not be integrated and kept the values before them"), std::string::npos)
      << line;
  ASSERT_TRUE(rig.adda.ScanProgress(available));
  EXPECT_EQ(rig.host.Lines().size(), 1u);  // not again before another 5 s
  rig.host.AdvanceMs(5000);
  ASSERT_TRUE(rig.adda.ScanProgress(available));
  EXPECT_EQ(rig.host.Lines().size(), 2u);
  rig.adda.BreakStimAndSample();
  EXPECT_TRUE(rig.host.Alerts().empty());
}

// However fast, a sweep whose intervals the integrator could not finish says so when it ends; one that was
// integrated properly says nothing.
TEST(SimulatedCell, UnfinishedIntervalsAreReportedAtTheEndOfTheSweep) {
  SimulatedCellRig rig;
  std::ifstream file(QUARBEL_TEST_DATA_DIR "/StiffRates.txt");
  ASSERT_TRUE(rig.LoadModel(std::string(std::istreambuf_iterator<char>(file), {})));
  EXPECT_TRUE(rig.Run(1, std::vector<double>(3, -20.0)));
  // Sample 0 is the steady state; the two intervals after it are given up.
  EXPECT_EQ(rig.host.Lines(),
            std::vector<std::string>{"Simulated cell: 2 of 3 sample intervals of the sweep could not be integrated and "
                                     "kept the values before them (the model is too stiff for the integrator at this "
                                     "sample interval)"});
  rig.host.ClearReports();
  ASSERT_TRUE(rig.LoadModel(test_models::kGatedTwoState));
  EXPECT_TRUE(rig.Run(1, std::vector<double>(3, -20.0)));
  EXPECT_TRUE(rig.host.Lines().empty());
}

TEST(SimulationProgress, LinesOfASlowSweep) {
  struct Case {
    SimulationProgress progress;
    const char* line;
  };
  const Case cases[] = {
      {{120, 800, 15.4, 120 * 50000, 0},
       "Simulated cell: sample 120 of 800 after 15 s, 50000 integration steps per sample (the model is stiff)"},
      {{120, 800, 5.0, 120 * 100, 0}, "Simulated cell: sample 120 of 800 after 5 s"},
      {{0, 800, 10.0, 0, 0}, "Simulated cell: still preparing the sweep of 800 samples after 10 s"},
      {{10, 800, 6.0, 10 * 50000, 9},
       "Simulated cell: sample 10 of 800 after 6 s, 50000 integration steps per sample (the model is stiff), 9 sample "
       "interval(s) could not be integrated and kept the values before them"},
  };
  for (const Case& c : cases) EXPECT_EQ(SimulationProgressLine(c.progress), c.line);
  EXPECT_EQ(UnfinishedIntervalsLine(0, 800), "");
}

TEST(SimulatedCell, BreakEndsTheSweepAndTheNextStartRuns) {
  SimulatedCellRig rig;
  ASSERT_TRUE(rig.LoadModel(test_models::kGatedTwoState));
  rig.settings.modelIncludesRsCmLeak = 1;
  // At 0.1 ms per point this is 50 s of simulated time, long enough for the break to arrive in
  // mid-sweep.
  ASSERT_TRUE(rig.Start(1, rig.Template(std::vector<double>(500000, -20.0))));
  rig.adda.BreakStimAndSample();
  std::int32_t available = -1;
  EXPECT_FALSE(rig.adda.ScanProgress(available));
  EXPECT_EQ(available, -1);

  // Run succeeds only if the last count equals its own 100 points, so a count left over from the
  // broken sweep would fail here.
  ASSERT_TRUE(rig.Run(1, std::vector<double>(100, -80.0)));
  EXPECT_TRUE(rig.host.Alerts().empty());
}

TEST(SimulatedCell, CloseDuringASweepEndsTheWorkerAndInitialisingAgainWorks) {
  SimulatedCellRig rig;
  ASSERT_TRUE(rig.LoadModel(test_models::kGatedTwoState));
  rig.settings.modelIncludesRsCmLeak = 1;
  ASSERT_TRUE(rig.Start(1, rig.Template(std::vector<double>(500000, -20.0))));
  rig.adda.Close();
  // The backend object survives Close and can still be asked for its state; only Initialize makes
  // it usable for sweeps again.
  EXPECT_FALSE(rig.Backend().IsOpen());
  ASSERT_TRUE(rig.adda.Initialize(static_cast<int>(InterfaceKind::MarkovModel)));
  ASSERT_TRUE(rig.Run(1, std::vector<double>(100, -80.0)));
}

TEST(SimulatedCell, SuccessiveSweepsAreIndependentDeterministically) {
  SimulatedCellRig rig;
  ASSERT_TRUE(rig.LoadModel(test_models::kGatedTwoState));
  rig.settings.modelIncludesRsCmLeak = 1;
  rig.settings.modelNumberOfChannels = 100;
  const std::vector<double> command = Step(100, -80.0, 400, 0.0);
  ASSERT_TRUE(rig.Run(2, command));
  // A copy is needed because the next start refills rig.output. The first sweep ends at 0 mV, so
  // occupancy or membrane voltage carried over from it would alter the early samples of the
  // second.
  const std::vector<std::int16_t> first = rig.output;
  ASSERT_TRUE(rig.Run(2, command));
  EXPECT_EQ(rig.output, first);
}

TEST(SimulatedCell, StochasticSamplesAreWholeNumbersOfOpenChannels) {
  SimulatedCellRig rig;
  ASSERT_TRUE(rig.LoadModel(test_models::kGatedTwoState));
  rig.settings.modelStochastic = 1;
  rig.settings.modelNumberOfChannels = 20;
  // At -90 mV an open channel carries 0 pA; at 10 mV it carries 100 pA, one count per pA.
  ASSERT_TRUE(rig.Run(1, Step(10, -80.0, 490, 10.0)));
  int opened = 0;
  // The first 10 samples are left out because an open channel carries 10 pA at -80 mV, so they
  // need not be multiples of 100.
  for (int i = 10; i < 500; ++i) {
    // Truncation may leave a whole number of channels one count short.
    const int sample = rig.Sample(1, i, 0);
    // A sample of 1299 rounds to 13 channels and is one count short of 1300, which passes; 1250
    // would not.
    ASSERT_LE(std::abs(sample - 100 * static_cast<int>(std::lround(sample / 100.0))), 1) << i;
    ASSERT_GE(sample, 0);
    ASSERT_LE(sample, 2000);
    if (sample > 0) ++opened;
  }
  // At 10 mV about 69 % of the channels are open in the steady state, nearly 14 of 20, so samples
  // with none open should be rare after the first few. The bound of 400 out of 490 leaves wide
  // room for chance.
  EXPECT_GT(opened, 400);
}

}  // namespace
