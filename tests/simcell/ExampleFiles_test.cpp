/*
 * Runs the shipped example files through the readers the application uses, so that an example
 * which no longer loads or behaves as expected fails here. Model texts go from ExampleLines
 * through ApplyModelText into a Model, and ModelKinetics then gives the steady state at a chosen
 * voltage. The stimulus and settings files are read from disk and compared with fixed values. Each
 * test builds its own FakeHost, whose reports show whether a reader complained.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "SimulatedCellRig.h"
#include "model/ModelKinetics.h"
#include "model/ModelText.h"
#include "settings/SettingsRecord.h"
#include "stim/QrStimulation.h"
#include "stim/StimulusFile.h"

namespace {

// Uses EXPECT because gtest's ASSERT macros need a function returning void. The voltage must be
// set before the steady state is asked for.
double SteadyCurrentPa(ModelKinetics& kinetics, double voltageMv) {
  ModelKinetics::SteadyState steady;
  EXPECT_TRUE(kinetics.SetVoltage(voltageMv, true));
  EXPECT_TRUE(kinetics.SteadyStateCurrent(steady));
  return steady.currentPa;
}

TEST(ExampleFiles, ModelTextsApplyWithoutMessagesAndAreReady) {
  struct Case {
    const char* file;
    int states;
  };
  for (const Case c : {Case{"PotassiumChannel.txt", 5}, Case{"SodiumChannel.txt", 8}}) {
    FakeHost host;
    Model model(host);
    const std::vector<std::string> lines = ExampleLines(c.file);
    // An unreadable file gives no lines, so this stops the test before an empty text is applied.
    ASSERT_FALSE(lines.empty()) << c.file;
    const ModelTextResult result = ModelText::ApplyModelText(model, lines);
    EXPECT_TRUE(result.success) << c.file << " line " << result.errorLine << ": " << result.message;
    EXPECT_TRUE(host.Reports().empty()) << c.file;
    EXPECT_TRUE(model.IsReady()) << c.file;
    EXPECT_EQ(model.NumberOfStates(), c.states) << c.file;
    // What the model prints applies again.
    FakeHost again;
    Model copy(again);
    EXPECT_TRUE(ModelText::ApplyModelText(copy, ModelText::PrintModelText(model)).success) << c.file;
  }
}

TEST(ExampleFiles, PotassiumChannelActivatesWithDepolarisation) {
  FakeHost host;
  Model model(host);
  ASSERT_TRUE(ModelText::ApplyModelText(model, ExampleLines("PotassiumChannel.txt")).success);
  ModelKinetics kinetics(model, host);
  // 10 pS and a reversal potential of -90 mV: an open channel carries 1.3 pA at +40 mV.
  EXPECT_NEAR(SteadyCurrentPa(kinetics, -80.0), 0.0, 1e-3);
  const double at0 = SteadyCurrentPa(kinetics, 0.0);
  const double at40 = SteadyCurrentPa(kinetics, 40.0);
  // By the same figures an open channel carries 10 pS * 90 mV = 0.9 pA at 0 mV, so this asks for
  // an open probability above one third.
  EXPECT_GT(at0, 0.3);
  EXPECT_GT(at40, at0);
  EXPECT_LT(at40, 1.3);
}

TEST(ExampleFiles, SodiumChannelInactivatesAtRestAndRecoversWhenHyperpolarised) {
  FakeHost host;
  Model model(host);
  ASSERT_TRUE(ModelText::ApplyModelText(model, ExampleLines("SodiumChannel.txt")).success);
  ModelKinetics kinetics(model, host);
  // Sums the occupancies of states 4 to 7, the upper half of the model's eight states; renumbering
  // the states in the example text would break these indices.
  const auto inactivated = [&](double voltageMv) {
    ModelKinetics::SteadyState steady;
    EXPECT_TRUE(kinetics.SetVoltage(voltageMv, true));
    EXPECT_TRUE(kinetics.SteadyStateCurrent(steady));
    return steady.probabilities[4] + steady.probabilities[5] + steady.probabilities[6] + steady.probabilities[7];
  };
  EXPECT_LT(inactivated(-120.0), 0.01);
  EXPECT_GT(inactivated(-40.0), 0.9);
  // The window current is small and inward.
  EXPECT_LT(SteadyCurrentPa(kinetics, -40.0), 0.0);
  EXPECT_GT(SteadyCurrentPa(kinetics, -40.0), -0.01);
}

TEST(ExampleFiles, StimulusFileHoldsTheThreeProtocols) {
  FakeHost host;
  const auto list = ReadStimulusFile(ExampleFile("ExampleProtocols.stm"), host);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(host.Reports().empty());
  struct Case {
    const char* name;
    int points;
    double firstStepMv;
    double lastStepMv;
  };
  // Thirteen sweeps counted from 1 make 12 increments, so each 120 mV span averages 10 mV per
  // sweep.
  const Case cases[] = {
      {"IV", 800, -80.0, 40.0}, {"Activation", 600, -80.0, 40.0}, {"Inactivation", 1400, -120.0, 0.0}};
  ASSERT_EQ(ListCount(list.get()), 3);
  for (const Case& c : cases) {
    // Lookup by name leaves the order in the file free; the index is checked before it is used.
    const int index = FindByName(list.get(), c.name);
    ASSERT_GE(index, 0) << c.name;
    const QrStimulation& sequence = *ListItemAt(list, index);
    EXPECT_EQ(sequence.numberOfSweeps, 13) << c.name;
    EXPECT_EQ(sequence.NumberOfPoints(1, host), c.points) << c.name;
    EXPECT_DOUBLE_EQ(sequence.SegmentAt(1)->GetVoltage(1, 0.0, true, host), c.firstStepMv) << c.name;
    EXPECT_DOUBLE_EQ(sequence.SegmentAt(1)->GetVoltage(13, 0.0, true, host), c.lastStepMv) << c.name;
  }
}

TEST(ExampleFiles, SettingsFileReadsCleanly) {
  FakeHost host;
  SettingsRecord settings;
  const std::string path = ExampleFile("SimulatedCell.set");
  std::FILE* stream = std::fopen(path.c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  // EXPECT rather than ASSERT, so that a failed read still reaches fclose.
  EXPECT_TRUE(settings.ReadFromFile(stream, path, host));
  std::fclose(stream);
  EXPECT_TRUE(host.Reports().empty());
  EXPECT_EQ(settings.numberOfChannels, 2);
  EXPECT_EQ(settings.modelNumberOfChannels, 1000);
  EXPECT_EQ(settings.modelStochastic, 0);
  EXPECT_NE(settings.modelIncludesRsCmLeak, 0);
}

}  // namespace
