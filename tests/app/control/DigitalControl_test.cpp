/*
 * Tests digital lines in both directions, and the diagnostic prompts. Outputs are shown as buttons
 * and toggled by clicks; inputs are polled by the refresh timer or, during a series, by the
 * acquisition thread, and a level change runs the command string whose trigger matches it. Strings
 * run when messages are pumped on the test thread, so the tests first change a line, then step the
 * clock or pump, and then look at the written lines or the settings.
 */
#include <gtest/gtest.h>

#include <thread>

#include "ControlRig.h"
#include "KindCapabilities.h"
#include "app/control/DiagnosticCommands.h"
#include "app/control/DigitalLines.h"

namespace {

// An NI-DAQmx board whose digital inputs the test sets, apart from the outputs.
class InputBackend : public LoggingBackend {
 public:
  using LoggingBackend::LoggingBackend;
  // Fills the first eight entries and leaves the other 56 as they were passed in.
  void ReadDigitalInput(std::array<std::int32_t, 64>& lines) override {
    for (int line = 0; line < 8; ++line) lines[line] = inputs[line];
  }
  std::array<std::int32_t, 8> inputs{};
};

// The refresh timer ticks every millisecond.
void PollEveryMillisecond(ControlRig& rig) {
  rig.Settings().parameterUpdateTimeMs = 1;
  rig.View().Commands().StartRefreshTimer();
}

class DigitalControlTest : public ::testing::Test {
 protected:
  // The timer runs from the start, so a test needs just AdvanceMs to have the inputs polled.
  DigitalControlTest() { PollEveryMillisecond(rig); }
  // A slot's string counts its runs through the average count.
  void Trigger(int slot, int line, bool high) {
    // Each slot gets its own number, so slot 4 writes "AVERAGE 5" and Runs can tell the slots
    // apart by counting equal lines.
    rig.Settings().commandStrings[slot] = "AVERAGE " + std::to_string(slot + 1);
    // The last field is the level that fires: 1 on going high, 0 on going low.
    rig.Settings().commandTriggers[slot] = {1, line, high ? 1 : 0};
  }
  int Runs(int slot) { return rig.LinesEqual("AVERAGE " + std::to_string(slot + 1)); }

  ControlRig rig;
};

}  // namespace

TEST(DigitalLinesTest, ButtonsSitInRowsOfSixBelowTheCaption) {
  struct Case {
    int line;
    int x;
    int y;
  };
  const Case cases[] = {{0, 0, 22}, {5, 205, 22}, {6, 0, 44}, {11, 205, 44}, {12, 0, 66}, {15, 123, 66}};
  for (const Case& c : cases) {
    EXPECT_EQ(DigitalLines::ButtonPlace(c.line).x, c.x) << c.line;
    EXPECT_EQ(DigitalLines::ButtonPlace(c.line).y, c.y) << c.line;
  }
}

TEST_F(DigitalControlTest, TheOfflineInterfaceShowsEightButtonsWhileTheFlagIsOn) {
  DigitalLines& lines = rig.Control().Lines();
  EXPECT_EQ(lines.ShownButtons(), 0);
  rig.Settings().showDigitalOutButtons = 1;
  EXPECT_EQ(lines.ShownButtons(), 8);
  int refreshes = 0;
  rig.Control().SetHooks({[&] { ++refreshes; }, {}});
  rig.host.AdvanceMs(3);  // every refresh tick sets the check marks
  EXPECT_GE(refreshes, 3);
}

TEST_F(DigitalControlTest, ClickingAButtonTwiceReturnsTheLineAndARefusedWriteKeepsTheState) {
  DigitalLines& lines = rig.Control().Lines();
  EXPECT_TRUE(rig.Control().ToggleLine(3));
  EXPECT_TRUE(lines.IsHigh(3));
  EXPECT_FALSE(rig.Control().ToggleLine(3));
  EXPECT_FALSE(lines.IsHigh(3));
  EXPECT_FALSE(rig.Control().ToggleLine(8));  // the offline interface has lines 0..7
  EXPECT_FALSE(lines.IsHigh(8));
}

TEST_F(DigitalControlTest, AnInputChangeRunsItsStringOncePerLevelChange) {
  Trigger(4, 3, true);
  Trigger(10, 3, false);  // the slots beyond the ten Execute entries take part too
  Trigger(5, 2, true);
  AdDaInterface& adda = rig.rig.Interface();  // offline, the inputs mirror the outputs
  adda.SetDigIOHigh(3);
  rig.host.AdvanceMs(1);
  EXPECT_EQ(Runs(4), 1);
  EXPECT_EQ(Runs(10), 0);
  // Ten more polls at the same level run nothing, since it is the change that fires and not the
  // level.
  rig.host.AdvanceMs(10);
  EXPECT_EQ(Runs(4), 1);
  adda.SetDigIOLow(3);
  rig.host.AdvanceMs(1);
  EXPECT_EQ(Runs(4), 1);
  EXPECT_EQ(Runs(10), 1);
  adda.SetDigIOHigh(3);
  rig.host.AdvanceMs(1);
  EXPECT_EQ(Runs(4), 2);
  EXPECT_EQ(Runs(5), 0);
  EXPECT_EQ(rig.Control().Triggers().LastWord(), 0b1000);
}

TEST_F(DigitalControlTest, DuringASeriesTheAcquisitionThreadReadsTheInputsAndATriggerWhileAStringWaitsIsRefused) {
  Trigger(0, 1, true);
  ASSERT_TRUE(rig.Run("SW 0; WAIT"));  // the series stops the refresh timer
  // Raised after Run, so the change comes while the string is still waiting for its series.
  rig.rig.Interface().SetDigIOHigh(1);
  ASSERT_TRUE(rig.RunUntilAtRest());
  EXPECT_EQ(Runs(0), 0);
  EXPECT_EQ(rig.LinesEqual(CommandProcessor::kBusyMessage), 1);
  EXPECT_EQ(rig.Control().Triggers().LastWord(), 0b10);
}

TEST_F(DigitalControlTest, WithoutMonitoringNothingIsRead) {
  // A rig of its own, because the fixture's rig has monitoring on.
  ControlRig unmonitored(false);
  PollEveryMillisecond(unmonitored);
  unmonitored.Settings().commandStrings[0] = "AVERAGE 5";
  unmonitored.Settings().commandTriggers[0] = {1, 0, 1};
  unmonitored.rig.Interface().SetDigIOHigh(0);
  unmonitored.host.AdvanceMs(5);
  // A trigger that ran would have set the count to 5.
  EXPECT_EQ(unmonitored.Settings().averageCount, 1);
}

TEST(DigitalInputsTest, AnInputGoingHighShowsItsButtonCheckedThoughNoOutputWasWritten) {
  // The offline interface is not started, so the registered board is the one in use.
  ControlRig rig(true, false);
  auto owned = std::make_unique<InputBackend>(rig.host, rig.rig.State());
  // Taken before the move below hands over ownership; it reaches the backend for as long as the
  // interface keeps it.
  InputBackend& backend = *owned;
  AdDaInterface& adda = rig.rig.Interface();
  ASSERT_TRUE(adda.RegisterBackend(InterfaceKind::Nidaqmx, CapabilitiesOf(InterfaceKind::Nidaqmx), std::move(owned)));
  ASSERT_TRUE(adda.Initialize(static_cast<int>(InterfaceKind::Nidaqmx)));
  PollEveryMillisecond(rig);
  int displayChanges = 0;
  rig.Control().SetHooks({[&] { ++displayChanges; }, {}});
  backend.inputs[2] = 1;
  rig.host.AdvanceMs(1);
  EXPECT_EQ(adda.LineState(2), 4);  // the bit's weight
  EXPECT_TRUE(rig.Control().Lines().IsHigh(2));
  EXPECT_EQ(displayChanges, 1);

  // During a recording the acquisition thread reads the inputs and the user-interface thread runs the triggers.
  rig.Settings().commandStrings[7] = "AVERAGE 8";
  rig.Settings().commandTriggers[7] = {1, 5, 1};
  backend.inputs[5] = 1;
  // The worker only reads the inputs and leaves a message behind. The string runs inside
  // PumpMessages on this thread, so the count is checked after pumping.
  std::thread worker([&] { rig.Control().PollFromAcquisition(); });
  ASSERT_TRUE(rig.host.WaitForPendingMessage());
  rig.host.PumpMessages();
  worker.join();
  EXPECT_EQ(rig.Settings().averageCount, 8);
  // Input 2 is still high from the first part, so bits 5 and 2 are both set.
  EXPECT_EQ(rig.Control().Triggers().LastWord(), 0b100100);
}

TEST(DiagnosticCommandsTest, TheValuePromptProposesTheNextFileNameUntilCancelled) {
  FakeHost host;
  host.AnswerText("/data/cell9.dat");
  host.AnswerText("/data/other.dat");
  // Three prompts meet two answers, and the unanswered third ends the loop. Each proposal comes
  // from the answer before it: a trailing number is counted up, cell9 to cell10, and a name
  // without one gets "-1".
  DiagnosticCommands(host).Test();
  const auto reports = host.Reports();
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(reports[0].caption, DiagnosticCommands::kSamplePath);
  EXPECT_EQ(reports[1].caption, "/data/cell10.dat");
  EXPECT_EQ(reports[2].caption, "/data/other-1.dat");
  for (const auto& report : reports) EXPECT_EQ(report.text, "c");
}

TEST(DiagnosticCommandsTest, Test2SetsAndShowsBitsOfTheTestByte) {
  FakeHost host;
  DiagnosticCommands commands(host);
  // Yes means set a bit and asks for its number and value; no means show a bit and asks for the
  // number alone. Bit 3 set to 1 makes the byte 8.
  host.AnswerYes();
  host.AnswerValue(3);
  host.AnswerValue(1);
  commands.Test2();
  EXPECT_EQ(commands.TestByte(), 8);
  host.AnswerNo();
  host.AnswerValue(3);
  commands.Test2();
  host.AnswerNo();
  host.AnswerValue(9);  // outside the byte
  commands.Test2();
  // A set bit is shown by its weight, 8 for bit 3, and a bit outside the byte as 0.
  EXPECT_EQ(host.TextsOf(FakeHost::ReportKind::NumberBox), (std::vector<std::string>{"8", "0"}));
  host.AnswerYes();  // the bit prompt cancelled: nothing changes
  commands.Test2();
  host.AnswerYes();
  host.AnswerValue(3);
  host.AnswerValue(0);
  commands.Test2();
  EXPECT_EQ(commands.TestByte(), 0);
}
