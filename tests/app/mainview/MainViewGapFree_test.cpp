/*
 * Runs a continuous recording through the main view's commands, on a rig whose clock the test
 * itself moves forward. Starting lights a lamp and stops the refresh timer. Each chunk of data
 * then becomes one sweep of the stored series, and the end of the recording undoes both. The tests
 * differ in what ends or prevents the recording: Break, Stop, a new holding potential, bad
 * parameters, a disabled service or a seal test that is still running. Commands only ask for the
 * end, so the stored file is read after the rig has run until idle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "MainViewRig.h"
#include "RecordingCanvas.h"
#include "base/WindowMessageTable.h"
#include "data/DataFile.h"
#include "data/GapFreeParams.h"

namespace {

// The main view with the gap-free recording beside it, on the offline interface.
class MainViewGapFreeTest : public ::testing::Test {
 protected:
  // The display gets pointers to the fixture's own canvases, so drawings can be counted per
  // channel. The view timers are started here because the tests check that a recording stops the
  // refresh timer and that its end brings it back.
  MainViewGapFreeTest() {
    rig.services.gapFree = true;
    rig.services.printDataSize = [this] { ++dataSizeLines; };
    for (int c = 0; c < 4; ++c) rig.core.Display().SetCanvas(c, &canvases[c]);
    rig.core.Display().SetClientSize(1000, 700);
    rig.core.Commands().StartViewTimers();
    Settings().gapFreeSampleTimeMs = 1.0;  // chunks of 1000 points
  }
  AcquisitionCommands& Commands() { return rig.core.Commands(); }
  SettingsRecord& Settings() { return rig.settings.Current(); }
  int LinesEqual(const std::string& text) const {
    const auto lines = rig.host.Lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
  }
  bool RefreshTimerRunning() const { return rig.host.TimerRunning(AcquisitionCommands::kRefreshTimer); }

  MainViewRig rig;
  RecordingCanvas canvases[4];
  int dataSizeLines = 0;
};

}  // namespace

TEST_F(MainViewGapFreeTest, ButtonRecordsAndDrawsChunkAfterChunkUntilBreak) {
  Settings().numberOfChannels = 2;
  Commands().StartGapFree();
  EXPECT_TRUE(rig.core.State().gapFreeLamp);
  EXPECT_FALSE(RefreshTimerRunning());
  EXPECT_EQ(rig.core.Display().DisplayedChannels(), 2);
  EXPECT_FALSE(Commands().Idle());
  EXPECT_TRUE(Commands().RecordingRunning());
  EXPECT_FALSE(Commands().ToggleStore());
  // At 1 ms per point a chunk of 1000 points lasts 1 s, so 2500 ms cover two full chunks and half
  // of a third. That gives at least three clears per window and, after the Break, two stored
  // sweeps.
  rig.RunFor(2500.0);
  ASSERT_FALSE(Commands().Idle());
  // Each chunk starts a new trace at the left of the windows.
  for (int c = 0; c < 2; ++c) {
    EXPECT_GE(canvases[c].clears, 3) << c;
    EXPECT_GE(canvases[c].CountWith(TracePen::Trace), 20) << c;
  }
  // Only two channels are recorded, so the third window must stay untouched.
  EXPECT_EQ(canvases[2].drawings.size(), 0u);

  Commands().Break();
  EXPECT_EQ(LinesEqual("Break"), 1);
  // Break writes its line at once, but lamp, timer and file are settled only when the recording
  // has wound down.
  ASSERT_TRUE(rig.RunUntilIdle());
  EXPECT_FALSE(rig.core.State().gapFreeLamp);
  EXPECT_TRUE(RefreshTimerRunning());
  EXPECT_EQ(dataSizeLines, 1);
  ASSERT_TRUE(rig.currentFile);
  const QrSeries& series = *rig.currentFile->SeriesAt(0);
  EXPECT_EQ(series.gapFree, 1);
  EXPECT_EQ(series.SweepCount(), 2);  // the third chunk was broken off
  EXPECT_EQ(series.SweepAt(1)->numberOfPoints, 1000);
  EXPECT_EQ(LinesEqual("StopGapFreeScan offline"), 1);
}

TEST_F(MainViewGapFreeTest, HoldingBoxDuringTheRecordingEndsTheChunk) {
  Commands().StartGapFree();
  rig.RunFor(500.0);
  rig.frame.holdingMv = -40.0;  // what the rig's frame tells the recording, as the holding box does in the program
  EXPECT_TRUE(Commands().SetHolding(-40.0));
  // The new holding potential cut the first chunk at about 500 points. The next one runs to
  // roughly 1500 ms, so the Stop at 1700 ms falls into the third, which is still completed to its
  // 1000 points.
  rig.RunFor(1200.0);
  Commands().Stop();
  ASSERT_TRUE(rig.RunUntilIdle());
  const QrSeries& series = *rig.currentFile->SeriesAt(0);
  ASSERT_EQ(series.SweepCount(), 3);  // Stop during the second full chunk ends after the next one
  EXPECT_NEAR(series.SweepAt(0)->numberOfPoints, 500, 30);
  EXPECT_EQ(series.SweepAt(0)->label, "-80.");
  EXPECT_EQ(series.SweepAt(1)->label, "-40.");
  EXPECT_EQ(series.SweepAt(2)->numberOfPoints, 1000);
  // The change is expected in the second entry of the event list, so the first one is stepped
  // over.
  const GapFreeParams* change = series.gapFreeEvents ? series.gapFreeEvents->Next() : nullptr;
  ASSERT_NE(change, nullptr);
  EXPECT_DOUBLE_EQ(change->holdingPotentialMv, -40.0);
  EXPECT_FALSE(rig.core.State().stopPressed);
}

TEST_F(MainViewGapFreeTest, BadParametersReleaseTheButton) {
  // 0.001 s at 1 ms per point leaves a single point, which is refused before anything runs.
  Settings().gapFreeTimeWindowS = 0.001;  // one point per chunk
  Commands().StartGapFree();
  EXPECT_EQ(LinesEqual("Bad Gap free parameters. Maybe the sample time is too short."), 1);
  EXPECT_FALSE(rig.core.State().gapFreeLamp);
  EXPECT_TRUE(RefreshTimerRunning());
  EXPECT_TRUE(Commands().Idle());
}

TEST_F(MainViewGapFreeTest, NothingWithoutTheGapFreePart) {
  rig.services.gapFree = false;
  Commands().StartGapFree();
  // The message has a handler and counts as dispatched, yet it starts nothing either.
  EXPECT_TRUE(rig.messages.Dispatch(WindowMessageTable::kStartGapFree, 0));
  EXPECT_TRUE(Commands().Idle());
  EXPECT_FALSE(rig.core.State().gapFreeLamp);
}

// During a seal test the seal test is broken and the recording starts 50 ms later through message 1038.
TEST_F(MainViewGapFreeTest, StartDuringASealTestFollowsFiftyMillisecondsLater) {
  ASSERT_TRUE(rig.control.StartSealTest(ListItemAt(rig.stimulation.list, 1)));
  rig.RunFor(3);
  ASSERT_TRUE(Commands().SealTestRunning());
  Commands().StartGapFree();
  EXPECT_TRUE(rig.host.TimerRunning(AcquisitionCommands::kGapFreeTimer));
  EXPECT_FALSE(rig.core.State().gapFreeLamp);
  const double pressedAt = rig.host.NowMs();
  double startedAt = -1.0;
  // While an acquisition runs the host is stepped; otherwise messages are pumped, finished work is
  // reaped and the clock moves by 1 ms. The limit of 500 rounds turns a recording that never
  // starts into a failure instead of a hang, because startedAt then stays at -1.
  for (int i = 0; i < 500 && startedAt < 0.0; ++i) {
    if (rig.Running()) {
      rig.host.Step(1.0, [this] { return !rig.Running(); });
    } else {
      rig.host.PumpMessages();
      rig.control.Reap();
      rig.host.AdvanceMs(1.0);
    }
    if (rig.core.State().gapFreeLamp) startedAt = rig.host.NowMs();
  }
  ASSERT_GE(startedAt, 0.0);
  EXPECT_GE(startedAt - pressedAt, 50.0);
  EXPECT_FALSE(rig.host.TimerRunning(AcquisitionCommands::kGapFreeTimer));
  EXPECT_TRUE(rig.gapFree.Recording());
  Commands().Break();
  EXPECT_TRUE(rig.RunUntilIdle());
}
