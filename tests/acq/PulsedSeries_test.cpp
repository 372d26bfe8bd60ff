#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <utility>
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
  // PlayedSweeps hands out a copy made under the back-end's lock, so this may be called while the
  // worker is still playing.
  for (const auto& sweep : backend.PlayedSweeps()) starts.push_back(sweep.startMs);
  return starts;
}

}  // namespace

TEST(PulsedSeries, OfflineSeriesStoresEverySweepOfTwoChannels) {
  PulsedSeriesRig rig;
  rig.settings.numberOfChannels = 2;
  // The sweep lasts 2 + 5 + 3 = 10 ms, which is 100 points at 0.1 ms, with the step on points 20
  // to 69. At 32.768 counts per mV, -80 mV is -2621.44 and is cut to -2621.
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
  // 3 sweeps of 2 channels of 100 points at 2 bytes each, 1200 in all.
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
  // The fatal check keeps the index ids.size() - 2 below from wrapping round on a short list. The
  // end message has to come last, since its handler may start the next series.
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
  EXPECT_EQ(rig.CountSent(kMsgSaveDataFile), 1);  // once, after the sequence
}

// Intervals are start to start: a wait shorter than the sweep is late every time, and said so twice (by the
// scheduler and by the loop); no interval never is.
TEST(PulsedSeries, OvertimeFollowsTheSweepInterval) {
  struct Case {
    double intervalS;
    int overtimeLines;
  };
  // Five sweeps have four gaps. An interval of 5 ms is shorter than the 10 ms sweep, so each gap
  // is late and gives two lines, 8 in all; 0 sets no time to be late for, and 50 ms leaves room.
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
      // Where no wait is left, the gap is the sweep itself plus the steps the worker needs to
      // notice its end and start again, about 10 + 2 ms.
      if (c.intervalS > 0.01)
        EXPECT_NEAR(gap, c.intervalS * 1000.0, kJitterMs) << "interval " << c.intervalS;
      else
        EXPECT_NEAR(gap, 12.0, kJitterMs) << "interval " << c.intervalS;  // the next sweep starts at once
    }
  }
}

// The clock moves only when the worker sleeps, by exactly what it sleeps, and messages are handled on the worker's
// thread: waits then end exactly where the worker wakes. false when the series did not end in 20 s of real time.
bool RunOnItsOwnClock(PulsedSeriesRig& rig, QrStimulation* sequence) {
  rig.host.Release();
  if (!rig.control.StartSeries(sequence)) return false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (rig.control.SeriesRunning() || !rig.control.Reap()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Sweep intervals, repeat waits and link waits are kept on the monotonic clock from the start of the sweep before:
// the next sweep starts at its deadline, fractions of a millisecond included, never before it, and without
// depending on the user-interface thread's timer ticks.
TEST(PulsedSeries, WaitsEndAtTheirDeadlineStartToStart) {
  struct Case {
    const char* what;
    double sweepIntervalS;
    int repeats;
    double repeatWaitS;
    double linkWaitS;
    std::size_t sweeps;
    std::vector<std::pair<std::size_t, double>> gapsMs;  // before sweep i; the others follow at once
  };
  const Case cases[] = {
      {"sweep interval", 0.2505, 1, 0.0, 0.0, 5, {{1, 250.5}, {2, 250.5}, {3, 250.5}, {4, 250.5}}},
      {"repeat wait", 0.0, 2, 0.3337, 0.0, 10, {{5, 333.7}}},
      {"link wait", 0.0, 1, 0.0, 0.1203, 7, {{5, 120.3 + 50.1}, {6, 50.1}}},
  };
  for (const Case& c : cases) {
    PulsedSeriesRig rig;
    LoggingBackend& backend = rig.UseLoggingBackend();
    auto first = MakeSequence("First", {{-80, 10}, {0, 20}}, 5, c.sweepIntervalS);
    first->numberOfRepeats = c.repeats;
    first->repeatWaitS = c.repeatWaitS;
    first->linkWaitS = c.linkWaitS;
    first->linkedSequence = c.linkWaitS > 0.0 ? "Second" : "NIL";
    QrStimulation* start = rig.Add(std::move(first));
    rig.Add(MakeSequence("Second", {{-80, 10}, {0, 20}}, 2, 0.0501));
    ASSERT_TRUE(RunOnItsOwnClock(rig, start)) << c.what;
    const auto starts = Starts(backend);
    ASSERT_EQ(starts.size(), c.sweeps) << c.what;
    for (const auto& [sweep, gapMs] : c.gapsMs)
      EXPECT_NEAR(starts[sweep] - starts[sweep - 1], gapMs, 1e-6) << c.what << ", sweep " << sweep;
    EXPECT_EQ(rig.Count("Overtime"), 0) << c.what;
  }
}

// A WAVE segment lasts its points times the sample interval; the series' copy of the sequence says so too,
// whatever duration the stimulus file had stored.
TEST(PulsedSeries, TheSeriesCopyOfAWaveSegmentCarriesItsPlayedDuration) {
  PulsedSeriesRig rig;
  auto owned = MakeSequence("Wave", {{-80, 2}, {0, 123.0}, {-80, 2}}, 1);
  QrStimSegment* wave = owned->SegmentAt(1);
  wave->segmentClass = QrStimSegment::kWave;
  wave->wavePoints.assign(50, -20.0);
  QrStimulation* sequence = rig.Add(std::move(owned));
  ASSERT_TRUE(rig.Run(sequence));
  const QrStimulation* recorded = rig.currentFile->SeriesAt(0)->stimulation.get();
  ASSERT_NE(recorded, nullptr);
  EXPECT_NEAR(recorded->SegmentAt(1)->durationMs, 5.0, 1e-9);
  EXPECT_NEAR(recorded->SegmentAt(0)->durationMs, 2.0, 1e-9);
  EXPECT_EQ(rig.currentFile->SeriesAt(0)->SweepAt(0)->numberOfPoints, 90);
}

TEST(PulsedSeries, WaitBeforeTheFirstSweep) {
  PulsedSeriesRig rig;
  LoggingBackend& backend = rig.UseLoggingBackend();
  auto owned = MakeSequence("Wait", {{-80, 2}, {0, 8}}, 2, 0.3);
  // The wait before the first sweep is one sweep interval, 0.3 s, so the two sweeps begin near 300
  // and 600 ms of simulated time.
  owned->waitBeforeFirstSweep = 1;
  QrStimulation* sequence = rig.Add(std::move(owned));
  ASSERT_TRUE(rig.Run(sequence));
  const auto starts = Starts(backend);
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_NEAR(starts[0], 300.0, kJitterMs);
  EXPECT_NEAR(starts[1] - starts[0], 300.0, kJitterMs);
  EXPECT_EQ(rig.Count("Overtime"), 0);
}

// Each stored sweep is the mean of four played ones, so five stored sweeps need 20 played. The
// growing offset tells the repetitions apart: a lost, doubled or misplaced one would shift the
// mean.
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
  // Progress is reported for the first three repetitions of each average; the fourth completes it
  // and is stored instead.
  EXPECT_EQ(rig.progress, (std::vector<int>{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3}));
  EXPECT_EQ(rig.CountSent(kMsgDrawNewPoints), 5);  // only the final drawing of each average
  EXPECT_EQ(rig.CountSent(kMsgNewReadings), 20);
}

TEST(PulsedSeries, AverageRoundsTowardZero) {
  PulsedSeriesRig rig;
  LoggingBackend& backend = rig.UseLoggingBackend();
  // Two repetitions that differ by one count put the mean on half a count, once below zero and
  // once above. Rounding down would give -320 for the first, and rounding halves away from zero
  // would give 321 for the second.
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
  // Averaging repeats the whole group of one test and four leak sweeps, so an average of 2 plays
  // 10 sweeps. The stored values are the same for both, as the back-end adds no offset here.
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
      // Points into played, which must stay unchanged while the group is checked.
      const auto* first = &played[5 * group];
      // test, leak, alternate, leak, alternate
      const std::vector<std::int16_t> stepLevels{-20 * 32, -85 * 32, -115 * 32, -85 * 32, -115 * 32};
      const std::vector<std::int16_t> holdLevels{-80 * 32, -100 * 32, -100 * 32, -100 * 32, -100 * 32};
      for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(first[i].stimulus[50], stepLevels[i]) << "sweep " << i;
        EXPECT_EQ(first[i].stimulus[0], holdLevels[i]) << "sweep " << i;
        // The holding potential handed to the interface changes with the kind of sweep: the
        // frame's -80 mV for the test, the sequence's leak holding for the leaks.
        EXPECT_DOUBLE_EQ(first[i].holdingForInterfaceMv, i == 0 ? -80.0 : -100.0);
      }
      // 10 ms of sweep, about 1 ms until its end is noticed and 20 ms of delay make 31 ms from
      // start to start.
      for (int i = 1; i < 5; ++i)  // |leak delay| after the end of the previous sweep
        EXPECT_NEAR(first[i].startMs - first[i - 1].startMs, 10.0 + 1.0 + 20.0, kJitterMs);
    }

    const Sweep& sweep = *rig.currentFile->SeriesAt(0)->SweepAt(0);
    EXPECT_EQ(sweep.leakFlag, 1);
    ASSERT_EQ(sweep.leakData[0].size(), 100u);
    // The pairs 19 and 20, and 69 and 70, lie on both sides of the step's edges, so a leak shifted
    // by a single point would show.
    for (int j : {0, 19, 20, 50, 69, 70, 99}) {
      const bool inStep = j >= 20 && j < 70;
      // Added and subtracted in turn, the leaks give -85 + 115 - 85 + 115 = 60 mV. Four pulses of
      // a quarter size make up one full step, so this is the stored leak, 1920 counts.
      EXPECT_EQ(sweep.leakData[0][j], inStep ? 60 * 32 : 0) << "point " << j;
      EXPECT_EQ(sweep.data[0][j], -80 * 32) << "point " << j;  // flat: the step was all leak
    }
    // One channel of 100 points at 2 bytes, twice, is 400. A higher average adds nothing, as only
    // the mean is kept.
    EXPECT_EQ(rig.dataBytes.load(), 2 * 100 * 2);  // data and leak blocks
  }
}

TEST(PulsedSeries, LeaksFirstWithNegativeLeakDelay) {
  PulsedSeriesRig rig;
  LoggingBackend& backend = rig.UseLoggingBackend();
  auto owned = MakeSequence("Pre", {{-80, 2}, {-20, 8}}, 2, 1.0);  // 10 ms sweeps, 1 s apart
  owned->numberOfLeaks = 4;
  // The negative sign turns the group round: the four leaks play first, with 0.1 s between them,
  // and the test sweep closes the group at index 4.
  owned->leakDelayS = -0.1;
  QrStimulation* sequence = rig.Add(std::move(owned));
  ASSERT_TRUE(rig.Run(sequence));

  const auto played = backend.PlayedSweeps();
  ASSERT_EQ(played.size(), 10u);
  for (int group = 0; group < 2; ++group) {
    for (int i = 0; i < 5; ++i) {
      const auto& sweep = played[5 * group + i];
      const bool test = i == 4;
      // At point 50 a leak plays 15 mV, a quarter of the 60 mV step, with the leak size and leak
      // holding left at the sequence's defaults.
      EXPECT_EQ(sweep.stimulus[50], test ? -20 * 32 : 15 * 32) << "group " << group << " sweep " << i;
      if (i > 0) {
        EXPECT_NEAR(sweep.startMs - played[5 * group + i - 1].startMs, 10.0 + 1.0 + 100.0, kJitterMs);
      }
    }
  }
  // The sweep interval counts from the first leak sweep of each group.
  EXPECT_NEAR(played[5].startMs - played[0].startMs, 1000.0, kJitterMs);
  // A group takes about 4 * 111 + 10 = 454 ms, well inside the interval of 1 s.
  EXPECT_EQ(rig.Count("Overtime"), 0);
  EXPECT_EQ(rig.currentFile->SeriesAt(0)->SweepCount(), 2);
}

TEST(PulsedSeries, RepeatsThenLinkedSequence) {
  struct Case {
    std::string firstLink;
    std::vector<std::string> series;
    bool notFound;
  };
  // The number of repeats is the total number of plays, so First runs twice and Second three
  // times. The name nil ends the chain, in capitals or not, while an unknown name ends it with an
  // error line.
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
    for (int s = 0; s < rig.currentFile->SeriesCount(); ++s)
      names.push_back(rig.currentFile->SeriesAt(s)->stimulation->name);
    EXPECT_EQ(names, c.series) << c.firstLink;
    EXPECT_EQ(rig.currentFile->SeriesAt(0)->SweepCount(), 2);
    // There is one message although First plays twice: the link matters only once the repeats are
    // used up.
    EXPECT_EQ(rig.Count("ERROR: Linked sequence not found. "), c.notFound ? 1 : 0) << c.firstLink;
    EXPECT_EQ(rig.CountSent(kMsgSequenceRunning), static_cast<int>(c.series.size())) << c.firstLink;
    EXPECT_EQ(rig.CountSent(kMsgForgetScaling), static_cast<int>(c.series.size())) << c.firstLink;
    EXPECT_EQ(rig.frame.headersFilled, static_cast<int>(c.series.size())) << c.firstLink;
    EXPECT_EQ(rig.Count("Overtime"), 0) << c.firstLink;
    if (c.series.size() == 5) {
      // Index 0 is First and 1 is Second, in list order. Five series leave four entries, so the
      // selections do not match the series one to one.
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
  // First has no sweep interval of its own, so the 500 ms to its repeat are this wait alone,
  // counted from the start and not from the end of its 10 ms sweep.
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

// A stop request, unlike a break, lets the average in hand finish. Asked for after the second of
// three repetitions has started, it still lets the third play, and the series ends with one stored
// sweep out of five.
TEST(PulsedSeries, StopDuringAnAverageCompletesAndStoresIt) {
  PulsedSeriesRig rig;
  LoggingBackend& backend = rig.UseLoggingBackend();
  rig.settings.averageCount = 3;
  QrStimulation* sequence = rig.Add(MakeSequence("Avg", {{-80, 2}, {0, 8}}, 5, 0.05));
  ASSERT_TRUE(rig.control.StartSeries(sequence));
  ASSERT_TRUE(rig.RunUntilEnd(120000.0, [&] {
    // This holds on several steps in a row, which does no harm: the same request is just set
    // again.
    if (backend.PlayedCount() == 2) rig.state.stopRequest = true;
  }));
  EXPECT_EQ(backend.PlayedCount(), 3);
  ASSERT_EQ(rig.currentFile->SeriesAt(0)->SweepCount(), 1);
  EXPECT_EQ(rig.currentFile->SeriesAt(0)->SweepAt(0)->repetitions, 3);
  EXPECT_EQ(rig.Count("Stopped"), 1);
  // The request is used up by the series it ended, so it does not carry over to the next start.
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
  // The first sweep has started, so the hold falls on the wait for the second. The 2000 ms that
  // follow would have room for ten intervals of 200 ms.
  rig.state.hold = true;
  rig.RunFor(2000.0);
  EXPECT_EQ(backend.PlayedCount(), 1);
  const double released = rig.host.NowMs();
  rig.state.hold = false;
  ASSERT_TRUE(rig.RunUntilEnd());
  const auto starts = Starts(backend);
  ASSERT_EQ(starts.size(), 3u);
  // The overdue sweep starts as soon as the hold ends, and the next interval counts from that late
  // start, so lost time is not caught up.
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
    // The sequence runs twice so that a kept series has a predecessor to replace.
    ASSERT_TRUE(rig.Run(sequence));
    ASSERT_TRUE(rig.Run(sequence));
    EXPECT_FALSE(rig.currentFile) << "keep " << keep;
    EXPECT_EQ(rig.Count("Starting series: Off   NOT STORED!"), 2);
    // Each start writes two lines, the notice above and one that holds a single space.
    EXPECT_EQ(rig.Count(" "), 2);
    EXPECT_EQ(rig.CountSent(kMsgNotStored), 2 * (1 + 2));  // at the start and with every sweep
    // The byte count covers the current file only: a kept but unsaved series adds nothing to it.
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
    // The file exists before the start, so the series finds it rather than making one. Being
    // read-only, it is treated like storing off: the sweeps go to the unsaved file when that is
    // kept, and nowhere otherwise.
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
  // This outranks the wish to keep unsaved series, so neither file is made. The not-stored message
  // then comes once, at the start, whereas storing switched off in the settings sends it with
  // every sweep too.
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
  // Leaving out the analysis must not leave out the storing, which the sweep count below confirms.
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
    // The time change builds up from sweep to sweep, so in the case that turns negative later the
    // step lasts 2, 0.5 and then -1 ms: two sweeps are stored before the third fails.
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
    // Run still succeeds, because the series starts, fails inside the worker and then ends in the
    // usual way.
    ASSERT_TRUE(rig.Run(sequence)) << c.name;
    const auto alerts = rig.host.Alerts();
    ASSERT_FALSE(alerts.empty()) << c.name;
    EXPECT_EQ(alerts.back(), "Could not build template") << c.name;
    // An empty text, as for the segment that is too long, means that only the closing alert is
    // checked.
    if (!c.protocolAlert.empty()) {
      EXPECT_EQ(alerts.front(), c.protocolAlert) << c.name;
    }
    // A series that fails before its first sweep may leave no file at all, so the pointer is
    // tested first.
    const int stored = rig.currentFile ? rig.currentFile->SeriesAt(0)->SweepCount() : 0;
    EXPECT_EQ(stored, c.sweepsStored) << c.name;
    // Point 12 lies in the step of both stored sweeps: the step covers points 10 to 29 in the
    // first and only 10 to 14 in the second.
    for (int s = 0; s < stored; ++s)
      EXPECT_EQ(rig.currentFile->SeriesAt(0)->SweepAt(s)->data[0][12], OfflineCounts(0)) << c.name;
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
    // Broken 5 ms after its start, the second 10 ms sweep is lost; 50 ms after it, both are
    // stored. With an average of 3, the fourth sweep opens a second average, which is lost. With
    // two leaks a group has three sweeps, so a break after two stores nothing and a break after
    // three stores one.
    int breakAfterPlayed;  // break once this many sweeps were started ...
    double breakDelayMs;   // ... and this much later
    int sweepsStored;
  };
  const std::vector<Case> cases{
      {"first wait", 1, 0, 0, 100.0, 0},      {"during a sweep", 1, 0, 2, 5.0, 1},
      {"between sweeps", 1, 0, 2, 50.0, 2},   {"during an average", 3, 0, 4, 50.0, 1},
      {"during the leaks", 1, 2, 2, 15.0, 0}, {"after a leak group", 1, 2, 3, 40.0, 1},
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
    bool broken = false;
    ASSERT_TRUE(rig.RunUntilEnd(60000.0, [&] {
      // The moment is fixed once, on the first step that finds enough sweeps started. For the
      // first wait, with 0 sweeps, that is the very first step, and the break falls 100 ms into a
      // wait of 200 ms.
      if (breakAt < 0.0 && backend.PlayedCount() >= c.breakAfterPlayed) breakAt = rig.host.NowMs() + c.breakDelayMs;
      // The callback goes on running until the series has ended, so the flag keeps the break from
      // being asked for twice.
      if (!broken && breakAt >= 0.0 && rig.host.NowMs() >= breakAt) {
        rig.control.RequestBreak();
        broken = true;
      }
    })) << c.when;
    // Equality, not a lower bound: no further sweep may start once the break was requested.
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
    // The line belongs to a stop request; a break ends the series without it.
    EXPECT_EQ(rig.Count("Stopped"), 0) << c.when;
  }
}

// The pulsed seal test plays its self-linked test pulse until Break: every sweep goes to the front panel, nothing
// is written to the message window or stored.
TEST(PulsedSeries, PulsedSealTestHandsEverySweepToTheFrontPanel) {
  for (int fast : {0, 1}) {
    PulsedSeriesRig rig;
    LoggingBackend& backend = rig.UseLoggingBackend();
    rig.settings.fastSealTest = fast;
    rig.settings.averageCount = 5;  // not used by a seal test
    auto pulse = MakeSequence("Seal", {{-80, 2}, {-70, 5}, {-80, 3}}, 1);
    pulse->writeEnable = 0;
    pulse->linkedSequence = "Seal";
    pulse->useAlternativeOutput = 1;  // ignored during a seal test
    // Set before the start: the worker calls it.
    int sealSweeps = 0;
    rig.onMessage = [&](int id) {
      if (id == kMsgSealTestSweep && ++sealSweeps == 3) rig.state.breakRequest = true;
    };
    ASSERT_TRUE(rig.control.StartSealTest(pulse.get()));
    EXPECT_EQ(rig.state.fastSealTest.load(), fast != 0);
    EXPECT_EQ(rig.state.averageCount.load(), 1);
    EXPECT_TRUE(rig.state.PulsedSealTestRunning());
    ASSERT_TRUE(rig.RunUntilEnd()) << "fast " << fast;
    EXPECT_EQ(rig.CountSent(kMsgSealTestSweep), 3) << "fast " << fast;
    EXPECT_TRUE(rig.host.Lines().empty()) << "fast " << fast;
    EXPECT_FALSE(rig.currentFile);
    EXPECT_EQ(rig.frame.sweepsAnalysed, 0);
    EXPECT_TRUE(rig.frame.currentIndices.empty());
    EXPECT_FALSE(rig.state.printDataSize);
    EXPECT_EQ(backend.PlayedSweeps().front().dacOutput, rig.settings.stimulusDac);
    EXPECT_EQ(rig.CountSent(kMsgNotStored), 0);
  }
}

TEST(PulsedSeries, SweepStartFollowsTheSettingsAndTheInterface) {
  // The simulated cell takes 32-bit templates through a back-end call of its own, so the two kinds
  // cover both ways of starting a sweep.
  for (InterfaceKind kind : {InterfaceKind::Itc16, InterfaceKind::MarkovModel}) {
    PulsedSeriesRig rig;
    LoggingBackend& backend = rig.UseLoggingBackend(kind);
    rig.settings.numberOfChannels = 3;
    // Input numbers out of order show that the channels follow the descriptors and are neither
    // sorted nor counted up from 0.
    rig.settings.channelDescriptors[0].adc = 5;
    rig.settings.channelDescriptors[1].adc = 3;
    rig.settings.channelDescriptors[2].adc = 1;
    rig.settings.stimulusDac = 2;
    rig.settings.alternativeOutputChannel = 3;
    auto plain = MakeSequence("Plain", {{-80, 1}, {-40, 2}}, 1, 0.0, 0.05);
    plain->linkedSequence = "Alt";
    auto alternative = MakeSequence("Alt", {{-80, 1}, {-40, 2}}, 1);
    alternative->useAlternativeOutput = 1;
    QrStimulation* start = rig.Add(std::move(plain));
    rig.Add(std::move(alternative));
    ASSERT_TRUE(rig.Run(start));
    const auto played = backend.PlayedSweeps();
    ASSERT_EQ(played.size(), 2u);
    EXPECT_EQ(played[0].adcInputs, (std::vector<std::int16_t>{5, 3, 1}));
    EXPECT_EQ(played[0].channels, 3);
    // 3 ms at 0.05 ms per point.
    EXPECT_EQ(played[0].points, 60);
    EXPECT_DOUBLE_EQ(played[0].sampleIntervalS, 0.05e-3);
    EXPECT_EQ(played[0].dacOutput, 2);
    EXPECT_EQ(played[1].dacOutput, 3);
    // Point 40 is at 2 ms, inside the step from 1 to 3 ms. There -40 mV gives -1280 counts at 32
    // per mV, and -1310.72, cut to -1310, at 32.768.
    const double countsPerMv = kind == InterfaceKind::Itc16 ? 32.0 : 32.768;
    EXPECT_EQ(played[0].stimulus[40], static_cast<std::int16_t>(std::trunc(-40 * countsPerMv)));
    const Sweep& sweep = *rig.currentFile->SeriesAt(0)->SweepAt(0);
    EXPECT_EQ(sweep.data[1][40], -sweep.data[0][40]);
    EXPECT_EQ(sweep.data[2][40], sweep.data[0][40]);
    // The duration is held in seconds, so the first segment of 1 ms reads 0.001.
    EXPECT_DOUBLE_EQ(rig.state.firstSegmentDuration.load(), 0.001);
  }
}

TEST(PulsedSeries, StartIsRefusedWhileAnAcquisitionRuns) {
  PulsedSeriesRig rig;
  // 50 sweeps 0.1 s apart take about 5 s, so the series is still running when the later starts are
  // refused.
  QrStimulation* sequence = rig.Add(MakeSequence("Run", {{-80, 1}, {0, 2}}, 50, 0.1));

  EXPECT_FALSE(rig.control.StartSeries(nullptr));
  EXPECT_TRUE(rig.host.HasReport(FakeHost::ReportKind::Sorry, "bad stimulation"));

  // Each kind of acquisition is marked alone and cleared again before the next, so that every
  // refusal has a single cause.
  rig.state.gapFreeRunning = true;
  EXPECT_FALSE(rig.control.StartSeries(sequence));
  rig.state.gapFreeRunning = false;
  rig.state.SetContinuousSealTestRunning(true);
  EXPECT_FALSE(rig.control.StartSeries(sequence));
  rig.state.SetContinuousSealTestRunning(false);
  EXPECT_FALSE(rig.control.SeriesRunning());

  ASSERT_TRUE(rig.control.StartSeries(sequence));
  EXPECT_FALSE(rig.control.StartSeries(sequence));
  EXPECT_FALSE(rig.control.StartSealTest(sequence));
  // Lets about three sweeps go by, so that the break meets a series in full swing.
  rig.RunFor(300.0);
  rig.control.RequestBreak();
  ASSERT_TRUE(rig.RunUntilEnd());
  EXPECT_TRUE(rig.control.StartSeries(sequence));  // idle again
  // This break follows the start directly and may arrive before the first sweep; the series still
  // has to end by itself.
  rig.control.RequestBreak();
  EXPECT_TRUE(rig.RunUntilEnd());
}

// The thread's own refusals, for a start that bypasses the control's checks.
TEST(PulsedSeries, ThreadEndsAtOnceWithoutASequenceOrWhileAnotherRuns) {
  PulsedSeriesRig rig;
  // StartSeries turns a null sequence away, but StartSealTest passes it on. So the thread does
  // start, and it has to end with an alert and without any message to the window.
  EXPECT_TRUE(rig.control.StartSealTest(nullptr));
  EXPECT_TRUE(rig.RunUntilEnd());
  EXPECT_EQ(rig.host.Alerts(), std::vector<std::string>{"no stim selected"});
  EXPECT_TRUE(rig.host.SentIds().empty());

  QrStimulation* sequence = rig.Add(MakeSequence("Run", {{-80, 1}, {0, 2}}, 1));
  rig.state.pulsedSeriesRunning = true;  // another pulsed series holds the running mark
  rig.control.StartSealTest(sequence);
  EXPECT_TRUE(rig.RunUntilEnd());
  EXPECT_TRUE(rig.host.SentIds().empty());
  // The mark belongs to the other series, so the thread that gives up must leave it set.
  EXPECT_TRUE(rig.state.pulsedSeriesRunning);
}

// With the user-interface side on the test thread (queued delivery), the worker waits in every message; the end
// message's handler may start the next series at once, while the ending thread is still in that message.
TEST(PulsedSeries, NextSeriesStartsFromTheEndMessage) {
  PulsedSeriesRig rig;
  // Messages now reach the handler on the test thread, inside PumpMessages, which the stepping
  // calls.
  rig.host.SetDelivery(FakeHost::Delivery::Queued);
  QrStimulation* sequence = rig.Add(MakeSequence("Again", {{-80, 1}, {0, 2}}, 2, 0.05));
  int started = 0;
  rig.onMessage = [&](int id) {
    // Two restarts on top of the first start make three series; without the limit the chain would
    // not end.
    if (id == kMsgAcquisitionFinished && started < 2) {
      // The series no longer counts as running when its end message is handled; otherwise the
      // start below would be refused.
      EXPECT_FALSE(rig.control.SeriesRunning());
      rig.control.Reap();  // must not wait for the thread that is sending this
      EXPECT_TRUE(rig.control.StartSeries(sequence));
      ++started;
    }
  };
  ASSERT_TRUE(rig.control.StartSeries(sequence));
  // The stepping goes on when an end message has started another series, so this one call covers
  // all three.
  ASSERT_TRUE(rig.RunUntilEnd());
  EXPECT_EQ(started, 2);
  ASSERT_TRUE(rig.currentFile);
  EXPECT_EQ(rig.currentFile->SeriesCount(), 3);
  for (int s = 0; s < 3; ++s) EXPECT_EQ(rig.currentFile->SeriesAt(s)->SweepCount(), 2);
  EXPECT_EQ(rig.CountSent(kMsgAcquisitionFinished), 3);
}

TEST(PulsedSeries, ShutdownDuringASeriesSendsNothingMore) {
  PulsedSeriesRig rig;
  LoggingBackend& backend = rig.UseLoggingBackend();
  QrStimulation* sequence = rig.Add(MakeSequence("Exit", {{-80, 2}, {0, 8}}, 10, 0.1));
  ASSERT_TRUE(rig.control.StartSeries(sequence));
  while (backend.PlayedCount() < 3) rig.RunFor(1.0);
  // Lets the third sweep of 10 ms end and be stored, with most of the 100 ms interval still to
  // wait.
  rig.RunFor(20.0);
  ASSERT_TRUE(rig.host.WaitUntilSleeping());  // in the wait after the third sweep
  // Whatever is found below was then sent during or after the shutdown.
  rig.host.ClearReports();
  // Shutdown uses this to keep the clock and the messages moving while it waits for the thread.
  // The condition is always true, so a step does not wait for a worker that no longer looks at the
  // clock.
  rig.control.Shutdown([&] { rig.host.Step(1.0, [] { return true; }); });
  EXPECT_FALSE(rig.control.SeriesRunning());
  EXPECT_TRUE(rig.control.Reap());
  EXPECT_TRUE(rig.host.SentIds().empty());
  EXPECT_TRUE(rig.host.Lines().empty());
  EXPECT_FALSE(rig.state.pulsedSeriesRunning);
  EXPECT_FALSE(rig.host.TimerRunning(kPulsedWaitTimerId));
  EXPECT_EQ(rig.currentFile->SeriesAt(0)->SweepCount(), 3);
}

// While a sweep comes in, the display buffers receive the new points of every channel and the view is asked to
// draw them; at the end they hold the whole (filtered) sweep.
TEST(PulsedSeries, DisplayIsDrawnWhileTheSweepComesIn) {
  for (double filterHz : {0.0, 500.0}) {
    PulsedSeriesRig rig;
    rig.settings.numberOfChannels = 2;
    rig.settings.filterFrequencyHz = filterHz;
    // With the overlay off, the dimmed end-of-sweep message is not sent; the default settings send
    // one for each sweep.
    rig.settings.dimmedOverlay = 0;
    QrStimulation* sequence = rig.Add(MakeSequence("Draw", {{-80, 4}, {-20, 8}, {-80, 8}}, 1));  // 20 ms
    std::vector<std::int32_t> drawnUpTo;
    rig.onMessage = [&](int id) {
      // The value is read while the message is handled, so the list traces how far each drawing
      // got. It must not go back, and has to end at 199, the last of 200 points.
      if (id == kMsgDrawNewPoints) drawnUpTo.push_back(rig.state.lastAvailable[1]);
    };
    ASSERT_TRUE(rig.Run(sequence));
    ASSERT_GE(drawnUpTo.size(), 5u) << filterHz;
    EXPECT_TRUE(std::is_sorted(drawnUpTo.begin(), drawnUpTo.end())) << filterHz;
    EXPECT_EQ(drawnUpTo.back(), 199) << filterHz;
    EXPECT_EQ(rig.CountSent(kMsgSweepEndedDimmed), 0);

    const Sweep& sweep = *rig.currentFile->SeriesAt(0)->SweepAt(0);
    for (int c = 0; c < 2; ++c) {
      // The stored samples stay unfiltered, so a copy is filtered here and compared with the
      // display. The cutoff is passed in cycles per sample: 500 Hz * 0.1 ms / 1000 = 0.05.
      std::vector<std::int16_t> expected(sweep.data[c].begin(), sweep.data[c].end());
      if (filterHz > 0.0) FilterAroundMean(filterHz * 0.1 / 1000.0, expected.data(), 200);
      const auto display = rig.buffers.Display(c);
      EXPECT_TRUE(std::equal(expected.begin(), expected.end(), display.begin())) << filterHz << " channel " << c;
    }
    if (filterHz > 0.0) {
      // Point 40, at 4 ms, is the first of the step to -20 mV, where smoothing changes the value
      // most clearly.
      EXPECT_NE(rig.buffers.Display(0)[40], sweep.data[0][40]);  // the step edge is smoothed
    }
  }
}

// A settings file's filter frequency of 1e-6 Hz at 0.1 ms sampling: the display shows the mean of each channel,
// while the stored sweep keeps the samples as recorded.
TEST(PulsedSeries, TinyFilterFrequencyDrawsTheMean) {
  PulsedSeriesRig rig;
  rig.settings.numberOfChannels = 2;
  rig.settings.filterFrequencyHz = 1e-6;
  QrStimulation* sequence = rig.Add(MakeSequence("Flat", {{-80, 4}, {-20, 8}, {-80, 8}}, 1));
  ASSERT_TRUE(rig.Run(sequence));
  const Sweep& sweep = *rig.currentFile->SeriesAt(0)->SweepAt(0);
  for (int c = 0; c < 2; ++c) {
    const auto recorded = sweep.data[c];
    ASSERT_EQ(recorded.size(), 200u);
    long long sum = 0;
    for (auto sample : recorded) sum += sample;
    const auto display = rig.buffers.Display(c);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(display[i], sum / 200) << "channel " << c << " at " << i;
    EXPECT_NE(recorded[10], recorded[100]);
  }
}

TEST(PulsedSeries, CorrectionsAndLeaksKeepTheDisplayUntilTheEnd) {
  struct Case {
    int leaks;
    int leakSubtraction;
    int subtractBaseline;
    bool incremental;
  };
  // Drawing can follow the recording only if nothing has to be subtracted afterwards. A baseline,
  // or leaks that are to be subtracted, put it off to the end; leaks without subtraction, or
  // subtraction without leaks, do not.
  for (const Case& c : {Case{0, 1, 1, false}, Case{2, 1, 0, false}, Case{2, 0, 0, true}, Case{0, 1, 0, true}}) {
    PulsedSeriesRig rig;
    rig.settings.leakSubtraction = c.leakSubtraction;
    rig.settings.subtractBaseline = c.subtractBaseline;
    auto owned = MakeSequence("Cor", {{-80, 4}, {-20, 16}}, 1);
    owned->numberOfLeaks = c.leaks;
    QrStimulation* sequence = rig.Add(std::move(owned));
    ASSERT_TRUE(rig.Run(sequence));
    const int draws = rig.CountSent(kMsgDrawNewPoints);
    // A single draw means that the sweep appeared only when it was complete.
    EXPECT_EQ(draws > 1, c.incremental) << c.leaks << c.leakSubtraction << c.subtractBaseline;
    const Sweep& sweep = *rig.currentFile->SeriesAt(0)->SweepAt(0);
    const auto display = rig.buffers.Display(0);
    if (c.subtractBaseline) {
      EXPECT_EQ(display[0], 0);  // the baseline of segment 0 removed
      // The value removed stays readable in counts, here -2621 for -80 mV.
      EXPECT_DOUBLE_EQ(rig.state.baseline.load(), OfflineCounts(-80));
    } else if (c.leaks > 0 && c.leakSubtraction == 0) {
      EXPECT_EQ(display[100], sweep.data[0][100] + sweep.leakData[0][100]);  // the response as recorded
      EXPECT_EQ(display[100], OfflineCounts(-20));
    } else {
      EXPECT_EQ(display[100], sweep.data[0][100]);
    }
  }
}

TEST(PulsedSeries, ClippedSamplesRaiseTheClippingFlag) {
  for (int noCheck : {0, 1}) {
    PulsedSeriesRig rig;
    rig.settings.noClippingCheck = noCheck;
    // 2000 mV * 32.768 is 65536 counts, while a 16-bit sample ends at 32767.
    QrStimulation* sequence = rig.Add(MakeSequence("Clip", {{-80, 1}, {2000, 1}}, 1));  // beyond full scale
    ASSERT_TRUE(rig.Run(sequence));
    EXPECT_EQ(rig.state.clippingDetected.load(), noCheck == 0);
  }
}

TEST(PulsedSeries, WaitsBeyondTheTimerRangeAreReportedAndStillBreakable) {
  PulsedSeriesRig rig;
  // 3e11 s is 300 Gsec, far above the 4.3 named in the message. The same wait also comes before
  // the first sweep, so the break below falls into it.
  auto owned = MakeSequence("Long", {{-80, 1}, {0, 2}}, 2, 3e11);
  owned->waitBeforeFirstSweep = 1;
  QrStimulation* sequence = rig.Add(std::move(owned));
  ASSERT_TRUE(rig.control.StartSeries(sequence));
  rig.RunFor(50.0);
  // The wait is armed in spite of its length, which leaves the series in an ordinary wait that a
  // break can end.
  EXPECT_TRUE(rig.host.TimerRunning(kPulsedWaitTimerId));
  rig.control.RequestBreak();
  ASSERT_TRUE(rig.RunUntilEnd());
  EXPECT_EQ(rig.Count("wait longer than 4.3 Gsec"), 1);
  // No sweep was played, so no file was made either.
  EXPECT_FALSE(rig.currentFile);
  EXPECT_FALSE(rig.host.TimerRunning(kPulsedWaitTimerId));
}

TEST(PulsedSeries, RefusedSweepEndsTheSeriesWithoutStoringStaleSamples) {
  PulsedSeriesRig rig;
  QrStimulation* sequence = rig.Add(MakeSequence("Dac", {{-80, 1}, {0, 2}}, 3));
  // A good run first leaves real samples in the buffers, which the refused sweep must not pass off
  // as new data.
  ASSERT_TRUE(rig.Run(sequence));
  rig.settings.stimulusDac = 10000;  // the offline interface has 10000 DACs
  // The start itself is accepted; the refusal comes with the sweep, and the series then ends in
  // the usual way, so Run returns true.
  ASSERT_TRUE(rig.Run(sequence));
  EXPECT_EQ(rig.Count("ERROR      ********       DAC channel > number of DACs *******************   ERROR"), 1);
  EXPECT_EQ(rig.currentFile->SeriesCount(), 1);
  EXPECT_EQ(rig.host.SentIds().back(), kMsgAcquisitionFinished);
}

// "Update disk file after each series" saves once per stored series: when its sequence is done, or when the
// series ends before (Break, Stop) with sweeps stored since the last save.
TEST(PulsedSeries, SaveAfterEachSeriesOnlyForStoredSeries) {
  struct Case {
    int store;
    bool sealTest;
    int repeats;
    bool breakAfterFirstSweep;
    int saves;
  };
  for (const Case& c : {Case{1, false, 1, false, 1}, Case{1, false, 3, false, 3}, Case{1, false, 1, true, 1},
                        Case{0, false, 1, false, 0}, Case{1, true, 1, false, 0}}) {
    PulsedSeriesRig rig;
    rig.UseLoggingBackend();
    rig.settings.updateDiskFileAfterEachSeries = 1;
    rig.settings.storeOnFile = c.store;
    auto owned = MakeSequence("Save", {{-80, 1}, {0, 2}}, 3, 0.05);
    owned->numberOfRepeats = c.repeats;
    QrStimulation* sequence = rig.Add(std::move(owned));
    ASSERT_TRUE(c.sealTest ? rig.control.StartSealTest(sequence) : rig.control.StartSeries(sequence));
    ASSERT_TRUE(rig.RunUntilEnd(120000.0, [&] {
      const std::lock_guard lock(rig.rig.DataLock());  // the recording thread creates the file meanwhile
      if (c.breakAfterFirstSweep && rig.currentFile && rig.currentFile->SeriesCount() == 1 &&
          rig.currentFile->SeriesAt(0)->SweepCount() == 1)
        rig.control.RequestBreak();
    }));
    const std::string what = "store " + std::to_string(c.store) + ", seal test " + std::to_string(c.sealTest) +
                             ", repeats " + std::to_string(c.repeats) + ", break " +
                             std::to_string(c.breakAfterFirstSweep);
    EXPECT_EQ(rig.CountSent(kMsgSaveDataFile), c.saves) << what;
    if (c.saves > 0) {
      EXPECT_EQ(rig.currentFile->SeriesCount(), c.breakAfterFirstSweep ? 1 : c.repeats) << what;
    }
  }
}
