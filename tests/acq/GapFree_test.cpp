#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "GapFreeRig.h"
#include "acq/GapFreeThread.h"
#include "acq/InterfaceConversions.h"
#include "data/GapFreeParams.h"
#include "data/Sweep.h"
#include "stim/QrStimulation.h"

namespace {

// A request is seen at the worker's next pass, after its 2 ms pause, and the clock may move by a step at each of
// the worker's looks at it: a few ms at 10 points per ms.
constexpr int kJitterPoints = 80;

std::vector<const GapFreeParams*> Events(const QrSeries& series) {
  std::vector<const GapFreeParams*> events;
  for (const GapFreeParams* event = series.gapFreeEvents.get(); event != nullptr; event = event->Next())
    events.push_back(event);
  return events;
}

std::vector<std::string> Labels(const QrSeries& series) {
  std::vector<std::string> labels;
  for (const Sweep* sweep = series.sweeps.get(); sweep != nullptr; sweep = sweep->Next())
    labels.push_back(sweep->label);
  return labels;
}

std::vector<int> PointCounts(const QrSeries& series) {
  std::vector<int> counts;
  for (const Sweep* sweep = series.sweeps.get(); sweep != nullptr; sweep = sweep->Next())
    counts.push_back(sweep->numberOfPoints);
  return counts;
}

// The counter stream of channel `channel` from point 0 on, count points long.
std::vector<std::int16_t> Counter(std::int64_t count, int channels, int channel) {
  std::vector<std::int16_t> samples(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) samples[static_cast<std::size_t>(i)] = CounterSample(i, channels, channel);
  return samples;
}

}  // namespace

// 0.1 ms and 1 s give chunks of 10,000 points, each a sweep of one gap-free series stored with the "Gap Free"
// protocol; Stop ends the recording after the next complete chunk.
TEST(GapFree, OfflineRecordingStoresTenThousandPointChunks) {
  GapFreeRig rig;
  rig.settings.numberOfChannels = 2;
  ASSERT_TRUE(rig.Start());
  EXPECT_EQ(rig.state.maximumPoints.load(), 10000);
  ASSERT_TRUE(rig.StopAt(3500.0));

  const QrSeries* series = rig.Series();
  ASSERT_NE(series, nullptr);
  EXPECT_EQ(rig.currentFile->SeriesCount(), 1);
  EXPECT_EQ(series->gapFree, 1);
  EXPECT_EQ(series->averagingCount, 1);
  EXPECT_EQ(series->NumberOfChannels, 2);
  EXPECT_DOUBLE_EQ(series->holdingPotentialMv, -80.0);
  EXPECT_FLOAT_EQ(series->motorPositionUm, 12.5f);
  ASSERT_TRUE(series->stimulation);
  EXPECT_EQ(series->stimulation->name, "Gap Free");
  EXPECT_DOUBLE_EQ(series->stimulation->sampleIntervalMs, 0.1);
  ASSERT_EQ(series->stimulation->NumberOfSegments(), 1);
  EXPECT_NE(series->stimulation->SegmentAt(0)->atHolding, 0);
  EXPECT_DOUBLE_EQ(series->stimulation->SegmentAt(0)->voltageMv, -80.0);
  EXPECT_DOUBLE_EQ(series->stimulation->SegmentAt(0)->durationMs, 1000.0);
  EXPECT_EQ(PointCounts(*series), (std::vector<int>{10000, 10000, 10000, 10000}));
  EXPECT_EQ(Labels(*series), (std::vector<std::string>(4, "-80.")));
  for (int s = 0; s < 4; ++s) {
    const Sweep& sweep = *series->SweepAt(s);
    EXPECT_EQ(sweep.sweepNumber, s + 1);
    EXPECT_EQ(sweep.sweepNumberCopy, s + 1);
    EXPECT_EQ(sweep.repetitions, 1);
    EXPECT_EQ(sweep.leakFlag, 0);
    EXPECT_DOUBLE_EQ(sweep.temperatureC, 21.5);
    ASSERT_EQ(sweep.data[1].size(), 10000u);
    EXPECT_EQ(sweep.data[1][1234], static_cast<std::int16_t>(-sweep.data[0][1234]));  // the offline noise
  }
  const auto events = Events(*series);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]->kind, GapFreeParams::kHoldingPotential);
  EXPECT_EQ(events[0]->position, 0);
  EXPECT_DOUBLE_EQ(events[0]->holdingPotentialMv, -80.0);

  EXPECT_EQ(rig.dataBytes.load(), 4 * 2 * 10000 * 2);
  EXPECT_EQ(rig.frame.sweepsAnalysed, 4);
  EXPECT_EQ(rig.frame.headersFilled, 1);
  EXPECT_GT(rig.frame.digitalPolls, 1000);
  EXPECT_EQ(rig.host.Lines(), std::vector<std::string>{"StopGapFreeScan offline"});
  EXPECT_FALSE(rig.state.gapFreeRunning);
  EXPECT_FALSE(rig.state.stopRequest);
  EXPECT_TRUE(rig.state.printDataSize);
  EXPECT_TRUE(rig.state.dataModified);
  EXPECT_FALSE(rig.host.TimerRunning(OfflineEmulation::kTimerId));
  EXPECT_GT(rig.CountSent(kMsgDrawNewPoints), 100);
  EXPECT_EQ(rig.CountSent(kMsgSweepEndedDimmed), 4);
  EXPECT_EQ(rig.CountSent(kMsgRepaintTree), 2);  // the new series, and the end
  EXPECT_EQ(rig.CountSent(kMsgSaveDataFile), 0);
  EXPECT_EQ(rig.host.SentIds().back(), kMsgAcquisitionFinished);
}

// The interface's minimum interval times the channels must not exceed the sample time, and a chunk needs more
// than one point; a chunk too large to be held is refused as well. Nothing starts then.
TEST(GapFree, ParametersAreCheckedBeforeTheStart) {
  struct Case {
    int channels;
    double minimumIntervalMs;
    double sampleTimeMs;
    double timeWindowS;
    bool accepted;
    std::int32_t maximumPoints;
    std::string line;
  };
  const std::string bad = GapFreeControl::kBadParameters;
  const std::vector<Case> cases{
      {2, 0.005, 0.1, 1.0, true, 10000, ""},
      {2, 0.06, 0.1, 1.0, false, 10000, bad},
      {1, 0.1, 0.1, 1.0, true, 10000, ""},
      {1, 0.005, 0.1, 0.0001, false, 2, bad},  // one point per chunk
      {1, 0.005, 0.1, 0.0, false, 2, bad},
      {1, 0.005, 0.0, 1.0, false, 2147483647, bad},
      {1, 0.005, -0.1, 1.0, false, 2, bad},
      {4, 0.005, 0.1, 20000.0, false, 200000000,
       "Bad Gap free parameters: a chunk of 200000000 points on 4 channels is too large. Shorten the time window."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.channels) + " x " + std::to_string(c.minimumIntervalMs) + " ms, " +
                 std::to_string(c.sampleTimeMs) + " ms, " + std::to_string(c.timeWindowS) + " s");
    GapFreeRig rig;
    rig.UseCountingBackend(c.minimumIntervalMs);
    rig.settings.numberOfChannels = c.channels;
    rig.settings.gapFreeSampleTimeMs = c.sampleTimeMs;
    rig.settings.gapFreeTimeWindowS = c.timeWindowS;
    const auto result = rig.gapFree.StartRecording();
    EXPECT_EQ(result == GapFreeControl::StartResult::kStarted, c.accepted);
    EXPECT_EQ(rig.state.maximumPoints.load(), c.maximumPoints);
    if (c.accepted) {
      EXPECT_TRUE(rig.host.Lines().empty());
      rig.gapFree.RequestBreak();
      EXPECT_TRUE(rig.RunUntilEnd());
    } else {
      EXPECT_EQ(rig.host.Lines(), std::vector<std::string>{c.line});
      EXPECT_FALSE(rig.gapFree.Recording());
      EXPECT_TRUE(rig.host.SentIds().empty());
      EXPECT_EQ(rig.counting->Stops(), 0);
    }
  }
}

// A holding change in the middle of a chunk stores the partial chunk as its own sweep, writes the new holding to
// the DAC and records a kind-0 event where it happened; the stream goes on without a gap.
TEST(GapFree, HoldingChangeEndsTheChunkAndIsRecorded) {
  GapFreeRig rig;
  CountingBackend& backend = rig.UseCountingBackend();
  ASSERT_TRUE(rig.Start());
  rig.RunFor(450.0);
  rig.frame.holdingMv = -40.0;
  rig.state.holdingChanged = true;
  ASSERT_TRUE(rig.RunUntil([&] { return !rig.state.holdingChanged; }, 100.0));
  ASSERT_TRUE(rig.StopAt(500.0));

  const QrSeries& series = *rig.Series();
  const std::vector<int> counts = PointCounts(series);
  ASSERT_EQ(counts.size(), 2u);
  EXPECT_NEAR(counts[0], 4500, kJitterPoints);
  EXPECT_EQ(counts[1], 10000);
  EXPECT_EQ(Labels(series), (std::vector<std::string>{"-80.", "-40."}));
  EXPECT_DOUBLE_EQ(series.holdingPotentialMv, -80.0);
  EXPECT_DOUBLE_EQ(series.stimulation->SegmentAt(0)->durationMs, counts[0] * 0.1);
  EXPECT_EQ(JoinedSamples(series), Counter(counts[0] + counts[1], 1, 0));

  const auto events = Events(series);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1]->kind, GapFreeParams::kHoldingPotential);
  EXPECT_NEAR(events[1]->position, counts[0], kJitterPoints);
  EXPECT_DOUBLE_EQ(events[1]->holdingPotentialMv, -40.0);

  const auto expectedCounts =
      static_cast<std::int32_t>(std::trunc(DacCountsPerMillivolt(rig.adda, rig.settings) * -40.0));
  EXPECT_EQ(backend.Writes(), (std::vector<std::pair<int, std::int32_t>>{{rig.settings.stimulusDac, expectedCounts}}));
}

// A comment ends the chunk in which it is typed, which keeps the label of an earlier comment, and labels the
// next chunk with itself, "; " and the holding.
TEST(GapFree, CommentsLabelTheChunkAfterThem) {
  GapFreeRig rig;
  rig.UseCountingBackend();
  ASSERT_TRUE(rig.Start());
  rig.RunFor(1500.0);
  rig.state.SetComment("wash in");  // chunk 2 ends here
  rig.RunFor(500.0);
  rig.state.SetComment("drug");  // during chunk 3, which carries "wash in"
  ASSERT_TRUE(rig.StopAt(200.0));

  const QrSeries& series = *rig.Series();
  EXPECT_EQ(Labels(series), (std::vector<std::string>{"-80.", "-80.", "wash in; -80.", "drug; -80."}));
  const std::vector<int> counts = PointCounts(series);
  ASSERT_EQ(counts.size(), 4u);
  EXPECT_EQ(counts[0], 10000);
  EXPECT_NEAR(counts[1], 5000, kJitterPoints);
  EXPECT_NEAR(counts[2], 5000, kJitterPoints);
  EXPECT_EQ(counts[3], 10000);
  EXPECT_EQ(JoinedSamples(series), Counter(counts[0] + counts[1] + counts[2] + counts[3], 1, 0));

  const auto events = Events(series);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[1]->kind, GapFreeParams::kComment);
  EXPECT_EQ(events[1]->comment, "wash in");
  EXPECT_NEAR(events[1]->position, 15000, kJitterPoints);
  EXPECT_EQ(events[2]->comment, "drug");
  EXPECT_NEAR(events[2]->position, counts[0] + counts[1] + counts[2], kJitterPoints);
}

// Storing off: every chunk line says so (with 1039), nothing is stored and no event is made; keeping the last
// unsaved series keeps the chunks apart, still without events.
TEST(GapFree, StoringOffIsAnnouncedAtEveryChunk) {
  struct Case {
    int noOnlineAnalysis;
    int keepLastUnsavedSeries;
    std::string line;
  };
  for (const Case& c :
       {Case{1, 0, "sweep: 1; -80.mV;    NOT STORED!"}, Case{0, 0, "   NOT STORED!"}, Case{0, 1, "   NOT STORED!"}}) {
    SCOPED_TRACE(c.line);
    GapFreeRig rig;
    rig.UseCountingBackend();
    rig.settings.storeOnFile = 0;
    rig.settings.noOnlineAnalysis = c.noOnlineAnalysis;
    rig.settings.keepLastUnsavedSeries = c.keepLastUnsavedSeries;
    ASSERT_TRUE(rig.Start());
    ASSERT_TRUE(rig.StopAt(2500.0));
    const auto lines = rig.host.Lines();
    ASSERT_EQ(lines.size(), 3u);  // chunks 1 to 3; the third ends the recording before its line
    EXPECT_EQ(lines[0], c.line);
    EXPECT_EQ(lines[1], c.noOnlineAnalysis != 0 ? "sweep: 2; -80.mV;    NOT STORED!" : c.line);
    EXPECT_EQ(rig.CountSent(kMsgNotStored), 3);
    EXPECT_FALSE(rig.currentFile);
    EXPECT_EQ(rig.dataBytes.load(), 0);
    EXPECT_EQ(static_cast<bool>(rig.unsavedFile), c.keepLastUnsavedSeries != 0);
    if (rig.unsavedFile) {
      const QrSeries& kept = *rig.unsavedFile->SeriesAt(0);
      EXPECT_EQ(kept.SweepCount(), 3);
      EXPECT_FALSE(kept.gapFreeEvents);
    }
  }
}

// With the online analysis on, each chunk goes to it interleaved and as gap-free data; with it off, each chunk
// starts with its line.
TEST(GapFree, OnlineAnalysisSeesEveryChunk) {
  GapFreeRig rig;
  rig.UseCountingBackend();
  rig.settings.numberOfChannels = 3;
  rig.frame.writeAnalysisLines = true;
  std::int64_t chunkStart = 0;
  rig.frame.inspectAnalysis = [&](const SweepAnalysisRequest& request) {
    EXPECT_TRUE(request.gapFree);
    EXPECT_TRUE(request.interleaved);
    EXPECT_EQ(request.sequence, nullptr);
    EXPECT_EQ(request.points, 10000);
    EXPECT_EQ(request.channels, 3);
    EXPECT_EQ(request.sweepIndex, chunkStart / 10000);
    EXPECT_DOUBLE_EQ(request.holdingMv, -80.0);
    EXPECT_DOUBLE_EQ(request.sampleIntervalS, 1e-4);
    EXPECT_DOUBLE_EQ(request.temperature, 21.5);
    EXPECT_EQ(request.samples[1 * 3 + 2], CounterSample(chunkStart + 1, 3, 2));
    chunkStart += request.points;
  };
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.StopAt(1500.0));
  EXPECT_EQ(rig.frame.sweepsAnalysed, 2);
  EXPECT_EQ(rig.host.Lines(), (std::vector<std::string>{"analysed 0", "analysed 1"}));

  GapFreeRig without;
  without.UseCountingBackend();
  without.settings.noOnlineAnalysis = 1;
  ASSERT_TRUE(without.Start());
  ASSERT_TRUE(without.StopAt(1500.0));
  EXPECT_EQ(without.frame.sweepsAnalysed, 0);
  EXPECT_EQ(without.host.Lines(), (std::vector<std::string>{"sweep: 1; -80.mV; ", "sweep: 2; -80.mV; "}));
}

// Break drops the chunk in progress, unless the interface has reported an error, whose data are kept.
TEST(GapFree, BreakDiscardsThePartialChunk) {
  for (bool interfaceError : {false, true}) {
    SCOPED_TRACE(interfaceError ? "after an interface error" : "plain");
    GapFreeRig rig;
    CountingBackend& backend = rig.UseCountingBackend();
    ASSERT_TRUE(rig.Start());
    rig.RunFor(1400.0);
    if (interfaceError) {
      backend.failNextErrorCheck = true;
      rig.RunFor(10.0);
      EXPECT_TRUE(rig.state.interfaceError);
    }
    rig.gapFree.RequestBreak();
    ASSERT_TRUE(rig.RunUntilEnd());
    const std::vector<int> counts = PointCounts(*rig.Series());
    ASSERT_EQ(counts.size(), interfaceError ? 2u : 1u);
    EXPECT_EQ(counts[0], 10000);
    if (interfaceError) {
      EXPECT_NEAR(counts[1], 4100, kJitterPoints);
    }
    EXPECT_EQ(backend.Stops(), 1);
    EXPECT_FALSE(rig.state.interfaceError);
    EXPECT_FALSE(rig.state.breakRequest);
    EXPECT_FALSE(rig.state.gapFreeRunning);
  }
}

// More than a chunk between two polls: said so, and still every point is stored once.
TEST(GapFree, DeliveryOfSeveralChunksAtOnceLosesNothing) {
  GapFreeRig rig;
  rig.UseCountingBackend();
  rig.settings.gapFreeSampleTimeMs = 1.0;  // chunks of 1000 points
  ASSERT_TRUE(rig.Start());
  rig.RunFor(10.0);
  rig.RunFor(2500.0, 2500.0);  // one poll sees 2.5 chunks
  ASSERT_TRUE(rig.StopAt(10.0));
  EXPECT_EQ(rig.Count("ERROR:SAMPLING TO FAST!"), 1);
  const QrSeries& series = *rig.Series();
  EXPECT_EQ(series.SweepCount(), 3);
  EXPECT_EQ(JoinedSamples(series), Counter(3000, 1, 0));
}

// An hour of recording on the manual clock: every sample of the counter is stored exactly once, in order.
TEST(GapFree, OneHourStoresEverySampleExactlyOnce) {
  GapFreeRig rig;
  CountingBackend& backend = rig.UseCountingBackend();
  rig.settings.numberOfChannels = 2;
  rig.settings.gapFreeSampleTimeMs = 1.0;
  rig.settings.gapFreeTimeWindowS = 10.0;  // chunks of 10,000 points
  rig.settings.dimmedOverlay = 0;
  ASSERT_TRUE(rig.Start());
  // Off the chunk boundary, so that Stop falls inside chunk 361 whenever the worker sees it.
  ASSERT_TRUE(rig.RunUntil([&] { return rig.host.NowMs() >= 3605.0 * 1000.0; }, 3606.0 * 1000.0, 50.0));
  rig.state.stopRequest = true;
  ASSERT_TRUE(rig.RunUntilEnd(20000.0, 50.0));

  const QrSeries& series = *rig.Series();
  EXPECT_EQ(series.SweepCount(), 361);
  const std::int64_t points = std::int64_t{361} * 10000;
  EXPECT_GE(backend.Delivered(), points);
  EXPECT_EQ(JoinedSamples(series, 0), Counter(points, 2, 0));
  EXPECT_EQ(JoinedSamples(series, 1), Counter(points, 2, 1));
  EXPECT_EQ(rig.dataBytes.load(), points * 2 * 2);
  EXPECT_TRUE(rig.host.Lines().empty());
}

// An interface that cannot sample gap-free ends the recording at once instead of waiting for a Break.
TEST(GapFree, RefusedSamplingEndsTheRecording) {
  GapFreeRig rig;
  CountingBackend& backend = rig.UseCountingBackend();
  backend.refuseStart = true;
  ASSERT_TRUE(rig.Start());
  ASSERT_TRUE(rig.RunUntilEnd(100.0));
  EXPECT_FALSE(rig.currentFile);
  EXPECT_EQ(backend.Stops(), 0);
  EXPECT_FALSE(rig.state.gapFreeRunning);
  EXPECT_EQ(rig.host.SentIds().back(), kMsgAcquisitionFinished);
}

// Whatever runs refuses the start; a thread started past that check says what runs.
TEST(GapFree, OneAcquisitionAtATime) {
  GapFreeRig rig;
  rig.UseCountingBackend();
  rig.state.pulsedSeriesRunning = true;
  EXPECT_EQ(rig.gapFree.StartRecording(), GapFreeControl::StartResult::kAcquisitionRunning);
  rig.state.pulsedSeriesRunning = false;
  ASSERT_TRUE(rig.Start());
  EXPECT_EQ(rig.gapFree.StartRecording(), GapFreeControl::StartResult::kAcquisitionRunning);
  ASSERT_TRUE(rig.RunUntil([&] { return rig.state.gapFreeRunning.load(); }, 100.0));
  QrStimulation* sequence = rig.Add(MakeSequence("Run", {{-80, 1}, {0, 2}}, 1));
  EXPECT_FALSE(rig.control.StartSeries(sequence));

  struct Refusal {
    std::function<void()> occupy;
    std::string alert;
  };
  const std::vector<Refusal> refusals{
      {[&] { rig.state.pulsedSeriesRunning = true; }, "another pulsed stimulation is running"},
      {[] {}, "another gap free stimulation is running"},
      {[&] {
         rig.state.gapFreeRunning = false;
         rig.state.SetContinuousSealTestRunning(true);
       },
       "another continuous seel test stimulation is running"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.alert);
    const bool wasRunning = rig.state.gapFreeRunning;
    refusal.occupy();
    GapFreeThread intruder(AcquisitionContext{rig.host, rig.state, rig.adda, rig.buffers, rig.frame, rig.seriesTemplate,
                                              [&rig] { return &rig.settings; }, rig.list, rig.currentFile,
                                              rig.unsavedFile, &rig.dataBytes});
    // The recording that runs sends nothing while it sleeps on the stepped clock; what is sent is the intruder's.
    ASSERT_TRUE(rig.host.WaitUntilSleeping());
    rig.host.ClearReports();
    ASSERT_TRUE(intruder.Start());
    ASSERT_TRUE(intruder.WaitForEnd(20000));
    EXPECT_EQ(rig.host.Alerts(), std::vector<std::string>{refusal.alert});
    EXPECT_TRUE(rig.host.SentIds().empty());
    rig.state.pulsedSeriesRunning = false;
    rig.state.SetContinuousSealTestRunning(false);
    rig.state.gapFreeRunning = wasRunning;
  }
  rig.state.gapFreeRunning = true;
  rig.gapFree.RequestBreak();
  EXPECT_TRUE(rig.RunUntilEnd());
}

TEST(GapFree, ShutdownDuringARecordingSendsNothingMore) {
  GapFreeRig rig;
  rig.UseCountingBackend();
  ASSERT_TRUE(rig.Start());
  rig.RunFor(1500.0);
  ASSERT_TRUE(rig.host.WaitUntilSleeping());
  rig.host.ClearReports();
  rig.gapFree.Shutdown([&] { rig.host.Step(1.0, [] { return true; }); });
  EXPECT_FALSE(rig.gapFree.Recording());
  EXPECT_TRUE(rig.gapFree.Reap());
  EXPECT_TRUE(rig.host.SentIds().empty());
  EXPECT_TRUE(rig.host.Lines().empty());
  EXPECT_FALSE(rig.state.gapFreeRunning);
  EXPECT_EQ(rig.Series()->SweepCount(), 1);
}

// While a chunk comes in, the display buffers receive its new points and the view is asked to draw them; each
// chunk starts again at the left, so the display pages through the recording.
TEST(GapFree, DisplayPagesThroughTheRecording) {
  GapFreeRig rig;
  rig.UseCountingBackend();
  rig.settings.numberOfChannels = 2;
  rig.settings.gapFreeSampleTimeMs = 1.0;  // chunks of 1000 points
  std::vector<std::int32_t> drawnUpTo;
  std::vector<std::int16_t> shown;
  rig.onMessage = [&](int id) {
    if (id != kMsgDrawNewPoints) return;
    const std::int32_t last = rig.state.lastAvailable[1];
    drawnUpTo.push_back(last);
    const std::span<std::int16_t> display = rig.buffers.Display(1);
    for (std::int32_t j = rig.state.firstNotDrawn[1]; j <= last; ++j) shown.push_back(display[j]);
    rig.state.firstNotDrawn[1] = last + 1;
  };
  ASSERT_TRUE(rig.Start());
  EXPECT_EQ(rig.state.pointsOfSweep.load(), 1000);
  ASSERT_TRUE(rig.StopAt(1500.0));
  ASSERT_GT(drawnUpTo.size(), 100u);
  const auto restart = std::is_sorted_until(drawnUpTo.begin(), drawnUpTo.end());
  ASSERT_NE(restart, drawnUpTo.end());
  EXPECT_LT(*restart, 10);  // the second chunk starts at the left again
  EXPECT_EQ(std::count(drawnUpTo.begin(), drawnUpTo.end(), 999), 2);
  EXPECT_EQ(shown, Counter(2000, 2, 1));
}
