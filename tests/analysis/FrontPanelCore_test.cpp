/*
 * Drives the front panel through a rig whose host steps the time, and checks the values the panel
 * shows, hands to recordings and writes to its parameters file. A seal test fills the panel's
 * values, and a series started afterwards takes them into its header and sweeps, so several tests
 * run a seal test first. On the offline interface channel 0 returns the stimulus, which lets the
 * expected resistance and current be computed from counts. The last test puts a simulated cell
 * behind the interface instead, to get an Rs and a Cm that are known. A seal test goes on until it
 * is broken, so the tests break it and run until idle before they end.
 */
#include "analysis/FrontPanelCore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "../simcell/SimulatedCellRig.h"
#include "FrontPanelRig.h"
#include "TempDir.h"
#include "acq/AcquisitionState.h"
#include "data/DataFile.h"
#include "data/QrSeries.h"
#include "data/Sweep.h"
#include "model/ModelText.h"

namespace {

// Offline: channel 0 records the stimulus counts, 32.768 per mV at the default stimulus scale.
int OfflineCounts(double millivolts) { return static_cast<int>(std::trunc(millivolts * 32.768)); }
// A full scale of 10 V over 32768 counts, divided by 1e9 V/A, is about 0.305 pA per count.
constexpr double kAmpsPerCount = 10.0 / 32768.0 / 1e9;  // default gain 1 mV/pA

// The offline seal test of the default bipolar 10 mV pulse at a holding of -50 mV.
double OfflineResistance() { return 20.0 / (OfflineCounts(-40) - OfflineCounts(-60)) / kAmpsPerCount / 1000.0; }
double OfflineCurrent() { return (OfflineCounts(-40) + OfflineCounts(-60)) / 2.0 * kAmpsPerCount; }

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// text, not an error.
std::string FileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

class FrontPanelTest : public ::testing::Test {
 protected:
  // A seal test of a few pulses, then broken; true when it ran and ended.
  bool RunSealTest(double ms = 40.0) {
    // A refused start returns at once, as there is nothing to break or wait for.
    if (!rig.panel.StartSealTest()) return false;
    rig.RunFor(ms);
    rig.BreakSealTest();
    return rig.RunUntilIdle();
  }

  FrontPanelRig rig;
  // Refers into the rig, so it has to be declared after it.
  FrontPanelCore& panel = rig.panel;
};

TEST_F(FrontPanelTest, SealTestOnTheOfflineInterfaceShowsResistanceAndCurrent) {
  ASSERT_TRUE(panel.StartSealTest());
  EXPECT_TRUE(panel.SealTestButtonDown());
  EXPECT_TRUE(rig.rig.State().PulsedSealTestRunning());
  ASSERT_TRUE(panel.SealTestPulse().has_value());
  EXPECT_EQ(panel.SealTestPulse()->Points(), 4 * 62);  // 5 ms at 20 us: quarters of 1.25 ms, truncated
  rig.RunFor(40.0);
  // The expected value comes from truncated counts, which explains both the narrow tolerance here
  // and the 1 percent around 100 MOhm on the next line.
  EXPECT_NEAR(panel.Values().resistanceOhm / OfflineResistance(), 1.0, 1e-12);
  EXPECT_NEAR(panel.Values().resistanceOhm, 1e8, 1e6);
  EXPECT_DOUBLE_EQ(panel.Values().currentA, OfflineCurrent());
  EXPECT_EQ(panel.Values().noiseA, 0.0);  // the stimulus has no noise
  EXPECT_NEAR(panel.Values().referenceRMOhm, 100.0, 1.0);
  EXPECT_EQ(panel.Values().rsOhm, 0.0);  // Rs and Cm only on request

  // The recorded sweeps are never stored and nothing is written.
  rig.BreakSealTest();
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_FALSE(panel.SealTestButtonDown());
  EXPECT_FALSE(rig.rig.CurrentFile());
  EXPECT_TRUE(rig.host.Lines().empty());
  EXPECT_TRUE(rig.host.Alerts().empty());
}

TEST_F(FrontPanelTest, FastSealTestPlaysTwentyNineSweepsPerPass) {
  rig.Settings().fastSealTest = 1;
  ASSERT_TRUE(panel.StartSealTest());
  EXPECT_EQ(rig.rig.State().sequenceToRun.load()->numberOfSweeps, 29);
  EXPECT_TRUE(rig.rig.State().fastSealTest);
  rig.BreakSealTest();
  // Waiting for the end keeps the recording from still running when the fixture is taken down.
  ASSERT_TRUE(rig.RunUntilIdle());
}

TEST_F(FrontPanelTest, ASeriesRecordedAfterwardsCarriesThePanelsReadingsInItsHeader) {
  SettingsRecord& settings = rig.Settings();
  settings.bandwidth.sourceKind = ChannelDescriptor::kSourceValue;
  settings.bandwidth.value = 5000.0;
  // The temperature keeps its default source, so it is the defaultValue that counts; the bandwidth
  // and the user parameter are read from their value fields.
  settings.temperature.defaultValue = 22.5;
  settings.userParam1.sourceKind = ChannelDescriptor::kSourceValue;
  settings.userParam1.value = 7.25;
  ASSERT_TRUE(RunSealTest());
  const double resistance = panel.Values().resistanceOhm;
  ASSERT_NEAR(resistance, 1e8, 1e6);
  // A typed gain for channel 0 (its source gives the value field).
  settings.channelDescriptors[0].sourceKind = ChannelDescriptor::kSourceValue;
  // The gain doubles after the resistance was measured. The header has to carry the resistance as
  // it was shown, not one recomputed with the new gain.
  ASSERT_TRUE(panel.SetGain(2e9));
  EXPECT_EQ(panel.Values().gains[0], 2e9);

  rig.rig.Stimulation().list = MakeSequence("IV", {{-80, 2}, {-20, 5}, {-80, 3}}, 2);
  ASSERT_TRUE(rig.rig.Pulsed().StartSeries(rig.rig.Stimulation().list.get()));
  ASSERT_TRUE(rig.RunUntilIdle());
  ASSERT_TRUE(rig.rig.CurrentFile());
  ASSERT_EQ(rig.rig.CurrentFile()->SeriesCount(), 1);
  const QrSeries& series = *rig.rig.CurrentFile()->SeriesAt(0);
  EXPECT_EQ(series.resistanceReadingOhm, resistance);
  EXPECT_EQ(series.holdingPotentialMv, -50.0);
  EXPECT_EQ(series.bandwidthHz, 5000.0);
  EXPECT_EQ(series.temperatureC, 22.5);
  EXPECT_EQ(series.userParam1, 7.25);
  // The scale follows the typed gain: 10 V / 32768 / 2e9 is about 0.153 pA per count, half of that
  // at the default gain.
  EXPECT_DOUBLE_EQ(series.ScaleFactor[0], 10.0 / 32768.0 / 2e9);
  ASSERT_EQ(series.SweepCount(), 2);
  // The second sweep is looked at, so the readings must reach more than the first.
  EXPECT_DOUBLE_EQ(series.SweepAt(1)->temperatureC, 22.5);
  EXPECT_EQ(series.SweepAt(1)->rsOhm, panel.Values().rsOhm);
}

TEST_F(FrontPanelTest, RefreshReadingsTakesGainsAndParametersFromTheirSources) {
  SettingsRecord& settings = rig.Settings();
  settings.numberOfChannels = 2;
  settings.channelDescriptors[1].sourceKind = ChannelDescriptor::kSourceValue;
  settings.channelDescriptors[1].value = 50.0;
  settings.channelDescriptors[2].sourceKind = ChannelDescriptor::kSourceValue;  // not recorded: not refreshed
  settings.channelDescriptors[2].value = 70.0;
  settings.temperature.sourceKind = ChannelDescriptor::kSourceValue;
  settings.temperature.value = 31.0;
  // Reads the sources without any recording. With two channels only gains 0 and 1 are taken, so
  // gain 2 stays at 1.0 although its source offers 70.
  panel.RefreshReadings();
  EXPECT_EQ(panel.Values().gains[1], 50.0);
  EXPECT_EQ(panel.Values().gains[2], 1.0);
  EXPECT_EQ(panel.Values().temperatureC, 31.0);
  EXPECT_EQ(panel.ParameterValue(FrontPanelCore::Parameter::Temperature), 31.0);
  // What a recording is given must agree with what the panel shows.
  const RecordingReadings readings = panel.Readings();
  EXPECT_EQ(readings.channelGain[1], 50.0);
  EXPECT_EQ(readings.temperatureC, 31.0);
  EXPECT_EQ(readings.holdingPotentialMv, -50.0);
  EXPECT_EQ(readings.fullScaleVolts, 10.0);
}

TEST_F(FrontPanelTest, AZeroOrMissingGainKeepsTheValuesShown) {
  ASSERT_TRUE(RunSealTest());
  const double resistance = panel.Values().resistanceOhm;
  const double current = panel.Values().currentA;
  rig.Settings().channelDescriptors[0].defaultValue = 0.0;  // a zero gain from its source
  ASSERT_TRUE(RunSealTest());
  // The zero gain itself is shown, but no current can be computed from it, so the resistance and
  // current of the first seal test stay.
  EXPECT_EQ(panel.Values().gains[0], 0.0);
  EXPECT_EQ(panel.Values().resistanceOhm, resistance);
  EXPECT_EQ(panel.Values().currentA, current);
  rig.Settings().channelDescriptors[0].defaultValue = std::nan("");
  panel.RefreshReadings();
  // A NaN is not taken over, unlike the zero before it, and therefore the gain stays at 0.
  EXPECT_EQ(panel.Values().gains[0], 0.0);  // the last usable value
  EXPECT_TRUE(std::isfinite(panel.Readings().channelGain[0]));
}

TEST_F(FrontPanelTest, TypedValuesAreRefusedWhileARecordingOtherThanASealTestRuns) {
  // The 300 ms segment makes sure that the series is still running 5 ms after the start, when the
  // values are typed.
  rig.rig.Stimulation().list = MakeSequence("Long", {{-80, 10}, {10, 300}, {-80, 10}}, 3);
  ASSERT_TRUE(rig.rig.Pulsed().StartSeries(rig.rig.Stimulation().list.get()));
  rig.RunFor(5.0);
  EXPECT_FALSE(panel.SetGain(5e8));
  EXPECT_FALSE(panel.SetParameter(FrontPanelCore::Parameter::Bandwidth, 10.0));
  rig.rig.Pulsed().RequestBreak();
  ASSERT_TRUE(rig.RunUntilIdle());

  ASSERT_TRUE(panel.StartSealTest());
  rig.RunFor(5.0);
  rig.Settings().bandwidth.sourceKind = ChannelDescriptor::kSourceValue;
  EXPECT_TRUE(panel.SetParameter(FrontPanelCore::Parameter::Bandwidth, 10.0));
  EXPECT_EQ(panel.Values().bandwidthHz, 10.0);
  // An accepted value goes to the source in the settings as well as to the panel; otherwise the
  // next refresh would bring the old one back.
  EXPECT_EQ(rig.Settings().bandwidth.value, 10.0);
  // The seal test allows typing, so this refusal is due to the value, which is not a number.
  EXPECT_FALSE(panel.SetGain(std::nan("")));
  rig.BreakSealTest();
  ASSERT_TRUE(rig.RunUntilIdle());
}

TEST_F(FrontPanelTest, GainStepsThroughTheTableOfAValueSource) {
  TempDir dir;
  const std::string table = dir.File("gains.txt");
  // The temporary stream is closed at the end of the statement, so the table is complete on disk
  // before Prepare is called.
  std::ofstream(table) << "0 0.5e9\n1 1e9\n2 2e9\n3 5e9\n";
  ChannelDescriptor& gain = rig.Settings().channelDescriptors[0];
  EXPECT_FALSE(panel.StepGain(LookupTable::Direction::Up));  // a "Default" source
  gain.sourceKind = ChannelDescriptor::kSourceValue;
  gain.tableOrEquation = table;
  gain.Prepare(rig.host);
  gain.value = 1e9;
  ASSERT_TRUE(panel.StepGain(LookupTable::Direction::Up));
  EXPECT_EQ(gain.value, 2e9);
  EXPECT_EQ(panel.Values().gains[0], 2e9);
  ASSERT_TRUE(panel.StepGain(LookupTable::Direction::Up));
  // From 1e9 the three steps up go to 2e9, to 5e9 and then nowhere, as the table ends there.
  ASSERT_TRUE(panel.StepGain(LookupTable::Direction::Up));
  EXPECT_EQ(gain.value, 5e9);  // the top of the table
  // Three steps down lead from 5e9 to 0.5e9; the other two must stay at the bottom.
  for (int i = 0; i < 5; ++i) panel.StepGain(LookupTable::Direction::Down);
  EXPECT_EQ(gain.value, 0.5e9);
}

TEST_F(FrontPanelTest, ARequestForRsAndCmIsClearedByTheNextPulse) {
  ASSERT_TRUE(panel.StartSealTest());
  // The request is made while the seal test runs, so there is a next pulse to clear it.
  panel.RequestRsCm();
  EXPECT_TRUE(panel.RsCmRequested());
  rig.RunFor(20.0);
  EXPECT_FALSE(panel.RsCmRequested());  // cleared by the next pulse
  rig.BreakSealTest();
  ASSERT_TRUE(rig.RunUntilIdle());
}

TEST_F(FrontPanelTest, NoiseIsNotUpdatedWhileTheContinuousSealTestRuns) {
  rig.holdingMv = 0.0;
  ASSERT_TRUE(RunSealTest());
  const double noise = panel.Values().noiseA;
  // A pulse with a noisy baseline in the acquisition buffer, reported by a continuous seal test.
  auto recording = rig.rig.Buffers().Recording();
  // The samples alternate between 10 and -10 counts; 80 of them fill the first segment of 62 and
  // reach into the second.
  for (int i = 0; i < 80; ++i)
    recording[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i % 2 == 0 ? 10 : -10);
  rig.rig.State().pointsOfSweep = 250;
  rig.rig.State().SetContinuousSealTestRunning(true);
  // Called directly on the prepared buffer, with only the running flag differing between the two
  // calls, so the flag alone decides whether the noise changes.
  panel.EvaluateSealPulse();
  EXPECT_EQ(panel.Values().noiseA, noise);
  rig.rig.State().SetContinuousSealTestRunning(false);
  panel.EvaluateSealPulse();
  // The mean of the 62 samples is 0 and their root mean square is 10 counts. Dividing by 61
  // instead of 62 would give 10.08 and fail.
  EXPECT_NEAR(panel.Values().noiseA / kAmpsPerCount, 10.0, 1e-9);  // segment 1: 62 samples of +-10
}

TEST_F(FrontPanelTest, TheToneFollowsTheResistanceOrTheVoltage) {
  SettingsRecord& settings = rig.Settings();
  settings.playSound = 1;
  ASSERT_TRUE(panel.StartSealTest());
  rig.RunFor(20.0);
  EXPECT_TRUE(rig.tone.SineToneRunning());
  // With the reference taken from this resistance, the frequency is f0.
  EXPECT_NEAR(rig.tone.FrequencyHz(), settings.soundF0Hz, 1e-6);
  // The reference is kept in MOhm, while the panel's resistance is in Ohm.
  EXPECT_NEAR(settings.soundR0MOhm, panel.Values().resistanceOhm / 1e6, 1e-9);
  settings.soundFollowsVm = 1;
  settings.soundHzPerMv = 200.0;
  rig.RunFor(10.0);
  // The frequency now rises linearly from f0: a voltage reading of 1000 would add 200 Hz.
  EXPECT_NEAR(rig.tone.FrequencyHz(), settings.soundF0Hz + panel.Values().voltageReading / 1000.0 * 200.0, 1e-9);
  panel.TogglePlaySound();
  EXPECT_FALSE(rig.tone.SineToneRunning());
  panel.TogglePlaySound();
  // The recording runs on after the sound is switched back on, so that new pulses can start the
  // tone again.
  rig.RunFor(10.0);
  EXPECT_TRUE(rig.tone.SineToneRunning());
  rig.BreakSealTest();
  // The tone has to stop with the break itself, before the recording has come to its end, and a
  // later refresh must not bring it back.
  EXPECT_FALSE(rig.tone.SineToneRunning());
  ASSERT_TRUE(rig.RunUntilIdle());
  panel.RefreshReadings();
  EXPECT_FALSE(rig.tone.SineToneRunning());
}

TEST_F(FrontPanelTest, ZapStopsTheSealTestZapsAndRestartsIt) {
  rig.Settings().showZapButton = 1;
  // 3 ms, longer than the default of 0.5 ms, since the loop below looks at the running sequence
  // once per step of 1 ms.
  rig.Settings().zapDurationS = 0.003;
  ASSERT_TRUE(panel.StartSealTest());
  rig.RunFor(20.0);
  panel.Zap();
  EXPECT_FALSE(panel.SealTestButtonDown());
  std::vector<std::string> played;
  // Has a side effect: each call notes the running sequence's name if it differs from the last one
  // noted. It must therefore be called at every step, or the zap between the two seal tests would
  // be missed. It turns true once the beep has sounded and the seal test is running again.
  const auto zapped = [&] {
    const QrStimulation* running = rig.rig.State().sequenceToRun.load();
    if (running != nullptr && (played.empty() || played.back() != running->name)) played.push_back(running->name);
    return rig.tone.Beeps() == 1 && panel.SealTestButtonDown() && rig.rig.Pulsed().SeriesRunning();
  };
  PulsedSeriesControl& control = rig.rig.Pulsed();
  // The limit of 2000 steps turns a seal test that never restarts into a failure instead of an
  // endless loop.
  for (int step = 0; step < 2000 && !zapped(); ++step) rig.host.Step(1.0, [&] { return !control.SeriesRunning(); });
  EXPECT_TRUE(zapped());
  EXPECT_EQ(played, (std::vector<std::string>{"Seal Test", "Zap", "Seal Test"}));
  EXPECT_EQ(rig.tone.LastBeepHz(), 1000.0);
  EXPECT_EQ(rig.tone.LastBeepMs(), 50);
  rig.BreakSealTest();
  ASSERT_TRUE(rig.RunUntilIdle());

  // Idle, a zap runs at once and nothing restarts; without the zap button nothing happens.
  panel.Zap();
  EXPECT_TRUE(rig.rig.Pulsed().SeriesRunning());
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_EQ(rig.tone.Beeps(), 2);
  EXPECT_FALSE(panel.SealTestButtonDown());
  rig.Settings().showZapButton = 0;
  panel.Zap();
  EXPECT_FALSE(rig.rig.Pulsed().SeriesRunning());
}

TEST_F(FrontPanelTest, ZapFieldsDoubleAndHalve) {
  SettingsRecord& settings = rig.Settings();
  panel.ScaleZapDuration(2.0);
  EXPECT_DOUBLE_EQ(settings.zapDurationS, 0.001);
  panel.ScaleZapAmplitude(0.5);
  EXPECT_DOUBLE_EQ(settings.zapAmplitudeMv, 150.0);
  // The refused value leaves the doubled duration of 0.001 s in place.
  panel.SetZapDurationS(-1.0);  // a duration is positive
  EXPECT_DOUBLE_EQ(settings.zapDurationS, 0.001);
}

TEST_F(FrontPanelTest, ParametersFileGetsOneLineAtItsStart) {
  TempDir dir;
  const std::string path = dir.File("params.txt");
  // The 120 characters give the new line room to be written over the start of the file, so the
  // text after them must survive.
  std::ofstream(path) << std::string(120, '-') << "stays behind the new line";
  SettingsRecord& settings = rig.Settings();
  settings.parametersFileName = path;
  settings.writeParametersOnFile = 1;
  ASSERT_TRUE(RunSealTest());
  ASSERT_TRUE(panel.ParametersFile().IsOpen());
  const std::string text = FileText(path);
  // The line has no line break of its own in this check; it is cut at the first '#', which ends
  // it.
  const std::string line = text.substr(0, text.find('#') + 1);
  EXPECT_EQ(line.substr(0, 8), "R   100;");
  // S0 shows that the line was written once more after the seal test had ended.
  EXPECT_NE(line.find(";H-0.050;V0.000;G1.00;Rs0.00;Cm0.00;f1.00;T1.0;U1.000;u1.000;S0;#"), std::string::npos) << line;
  EXPECT_NE(text.find("stays behind the new line"), std::string::npos);
  settings.writeParametersOnFile = 0;
  // The file is closed when the values are next shown, not by the change of the setting.
  panel.ShowValues();
  EXPECT_FALSE(panel.ParametersFile().IsOpen());
}

// The fields are scaled from base units: 1.234e9 Ohm becomes 1234 MOhm, -12.345e-12 A becomes
// -12.35 pA, a holding of -70 mV becomes -0.070 V, and a gain of 2e9 becomes 2.00. The voltage
// reading is divided by 1000 too, so 1.5 is 0.0015 and is printed as 0.002.
TEST(ParameterFile, LineFormat) {
  ParameterFile::Line line;
  line.resistanceOhm = 1.234e9;
  line.currentA = -12.345e-12;
  line.holdingMv = -70.0;
  line.voltageReading = 1.5;
  line.gain = 2e9;
  line.rsOhm = 5.5e6;
  line.cmF = 22.25e-12;
  line.bandwidthHz = 10000.0;
  line.temperatureC = 21.55;
  line.userParam1 = 7.3;
  line.userParam2 = -1.0;
  line.sealTestRunning = true;
  EXPECT_EQ(ParameterFile::Text(line),
            "R  1234;I -12.35;H-0.070;V0.002;G2.00;Rs5.50;Cm22.25;f10000.00;T21.6;U7.300;u-1.000;S1;#");
}

}  // namespace

namespace {

// The seal test on the simulated cell with its Rs/Cm circuit: the panel shows the Rs and Cm it was given, and the
// sweeps of a series recorded afterwards carry them.
TEST(FrontPanelOnTheSimulatedCell, RsAndCmOnThePanelAndInTheSweeps) {
  // The cell's model outlives the interface that simulates it.
  FakeHost modelHost;
  Model model{modelHost};
  MarkovSimulator simulator{model, modelHost};
  FrontPanelRig rig;
  ASSERT_TRUE(ModelText::ApplyModelText(model, TextLines(test_models::ConstantCurrent(0.0))).success);
  AdDaInterface& adda = rig.rig.Interface();
  // The backend has to be registered before Initialize can select it by its kind.
  ASSERT_TRUE(
      SimulatedCellBackend::Register(rig.host, adda, simulator, rig.rig.State(), [&rig] { return &rig.Settings(); }));
  ASSERT_TRUE(adda.Initialize(static_cast<int>(InterfaceKind::MarkovModel)));
  SettingsRecord& settings = rig.Settings();
  settings.modelIncludesRsCmLeak = 1;
  // 10 MOhm times 100 pF is a time constant of 1 ms, or 200 samples at 5 us, so the decay after a
  // step is well resolved.
  settings.modelRsMOhm = 10.0;
  settings.modelCmPf = 100.0;
  settings.testPulseSingle = 1;
  settings.testPulseSampleTimeUs = 5;
  settings.testPulseDurationMs = 80.0;
  settings.calcRsCmContinuously = 1;
  settings.rsCmMethod = 1;
  settings.bandwidth.defaultValue = 1e5;

  ASSERT_TRUE(rig.panel.StartSealTest());
  PulsedSeriesControl& control = rig.rig.Pulsed();
  // The deadline is in real time, while each pass steps the rig's host. If no fit ever gives a Cm,
  // the loop ends after 30 s and the checks below fail.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (rig.panel.Values().cmF == 0.0 && std::chrono::steady_clock::now() < deadline)
    rig.host.Step(1.0, [&] { return !control.SeriesRunning(); });
  rig.BreakSealTest();
  ASSERT_TRUE(rig.RunUntilIdle());
  const FrontPanelValues& values = rig.panel.Values();
  EXPECT_NEAR(values.rsOhm / 10e6, 1.0, 0.02);
  EXPECT_NEAR(values.cmF / 100e-12, 1.0, 0.02);
  EXPECT_GT(values.fitRatePerSample, 0.0);
  EXPECT_GT(values.resistanceOhm, 1e9);  // no leak: the seal of a cell without channels

  rig.rig.Stimulation().list = MakeSequence("IV", {{-80, 2}, {-20, 5}, {-80, 3}}, 1);
  ASSERT_TRUE(control.StartSeries(rig.rig.Stimulation().list.get()));
  ASSERT_TRUE(rig.RunUntilIdle());
  ASSERT_TRUE(rig.rig.CurrentFile());
  const Sweep& sweep = *rig.rig.CurrentFile()->SeriesAt(0)->SweepAt(0);
  // The sweep must carry exactly the panel's numbers, so they are compared without a tolerance;
  // the conductance is derived from Rs, about 100 nS for 10 MOhm.
  EXPECT_EQ(sweep.rsOhm, values.rsOhm);
  EXPECT_EQ(sweep.cmF, values.cmF);
  EXPECT_DOUBLE_EQ(sweep.conductanceS, 1.0 / values.rsOhm);
  EXPECT_TRUE(rig.host.Alerts().empty());
}

}  // namespace
