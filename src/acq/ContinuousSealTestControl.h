#pragma once

#include <functional>

#include "acq/AcquisitionContext.h"
#include "acq/ContinuousSealTestThread.h"
#include "acq/WorkerSlot.h"

class QrStimulation;

// The main view's side of the continuous seal test (StartContinuousSealTest): it hands the test pulse, the extra
// seal-test time and the fast-seal-test flag to the acquisition state, starts the ContinuousSealTestThread and
// reaps it (see WorkerSlot). The thread itself refuses to run beside another acquisition. Everything runs on the
// user-interface thread.
class ContinuousSealTestControl {
 public:
  explicit ContinuousSealTestControl(const AcquisitionContext& context);
  ~ContinuousSealTestControl();  // Shutdown() without a pump
  ContinuousSealTestControl(const ContinuousSealTestControl&) = delete;
  ContinuousSealTestControl& operator=(const ContinuousSealTestControl&) = delete;

  // false, and nothing happens, while a continuous seal test runs or when no thread can be made.
  bool StartContinuousSealTest(QrStimulation* testPulse);
  // A thread has been started whose seal test has not ended yet.
  bool SealTestRunning() const;
  bool Reap();
  void RequestBreak();
  void Shutdown(const std::function<void()>& pumpUserInterface = {});

 private:
  AcquisitionContext context_;
  WorkerSlot<ContinuousSealTestThread> threads_;
};
