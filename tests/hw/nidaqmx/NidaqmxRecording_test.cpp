/*
 * Runs pulsed, gap-free and continuous seal test recordings against the simulated board, whose
 * output is looped back to the second input. The tests set up a NidaqmxRig, start a recording,
 * step the fake clock until a condition holds, and then compare the stored samples, the driver's
 * log or the window messages with what the settings call for. Because channel 1 records the played
 * output, its counts show directly which level was on the output at a given point.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "GapFreeRig.h"
#include "NidaqmxRig.h"
#include "base/WindowMessages.h"
#include "data/DataFile.h"
#include "data/QrSeries.h"
#include "data/Sweep.h"
#include "hw/sim/nidaqmx/LoopbackCell.h"
#include "stim/WorkingBuffers.h"

namespace {

// The samples of both channels of the pulse handed to the front panel, taken while it is handled, and the template
// points the interface played behind the extra points.
struct CapturedPulse {
  std::vector<std::int16_t> current;
  std::vector<std::int16_t> command;
  std::vector<std::int16_t> played;
};

// Takes over the rig's single onMessage slot, so a test uses either this or a handler of its own.
// Both rig and pulses are held by reference, and pulses grows while the test steps the clock.
void CapturePulses(NidaqmxRig& rig, std::vector<CapturedPulse>& pulses, std::int32_t extraPoints) {
  rig.onMessage = [&rig, &pulses, extraPoints](int id) {
    if (id != kMsgSealTestSweep) return;
    const auto points = static_cast<std::size_t>(rig.rig.State().pointsOfSweep.load());
    // The recording holds all points of channel 0 followed by all points of channel 1: with 200
    // points, the current is at 0 to 199 and the command at 200 to 399.
    const std::int16_t* recording = rig.rig.Buffers().Recording().data();
    const auto* stimulus = reinterpret_cast<const std::int16_t*>(rig.rig.Buffers().StimulusTemplate().data());
    pulses.push_back({{recording, recording + points},
                      {recording + points, recording + 2 * points},
                      {stimulus + extraPoints, stimulus + extraPoints + points}});
  };
}

// Allows one count of difference per sample. A failed ASSERT leaves only this helper, so a loop
// calling it goes on with the next pulse.
void ExpectCommandPlayed(const CapturedPulse& pulse) {
  ASSERT_EQ(pulse.command.size(), pulse.played.size());
  for (std::size_t i = 0; i < pulse.command.size(); ++i) ASSERT_NEAR(pulse.command[i], pulse.played[i], 1) << i;
}

TEST(NidaqmxRecording, APulsedSeriesIsStoredThroughTheLoopback) {
  NidaqmxRig rig;
  ASSERT_TRUE(rig.opened);
  QrStimulation* sequence = nullptr;
  {
    auto owned = MakeSequence("Step", {{-80, 2}, {-40, 3}, {-80, 2}}, 3, 0.0, 0.05);
    // Taken before the sequence is moved into the stimulation list, because owned no longer holds
    // it afterwards and StartSeries needs the pointer.
    sequence = owned.get();
    ListAppend(rig.rig.Stimulation().list, std::move(owned));
  }
  ASSERT_TRUE(rig.rig.Pulsed().StartSeries(sequence));
  ASSERT_TRUE(StepUntilSeriesEnds(rig.host, rig.rig.Pulsed(), 10000.0));
  // Declared after the rig, so the lock is released before the rig's destructor shuts the
  // recordings down.
  std::lock_guard lock(rig.rig.DataLock());
  ASSERT_TRUE(rig.rig.CurrentFile());
  ASSERT_EQ(rig.rig.CurrentFile()->SeriesCount(), 1);
  const QrSeries& series = *rig.rig.CurrentFile()->SeriesAt(0);
  ASSERT_EQ(series.SweepCount(), 3);
  for (int k = 0; k < 3; ++k) {
    const Sweep& sweep = *series.SweepAt(k);
    // 2 + 3 + 2 ms at 0.05 ms per point give 140 points: 0 to 39 at -80 mV, 40 to 99 at -40 mV and
    // 100 to 139 at -80 mV. Points 39 and 95, compared below, both lie late in their segments.
    ASSERT_EQ(sweep.numberOfPoints, 140);
    EXPECT_NEAR(sweep.data[1][20], rig.Counts(-80), 1);
    EXPECT_NEAR(sweep.data[1][60], rig.Counts(-40), 1);
    EXPECT_NEAR(sweep.data[1][139], rig.Counts(-80), 1);
    // The cell's current follows the step.
    EXPECT_GT(std::abs(sweep.data[0][95] - sweep.data[0][39]), 10);
  }
  EXPECT_TRUE(rig.sim.Logged("Trigger PFI0 Dev1/ai0, Dev1/ai1"));
  // The output is started anew for each of the three sweeps.
  EXPECT_EQ(rig.sim.CountLogged("Start Dev1/ao0"), 3);
}

TEST(NidaqmxRecording, AGapFreeRecordingStoresEveryPointItSampled) {
  NidaqmxRig rig;
  ASSERT_TRUE(rig.opened);
  rig.Settings().gapFreeSampleTimeMs = 0.1;
  rig.Settings().gapFreeTimeWindowS = 0.05;
  rig.frame.holdingMv = -60.0;
  // Puts -60 mV on the output before the recording starts, since every stored sample is compared
  // with that level, the first one included.
  WriteHoldingPotential(rig.rig.Interface(), rig.Settings(), -60.0);
  ASSERT_EQ(rig.rig.GapFree().StartRecording(), GapFreeControl::StartResult::kStarted);
  StepWhileRunning(
      rig.host, [&] { return rig.rig.GapFree().Recording(); }, 300.0);
  rig.rig.State().stopRequest = true;
  ASSERT_TRUE(StepUntilEnded(
      rig.host, [&] { return rig.rig.GapFree().Recording(); }, [&] { return rig.rig.GapFree().Reap(); }, 10000.0));
  std::lock_guard lock(rig.rig.DataLock());
  ASSERT_TRUE(rig.rig.CurrentFile());
  const QrSeries& series = *rig.rig.CurrentFile()->SeriesAt(0);
  // A window of 0.05 s fills in 50 ms, so the 300 ms stepped above hold six sweeps.
  EXPECT_GE(series.SweepCount(), 6);
  const std::vector<std::int16_t> command = JoinedSamples(series, 1);
  // 0.05 s at 0.1 ms per point make 500 points per sweep; a lost or doubled block would change the
  // total.
  EXPECT_EQ(command.size(), static_cast<std::size_t>(series.SweepCount()) * 500);
  for (std::int16_t sample : command) ASSERT_NEAR(sample, rig.Counts(-60), 1);
  EXPECT_TRUE(rig.sim.Logged("Timing 10000 Hz continuous 500 Dev1/ai0, Dev1/ai1"));
}

// With extra time 0.1 s at 20 us, 5000 points at holding precede every pulse and are never shown.
TEST(NidaqmxRecording, TheContinuousSealTestHandsEveryPulseWithoutItsExtraPointsToTheFrontPanel) {
  NidaqmxRig rig;
  ASSERT_TRUE(rig.opened);
  rig.Settings().continuousSealTest = 1;
  rig.Settings().extraSealTestTimeS = 0.1;
  rig.Settings().testPulseSampleTimeUs = 20;
  // Plateaus long after the capacitive transient.
  rig.Settings().testPulseDurationMs = 20.0;
  std::vector<CapturedPulse> pulses;
  CapturePulses(rig, pulses, 5000);
  ASSERT_TRUE(rig.panel->StartSealTest());
  ASSERT_TRUE(rig.RunSealTestUntil([&] { return pulses.size() >= 4; }));
  const int points = rig.panel->SealTestPulse()->Points();
  EXPECT_EQ(rig.rig.State().pointsOfSweep.load(), points);
  EXPECT_EQ(rig.rig.State().maximumPoints.load(), points);
  EXPECT_TRUE(rig.rig.State().ContinuousSealTestRunning());
  EXPECT_TRUE(rig.sim.Logged("Timing 50000 Hz continuous 2000 Dev1/ai0, Dev1/ai1"));
  // The output's buffer spans the extra points and the pulse, while pointsOfSweep and
  // maximumPoints above count the pulse alone.
  EXPECT_TRUE(rig.sim.Logged("Timing 50000 Hz continuous " + std::to_string(5000 + points) + " Dev1/ao0"));
  // One start serves all the pulses, at least four: the output runs on from pulse to pulse instead
  // of being started for each.
  EXPECT_EQ(rig.sim.CountLogged("Start Dev1/ao0"), 1);
  for (const CapturedPulse& pulse : pulses) {
    ASSERT_EQ(pulse.command.size(), static_cast<std::size_t>(points));
    ExpectCommandPlayed(pulse);
  }
  // The front panel has measured the cell: its seal is both resistances in series.
  const double sealOhm = LoopbackCell::kSeriesResistanceOhm + LoopbackCell::kMembraneResistanceOhm;
  EXPECT_NEAR(std::abs(rig.panel->Values().resistanceOhm), sealOhm, 0.02 * sealOhm);

  ASSERT_TRUE(rig.BreakSealTest());
  EXPECT_FALSE(rig.rig.State().ContinuousSealTestRunning());
  EXPECT_EQ(rig.Sent(kMsgAcquisitionFinished), 1);
  // A task left behind by the seal test would raise this count.
  EXPECT_EQ(rig.sim.TaskCount(), 1);
}

TEST(NidaqmxRecording, TheTrainRestartsAfterEveryMaxPulsesPlusOnePulses) {
  NidaqmxRig rig;
  ASSERT_TRUE(rig.opened);
  rig.Settings().continuousSealTest = 1;
  rig.Settings().extraSealTestTimeS = 0.0;
  rig.Settings().sealTestMaxPulses = 2;
  std::vector<int> trainOfPulse;
  rig.onMessage = [&](int id) {
    // Notes for each pulse how often the input had been started by then, which is the number of
    // its train counted from 1.
    if (id == kMsgSealTestSweep) trainOfPulse.push_back(rig.sim.CountLogged("Start Dev1/ai0, Dev1/ai1"));
  };
  ASSERT_TRUE(rig.panel->StartSealTest());
  ASSERT_TRUE(rig.RunSealTestUntil([&] { return trainOfPulse.size() >= 10; }));
  // With sealTestMaxPulses = 2 a train has three pulses: pulses 0 to 2 belong to train 1, pulses 3
  // to 5 to train 2, and pulse 9 to train 4.
  for (std::size_t n = 0; n < trainOfPulse.size(); ++n) EXPECT_EQ(trainOfPulse[n], static_cast<int>(n / 3) + 1) << n;
  ASSERT_TRUE(rig.BreakSealTest());
}

// Relative levels follow the new holding with the template; absolute ones are moved by the change.
TEST(NidaqmxRecording, AHoldingChangeRewritesTheHoldingAndRestartsTheTrainWithShiftedLevels) {
  NidaqmxRig rig;
  ASSERT_TRUE(rig.opened);
  rig.Settings().extraSealTestTimeS = 0.0;
  auto sequence = MakeSequence("Absolute", {{-50, 1}, {-40, 2}, {-50, 1}}, 1, 0.0, 0.02);
  // The outer segments are marked as being at holding and so follow the new potential itself; the
  // middle one keeps an absolute level that has to be shifted.
  sequence->SegmentAt(0)->atHolding = 1;
  sequence->SegmentAt(2)->atHolding = 1;
  std::vector<CapturedPulse> pulses;
  CapturePulses(rig, pulses, 0);
  ASSERT_TRUE(rig.SealTest().StartContinuousSealTest(sequence.get()));
  ASSERT_TRUE(rig.RunSealTestUntil([&] { return pulses.size() >= 2; }));
  // At 0.02 ms per point the segments take 50, 100 and 50 points, so points 10, 100 and 180 lie in
  // the first, second and third.
  EXPECT_NEAR(pulses.back().command[10], rig.Counts(-50), 1);
  EXPECT_NEAR(pulses.back().command[100], rig.Counts(-40), 1);

  // Emptied before the change, so that the write and the single input start found below can only
  // come from after it.
  rig.sim.ClearLog();
  rig.frame.holdingMv = -70.0;
  // Set after holdingMv, so that whoever sees the flag already finds the new potential.
  rig.rig.State().holdingChanged = true;
  const std::size_t before = pulses.size();
  ASSERT_TRUE(rig.RunSealTestUntil([&] { return pulses.size() >= before + 3; }));
  EXPECT_TRUE(rig.sim.Logged("Write 2 Dev1/ao0"));
  EXPECT_EQ(rig.sim.CountLogged("Start Dev1/ai0, Dev1/ai1"), 1);
  // Every pulse measured played the template of its train, before and after the change.
  for (const CapturedPulse& pulse : pulses) ExpectCommandPlayed(pulse);
  const CapturedPulse& after = pulses.back();
  EXPECT_NEAR(after.command[10], rig.Counts(-70), 1);
  // The holding moved by -20 mV, from -50 to -70, which takes the absolute -40 mV to -60 mV.
  EXPECT_NEAR(after.command[100], rig.Counts(-60), 1);
  EXPECT_NEAR(after.command[180], rig.Counts(-70), 1);
  ASSERT_TRUE(rig.BreakSealTest());
}

TEST(NidaqmxRecording, OtherKindsRefuseTheContinuousSealTestAndItEndsAtOnce) {
  NidaqmxRig rig(false);
  rig.Settings().continuousSealTest = 1;
  // The start itself succeeds even though the Nidaqmx interface was not opened; the refusal comes
  // later as an alert, and the finished message is still sent once.
  ASSERT_TRUE(rig.panel->StartSealTest());
  ASSERT_TRUE(StepUntilEnded(
      rig.host, [&] { return rig.SealTest().SealTestRunning(); }, [&] { return rig.SealTest().Reap(); }, 1000.0));
  EXPECT_TRUE(rig.host.HasReport(FakeHost::ReportKind::Alert, " ContinuousSealTest only implemented for Nidaqmx"));
  EXPECT_FALSE(rig.rig.State().ContinuousSealTestRunning());
  EXPECT_EQ(rig.Sent(kMsgAcquisitionFinished), 1);
  EXPECT_EQ(rig.Sent(kMsgSealTestSweep), 0);
}

TEST(NidaqmxRecording, AContinuousSealTestIsRefusedWhileAPulsedSeriesRuns) {
  NidaqmxRig rig;
  ASSERT_TRUE(rig.opened);
  auto owned = MakeSequence("Long", {{-80, 200}}, 5, 0.0, 0.1);
  QrStimulation* sequence = owned.get();
  ListAppend(rig.rig.Stimulation().list, std::move(owned));
  ASSERT_TRUE(rig.rig.Pulsed().StartSeries(sequence));
  // Five sweeps of 200 ms last at least 1000 ms, so the series is still running after these 20 ms.
  StepWhileSeriesRuns(rig.host, rig.rig.Pulsed(), 20.0);
  auto testPulse = MakeSequence("Seal Test", {{-50, 5}}, 1, 0.0, 0.02);
  ASSERT_TRUE(rig.SealTest().StartContinuousSealTest(testPulse.get()));
  ASSERT_TRUE(StepUntilEnded(
      rig.host, [&] { return rig.SealTest().SealTestRunning(); }, [&] { return rig.SealTest().Reap(); }, 1000.0));
  EXPECT_TRUE(rig.host.HasReport(FakeHost::ReportKind::Alert, "another pulsed stimulation is running"));
  EXPECT_TRUE(rig.rig.Pulsed().SeriesRunning());
  // The refused seal test has left the series running, so the test breaks it and waits for its
  // end.
  rig.rig.Pulsed().RequestBreak();
  EXPECT_TRUE(StepUntilSeriesEnds(rig.host, rig.rig.Pulsed(), 10000.0));
}

}  // namespace
