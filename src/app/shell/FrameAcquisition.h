#pragma once

#include <functional>
#include <memory>

#include "acq/AcquisitionState.h"
#include "acq/AdDaInterface.h"
#include "acq/InterfaceStartup.h"
#include "acq/PulsedSeriesControl.h"
#include "acq/PulsedSeriesFrame.h"
#include "data/QrSeries.h"
#include "stim/StimulusFile.h"
#include "stim/WorkingBuffers.h"

class DataFile;
class HostPort;
class MarkovSimulator;
class SettingsSets;

// What the main frame and the application object own for recording: the acquisition state, the AD/DA
// interface, the working buffers, the stimulation list, the series template and the pulsed-series control,
// created before the interface is started (QuarbelCore's interface starter) and joined before they go.
class FrameAcquisition {
 public:
  // Registers every interface back-end, the simulated cell on `simulator`, before any interface is started.
  FrameAcquisition(HostPort& host, SettingsSets& settings, MarkovSimulator& simulator);
  ~FrameAcquisition();  // ends any acquisition and closes the interface
  FrameAcquisition(const FrameAcquisition&) = delete;
  FrameAcquisition& operator=(const FrameAcquisition&) = delete;

  // The interface start of the main frame's construction: initialise the kind, then the test read of ADC 0.
  InterfaceStartResult StartInterface(int kind);
  std::string DeviceName();

  // The pulsed series store into these slots (the data document's); call once, before any series.
  void ConnectDataFiles(std::unique_ptr<DataFile>& currentFile, std::unique_ptr<DataFile>& unsavedFile,
                        std::atomic<std::int64_t>* dataByteCount);
  // The holding potential a series starts with (the main view's holding box).
  void SetHoldingSource(std::function<double()> holding) { frame_.holding = std::move(holding); }

  AcquisitionState& State() { return state_; }
  AdDaInterface& Interface() { return adda_; }
  WorkingBuffers& Buffers() { return buffers_; }
  StimulationStore& Stimulation() { return stimulation_; }
  QrSeries& SeriesTemplate() { return seriesTemplate_; }
  PulsedSeriesControl& Pulsed() { return *pulsed_; }
  bool Connected() const { return pulsed_ != nullptr; }
  // Waits for every thread, running pump (which delivers what the threads wait for) meanwhile.
  void Shutdown(const std::function<void()>& pump);

 private:
  // The main frame's side of a pulsed series until the front panel supplies its readings: the holding
  // potential, and the series header from the settings and the interface.
  struct SeriesFrame : PulsedSeriesFrame {
    SeriesFrame(SettingsSets& settings, AdDaInterface& adda) : settings(settings), adda(adda) {}
    double HoldingPotentialMv() override { return holding ? holding() : 0.0; }
    void FillSeriesHeader(QrSeries& series) override;

    SettingsSets& settings;
    AdDaInterface& adda;
    std::function<double()> holding;
  };

  HostPort& host_;
  SettingsSets& settings_;
  AcquisitionState state_;
  AdDaInterface adda_;
  WorkingBuffers buffers_;
  StimulationStore stimulation_;
  QrSeries seriesTemplate_;
  SeriesFrame frame_;
  std::unique_ptr<PulsedSeriesControl> pulsed_;
};
