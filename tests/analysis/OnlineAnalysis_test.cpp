#include "analysis/OnlineAnalysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "FakeHost.h"
#include "analysis/AnalysisWindow.h"
#include "analysis/OnlineAnalysisData.h"
#include "data/RecordingMode.h"
#include "settings/SettingsRecord.h"
#include "stim/QrStimulation.h"

namespace {

constexpr double kSampleIntervalMs = 0.125;  // exact in binary, so segment edges fall on whole samples
constexpr double kScale = 1e-12;             // one count per pA

// Holding 12.5 ms (100 points), a step of 25 ms (200 points) from -80 mV by 10 mV per sweep, back for 12.5 ms.
std::unique_ptr<QrStimulation> StepProtocol(int sweeps = 3) {
  auto sequence = std::make_unique<QrStimulation>();
  sequence->name = "IV";
  sequence->numberOfSweeps = sweeps;
  sequence->sampleIntervalMs = kSampleIntervalMs;
  for (const auto& [level, duration] : {std::pair{-80.0, 12.5}, {-80.0, 25.0}, {-80.0, 12.5}}) {
    QrStimSegment* segment = sequence->AppendSegment();
    segment->voltageMv = level;
    segment->durationMs = duration;
  }
  sequence->SegmentAt(1)->deltaVMv = 10.0;
  sequence->relevantXSegment = 1;
  sequence->relevantYSegment = 1;
  sequence->secondRelevantYSegment = 1;
  return sequence;
}

// Two channels in blocks: channel 0 holds 50 outside the step and its own index during it; channel 1 holds 400.
std::vector<std::int16_t> StepSweep(int points = 400) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(2 * points), 0);
  for (int i = 0; i < points; ++i) {
    samples[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i >= 100 && i < 300 ? i : 50);
    samples[static_cast<std::size_t>(points + i)] = 400;
  }
  return samples;
}

SweepAnalysisRequest RequestFor(const QrStimulation& sequence, const std::vector<std::int16_t>& samples, int sweepIndex,
                                int channels = 2) {
  SweepAnalysisRequest request;
  request.sequence = &sequence;
  request.sweepStart = {2026, 3, 2, 10, 12, 0, 0, 0};
  request.points = static_cast<int>(samples.size()) / channels;
  request.channels = channels;
  request.samples = samples.data();
  request.activeChannelScale = kScale;
  request.holdingMv = -80.0;
  request.sampleIntervalS = kSampleIntervalMs / 1000.0;
  request.sweepIndex = sweepIndex;
  request.temperature = 22.5;
  return request;
}

class OnlineAnalysisTest : public ::testing::Test {
 protected:
  OnlineAnalysisTest() {
    settings.capacityAnalysisOn = 0;
    settings.recordingMode = kWholeCell;
  }

  FakeHost host;
  SettingsRecord settings;
  OnlineAnalysis analysis{host, [this] { return &settings; }};
};

}  // namespace

TEST(AnalysisWindow, PercentWindowsAndTheirTails) {
  struct Case {
    SampleRange segment;
    int points;
    double start;
    double end;
    SampleRange window;
    int tailFirst;
    int tailPoints;
  };
  const Case cases[] = {
      {{200, 300}, 1000, 10.0, 90.0, {210, 290}, 291, 9},
      {{200, 300}, 1000, 80.0, 20.0, {210, 220}, 221, 79},   // a start beyond the end becomes half the end
      {{200, 204}, 1000, 10.0, 90.0, {200, 204}, 204, 0},    // five points stay whole
      {{200, 205}, 1000, 50.0, 50.0, {203, 203}, 204, 1},    // six are narrowed
      {{0, 99}, 1000, 0.0, 100.0, {0, 99}, 100, 0},          // 100 % ends on the segment's last point
      {{900, 1200}, 1000, 0.0, 100.0, {900, 999}, 1000, 0},  // limited to the sweep
      {{1200, 1300}, 1000, 0.0, 100.0, {999, 999}, 999, 0},
      {{0, 0}, 1000, 10.0, 90.0, {0, 0}, 0, 0},
      {{200, 300}, 1000, -20.0, 250.0, {200, 300}, 301, 0},  // percentages limited to 0 .. 100
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.segment.first << ".." << c.segment.last << " " << c.start << "-" << c.end);
    const AnalysisWindow window =
        AnalysisWindow::Of(c.segment, c.points, AnalysisWindow::Percent::Limited(c.start, c.end));
    EXPECT_EQ(window.window.first, c.window.first);
    EXPECT_EQ(window.window.last, c.window.last);
    EXPECT_EQ(window.tailPoints, c.tailPoints);
    if (c.tailPoints > 0) {
      EXPECT_EQ(window.tailFirst, c.tailFirst);
    }
  }
}

TEST_F(OnlineAnalysisTest, AStepSweepGivesItsValuesAndItsSummaryLine) {
  const auto sequence = StepProtocol();
  const auto samples = StepSweep();
  settings.subtractBaseline = 1;

  // The step's window runs over points 100 .. 300 (the first point of the next segment included); 10 to 90 % of
  // its 201 points are 120 .. 280, whose values are their indices. The baseline is the mean of points 0 .. 99.
  const std::string line = analysis.AnalyseSweep(RequestFor(*sequence, samples, 1));
  EXPECT_EQ(line, "sweep: 2/3; -70.mV; 25.ms; mean: 150. pA; max: 230. pA; min: 70. pA");
  const OnlineAnalysisData& data = analysis.Data();
  ASSERT_EQ(data.Count(), 2);
  const OnlineAnalysisData::Entry entry = data.At(1);
  EXPECT_DOUBLE_EQ(entry.voltageMv, -70.0);
  EXPECT_DOUBLE_EQ(entry.durationMs, 25.0);
  EXPECT_DOUBLE_EQ(entry.index, 1.0);
  EXPECT_DOUBLE_EQ(entry.temperature, 22.5);
  EXPECT_DOUBLE_EQ(entry.mean, 150.0);
  EXPECT_DOUBLE_EQ(entry.min, 70.0);
  EXPECT_DOUBLE_EQ(entry.max, 230.0);
  EXPECT_DOUBLE_EQ(entry.integral, 200.0 * 161 * 1.25e-4);  // of the window without the baseline
  EXPECT_DOUBLE_EQ(entry.ratio, 1.0);                       // one channel: both windows the same
  EXPECT_DOUBLE_EQ(data.Scale(), kScale);

  settings.subtractBaseline = 0;
  settings.activeChannel = 1;
  EXPECT_EQ(analysis.AnalyseSweep(RequestFor(*sequence, samples, 2)),
            "sweep: 3/3; -60.mV; 25.ms; mean: 400. pA; max: 400. pA; min: 400. pA");
  settings.currentClamp = 1;
  EXPECT_EQ(analysis.AnalyseSweep(RequestFor(*sequence, samples, 0)).substr(0, 28), "sweep: 1/3; -80.pA; 25.ms; m");
  EXPECT_EQ(data.Count(), 1);  // a new series writes from index 0 on
}

TEST_F(OnlineAnalysisTest, RatioFromTwoChannelsAndTheBaselineSubtractingIntegral) {
  const auto sequence = StepProtocol();
  const auto samples = StepSweep();
  settings.onlineRatioMode = 1;
  settings.onlineChannel1 = 0;
  settings.onlineChannel2 = 7;  // limited to the last channel
  settings.onlineK = 3.0;
  settings.onlineA = 20e-12;
  settings.onlineB = 100e-12;
  settings.onlineIntegralMode = 1;
  analysis.AnalyseSweep(RequestFor(*sequence, samples, 0));
  const OnlineAnalysisData::Entry entry = analysis.Data().At(0);
  EXPECT_NEAR(entry.ratio, 3.0 * (200.0 - 20.0) / (400.0 - 100.0), 1e-12);
  // The tail of the window holds points 281 .. 299 (mean 290).
  EXPECT_NEAR(entry.integral, (200.0 - 290.0) * 161 * 1.25e-4, 1e-12);

  settings.onlineB = 400.0 * kScale;  // a zero divisor stores 0
  analysis.AnalyseSweep(RequestFor(*sequence, samples, 0));
  EXPECT_EQ(analysis.Data().At(0).ratio, 0.0);
}

TEST_F(OnlineAnalysisTest, InsideOutAndOnCellNegateEverySample) {
  const auto sequence = StepProtocol();
  std::vector<std::int16_t> samples(400, 100);
  samples[150] = -32768;  // stays itself when negated in 16 bits
  for (int mode : {kInsideOut, kOnCell, kOutsideOut}) {
    SCOPED_TRACE(mode);
    settings.recordingMode = mode;
    analysis.AnalyseSweep(RequestFor(*sequence, samples, 0, 1));
    const OnlineAnalysisData::Entry entry = analysis.Data().At(0);
    const bool negated = mode != kOutsideOut;
    EXPECT_EQ(entry.max, negated ? -100.0 : 100.0);
    EXPECT_EQ(entry.min, -32768.0);
  }
  // A stored series brings its own mode.
  settings.recordingMode = kWholeCell;
  SweepAnalysisRequest request = RequestFor(*sequence, samples, 0, 1);
  request.recordingMode = kInsideOut;
  analysis.AnalyseSweep(request);
  EXPECT_EQ(analysis.Data().At(0).max, -100.0);
}

TEST_F(OnlineAnalysisTest, InsideOutResponseOf100HasAMeanOfMinus100) {
  const auto sequence = StepProtocol();
  const std::vector<std::int16_t> samples(400, 100);
  settings.recordingMode = kInsideOut;
  EXPECT_EQ(analysis.AnalyseSweep(RequestFor(*sequence, samples, 0, 1)),
            "sweep: 1/3; -80.mV; 25.ms; mean: -100. pA; max: -100. pA; min: -100. pA");
  EXPECT_EQ(analysis.Data().At(0).mean, -100.0);
}

TEST_F(OnlineAnalysisTest, GapFreeChunksUseTheHoldingPotentialAndHaveNoSweepCount) {
  std::vector<std::int16_t> interleaved;
  for (int i = 0; i < 1000; ++i) {
    interleaved.push_back(static_cast<std::int16_t>(i));  // channel 0
    interleaved.push_back(-7);                            // channel 1
  }
  const std::string line =
      analysis.AnalyseGapFreeChunk(3, {2026, 3, 2, 10, 12, 0, 1, 0}, 1000, 2, interleaved.data(), 1e-9, -60.0, 1e-4, 0);
  // Both windows are the whole chunk, narrowed to 10 .. 90 %: points 100 .. 900.
  EXPECT_EQ(line, "sweep: 4; -60.mV; 100.ms; mean: 500. nA; max: 900. nA; min: 100. nA");
  const OnlineAnalysisData::Entry entry = analysis.Data().At(3);
  EXPECT_DOUBLE_EQ(entry.voltageMv, -60.0);
  EXPECT_DOUBLE_EQ(entry.durationMs, 100.0);
  settings.activeChannel = 1;
  EXPECT_EQ(analysis.AnalyseGapFreeChunk(4, {}, 1000, 2, interleaved.data(), 1e-9, -60.0, 1e-4, 0).substr(0, 40),
            "sweep: 5; -60.mV; 100.ms; mean: -7. nA; ");
}

TEST_F(OnlineAnalysisTest, NothingIsAnalysedWithoutAProtocolOrPointsOrWhenSwitchedOff) {
  const auto sequence = StepProtocol();
  const auto samples = StepSweep();
  SweepAnalysisRequest request = RequestFor(*sequence, samples, 0);
  request.sequence = nullptr;
  EXPECT_EQ(analysis.AnalyseSweep(request), "");
  request = RequestFor(*sequence, samples, 0);
  request.points = 0;
  EXPECT_EQ(analysis.AnalyseSweep(request), "");
  settings.noOnlineAnalysis = 1;
  EXPECT_EQ(analysis.AnalyseSweep(RequestFor(*sequence, samples, 0)), "");
  EXPECT_EQ(analysis.Data().Count(), 0);
}

TEST_F(OnlineAnalysisTest, SegmentsOutsideTheProtocolAreLimited) {
  const auto sequence = StepProtocol();
  const auto samples = StepSweep();
  settings.xSegmentOffset = -5;  // before the first: the holding potential and no duration
  settings.ySegmentOffset = 9;   // beyond the last: the last segment, 300 .. 400 limited to 399
  const std::string line = analysis.AnalyseSweep(RequestFor(*sequence, samples, 0));
  EXPECT_EQ(line.substr(0, 24), "sweep: 1/3; -80.mV; 0.ms");
  EXPECT_EQ(analysis.Data().At(0).mean, 50.0);
  settings.ySegmentOffset = -3;  // a negative segment: the range 0 .. 0
  analysis.AnalyseSweep(RequestFor(*sequence, samples, 0));
  EXPECT_EQ(analysis.Data().At(0).mean, 50.0);
}

TEST_F(OnlineAnalysisTest, TimeCountsFromTheFirstSweepOfTheSeries) {
  const auto sequence = StepProtocol();
  const auto samples = StepSweep();
  SweepAnalysisRequest request = RequestFor(*sequence, samples, 0);
  analysis.AnalyseSweep(request);
  request.sweepIndex = 1;
  request.sweepStart.second = 2;
  request.sweepStart.milliseconds = 500;
  analysis.AnalyseSweep(request);
  EXPECT_DOUBLE_EQ(analysis.Data().At(0).timeS, 0.0);
  EXPECT_DOUBLE_EQ(analysis.Data().At(1).timeS, 2.5);
}

TEST(OnlineAnalysisData, GrowsBeyondItsCapacityKeepingTheEntries) {
  OnlineAnalysisData data;
  EXPECT_EQ(data.Capacity(), 40001);
  EXPECT_EQ(data.Count(), 0);
  OnlineAnalysisData::Entry entry;
  entry.mean = 7.0;
  data.Store(39999, entry, 2.0);
  EXPECT_EQ(data.Capacity(), 40001);
  data.Store(40000, entry, 2.0);  // 40001 is not below the capacity
  EXPECT_EQ(data.Capacity(), 2 * 40001 + 1);
  EXPECT_EQ(data.Count(), 40001);
  EXPECT_EQ(data.At(39999).mean, 7.0);
  data.Store(-1, entry, 3.0);  // ignored
  EXPECT_EQ(data.Scale(), 2.0);
}

TEST_F(OnlineAnalysisTest, ThePlotArraysAndTheClipboardTextFollowTheChoices) {
  const auto sequence = StepProtocol();
  const auto samples = StepSweep();
  for (int sweep = 0; sweep < 3; ++sweep) analysis.AnalyseSweep(RequestFor(*sequence, samples, sweep));

  settings.onlineXValue = static_cast<int>(OnlineAnalysisData::XValue::Voltage);
  settings.onlineYValue = static_cast<int>(OnlineAnalysisData::YValue::Mean);
  const OnlineAnalysisData::PlotArrays arrays = analysis.SelectPlotArrays();
  EXPECT_EQ(arrays.xValues, (std::vector<double>{-80.0, -70.0, -60.0}));
  EXPECT_EQ(arrays.yValues, (std::vector<double>{200.0, 200.0, 200.0}));  // raw, for the plot
  EXPECT_TRUE(arrays.yRaw);
  EXPECT_EQ(analysis.ValuesText(), "-80.\t2.e-010\r\n-70.\t2.e-010\r\n-60.\t2.e-010\r\n");

  settings.onlineXValue = static_cast<int>(OnlineAnalysisData::XValue::Index);
  settings.onlineYValue = static_cast<int>(OnlineAnalysisData::YValue::Temperature);  // as stored
  analysis.CopyValuesToClipboard();
  EXPECT_EQ(host.ClipboardText(), "0.\t22.5\r\n1.\t22.5\r\n2.\t22.5\r\n");
  settings.onlineYValue = static_cast<int>(OnlineAnalysisData::YValue::Integral);  // scaled
  EXPECT_EQ(analysis.ValuesText().substr(0, 20), "0.\t4.025e-012\r\n1.\t4.");
  settings.onlineYValue = 99;  // outside the list: Mean
  EXPECT_EQ(analysis.SelectPlotArrays().y, OnlineAnalysisData::YValue::Mean);
}

TEST_F(OnlineAnalysisTest, ListenersHearOfEveryAnalysedSweepAndSettingsEditsAreRefusedWhileRecording) {
  const auto sequence = StepProtocol();
  const auto samples = StepSweep();
  int heard = 0;
  analysis.SetChangeListener([&heard] { ++heard; });
  analysis.AnalyseSweep(RequestFor(*sequence, samples, 0));
  analysis.AnalyseSweep(RequestFor(*sequence, samples, 1));
  EXPECT_EQ(heard, 2);
  EXPECT_TRUE(analysis.SettingsEditable());
  bool recording = true;
  analysis.SetRecordingQuery([&recording] { return recording; });
  EXPECT_FALSE(analysis.SettingsEditable());
  recording = false;
  EXPECT_TRUE(analysis.SettingsEditable());
}
