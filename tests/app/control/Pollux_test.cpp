/*
 * Tests the control of a motor axis over a serial line, from the bottom up. PolluxCore turns moves
 * into text commands, writes them to the line and keeps the position by reckoning from what it
 * sent. PolluxControl makes the core and its window on demand and reports failures, and the last
 * test drives both through the command language and checks the position stored with each series. A
 * SerialScript stands for the port: a test sets its answers beforehand and reads afterwards what
 * was written.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ControlRig.h"
#include "FakeHost.h"
#include "FakeSerialLine.h"
#include "app/control/PolluxControl.h"
#include "app/control/PolluxCore.h"
#include "data/DataFile.h"
#include "data/QrSeries.h"

namespace {

using Strings = std::vector<std::string>;
using Write = SerialLine::WriteResult;

// Sent in this order at each initialisation, velocity first and acceleration second; the failure
// cases below depend on that order.
const Strings kSetUp = {"0.4 1 snv ", "10.0 1 sna "};

class PolluxCoreTest : public ::testing::Test {
 protected:
  // The controller initialised on a line that takes everything; the set-up commands are forgotten.
  void Initialise() {
    ASSERT_TRUE(pollux.Initialise("/dev/ttyUSB3"));
    script.written.clear();
    script.timeoutsMs.clear();
  }

  FakeHost host;
  // Declared before the controller, whose line keeps a reference to it, so that it is destroyed
  // after the controller.
  SerialScript script;
  PolluxCore pollux{host, FakeSerialLine::On(script)};
};

TEST_F(PolluxCoreTest, InitialisingOpensAndConfiguresThePortAndSetsUpTheAxis) {
  ASSERT_TRUE(pollux.Initialise("/dev/ttyUSB3"));
  EXPECT_TRUE(pollux.Initialised());
  EXPECT_EQ(script.opened, Strings{"/dev/ttyUSB3"});
  ASSERT_EQ(script.formats.size(), 1u);
  EXPECT_EQ(script.formats[0].baudRate, 19200);
  EXPECT_EQ(script.formats[0].dataBits, 8);
  EXPECT_EQ(script.formats[0].stopBits, 2);
  EXPECT_EQ(script.formats[0].parity, SerialLineFormat::Parity::kNone);
  // The trailing blank belongs to the command and counts for its timeout: 10 characters give 150
  // ms and 11 give 160 ms.
  EXPECT_EQ(script.written, kSetUp);
  // 10 ms per character and 50 ms.
  EXPECT_EQ(script.timeoutsMs, (std::vector<int>{150, 160}));
}

TEST_F(PolluxCoreTest, AFailedInitialisationKeepsItsReasonAndLeavesThePortClosed) {
  struct Case {
    const char* what;
    SerialLine::OpenResult open;
    bool configures;
    std::vector<Write> writes;
    const char* error;
    // Cases that leave this out expect the line's own error text. A timed-out write expects
    // different words, although the line has an error text then too.
    const char* problem = "Permission error while locking the device";
  };
  const Case cases[] = {
      {"no port", SerialLine::OpenResult::kNoSuchPort, true, {}, "serial port does not exist"},
      {"busy", SerialLine::OpenResult::kRefused, true, {}, " some other error occured. Inform user."},
      {"format", SerialLine::OpenResult::kOpened, false, {}, " error setting serial port state "},
      {"velocity",
       SerialLine::OpenResult::kOpened,
       true,
       {Write::kTimedOut},
       "error writing to output buffer ",
       "the controller did not take the command in time"},
      {"acceleration",
       SerialLine::OpenResult::kOpened,
       true,
       {Write::kWritten, Write::kLost},
       "error writing to output buffer "},
  };
  for (const Case& c : cases) {
    SerialScript failing;
    failing.open = c.open;
    failing.configures = c.configures;
    // Answers are used up one per write, so {kWritten, kLost} lets the velocity through and fails
    // the acceleration.
    failing.writes.assign(c.writes.begin(), c.writes.end());
    failing.errorText = "Permission error while locking the device";
    PolluxCore controller(host, FakeSerialLine::On(failing));
    EXPECT_FALSE(controller.Initialise("/dev/ttyS0")) << c.what;
    EXPECT_FALSE(controller.Initialised()) << c.what;
    // Holds also where the port did open and a later step failed, so a failed start does not keep
    // the device occupied.
    EXPECT_FALSE(failing.isOpen) << c.what;
    // Checked before the move below, which replaces the last error with its own.
    EXPECT_EQ(controller.LastError(), c.error) << c.what;
    EXPECT_EQ(controller.PortProblem(), std::string("/dev/ttyS0: ") + c.problem) << c.what;
    EXPECT_FALSE(controller.MoveRelative(10.0)) << c.what;
    EXPECT_EQ(controller.LastError(), "Not init in Move Rel") << c.what;
    EXPECT_FALSE(controller.SetHome()) << c.what;
    EXPECT_EQ(controller.Position(), 0.0) << c.what;
  }
}

TEST_F(PolluxCoreTest, AMoveSendsTheDistanceInMillimetresWithoutTrailingZeros) {
  struct Case {
    double distanceUm;
    const char* command;
  };
  // Micrometres become millimetres with at most six decimals, and the point stays when the
  // decimals are gone: 2000 gives "2.". 1234.5678 rounds to 1.234568, and -0.0001 rounds to zero
  // and loses its sign.
  const Case cases[] = {
      {10.0, "0.01 1 nr "},          {0.0, "0. 1 nr "},     {2000.0, "2. 1 nr "},  {-10.0, "-0.01 1 nr "},
      {1234.5678, "1.234568 1 nr "}, {-0.0001, "0. 1 nr "}, {0.5, "0.0005 1 nr "}, {-12000.0, "-12. 1 nr "},
  };
  for (const Case& c : cases) EXPECT_EQ(PolluxCore::MoveCommand(c.distanceUm), c.command) << c.distanceUm;
}

TEST_F(PolluxCoreTest, MovesKeepThePositionAsCommanded) {
  Initialise();
  ASSERT_TRUE(pollux.MoveRelative(10.0));
  EXPECT_DOUBLE_EQ(pollux.Position(), 10.0);
  // An absolute move is sent as the distance from the kept position, here from 10 to 0, so "-0.01"
  // goes out.
  ASSERT_TRUE(pollux.MoveAbsolute(0.0));
  EXPECT_EQ(pollux.Position(), 0.0);
  ASSERT_TRUE(pollux.MoveRelative(0.1));
  ASSERT_TRUE(pollux.MoveRelative(0.2));
  // The steps before brought the axis to about 0.3, so 249.7 is sent as "0.2497". The position is
  // then set to the target and not to a sum, which could carry rounding errors.
  ASSERT_TRUE(pollux.MoveAbsolute(250.0));
  EXPECT_EQ(pollux.Position(), 250.0);  // exactly, whatever the sum of the steps
  ASSERT_TRUE(pollux.GoHome());
  EXPECT_EQ(pollux.Position(), 0.0);
  EXPECT_EQ(script.written,
            (Strings{"0.01 1 nr ", "-0.01 1 nr ", "0.0001 1 nr ", "0.0002 1 nr ", "0.2497 1 nr ", "-0.25 1 nr "}));
  EXPECT_EQ(pollux.MotorPosition(), 0.0f);
}

TEST_F(PolluxCoreTest, SetHomeWritesNothingAndNeedsAnInitialisedController) {
  EXPECT_FALSE(pollux.SetHome());
  Initialise();
  ASSERT_TRUE(pollux.MoveRelative(40.0));
  pollux.Close();
  EXPECT_FALSE(pollux.SetHome());
  // Closing the port keeps the position, and so it is still there when the port is opened again;
  // here it is SetHome that makes it zero.
  EXPECT_EQ(pollux.Position(), 40.0);
  Initialise();
  ASSERT_TRUE(pollux.SetHome());
  EXPECT_EQ(pollux.Position(), 0.0);
  // Initialise and the move before it wrote commands, but the second Initialise cleared them, so
  // this covers SetHome alone.
  EXPECT_TRUE(script.written.empty());
}

TEST_F(PolluxCoreTest, CommandsThatCannotBeSentWriteNothingAndKeepThePosition) {
  EXPECT_FALSE(pollux.SendCommand("1 nr "));
  EXPECT_EQ(pollux.LastError(), "Not initialized: could not execute 1 nr ");
  Initialise();
  // 254 characters is the longest command accepted; one more is refused before anything is
  // written.
  const std::string longest(254, 'x');
  EXPECT_TRUE(pollux.SendCommand(longest));
  EXPECT_FALSE(pollux.SendCommand(longest + "x"));
  EXPECT_EQ(pollux.LastError(), "Command too long:" + longest + "x");
  ASSERT_TRUE(pollux.MoveRelative(5.0));
  // A distance whose command would be too long, and one that is no number.
  EXPECT_FALSE(pollux.MoveRelative(1e300));
  // 1e300 micrometres is 1e297 millimetres, which written out has 298 digits before the point and
  // so passes the limit.
  EXPECT_EQ(pollux.LastError().rfind("Command too long:1", 0), 0u);
  EXPECT_FALSE(pollux.MoveRelative(std::nan("")));
  EXPECT_EQ(pollux.Position(), 5.0);
  // Refused commands never reached the line, so the position still holds, unlike after a failed
  // write.
  EXPECT_TRUE(pollux.PositionKnown());
  EXPECT_EQ(script.written, (Strings{longest, "0.005 1 nr "}));
}

TEST_F(PolluxCoreTest, AFailedWriteMakesThePositionUnknownUntilSetHome) {
  for (Write fault : {Write::kTimedOut, Write::kLost}) {
    SerialScript line;
    PolluxCore controller(host, FakeSerialLine::On(line));
    ASSERT_TRUE(controller.Initialise("/dev/ttyUSB0"));
    ASSERT_TRUE(controller.MoveRelative(100.0));
    // Queued after the set-up and the first move, which would otherwise have used up the fault.
    line.writes.push_back(fault);
    line.errorText = "Input/output error";
    host.ClearReports();
    EXPECT_FALSE(controller.MoveRelative(50.0));
    EXPECT_EQ(controller.LastError(), "error writing to output buffer ");
    // Whether the axis moved cannot be told after a failed write, so neither the old position nor
    // the new one is kept.
    EXPECT_FALSE(controller.PositionKnown());
    EXPECT_TRUE(std::isnan(controller.MotorPosition()));
    ASSERT_EQ(host.Lines().size(), 1u);
    EXPECT_EQ(host.Lines()[0].rfind("Pollux on /dev/ttyUSB0: ", 0), 0u) << host.Lines()[0];
    // An absolute move cannot be worked out from an unknown position.
    EXPECT_FALSE(controller.GoHome());
    if (fault == Write::kLost) {
      // The port is given up; a reinitialisation takes it again, the position staying unknown.
      EXPECT_FALSE(controller.Initialised());
      EXPECT_FALSE(line.isOpen);
      EXPECT_EQ(controller.PortProblem(), "/dev/ttyUSB0: Input/output error");
      // This message comes from GoHome: a closed port is reported ahead of the unknown position,
      // and in the words of the relative move.
      EXPECT_EQ(controller.LastError(), "Not init in Move Rel");
      ASSERT_TRUE(controller.Initialise("/dev/ttyUSB0"));
      // Opening the port again tells nothing about where the axis stands.
      EXPECT_FALSE(controller.PositionKnown());
    } else {
      // After a timeout the port stays open, so it is the unknown position that stops GoHome.
      EXPECT_TRUE(controller.Initialised());
      EXPECT_EQ(controller.LastError().rfind("Position unknown in Move Abs", 0), 0u);
    }
    // Relative moves still go out; the position stays unknown until it is taken as home.
    line.written.clear();
    EXPECT_TRUE(controller.MoveRelative(-20.0));
    EXPECT_FALSE(controller.PositionKnown());
    ASSERT_TRUE(controller.SetHome());
    EXPECT_TRUE(controller.PositionKnown());
    EXPECT_EQ(controller.MotorPosition(), 0.0f);
    ASSERT_TRUE(controller.MoveAbsolute(30.0));
    // The second move is 0.03, reckoned from the new home; the earlier moves of 100 and -20 no
    // longer count.
    EXPECT_EQ(line.written, (Strings{"-0.02 1 nr ", "0.03 1 nr "}));
  }
}

TEST_F(PolluxCoreTest, TheToolWindowsStepMovesAndItsIncrementChangesTheStep) {
  Initialise();
  int stepShown = 0;
  int positionShown = 0;
  // The first hook is for the position, the second for the step.
  pollux.SetHooks({[&] { ++positionShown; }, [&] { ++stepShown; }});
  EXPECT_EQ(pollux.Step(), 100.0);
  EXPECT_EQ(pollux.StepIncrement(), 50.0);
  pollux.IncreaseStep();
  EXPECT_EQ(pollux.Step(), 150.0);
  ASSERT_TRUE(pollux.MoveStepForward());
  ASSERT_TRUE(pollux.MoveStepBack());
  pollux.SetStepIncrement(400.0);
  pollux.DecreaseStep();
  pollux.DecreaseStep();
  // Two decreases of 400 take 150 to -250 and then to -650. A negative step is allowed, and the
  // next decrease would give -1050 but is held at -1000.
  EXPECT_EQ(pollux.Step(), -650.0);
  pollux.DecreaseStep();  // no further than the step box allows
  EXPECT_EQ(pollux.Step(), -1000.0);
  // One increase and three decreases, the held one included; setting the increment does not call
  // the hook.
  EXPECT_EQ(stepShown, 4);
  EXPECT_EQ(positionShown, 2);
  EXPECT_EQ(script.written, (Strings{"0.15 1 nr ", "-0.15 1 nr "}));
  // Moves from the window are not reported; a controller that is not there only refuses.
  pollux.Close();
  EXPECT_FALSE(pollux.MoveStepForward());
  EXPECT_TRUE(host.Lines().empty());
}

class PolluxControlTest : public ::testing::Test {
 protected:
  PolluxControl& Control() {
    if (!control) {
      // Each line handed out writes to the same script, so its counts run on across
      // reinitialisations.
      control = std::make_unique<PolluxControl>(host, [this] { return FakeSerialLine::On(script); });
      // Set before a test can call StartUp, which makes the window and already needs both hooks.
      control->SetWindowHooks(
          {[this](PolluxCore&) { ++windowsMade; }, [this](bool visible) { shown.push_back(visible); }});
    }
    return *control;
  }

  FakeHost host;
  SerialScript script;
  std::unique_ptr<PolluxControl> control;
  int windowsMade = 0;
  std::vector<bool> shown;
};

TEST_F(PolluxControlTest, NothingIsMadeUnlessTheSettingsAskForIt) {
  Control().StartUp(false);
  EXPECT_EQ(Control().Controller(), nullptr);
  // Without a controller the position reads 0, whereas one that has lost its position gives NaN.
  EXPECT_EQ(Control().MotorPosition(), 0.0f);
  Control().ToggleWindow();
  EXPECT_EQ(windowsMade, 0);
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(script.opened.empty());
}

TEST_F(PolluxControlTest, AtStartUpTheControllerAndItsWindowAreMadeOnTheProfilesPort) {
  // Written before StartUp, which reads the port there; without the entry /dev/ttyUSB0 is used, as
  // the failure tests show.
  host.WriteProfileString("PolluxSection", "SerialPort", "/dev/ttyACM1");
  Control().StartUp(true);
  ASSERT_NE(Control().Controller(), nullptr);
  EXPECT_TRUE(Control().Controller()->Initialised());
  EXPECT_EQ(script.opened, Strings{"/dev/ttyACM1"});
  EXPECT_EQ(script.written, kSetUp);
  EXPECT_EQ(windowsMade, 1);
  EXPECT_TRUE(Control().WindowVisible());
  Control().ToggleWindow();
  Control().ToggleWindow();
  Control().WindowClosed();
  Control().ToggleWindow();
  // StartUp shows the window, the two toggles hide and show it, and the last one shows it again.
  // WindowClosed only notes that the window is gone, adding no entry; without it the last toggle
  // would hide a window already closed.
  EXPECT_EQ(shown, (std::vector<bool>{true, false, true, true}));
  EXPECT_TRUE(host.Alerts().empty());
}

TEST_F(PolluxControlTest, AFailedStartUpIsAnAlertAndKeepsTheWindow) {
  script.open = SerialLine::OpenResult::kNoSuchPort;
  script.errorText = "No such file or directory";
  Control().StartUp(true);
  EXPECT_EQ(host.Alerts(), Strings{"Could not initialze Pollux"});
  // The alert stays short; the core's error and, in brackets, the port's problem go to the message
  // lines.
  EXPECT_EQ(host.Lines(), Strings{"Pollux: serial port does not exist (/dev/ttyUSB0: No such file or directory)"});
  ASSERT_NE(Control().Controller(), nullptr);
  EXPECT_FALSE(Control().Controller()->Initialised());
  EXPECT_EQ(windowsMade, 1);
  EXPECT_EQ(Control().MotorPosition(), 0.0f);
}

TEST_F(PolluxControlTest, ReinitialisingMakesTheControllerIfNeededAndReopensThePort) {
  script.open = SerialLine::OpenResult::kRefused;
  script.errorText = "Permission error while locking the device";
  EXPECT_FALSE(Control().Reinitialise());
  // Asked for by hand, a failure gives message lines only, where a failure at start-up also raises
  // an alert.
  EXPECT_EQ(host.Lines(), (Strings{"Could not initialze Pollux.",
                                   "Pollux:  some other error occured. Inform user. (/dev/ttyUSB0: Permission "
                                   "error while locking the device)"}));
  EXPECT_TRUE(host.Alerts().empty());
  EXPECT_EQ(windowsMade, 1);

  script.open = SerialLine::OpenResult::kOpened;
  ASSERT_TRUE(Control().Reinitialise());
  ASSERT_TRUE(Control().Controller()->MoveRelative(20.0));
  ASSERT_TRUE(Control().Reinitialise());
  // The refused first attempt had nothing to close, so the one close belongs to the last call.
  EXPECT_EQ(script.closes, 1);  // the open port was closed first
  EXPECT_EQ(windowsMade, 1);    // the window was made once
  // The axis did not move while the port was reopened, and its position is carried over.
  EXPECT_EQ(Control().MotorPosition(), 20.0f);
  EXPECT_EQ(script.opened.size(), 3u);
}

TEST(PolluxCommands, TheFourCommandsMoveTheAxisAndASeriesTakesItsPosition) {
  ControlRig rig;
  SerialScript script;
  PolluxControl control(rig.host, [&script] { return FakeSerialLine::On(script); });
  // A function and not a pointer, because the controller is made only later by Reinitialise; until
  // then the source gives null and the commands answer "Pollux not initialized".
  rig.Control().SetPolluxSource([&control]() -> PolluxController* { return control.Controller(); });
  rig.rig.Frame().SetMotorPositionSource([&control] { return control.MotorPosition(); });

  rig.Run("POLLUX_MOVE_REL 10");
  EXPECT_EQ(rig.LinesEqual("Pollux not initialized"), 1);
  ASSERT_TRUE(control.Reinitialise());
  script.written.clear();

  ASSERT_TRUE(rig.Run("POLLUX_MOVE_REL 10; POLLUX_MOVE_ABS 0; POLLUX_MOVE_ABS 250; SW 0; WAIT"));
  ASSERT_TRUE(rig.RunUntilAtRest());
  // Home is taken at 250, so the second series records -40 and the way home is 40, sent as "0.04".
  ASSERT_TRUE(rig.Run("POLLUX_SET_HOME; POLLUX_MOVE_REL -40; SW 0; WAIT; POLLUX_GO_HOME"));
  ASSERT_TRUE(rig.RunUntilAtRest());
  EXPECT_EQ(script.written, (Strings{"0.01 1 nr ", "-0.01 1 nr ", "0.25 1 nr ", "-0.04 1 nr ", "0.04 1 nr "}));
  ASSERT_EQ(rig.SeriesCount(), 2);
  EXPECT_EQ(rig.rig.CurrentFile()->SeriesAt(0)->motorPositionUm, 250.0f);
  EXPECT_EQ(rig.rig.CurrentFile()->SeriesAt(1)->motorPositionUm, -40.0f);

  // A lost port: its message, the command language goes on, and the next series records no position.
  script.writes.push_back(Write::kLost);
  ASSERT_TRUE(rig.Run("POLLUX_MOVE_REL 5; POLLUX_MOVE_REL 5; SW 0; WAIT"));
  ASSERT_TRUE(rig.RunUntilAtRest());
  // One fault gives two messages: the first move loses the port, and the second finds it closed.
  EXPECT_EQ(rig.LinesEqual("error writing to output buffer "), 1);
  EXPECT_EQ(rig.LinesEqual("Not init in Move Rel"), 1);
  ASSERT_EQ(rig.SeriesCount(), 3);
  EXPECT_TRUE(std::isnan(rig.rig.CurrentFile()->SeriesAt(2)->motorPositionUm));
  EXPECT_EQ(rig.Processor().ErrorStops(), 0);
  // The source refers to control, which is destroyed before rig, so it is taken out while both
  // still exist.
  rig.rig.Frame().SetMotorPositionSource({});
}

}  // namespace
