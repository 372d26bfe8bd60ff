#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "PulsedSeriesRig.h"
#include "acq/GaussianFilter.h"
#include "data/Sweep.h"

namespace {

// A worker that does not wait on the clock still looks at it a few times between two sweeps, and the test
// clock may move by a step at each look.
constexpr double kJitterMs = 3.0;

// The offline interface's counts for v mV at the default stimulus scale (10 V over 32768 counts, scale 0.1).
std::int16_t OfflineCounts(double millivolts) { return static_cast<std::int16_t>(std::trunc(millivolts * 32.768)); }

// Start times of the played sweeps, in ms.
std::vector<double> Starts(const LoggingBackend& backend) {
  std::vector<double> starts;
  for (const auto& sweep : backend.PlayedSweeps()) starts.push_back(sweep.startMs);
  return starts;
}

}  // namespace

TEST(PulsedSeries, OfflineSeriesStoresEverySweepOfTwoChannels) {
  PulsedSeriesRig rig;
  rig.settings.numberOfChannels = 2;
  QrStimulation* sequence = rig.Add(MakeSequence("IV", {{-80, 2}, {-20, 5}, {-80, 3}}, 3));
  ASSERT_TRUE(rig.Run(sequence));

  ASSERT_TRUE(rig.currentFile);
  ASSERT_EQ(rig.currentFile->SeriesCount(), 1);
  const QrSeries& series = *rig.currentFile->SeriesAt(0);
  EXPECT_EQ(series.NumberOfChannels, 2);
  ASSERT_TRUE(series.stimulation);
  EXPECT_EQ(series.stimulation->name, "IV");
  EXPECT_DOUBLE_EQ(series.holdingPotentialMv, -80.0);  // the header copied from the filled template
  EXPECT_FLOAT_EQ(series.motorPositionUm, 12.5f);
  ASSERT_EQ(series.SweepCount(), 3);
  for (int s = 0; s < 3; ++s) {
    const Sweep& sweep = *series.SweepAt(s);
    EXPECT_EQ(sweep.sweepNumber, s + 1);
    EXPECT_EQ(sweep.sweepNumberCopy, s + 1);
    EXPECT_EQ(sweep.repetitions, 1);
    EXPECT_EQ(sweep.leakFlag, 0);
    EXPECT_DOUBLE_EQ(sweep.temperatureC, 21.5);
    ASSERT_EQ(sweep.numberOfPoints, 100);
    ASSERT_EQ(sweep.data[0].size(), 100u);
    EXPECT_EQ(sweep.data[0][0], OfflineCounts(-80));
    EXPECT_EQ(sweep.data[0][50], OfflineCounts(-20));
    EXPECT_EQ(sweep.data[0][99], OfflineCounts(-80));
    EXPECT_EQ(sweep.data[1][50], -OfflineCounts(-20));  // odd channels record the negated stimulus
  }
  EXPECT_EQ(rig.dataBytes.load(), 3 * 2 * 100 * 2);
  EXPECT_TRUE(rig.state.dataModified);
  EXPECT_TRUE(rig.state.printDataSize);
  EXPECT_FALSE(rig.state.pulsedSeriesRunning);
  EXPECT_FALSE(rig.host.TimerRunning(kPulsedWaitTimerId));
  EXPECT_EQ(rig.state.sequenceToRun.load(), sequence);
  EXPECT_EQ(rig.state.maximumPoints.load(), 100);
  EXPECT_EQ(rig.frame.sweepsAnalysed, 3);
  EXPECT_EQ(rig.frame.headersFilled, 1);
  EXPECT_EQ(rig.frame.digitalPolls, 3);

  EXPECT_EQ(rig.host.Lines(), std::vector<std::string>{"Starting series 1: IV"});
  const auto ids = rig.host.SentIds();
  ASSERT_GE(ids.size(), 3u);
  EXPECT_EQ(ids.front(), kMsgSequenceRunning);
  EXPECT_EQ(ids[ids.size() - 2], kMsgRepaintTree);
  EXPECT_EQ(ids.back(), kMsgAcquisitionFinished);
  EXPECT_EQ(rig.CountSent(kMsgForgetScaling), 1);
  EXPECT_EQ(rig.CountSent(kMsgNewReadings), 3);
  EXPECT_EQ(rig.CountSent(kMsgSweepEndedDimmed), 3);
  EXPECT_EQ(rig.CountSent(kMsgRepaintTree), 2);  // the new series, and the end
  EXPECT_EQ(rig.CountSent(kMsgSealTestSweep), 0);
  EXPECT_EQ(rig.CountSent(kMsgSaveDataFile), 0);
}

TEST(PulsedSeries, SecondSeriesIsNumberedAfterTheFilesSeries) {
  PulsedSeriesRig rig;
  rig.settings.updateDiskFileAfterEachSeries = 1;
  rig.frame.writeAnalysisLines = true;
  QrStimulation* sequence = rig.Add(MakeSequence("Step", {{-80, 1}, {0, 1}}, 2));
  ASSERT_TRUE(rig.Run(sequence));
  rig.host.ClearReports();
  ASSERT_TRUE(rig.Run(sequence));
  EXPECT_EQ(rig.currentFile->SeriesCount(), 2);
  EXPECT_EQ(rig.host.Lines(), (std::vector<std::string>{"Starting series 2: Step", "analysed 0", "analysed 1"}));
  EXPECT_EQ(rig.CountSent(kMsgSaveDataFile), 2);  // after the sequence, and at the end of the series
}

// Intervals are start to start: a wait shorter than the sweep is late every time, and said so twice (by the
// scheduler and by the loop); no interval never is.
TEST(PulsedSeries, OvertimeFollowsTheSweepInterval) {
  struct Case {
    double intervalS;
    int overtimeLines;
  };
  for (const Case& c : {Case{0.0, 0}, Case{0.005, 2 * 4}, Case{0.05, 0}}) {
    PulsedSeriesRig rig;
    LoggingBackend& backend = rig.UseLoggingBackend();
    QrStimulation* sequence = rig.Add(MakeSequence("Int", {{-80, 2}, {0, 8}}, 5, c.intervalS));  // 10 ms sweeps
    ASSERT_TRUE(rig.Run(sequence));
    EXPECT_EQ(rig.Count("Overtime"), c.overtimeLines) << "interval " << c.intervalS;
    EXPECT_EQ(rig.currentFile->SeriesAt(0)->SweepCount(), 5);
    const auto starts = Starts(backend);
    ASSERT_EQ(starts.size(), 5u);
    for (std::size_t i = 1; i < starts.size(); ++i) {
      const double gap = starts[i] - starts[i - 1];
      if (c.intervalS > 0.01)
        EXPECT_NEAR(gap, c.intervalS * 1000.0, kJitterMs) << "interval " << c.intervalS;
      else
        EXPECT_NEAR(gap, 12.0, kJitterMs) << "interval " << c.intervalS;  // the next sweep starts at once
    }
  }
}

TEST(PulsedSeries, WaitBeforeTheFirstSweep) {
  PulsedSeriesRig rig;
  LoggingBackend& backend = rig.UseLoggingBackend();
  auto owned = MakeSequence("Wait", {{-80, 2}, {0, 8}}, 2, 0.3);
  owned->waitBeforeFirstSweep = 1;
  QrStimulation* sequence = rig.Add(std::move(owned));
  ASSERT_TRUE(rig.Run(sequence));
  const auto starts = Starts(backend);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_NEAR(starts[0], 300.0, kJitterMs);
  EXPECT_NEAR(starts[1] - starts[0], 300.0, kJitterMs);
  EXPECT_EQ(rig.Count("Overtime"), 0);
}

TEST(PulsedSeries, AverageOfFourOverFiveSweeps) {
  PulsedSeriesRig rig;
  LoggingBackend& backend = rig.UseLoggingBackend();
  backend.offsetPerSweep = 8;  // sweep n played records its stimulus + 8 n
  rig.settings.averageCount = 4;
  QrStimulation* sequence = rig.Add(MakeSequence("Avg", {{-80, 2}, {-20, 3}}, 5));
  ASSERT_TRUE(rig.Run(sequence));

  EXPECT_EQ(backend.PlayedCount(), 20);
  const QrSeries& series = *rig.currentFile->SeriesAt(0);
  ASSERT_EQ(series.SweepCount(), 5);
  for (int s = 0; s < 5; ++s) {
    const Sweep& sweep = *series.SweepAt(s);
    EXPECT_EQ(sweep.sweepNumber, s + 1);
    EXPECT_EQ(sweep.repetitions, 4);
    // played 4s .. 4s+3: mean offset 8 (4s + 1.5) = 32 s + 12; 32 counts per mV on this interface
    EXPECT_EQ(sweep.data[0][0], -80 * 32 + 32 * s + 12);
    EXPECT_EQ(sweep.data[0][30], -20 * 32 + 32 * s + 12);
  }
  EXPECT_EQ(rig.progress, (std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}));
  EXPECT_EQ(rig.CountSent(kMsgDrawNewPoints), 5);  // only the final drawing of each average
  EXPECT_EQ(rig.CountSent(kMsgNewReadings), 20);
}

TEST(PulsedSeries, AverageRoundsTowardZero) {
  PulsedSeriesRig rig;
  LoggingBackend& backend = rig.UseLoggingBackend();
  backend.offsetPerSweep = 1;
  rig.settings.averageCount = 2;
  QrStimulation* sequence = rig.Add(MakeSequence("Avg", {{-10, 1}, {10, 1}}, 1));
  ASSERT_TRUE(rig.Run(sequence));
  const Sweep& sweep = *rig.currentFile->SeriesAt(0)->SweepAt(0);
  EXPECT_EQ(sweep.data[0][0], (-320 + -319) / 2);  // -319.5 -> -319
  EXPECT_EQ(sweep.data[0][15], (320 + 321) / 2);   // 320.5 -> 320
}

// Four alternating leaks of size 0.25 around -100 mV for a step from -80 to -20 mV (32 counts per mV): the
// leak pulses are -100 -> -85 and -100 -> -115 mV, alternately added and subtracted, so the holding level cancels
// and the stored leak is the 60 mV step at full size; the stored sweep is the response minus it.
TEST(PulsedSeries, AlternatingLeaksAreScaledBackAndSubtracted) {
  for (int average : {1, 2}) {
    PulsedSeriesRig rig;
    LoggingBackend& backend = rig.UseLoggingBackend();
    rig.settings.averageCount = average;
    auto owned = MakeSequence("Leak", {{-80, 2}, {-20, 5}, {-80, 3}}, 1);
    owned->numberOfLeaks = 4;
    owned->leakSize = 0.25;
    owned->leakHoldingMv = -100.0;
    owned->leakAlternate = 1;
    owned->leakDelayS = 0.02;
    QrStimulation* sequence = rig.Add(std::move(owned));
    ASSERT_TRUE(rig.Run(sequence));

    const auto played = backend.PlayedSweeps();
    ASSERT_EQ(played.size(), 5u * average);
    for (int group = 0; group < average; ++group) {
      const auto* first = &played[5 * group];
      // test, leak, alternate, leak, alternate
      const std::vector<std::int16_t> stepLevels{-20 * 32, -85 * 32, -115 * 32, -85 * 32, -115 * 32};
      const std::vector<std::int16_t> holdLevels{-80 * 32, -100 * 32, -100 * 32, -100 * 32, -100 * 32};
      for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(first[i].stimulus[50], stepLevels[i]) << "sweep " << i;
        EXPECT_EQ(first[i].stimulus[0], holdLevels[i]) << "sweep " << i;
        EXPECT_DOUBLE_EQ(first[i].holdingForInterfaceMv, i == 0 ? -80.0 : -100.0);
      }
      for (int i = 1; i < 5; ++i)  // |leak delay| after the end of the previous sweep
        EXPECT_NEAR(first[i].startMs - first[i - 1].startMs, 10.0 + 1.0 + 20.0, kJitterMs);
    }

    const Sweep& sweep = *rig.currentFile->SeriesAt(0)->SweepAt(0);
    EXPECT_EQ(sweep.leakFlag, 1);
    ASSERT_EQ(sweep.leakData[0].size(), 100u);
    for (int j : {0, 19, 20, 50, 69, 70, 99}) {
      const bool inStep = j >= 20 && j < 70;
      EXPECT_EQ(sweep.leakData[0][j], inStep ? 60 * 32 : 0) << "point " << j;
      EXPECT_EQ(sweep.data[0][j], -80 * 32) << "point " << j;  // flat: the step was all leak
    }
    EXPECT_EQ(rig.dataBytes.load(), 2 * 100 * 2);  // data and leak blocks
  }
}

TEST(PulsedSeries, LeaksFirstWithNegativeLeakDelay) {
  PulsedSeriesRig rig;
  LoggingBackend& backend = rig.UseLoggingBackend();
  auto owned = MakeSequence("Pre", {{-80, 2}, {-20, 8}}, 2, 1.0);  // 10 ms sweeps, 1 s apart
  owned->numberOfLeaks = 4;
  owned->leakDelayS = -0.1;
  QrStimulation* sequence = rig.Add(std::move(owned));
  ASSERT_TRUE(rig.Run(sequence));

  const auto played = backend.PlayedSweeps();
  ASSERT_EQ(played.size(), 10u);
  for (int group = 0; group < 2; ++group) {
    for (int i = 0; i < 5; ++i) {
      const auto& sweep = played[5 * group + i];
      const bool test = i == 4;
      EXPECT_EQ(sweep.stimulus[50], test ? -20 * 32 : 15 * 32) << "group " << group << " sweep " << i;
      if (i > 0) {
        EXPECT_NEAR(sweep.startMs - played[5 * group + i - 1].startMs, 10.0 + 1.0 + 100.0, kJitterMs);
      }
    }
  }
  // The sweep interval counts from the first leak sweep of each group.
  EXPECT_NEAR(played[5].startMs - played[0].startMs, 1000.0, kJitterMs);
  EXPECT_EQ(rig.Count("Overtime"), 0);
  EXPECT_EQ(rig.currentFile->SeriesAt(0)->SweepCount(), 2);
}

TEST(PulsedSeries, RepeatsThenLinkedSequence) {
  struct Case {
    std::string firstLink;
    std::vector<std::string> series;
    bool notFound;
  };
  const std::vector<Case> cases{
      {"Second", {"First", "First", "Second", "Second", "Second"}, false},
      {"NIL", {"First", "First"}, false},
      {"Missing", {"First", "First"}, true},
  };
  for (const Case& c : cases) {
    PulsedSeriesRig rig;
    auto first = MakeSequence("First", {{-80, 1}, {0, 2}}, 2);
    first->numberOfRepeats = 2;
    first->linkedSequence = c.firstLink;
    auto second = MakeSequence("Second", {{-80, 1}, {10, 2}}, 1);
    second->numberOfRepeats = 3;
    second->linkedSequence = "nil";
    QrStimulation* start = rig.Add(std::move(first));
    rig.Add(std::move(second));
    ASSERT_TRUE(rig.Run(start)) << c.firstLink;

    std::vector<std::string> names;
    for (int s = 0; s < rig.currentFile->SeriesCount(); ++s) names.push_back(rig.currentFile->SeriesAt(s)->stimulation->name);
    EXPECT_EQ(names, c.series) << c.firstLink;
    EXPECT_EQ(rig.currentFile->SeriesAt(0)->SweepCount(), 2);
    EXPECT_EQ(rig.Count("ERROR: Linked sequence not found. "), c.notFound ? 1 : 0) << c.firstLink;
    EXPECT_EQ(rig.CountSent(kMsgSequenceRunning), static_cast<int>(c.series.size())) << c.firstLink;
    EXPECT_EQ(rig.CountSent(kMsgForgetScaling), static_cast<int>(c.series.size())) << c.firstLink;
    EXPECT_EQ(rig.frame.headersFilled, static_cast<int>(c.series.size())) << c.firstLink;
    EXPECT_EQ(rig.Count("Overtime"), 0) << c.firstLink;
    if (c.series.size() == 5) {
      EXPECT_EQ(rig.frame.currentIndices, (std::vector<int>{0, 1, 1, 1}));
      EXPECT_EQ(rig.state.sequenceToRun.load()->name, "Second");
      EXPECT_EQ(rig.Count("Starting series 5: Second"), 1);
    }
  }
}

TEST(PulsedSeries, RepeatAndLinkWaitsAreStartToStart) {
  PulsedSeriesRig rig;
  LoggingBackend& backend = rig.UseLoggingBackend();
  auto first = MakeSequence("First", {{-80, 2}, {0, 8}}, 1);
  first->numberOfRepeats = 2;
  first->repeatWaitS = 0.5;
  first->linkedSequence = "Second";
  first->linkWaitS = 0.2;
  auto second = MakeSequence("Second", {{-80, 2}, {0, 8}}, 1, 0.3);
  QrStimulation* start = rig.Add(std::move(first));
  rig.Add(std::move(second));
  ASSERT_TRUE(rig.Run(start));
  const auto starts = Starts(backend);
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_NEAR(starts[1] - starts[0], 500.0, kJitterMs);
  EXPECT_NEAR(starts[2] - starts[1], 200.0 + 300.0, kJitterMs);  // link wait plus the next sequence's sweep interval
  EXPECT_EQ(rig.Count("Overtime"), 0);
}

TEST(PulsedSeries, StopDuringAnAverageCompletesAndStoresIt) {
  PulsedSeriesRig rig;
  LoggingBackend& backend = rig.UseLoggingBackend();
  rig.settings.averageCount = 3;
  QrStimulation* sequence = rig.Add(MakeSequence("Avg", {{-80, 2}, {0, 8}}, 5, 0.05));
  ASSERT_TRUE(rig.control.StartSeries(sequence));
  ASSERT_TRUE(rig.RunUntilEnd(120000.0, [&] {
    if (backend.PlayedCount() == 2) rig.state.stopRequest = true;
  }));
  EXPECT_EQ(backend.PlayedCount(), 3);
  ASSERT_EQ(rig.currentFile->SeriesAt(0)->SweepCount(), 1);
  EXPECT_EQ(rig.currentFile->SeriesAt(0)->SweepAt(0)->repetitions, 3);
  EXPECT_EQ(rig.Count("Stopped"), 1);
  EXPECT_FALSE(rig.state.stopRequest);
  EXPECT_FALSE(rig.host.TimerRunning(kPulsedWaitTimerId));
  EXPECT_EQ(rig.host.SentIds().back(), kMsgAcquisitionFinished);
}

TEST(PulsedSeries, HoldDuringAWaitDelaysTheNextSweep) {
  PulsedSeriesRig rig;
  LoggingBackend& backend = rig.UseLoggingBackend();
  QrStimulation* sequence = rig.Add(MakeSequence("Hold", {{-80, 2}, {0, 8}}, 3, 0.2));
  ASSERT_TRUE(rig.control.StartSeries(sequence));
  while (backend.PlayedCount() < 1) rig.RunFor(1.0);
  rig.state.hold = true;
  rig.RunFor(2000.0);
  EXPECT_EQ(backend.PlayedCount(), 1);
  const double released = rig.host.NowMs();
  rig.state.hold = false;
  ASSERT_TRUE(rig.RunUntilEnd());
  const auto starts = Starts(backend);
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_NEAR(starts[1], released, kJitterMs);
  EXPECT_NEAR(starts[2] - starts[1], 200.0, kJitterMs);
  EXPECT_EQ(rig.Count("Overtime"), 0);  // the wait itself was kept
}

TEST(PulsedSeries, StoringOffKeepsOnlyTheLastSeriesWhenAsked) {
  for (int keep : {0, 1}) {
    PulsedSeriesRig rig;
    rig.settings.storeOnFile = 0;
    rig.settings.keepLastUnsavedSeries = keep;
    QrStimulation* sequence = rig.Add(MakeSequence("Off", {{-80, 1}, {0, 2}}, 2));
    ASSERT_TRUE(rig.Run(sequence));
    ASSERT_TRUE(rig.Run(sequence));
    EXPECT_FALSE(rig.currentFile) << "keep " << keep;
    EXPECT_EQ(rig.Count("Starting series: Off   NOT STORED!"), 2);
    EXPECT_EQ(rig.Count(" "), 2);
    EXPECT_EQ(rig.CountSent(kMsgNotStored), 2 * (1 + 2));  // at the start and with every sweep
    EXPECT_EQ(rig.dataBytes.load(), 0);
    EXPECT_EQ(rig.frame.sweepsAnalysed, 4);
    if (keep) {
      ASSERT_TRUE(rig.unsavedFile);
      ASSERT_EQ(rig.unsavedFile->SeriesCount(), 1);  // recreated for the second series
      EXPECT_EQ(rig.unsavedFile->SeriesAt(0)->SweepCount(), 2);
      EXPECT_EQ(rig.CountSent(kMsgRepaintTree), 2);  // only the ends: the tree shows the current file
    } else {
      EXPECT_FALSE(rig.unsavedFile);
    }
  }
}

TEST(PulsedSeries, ReadOnlyCurrentFileIsNeverWritten) {
  for (int keep : {0, 1}) {
    PulsedSeriesRig rig;
    rig.settings.keepLastUnsavedSeries = keep;
    rig.currentFile = std::make_unique<DataFile>();
    rig.currentFile->readOnly = 1;
    QrStimulation* sequence = rig.Add(MakeSequence("RO", {{-80, 1}, {0, 2}}, 3));
    ASSERT_TRUE(rig.Run(sequence));
    EXPECT_EQ(rig.currentFile->SeriesCount(), 0);
    EXPECT_EQ(rig.dataBytes.load(), 0);
    if (keep) {
      ASSERT_TRUE(rig.unsavedFile);
      EXPECT_EQ(rig.unsavedFile->SeriesAt(0)->SweepCount(), 3);
    } else {
      EXPECT_FALSE(rig.unsavedFile);
    }
  }
}

TEST(PulsedSeries, WriteEnableZeroIsPlayedAndAnalysedButNeverStored) {
  PulsedSeriesRig rig;
  rig.settings.keepLastUnsavedSeries = 1;
  auto owned = MakeSequence("Test", {{-80, 1}, {0, 2}}, 3);
  owned->writeEnable = 0;
  QrStimulation* sequence = rig.Add(std::move(owned));
  ASSERT_TRUE(rig.Run(sequence));
  EXPECT_FALSE(rig.currentFile);
  EXPECT_FALSE(rig.unsavedFile);
  EXPECT_EQ(rig.frame.sweepsAnalysed, 3);
  EXPECT_EQ(rig.Count("Starting series: Test   NOT STORED!"), 1);
  EXPECT_EQ(rig.CountSent(kMsgNotStored), 1);
}

TEST(PulsedSeries, NoOnlineAnalysisSkipsTheAnalysis) {
  PulsedSeriesRig rig;
  rig.settings.noOnlineAnalysis = 1;
  QrStimulation* sequence = rig.Add(MakeSequence("NoA", {{-80, 1}, {0, 2}}, 2));
  ASSERT_TRUE(rig.Run(sequence));
  EXPECT_EQ(rig.frame.sweepsAnalysed, 0);
  EXPECT_EQ(rig.currentFile->SeriesAt(0)->SweepCount(), 2);
}

// A protocol that cannot be templated ends the series with the template alert after the protocol's own; the sweeps
// stored before stay as they were.
TEST(PulsedSeries, UntemplatableSequencesEndTheSeriesCleanly) {
  struct Case {
    std::string name;
    std::function<void(QrStimulation&)> spoil;
    std::string protocolAlert;
    int sweepsStored;
  };
  const std::vector<Case> cases{
      {"no segments", [](QrStimulation& s) { s.segments.reset(); },
       "serious error in Stim::MakeTemplate: StimSegments not valid", 0},
      {"negative time", [](QrStimulation& s) { s.SegmentAt(1)->durationMs = -3.0; }, "negative time", 0},
      {"negative later", [](QrStimulation& s) { s.SegmentAt(1)->deltaTMs = -1.5; }, "negative time", 2},
      {"too long", [](QrStimulation& s) { s.SegmentAt(1)->durationMs = 1e9; }, "", 0},
  };
  for (const Case& c : cases) {
    PulsedSeriesRig rig;
    auto owned = MakeSequence("Bad", {{-80, 1}, {0, 2}}, 4);
    c.spoil(*owned);
    QrStimulation* sequence = rig.Add(std::move(owned));
    ASSERT_TRUE(rig.Run(sequence)) << c.name;
    const auto alerts = rig.host.Alerts();
    ASSERT_FALSE(alerts.empty()) << c.name;
    EXPECT_EQ(alerts.back(), "Could not build template") << c.name;
    if (!c.protocolAlert.empty()) {
      EXPECT_EQ(alerts.front(), c.protocolAlert) << c.name;
    }
    const int stored = rig.currentFile ? rig.currentFile->SeriesAt(0)->SweepCount() : 0;
    EXPECT_EQ(stored, c.sweepsStored) << c.name;
    for (int s = 0; s < stored; ++s)
      EXPECT_EQ(rig.currentFile->SeriesAt(0)->SweepAt(s)->data[0][15], OfflineCounts(0)) << c.name;
    EXPECT_EQ(rig.host.SentIds().back(), kMsgAcquisitionFinished) << c.name;
    EXPECT_FALSE(rig.state.pulsedSeriesRunning) << c.name;
  }
}

// Break at any moment: the series ends at once and cleanly, and what was stored stays.
TEST(PulsedSeries, BreakAtAnyMomentEndsTheSeriesCleanly) {
  struct Case {
    std::string when;
    int average;
    int leaks;
    int breakAfterPlayed;  // break once this many sweeps were started ...
    double breakDelayMs;   // ... and this much later
    int sweepsStored;
  };
  const std::vector<Case> cases{
      {"first wait", 1, 0, 0, 100.0, 0},       {"during a sweep", 1, 0, 2, 5.0, 1},
      {"between sweeps", 1, 0, 2, 50.0, 2},    {"during an average", 3, 0, 4, 50.0, 1},
      {"during the leaks", 1, 2, 2, 15.0, 0},  {"after a leak group", 1, 2, 3, 40.0, 1},
  };
  for (const Case& c : cases) {
    PulsedSeriesRig rig;
    LoggingBackend& backend = rig.UseLoggingBackend();
    rig.settings.averageCount = c.average;
    auto owned = MakeSequence("Brk", {{-80, 2}, {0, 8}}, 5, 0.2);
    owned->waitBeforeFirstSweep = 1;
    owned->numberOfLeaks = c.leaks;
    owned->leakDelayS = 0.02;
    QrStimulation* sequence = rig.Add(std::move(owned));
    ASSERT_TRUE(rig.control.StartSeries(sequence));
    double breakAt = -1.0;
    ASSERT_TRUE(rig.RunUntilEnd(60000.0, [&] {
      if (breakAt < 0.0 && backend.PlayedCount() >= c.breakAfterPlayed) breakAt = rig.host.NowMs() + c.breakDelayMs;
      if (breakAt >= 0.0 && rig.host.NowMs() >= breakAt) rig.control.RequestBreak();
    })) << c.when;
    EXPECT_EQ(backend.PlayedCount(), c.breakAfterPlayed) << c.when;
    const int stored = rig.currentFile ? rig.currentFile->SeriesAt(0)->SweepCount() : 0;
    EXPECT_EQ(stored, c.sweepsStored) << c.when;
    for (int s = 0; s < stored; ++s) {
      const Sweep& sweep = *rig.currentFile->SeriesAt(0)->SweepAt(s);
      EXPECT_EQ(sweep.sweepNumber, s + 1) << c.when;
      EXPECT_EQ(sweep.data[0][50], c.leaks > 0 ? -80 * 32 : 0) << c.when;  // the step is all leak
      EXPECT_EQ(sweep.data[0][0], -80 * 32) << c.when;
    }
    EXPECT_GE(backend.Stops(), 1) << c.when;
    EXPECT_FALSE(rig.state.breakRequest) << c.when;
    EXPECT_FALSE(rig.state.pulsedSeriesRunning) << c.when;
    EXPECT_FALSE(rig.host.TimerRunning(kPulsedWaitTimerId)) << c.when;
    EXPECT_EQ(rig.host.SentIds().back(), kMsgAcquisitionFinished) << c.when;
    EXPECT_EQ(rig.Count("Stopped"), 0) << c.when;
  }
}
