/*
 * Runs simulated sweeps behind the interface layer's start, poll and stop calls. A start checks
 * the request, turns the stimulus counts into millivolts in the job's buffer, fixes the conversion
 * factors and starts the worker. Each poll copies the newly computed samples into the caller's
 * buffer as counts, until the sweep is complete or stopped. One mutex guards the job in all of
 * these calls, and a failed worker is reported by the poll, which then asks for the series to be
 * broken off.
 */
#include "simcell/SimulatedCellBackend.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <string>

#include "acq/AcquisitionState.h"
#include "acq/InterfaceConversions.h"
#include "base/HostPort.h"
#include "base/SystemMemory.h"
#include "data/QrSeries.h"
#include "model/Formula.h"
#include "model/MarkovSimulator.h"
#include "model/Model.h"
#include "simcell/SampleConversion.h"
#include "simcell/SimulatedSweepLimits.h"
#include "simcell/SimulationJob.h"
#include "simcell/SimulationProgress.h"

MarkovSimulator::SweepSettings SimulatedCellBackend::SweepSettingsFrom(const SettingsRecord& settings) {
  MarkovSimulator::SweepSettings sweep;
  sweep.channelCount = settings.modelNumberOfChannels;
  sweep.rsMOhm = settings.modelRsMOhm;
  sweep.cmPf = settings.modelCmPf;
  sweep.leakText = settings.modelLeakFunction;
  sweep.includeCircuit = settings.modelIncludesRsCmLeak != 0;
  sweep.stochastic = settings.modelStochastic != 0;
  sweep.errorTolerance = settings.modelErrorTolerance;
  sweep.retryLimit = settings.modelMaxIterations;
  return sweep;
}

SimulatedCellBackend::SimulatedCellBackend(HostPort& host, AdDaInterface& adda, MarkovSimulator& simulator,
                                           AcquisitionState& state, AdDaInterface::SettingsSource settings)
    : host_(host), adda_(adda), simulator_(simulator), state_(state), settings_(std::move(settings)) {}

// Defined here because the header only declares SimulationJob, and destroying the job needs the
// complete type.
SimulatedCellBackend::~SimulatedCellBackend() = default;

bool SimulatedCellBackend::Register(HostPort& host, AdDaInterface& adda, MarkovSimulator& simulator,
                                    AcquisitionState& state, AdDaInterface::SettingsSource settings) {
  return adda.RegisterBackend(
      kKind, kCapabilities, std::make_unique<SimulatedCellBackend>(host, adda, simulator, state, std::move(settings)));
}

bool SimulatedCellBackend::Open() {
  std::lock_guard lock(mutex_);
  StopLocked();
  if (!job_) {
    job_.reset(new (std::nothrow) SimulationJob(simulator_));
    if (!job_) return false;
  }
  open_ = true;
  return true;
}

void SimulatedCellBackend::Close() {
  std::lock_guard lock(mutex_);
  if (!open_.load()) return;
  StopLocked();
  job_.reset();
  open_ = false;
}

// The caller must hold the mutex. It is not recursive, so Open, Close and a sweep start use this
// and not Stop, which would lock it a second time.
void SimulatedCellBackend::StopLocked() {
  if (job_) job_->RequestStop();
  running_ = false;
}

void SimulatedCellBackend::Stop() {
  std::lock_guard lock(mutex_);
  StopLocked();
}

bool SimulatedCellBackend::SimulationFailed() const {
  std::lock_guard lock(mutex_);
  // A failed sweep still counts as running until it is stopped or replaced, so this stays true
  // until then.
  return running_.load() && job_ && job_->Failed();
}

bool SimulatedCellBackend::StimAndSampleSeveralChannels(int, std::span<const std::int16_t>, int, int, double,
                                                        std::span<std::int16_t>, std::span<const std::int16_t>,
                                                        std::span<std::int16_t>) {
  return false;
}

bool SimulatedCellBackend::StimAndSampleSeveralChannels32(int channels, std::span<const std::int16_t>, int, int points,
                                                          double sampleIntervalS, std::span<std::int16_t> output,
                                                          std::span<const std::int32_t> stimulus,
                                                          std::span<std::int32_t>) {
  std::lock_guard lock(mutex_);
  StopLocked();
  // The channel count is tested before it is used as divisor. Dividing the buffer size avoids a
  // product that could overflow: 10 output samples for 3 channels hold 3 points, so 4 points are
  // refused.
  if (!job_ || channels < 1 || points < 0 || stimulus.size() < static_cast<std::size_t>(points) ||
      output.size() / static_cast<std::size_t>(channels) < static_cast<std::size_t>(points))
    return false;
  const SettingsRecord* current = settings_ ? settings_() : nullptr;
  const SettingsRecord& settings = current != nullptr ? *current : defaults_;
  SimulationJob::SweepRequest request;
  request.settings = SweepSettingsFrom(settings);
  const std::string refusal = SimulatedSweepRefusal(request.settings, points, SystemMemory().availableBytes);
  if (!refusal.empty()) {
    host_.Alert(refusal);
    return false;
  }
  // The previous worker has ended once the job is resized, so nothing it uses is changed under it.
  if (!job_->Resize(points)) {
    host_.Alert("Not enough memory for the simulated sweep");
    return false;
  }
  if (!simulator_.Kinetics().GetModel().IsReady()) {
    host_.Alert("Model not ready");
    return false;
  }

  request.dtS = sampleIntervalS;
  request.holdingMv = state_.holdingForInterface.load();
  // A fifth of the first segment, but at least two sample intervals: 0.05 s at 0.1 ms gives 0.01
  // s, while 0.0005 s gives 0.0002 s.
  request.equilibrationS = std::max(state_.firstSegmentDuration.load() / 5.0, 2.0 * sampleIntervalS);
  // Compiled just to test the text, even with the circuit switched off; the job receives the text
  // itself in the request.
  Formula leak(settings.modelLeakFunction);
  if (!leak.Compile(host_)) {
    host_.Alert("Leak function string not valid");
    return false;
  }

  // The same signed factor with which the stimulation built the template (the stimulus output's when no
  // series says otherwise).
  const double templateCountsPerMv = state_.templateCountsPerMv.load();
  // Zero or a non-finite value cannot serve as divisor. A negative factor is undone with its sign:
  // 70000 counts at -1000 per mV give -70 mV.
  const double dacCountsPerMv = std::isfinite(templateCountsPerMv) && templateCountsPerMv != 0.0
                                    ? templateCountsPerMv
                                    : DacCountsPerMillivolt(adda_, settings);
  double* command = job_->Stimulus();
  for (int i = 0; i < points; ++i) command[i] = stimulus[static_cast<std::size_t>(i)] / dacCountsPerMv;
  SmoothStimulus(std::span<double>(command, static_cast<std::size_t>(points)), settings.modelStimulusFilterTauUs,
                 sampleIntervalS);

  // Outside a series (no template) the factors are those of a new series, 1.0.
  const QrSeries* series = state_.seriesTemplate.load();
  // The scale factor is amperes per count and an ampere is 1e12 pA: a factor of 1e-13 gives 10
  // counts per pA. Voltages work the same way with 1e3 mV per volt.
  countsPerPa_ = 1.0 / ((series != nullptr ? series->ScaleFactor[0] : 1.0) * 1e12);
  countsPerMv_ = channels > 1 ? 1.0 / ((series != nullptr ? series->ScaleFactor[1] : 1.0) * 1e3) : 0.0;

  channels_ = channels;
  // Only a view is kept, so the caller's buffer must stay valid while the sweep is polled.
  output_ = output;
  readPosition_ = 0;
  failureReported_ = false;
  sweepStartS_ = lastProgressS_ = host_.MonotonicSeconds();
  running_ = true;
  job_->Start(request);
  return true;
}

// Copies samples from up to but not including to; the caller holds the mutex and passes no sample
// beyond those computed. Channels are interleaved: with 3 channels, sample 5 starts at index 15.
void SimulatedCellBackend::Transfer(std::int32_t from, std::int32_t to) {
  const SimulationJob& job = *job_;
  const double* command = job.Stimulus();
  const auto stride = static_cast<std::size_t>(channels_);
  for (std::int32_t sample = from; sample < to; ++sample) {
    std::int16_t* point = output_.data() + static_cast<std::size_t>(sample) * stride;
    point[0] = WrapToSample(job.CurrentPa(sample) * countsPerPa_);
    if (channels_ > 1) point[1] = WrapToSample(job.VoltageMv(sample) * countsPerMv_);
    if (channels_ > 2) point[2] = WrapToSample(job.MembraneCurrentPa(sample) * countsPerPa_);
    if (channels_ > 3) point[3] = WrapToSample(command[sample] * countsPerMv_);
    // Positions beyond the fourth have no simulated signal and are zeroed, so no old buffer
    // contents show there.
    for (int channel = 4; channel < channels_; ++channel) point[channel] = 0;
  }
}

bool SimulatedCellBackend::ScanProgress(std::int32_t& pointsAvailable) {
  std::optional<std::string> failure;
  std::string line;
  bool more = true;
  {
    std::lock_guard lock(mutex_);
    // Here pointsAvailable is left as the caller set it.
    if (!running_.load() || !job_) return false;
    const std::int32_t available = job_->Computed();
    // Copied before the count is handed out, so the caller is not told of points that are missing
    // from its buffer.
    if (available > readPosition_) Transfer(readPosition_, available);
    readPosition_ = std::max(readPosition_, available);
    pointsAvailable = available;
    const bool complete = available >= job_->SampleCount();
    // Makes the stop test below true, so a complete sweep ends there and is not examined for
    // failure.
    if (complete) job_->RequestStop();
    if (job_->StopRequested()) {
      running_ = false;
      more = false;
      if (complete) line = UnfinishedIntervalsLine(job_->UnfinishedIntervals(), job_->SampleCount());
    } else if (job_->Failed() && !failureReported_) {
      // Limits the report to one per sweep, since polling goes on with a true result until the
      // break request takes effect.
      failureReported_ = true;
      failure = job_->FailureReason();
    } else if (!job_->Failed()) {
      line = DueProgressLine();
    }
  }
  // Outside the lock: the box waits for the user-interface thread, which may be stopping this interface.
  if (failure) ReportFailure(*failure);
  if (!line.empty()) host_.WriteLine(line);
  return more;
}

std::string SimulatedCellBackend::DueProgressLine() {
  const double now = host_.MonotonicSeconds();
  if (now - sweepStartS_ < kSimulationProgressAfterS || now - lastProgressS_ < kSimulationProgressAfterS) return {};
  // Marks the time of this line, from which the wait for the next one counts.
  lastProgressS_ = now;
  SimulationProgress progress;
  progress.computed = job_->Computed();
  progress.samples = job_->SampleCount();
  progress.elapsedS = now - sweepStartS_;
  progress.integrationSteps = job_->IntegrationSteps();
  progress.unfinishedIntervals = job_->UnfinishedIntervals();
  return SimulationProgressLine(progress);
}

void SimulatedCellBackend::ReportFailure(const std::string& reason) {
  // Counted before the break is requested, so that code reacting to the break finds this sweep
  // included.
  ++failedSweeps_;
  if (!reason.empty()) host_.Alert(reason);
  // The sweep will never complete: the series ends as by Break, with the sweeps recorded so far.
  state_.breakRequest = true;
}
