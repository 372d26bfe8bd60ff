#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "acq/AcquisitionState.h"
#include "acq/AdDaInterface.h"
#include "acq/ContinuousSealTestControl.h"
#include "acq/GapFreeControl.h"
#include "acq/JournalWriter.h"
#include "acq/PulsedSeriesControl.h"
#include "acq/RigFrame.h"
#include "data/QrSeries.h"
#include "stim/StimulusFile.h"
#include "stim/WorkingBuffers.h"

class DataFile;
class HostPort;
class PulsedSeriesFrame;

// Everything a recording runs on, wired once: the acquisition state, the AD/DA layer, the working buffers, the
// stimulation list, the series template, the data-file slots and, on top, the pulsed-series and gap-free
// controls and the continuous seal test. The
// application, the headless program, the tests and the benchmarks all record through one. Back-ends are
// registered with Interface() by the owner; the offline emulation needs none.
class RecordingRig {
 public:
  using SettingsSource = std::function<const SettingsRecord*()>;
  // What the main frame gives the working buffers at its construction.
  static constexpr std::size_t kBuffersAtConstruction = 1000;

  // frame: the main frame's side of a series; null gives the rig's own RigFrame.
  RecordingRig(HostPort& host, SettingsSource settings, PulsedSeriesFrame* frame = nullptr);
  ~RecordingRig();  // joins every thread and closes the interface
  RecordingRig(const RecordingRig&) = delete;
  RecordingRig& operator=(const RecordingRig&) = delete;

  // The series store into these slots (a data document's) instead of the rig's own, under the owner's lock
  // (the rig's own without one); call before the first use of Pulsed() or GapFree().
  void ConnectDataFiles(std::unique_ptr<DataFile>& currentFile, std::unique_ptr<DataFile>& unsavedFile,
                        std::atomic<std::int64_t>* dataByteCount, std::mutex* dataLock = nullptr);

  HostPort& Host() { return host_; }
  AcquisitionState& State() { return state_; }
  AdDaInterface& Interface() { return adda_; }
  WorkingBuffers& Buffers() { return buffers_; }
  StimulationStore& Stimulation() { return stimulation_; }
  QrSeries& SeriesTemplate() { return seriesTemplate_; }
  RigFrame& Frame() { return ownFrame_; }
  // The journal of the sweeps stored in the current data file; it writes nothing until given a data path.
  JournalWriter& Journal() { return journal_; }
  PulsedSeriesControl& Pulsed();
  GapFreeControl& GapFree();
  ContinuousSealTestControl& ContinuousSealTest();
  // The current data file the series store into, and the stored byte count (the rig's own slots unless
  // connected elsewhere).
  std::unique_ptr<DataFile>& CurrentFile() { return *currentFile_; }
  std::unique_ptr<DataFile>& UnsavedFile() { return *unsavedFile_; }
  // Held by the threads while they change the data files' lists; whoever reads them during a recording takes it.
  std::mutex& DataLock() { return *dataLock_; }
  const SettingsRecord* Settings() const { return settings_ ? settings_() : nullptr; }

  // Waits for every thread, running pump (which delivers what the threads wait for) meanwhile.
  void Shutdown(const std::function<void()>& pump);

 private:
  HostPort& host_;
  SettingsSource settings_;
  AcquisitionState state_;
  AdDaInterface adda_;
  WorkingBuffers buffers_;
  StimulationStore stimulation_;
  QrSeries seriesTemplate_;
  RigFrame ownFrame_;
  PulsedSeriesFrame* frame_;
  std::unique_ptr<DataFile> ownCurrentFile_;
  std::unique_ptr<DataFile> ownUnsavedFile_;
  std::atomic<std::int64_t> ownDataBytes_{0};
  std::unique_ptr<DataFile>* currentFile_ = &ownCurrentFile_;
  std::unique_ptr<DataFile>* unsavedFile_ = &ownUnsavedFile_;
  std::atomic<std::int64_t>* dataBytes_ = &ownDataBytes_;
  JournalWriter journal_{host_};
  std::mutex ownDataLock_;
  std::mutex* dataLock_ = &ownDataLock_;
  std::unique_ptr<PulsedSeriesControl> pulsed_;
  std::unique_ptr<GapFreeControl> gapFree_;
  std::unique_ptr<ContinuousSealTestControl> continuousSealTest_;

  AcquisitionContext Context();
};
