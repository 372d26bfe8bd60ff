/*
 * Starts and breaks a continuous seal test through the view's seal test command on one simulated
 * board. After each press it checks the lamp, the refresh timer, the idle state and the running
 * flag. Between the presses the host is stepped so that pulses can be handed over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "MainViewRig.h"
#include "SimulatedNidaqmx.h"
#include "analysis/TestPulse.h"
#include "base/WindowMessages.h"

namespace {

// The view's Seal Test with continuous seal test on, as the front panel starts it, on the simulated board.
TEST(NidaqmxMainView, TheSealTestCommandRunsTheContinuousSealTestUntilPressedAgain) {
  MainViewRig rig;
  // Must exist before Initialize, since its constructor stores the library path in the host's
  // profile for the back-end to load.
  SimulatedNidaqmx sim(rig.host);
  AdDaNidaqmx::Register(rig.adda, rig.host);
  ASSERT_TRUE(rig.adda.Initialize(static_cast<int>(InterfaceKind::Nidaqmx)));
  SettingsRecord& settings = rig.settings.Current();
  settings.continuousSealTest = 1;
  settings.extraSealTestTimeS = 0.0;
  const auto testPulse = TestPulse::FromSettings(settings).MakeSequence("Seal Test", 1, TestPulse::Chaining::Forever);
  rig.services.startSealTest = [&] { return rig.core.Commands().StartContinuousSealTest(testPulse.get()); };
  AcquisitionCommands& commands = rig.core.Commands();
  // Starts the refresh timer, so that its stop during the seal test and its return afterwards can
  // be seen.
  commands.StartViewTimers();

  commands.SealTest();
  EXPECT_TRUE(commands.SealTestRunning());
  EXPECT_FALSE(commands.Idle());
  EXPECT_TRUE(rig.core.State().runningLamp);
  EXPECT_FALSE(rig.host.TimerRunning(AcquisitionCommands::kRefreshTimer));
  const auto running = [&] { return rig.continuousSealTest.SealTestRunning(); };
  StepWhileRunning(rig.host, running, 60.0);
  const auto sent = rig.host.SentIds();
  EXPECT_GE(std::count(sent.begin(), sent.end(), kMsgSealTestSweep), 5);
  EXPECT_TRUE(rig.state.ContinuousSealTestRunning());
  // Nothing else starts meanwhile.
  EXPECT_FALSE(commands.StartAbsolute(0));

  commands.SealTest();  // pressed again: broken
  // The second press only asks for the end; the seal test must still be stepped to its end and
  // reaped before the commands are idle.
  ASSERT_TRUE(StepUntilEnded(
      rig.host, running, [&] { return rig.continuousSealTest.Reap(); }, 1000.0, [&] { return commands.Idle(); }));
  EXPECT_FALSE(rig.state.ContinuousSealTestRunning());
  EXPECT_FALSE(rig.core.State().runningLamp);
  EXPECT_TRUE(rig.host.TimerRunning(AcquisitionCommands::kRefreshTimer));
  EXPECT_EQ(sim.TaskCount(), 1);
}

}  // namespace
