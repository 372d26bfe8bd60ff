#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "PulsedSeriesRig.h"
#include "acq/GaussianFilter.h"
#include "data/Sweep.h"

namespace {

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
        EXPECT_NEAR(gap, c.intervalS * 1000.0, 2.0) << "interval " << c.intervalS;
      else
        EXPECT_NEAR(gap, 11.0, 2.0) << "interval " << c.intervalS;  // the next sweep starts at once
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
  EXPECT_NEAR(starts[0], 300.0, 2.0);
  EXPECT_NEAR(starts[1] - starts[0], 300.0, 2.0);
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
