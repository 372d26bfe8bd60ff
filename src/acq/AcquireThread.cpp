/*
 * Runs a pulsed series of sweeps on a worker thread. Start launches RunSeries, which claims the
 * shared running flag and enters MainLoop; each pass there announces and prepares what is pending,
 * checks the wait, and starts or polls a sweep. When a sweep ends, PollSweep first sets the next
 * wait, then adds the samples to accumulators and, once an average is complete, has it divided,
 * leak-corrected, drawn and stored. AdvanceCounters then picks the next leak, average, sweep,
 * repeat or linked sequence, and the pending flags carry that choice into the next pass. The
 * user-interface thread is reached through messages and the shared AcquisitionState. Once the flag
 * is claimed, the way out is EndSeries, which releases it.
 */
#include "acq/AcquireThread.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <span>

#include "acq/AcquisitionState.h"
#include "acq/AdDaInterface.h"
#include "acq/DataFileAppend.h"
#include "acq/GaussianFilter.h"
#include "acq/InterfaceConversions.h"
#include "acq/PulsedSeriesFrame.h"
#include "base/TimeStamp.h"
#include "base/WindowMessages.h"
#include "data/DataFile.h"
#include "data/QrSeries.h"
#include "data/Sweep.h"
#include "data/SweepJournal.h"
#include "data/SweepRouting.h"
#include "stim/QrStimulation.h"
#include "stim/StimMath.h"
#include "stim/StimulusTemplates.h"
#include "stim/WorkingBuffers.h"

namespace {

// Waits shorter than this elapse at once.
constexpr double kShortestTimedWaitS = 0.0011;
// Averages of up to this many sweeps (times the leak count) cannot overflow a 32-bit accumulator.
constexpr long long kSafeAccumulations = 65535;

// Clamps instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536 and turn a
// peak into a trough.
std::int16_t Saturated16(long long value) {
  return static_cast<std::int16_t>(std::clamp<long long>(value, INT16_MIN, INT16_MAX));
}

// The caller must form the sum in 64 bits; a sum already wrapped in 32 bits could not be
// recognised here.
std::int32_t Saturated32(long long value) {
  return static_cast<std::int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// Store overwrites what a former average left, so the accumulators need no clearing. Subtract
// serves the alternate leak sweeps.
enum class Accumulation { Store, Add, Subtract };

// acc[j] (op)= samples[j * stride] for j < points.
void AccumulateChannel(std::int32_t* accumulator, const std::int16_t* samples, int stride, int points,
                       Accumulation operation, bool saturate) {
  // The samples are interleaved by channel while the accumulator holds one channel. With 2
  // channels the caller passes the address of sample 1 for channel 1, and a stride of 2 then reads
  // samples 1, 3, 5 and so on.
  switch (operation) {
    case Accumulation::Store:
      for (int j = 0; j < points; ++j) accumulator[j] = samples[static_cast<std::size_t>(j) * stride];
      break;
    case Accumulation::Add:
      // The unclamped loop relies on the caller having found that the whole sum fits in 32 bits.
      if (saturate) {
        for (int j = 0; j < points; ++j)
          accumulator[j] = Saturated32(static_cast<long long>(accumulator[j]) + samples[std::size_t(j) * stride]);
      } else {
        for (int j = 0; j < points; ++j) accumulator[j] += samples[static_cast<std::size_t>(j) * stride];
      }
      break;
    case Accumulation::Subtract:
      if (saturate) {
        for (int j = 0; j < points; ++j)
          accumulator[j] = Saturated32(static_cast<long long>(accumulator[j]) - samples[std::size_t(j) * stride]);
      } else {
        for (int j = 0; j < points; ++j) accumulator[j] -= samples[static_cast<std::size_t>(j) * stride];
      }
      break;
  }
}

}  // namespace

AcquireThread::AcquireThread(const AcquisitionContext& context)
    : context_(context), host_(context.host), state_(context.state) {}

// The worker runs on this object through the captured pointer, so it has to finish before the
// members are destroyed.
AcquireThread::~AcquireThread() { Join(); }

// Without a thread nothing else would set seriesEnded_, so a failed start marks the series as
// ended here.
bool AcquireThread::Start() {
  if (worker_.Start([this] { RunSeries(); })) return true;
  seriesEnded_ = true;
  return false;
}

// Text is dropped during a seal test, and during shutdown for the same reason as messages are.
void AcquireThread::Line(const std::string& text) {
  if (sealTest_ || state_.shuttingDown) return;
  host_.WriteLine(text);
}

// During shutdown the user-interface thread may be waiting for this thread, so nothing is sent then.
void AcquireThread::Send(int id) {
  if (state_.shuttingDown) return;
  host_.Send(id, 0);
}

// Compares addresses, not names. A sequence that is not in the list, or a null one, gives -1.
int AcquireThread::SequenceIndexInList(const QrStimulation* sequence) const {
  int index = 0;
  for (const QrStimulation* entry = context_.stimulationList.get(); entry != nullptr; entry = entry->Next(), ++index)
    if (entry == sequence) return index;
  return -1;
}

// The exits before the running flag is claimed set seriesEnded_ directly. Going through EndSeries
// there would stop the sampling of a run already under way and clear its flag.
void AcquireThread::RunSeries() {
  sealTest_ = state_.AnySealTestRunning();
  if (state_.pulsedSeriesRunning || state_.gapFreeRunning || state_.ContinuousSealTestRunning()) {
    seriesEnded_ = true;
    return;
  }
  state_.drawingInProgress = false;
  // The settings pointer is fetched once per series; a missing callback or a null answer falls
  // back to the defaults.
  settings_ = context_.settings ? context_.settings() : nullptr;
  if (settings_ == nullptr) settings_ = &defaultSettings_;
  // The upper limit keeps channel indices inside the per-channel arrays, and the lower one keeps
  // at least one channel sampled.
  channels_ = std::clamp(settings_->numberOfChannels, 1, kMaxChannels);
  holdingMv_ = context_.frame.HoldingPotentialMv();
  sequence_ = state_.sequenceToRun;
  if (sequence_ == nullptr) {
    host_.Alert("no stim selected");
    seriesEnded_ = true;
    return;
  }
  state_.sweepNumber = 0;
  state_.sweepOfAverage = 0;
  bool idle = false;
  // Two starts can both pass the check at the top. The exchange lets just one of them turn the
  // flag from false to true, and the other leaves without touching the winner's state.
  if (!state_.pulsedSeriesRunning.compare_exchange_strong(idle, true)) {
    seriesEnded_ = true;
    return;
  }
  state_.interfaceError = false;
  sequenceIndex_ = SequenceIndexInList(sequence_);
  // At least 1, because FinishAverage divides by this count.
  averageCount_ = std::max<int>(state_.averageCount, 1);

  for (int c = 0; c < channels_; ++c) state_.clearRequest[c] = false;
  sweepIndex_ = leakIndex_ = repeatIndex_ = averageIndex_ = 0;
  // With these flags set, the first pass of MainLoop announces the series and builds its templates
  // before a sweep can start.
  templatesPending_ = preparePending_ = seriesStartPending_ = newSeries_ = true;

  if (sequence_->waitBeforeFirstSweep != 0 && sequence_->sweepIntervalS > 0.0)
    StartWait(sequence_->sweepIntervalS, true);
  else
    StartWait(0.0, false);
  state_.seriesTemplate = &context_.seriesTemplate;
  Send(kMsgSequenceRunning);
  MainLoop();
}

// The order within a pass matters: the templates must exist before StartSweep copies from them,
// and a sweep started in a pass is already polled in the same one. A break request is looked at
// between passes, so it can cut a sweep short; a stop request waits for PollSweep.
void AcquireThread::MainLoop() {
  while (!state_.breakRequest && !seriesEnded_) {
    if (seriesStartPending_) AnnounceSeries();
    if (preparePending_) {
      // Set before PrepareSweep, which builds leak templates only when leaksOn_ is true.
      leaksOn_ = sequence_->numberOfLeaks > 0;
      // The sign of the leak delay selects the order: -0.5 records the leaks before the test
      // sweep, 0.5 after it. PollSweep takes the absolute value, so both wait 0.5 s between
      // sweeps.
      leaksFirst_ = leakPhase_ = leaksOn_ && sequence_->leakDelayS < 0.0;
      if (!PrepareSweep()) {
        EndSeries();
        return;
      }
      preparePending_ = false;
    }
    // No clock reading for a wait that is over at once: the stepped test clock moves at every reading.
    const bool untimed = waitDeadlineS_ == -std::numeric_limits<double>::infinity();
    const double now = waitPending_ && !untimed ? host_.MonotonicSeconds() : 0.0;
    const bool waitOver = waitPending_ && (untimed || WaitOver(now));
    // onTime_ turns true once a pass finds the wait still running. If the first look already finds
    // it over, the sweep is late, and setting the flag then keeps a held wait from printing the
    // line again in later passes.
    if (timedWait_) {
      if (!waitOver) {
        onTime_ = true;
      } else if (!onTime_) {
        Line("Overtime");
        onTime_ = true;
      }
    }
    // A hold leaves the wait pending even after its deadline, so the sweep starts in the first
    // pass after the hold is lifted.
    if (waitOver && !state_.hold) {
      if (!StartSweep()) {
        EndSeries();
        return;
      }
      waitPending_ = false;
      timedWait_ = false;
    }
    const bool slowSealTest = sealTest_ && !state_.fastSealTest;
    if (waitPending_) {
      if (untimed)
        host_.SleepMs(slowSealTest ? 10 : 1);
      else
        SleepWhileWaiting(now, slowSealTest ? 10 : 1);
    }
    if (sweepRunning_) {
      if (slowSealTest) host_.SleepMs(10);
      PollSweep();
      if (sweepRunning_) {
        // A draw message goes out only when every channel has progressed past point 0 and the
        // previous drawing is finished. Otherwise drawPending_ stays set and a later poll tries
        // again with more points.
        bool drawNow = drawPending_;
        for (int c = 0; c < channels_; ++c) drawNow = drawNow && drawPosition_[c] > 0;
        if (drawNow && !state_.drawingInProgress) {
          drawPending_ = false;
          Send(kMsgDrawNewPoints);
        }
        if (pauseBetweenPolls_) host_.SleepMs(1);
      }
    }
  }
  // Also reached after PollSweep has ended the series itself; EndSeries returns at once then.
  EndSeries();
}

// The number shown is the one the series will get in the current file: with 3 series there, it is
// 4. In a seal test the text is dropped, but the clear requests and the header are still needed.
void AcquireThread::AnnounceSeries() {
  const bool notStored = settings_->storeOnFile == 0 || sequence_->writeEnable == 0;
  std::string text;
  if (notStored) {
    Line(" ");
    text = "Starting series: ";
  } else {
    const DataFile* file = context_.currentFile.get();
    text = "Starting series " + std::to_string(file != nullptr ? file->SeriesCount() + 1 : 1) + ": ";
  }
  text += sequence_->name;
  if (!sealTest_ && notStored) {
    Send(kMsgNotStored);
    text += "   NOT STORED!";
  }
  Line(text);
  for (auto& request : state_.clearRequest) request = true;
  seriesStartPending_ = false;
  context_.frame.FillSeriesHeader(context_.seriesTemplate);
  // An active channel outside those sampled falls back to channel 0: with 2 channels, an active
  // channel of 3 reads ScaleFactor[0].
  const int active = settings_->activeChannel;
  activeChannelScale_ = context_.seriesTemplate.ScaleFactor[active >= 0 && active < channels_ ? active : 0];
}

// Holding potential, sample interval and templates are taken afresh at the start of a sequence or
// repeat. After that the templates are rebuilt only if a segment changes from sweep to sweep;
// otherwise those in the buffers are used again.
bool AcquireThread::PrepareSweep() {
  if (templatesPending_) {
    holdingMv_ = context_.frame.HoldingPotentialMv();
    sampleIntervalS_ = sequence_->sampleIntervalMs / 1000.0;
    if (!BuildTemplates()) return false;
    templatesPending_ = false;
    // Falls back to points_, which BuildTemplates has just set, so this must come after it.
    const auto maximum = sequence_->MaxPoints(host_);
    state_.maximumPoints = maximum ? *maximum : points_;
    Send(kMsgForgetScaling);
  } else if (templateVaries_) {
    if (!BuildTemplates()) return false;
  }
  return true;
}

// Builds up to three templates into the shared buffers: test, leak and alternate leak. points_
// changes only after all of those needed have succeeded; a failure is alerted here and makes
// MainLoop end the series.
bool AcquireThread::BuildTemplates() {
  templateVaries_ = sequence_->AnySegmentChangesPerSweep();
  TemplateContext templates;
  templates.dacSampleBytes = context_.adda.GetDACSampleBytes();
  templates.adcSampleBytes = context_.adda.GetADCSampleBytes();
  templates.dacCountsPerMv = DacCountsPerMillivolt(context_.adda, *settings_, DacOutput::Stimulus);
  templates.alternativeDacCountsPerMv = DacCountsPerMillivolt(context_.adda, *settings_, DacOutput::Alternative);
  templates.sealTestRunning = sealTest_;
  templates.sharedMaxPoints = state_.maximumPoints;
  const int k = sweepIndex_ + 1;
  const auto points =
      BuildTemplate(*sequence_, k, false, false, holdingMv_, *settings_, templates, context_.buffers, host_);
  if (!points) {
    host_.Alert("Could not build template");
    return false;
  }
  if (leaksOn_ &&
      !BuildTemplate(*sequence_, k, true, false, holdingMv_, *settings_, templates, context_.buffers, host_)) {
    host_.Alert("Could not build leak template");
    return false;
  }
  // Only odd leak indices use the alternate template, so a single leak, index 0, has no need of
  // it.
  if (leaksOn_ && sequence_->leakAlternate != 0 && sequence_->numberOfLeaks > 1 &&
      !BuildTemplate(*sequence_, k, true, true, holdingMv_, *settings_, templates, context_.buffers, host_)) {
    host_.Alert("Could not build alt leak template");
    return false;
  }
  points_ = *points;
  templateCountsPerMv_ = TemplateCountsPerMv(*sequence_, templates);
  // Compares the sweep length in seconds with 25 ms. 1000 points at 0.05 ms last 0.05 s, so the
  // loop sleeps between polls; 200 points last 0.01 s and are polled without a pause.
  pauseBetweenPolls_ = points_ * sequence_->sampleIntervalMs / 1000.0 > 0.025 || sealTest_;
  return true;
}

// Publishes the values of the coming sweep in the shared state, chooses buffers and template, and
// starts the interface. False means that nothing was started, and the caller ends the series.
bool AcquireThread::StartSweep() {
  state_.holdingForInterface = context_.frame.HoldingPotentialMv();
  state_.templateCountsPerMv = templateCountsPerMv_;
  state_.sweepNumber = sweepIndex_ + 1;
  state_.sweepOfAverage = averageIndex_ + 1;
  const QrStimSegment* first = sequence_->SegmentAt(0);
  state_.firstSegmentDuration = first != nullptr ? first->Time(1, sequence_->sampleIntervalMs, host_) / 1000.0 : 0.0;

  WorkingBuffers& buffers = context_.buffers;
  std::span<std::int16_t> recording = buffers.Recording();
  std::span<std::byte> stimulus = buffers.StimulusTemplate();
  // Of 4 leaks with alternation, indices 0 and 2 use the leak template and 1 and 3 the alternate
  // one. Accumulate subtracts the odd ones by the same test, so the two conditions must stay in
  // step.
  if (leakPhase_) {
    recording = buffers.LeakRecording();
    stimulus = (leakIndex_ % 2 == 1 && sequence_->leakAlternate != 0) ? buffers.AlternateLeakTemplate()
                                                                      : buffers.LeakTemplate();
    state_.holdingForInterface = sequence_->leakHoldingMv;
  }
  // The start time belongs to the whole group of a test sweep and its leaks: it is taken at the
  // first leak when leaks come first, else at the test sweep. The interval waits count from it, so
  // the other sweeps of the group must not move it.
  if ((leaksFirst_ && leakPhase_ && leakIndex_ == 0) || (!leaksFirst_ && !leakPhase_)) {
    sweepStartTime_ = CurrentUtcTime();
    sweepStartS_ = host_.MonotonicSeconds();
  }
  context_.frame.PollDigitalInputs();

  std::array<std::int16_t, kMaxChannels> inputs{};
  for (int c = 0; c < channels_; ++c) inputs[c] = static_cast<std::int16_t>(settings_->channelDescriptors[c].adc);
  // A seal test stays on the stimulus output even if its sequence asks for the alternative one.
  const int dac = (sequence_->useAlternativeOutput != 0 && !sealTest_) ? settings_->alternativeOutputChannel
                                                                       : settings_->stimulusDac;
  // The channels share one interleaved buffer: 1000 points on 2 channels need room for 2000
  // samples.
  const std::size_t samples = static_cast<std::size_t>(points_) * channels_;
  if (recording.size() < samples) return false;
  const std::span<const std::int16_t> adcInputs(inputs.data(), static_cast<std::size_t>(channels_));
  const std::span<std::int16_t> output = recording.first(samples);
  const std::span<std::byte> scratch = buffers.Scratch();
  bool started = false;
  // The width of a DAC sample decides how the byte buffers are viewed, and element counts are
  // halved or quartered to match. Any other width leaves started false.
  switch (context_.adda.GetDACSampleBytes()) {
    case 2: {
      const std::span<const std::int16_t> template16(reinterpret_cast<const std::int16_t*>(stimulus.data()),
                                                     stimulus.size() / 2);
      const std::span<std::int16_t> scratch16(reinterpret_cast<std::int16_t*>(scratch.data()), scratch.size() / 2);
      started = context_.adda.StimAndSampleSeveralChannels(channels_, adcInputs, dac, points_, sampleIntervalS_, output,
                                                           template16, scratch16);
      break;
    }
    case 4: {
      const std::span<const std::int32_t> template32(reinterpret_cast<const std::int32_t*>(stimulus.data()),
                                                     stimulus.size() / 4);
      const std::span<std::int32_t> scratch32(reinterpret_cast<std::int32_t*>(scratch.data()), scratch.size() / 4);
      started = context_.adda.StimAndSampleSeveralChannels(channels_, adcInputs, dac, points_, sampleIntervalS_, output,
                                                           template32, scratch32);
      break;
    }
    default:
      break;
  }
  // A refused sweep (reported by the interface) would leave the previous samples in the buffer as if recorded.
  if (!started) return false;
  state_.pointsOfSweep = points_;
  state_.ResetDrawingPositions();
  drawPosition_.fill(0);
  drawPending_ = false;
  sweepRunning_ = true;
  return true;
}

// While the interface is still sampling, this only passes the new points on for drawing. At the
// end of a sweep the next wait is set before any processing, so the time spent averaging, drawing
// and storing falls within the wait instead of adding to it.
void AcquireThread::PollSweep() {
  std::int32_t available = 0;
  if (context_.adda.ScanProgressWithClippingCheck(available)) {
    DrawProgress(std::clamp<std::int32_t>(available, 0, points_));
    return;
  }
  sweepRunning_ = false;
  averageComplete_ = false;
  sequenceDone_ = false;
  const bool leakSweep = leakPhase_;
  const double leakDelayS = std::abs(sequence_->leakDelayS);
  // A leak is followed by a leak delay if another sweep of its group is to come. With 3 leaks
  // first, that holds after all three, since the test sweep follows; with the test first, the
  // third leak closes the group and ScheduleNext takes over.
  if (leakSweep) {
    if (leakIndex_ + 1 < sequence_->numberOfLeaks || leaksFirst_)
      StartWait(leakDelayS, false);
    else
      ScheduleNext();
  } else if (leaksOn_ && !leaksFirst_) {
    StartWait(leakDelayS, false);
  } else {
    ScheduleNext();
  }

  // Must run before AdvanceCounters, because the leak and average indices still have to describe
  // the sweep just recorded.
  Accumulate(leakSweep);

  // FinishAverage comes first: it rearranges the recording buffer into the channel blocks that
  // DrawFinal and StoreSweep read.
  if (averageComplete_) {
    FinishAverage();
    DrawFinal();
    if (!StoreSweep()) {
      EndSeries();
      return;
    }
    newSeries_ = false;
    // A stop takes effect here, after a complete average has been drawn and handled by StoreSweep,
    // whereas a break leaves MainLoop without finishing the sweep.
    if (state_.stopRequest) {
      averageIndex_ = 0;
      repeatIndex_ = 0;
      Line("Stopped");
      EndSeries();
      return;
    }
  }
  AdvanceCounters();
}

void AcquireThread::Accumulate(bool leakSweep) {
  WorkingBuffers& buffers = context_.buffers;
  const std::int16_t* recorded = (leakSweep ? buffers.LeakRecording() : buffers.Recording()).data();
  // At least 1, so that without leaks the limit is applied to the average count alone.
  const long long leaks = std::max(sequence_->numberOfLeaks, 1);
  // At the limit, 65535 sweeps of magnitude 32768 add up to 2147450880, just within 32 bits.
  // Larger counts take the clamping loops.
  const bool saturate = static_cast<long long>(averageCount_) * leaks > kSafeAccumulations;
  Accumulation operation;
  if (leakSweep) {
    // With 4 alternating leaks the sum is s0 - s1 + s2 - s3. Only the first leak of the first
    // average stores; later averages go on adding to the same sum.
    if (leakIndex_ % 2 == 1 && sequence_->leakAlternate != 0)
      operation = Accumulation::Subtract;
    else if (averageIndex_ == 0 && leakIndex_ == 0)
      operation = Accumulation::Store;
    else
      operation = Accumulation::Add;
  } else {
    operation = averageIndex_ == 0 ? Accumulation::Store : Accumulation::Add;
  }
  for (int c = 0; c < channels_; ++c) {
    std::int32_t* accumulator = (leakSweep ? buffers.LeakAccumulator(c) : buffers.TestAccumulator(c)).data();
    AccumulateChannel(accumulator, recorded + c, channels_, points_, operation, saturate);
  }
  if (!leakSweep && averageIndex_ > 0) {
    state_.averageProgress = averageIndex_;
    Send(kMsgAverageProgress);
  }
}

// Turns the sums into 16-bit samples and writes them back over the recording buffers, no longer
// interleaved but one block per channel: with 1000 points, channel 1 starts at sample 1000. This
// is possible only because the raw samples are already in the accumulators.
void AcquireThread::FinishAverage() {
  WorkingBuffers& buffers = context_.buffers;
  std::int16_t* main = buffers.Recording().data();
  std::int16_t* leak = buffers.LeakRecording().data();
  const std::size_t points = static_cast<std::size_t>(points_);
  for (int c = 0; c < channels_; ++c) {
    const std::int32_t* accumulator = buffers.TestAccumulator(c).data();
    std::int16_t* block = main + c * points;
    if (averageCount_ == 1) {
      for (std::size_t j = 0; j < points; ++j) block[j] = Saturated16(accumulator[j]);
    } else {
      // Integer division drops the fraction toward zero: a sum of -7 over 2 sweeps gives -3.
      for (std::size_t j = 0; j < points; ++j) block[j] = Saturated16(accumulator[j] / averageCount_);
    }
  }
  if (!leaksOn_) return;
  // The leak response scaled back to the test amplitude; a leak size of 0 gives no scale and saturates.
  const double scale = 1.0 / (static_cast<double>(sequence_->numberOfLeaks) * averageCount_ * sequence_->leakSize);
  // With 4 leaks, 2 averages and a leak size of 0.25 the scale is 1 / (4 * 2 * 0.25) = 0.5. A leak
  // sum of 800 becomes 400, and a test value of 1000 is left as 600.
  for (int c = 0; c < channels_; ++c) {
    const std::int32_t* accumulator = buffers.LeakAccumulator(c).data();
    std::int16_t* leakBlock = leak + c * points;
    std::int16_t* block = main + c * points;
    for (std::size_t j = 0; j < points; ++j) {
      leakBlock[j] = TruncateSaturated<std::int16_t>(accumulator[j] * scale);
      // The leak block is kept next to the corrected one, which lets DrawFinal add it back for an
      // uncorrected display.
      block[j] = Saturated16(static_cast<long long>(block[j]) - leakBlock[j]);
    }
  }
}

// The cutoff as a fraction of the sampling rate: 1000 Hz at 0.05 ms per sample gives 0.05.
double AcquireThread::FilterCutoff() const {
  return settings_->filterFrequencyHz * sequence_->sampleIntervalMs / 1000.0;
}

// Shows a sweep while it is still being recorded. Without leaks this needs both capacity and
// baseline correction off; with leaks, only the test sweep is shown, and only if leak subtraction
// is off. When averaging, nothing appears before DrawFinal.
void AcquireThread::DrawProgress(std::int32_t available) {
  const bool noCorrections = settings_->capacitySubtract == 0 && settings_->subtractBaseline == 0;
  const bool incremental = (!leaksOn_ && noCorrections) || (leaksOn_ && settings_->leakSubtraction == 0 && !leakPhase_);
  if (!incremental || averageCount_ > 1) return;
  const bool filter = settings_->filterFrequencyHz > 0.0;
  const double fc = FilterCutoff();
  // Read once before the loop, which moves drawPosition_[0] while the other channels still need
  // the old start.
  const std::int32_t first = drawPosition_[0];
  const std::int32_t fresh = available - first;
  // A filtered piece must be at least half a filter width long; shorter ones wait until more
  // points have come in.
  if (fresh <= 0 || (filter && fresh < GaussianHalfWidth(fc))) return;
  const std::int16_t* recorded = context_.buffers.Recording().data();
  // The position is the last point shown, not the next one: after 100 points it is 99, and the
  // following piece starts by copying point 99 again.
  const std::int32_t position = std::max(available - 1, 0);
  for (int c = 0; c < channels_; ++c) {
    std::int16_t* display = context_.buffers.Display(c).data();
    const std::int16_t* source = recorded + c;
    for (std::int32_t j = first; j < available; ++j) display[j] = source[static_cast<std::size_t>(j) * channels_];
    if (filter) FilterAroundMean(fc, display + first, fresh);
    drawPosition_[c] = position;
    state_.lastAvailable[c] = position;
  }
  drawPending_ = true;
}

// Replaces the display with the finished average. Corrections and filter work on the display copy,
// so the recording buffer that StoreSweep reads afterwards keeps its unfiltered samples.
void AcquireThread::DrawFinal() {
  WorkingBuffers& buffers = context_.buffers;
  const std::size_t points = static_cast<std::size_t>(points_);
  const bool addLeak = leaksOn_ && settings_->leakSubtraction == 0;
  const bool filter = settings_->filterFrequencyHz > 0.0;
  const double fc = FilterCutoff();
  const std::int32_t last = std::max(points_ - 1, 0);
  for (int c = 0; c < channels_; ++c) {
    std::int16_t* display = buffers.Display(c).data();
    const std::int16_t* block = buffers.Recording().data() + c * points;
    const std::int16_t* leakBlock = buffers.LeakRecording().data() + c * points;
    // ScheduleNext has set the positions back to 0 earlier in the same poll, so the whole trace is
    // copied again and pieces filtered by DrawProgress are replaced.
    const std::size_t from = static_cast<std::size_t>(std::clamp<std::int32_t>(drawPosition_[c], 0, points_));
    if (addLeak) {
      // Undoes the subtraction of FinishAverage, apart from points that were clamped there.
      for (std::size_t j = from; j < points; ++j) display[j] = Saturated16(block[j] + leakBlock[j]);
    } else {
      std::copy(block + from, block + points, display + from);
    }
    const std::span<std::int16_t> whole(display, points);
    if (settings_->capacitySubtract != 0) sequence_->SubtractCapacityTransients(whole, sweepIndex_, host_);
    state_.baseline = settings_->subtractBaseline != 0 ? sequence_->SubtractBaseline(whole, sweepIndex_, host_) : 0.0;
    if (filter) FilterAroundMean(fc, display, points_);
    drawPosition_[c] = last;
    state_.lastAvailable[c] = last;
  }
  // The draw message sent below covers whatever was still pending.
  drawPending_ = false;
  while (state_.drawingInProgress && !state_.breakRequest && !state_.shuttingDown) host_.SleepMs(1);
  Send(kMsgDrawNewPoints);
  if (sealTest_) Send(kMsgSealTestSweep);
  if (settings_->dimmedOverlay != 0) Send(kMsgSweepEndedDimmed);
}

// Analyses the sweep and, if a destination is found, appends it to a data file. True also covers
// sweeps that need no storing; false means that memory ran out, and the series then ends.
bool AcquireThread::StoreSweep() {
  WorkingBuffers& buffers = context_.buffers;
  const std::size_t points = static_cast<std::size_t>(points_);
  if (!sealTest_ && settings_->noOnlineAnalysis == 0) {
    SweepAnalysisRequest request;
    request.sequence = sequence_;
    request.sweepStart = sweepStartTime_;
    request.points = points_;
    request.channels = channels_;
    request.samples = buffers.Recording().data();
    request.activeChannelScale = activeChannelScale_;
    request.holdingMv = holdingMv_;
    request.sampleIntervalS = sampleIntervalS_;
    request.sweepIndex = sweepIndex_;
    request.temperature = context_.frame.TemperatureReading();
    const std::string summary = context_.frame.AnalyseSweep(request);
    if (!summary.empty()) Line(summary);
  }
  // A seal-test sweep goes to the front panel only.
  if (sealTest_ || sequence_->writeEnable == 0) return true;

  const bool storing = settings_->storeOnFile != 0;
  if (!storing) Send(kMsgNotStored);
  SweepRouting::Destination route = SweepRouting::Destination::kNotStored;
  {
    // The current file is looked at under the lock, which the end of this block releases before
    // the messages further down.
    const std::unique_lock<std::mutex> lock = LockDataFiles(context_);
    route = SweepRouting::Route(storing, settings_->keepLastUnsavedSeries != 0, context_.currentFile.get());
  }
  if (route == SweepRouting::Destination::kNotStored) return true;
  const bool unsaved = route == SweepRouting::Destination::kUnsavedFile;
  // A series header is also made when no series is held from an earlier sweep, so the sweep has
  // something to be appended to.
  const bool firstSweepOfSeries = newSeries_ || storeSeries_ == nullptr;
  const std::int32_t sampleWidth = context_.adda.GetADCSampleBytes();
  try {
    std::unique_ptr<QrSeries> series;
    if (firstSweepOfSeries) {
      series = std::make_unique<QrSeries>();
      series->CopyHeader(context_.seriesTemplate);
      series->NumberOfChannels = channels_;
      // Running out of memory in here is only alerted, and the series is still stored; in the
      // outer block it ends the series.
      try {
        series->stimulation = sequence_->Copy();
        // The copy, not the list's sequence, which the user-interface thread may be reading.
        series->stimulation->UpdateWaveDurations();
      } catch (const std::bad_alloc&) {
        host_.Alert("failed copy stim");
      }
      series->gapFree = 0;
      series->motorPositionUm = context_.frame.MotorPosition();
    }

    auto sweep = std::make_unique<Sweep>(sampleWidth, sweepStartTime_);
    sweep->sweepNumber = sweepIndex_ + 1;
    sweep->sweepNumberCopy = sweepIndex_ + 1;
    sweep->repetitions = averageCount_;
    sweep->leakFlag = leaksOn_ ? 1 : 0;
    sweep->numberOfPoints = points_;
    sweep->numberOfChannels = channels_;
    sweep->temperatureC = context_.frame.TemperatureReading();
    const std::int16_t* main = buffers.Recording().data();
    const std::int16_t* leak = buffers.LeakRecording().data();
    std::int64_t bytes = 0;
    for (int c = 0; c < channels_; ++c) {
      // Relies on the channel blocks left by FinishAverage: with 1000 points, channel 1 takes
      // samples 1000 to 1999.
      sweep->data[c].assign(main + c * points, main + (c + 1) * points);
      // 2 channels of 1000 points at 2 bytes count 4000 bytes, or 8000 with the leak data.
      bytes += static_cast<std::int64_t>(points) * sampleWidth;
      if (leaksOn_) {
        sweep->leakData[c].assign(leak + c * points, leak + (c + 1) * points);
        bytes += static_cast<std::int64_t>(points) * sampleWidth;
      }
    }
    context_.frame.FillSweepReadings(*sweep);

    // The lock of the lists is never held across a message, whose handler may take it.
    const bool createdCurrent = AppendToDataFile(context_, route, firstSweepOfSeries, sampleWidth, std::move(series),
                                                 storeSeries_, std::move(sweep));
    if (createdCurrent) state_.dataModified = true;
    if (firstSweepOfSeries && !unsaved) Send(kMsgRepaintTree);
    if (!unsaved && context_.dataByteCount != nullptr) *context_.dataByteCount += bytes;
    // Arms SaveAfterSeries; sweeps of the unsaved file neither count as bytes nor cause a save.
    if (!unsaved) storedSinceSave_ = true;
  } catch (const std::bad_alloc&) {
    Line("ERROR: could not allocate data");
    return false;
  }
  state_.dataModified = true;
  return true;
}

// Called when the last sweep of a group has ended, before its samples are added up. It only
// decides what follows and sets the wait; AdvanceCounters carries the decision out after the data
// are handled.
void AcquireThread::ScheduleNext() {
  Send(kMsgNewReadings);
  averageComplete_ = false;
  preparePending_ = true;
  drawPosition_.fill(0);
  // With 3 averages this becomes true at index 2.
  averageComplete_ = averageIndex_ + 1 >= averageCount_;

  // All averages of a sweep are recorded before the next sweep begins, so the sequence goes on
  // while either count has something left.
  if (sweepIndex_ + 1 < sequence_->numberOfSweeps || averageIndex_ + 1 < averageCount_) {
    StartIntervalWait(sequence_->sweepIntervalS);
    return;
  }

  sequenceDone_ = true;
  nextIsRepeat_ = false;
  // Repeats come before links. With 3 repeats the sequence runs at indices 0, 1 and 2, and only
  // then is the link followed.
  if (repeatIndex_ + 1 < sequence_->numberOfRepeats) {
    nextSequence_ = sequence_;
    nextIndex_ = sequenceIndex_;
    nextIsRepeat_ = true;
    StartIntervalWait(sequence_->repeatWaitS);
    return;
  }

  // A sequence linked to itself needs no search in the list, and it goes on until something else
  // ends the series, such as a stop or a break.
  if (sequence_->linkedSequence == sequence_->name) {
    nextSequence_ = sequence_;
    nextIndex_ = sequenceIndex_;
  } else {
    const auto link = sequence_->LinkedSequence(context_.stimulationList.get());
    nextSequence_ = link.sequence;
    nextIndex_ = link.index;
  }
  if (nextSequence_ != nullptr) {
    // Waits that are not positive count as 0. If the last group started at 100 s, a link wait of 2
    // s and an interval of 5 s put the next sweep at 107 s.
    const double linkWaitS = sequence_->linkWaitS > 0.0 ? sequence_->linkWaitS : 0.0;
    const double nextIntervalS = nextSequence_->sweepIntervalS > 0.0 ? nextSequence_->sweepIntervalS : 0.0;
    // Without any wait asked for, the next sequence simply follows; it is not late.
    if (linkWaitS > 0.0 || nextIntervalS > 0.0)
      StartWaitUntil(sweepStartS_ + linkWaitS + nextIntervalS, true, host_.MonotonicSeconds());
    else
      StartWait(0.0, false);
  } else {
    // Tells a link that leads nowhere from having no link. In both cases nextSequence_ is null,
    // and AdvanceCounters ends the series.
    if (sequence_->HasLinkedSequence()) Line("ERROR: Linked sequence not found. ");
    StartWait(0.0, false);
  }
}

// Moves the innermost counter that still has something to do, going by the flags left by
// ScheduleNext. The outermost case is tested first, because a finished sequence also has its
// average complete and a prepare pending.
void AcquireThread::AdvanceCounters() {
  if (averageComplete_) averageIndex_ = 0;
  if (preparePending_) leakIndex_ = 0;
  if (sequenceDone_) {
    SaveAfterSeries();
    if (nextSequence_ == nullptr) {
      EndSeries();
      return;
    }
    sequence_ = nextSequence_;
    sequenceIndex_ = nextIndex_;
    state_.sequenceToRun = nextSequence_;
    if (!sealTest_) context_.frame.SetCurrentSequenceIndex(nextIndex_);
    Send(kMsgSequenceRunning);
    // A repeat counts on, while a linked sequence starts its own count at 0.
    repeatIndex_ = nextIsRepeat_ ? repeatIndex_ + 1 : 0;
    sweepIndex_ = 0;
    averageIndex_ = 0;
    // A repeat is a new series too, with its own announcement, templates and stored header.
    templatesPending_ = seriesStartPending_ = newSeries_ = true;
    leakIndex_ = 0;
  } else if (averageComplete_) {
    if (++sweepIndex_ >= sequence_->numberOfSweeps) sweepIndex_ = 0;
    leakIndex_ = 0;
  } else if (preparePending_) {
    ++averageIndex_;
    leakIndex_ = 0;
  } else if (leakPhase_) {
    // Reached while the group is unfinished. With 3 leaks first, the index goes from 0 to 3, and
    // the phase then ends so that the test sweep is next.
    if (++leakIndex_ >= sequence_->numberOfLeaks) leakPhase_ = false;
  } else {
    // Only a test sweep whose leaks are still to come gets here.
    leakPhase_ = true;
    leakIndex_ = 0;
  }
}

// A second call does nothing. The requests and the running flag are cleared before the finished
// message, as a break left over would stop the next series and a set flag would keep it from
// starting.
void AcquireThread::EndSeries() {
  if (seriesEnded_) return;
  context_.adda.BreakStimAndSample();
  sweepRunning_ = false;
  state_.breakRequest = false;
  state_.stopRequest = false;
  state_.pulsedSeriesRunning = false;
  // Catches a series that ended early; if its sequence was already saved, the flag is clear and
  // nothing is sent.
  SaveAfterSeries();
  // Killed before the end message, whose handler may already start the next series with its own wait.
  host_.KillTimer(kPulsedWaitTimerId);
  seriesEnded_ = true;
  if (!state_.shuttingDown) {
    Send(kMsgRepaintTree);
    state_.printDataSize = !sealTest_;
    Send(kMsgAcquisitionFinished);
  }
}

// Once per series: when its sequence is done, or as it ends early, and only with sweeps stored in the current
// data file since (a seal test is no series, and nothing is stored without storing on).
void AcquireThread::SaveAfterSeries() {
  if (!storedSinceSave_ || sealTest_ || settings_->storeOnFile == 0 || settings_->updateDiskFileAfterEachSeries == 0)
    return;
  storedSinceSave_ = false;
  Send(kMsgSaveDataFile);
}

// Waits too short to time get a deadline of minus infinity, which lets MainLoop start the sweep
// without reading the clock. With checked set, the next pass reports such a wait as overtime;
// without it, the sweep simply follows.
void AcquireThread::StartWait(double seconds, bool checked) {
  if (seconds > kShortestTimedWaitS) {
    const double now = host_.MonotonicSeconds();
    StartWaitUntil(now + seconds, checked, now);
    return;
  }
  waitDeadlineS_ = -std::numeric_limits<double>::infinity();
  state_.waitElapsed = true;
  timedWait_ = checked;
  onTime_ = !checked;
  waitPending_ = true;
}

// The deadline is kept here on the monotonic clock, so the next sweep starts as close after it as the clock
// allows and never before; the wait timer on the user-interface thread only marks the wait there.
void AcquireThread::StartWaitUntil(double deadlineS, bool checked, double nowS) {
  if (deadlineS - nowS > kShortestTimedWaitS) {
    waitDeadlineS_ = deadlineS;
    StartWaitTimer(deadlineS - nowS);
    // onTime_ starts false and has to be earned by a pass that finds the wait still running.
    timedWait_ = true;
    onTime_ = false;
    waitPending_ = true;
  } else {
    StartWait(0.0, checked);
  }
}

bool AcquireThread::WaitOver(double nowS) {
  if (nowS < waitDeadlineS_) return false;
  // The exchange tells whether the timer has already marked the wait as over. Only if it has not
  // is there a timer to stop, and later calls during a hold leave it alone.
  if (!state_.waitElapsed.exchange(true)) host_.KillTimer(kPulsedWaitTimerId);
  return true;
}

// Sleeps one slice at most, so breaks and holds are noticed soon. At 10.000 s with a 10 ms slice,
// a deadline of 10.004 s shortens the sleep to 4 ms; a deadline already past, as during a hold,
// gives the full slice.
void AcquireThread::SleepWhileWaiting(double nowS, int sliceMs) {
  const double sliceEnd = nowS + sliceMs / 1000.0;
  host_.SleepUntil(waitDeadlineS_ > nowS && waitDeadlineS_ < sliceEnd ? waitDeadlineS_ : sliceEnd);
}

// A start-to-start interval from the start of the sweep (group) just recorded; none when it is not positive.
void AcquireThread::StartIntervalWait(double intervalS) {
  // Written as a negation so that a NaN interval also counts as none.
  if (!(intervalS > 0.0)) {
    StartWait(0.0, false);
    return;
  }
  const double now = host_.MonotonicSeconds();
  // Recording time is part of the interval: a group that started at 100 s and took 2 s leaves 3 s
  // of a 5 s interval.
  const double deadlineS = sweepStartS_ + intervalS;
  StartWaitUntil(deadlineS, true, now);
  if (deadlineS < now) Line("Overtime");
}

void AcquireThread::StartWaitTimer(double seconds) {
  // Cleared before the timer starts; done afterwards, it could wipe out the mark of a timer that
  // had already fired.
  state_.waitElapsed = false;
  double k = seconds / 4.2e6;
  if (k > 65500.0) {
    Line("wait longer than 4.3 Gsec");
    k = 65500.0;
  }
  long long ticks = static_cast<long long>(k) + 1;
  double periodMs = seconds / static_cast<double>(ticks) * 1000.0;
  // The host's timer period is an int of milliseconds: longer waits take more, shorter ticks.
  if (periodMs > INT_MAX) {
    // 3e6 s would need a period of 3e9 ms, more than an int holds, so it becomes 2 ticks of 1.5e9
    // ms.
    ticks = static_cast<long long>(std::ceil(seconds * 1000.0 / INT_MAX));
    periodMs = seconds / static_cast<double>(ticks) * 1000.0;
  }
  // The tick counter lives with the timer on the user-interface thread; the state and the host outlive it.
  auto counter = std::make_shared<long long>(0);
  AcquisitionState& state = state_;
  HostPort& host = host_;
  host_.StartTimer(kPulsedWaitTimerId, static_cast<int>(periodMs), [counter, ticks, &state, &host] {
    if (++*counter < ticks) return;
    host.KillTimer(kPulsedWaitTimerId);
    *counter = 0;
    state.waitElapsed = true;
  });
}
