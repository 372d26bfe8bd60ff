#pragma once

#include <functional>
#include <string>

#include "acq/InterfaceStartup.h"
#include "acq/RecordingRig.h"

class HostPort;
class MarkovSimulator;
class SettingsSets;

// The application's recording rig: the main frame's sets as its settings, every interface back-end
// registered (the simulated cell on the application's simulator) before any interface is started, the
// working buffers grown to the settings' initial size and the stimulation list read as at start-up.
class FrameAcquisition {
 public:
  FrameAcquisition(HostPort& host, SettingsSets& settings, MarkovSimulator& simulator);
  FrameAcquisition(const FrameAcquisition&) = delete;
  FrameAcquisition& operator=(const FrameAcquisition&) = delete;

  // The interface start of the main frame's construction: initialise the kind, then the test read of ADC 0.
  InterfaceStartResult StartInterface(int kind);
  std::string DeviceName();
  // Why the interface did not start, when its back-end says (a library that could not be loaded).
  std::string InterfaceStartProblem();

  // The pulsed series store into these slots (the data document's) under the document's data lock; call
  // once, before any series.
  void ConnectDataFiles(std::unique_ptr<DataFile>& currentFile, std::unique_ptr<DataFile>& unsavedFile,
                        std::atomic<std::int64_t>* dataByteCount, std::mutex* dataLock) {
    rig_.ConnectDataFiles(currentFile, unsavedFile, dataByteCount, dataLock);
  }
  // The journal of the sweeps stored in the current data file.
  JournalWriter& Journal() { return rig_.Journal(); }
  // The holding potential a series starts with (the main view's holding box).
  void SetHoldingSource(std::function<double()> holding) { rig_.Frame().SetHoldingSource(std::move(holding)); }

  RecordingRig& Rig() { return rig_; }
  AcquisitionState& State() { return rig_.State(); }
  AdDaInterface& Interface() { return rig_.Interface(); }
  WorkingBuffers& Buffers() { return rig_.Buffers(); }
  StimulationStore& Stimulation() { return rig_.Stimulation(); }
  QrSeries& SeriesTemplate() { return rig_.SeriesTemplate(); }
  PulsedSeriesControl& Pulsed() { return rig_.Pulsed(); }
  // Waits for every thread, running pump (which delivers what the threads wait for) meanwhile.
  void Shutdown(const std::function<void()>& pump) { rig_.Shutdown(pump); }

 private:
  SettingsSets& settings_;
  RecordingRig rig_;
  InterfaceKind startedKind_ = InterfaceKind::Offline;
};
