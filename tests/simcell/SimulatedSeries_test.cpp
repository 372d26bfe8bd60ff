#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <numeric>
#include <thread>

#include "SimulatedCellRig.h"
#include "acq/AcquisitionContext.h"
#include "acq/PulsedSeriesControl.h"
#include "acq/PulsedSeriesFrame.h"
#include "base/WindowMessages.h"
#include "data/DataFile.h"
#include "data/RecordingReadings.h"
#include "model/ModelText.h"
#include "stim/QrStimulation.h"
#include "stim/StimulusFile.h"
#include "stim/WorkingBuffers.h"

namespace {

// A main frame holding at -80 mV whose current channel has a gain of 1 mV/pA and whose voltage channel
// records 10 Vm.
class SimulatedSetupFrame : public PulsedSeriesFrame {
 public:
  explicit SimulatedSetupFrame(const SettingsRecord& settings) : settings_(settings) {
    readings_.holdingPotentialMv = -80.0;
    readings_.channelGain[1] = 10.0;
  }
  double HoldingPotentialMv() override { return readings_.holdingPotentialMv; }
  void FillSeriesHeader(QrSeries& series) override {
    ::FillSeriesHeader(series, settings_, readings_, SystemTime{2026, 12, 5, 18, 10, 30, 0, 0});
  }

 private:
  const SettingsRecord& settings_;
  RecordingReadings readings_;
};

// The application's road of a pulsed series: the control starts an AcquireThread on kind 6, which plays the
// sweeps through the AD/DA layer and stores them in the current data file. Messages are handled at once on
// the sending thread; the end of the series is waited for in bounded real time.
class SimulatedSeriesRig : public SimulatedCellRig {
 public:
  SimulatedSeriesRig() {
    buffers.Ensure(1000);
    state.seriesTemplate = nullptr;
    host.SetMessageHandler([this](int id, std::intptr_t) {
      if (id != kMsgAcquisitionFinished) return;
      std::lock_guard lock(mutex_);
      finished_ = true;
      finishedSignal_.notify_all();
    });
  }
  ~SimulatedSeriesRig() { control.Shutdown(); }

  // The example model and the named sequence of the example stimulus file, played without waits between
  // sweeps; null when either cannot be loaded.
  QrStimulation* LoadExample(const std::string& modelFile, const std::string& sequenceName) {
    if (!ModelText::ApplyModelText(model, ExampleLines(modelFile)).success) return nullptr;
    list = ReadStimulusFile(ExampleFile("ExampleProtocols.stm"), host);
    const int index = FindByName(list.get(), sequenceName);
    if (index < 0) return nullptr;
    QrStimulation* sequence = ListItemAt(list, index);
    sequence->sweepIntervalS = 0.0;
    return sequence;
  }

  bool RunSeries(QrStimulation* sequence) {
    {
      std::lock_guard lock(mutex_);
      finished_ = false;
    }
    if (!control.StartSeries(sequence)) return false;
    std::unique_lock lock(mutex_);
    if (!finishedSignal_.wait_for(lock, std::chrono::seconds(60), [this] { return finished_; })) return false;
    lock.unlock();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!control.Reap()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::yield();
    }
    return true;
  }

  WorkingBuffers buffers;
  SimulatedSetupFrame frame{settings};
  QrSeries seriesTemplate;
  std::unique_ptr<QrStimulation> list;
  std::unique_ptr<DataFile> currentFile;
  std::unique_ptr<DataFile> unsavedFile;
  PulsedSeriesControl control{AcquisitionContext{host, state, adda, buffers, frame, seriesTemplate,
                                                 [this] { return &settings; }, list, currentFile, unsavedFile}};

 private:
  std::mutex mutex_;
  std::condition_variable finishedSignal_;
  bool finished_ = false;
};

double MeanOf(const SampleBuffer& samples, int first, int last, double scale) {
  double sum = 0.0;
  for (int i = first; i < last; ++i) sum += samples[static_cast<std::size_t>(i)];
  return sum / (last - first) * scale;
}

TEST(SimulatedSeries, PotassiumIvFamilyRecordsOutwardCurrentsGrowingWithVoltage) {
  SimulatedSeriesRig rig;
  QrStimulation* iv = rig.LoadExample("PotassiumChannel.txt", "IV");
  ASSERT_NE(iv, nullptr);
  rig.settings.SetNumberOfChannels(2);
  rig.settings.modelNumberOfChannels = 1000;
  rig.settings.modelIncludesRsCmLeak = 1;

  ASSERT_TRUE(rig.RunSeries(iv));
  EXPECT_TRUE(rig.host.Alerts().empty());
  ASSERT_NE(rig.currentFile, nullptr);
  ASSERT_EQ(rig.currentFile->SeriesCount(), 1);
  const QrSeries& series = *rig.currentFile->SeriesAt(0);
  ASSERT_EQ(series.SweepCount(), 13);
  EXPECT_EQ(series.NumberOfChannels, 2);

  // Steps of 40 ms from -80 mV by 10 mV, between 20 ms at -80 mV: points 200 to 600. The late current of
  // each step, and the membrane voltage there: the command less the drop of that current across 2 MOhm.
  std::vector<double> latePa;
  for (int s = 0; s < 13; ++s) {
    const Sweep& sweep = *series.SweepAt(s);
    ASSERT_EQ(sweep.numberOfPoints, 800);
    const double commandMv = -80.0 + 10.0 * s;
    latePa.push_back(MeanOf(sweep.data[0], 500, 590, series.ScaleFactor[0] * 1e12));
    EXPECT_NEAR(MeanOf(sweep.data[1], 500, 590, series.ScaleFactor[1] * 1e3), commandMv - latePa.back() * 2e-3, 0.1)
        << "sweep " << s + 1;
    EXPECT_NEAR(MeanOf(sweep.data[0], 100, 190, series.ScaleFactor[0] * 1e12), 0.0, 1.0) << "before the step";
  }
  EXPECT_NEAR(latePa[0], 0.0, 1.0);
  for (int s = 5; s < 13; ++s) {
    EXPECT_GT(latePa[s], 10.0) << "outward at " << -80 + 10 * s << " mV";
    EXPECT_GT(latePa[s], latePa[s - 1] + 5.0) << "growing at " << -80 + 10 * s << " mV";
  }
  // At +40 mV most of the 1000 channels of 10 pS are open, 130 mV from the reversal potential.
  EXPECT_GT(latePa[12], 500.0);
  EXPECT_LT(latePa[12], 1300.0);
}

TEST(SimulatedSeries, SodiumActivationGivesTransientInwardCurrents) {
  SimulatedSeriesRig rig;
  QrStimulation* activation = rig.LoadExample("SodiumChannel.txt", "Activation");
  ASSERT_NE(activation, nullptr);
  activation->numberOfSweeps = 7;  // steps to -80 ... -20 mV
  rig.settings.modelNumberOfChannels = 1000;
  rig.settings.modelIncludesRsCmLeak = 0;

  ASSERT_TRUE(rig.RunSeries(activation));
  EXPECT_TRUE(rig.host.Alerts().empty());
  ASSERT_NE(rig.currentFile, nullptr);
  const QrSeries& series = *rig.currentFile->SeriesAt(0);
  ASSERT_EQ(series.SweepCount(), 7);
  // The step of sweep 7 to -20 mV lies at points 200 to 400: an inward peak that inactivates within it.
  const SampleBuffer& samples = series.SweepAt(6)->data[0];
  const double scale = series.ScaleFactor[0] * 1e12;
  const auto peak = std::min_element(samples.begin() + 200, samples.begin() + 400);
  EXPECT_LT(*peak * scale, -100.0);
  EXPECT_LT(peak - samples.begin(), 220);
  EXPECT_GT(samples[399] * scale, *peak * scale / 5.0);
  // During the step to -80 mV (sweep 1) the channels stay closed.
  const SampleBuffer& closed = series.SweepAt(0)->data[0];
  EXPECT_GT(*std::min_element(closed.begin() + 200, closed.begin() + 400) * scale, -1.0);
}

// The cell is commanded by what the template plays: the simulated cell divides by the same signed factor the
// template was built with, the stimulus output's (negated in the inside-out and on-cell modes) or the
// alternative output's. Channel 3 records the command voltage; the IV family holds at -80 mV for 20 ms.
TEST(SimulatedSeries, TheCommandIsTheProtocolOnEitherOutputInEveryRecordingMode) {
  for (int mode : {0, 3}) {
    for (int alternative : {0, 1}) {
      SimulatedSeriesRig rig;
      QrStimulation* iv = rig.LoadExample("PotassiumChannel.txt", "IV");
      ASSERT_NE(iv, nullptr);
      iv->numberOfSweeps = 2;
      iv->useAlternativeOutput = alternative;
      rig.settings.SetNumberOfChannels(4);
      rig.settings.recordingMode = mode;
      rig.settings.stimulusScale = 0.1;
      rig.settings.alternativeOutputScale = 1.0;
      rig.settings.modelIncludesRsCmLeak = 0;
      ASSERT_TRUE(rig.RunSeries(iv));
      ASSERT_NE(rig.currentFile, nullptr);
      const QrSeries& series = *rig.currentFile->SeriesAt(0);
      ASSERT_EQ(series.SweepCount(), 2);
      const double toMv = series.ScaleFactor[1] * 1e3;
      const SampleBuffer& command = series.SweepAt(1)->data[3];
      EXPECT_NEAR(MeanOf(command, 100, 190, toMv), -80.0, 0.2) << "mode " << mode << ", alternative " << alternative;
      EXPECT_NEAR(MeanOf(command, 300, 390, toMv), -70.0, 0.2) << "mode " << mode << ", alternative " << alternative;
    }
  }
}

TEST(SimulatedSeries, ASeriesOnAModelThatIsNotReadyEndsAfterOneAlertAndStoresNothing) {
  SimulatedSeriesRig rig;
  ASSERT_TRUE(rig.LoadModel(test_models::kOneState));
  rig.list = ReadStimulusFile(ExampleFile("ExampleProtocols.stm"), rig.host);
  ASSERT_NE(rig.list, nullptr);
  rig.list->sweepIntervalS = 0.0;
  ASSERT_TRUE(rig.RunSeries(rig.list.get()));
  EXPECT_EQ(rig.host.Alerts(), std::vector<std::string>{"Model not ready"});
  EXPECT_TRUE(rig.currentFile == nullptr || rig.currentFile->SeriesCount() == 0 ||
              rig.currentFile->SeriesAt(0)->SweepCount() == 0);
}

// A current that is no number at +40 mV, the step of the last sweep of the IV family: the series used to go on
// to the end with that sweep made of nonsense. Now it ends there as by Break, with the twelve sweeps before it
// stored and the alert saying where and why.
TEST(SimulatedSeries, AValueThatIsNoNumberEndsTheSeriesWithTheSweepsBefore) {
  SimulatedSeriesRig rig;
  QrStimulation* iv = rig.LoadExample("PotassiumChannel.txt", "IV");
  ASSERT_NE(iv, nullptr);
  ASSERT_TRUE(
      rig.LoadModel("STATES:\n#0;C; i=0; sigma =0; initprob =1; x = 0.2; y = 0.5\n#1;O; i=EXP(V*20); sigma "
                    "=0; initprob =0; x = 0.8; y = 0.5\nRATES:\nFROM 0 TO 1:100\nFROM 1 TO 0:100\n"));
  rig.settings.modelIncludesRsCmLeak = 0;
  ASSERT_TRUE(rig.RunSeries(iv));
  EXPECT_EQ(rig.host.Alerts(), std::vector<std::string>{
                                   "The simulation stopped at sample 200 (20 ms), at 40 mV: the current of state #1 O "
                                   "\"EXP(V*20)\" gives inf"});
  ASSERT_NE(rig.currentFile, nullptr);
  ASSERT_EQ(rig.currentFile->SeriesCount(), 1);
  EXPECT_EQ(rig.currentFile->SeriesAt(0)->SweepCount(), 12);
  EXPECT_FALSE(rig.state.breakRequest.load());  // the series has ended and taken it
  EXPECT_FALSE(rig.state.pulsedSeriesRunning.load());
}

}  // namespace
