#pragma once

#include <functional>

#include "acq/AcquireThread.h"
#include "acq/AcquisitionContext.h"
#include "acq/WorkerSlot.h"

class QrStimulation;

// The main view's side of a pulsed series and of the front panel's pulsed seal test: it checks that no
// acquisition runs, hands the sequence and the average count to the acquisition state, starts the
// AcquireThread and reaps it (see WorkerSlot). Everything runs on the user-interface thread.
class PulsedSeriesControl {
 public:
  explicit PulsedSeriesControl(const AcquisitionContext& context);
  ~PulsedSeriesControl();  // Shutdown() without a pump
  PulsedSeriesControl(const PulsedSeriesControl&) = delete;
  PulsedSeriesControl& operator=(const PulsedSeriesControl&) = delete;

  // A pulsed series of `sequence` (the current sequence of the stimulation list) with the settings' average
  // count. A missing sequence shows "bad stimulation" (captioned "Sorry"). false, and nothing happens, while an
  // acquisition runs.
  bool StartSeries(QrStimulation* sequence);
  // The pulsed seal test with the front panel's test-pulse sequence: average count 1, the fast-seal-test flag
  // from the settings, sweeps handed to the front panel (1034) and never stored.
  bool StartSealTest(QrStimulation* testPulse);

  // A thread has been started whose series has not ended yet.
  bool SeriesRunning() const;
  // Joins every thread whose function has returned; true when no thread is left.
  bool Reap();
  // Sets the break request; the series ends at its next loop pass.
  void RequestBreak();
  // At exit: raises the shutting-down flag and the break request, then waits for every thread, calling
  // pumpUserInterface (which delivers what the threads wait for on the user-interface thread) meanwhile.
  void Shutdown(const std::function<void()>& pumpUserInterface = {});

 private:
  bool Start(QrStimulation* sequence, bool sealTest);
  bool AcquisitionRunning() const;

  AcquisitionContext context_;
  WorkerSlot<AcquireThread> threads_;
};
