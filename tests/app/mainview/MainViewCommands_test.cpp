/*
 * Drives the view's commands on a rig whose host has a hand-moved clock, and checks the state, log
 * lines, timers and drawings they leave behind. A typical test starts a series or seal test
 * through Commands(), lets it run a little with RunFor, presses something, and then calls
 * RunUntilIdle so that the end of the acquisition is handled before the final checks. Settings,
 * acquisition state and current file all live in the rig, so a test can arrange them directly.
 * Sequences are picked from the rig's list by number: 0 is "IV", 1 is "Short" and 2 is "Long", the
 * one used where something must happen in mid-series.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "KindCapabilities.h"
#include "MainViewRig.h"
#include "RecordingCanvas.h"
#include "acq/InterfaceConversions.h"
#include "base/WindowMessageTable.h"
#include "data/DataFile.h"
#include "data/document/SeriesGains.h"

namespace {

// Each test gets a fresh rig with four recording canvases attached and the view timers already
// running, which is why the tests can check the refresh timer without starting it.
class MainViewCommandsTest : public ::testing::Test {
 protected:
  MainViewCommandsTest() {
    for (int c = 0; c < 4; ++c) rig.core.Display().SetCanvas(c, &canvases[c]);
    rig.core.Display().SetClientSize(1000, 700);
    // The hooks go by position: the first counts refreshes, the second relabelling, and the fourth
    // is the one called on each tick of the elapsed timer. Empty ones are allowed.
    rig.core.SetHooks({[this] { ++refreshes; }, [this] { ++relabels; }, {}, {}});
    rig.core.Commands().StartViewTimers();
  }
  AcquisitionCommands& Commands() { return rig.core.Commands(); }
  SettingsRecord& Settings() { return rig.settings.Current(); }
  // Compares whole lines, so an expected count of 1 also catches a message that was written twice.
  int LinesEqual(const std::string& text) const {
    const auto lines = rig.host.Lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
  }

  MainViewRig rig;
  RecordingCanvas canvases[4];
  int refreshes = 0;
  int relabels = 0;
};

}  // namespace

// Follows a stored series from the button press to the idle view. The refresh timer has to stop
// for the length of the run and come back at the end, together with the lamp going off.
TEST_F(MainViewCommandsTest, SequenceButtonRunsAStoredSeriesAndDrawsIt) {
  Settings().numberOfChannels = 2;
  ASSERT_TRUE(Commands().StartAtPosition(0));
  EXPECT_TRUE(rig.core.State().runningLamp);
  EXPECT_FALSE(rig.host.TimerRunning(AcquisitionCommands::kRefreshTimer));
  EXPECT_EQ(rig.core.Display().DisplayedChannels(), 2);
  EXPECT_FALSE(Commands().Idle());
  ASSERT_TRUE(rig.RunUntilIdle());

  ASSERT_TRUE(rig.currentFile);
  ASSERT_EQ(rig.currentFile->SeriesCount(), 1);
  // "IV" has 3 sweeps, which sets the drawing counts below: at least 3 traces per channel and, as
  // each later sweep greys the one before it, at least 2 dimmed ones.
  EXPECT_EQ(rig.currentFile->SeriesAt(0)->SweepCount(), 3);
  EXPECT_EQ(LinesEqual("Starting series 1: IV"), 1);
  // Both channels were drawn; the overlay keeps every sweep and the window cleared at the series start.
  for (int c = 0; c < 2; ++c) {
    EXPECT_GE(canvases[c].CountWith(TracePen::Trace), 3) << c;
    EXPECT_GE(canvases[c].clears, 1) << c;
  }
  EXPECT_GE(canvases[0].CountWith(TracePen::Dimmed), 2);  // the previous sweep greyed at the next one
  // With 2 channels displayed, the third canvas must stay untouched although it is attached.
  EXPECT_EQ(canvases[2].drawings.size(), 0u);
  EXPECT_EQ(rig.state.firstNotDrawn[0], 99);
  // The end message restores the idle view.
  EXPECT_FALSE(rig.core.State().runningLamp);
  EXPECT_TRUE(rig.host.TimerRunning(AcquisitionCommands::kRefreshTimer));
  EXPECT_TRUE(Commands().Idle());
}

// StartAbsolute takes the number in the list, not the position of a button.
TEST_F(MainViewCommandsTest, CtrlDigitStartsAnAbsoluteSequenceAndFollowsTheRunningOne) {
  ASSERT_TRUE(Commands().StartAbsolute(1));
  EXPECT_EQ(rig.stimulation.currentIndex, 1);
  // This call comes while "Short" is under way. The refusal must not disturb it, which the single
  // starting line at the end confirms.
  EXPECT_FALSE(Commands().StartAbsolute(7));
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_EQ(LinesEqual("Starting series 1: Short"), 1);
  EXPECT_GE(relabels, 2);  // the press and message 1031
}

// Each refused call is followed by a check that its setting kept the old value, so a refusal has
// no partial effect.
TEST_F(MainViewCommandsTest, RefusalsWhileASeriesRuns) {
  ASSERT_TRUE(Commands().StartAtPosition(2));
  rig.RunFor(5);
  // Guards the test itself: had the series already ended, the refusals below would not be put to
  // the test.
  ASSERT_FALSE(Commands().Idle());
  EXPECT_FALSE(Commands().StartAtPosition(0));
  EXPECT_FALSE(rig.core.Controls().StepChannelCount(1));
  EXPECT_EQ(Settings().numberOfChannels, 1);
  EXPECT_FALSE(rig.core.Controls().StepAverageCount(1));
  EXPECT_FALSE(Commands().ToggleStore());
  EXPECT_EQ(Settings().storeOnFile, 1);
  EXPECT_FALSE(rig.core.SelectSet(1));
  EXPECT_EQ(rig.settings.CurrentIndex(), 0);
  EXPECT_FALSE(rig.core.MoveSequences(MainViewCore::SequenceMove::First));
  EXPECT_EQ(rig.stimulation.currentIndex, 2);
  // Zooming is allowed during a recording, but it pushes no undo snapshot. It only marks the
  // scaling as out of date, so that the next drawing computes it again.
  const int snapshots = rig.settings.UndoIndex();
  rig.core.Controls().ZoomChannel(0, 2.0);  // display changes refresh only
  EXPECT_EQ(rig.settings.UndoIndex(), snapshots);
  EXPECT_FALSE(rig.core.Display().Window(0).ScalingValid());
  Commands().Break();
  ASSERT_TRUE(rig.RunUntilIdle());
  // Breaking a series leaves its sequence selected. The calls that follow were refused above and
  // now succeed, which shows that the running series was the reason.
  EXPECT_EQ(rig.stimulation.currentIndex, 2);
  EXPECT_TRUE(rig.core.SelectSet(1));
  EXPECT_TRUE(rig.core.MoveSequences(MainViewCore::SequenceMove::First));
  EXPECT_EQ(rig.stimulation.currentIndex, 0);
}

// Break cuts the series short in mid-sweep, where Stop in the next test lets the sweep finish.
TEST_F(MainViewCommandsTest, BreakEndsTheSeriesWithALine) {
  ASSERT_TRUE(Commands().StartAtPosition(2));
  rig.RunFor(5);
  Commands().Break();
  // The worker may already have taken the request (and cleared it while ending), so the effect is checked
  // below: the series ends within the next sweep.
  EXPECT_EQ(LinesEqual("Break"), 1);
  ASSERT_TRUE(rig.RunUntilIdle(2000));
  // A break before anything is stored may leave no file at all, which counts as 0 sweeps.
  // Otherwise there must be fewer than the 2 sweeps of "Long".
  EXPECT_LT(rig.currentFile ? rig.currentFile->SeriesAt(0)->SweepCount() : 0, 2);
  Commands().Break();  // nothing runs: only the buttons are released
  EXPECT_EQ(LinesEqual("Break"), 1);
}

// "Long" has 2 sweeps, so exactly 1 stored sweep shows both that the current one was completed and
// that the next was not begun.
TEST_F(MainViewCommandsTest, StopEndsAfterTheCurrentSweep) {
  ASSERT_TRUE(Commands().StartAtPosition(2));
  rig.RunFor(5);
  Commands().Stop();
  // The pressed button and the request to the acquisition are separate flags. Both are raised at
  // once, and the button is released only when the series has ended.
  EXPECT_TRUE(rig.core.State().stopPressed);
  EXPECT_TRUE(rig.state.stopRequest);
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_EQ(LinesEqual("Stopped"), 1);
  ASSERT_TRUE(rig.currentFile);
  EXPECT_EQ(rig.currentFile->SeriesAt(0)->SweepCount(), 1);
  EXPECT_FALSE(rig.core.State().stopPressed);
  Commands().Stop();  // idle: nothing
  // No request may stay behind from an idle press, or it would still be pending when the next
  // series starts.
  EXPECT_FALSE(rig.state.stopRequest);
}

// The status line says what runs: the interface, the sequence with sweep n of m and the average, or the seal
// test, and the elapsed time.
TEST_F(MainViewCommandsTest, StatusLineShowsWhatRuns) {
  // The first field of the status line names the interface, so one has to be initialised before
  // the text can be compared.
  ASSERT_TRUE(rig.adda.Initialize(static_cast<int>(InterfaceKind::Offline)));
  EXPECT_EQ(rig.core.StatusText(), "offline | idle | 00:00:00");
  Settings().averageCount = 2;
  ASSERT_TRUE(Commands().StartAtPosition(2));  // "Long": 2 sweeps of 50 ms, 0.05 s apart
  std::vector<std::string> seen;
  // Keeps a text only when it differs from the one before, so however often the line is looked at,
  // the list holds just the succession of states.
  const auto note = [&] {
    const std::string text = rig.core.StatusText();
    if (seen.empty() || seen.back() != text) seen.push_back(text);
  };
  ASSERT_TRUE(StepUntilSeriesEnds(rig.host, rig.control, 60000.0, {}, note));
  // One more look after the series has ended, to catch the idle text that closes the expected
  // list.
  note();
  // Averages are nested inside sweeps: both averages of sweep 1 come before sweep 2 begins. Four
  // recordings of 50 ms and their pauses stay below one second, so the elapsed time does not move.
  const std::vector<std::string> expected = {"offline | Long: sweep 1 of 2, average 1 of 2 | 00:00:00",
                                             "offline | Long: sweep 1 of 2, average 2 of 2 | 00:00:00",
                                             "offline | Long: sweep 2 of 2, average 1 of 2 | 00:00:00",
                                             "offline | Long: sweep 2 of 2, average 2 of 2 | 00:00:00",
                                             "offline | idle | 00:00:00"};
  // Before the first sweep, if looked at then.
  std::erase(seen, "offline | Long: starting | 00:00:00");
  // Only an idle text at the front is dropped. The one at the end is part of what is expected and
  // must stay.
  if (!seen.empty() && seen.front() == "offline | idle | 00:00:00") seen.erase(seen.begin());
  EXPECT_EQ(seen, expected);

  // Started on the control directly, without the command, and the status line still shows it: the
  // text follows the acquisition and not the button.
  ASSERT_TRUE(rig.control.StartSealTest(ListItemAt(rig.stimulation.list, 1)));
  rig.RunFor(3);
  EXPECT_EQ(rig.core.StatusText(), "offline | seal test | 00:00:00");
  // With a seal test running, the same command ends it.
  Commands().SealTest();
  ASSERT_TRUE(rig.RunUntilIdle());
  // Raising the flag by hand is enough, since the text depends on it alone here. It is lowered
  // again so that the rig does not end the test with a run that never took place.
  rig.state.gapFreeRunning = true;
  EXPECT_EQ(rig.core.StatusText(), "offline | gap free | 00:00:00");
  rig.state.gapFreeRunning = false;
}

// Hold is refused while idle and can be switched on and off during a series.
TEST_F(MainViewCommandsTest, HoldOnlyWhileRecording) {
  Commands().ToggleHold();
  EXPECT_FALSE(rig.state.hold);
  ASSERT_TRUE(Commands().StartAtPosition(2));
  rig.RunFor(2);
  Commands().ToggleHold();
  EXPECT_TRUE(rig.state.hold);
  EXPECT_TRUE(rig.core.State().holdPressed);
  Commands().ToggleHold();
  EXPECT_FALSE(rig.state.hold);
  // Leaves hold switched on before the break, so that there is something for the end of the
  // acquisition to clear.
  Commands().ToggleHold();
  Commands().Break();
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_FALSE(rig.state.hold);  // cleared when the acquisition ends
  EXPECT_FALSE(rig.core.State().holdPressed);
}

// Switching storing off needs no file; switching it on needs one that can be written. The setting
// starts at 1, so the first toggle switches it off.
TEST_F(MainViewCommandsTest, StoreToggleAsksForAFileAndRefusesReadOnlyFiles) {
  Commands().ToggleStore();
  EXPECT_EQ(Settings().storeOnFile, 0);
  EXPECT_FALSE(Commands().ToggleStore());  // no data file and nobody to ask for one
  EXPECT_EQ(Settings().storeOnFile, 0);
  // The service reports success only after it has put a file in place, and the toggle then goes
  // ahead with it.
  rig.services.askForDataFile = [this] {
    rig.currentFile = std::make_unique<DataFile>();
    return true;
  };
  EXPECT_TRUE(Commands().ToggleStore());
  EXPECT_EQ(Settings().storeOnFile, 1);
  // Switches storing off again, so that the next toggle is an attempt to switch it on, this time
  // with a file that cannot be written.
  Commands().ToggleStore();
  rig.currentFile->readOnly = 1;
  EXPECT_FALSE(Commands().ToggleStore());
  EXPECT_TRUE(rig.host.HasReport(FakeHost::ReportKind::Sorry, "File is read only"));
  EXPECT_EQ(Settings().storeOnFile, 0);
}

// The series runs to its end as usual, but no data file comes into being and the view is marked
// instead.
TEST_F(MainViewCommandsTest, NotStoredSeriesIsShownAsSuch) {
  Settings().storeOnFile = 0;
  ASSERT_TRUE(Commands().StartAtPosition(1));
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_TRUE(rig.core.State().notStoredShown);
  EXPECT_FALSE(rig.currentFile);
}

TEST_F(MainViewCommandsTest, SealTestCommandStartsThroughTheFrontPanelAndBreaksWhenPressedAgain) {
  Settings().numberOfChannels = 2;
  QrStimulation* testPulse = ListItemAt(rig.stimulation.list, 1);
  int starts = 0;
  // The command does not start the seal test itself but asks this service. Its return value
  // decides whether the view goes into its running state.
  rig.services.startSealTest = [&] {
    ++starts;
    return rig.control.StartSealTest(testPulse);
  };
  Commands().SealTest();
  EXPECT_EQ(starts, 1);
  EXPECT_TRUE(Commands().SealTestRunning());
  EXPECT_TRUE(rig.core.State().runningLamp);
  EXPECT_FALSE(rig.host.TimerRunning(AcquisitionCommands::kRefreshTimer));
  EXPECT_EQ(rig.core.Display().DisplayedChannels(), 2);
  rig.RunFor(5);
  Commands().SealTest();  // pressed again: broken
  // The flag falls at the press, before the acquisition has wound down. The lamp and the refresh
  // timer are therefore checked only after RunUntilIdle.
  EXPECT_FALSE(Commands().SealTestRunning());
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_FALSE(rig.core.State().runningLamp);
  EXPECT_TRUE(rig.host.TimerRunning(AcquisitionCommands::kRefreshTimer));
  EXPECT_FALSE(rig.currentFile);  // nothing stored

  // A front panel that does not start leaves the view idle.
  rig.services.startSealTest = [] { return false; };
  Commands().SealTest();
  EXPECT_FALSE(rig.core.State().runningLamp);
  EXPECT_TRUE(rig.host.TimerRunning(AcquisitionCommands::kRefreshTimer));
}

// A sequence cannot start on top of a seal test. The press breaks the test, arms a timer and
// starts the sequence when that timer fires.
TEST_F(MainViewCommandsTest, SequenceButtonDuringASealTestStartsFiftyMillisecondsLater) {
  // A seal test as the front panel starts it.
  ASSERT_TRUE(rig.control.StartSealTest(ListItemAt(rig.stimulation.list, 1)));
  rig.RunFor(3);
  ASSERT_TRUE(Commands().SealTestRunning());
  // False means that nothing has started yet, not that the press was lost: the timer checked next
  // carries the request on.
  EXPECT_FALSE(Commands().StartAtPosition(2));
  EXPECT_TRUE(rig.host.TimerRunning(AcquisitionCommands::kStartSequenceTimer));
  EXPECT_FALSE(Commands().SealTestRunning());  // broken, flags cleared
  EXPECT_EQ(LinesEqual("Break"), 0);           // a seal test is broken without a line
  const double pressedAt = rig.host.NowMs();
  bool started = false;
  double startedAt = 0.0;
  // RunUntilIdle would run past the moment of interest, so the loop moves in steps of 1 ms and
  // notes the time when the lamp goes on. The limit of 500 rounds keeps a start that never comes
  // from hanging the test.
  for (int i = 0; i < 500 && !started; ++i) {
    if (rig.control.SeriesRunning()) {
      // While a series runs, the host steps along with it and leaves the step early once it has
      // ended. Otherwise the loop has to pump messages, reap the finished run and move the clock
      // itself, or the start timer would never come due.
      rig.host.Step(1.0, [this] { return !rig.control.SeriesRunning(); });
    } else {
      rig.host.PumpMessages();
      rig.control.Reap();
      rig.host.AdvanceMs(1.0);
    }
    if (rig.core.State().runningLamp) {
      started = true;
      startedAt = rig.host.NowMs();
    }
  }
  ASSERT_TRUE(started);
  // Only the lower bound is checked, because winding down the seal test and stepping the clock may
  // add to the delay.
  EXPECT_GE(startedAt - pressedAt, 50.0);
  // The timer works once: left running, it would start the sequence again.
  EXPECT_FALSE(rig.host.TimerRunning(AcquisitionCommands::kStartSequenceTimer));
  EXPECT_EQ(rig.stimulation.currentIndex, 2);
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_EQ(LinesEqual("Starting series 1: Long"), 1);
}

namespace {

// Remembers what is written to the DAC outputs.
class DacBackend : public LoggingBackend {
 public:
  using LoggingBackend::LoggingBackend;
  // Accepts every value and keeps the order, so the tests can check how often, where and what was
  // written.
  bool Write(int output, std::int32_t value) override {
    writes.emplace_back(output, value);
    return true;
  }
  std::vector<std::pair<int, std::int32_t>> writes;
};

}  // namespace

// Setting the potential only records it and raises a flag; the refresh timer carries it to the
// DAC.
TEST_F(MainViewCommandsTest, RefreshTimerWritesTheHoldingPotential) {
  auto owned = std::make_unique<DacBackend>(rig.host, rig.state);
  // Taken before the pointer is moved into the registration. The object itself stays where it is,
  // so the reference remains good for as long as the backend is registered.
  DacBackend& backend = *owned;
  rig.adda.RegisterBackend(InterfaceKind::Itc16, CapabilitiesOf(InterfaceKind::Itc16), std::move(owned));
  ASSERT_TRUE(rig.adda.Initialize(static_cast<int>(InterfaceKind::Itc16)));
  Settings().stimulusDac = 1;

  EXPECT_TRUE(Commands().SetHolding(-70.0));
  EXPECT_TRUE(rig.state.holdingChanged);
  EXPECT_FALSE(Commands().SetHolding(-70.0));
  // One increment is 5 mV with these settings: -70 + 5 = -65.
  EXPECT_TRUE(Commands().StepHoldingByIncrement(1));
  EXPECT_DOUBLE_EQ(rig.core.Holding().Value(), -65.0);
  int readings = 0;
  rig.services.refreshReadings = [&] { ++readings; };
  const int period = Settings().parameterUpdateTimeMs;
  ASSERT_TRUE(rig.host.TimerRunning(AcquisitionCommands::kRefreshTimer));
  // Three periods give three readings and three writes. Since no further write is found, the calls
  // to SetHolding did not write by themselves.
  rig.host.AdvanceMs(period * 3);
  EXPECT_EQ(readings, 3);
  // The count is cut towards zero and not rounded: a product of -2080.5 would be written as -2080.
  const auto expected = static_cast<std::int32_t>(std::trunc(DacCountsPerMillivolt(rig.adda, Settings()) * -65.0));
  ASSERT_EQ(backend.writes.size(), 3u);
  EXPECT_EQ(backend.writes.back(), std::make_pair(1, expected));
}

// The holding potential is kept within what the stimulus DAC can play (its full scale: 10.24 V at 0.1 V per
// 1000 mV gives 1024 mV here), with a line saying so; the DAC write never wraps round.
TEST_F(MainViewCommandsTest, HoldingPotentialStaysWithinTheDacRange) {
  auto owned = std::make_unique<DacBackend>(rig.host, rig.state);
  DacBackend& backend = *owned;
  rig.adda.RegisterBackend(InterfaceKind::Itc16, CapabilitiesOf(InterfaceKind::Itc16), std::move(owned));
  ASSERT_TRUE(rig.adda.Initialize(static_cast<int>(InterfaceKind::Itc16)));
  const double limit = HoldingLimit(rig.adda, Settings());
  ASSERT_NEAR(limit, 1024.0, 1e-9);
  // Drops whatever was reported during the set-up, because the lines are compared as a complete
  // list below.
  rig.host.ClearReports();

  // The result says whether the potential changed, not whether the request was met in full: going
  // from 0 to the limit counts as a change.
  EXPECT_TRUE(Commands().SetHolding(1e6));
  EXPECT_DOUBLE_EQ(rig.core.Holding().Value(), limit);
  EXPECT_EQ(rig.host.Lines(),
            std::vector<std::string>{"VHold 1e+06 mV is beyond the range of the DAC: set to 1024 mV"});
  // 1024 + 5 is brought back to 1024, which is the value already in force, hence false.
  EXPECT_FALSE(Commands().StepHolding(5.0));  // at the limit already
  EXPECT_DOUBLE_EQ(rig.core.Holding().Value(), limit);
  EXPECT_TRUE(Commands().SetHolding(-1020.0));
  // -1020 - 10 = -1030 lies beyond the lower end and becomes -1024, so the range is symmetrical in
  // millivolts.
  EXPECT_TRUE(Commands().StepHolding(-10.0));
  EXPECT_DOUBLE_EQ(rig.core.Holding().Value(), -limit);
  // In current clamp the limit keeps its number, and only the name and the unit in the line
  // change.
  Settings().currentClamp = 1;
  rig.host.ClearReports();
  EXPECT_TRUE(Commands().SetHolding(4000.0));
  EXPECT_EQ(rig.host.Lines(), std::vector<std::string>{"IHold 4000 pA is beyond the range of the DAC: set to 1024 pA"});
  EXPECT_TRUE(Commands().SetHolding(250.0));  // within: no line
  EXPECT_EQ(rig.host.Lines().size(), 1u);

  // Full scale in the positive direction is one count short of the range: the largest count, not a wrap.
  EXPECT_TRUE(WriteHoldingPotential(rig.adda, Settings(), limit));
  // The two ends differ by one count. With a range of 32768, for example, the limits would be
  // written as 32767 and -32768.
  EXPECT_TRUE(WriteHoldingPotential(rig.adda, Settings(), -limit));
  ASSERT_EQ(backend.writes.size(), 2u);
  EXPECT_EQ(backend.writes[0].second, rig.adda.GetDACRange() - 1);
  EXPECT_EQ(backend.writes[1].second, -rig.adda.GetDACRange());
}

TEST_F(MainViewCommandsTest, ElapsedTimerTicksEverySecond) {
  int shown = 0;
  // Replaces the whole set of hooks, so the counters of the fixture stand still from here on.
  rig.core.SetHooks({{}, {}, {}, [&] { ++shown; }});
  rig.host.AdvanceMs(3000);
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(rig.core.State().elapsedText, "00:00:03");
  // The text goes back to zero at once, without waiting for the next tick.
  Commands().ResetElapsedTimer();
  EXPECT_EQ(rig.core.State().elapsedText, "00:00:00");
}

// A request to show a stored series during a seal test is accepted, breaks the test and is carried
// out once the acquisition has ended.
TEST_F(MainViewCommandsTest, StoredSeriesWaitsForABrokenSealTest) {
  Settings().storeOnFile = 1;
  ASSERT_TRUE(Commands().StartAtPosition(1));
  ASSERT_TRUE(rig.RunUntilIdle());
  // Clears what recording the series has drawn, so that the counts below see only the stored
  // series being shown.
  for (auto& canvas : canvases) canvas.Reset();
  ASSERT_TRUE(rig.control.StartSealTest(ListItemAt(rig.stimulation.list, 1)));
  rig.RunFor(3);
  // True although nothing is drawn yet, as the next check shows.
  EXPECT_TRUE(rig.core.ShowStoredSeries(0));
  EXPECT_EQ(canvases[0].CountWith(TracePen::Trace), 0);
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_GE(canvases[0].CountWith(TracePen::Trace), 1);
  EXPECT_EQ(LinesEqual("Series 1: Short; "), 1);
}

// Dispatch answers false when nobody takes care of a message, so a missing part can be told from a
// handled message.
TEST_F(MainViewCommandsTest, MessagesWithoutTheirPartDoNothing) {
  for (int id : {WindowMessageTable::kRepaintDataTree, WindowMessageTable::kSealTestSweepReady,
                 WindowMessageTable::kZapAgain, WindowMessageTable::kResumeAfterWait}) {
    EXPECT_FALSE(rig.messages.Dispatch(id, 0)) << id;
  }
  EXPECT_TRUE(rig.messages.Dispatch(WindowMessageTable::kOpenStimulationEditor, 0));
  EXPECT_TRUE(rig.messages.Dispatch(WindowMessageTable::kForgetScaling, 0));
  // The text is built from these two fields of the state; the parameter of the message carries
  // nothing here.
  rig.state.averageProgress = 2;
  rig.state.averageCount = 4;
  EXPECT_TRUE(rig.messages.Dispatch(WindowMessageTable::kShowAverageProgress, 0));
  EXPECT_EQ(rig.core.State().averageProgressText, "2/4");
}

TEST_F(MainViewCommandsTest, FixGainReplacesTheGainsOfTheSelectedSeries) {
  std::optional<int> selected;
  rig.services.selectedSeries = [&] { return selected; };
  EXPECT_EQ(rig.core.SeriesForFixGain(), nullptr);  // nothing selected
  rig.currentFile = std::make_unique<DataFile>();
  auto added = std::make_unique<QrSeries>();
  // More than 4 channels, so that the warning appears. The series is returned all the same, and
  // four gains are set.
  added->NumberOfChannels = 6;
  QrSeries* series = rig.currentFile->AddSeries(std::move(added));
  const double volts = rig.adda.GetADCVoltageRange();
  const double counts = rig.adda.GetADCRange();
  // The factor stored with a series is volts per count divided by the gain. Stored() turns this
  // round, so the gain read back below is 1e9.
  series->ScaleFactor[0] = volts / counts / 1e9;
  selected = 0;
  ASSERT_EQ(rig.core.SeriesForFixGain(), series);
  EXPECT_TRUE(rig.host.HasReport(FakeHost::ReportKind::Sorry,
                                 "ERROR: MORE THAN 4 CHANNELS; ONLY THE FIRST 4 ARE CONSIDERED HERE"));
  const SeriesGains conversion(volts, counts);
  EXPECT_NEAR(conversion.Stored(*series)[0], 1e9, 1.0);
  // One entry of each kind: channels 0 and 2 get new gains, while the 0 and the not-a-number leave
  // theirs alone.
  EXPECT_TRUE(rig.core.FixGains(*series, {5e8, 0.0, 2.0, std::nan("")}));
  EXPECT_NEAR(conversion.Stored(*series)[0], 5e8, 1e-3);
  EXPECT_EQ(series->ScaleFactor[1], 1.0);  // gains of 0 and not-a-number leave the channel alone
  EXPECT_NEAR(conversion.Stored(*series)[2], 2.0, 1e-12);
  EXPECT_EQ(series->ScaleFactor[3], 1.0);
  EXPECT_TRUE(rig.state.dataModified);
  // Channels 0 and 2 already have these gains and the zeros are passed over, so nothing is left to
  // change.
  EXPECT_FALSE(rig.core.FixGains(*series, {5e8, 0.0, 2.0, 0.0}));  // nothing changed

  rig.currentFile->readOnly = 1;
  // A read-only file is refused when the series is asked for, before any gain can be entered.
  EXPECT_EQ(rig.core.SeriesForFixGain(), nullptr);
  EXPECT_TRUE(rig.host.HasReport(FakeHost::ReportKind::Sorry, "File is read only"));
}
