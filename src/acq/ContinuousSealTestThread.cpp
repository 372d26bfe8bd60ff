/*
 * Carries one seal test from the refusal check to the end message. Samples go from the interface
 * into the leak-recording buffer, used here as the transfer area, then interleaved into the
 * recording buffer, and from there channel by channel into the display buffers. fill_, available_
 * and copied_ track how far the current pulse has got along that path. Requests arrive as flags in
 * AcquisitionState, which the worker polls between steps. A holding change or the pulse limit
 * leads to Restart, which builds the template anew before the train starts again.
 */
#include "acq/ContinuousSealTestThread.h"

#include <algorithm>
#include <cmath>

#include "acq/AcquisitionState.h"
#include "acq/AdDaInterface.h"
#include "acq/GaussianFilter.h"
#include "acq/InterfaceConversions.h"
#include "acq/PulsedSeriesFrame.h"
#include "base/HostPort.h"
#include "base/WindowMessages.h"
#include "data/QrSeries.h"
#include "stim/QrStimulation.h"
#include "stim/StimulusTemplates.h"
#include "stim/WorkingBuffers.h"

namespace {

// Milliseconds between breaking the train at the pulse limit and building it again.
constexpr int kRestartPauseMs = 2;
// Milliseconds the new holding potential is given before the train restarts.
constexpr int kHoldingSettleMs = 1;

}  // namespace

ContinuousSealTestThread::ContinuousSealTestThread(const AcquisitionContext& context)
    : context_(context), host_(context.host), state_(context.state) {}

ContinuousSealTestThread::~ContinuousSealTestThread() { Join(); }

bool ContinuousSealTestThread::Start() {
  if (worker_.Start([this] { Run(); })) return true;
  // With no worker to end the test, the flag is raised here; otherwise SealTestRunning() would
  // stay true and block the next start.
  sealTestEnded_ = true;
  return false;
}

void ContinuousSealTestThread::Line(const std::string& text) {
  if (state_.shuttingDown) return;
  host_.WriteLine(text);
}

// During shutdown the user-interface thread may be waiting for this thread, so nothing is sent then.
void ContinuousSealTestThread::Send(int id) {
  if (state_.shuttingDown) return;
  host_.Send(id, 0);
}

bool ContinuousSealTestThread::Refused() {
  const char* refusal = nullptr;
  if (state_.pulsedSeriesRunning) {
    refusal = "another pulsed stimulation is running";
  } else if (state_.gapFreeRunning) {
    refusal = "another gap free stimulation is running";
  } else if (state_.ContinuousSealTestRunning()) {
    refusal = "another continuous seel test stimulation is running";
  } else if (state_.sequenceToRun.load() == nullptr) {
    // PrepareSequence dereferences the sequence without a test, so a null one has to be turned
    // away here.
    refusal = "no stim selected";
  }
  if (refusal != nullptr) host_.Alert(refusal);
  return refusal != nullptr;
}

void ContinuousSealTestThread::Run() {
  settings_ = context_.settings ? context_.settings() : nullptr;
  if (settings_ == nullptr) settings_ = &defaultSettings_;
  if (Refused()) {
    // A refused thread skips StopContinuousSealTest, which would break the train and clear flags
    // that the other acquisition may be using.
    sealTestEnded_ = true;
    return;
  }
  PrepareSequence();
  // Raised only after Refused(), which would otherwise take this thread's own flag for another
  // test.
  state_.SetContinuousSealTestRunning(true);
  state_.interfaceError = false;
  state_.drawingInProgress = false;
  // At least 1 because Collect divides by it, at most 4 because the inputs array has that many
  // entries: 0 becomes 1 and 6 becomes 4.
  channels_ = std::clamp(settings_->numberOfChannels, 1, kMaxChannels);
  Restart();
  // Restart has just read the holding potential, so the first holding change is measured from the
  // value the train began with.
  previousHoldingMv_ = holdingMv_;
  Loop();
  StopContinuousSealTest();
}

// The extra time is played at holding before the pulse, in a copy of the sequence that the thread owns.
void ContinuousSealTestThread::PrepareSequence() {
  sequence_ = state_.sequenceToRun.load();
  const double extraS = state_.extraSealTestTimeS.load();
  extraPoints_ = 0;
  // Written as a negated comparison so that NaN also means no extra time. The caller's sequence is
  // then used directly, without a copy.
  if (!(extraS > 0.0)) return;
  ownedSequence_ = sequence_->Copy();
  sequence_ = ownedSequence_.get();
  auto extra = std::make_unique<QrStimSegment>(sequence_);
  extra->atHolding = 1;
  extra->durationMs = extraS * 1000.0;
  ListInsertAt(sequence_->segments, std::move(extra), 0);
  // 0.1 s at a 0.05 ms interval gives 0.1 / 0.05 * 1000 = 2000 points. An interval of 0 gives
  // infinity, which the next line turns into 0 points; the cap of 1e9 keeps the cast within 32
  // bits.
  const double points = std::trunc(extraS / sequence_->sampleIntervalMs * 1000.0);
  extraPoints_ = std::isfinite(points) && points > 0.0 ? static_cast<std::int32_t>(std::min(points, 1e9)) : 0;
}

void ContinuousSealTestThread::Restart() {
  // Stays false until the interface has accepted the train, so after a failure below Loop does not
  // collect.
  running_ = false;
  holdingMv_ = context_.frame.HoldingPotentialMv();
  sampleIntervalMs_ = sequence_->sampleIntervalMs;
  TemplateContext templates;
  templates.dacSampleBytes = context_.adda.GetDACSampleBytes();
  templates.adcSampleBytes = context_.adda.GetADCSampleBytes();
  templates.dacCountsPerMv = DacCountsPerMillivolt(context_.adda, *settings_, DacOutput::Stimulus);
  templates.alternativeDacCountsPerMv = DacCountsPerMillivolt(context_.adda, *settings_, DacOutput::Alternative);
  templates.sealTestRunning = true;
  templates.sharedMaxPoints = state_.maximumPoints;
  WorkingBuffers& buffers = context_.buffers;
  const auto points = BuildTemplate(*sequence_, 1, false, false, holdingMv_, *settings_, templates, buffers, host_);
  // A pulse must leave something to show, and fit the buffers it is collected in.
  const bool fits = points && *points > extraPoints_ &&
                    buffers.Recording().size() >= static_cast<std::size_t>(*points) * channels_ &&
                    buffers.Display(0).size() >= static_cast<std::size_t>(*points);
  if (!fits) {
    host_.Alert("Could not build template");
    host_.Alert("Error: could not make template");
    // The test is not ended here: with running_ false, Loop keeps polling until a break or until
    // another Restart succeeds.
    points_ = 0;
    return;
  }
  points_ = *points;
  state_.maximumPoints = ShownPoints();
  Send(kMsgForgetScaling);

  for (int c = 0; c < channels_; ++c) state_.clearRequest[c] = false;
  pulseCount_ = 0;
  fill_ = available_ = copied_ = 0;
  newData_ = false;
  state_.seriesTemplate = &context_.seriesTemplate;
  context_.frame.FillSeriesHeader(context_.seriesTemplate);

  state_.holdingForInterface = holdingMv_;
  std::array<std::int16_t, kMaxChannels> inputs{};
  // Only the first channels_ entries are filled, and the span passed below is cut to the same
  // length.
  for (int c = 0; c < channels_; ++c) inputs[c] = static_cast<std::int16_t>(settings_->channelDescriptors[c].adc);
  const std::span<std::byte> stimulus = buffers.StimulusTemplate();
  const std::span<std::byte> scratch = buffers.Scratch();
  const bool started = context_.adda.ContinuousSealTestSeveralChannels(
      channels_, std::span<const std::int16_t>(inputs.data(), static_cast<std::size_t>(channels_)),
      settings_->stimulusDac,
      std::span<const std::int16_t>(reinterpret_cast<const std::int16_t*>(stimulus.data()), stimulus.size() / 2),
      std::span<std::int16_t>(reinterpret_cast<std::int16_t*>(scratch.data()), scratch.size() / 2), points_,
      sampleIntervalMs_ / 1000.0);
  if (!started) {
    // A refused train ends the test by way of the break flag: Loop leaves at its next check and
    // Run then calls StopContinuousSealTest.
    state_.breakRequest = true;
    return;
  }
  state_.pointsOfSweep = ShownPoints();
  state_.ResetDrawingPositions();
  running_ = true;
}

void ContinuousSealTestThread::Loop() {
  while (!state_.breakRequest && !stopped_) {
    // The exchange takes the request and clears it in one step, so a change made while this one is
    // handled is seen on the next pass.
    if (state_.holdingChanged.exchange(false)) HoldingChanged();
    if (pulseCounted_) {
      pulseCounted_ = false;
      // With a limit of 10 the counter passes it at the 11th counted pulse. A partial pulse closed
      // by a holding change counts as well.
      if (++restartCounter_ > settings_->sealTestMaxPulses) {
        restartCounter_ = 0;
        context_.adda.BreakContinuousSealTestProgress();
        host_.SleepMs(kRestartPauseMs);
        Restart();
      }
    }
    // HoldingChanged collects too, and a stop request met there has already ended the test.
    if (stopped_) return;
    if (running_) CollectAll();
    if (stopped_) return;
    host_.SleepMs(kPollPauseMs);
  }
}

void ContinuousSealTestThread::HoldingChanged() {
  // Points already waiting belong to the old holding potential, so they are taken and drawn before
  // the train is broken.
  if (running_) Collect();
  if (stopped_) return;
  FinishPulse();
  available_ = 0;
  holdingMv_ = context_.frame.HoldingPotentialMv();
  context_.adda.BreakContinuousSealTestProgress();
  WriteHoldingPotential(context_.adda, *settings_, holdingMv_);
  host_.SleepMs(kHoldingSettleMs);
  // Passes the step since the last change, not the total, because shifts add up in the owned copy.
  // Going from -70 to -60 mV adds 10, so an absolute level of -50 becomes -40.
  ShiftSegmentVoltages(holdingMv_ - previousHoldingMv_);
  previousHoldingMv_ = holdingMv_;
  Restart();
}

// Levels relative to the holding potential, and those at holding, follow the new holding with the template; only
// absolute levels are moved by the change.
void ContinuousSealTestThread::ShiftSegmentVoltages(double byMv) {
  if (sequence_->absoluteVoltages == 0 || byMv == 0.0) return;
  // The caller's sequence must keep its levels, so the first shift makes a copy unless
  // PrepareSequence already has.
  if (!ownedSequence_) {
    ownedSequence_ = sequence_->Copy();
    sequence_ = ownedSequence_.get();
  }
  for (QrStimSegment* segment = sequence_->segments.get(); segment != nullptr; segment = segment->Next())
    if (segment->atHolding == 0) segment->voltageMv += byMv;
}

// The interface hands out at most a quarter of a pulse per delivery; polls that come later than its pulse rate allows
// would otherwise fall behind for good.
void ContinuousSealTestThread::CollectAll() {
  // A completed pulse goes back to the loop first, which may have to restart the train.
  for (int delivery = 0; delivery < kDeliveriesPerPoll && !stopped_ && !state_.breakRequest; ++delivery)
    if (!Collect() || pulseCounted_) return;
}

// Appends one delivery to the current pulse and closes the pulse when it is full. fill_ is below
// the shown length on entry and a delivery is at most that length, so one call completes at most
// one pulse and the rest fits into the next.
bool ContinuousSealTestThread::Collect() {
  const std::int32_t shown = ShownPoints();
  const std::span<std::int16_t> transfer = context_.buffers.LeakRecording();
  std::int32_t delivered = 0;
  std::int32_t interfacePulses = 0;
  // The transfer span is trimmed to whole sample groups: 1000 samples on 3 channels become 999.
  context_.adda.ContinuousSealTestProgress(interfacePulses, transfer.first(transfer.size() / channels_ * channels_),
                                           delivered, extraPoints_, newData_);
  if (context_.adda.ErrorOccured()) state_.interfaceError = true;
  if (delivered <= 0) return false;
  if (delivered > shown) {
    // An oversized delivery is dropped whole and fill_ does not move. Returning true lets
    // CollectAll ask for the next one.
    Line("ERROR:SAMPLING TO FAST!");
    return true;
  }
  const std::int16_t* source = transfer.data();
  std::int32_t remaining = delivered;
  if (fill_ + remaining >= shown) {
    // With 1000 shown points, 900 filled and 250 delivered, 100 complete this pulse and 150 start
    // the next.
    const std::int32_t completing = shown - fill_;
    Append(source, completing);
    available_ = shown;
    // Unfiltered, so that DrawNew cannot hold back a short remainder as it does when filtering.
    DrawNew(false);
    FinishPulse();
    if (state_.stopRequest) {
      StopContinuousSealTest();
      return true;
    }
    source += static_cast<std::size_t>(completing) * channels_;
    remaining -= completing;
    fill_ = 0;
  }
  Append(source, remaining);
  available_ = fill_;
  DrawNew(true);
  return true;
}

void ContinuousSealTestThread::Append(const std::int16_t* samples, std::int32_t points) {
  // Points are per channel, so the sample count and the offset both scale with channels_; widening
  // first keeps the product out of 32-bit arithmetic.
  const std::size_t count = static_cast<std::size_t>(points) * channels_;
  std::copy_n(samples, count, context_.buffers.Recording().data() + static_cast<std::size_t>(fill_) * channels_);
  fill_ += points;
}

void ContinuousSealTestThread::FinishPulse() {
  // Has to precede the reordering below, since DrawNew reads the recording buffer as interleaved.
  DrawNew(true);
  if (available_ <= 0) return;
  DrawPulse();
  ++pulseCount_;
  pulseCounted_ = true;
  newData_ = true;
  // Only a whole pulse is measured: the part before a holding change or an interface error has no plateaus.
  if (available_ >= ShownPoints()) {
    // The front panel reads channel 0 as one block, as a pulsed seal-test sweep leaves it.
    if (channels_ > 1) {
      const std::size_t points = static_cast<std::size_t>(available_);
      std::int16_t* recording = context_.buffers.Recording().data();
      // Two channels stored as a0 b0 a1 b1 become a0 a1 b0 b1. The reordering goes through a
      // second buffer because source and target overlap, and the next pulse overwrites the result
      // from the start.
      channelBlocks_.resize(points * channels_);
      for (std::size_t i = 0; i < points; ++i)
        for (int c = 0; c < channels_; ++c) channelBlocks_[c * points + i] = recording[i * channels_ + c];
      std::copy(channelBlocks_.begin(), channelBlocks_.end(), recording);
    }
    Send(kMsgSealTestSweep);
  }
  state_.ResetDrawingPositions();
  fill_ = 0;
  copied_ = 0;
  if (settings_->storeOnFile == 0 && settings_->keepLastUnsavedSeries == 0) available_ = 0;
}

void ContinuousSealTestThread::DrawNew(bool filter) {
  if (available_ <= 0) {
    for (int c = 0; c < channels_; ++c) state_.lastAvailable[c] = 0;
    copied_ = 0;
    return;
  }
  const std::int32_t fresh = available_ - copied_;
  if (fresh <= 0) return;
  const bool filtering = filter && settings_->filterFrequencyHz > 0.0;
  // The filter frequency as a fraction of the sampling rate: 1000 Hz at 0.05 ms gives 0.05.
  const double fc = settings_->filterFrequencyHz * sampleIntervalMs_ / 1000.0;
  // Too few points to filter are left uncounted in copied_, so they come back together with the
  // next delivery.
  if (filtering && fresh < GaussianHalfWidth(fc)) return;
  const std::int16_t* recording = context_.buffers.Recording().data();
  const std::int32_t last = std::max(available_ - 1, 0);
  bool everyChannelHasPoints = true;
  for (int c = 0; c < channels_; ++c) {
    std::int16_t* display = context_.buffers.Display(c).data();
    for (std::int32_t j = copied_; j < available_; ++j)
      display[j] = recording[static_cast<std::size_t>(j) * channels_ + c];
    if (filtering) FilterAroundMean(fc, display + copied_, fresh);
    state_.lastAvailable[c] = last;
    everyChannelHasPoints = everyChannelHasPoints && last > 0;
  }
  copied_ = available_;
  // A single point gives last = 0 and no message. While a drawing is under way the message is
  // skipped too; the points are already in the display buffers, and a later message covers them.
  if (everyChannelHasPoints && !state_.drawingInProgress) Send(kMsgDrawNewPoints);
}

// Unlike DrawNew, waits for a drawing in progress so that the end of the pulse is not skipped. A
// break or a shutdown ends the wait.
void ContinuousSealTestThread::DrawPulse() {
  for (int c = 0; c < channels_; ++c) state_.lastAvailable[c] = std::max(available_ - 1, 0);
  while (state_.drawingInProgress && !state_.breakRequest && !state_.shuttingDown) host_.SleepMs(1);
  Send(kMsgDrawNewPoints);
  if (settings_->dimmedOverlay != 0) Send(kMsgSweepEndedDimmed);
  state_.ResetDrawingPositions();
}

void ContinuousSealTestThread::StopContinuousSealTest() {
  // Reached from Collect on a stop request and again from Run after the loop; the second call must
  // do nothing.
  if (stopped_) return;
  stopped_ = true;
  context_.adda.BreakContinuousSealTestProgress();
  running_ = false;
  if (!state_.shuttingDown) {
    // What the interface reported as faulty is shown rather than dropped with the partial pulse.
    if (state_.interfaceError) FinishPulse();
    state_.interfaceError = false;
    state_.stopRequest = false;
  }
  // The shared flags are cleared before sealTestEnded_ is raised, because from then on a new test
  // can be started on the same state. The message goes last, so its handler finds the test ended.
  state_.SetContinuousSealTestRunning(false);
  state_.breakRequest = false;
  sealTestEnded_ = true;
  Send(kMsgAcquisitionFinished);
}
