/*
 * Loads the inputs of a seal test into the shared AcquisitionState, starts the worker thread on
 * them, and later breaks or shuts it down through the same state. The worker reads the sequence,
 * the extra time and the flags as soon as it runs, so they are written before Start. A test counts
 * as over once its thread reports the end, even if that thread is not yet joined.
 */
#include "acq/ContinuousSealTestControl.h"

#include "acq/AcquisitionState.h"
#include "base/HostPort.h"
#include "settings/SettingsRecord.h"

ContinuousSealTestControl::ContinuousSealTestControl(const AcquisitionContext& context) : context_(context) {}

ContinuousSealTestControl::~ContinuousSealTestControl() { Shutdown(); }

bool ContinuousSealTestControl::StartContinuousSealTest(QrStimulation* testPulse) {
  if (SealTestRunning()) return false;
  const SettingsRecord defaults;
  const SettingsRecord* settings = context_.settings ? context_.settings() : nullptr;
  if (settings == nullptr) settings = &defaults;
  AcquisitionState& state = context_.state;
  state.extraSealTestTimeS = settings->extraSealTestTimeS;
  // Refused() reads this flag on the worker, so it has to be down before the thread starts.
  state.SetContinuousSealTestRunning(false);
  state.holdingChanged = false;
  state.averageCount = 1;
  state.fastSealTest = settings->fastSealTest != 0;
  state.sequenceToRun = testPulse;
  // A request made while nothing ran (or as the last acquisition ended) must not end this one.
  state.breakRequest = false;
  state.stopRequest = false;
  ContinuousSealTestThread& thread = threads_.Replace(std::make_unique<ContinuousSealTestThread>(context_));
  if (thread.Start()) return true;
  context_.host.WriteLine("Could not create continuous seal test thread");
  return false;
}

bool ContinuousSealTestControl::SealTestRunning() const {
  const ContinuousSealTestThread* thread = threads_.Current();
  return thread != nullptr && !thread->SealTestEnded();
}

bool ContinuousSealTestControl::Reap() { return threads_.Reap(); }

void ContinuousSealTestControl::RequestBreak() {
  // The break flag is shared with the other acquisitions, so it is left alone unless a seal test
  // is there to take it.
  if (SealTestRunning()) context_.state.breakRequest = true;
}

void ContinuousSealTestControl::Shutdown(const std::function<void()>& pumpUserInterface) {
  threads_.Shutdown(context_.state, pumpUserInterface);
}
