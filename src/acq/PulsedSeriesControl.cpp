/*
 * Starts and ends pulsed series and seal tests. Both kinds of start refuse while an acquisition
 * runs, then share Start(), which fills the acquisition state before the new thread can read it.
 * The thread slot keeps earlier threads until they are reaped or shut down.
 */
#include "acq/PulsedSeriesControl.h"

#include <algorithm>

#include "acq/AcquireThread.h"
#include "acq/AcquisitionState.h"
#include "base/HostPort.h"
#include "settings/SettingsRecord.h"

PulsedSeriesControl::PulsedSeriesControl(const AcquisitionContext& context) : context_(context) {}

PulsedSeriesControl::~PulsedSeriesControl() { Shutdown(); }

bool PulsedSeriesControl::StartSeries(QrStimulation* sequence) {
  if (AcquisitionRunning()) return false;
  if (sequence == nullptr) {
    context_.host.Sorry("bad stimulation");
    return false;
  }
  return Start(sequence, false);
}

bool PulsedSeriesControl::StartSealTest(QrStimulation* testPulse) {
  if (AcquisitionRunning()) return false;
  return Start(testPulse, true);
}

bool PulsedSeriesControl::AcquisitionRunning() const {
  const AcquisitionState& state = context_.state;
  return SeriesRunning() || state.pulsedSeriesRunning || state.gapFreeRunning || state.ContinuousSealTestRunning();
}

bool PulsedSeriesControl::Start(QrStimulation* sequence, bool sealTest) {
  AcquisitionState& state = context_.state;
  const SettingsRecord* settings = context_.settings ? context_.settings() : nullptr;
  // Lives until Start() returns, so the pointer to it stays valid when there are no settings.
  const SettingsRecord defaults;
  if (settings == nullptr) settings = &defaults;
  // A request made while nothing ran (or as the last series ended) must not end this one.
  state.breakRequest = false;
  state.stopRequest = false;
  state.sequenceToRun = sequence;
  // At least one sweep is averaged: a setting of 0 becomes 1, and a seal test ignores the setting.
  state.averageCount = sealTest ? 1 : std::max(settings->averageCount, 1);
  state.averageProgress = 0;
  state.fastSealTest = sealTest && settings->fastSealTest != 0;
  state.SetPulsedSealTestRunning(false);
  // A thread whose series has ended may still be delivering its last message (this may be its handler).
  AcquireThread& thread = threads_.Replace(std::make_unique<AcquireThread>(context_));
  // Set before the thread starts, so its function finds the flag in place; a failed start takes it
  // back.
  state.SetPulsedSealTestRunning(sealTest);
  if (thread.Start()) return true;
  state.SetPulsedSealTestRunning(false);
  context_.host.WriteLine("Could not create acquisition thread");
  return false;
}

bool PulsedSeriesControl::SeriesRunning() const {
  const AcquireThread* thread = threads_.Current();
  // A thread that has ended its series but is not yet joined does not count as running.
  return thread != nullptr && !thread->SeriesEnded();
}

bool PulsedSeriesControl::Reap() { return threads_.Reap(); }

void PulsedSeriesControl::RequestBreak() {
  // With no series running the request is dropped.
  if (SeriesRunning()) context_.state.breakRequest = true;
}

void PulsedSeriesControl::Shutdown(const std::function<void()>& pumpUserInterface) {
  threads_.Shutdown(context_.state, pumpUserInterface);
}
