// A pulsed series and a gap-free recording through the core, on the simulated board.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "GapFreeRig.h"
#include "PulsedSeriesRig.h"
#include "SimulatedNidaqBench.h"
#include "data/Sweep.h"
#include "hw/nidaq/AdDaNidaq.h"

namespace {

// The board on the rig's stepped clock, opened as the application opens it.
template <class Rig>
void UseSimulatedBoard(Rig& rig) {
  ASSERT_TRUE(AdDaNidaq::Register(rig.adda, rig.host));
  ASSERT_TRUE(rig.adda.Initialize(1));
}

// The counts of the stimulus DAC for mV at the default stimulus scale, and what the loopback records of them.
std::int16_t DacCounts(double millivolts, int dacRange) {
  return static_cast<std::int16_t>(std::trunc(millivolts * dacRange / 0.1 / 10.0 / 1000.0));
}
std::int16_t Recorded(double millivolts, int dacRange) { return DacCounts(millivolts, dacRange) * 32768 / dacRange; }

TEST(NidaqRecording, APulsedSeriesRecordsTheStimulusThroughTheLoopback) {
  PulsedSeriesRig rig;
  SimulatedNidaqBench bench(rig.host);
  UseSimulatedBoard(rig);
  rig.settings.numberOfChannels = 2;
  rig.settings.channelDescriptors[1].adc = 1;
  QrStimulation* sequence = rig.Add(MakeSequence("IV", {{-80, 2}, {-20, 5}, {-80, 3}}, 3));
  ASSERT_TRUE(rig.Run(sequence));

  ASSERT_TRUE(rig.currentFile);
  ASSERT_EQ(rig.currentFile->SeriesCount(), 1);
  const QrSeries& series = *rig.currentFile->SeriesAt(0);
  ASSERT_EQ(series.SweepCount(), 3);
  for (int s = 0; s < 3; ++s) {
    SCOPED_TRACE(s);
    const Sweep& sweep = *series.SweepAt(s);
    ASSERT_EQ(sweep.numberOfPoints, 100);
    EXPECT_EQ(sweep.data[0][0], Recorded(-80, 32768));
    EXPECT_EQ(sweep.data[0][19], Recorded(-80, 32768));
    EXPECT_EQ(sweep.data[0][20], Recorded(-20, 32768));
    EXPECT_EQ(sweep.data[0][69], Recorded(-20, 32768));
    EXPECT_EQ(sweep.data[0][70], Recorded(-80, 32768));
    EXPECT_EQ(sweep.data[1][50], 0);  // input 1 reads the other output
  }
  EXPECT_FALSE(rig.adda.ErrorOccured());
  EXPECT_TRUE(rig.host.Alerts().empty());
  // Between sweeps the stimulus output is back at the holding potential.
  EXPECT_EQ(QuarbelSimNidaq_DacValue(0), DacCounts(-80, 32768));
}

// A PCI-6035E plays every second template sample at 100 us per point: a step that begins on an odd point is
// heard one point late.
TEST(NidaqRecording, APulsedSeriesOnAThinningBoardPlaysEverySecondSample) {
  PulsedSeriesRig rig;
  SimulatedNidaqBench bench(rig.host, 316);
  UseSimulatedBoard(rig);
  QrStimulation* sequence = rig.Add(MakeSequence("odd step", {{-80, 2.1}, {-20, 5}, {-80, 3}}));
  ASSERT_TRUE(rig.Run(sequence));

  const Sweep& sweep = *rig.currentFile->SeriesAt(0)->SweepAt(0);
  ASSERT_EQ(sweep.numberOfPoints, 101);
  EXPECT_EQ(SimulatedNidaqBench::WaveformLength(), 50u);
  EXPECT_EQ(sweep.data[0][20], Recorded(-80, 2048));
  EXPECT_EQ(sweep.data[0][21], Recorded(-80, 2048));  // template point 21 is the step's first
  EXPECT_EQ(sweep.data[0][22], Recorded(-20, 2048));
  EXPECT_EQ(sweep.data[0][70], Recorded(-20, 2048));
  EXPECT_EQ(sweep.data[0][71], Recorded(-20, 2048));
  EXPECT_EQ(sweep.data[0][72], Recorded(-80, 2048));
}

// The board's double buffer is drained half by half; with counting inputs every sample of the stream is seen
// exactly once, in order, across the chunks.
TEST(NidaqRecording, AGapFreeRecordingKeepsEverySample) {
  GapFreeRig rig;
  SimulatedNidaqBench bench(rig.host);
  QuarbelSimNidaq_SetCountingInputs(1);
  UseSimulatedBoard(rig);
  rig.settings.numberOfChannels = 2;
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.StopAt(1500.0));
  auto* board = static_cast<AdDaNidaq*>(rig.adda.Backend(InterfaceKind::Nidaq));
  EXPECT_EQ(board->GapFreeBlockPoints(), 1000);  // 0.1 s at 0.1 ms

  const QrSeries* series = rig.Series();
  ASSERT_NE(series, nullptr);
  ASSERT_EQ(series->SweepCount(), 2);
  for (int channel = 0; channel < 2; ++channel) {
    const std::vector<std::int16_t> joined = JoinedSamples(*series, channel);
    ASSERT_EQ(joined.size(), 20000u);
    for (std::size_t i = 0; i < joined.size(); ++i) {
      ASSERT_EQ(joined[i], static_cast<std::int16_t>(static_cast<std::uint16_t>(i * 2 + channel)))
          << "channel " << channel << ", point " << i;
    }
  }
  EXPECT_FALSE(rig.state.interfaceError);
  EXPECT_TRUE(rig.host.Alerts().empty());
}

// A reader that falls more than a buffer behind loses data; that is an interface error, not silence.
TEST(NidaqRecording, AnOverwrittenGapFreeBufferIsAnError) {
  FakeHost host;
  SimulatedNidaqBench bench(host);
  std::atomic<bool> clipping{false};
  AdDaInterface adda(host, clipping);
  AdDaNidaq::Register(adda, host);
  ASSERT_TRUE(adda.Initialize(1));
  const std::vector<std::int16_t> inputs{0};
  ASSERT_TRUE(adda.GapFreeSeveralChannels(1, inputs, 100, 1e-4));
  std::vector<std::int16_t> destination(1000);
  std::int32_t delivered = -1;
  adda.ScanGapFreeProgress(destination, delivered);
  EXPECT_EQ(delivered, 0);
  host.AdvanceMs(12);  // 120 points of a 100-point buffer
  adda.ScanGapFreeProgress(destination, delivered);
  EXPECT_EQ(delivered, 0);
  EXPECT_TRUE(adda.ErrorOccured());
  // The recording only raises a flag for it: the message window must tell that samples were lost, once a run.
  const std::vector<std::string> lost{"ERROR IN CONTINUOUS ACQUISITION: Error in DAQ_Monitor"};
  EXPECT_EQ(host.Lines(), lost);
  host.AdvanceMs(10);
  adda.ScanGapFreeProgress(destination, delivered);
  EXPECT_EQ(delivered, 100);
  EXPECT_FALSE(adda.ErrorOccured());
  host.AdvanceMs(12);
  adda.ScanGapFreeProgress(destination, delivered);
  EXPECT_TRUE(adda.ErrorOccured());
  EXPECT_EQ(host.Lines(), lost);
  host.AdvanceMs(10);
  adda.ScanGapFreeProgress(destination, delivered);
  adda.StopGapFreeScan();
  host.AdvanceMs(10);
  adda.ScanGapFreeProgress(destination, delivered);
  EXPECT_EQ(delivered, 0);
}

struct BlockCase {
  int bufferPoints;
  double periodS;
  int block;
};

// At most 0.1 s, even, at least 10 when shortened; never fewer than 4.
TEST(NidaqRecording, TheGapFreeBlockIsAtMostATenthOfASecond) {
  const BlockCase cases[] = {
      {10000, 1e-4, 1000}, {10000, 3e-4, 332}, {100, 1e-4, 100}, {15, 1e-4, 14}, {3, 1e-4, 4}, {100, 0.05, 10},
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bufferPoints << " points at " << c.periodS);
    FakeHost host;
    SimulatedNidaqBench bench(host);
    AdDaNidaq board(host);
    ASSERT_TRUE(board.Open());
    const std::vector<std::int16_t> inputs{0};
    ASSERT_TRUE(board.GapFreeSeveralChannels(1, inputs, c.bufferPoints, c.periodS));
    EXPECT_EQ(board.GapFreeBlockPoints(), c.block);
  }
}

}  // namespace
