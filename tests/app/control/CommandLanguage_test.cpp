/*
 * Runs command strings, stored strings and command files through the controls on a simulated
 * clock, and judges them by the text lines written, the settings changed and the series recorded.
 * A string runs command by command until it ends, fails or suspends itself at WAIT or DONOTHING;
 * the rest then stays pending until a timer of the fake host resumes it. Time moves when a test
 * advances the host or runs the rig, so checks made straight after a Run see the suspended state.
 * The written lines pile up within a test, which is why many tests call NewLines first to discard
 * the earlier ones.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "ControlRig.h"
#include "TempDir.h"
#include "acq/AcquisitionState.h"
#include "app/control/PolluxController.h"
#include "data/DataFile.h"

namespace {

// GoogleTest builds a new fixture for each test, so settings, written lines, error counts and
// files do not carry over from one test to the next. Inside a test they do, and several tests rely
// on that.
class CommandLanguageTest : public ::testing::Test {
 protected:
  // The index of the first line equal to text, or -1.
  int IndexOf(const std::string& text) const {
    // The local vector keeps both iterators in one container, which the search and the subtraction
    // below need.
    const auto lines = rig.host.Lines();
    const auto found = std::find(lines.begin(), lines.end(), text);
    return found == lines.end() ? -1 : static_cast<int>(found - lines.begin());
  }
  // Binary mode writes line ends and zero bytes exactly as given, which the CRLF and non-text
  // cases depend on. The stream is a temporary, so it is closed and the file complete before the
  // path is returned.
  std::string WriteFile(const std::string& name, const std::string& text) {
    const std::string path = folder.File(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  ControlRig rig;
  TempDir folder;
};

// A controller whose moves are refused while SetHome succeeds, so that one command string can show
// both outcomes. LastError is a fixed text and does not depend on which move failed.
class FailingPollux : public PolluxController {
 public:
  bool MoveRelative(double) override { return false; }
  bool MoveAbsolute(double) override { return false; }
  bool GoHome() override { return false; }
  bool SetHome() override { return true; }
  std::string LastError() const override { return "Not init in Move Rel"; }
};

}  // namespace

TEST_F(CommandLanguageTest, TwoSequencesWithAWaitBetweenThemGiveTwoSeriesAtTheirHoldingPotentials) {
  // Run returns at the first WAIT, with series 1 still going. The remainder is kept from just
  // behind the semicolon, hence the leading blank in the pending text. VHOLD takes volts and the
  // series stores millivolts: -0.06 becomes -60.
  ASSERT_TRUE(rig.Run("VHOLD -0.06; SW 0; WAIT; VHOLD -0.08; SW 0; WAIT"));
  EXPECT_TRUE(rig.rig.Pulsed().SeriesRunning());
  EXPECT_TRUE(rig.Processor().Busy());
  EXPECT_TRUE(rig.Processor().WaitActive());
  EXPECT_EQ(rig.Processor().PendingText(), " VHOLD -0.08; SW 0; WAIT");
  ASSERT_TRUE(rig.RunUntilAtRest());

  ASSERT_EQ(rig.SeriesCount(), 2);
  EXPECT_DOUBLE_EQ(rig.rig.CurrentFile()->SeriesAt(0)->holdingPotentialMv, -60.0);
  EXPECT_DOUBLE_EQ(rig.rig.CurrentFile()->SeriesAt(1)->holdingPotentialMv, -80.0);
  // The rest of the string ran once the first series had ended.
  const int resumed = IndexOf("Processing CommandString  VHOLD -0.08; SW 0; WAIT");
  ASSERT_GE(resumed, 0);
  EXPECT_LT(IndexOf("Starting series 1: Short"), resumed);
  EXPECT_GT(IndexOf("Starting series 2: Short"), resumed);
  EXPECT_EQ(rig.Processor().LastEnding(), CommandProcessor::Ending::kFinished);
}

TEST_F(CommandLanguageTest, EveryCommandIsEchoedUpperCasedExceptTheArgumentsOfWaitAndComment) {
  rig.NewLines();
  ASSERT_TRUE(rig.Run("setmode wholecell; comment Bath B, cell 3;wait 0"));
  // Only semicolons separate commands, so the comma stays inside the comment. The first line
  // repeats the string as typed; the echoes that follow have their surrounding blanks removed.
  EXPECT_EQ(rig.NewLines(),
            (std::vector<std::string>{"Processing CommandString setmode wholecell; comment Bath B, cell 3;wait 0",
                                      "SETMODE WHOLECELL", "COMMENT Bath B, cell 3", "WAIT 0"}));
}

TEST_F(CommandLanguageTest, AFailingCommandWritesItsMessageAndDropsTheRest) {
  struct Case {
    const char* command;
    const char* message;
  };
  const Case cases[] = {
      {"A9 1", "Too large channel number in analog output: allowed range = 0 ... 7"},
      {"A8 -1", "Too large channel number in analog output: allowed range = 0 ... 7"},
      {"SW -2", "Sweep index < -1"},
      {"SETMODE WC", "Incorrect recording mode"},
      {"G4 2", "Too large channel number in set display gain"},
      {"GAIN9 2", "Too large channel number in set gain"},
      {"OFF4 0.1", "Too large channel number in set display offset"},
      {"BREAKSTOP", "Unknown command - terminate batch file processing"},
      {"VHOLD 1E999", "Number out of range in VHOLD - terminate batch file processing"},
      {"COMMAND 11", "COMMAND 11: there is no command string 11 (1 ... 10)"},
      {"COMMAND 0", "COMMAND 0: there is no command string 0 (1 ... 10)"},
  };
  // The processor's count of error stops adds up over the cases, so the expected value grows by
  // one with each.
  int errors = 0;
  for (const Case& c : cases) {
    rig.NewLines();
    // AVERAGE 9 is the probe for the dropped rest: averageCount would become 9 if the string went
    // on after the failure.
    ASSERT_TRUE(rig.Run(std::string(c.command) + "; AVERAGE 9"));
    const auto lines = rig.NewLines();
    // The three lines are the processing line, the echo of the failing command and its message.
    // AVERAGE 9 leaves no echo, and a string run directly gets no line naming the place of the
    // stop, unlike stored strings and command files.
    ASSERT_EQ(lines.size(), 3u) << c.command;
    EXPECT_EQ(lines[2], c.message) << c.command;
    EXPECT_FALSE(rig.Processor().Busy()) << c.command;
    EXPECT_EQ(rig.Processor().ErrorStops(), ++errors) << c.command;
    EXPECT_EQ(rig.Settings().averageCount, 1) << c.command;
  }
}

TEST_F(CommandLanguageTest, SomeRefusalsOnlyWriteTheirLineAndGoOn) {
  rig.Run("POLLUX_MOVE_REL 10; POLLUX_GO_HOME; AVERAGE 3");
  EXPECT_EQ(rig.LinesEqual("Pollux not initialized"), 2);
  EXPECT_EQ(rig.Settings().averageCount, 3);

  FailingPollux pollux;
  rig.Control().SetPolluxSource([&pollux] { return &pollux; });
  // The refused move writes the controller's LastError, while SET_HOME succeeds without that text,
  // so it is counted once. AVERAGE 4 shows that the string went on.
  rig.Run("POLLUX_MOVE_ABS 200; POLLUX_SET_HOME; AVERAGE 4");
  EXPECT_EQ(rig.LinesEqual("Not init in Move Rel"), 1);
  EXPECT_EQ(rig.Settings().averageCount, 4);

  rig.Settings().channelDescriptors[1].value = 1.0;
  // SW 1 does not hold up the string, so GAIN1 arrives while the series is running and is refused.
  // The same command is accepted further down, once the rig has come to rest.
  rig.Run("SW 1; GAIN1 5; AVERAGE 6");
  EXPECT_EQ(rig.LinesEqual("Gain change not accepted during acquisition"), 1);
  EXPECT_DOUBLE_EQ(rig.Settings().channelDescriptors[1].value, 1.0);
  EXPECT_EQ(rig.Settings().averageCount, 6);
  ASSERT_TRUE(rig.RunUntilAtRest());
  rig.Run("GAIN1 5");
  EXPECT_DOUBLE_EQ(rig.Settings().channelDescriptors[1].value, 5.0);
  EXPECT_EQ(rig.Processor().ErrorStops(), 0);
}

TEST_F(CommandLanguageTest, CommandsSetTheViewsSettings) {
  SettingsRecord& settings = rig.Settings();
  settings.recordingMode = 0;
  settings.overlay = 1;
  struct Case {
    const char* command;
    std::function<bool()> holds;
  };
  // The order of the rows matters, because the settings persist from one row to the next. OVERLAY
  // without an argument toggles, so it needs the 1 left by the row before; G0 0 must leave the 3.0
  // set by GX 3; RESETSCALES has to undo the gain of G2 and the offset of OFF1. The conditions
  // capture the settings by reference and are evaluated after their command has run.
  const Case cases[] = {
      {"SETMODE wholecell", [&] { return settings.recordingMode == 3; }},
      {"SETMODE INOUT", [&] { return settings.recordingMode == 0; }},
      {"AVERAGE 0", [&] { return settings.averageCount == 1; }},
      {"AVERAGE 12", [&] { return settings.averageCount == 12; }},
      {"OVERLAY 1", [&] { return settings.overlay == 1; }},  // already on: unchanged
      {"OVERLAY", [&] { return settings.overlay == 0; }},
      {"OVERLAY 0", [&] { return settings.overlay == 0; }},
      {"OVERLAY 7", [&] { return settings.overlay == 1; }},
      {"OVERLAYALL 1", [&] { return settings.overlayAll == 1; }},
      {"SHOWLEAK 0", [&] { return settings.showPn == 0; }},
      {"SUBTRACTLEAK 0", [&] { return settings.leakSubtraction == 0; }},
      {"SUBTRACTBASELINE", [&] { return settings.subtractBaseline == 1; }},
      {"FILTER -2000", [&] { return settings.filterFrequencyHz == 2000.0; }},
      {"G2 4.5", [&] { return settings.displayGain[2] == 4.5; }},
      {"GX 3", [&] { return settings.displayGain[0] == 3.0; }},  // a non-digit is channel 0
      {"G0 0", [&] { return settings.displayGain[0] == 3.0; }},  // refused, as the gain box refuses it
      {"OFF1 0.25", [&] { return settings.displayOffset[1] == 0.25; }},
      {"GAIN3 7", [&] { return settings.channelDescriptors[3].value == 7.0; }},
      {"ZAPDURATION 0.002", [&] { return settings.zapDurationS == 0.002; }},
      {"ZAPDURATION -1", [&] { return settings.zapDurationS == 0.002; }},
      {"ZAPAMPLITUDE 0.4", [&] { return settings.zapAmplitudeMv == 400.0; }},
      {"PLAYSOUND 1", [&] { return settings.playSound == 1; }},
      {"PLAYSOUND 0", [&] { return settings.playSound == 0; }},
      {"STORE 0", [&] { return settings.storeOnFile == 0; }},
      {"STORE", [&] { return settings.storeOnFile == 1; }},
      {"RESETSCALES", [&] { return settings.displayGain[2] == 1.0 && settings.displayOffset[1] == 0.0; }},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(rig.Run(c.command));
    EXPECT_TRUE(c.holds()) << c.command;
  }
  EXPECT_EQ(rig.Processor().ErrorStops(), 0);

  EXPECT_EQ(rig.LinesEqual("Display gain 0 not accepted"), 1);

  // Cleared first, so that the check below can only be met by the VHOLD command.
  rig.rig.State().holdingChanged = false;
  rig.Run("VHOLD -0.07");
  EXPECT_DOUBLE_EQ(rig.View().Holding().Value(), -70.0);
  EXPECT_TRUE(rig.rig.State().holdingChanged);
}

TEST_F(CommandLanguageTest, DigitalOutputCommandsSetTheLines) {
  AdDaInterface& adda = rig.rig.Interface();
  int buttonUpdates = 0;
  rig.Control().SetHooks({[&] { ++buttonUpdates; }, {}});
  rig.Run("D5 1; DX 1; D3 7");
  EXPECT_EQ(adda.LineState(5), 1);
  EXPECT_EQ(adda.LineState(0), 1);  // a non-digit is line 0
  EXPECT_EQ(adda.LineState(3), 1);
  // Restarts the count, since the line commands above may have called the hook too; DO has to call
  // it once for the whole word.
  buttonUpdates = 0;
  rig.Run("DO 101");
  EXPECT_EQ(adda.DigitalOutputWord(), 0b101);
  EXPECT_EQ(buttonUpdates, 1);
  rig.Run("DO 0000000" + std::string(100, '1'));  // beyond the 8 lines of the offline interface: ignored
  EXPECT_EQ(adda.DigitalOutputWord(), 0b10000000);
  rig.Run("D9 1; AVERAGE 2");
  EXPECT_EQ(rig.LinesEqual("Digital output line 9 could not be set"), 1);
  EXPECT_EQ(rig.Settings().averageCount, 2);
}

TEST_F(CommandLanguageTest, CommandJumpsToAStoredStringAndNeverReturns) {
  SettingsRecord& settings = rig.Settings();
  // COMMAND counts from 1 and the array from 0, so COMMAND 3 runs commandStrings[2]. The jump
  // replaces the rest of the string, so VHOLD -0.05 is not even echoed and the holding potential
  // stays at -10 mV.
  settings.commandStrings[0] = "VHOLD -0.01; COMMAND 3; VHOLD -0.05";
  settings.commandStrings[2] = "average 7";
  ASSERT_TRUE(rig.Control().RunSlot(0));
  EXPECT_DOUBLE_EQ(rig.View().Holding().Value(), -10.0);
  EXPECT_EQ(settings.averageCount, 7);
  EXPECT_EQ(rig.LinesEqual("VHOLD -0.05"), 0);
  EXPECT_FALSE(rig.Processor().Busy());
}

TEST_F(CommandLanguageTest, AJumpLoopIsEndedAndALoopWithAWaitRunsUntilStopped) {
  SettingsRecord& settings = rig.Settings();
  settings.commandStrings[0] = "CLEAR; COMMAND 1";
  // Nothing in this loop suspends the string, so without the limit on jumps this call would not
  // return.
  ASSERT_TRUE(rig.Control().RunSlot(0));
  EXPECT_FALSE(rig.Processor().Busy());
  EXPECT_EQ(
      rig.LinesEqual("COMMAND 1: more than 1000 jumps without WAIT or DONOTHING - terminate batch file processing"), 1);
  EXPECT_EQ(rig.LinesEqual("Batch processing stopped in command string 1"), 1);

  settings.commandStrings[1] = "CLEAR; WAIT 10; COMMAND 2";
  ASSERT_TRUE(rig.Control().RunSlot(1));
  // The string waits at 0, 10, 20 and 30 ms, so 35 ms give four echoes of WAIT 10. The 50 ms after
  // the stop must not add another.
  rig.RunFor(35);
  EXPECT_EQ(rig.LinesEqual("WAIT 10"), 4);
  rig.Control().StopBatchExecution();
  EXPECT_FALSE(rig.Processor().Busy());
  EXPECT_EQ(rig.LinesEqual("Batch execution stopped"), 1);
  rig.RunFor(50);
  EXPECT_EQ(rig.LinesEqual("WAIT 10"), 4);
}

TEST_F(CommandLanguageTest, WaitPollsAtItsIntervalAndResumesWhenNothingRuns) {
  struct Case {
    const char* wait;
    int pollMs;
  };
  // A missing argument means 50 ms, and zero or a negative one is raised to 1 ms. Nothing is being
  // recorded here, so the first poll already resumes the string.
  const Case cases[] = {{"WAIT", 50}, {"WAIT 0", 1}, {"WAIT 20", 20}, {"WAIT -5", 1}};
  for (const Case& c : cases) {
    rig.Settings().averageCount = 1;
    ASSERT_TRUE(rig.Run(std::string(c.wait) + "; AVERAGE 9"));
    EXPECT_TRUE(rig.Processor().WaitActive()) << c.wait;
    rig.host.AdvanceMs(c.pollMs - 0.5);
    EXPECT_TRUE(rig.Processor().Busy()) << c.wait;
    rig.host.AdvanceMs(0.5);
    EXPECT_FALSE(rig.Processor().Busy()) << c.wait;
    EXPECT_FALSE(rig.host.TimerRunning(CommandProcessor::kWaitTimer)) << c.wait;
    EXPECT_EQ(rig.Settings().averageCount, 9) << c.wait;
  }
}

TEST_F(CommandLanguageTest, DoNothingPausesWithTheRefreshTimerStopped) {
  ASSERT_TRUE(rig.Run("DONOTHING 500; AVERAGE 9"));
  EXPECT_TRUE(rig.Processor().DelayActive());
  EXPECT_FALSE(rig.host.TimerRunning(AcquisitionCommands::kRefreshTimer));
  rig.host.AdvanceMs(499);
  EXPECT_TRUE(rig.Processor().Busy());
  // A string given while another is pending is refused and not queued: averageCount ends at 9, not
  // 3.
  EXPECT_FALSE(rig.Run("AVERAGE 3"));
  EXPECT_EQ(rig.LinesEqual(CommandProcessor::kBusyMessage), 1);
  rig.host.AdvanceMs(1);
  EXPECT_FALSE(rig.Processor().Busy());
  EXPECT_EQ(rig.Settings().averageCount, 9);
  EXPECT_TRUE(rig.host.TimerRunning(AcquisitionCommands::kRefreshTimer));

  // Stopped while it pauses, the refresh timer runs again.
  ASSERT_TRUE(rig.Run("DONOTHING 5000; AVERAGE 2"));
  rig.Control().StopBatchExecution();
  EXPECT_TRUE(rig.host.TimerRunning(AcquisitionCommands::kRefreshTimer));
  EXPECT_FALSE(rig.host.TimerRunning(CommandProcessor::kDelayTimer));
  EXPECT_EQ(rig.Processor().PendingText(), " AVERAGE 2");
  // Goes past the 5000 ms of the stopped pause. The pending text is still readable after the stop,
  // but it must not run, so averageCount stays at 9.
  rig.host.AdvanceMs(6000);
  EXPECT_EQ(rig.Settings().averageCount, 9);

  // Without a delay the string stays suspended until it is stopped.
  ASSERT_TRUE(rig.Run("DONOTHING; AVERAGE 4"));
  rig.host.AdvanceMs(100000);
  EXPECT_TRUE(rig.Processor().SuspendedForever());
  rig.Control().StopBatchExecution();
  EXPECT_FALSE(rig.Processor().Busy());
  EXPECT_EQ(rig.Settings().averageCount, 9);
}

TEST_F(CommandLanguageTest, SweepDuringASealTestStartsAfterItAndWaitWaitsForTheDelayedStart) {
  ASSERT_TRUE(rig.Run("STO 1"));
  rig.RunFor(20);
  ASSERT_TRUE(rig.View().Commands().SealTestRunning());
  rig.Run("STO 1");  // running already
  EXPECT_TRUE(rig.View().Commands().SealTestRunning());
  // The sweep cannot start while the seal test is running, so for a moment no series is running
  // although one is due. WAIT has to count that delayed start as activity; otherwise AVERAGE 9
  // would be echoed before the series starts.
  ASSERT_TRUE(rig.Run("SW 1; WAIT 1; AVERAGE 9"));
  ASSERT_TRUE(rig.RunUntilAtRest());
  EXPECT_EQ(rig.SeriesCount(), 1);
  EXPECT_EQ(rig.rig.CurrentFile()->SeriesAt(0)->stimulation->name, "Other");
  EXPECT_LT(IndexOf("Starting series 1: Other"), IndexOf("AVERAGE 9"));

  ASSERT_TRUE(rig.Run("STO"));
  rig.RunFor(20);
  EXPECT_TRUE(rig.View().Commands().SealTestRunning());
  ASSERT_TRUE(rig.Run("STO 0"));
  ASSERT_TRUE(rig.RunUntilAtRest());
  EXPECT_TRUE(rig.View().Commands().Idle());
}

TEST_F(CommandLanguageTest, SweepMinusOneRecordsGapFreeAndACommentDuringItBecomesAnEvent) {
  rig.Settings().gapFreeSampleTimeMs = 1.0;  // chunks of 1000 points
  std::string comment;
  rig.Run("COMMENT before");
  EXPECT_FALSE(rig.rig.State().TakeComment(comment));
  // DONOTHING suspends only the string, and the recording goes on meanwhile. The comment therefore
  // falls about 1.5 s into the recording, and BREAK ends it after about 3 s.
  ASSERT_TRUE(rig.Run("SW -1; DONOTHING 1500; COMMENT Bath changed to TEA; DONOTHING 1500; BREAK"));
  EXPECT_TRUE(rig.rig.GapFree().Recording());
  ASSERT_TRUE(rig.RunUntilAtRest());
  ASSERT_EQ(rig.SeriesCount(), 1);
  const QrSeries& series = *rig.rig.CurrentFile()->SeriesAt(0);
  EXPECT_EQ(series.gapFree, 1);
  std::vector<std::string> comments;
  // The events form a linked list that can hold other kinds, so only comments are collected. The
  // comment given before the recording must not be among them.
  for (const GapFreeParams* event = series.gapFreeEvents.get(); event != nullptr; event = event->Next())
    if (event->kind == GapFreeParams::kComment) comments.push_back(event->comment);
  EXPECT_EQ(comments, std::vector<std::string>{"Bath changed to TEA"});
  EXPECT_EQ(rig.Processor().ErrorStops(), 0);
}

TEST_F(CommandLanguageTest, CommandFileLinesRunTogether) {
  // Line ends do not separate commands. The two lines become the single command VHOLD -0.06SW 0,
  // whose number is read as far as -0.06, so the holding potential is set and no sweep starts.
  rig.Settings().commandFileName = WriteFile("lines.cmd", "VHOLD -0.06\nSW 0\n");
  rig.NewLines();
  ASSERT_TRUE(rig.Control().ReadCommandFile());
  EXPECT_EQ(rig.NewLines(), (std::vector<std::string>{"Processing batch file: " + rig.Settings().commandFileName,
                                                      "Processing CommandString VHOLD -0.06SW 0", "VHOLD -0.06SW 0"}));
  EXPECT_DOUBLE_EQ(rig.View().Holding().Value(), -60.0);
  EXPECT_TRUE(rig.View().Commands().Idle());

  // BREAK and STOP merge into one unknown command. The call still returns true: the result tells
  // that the file could be run, not that its commands succeeded.
  EXPECT_TRUE(rig.Control().RunCommandFile(WriteFile("two.cmd", "BREAK\r\nSTOP\r\n")));
  EXPECT_EQ(rig.LinesEqual("BREAKSTOP "), 1);
  EXPECT_EQ(rig.LinesEqual("Unknown command - terminate batch file processing"), 1);
}

TEST_F(CommandLanguageTest, AStopInACommandFileNamesItsLineAlsoAfterAWait) {
  const std::string path = WriteFile("stop.cmd", "CLEAR;\nSW 0;\nWAIT;\n\nAVERAGE 3;\nFOO 1;\nCLEAR");
  ASSERT_TRUE(rig.Control().RunCommandFile(path));
  ASSERT_TRUE(rig.RunUntilAtRest());
  EXPECT_EQ(rig.Settings().averageCount, 3);
  EXPECT_EQ(rig.LinesEqual("Batch processing stopped at line 6 of " + path), 1);
  EXPECT_EQ(rig.Processor().LastStop(), "\"FOO 1\" in line 6 of " + path);
  EXPECT_EQ(rig.Processor().LastEnding(), CommandProcessor::Ending::kStoppedByError);

  rig.Settings().commandStrings[1] = "CLEAR; XYZ";
  rig.Control().RunSlot(1);
  EXPECT_EQ(rig.LinesEqual("Batch processing stopped in command string 2"), 1);
}

TEST_F(CommandLanguageTest, ACommandFileThatCannotBeReadRunsNothing) {
  rig.Settings().commandFileName = folder.File("missing.cmd");
  rig.NewLines();
  EXPECT_FALSE(rig.Control().ReadCommandFile());
  EXPECT_EQ(rig.NewLines(), std::vector<std::string>{"Batch file could not be opened"});

  // The explicit length of 8 covers the five characters and three zero bytes. Without it the
  // string would end at the first zero byte, and the file would hold a valid SW 0 command.
  const std::string binary = WriteFile("binary.cmd", std::string("SW 0;\0\0\0", 8));
  EXPECT_FALSE(rig.Control().RunCommandFile(binary));
  EXPECT_EQ(rig.NewLines(),
            (std::vector<std::string>{"Processing batch file: " + binary, "Batch file is not a text file: " + binary}));
  EXPECT_EQ(rig.SeriesCount(), 0);
}
