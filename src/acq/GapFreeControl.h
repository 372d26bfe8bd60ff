#pragma once

#include <cstdint>
#include <functional>

#include "acq/AcquisitionContext.h"
#include "acq/GapFreeThread.h"
#include "acq/WorkerSlot.h"

class SettingsRecord;

// The main view's side of a gap-free recording: it checks the gap-free parameters against the interface,
// grows the working buffers for a chunk, starts the GapFreeThread and reaps it (see WorkerSlot). Everything
// runs on the user-interface thread.
class GapFreeControl {
 public:
  enum class StartResult { kStarted, kAcquisitionRunning, kBadParameters, kNoMemory, kNoThread };

  static constexpr const char* kBadParameters = "Bad Gap free parameters. Maybe the sample time is too short.";
  // Points times channels of one chunk; larger chunks are refused rather than attempted.
  static constexpr std::int64_t kMaximumChunkSamples = std::int64_t{1} << 26;

  explicit GapFreeControl(const AcquisitionContext& context);
  ~GapFreeControl();  // Shutdown() without a pump
  GapFreeControl(const GapFreeControl&) = delete;
  GapFreeControl& operator=(const GapFreeControl&) = delete;

  // Points per chunk: the integer part of time window x 1000 / sample time; 0 for parameters that give none.
  static std::int64_t ChunkPoints(const SettingsRecord& settings);

  // Checks the parameters (the interface's minimum sample interval times the channels must not exceed the
  // sample time, and a chunk has more than one point), grows the working buffers and starts the recording.
  // Refusals are written as message lines; nothing happens while an acquisition runs.
  StartResult StartRecording();

  // A thread has been started whose recording has not ended yet.
  bool Recording() const;
  // Joins every thread whose function has returned; true when no thread is left.
  bool Reap();
  // Sets the break request; the recording ends at its next loop pass, without the partial chunk.
  void RequestBreak();
  // At exit: see WorkerSlot::Shutdown.
  void Shutdown(const std::function<void()>& pumpUserInterface = {});

 private:
  bool AcquisitionRunning() const;

  AcquisitionContext context_;
  WorkerSlot<GapFreeThread> threads_;
};
