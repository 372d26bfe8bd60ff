/*
 * Both kinds of start pass the same idle test and meet in Start(), which fills the shared
 * acquisition state before a new AcquireThread runs on it. A thread moves from thread_ to ending_
 * when a newer one takes its place or at shutdown, and is destroyed only after Join(). Reap()
 * skips threads that are still running, while Shutdown() waits for them.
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
  Reap();
  // A thread whose series has ended may still be delivering its last message (this may be its handler).
  if (thread_) ending_.push_back(std::move(thread_));

  AcquisitionState& state = context_.state;
  // With no settings callback, or one that returns null, a default-constructed record supplies the
  // values.
  const SettingsRecord* settings = context_.settings ? context_.settings() : nullptr;
  const SettingsRecord defaults;
  if (settings == nullptr) settings = &defaults;
  // A request made while nothing ran (or as the last series ended) must not end this one.
  state.breakRequest = false;
  state.stopRequest = false;
  state.sequenceToRun = sequence;
  // A stored count of 0 or less runs as 1, since max(0, 1) = 1.
  state.averageCount = sealTest ? 1 : std::max(settings->averageCount, 1);
  state.averageProgress = 0;
  state.fastSealTest = sealTest && settings->fastSealTest != 0;
  state.SetPulsedSealTestRunning(false);
  thread_ = std::make_unique<AcquireThread>(context_);
  state.SetPulsedSealTestRunning(sealTest);
  thread_->Start();
  return true;
}

// Turns false once the series has ended, even if the thread's function has not returned, so
// thread_ may still be set then.
bool PulsedSeriesControl::SeriesRunning() const { return thread_ && !thread_->SeriesEnded(); }

bool PulsedSeriesControl::Reap() {
  std::erase_if(ending_, [](const std::unique_ptr<AcquireThread>& thread) {
    if (!thread->Ended()) return false;
    thread->Join();
    return true;
  });
  if (thread_ && thread_->Ended()) {
    thread_->Join();
    thread_.reset();
  }
  return !thread_ && ending_.empty();
}

void PulsedSeriesControl::RequestBreak() {
  if (SeriesRunning()) context_.state.breakRequest = true;
}

void PulsedSeriesControl::Shutdown(const std::function<void()>& pumpUserInterface) {
  if (Reap()) return;
  context_.state.shuttingDown = true;
  context_.state.breakRequest = true;
  if (thread_) ending_.push_back(std::move(thread_));
  for (auto& thread : ending_) {
    // The threads send blocking messages to this thread, so waiting without a pump could leave
    // each side waiting for the other.
    if (pumpUserInterface) {
      while (!thread->WaitForEnd(1)) pumpUserInterface();
    }
    thread->Join();
  }
  ending_.clear();
}
