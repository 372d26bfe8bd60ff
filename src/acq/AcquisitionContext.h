#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class AcquisitionState;
class AdDaInterface;
class DataFile;
class HostPort;
class PulsedSeriesFrame;
class QrSeries;
class QrStimulation;
class SettingsRecord;
class SweepJournal;
class WorkingBuffers;

// Everything an acquisition thread touches, owned elsewhere (the application object and the main frame) and
// living longer than any thread: the owner that starts a thread also joins it before these go away.
struct AcquisitionContext {
  HostPort& host;
  AcquisitionState& state;
  AdDaInterface& adda;
  WorkingBuffers& buffers;
  PulsedSeriesFrame& frame;
  // The series whose header is filled at every series start.
  QrSeries& seriesTemplate;
  // The current settings set; asked once per thread start (the set cannot change while an acquisition runs).
  // Null stands for the defaults.
  std::function<const SettingsRecord*()> settings;
  // The owners' slots, so that a thread may create the data files and sees the list as it is.
  std::unique_ptr<QrStimulation>& stimulationList;
  std::unique_ptr<DataFile>& currentFile;
  std::unique_ptr<DataFile>& unsavedFile;
  // The main frame's count of stored data bytes (data and leak blocks in the current data file); optional.
  std::atomic<std::int64_t>* dataByteCount = nullptr;
  // Where the sweeps stored in the current data file are journalled; optional.
  SweepJournal* journal = nullptr;
  // Held while a thread creates a data file or adds a series or a sweep to one, so that the user-interface
  // thread can walk the lists meanwhile; optional.
  std::mutex* dataLock = nullptr;
};

// The context's data lock, taken; an empty lock when it has none.
inline std::unique_lock<std::mutex> LockDataFiles(const AcquisitionContext& context) {
  if (context.dataLock == nullptr) return {};
  return std::unique_lock(*context.dataLock);
}
