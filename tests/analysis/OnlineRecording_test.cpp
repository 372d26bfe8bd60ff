#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "../simcell/SimulatedCellRig.h"
#include "FakeHost.h"
#include "PulsedSeriesRig.h"
#include "QuietModel.h"
#include "acq/GapFreeControl.h"
#include "acq/RecordingRig.h"
#include "analysis/OnlineAnalysis.h"
#include "data/DataFile.h"
#include "model/MarkovSimulator.h"
#include "model/Model.h"
#include "model/ModelText.h"
#include "settings/SettingsRecord.h"
#include "simcell/SimulatedCellBackend.h"
#include "stim/QrStimulation.h"

namespace {

// The recording rig on the simulated cell with the online analysis plugged into its frame, as the application and
// the headless program plug it in. Messages are handled on the sending thread; a series is waited for in bounded
// real time.
class SimulatedRecording {
 public:
  SimulatedRecording() {
    rig.Frame().SetHoldingSource([] { return -80.0; });
    rig.Frame().SetSweepAnalysis(
        [this](const SweepAnalysisRequest& request) { return analysis.AnalyseSweep(request); });
    SimulatedCellBackend::Register(host, rig.Interface(), simulator, rig.State(), [this] { return &settings; });
    rig.Interface().Initialize(static_cast<int>(InterfaceKind::MarkovModel));
    settings.storeOnFile = 1;
    settings.modelNumberOfChannels = 1;
  }
  ~SimulatedRecording() { rig.Pulsed().Shutdown(); }

  bool Record(std::unique_ptr<QrStimulation> sequence) {
    QrStimulation* played = sequence.get();
    rig.Stimulation().list = std::move(sequence);
    if (!rig.Pulsed().StartSeries(played)) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (rig.Pulsed().SeriesRunning() || !rig.Pulsed().Reap()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  FakeHost host;
  SettingsRecord settings;
  Model model{host};
  MarkovSimulator simulator{model, host};
  OnlineAnalysis analysis{host, [this] { return &settings; }};
  RecordingRig rig{host, [this] { return &settings; }};
};

std::vector<std::string> SweepLines(const FakeHost& host) {
  std::vector<std::string> lines;
  for (const std::string& line : host.Lines())
    if (line.rfind("sweep: ", 0) == 0) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(OnlineRecording, TheSimulatedCellsRsRmAndCmComeOutOfASineSegment) {
  SimulatedRecording recording;
  ASSERT_TRUE(ModelText::ApplyModelText(recording.model, QuietModelLines()).success);
  SettingsRecord& settings = recording.settings;
  settings.modelIncludesRsCmLeak = 1;
  settings.modelRsMOhm = 10.0;
  settings.modelCmPf = 20.0;
  settings.modelLeakFunction = "V*2";  // 2 pA per mV: 500 MOhm
  settings.capacityAnalysisOn = 1;
  settings.cyclesToSkip = 2;
  // The simulated cell gives each sample the current at the end of its interval: one interval (2 pi f dt of
  // phase) after the command of that sample.
  settings.offsetPhi = 2.0 * std::numbers::pi * 1000.0 * 1e-5;
  settings.onlineYValue = static_cast<int>(OnlineAnalysisData::YValue::Capacitance);

  // 10 ms at -80 mV, 20 periods of 1 kHz and 10 mV around -60 mV, 10 ms at -80 mV; two sweeps.
  auto sequence = std::make_unique<QrStimulation>();
  sequence->name = "Admittance";
  sequence->sampleIntervalMs = 0.01;
  sequence->numberOfSweeps = 2;
  for (const auto& [kind, level, duration] : {std::tuple{QrStimSegment::kConstant, -80.0, 10.0},
                                              {QrStimSegment::kSine, -60.0, 20.0},
                                              {QrStimSegment::kConstant, -80.0, 10.0}}) {
    QrStimSegment* segment = sequence->AppendSegment();
    segment->segmentClass = kind;
    segment->voltageMv = level;
    segment->durationMs = duration;
  }
  sequence->SegmentAt(1)->vFactor = 10.0;
  sequence->SegmentAt(1)->tFactor = 1000.0;
  sequence->relevantXSegment = 1;
  sequence->relevantYSegment = 1;
  ASSERT_TRUE(recording.Record(std::move(sequence)));
  EXPECT_TRUE(recording.host.Alerts().empty());

  const OnlineAnalysisData& data = recording.analysis.Data();
  ASSERT_EQ(data.Count(), 2);
  for (int sweep = 0; sweep < 2; ++sweep) {
    SCOPED_TRACE(sweep);
    const OnlineAnalysisData::Entry entry = data.At(sweep);
    EXPECT_NEAR(entry.capacitancePf / 20.0, 1.0, 0.02);
    EXPECT_NEAR(entry.seriesResistanceMOhm / 10.0, 1.0, 0.02);
    EXPECT_NEAR(entry.membraneResistanceMOhm / 500.0, 1.0, 0.02);
  }
  const auto lines = SweepLines(recording.host);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(0, 32), "sweep: 2/2; -60.mV; 20.ms; mean:");
  EXPECT_EQ(recording.analysis.SelectPlotArrays().yValues.size(), 2u);
}

// A gap-free recording on the offline interface, on the stepped clock: every chunk goes through the rig's frame to
// the analysis, which describes it by the holding potential and the chunk's length.
TEST(OnlineRecording, EveryGapFreeChunkIsAnalysedThroughTheRigsFrame) {
  SteppedHost host;
  SettingsRecord settings;
  settings.storeOnFile = 0;
  settings.gapFreeSampleTimeMs = 1.0;
  settings.gapFreeTimeWindowS = 1.0;  // chunks of 1000 points
  OnlineAnalysis analysis(host, [&settings] { return &settings; });
  RecordingRig rig(host, [&settings] { return &settings; });
  rig.Frame().SetHoldingSource([] { return -60.0; });
  rig.Frame().SetSweepAnalysis(
      [&analysis](const SweepAnalysisRequest& request) { return analysis.AnalyseSweep(request); });
  GapFreeControl& gapFree = rig.GapFree();
  ASSERT_EQ(gapFree.StartRecording(), GapFreeControl::StartResult::kStarted);
  while (host.NowMs() < 3500.0 && gapFree.Recording()) host.Step(1.0, [&gapFree] { return !gapFree.Recording(); });
  rig.State().stopRequest = true;
  for (int step = 0; step < 5000 && gapFree.Recording(); ++step)
    host.Step(1.0, [&gapFree] { return !gapFree.Recording(); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!gapFree.Reap() && std::chrono::steady_clock::now() < deadline) host.PumpMessages();
  host.Release();

  const auto lines = SweepLines(host);
  ASSERT_EQ(lines.size(), 4u);
  for (int chunk = 0; chunk < 4; ++chunk)
    EXPECT_EQ(lines[static_cast<std::size_t>(chunk)].substr(0, 33),
              "sweep: " + std::to_string(chunk + 1) + "; -60.mV; 1000.ms; mean: ");
  EXPECT_EQ(analysis.Data().Count(), 4);
  EXPECT_DOUBLE_EQ(analysis.Data().At(3).voltageMv, -60.0);
}
