/*
 * Decides whether a gap-free recording may start and prepares what its thread needs.
 * StartRecording checks in a fixed order: no other acquisition, usable parameters, chunk size,
 * memory, and last the thread; the first failure returns its own result. The chunk length from
 * ChunkPoints drives both the buffer size and the width of the trace windows. Breaks and shutdown
 * reach the thread through the shared AcquisitionState.
 */
#include "acq/GapFreeControl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "acq/AcquisitionState.h"
#include "acq/AdDaInterface.h"
#include "base/HostPort.h"
#include "settings/SettingsRecord.h"
#include "stim/WorkingBuffers.h"

GapFreeControl::GapFreeControl(const AcquisitionContext& context) : context_(context) {}

GapFreeControl::~GapFreeControl() { Shutdown(); }

std::int64_t GapFreeControl::ChunkPoints(const SettingsRecord& settings) {
  // A 2 s window at 0.1 ms per sample gives 2 * 1000 / 0.1 = 20000 points.
  const double points = std::trunc(settings.gapFreeTimeWindowS * 1000.0 / settings.gapFreeSampleTimeMs);
  // Also catches NaN, as from a zero window over a zero sample time. A positive window over a zero
  // sample time gives infinity, which the cap below reduces to the largest 32-bit value.
  if (!(points > 0.0)) return 0;
  constexpr double kLargest = static_cast<double>(std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int64_t>(std::min(points, kLargest));
}

bool GapFreeControl::AcquisitionRunning() const {
  const AcquisitionState& state = context_.state;
  // Recording() covers a gap-free thread that has been started, whatever the shared flags say at
  // that moment.
  return Recording() || state.pulsedSeriesRunning || state.gapFreeRunning || state.ContinuousSealTestRunning();
}

GapFreeControl::StartResult GapFreeControl::StartRecording() {
  if (AcquisitionRunning()) return StartResult::kAcquisitionRunning;
  const SettingsRecord defaults;
  const SettingsRecord* settings = context_.settings ? context_.settings() : nullptr;
  if (settings == nullptr) settings = &defaults;
  AcquisitionState& state = context_.state;
  HostPort& host = context_.host;
  AdDaInterface& adda = context_.adda;

  const int channels = std::clamp(settings->numberOfChannels, 1, GapFreeThread::kMaxChannels);
  const std::int64_t points = ChunkPoints(*settings);
  // Never below 2, even when the parameters are refused just after.
  state.maximumPoints = static_cast<std::int32_t>(points > 1 ? points : 2);
  // The channels share the converter's time: a minimum of 0.01 ms on 4 channels needs 0.04 ms, so
  // a sample time of 0.05 ms passes and 0.02 ms does not.
  const bool fastEnough = adda.GetMinimumSampleIntervalInMilliseconds() * channels <= settings->gapFreeSampleTimeMs;
  if (!fastEnough || points <= 1) {
    host.WriteLine(kBadParameters);
    return StartResult::kBadParameters;
  }
  // The limit is 67108864 samples, or 16777216 points on 4 channels. The 64-bit product cannot
  // overflow, as points fit 32 bits and channels are clamped.
  if (points * channels > kMaximumChunkSamples) {
    host.WriteLine("Bad Gap free parameters: a chunk of " + std::to_string(points) + " points on " +
                   std::to_string(channels) + " channels is too large. Shorten the time window.");
    return StartResult::kBadParameters;
  }
  state.interfaceError = false;
  // The wider of the two sample sizes is used, so the buffers suffice for input and output alike.
  const std::int64_t sampleBytes = std::max(adda.GetADCSampleBytes(), adda.GetDACSampleBytes());
  WorkingBuffers& buffers = context_.buffers;
  const std::size_t before = buffers.Capacity();
  if (!buffers.Ensure(static_cast<std::size_t>(sampleBytes * points * channels))) {
    // A failed growth leaves no buffers; the display and the next series get back what they had.
    if (before > 0) buffers.Ensure(before - 1);
    host.WriteLine("ERROR: could not allocate the buffers for gap-free recording");
    return StartResult::kNoMemory;
  }
  state.holdingChanged = false;
  // The trace windows span one chunk from the view's first drawing on.
  state.pointsOfSweep = static_cast<std::int32_t>(points);
  // A request made while nothing ran (or as the last acquisition ended) must not end this one.
  state.breakRequest = false;
  state.stopRequest = false;
  // A thread whose recording has ended may still be delivering its last message (this may be its handler).
  GapFreeThread& thread = threads_.Replace(std::make_unique<GapFreeThread>(context_));
  if (thread.Start()) return StartResult::kStarted;
  host.WriteLine("Could not create gap-free thread");
  return StartResult::kNoThread;
}

bool GapFreeControl::Recording() const {
  const GapFreeThread* thread = threads_.Current();
  return thread != nullptr && !thread->RecordingEnded();
}

bool GapFreeControl::Reap() { return threads_.Reap(); }

void GapFreeControl::RequestBreak() {
  if (Recording()) context_.state.breakRequest = true;
}

void GapFreeControl::Shutdown(const std::function<void()>& pumpUserInterface) {
  threads_.Shutdown(context_.state, pumpUserInterface);
}
