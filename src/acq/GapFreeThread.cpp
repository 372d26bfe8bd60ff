/*
 * Records a continuous stream from the AD/DA interface on a worker thread and cuts it into chunks.
 * Record checks the settings and claims gapFreeRunning, StartSampling starts the device, and Loop
 * polls until something ends the run. Collect moves delivered points into the interleaved
 * recording buffer, and StoreChunk draws, analyses and files a finished chunk before the buffer is
 * refilled. fill_, available_ and copied_ follow the current chunk and go back to zero with it.
 * Once sampling has been attempted, the run finishes through EndGapFree, which releases the shared
 * flags.
 */
#include "acq/GapFreeThread.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

#include "acq/AcquisitionState.h"
#include "acq/AdDaInterface.h"
#include "acq/DataFileAppend.h"
#include "acq/GapFreeControl.h"
#include "acq/GaussianFilter.h"
#include "acq/InterfaceConversions.h"
#include "acq/PulsedSeriesFrame.h"
#include "base/NumberFormat.h"
#include "base/TimeStamp.h"
#include "base/WindowMessages.h"
#include "data/DataFile.h"
#include "data/GapFreeParams.h"
#include "data/QrSeries.h"
#include "data/Sweep.h"
#include "data/SweepJournal.h"
#include "data/SweepRouting.h"
#include "stim/QrStimulation.h"
#include "stim/WorkingBuffers.h"

namespace {

// A longer pause makes each delivery larger, and Collect complains when one exceeds a chunk.
constexpr int kPollPauseMs = 2;

// The protocol a gap-free series is stored with: the sample time and one segment at holding lasting the chunk.
std::unique_ptr<QrStimulation> GapFreeStimulation(double sampleTimeMs, double holdingMv, std::int32_t points) {
  auto stimulation = std::make_unique<QrStimulation>();
  stimulation->name = "Gap Free";
  stimulation->sampleIntervalMs = sampleTimeMs;
  stimulation->numberOfSweeps = 1;
  QrStimSegment* segment = stimulation->AppendSegment();
  segment->atHolding = 1;
  segment->voltageMv = holdingMv;
  // Points times sample time: 2000 points at 0.5 ms make a segment of 1000 ms.
  segment->durationMs = points * sampleTimeMs;
  return stimulation;
}

}  // namespace

GapFreeThread::GapFreeThread(const AcquisitionContext& context)
    : context_(context), host_(context.host), state_(context.state) {}

GapFreeThread::~GapFreeThread() { Join(); }

bool GapFreeThread::Start() {
  if (worker_.Start([this] { Record(); })) return true;
  // No worker will run to set this, so it is set here; otherwise RecordingEnded() would stay
  // false.
  recordingEnded_ = true;
  return false;
}

void GapFreeThread::Line(const std::string& text) {
  if (state_.shuttingDown) return;
  host_.WriteLine(text);
}

// During shutdown the user-interface thread may be waiting for this thread, so nothing is sent then.
void GapFreeThread::Send(int id) {
  if (state_.shuttingDown) return;
  host_.Send(id, 0);
}

// Samples are interleaved: point j of channel c is at j * channels_ + c.
std::span<std::int16_t> GapFreeThread::Chunk() const { return context_.buffers.Recording(); }

// Cut-off as a fraction of the sample rate, as the Gaussian filter expects: 1000 Hz at 0.1 ms per
// sample gives 0.1.
double GapFreeThread::FilterCutoff() const { return settings_->filterFrequencyHz * sampleTimeMs_ / 1000.0; }

bool GapFreeThread::Refused() {
  if (state_.pulsedSeriesRunning) {
    host_.Alert("another pulsed stimulation is running");
    return true;
  }
  bool idle = false;
  // Test and claim are one atomic step, so two starts cannot both get through. When Refused
  // returns false the flag stays set, and the caller must see that it is released.
  if (!state_.gapFreeRunning.compare_exchange_strong(idle, true)) {
    host_.Alert("another gap free stimulation is running");
    return true;
  }
  if (state_.ContinuousSealTestRunning()) {
    // The flag was claimed just above and has to be given back, or later starts would be refused.
    state_.gapFreeRunning = false;
    host_.Alert("another continuous seel test stimulation is running");
    return true;
  }
  return false;
}

void GapFreeThread::Record() {
  settings_ = context_.settings ? context_.settings() : nullptr;
  // The default settings are a member, so the pointer stays valid for the whole recording.
  if (settings_ == nullptr) settings_ = &defaultSettings_;
  if (Refused()) {
    recordingEnded_ = true;
    return;
  }
  // A leftover true would make DrawNew withhold its messages and DrawChunk wait.
  state_.drawingInProgress = false;
  // The upper limit also protects the fixed array of kMaxChannels inputs in StartSampling.
  channels_ = std::clamp(settings_->numberOfChannels, 1, kMaxChannels);
  holdingMv_ = context_.frame.HoldingPotentialMv();
  sampleTimeMs_ = settings_->gapFreeSampleTimeMs;
  const std::int64_t points = GapFreeControl::ChunkPoints(*settings_);
  // A negative count becomes 0 first, because converting it to size_t would wrap to a huge number.
  const std::size_t samples = static_cast<std::size_t>(std::max<std::int64_t>(points, 0)) * channels_;
  WorkingBuffers& buffers = context_.buffers;
  // The control has checked the parameters and grown the buffers; a start that bypassed it records nothing.
  if (points < 2 || points > GapFreeControl::kMaximumChunkSamples / channels_ || buffers.Recording().size() < samples ||
      buffers.LeakRecording().size() < samples || buffers.Display(0).size() < static_cast<std::size_t>(points)) {
    Line(GapFreeControl::kBadParameters);
    // EndGapFree is not reached from here, so the claim made in Refused is released by hand.
    state_.gapFreeRunning = false;
    recordingEnded_ = true;
    Send(kMsgAcquisitionFinished);
    return;
  }
  chunkPoints_ = static_cast<std::int32_t>(points);
  storing_ = settings_->storeOnFile != 0;
  for (int c = 0; c < channels_; ++c) state_.clearRequest[c] = false;
  chunkCount_ = 0;
  chunkLinePending_ = true;
  fill_ = 0;
  newSeries_ = true;
  state_.seriesTemplate = &context_.seriesTemplate;
  state_.pointsOfSweep = chunkPoints_;
  context_.frame.FillSeriesHeader(context_.seriesTemplate);
  const int active = settings_->activeChannel;
  // An active channel outside the recorded ones falls back to the scale of channel 0.
  activeChannelScale_ = context_.seriesTemplate.ScaleFactor[active >= 0 && active < channels_ ? active : 0];
  chunkStart_ = CurrentUtcTime();
  StartSampling();
  if (ending_) return;
  Loop();
}

void GapFreeThread::StartSampling() {
  std::array<std::int16_t, kMaxChannels> inputs{};
  for (int c = 0; c < channels_; ++c) inputs[c] = static_cast<std::int16_t>(settings_->channelDescriptors[c].adc);
  state_.ResetDrawingPositions();
  for (int c = 0; c < channels_; ++c) state_.clearRequest[c] = true;
  fill_ = available_ = copied_ = 0;
  chunkCount_ = 0;
  const bool started = context_.adda.GapFreeSeveralChannels(
      channels_, std::span<const std::int16_t>(inputs.data(), static_cast<std::size_t>(channels_)), chunkPoints_,
      sampleTimeMs_ / 1000.0);
  sampling_ = started;
  recordingStart_ = CurrentUtcTime();
  recordingStartS_ = host_.MonotonicSeconds();
  // The time passed is the start itself, so this event lands at position 0 and gives the holding
  // the recording began with.
  if (storing_) AppendEvent(GapFreeParams::kHoldingPotential, recordingStartS_, {});
  // The interface has said why (an alert or a line); waiting for a Break would only look like a recording.
  if (!started) EndGapFree();
}

void GapFreeThread::Loop() {
  while (!state_.breakRequest && !ending_) {
    if (chunkLinePending_) {
      WriteChunkLine();
      chunkLinePending_ = false;
    }
    std::string comment;
    // Reading and clearing in one step keeps a change that arrives during the handling for the
    // next pass. A typed comment waits while a holding change is served, as one pass handles one
    // of the two.
    if (state_.holdingChanged.exchange(false)) {
      HoldingChanged();
    } else if (state_.TakeComment(comment)) {
      CommentTyped(std::move(comment));
    }
    if (ending_) return;
    Collect();
    if (ending_) return;
    host_.SleepMs(kPollPauseMs);
    context_.frame.PollDigitalInputs();
  }
  EndGapFree();
}

// Closes the chunk under the old holding before the new one reaches the DAC. StoreChunk uses
// holdingMv_ for the label and the analysis, so the member may only be updated after it has
// returned.
void GapFreeThread::HoldingChanged() {
  Collect();
  if (ending_ || !StoreChunk(true)) return;
  available_ = 0;
  holdingMv_ = context_.frame.HoldingPotentialMv();
  WriteHoldingPotential(context_.adda, *settings_, holdingMv_);
  if (storing_) AppendEvent(GapFreeParams::kHoldingPotential, host_.MonotonicSeconds(), {});
}

void GapFreeThread::CommentTyped(std::string comment) {
  // The time is taken before Collect and StoreChunk, whose drawing and filing would otherwise push
  // the event to a later position.
  const double typedS = host_.MonotonicSeconds();
  Collect();
  if (ending_ || !StoreChunk(true)) return;
  // Set only now because StoreChunk clears the pending comment; the text therefore labels the
  // chunk that follows it.
  pendingComment_ = comment;
  available_ = 0;
  if (storing_) AppendEvent(GapFreeParams::kComment, typedS, comment);
}

void GapFreeThread::AppendEvent(std::int32_t kind, double atS, const std::string& comment) {
  auto event = std::make_unique<GapFreeParams>();
  event->kind = kind;
  event->position = static_cast<std::int32_t>(
      std::clamp(std::trunc((atS - recordingStartS_) * 1000.0 / sampleTimeMs_), 0.0, double{INT32_MAX}));
  event->comment = comment;
  event->holdingPotentialMv = kind == GapFreeParams::kHoldingPotential ? holdingMv_ : 0.0;
  const std::unique_lock<std::mutex> lock = LockDataFiles(context_);
  // Before the first chunk the events travel with the series; after it, the journal is told of each.
  if (storeSeries_ != nullptr && storedInCurrentFile_ && context_.journal != nullptr)
    context_.journal->EventStored(*event);
  ListAppend(storeSeries_ != nullptr ? storeSeries_->gapFreeEvents : events_, std::move(event));
}

// A delivery of more than a chunk is worked through chunk by chunk: the interface has handed over every point,
// so none is dropped, but the display has skipped what it could not show.
void GapFreeThread::Collect() {
  const std::span<std::int16_t> transfer = context_.buffers.LeakRecording();
  std::int32_t delivered = 0;
  // The span is cut to whole points across all channels: with 4 channels, 4098 samples become
  // 4096.
  context_.adda.ScanGapFreeProgress(transfer.first(transfer.size() / channels_ * channels_), delivered);
  // The fault is only noted here; EndGapFree reads the flag to decide whether the partial chunk is
  // kept.
  if (context_.adda.ErrorOccured()) state_.interfaceError = true;
  if (delivered <= 0) return;
  if (delivered > chunkPoints_) Line("ERROR:SAMPLING TO FAST!");
  const std::int16_t* source = transfer.data();
  std::int16_t* chunk = Chunk().data();
  std::int32_t remaining = delivered;
  while (remaining > 0) {
    // With chunks of 1000 points, 900 already filled and 250 delivered, the first pass takes 100
    // and stores the chunk. StoreChunk sets fill_ back to 0, and the second pass takes the other
    // 150.
    const std::int32_t take = std::min(remaining, chunkPoints_ - fill_);
    const std::size_t samples = static_cast<std::size_t>(take) * channels_;
    std::copy_n(source, samples, chunk + static_cast<std::size_t>(fill_) * channels_);
    source += samples;
    remaining -= take;
    fill_ += take;
    if (fill_ < chunkPoints_) break;
    available_ = chunkPoints_;
    if (!StoreChunk(false)) return;
    // Stop is looked at only after a full chunk has been stored; a chunk closed early by a holding
    // change or a comment does not end the recording.
    if (state_.stopRequest) {
      EndGapFree();
      return;
    }
  }
  available_ = fill_;
  DrawNew(true);
}

void GapFreeThread::WriteChunkLine() {
  // Announces the chunk about to be filled, hence the count plus one. With online analysis on,
  // AnalyseChunk writes the summary line later and only the missing storage is reported here.
  if (settings_->noOnlineAnalysis != 0) {
    std::string text = "sweep: " + std::to_string(chunkCount_ + 1) + "; " + FormatGeneral(holdingMv_, 6) + "mV; ";
    if (!storing_) {
      Send(kMsgNotStored);
      text += "   NOT STORED!";
    }
    Line(text);
  } else if (!storing_) {
    Send(kMsgNotStored);
    Line("   NOT STORED!");
  }
}

void GapFreeThread::DrawNew(bool filter) {
  // The copy is made even while a drawing is in progress; only the message is withheld, so later
  // messages cover the points.
  if (CopyNewPoints(filter) && available_ > 1 && !state_.drawingInProgress) Send(kMsgDrawNewPoints);
}

// The points that arrived since the last copy into the display buffers; with filtering only once there are
// enough of them for the filter. true when something was copied.
bool GapFreeThread::CopyNewPoints(bool filter) {
  if (available_ <= 0) {
    for (int c = 0; c < channels_; ++c) state_.lastAvailable[c] = 0;
    copied_ = 0;
    return false;
  }
  const std::int32_t fresh = available_ - copied_;
  if (fresh <= 0) return false;
  const bool filtering = filter && settings_->filterFrequencyHz > 0.0;
  const double fc = FilterCutoff();
  // At a cut-off of 0.1 the half-width is 5, so fewer than 5 fresh points wait for a later poll.
  // copied_ stays unchanged and they are counted again then.
  if (filtering && fresh < GaussianHalfWidth(fc)) return false;
  const std::int16_t* chunk = Chunk().data();
  const std::int32_t last = available_ - 1;
  for (int c = 0; c < channels_; ++c) {
    std::int16_t* display = context_.buffers.Display(c).data();
    const std::int16_t* source = chunk + c;
    for (std::int32_t j = copied_; j < available_; ++j) display[j] = source[static_cast<std::size_t>(j) * channels_];
    // Only the display copy is filtered, and only its fresh stretch; the recording buffer stays
    // raw for analysis and storage.
    if (filtering) FilterAroundMean(fc, display + copied_, fresh);
    state_.lastAvailable[c] = last;
  }
  copied_ = available_;
  return true;
}

// Unlike DrawNew, this waits for a drawing in progress so that the end of the chunk gets its
// message. Break or shutdown ends the wait, so it cannot hold up the end of the thread.
void GapFreeThread::DrawChunk() {
  for (int c = 0; c < channels_; ++c) state_.lastAvailable[c] = std::max(available_ - 1, 0);
  while (state_.drawingInProgress && !state_.breakRequest && !state_.shuttingDown) host_.SleepMs(1);
  Send(kMsgDrawNewPoints);
  if (settings_->dimmedOverlay != 0) Send(kMsgSweepEndedDimmed);
  state_.ResetDrawingPositions();
  // The next chunk fills the display buffers from their beginning again.
  copied_ = 0;
}

// The points available so far as one chunk: drawn, analysed and, when storing, added to the series as a sweep
// labelled with the pending comment. false when the recording has ended because it could not be stored.
bool GapFreeThread::StoreChunk(bool filterLast) {
  // Runs before the empty check because with no points it resets lastAvailable and copied_. Full
  // chunks pass false, so their last points are copied however few they are.
  CopyNewPoints(filterLast);
  if (available_ <= 0) {
    fill_ = 0;
    return true;
  }
  DrawChunk();
  // Raised before analysis and storage, which both depend on it: the first chunk is sweep number 1
  // in the file and sweep index 0 in the analysis.
  ++chunkCount_;
  chunkLinePending_ = true;
  if (settings_->noOnlineAnalysis == 0) AnalyseChunk();
  state_.ResetDrawingPositions();
  const bool stored = AddChunkToFile();
  // Cleared only after AddChunkToFile has used it for the label, so one comment marks one sweep.
  pendingComment_.clear();
  available_ = 0;
  fill_ = 0;
  chunkStart_ = CurrentUtcTime();
  // When EndGapFree itself is storing the last chunk, this call returns at once because ending_ is
  // already set.
  if (!stored) EndGapFree();
  return stored;
}

void GapFreeThread::AnalyseChunk() {
  SweepAnalysisRequest request;
  request.sweepStart = chunkStart_;
  request.gapFree = true;
  request.interleaved = true;
  request.points = available_;
  request.channels = channels_;
  request.samples = Chunk().data();
  request.activeChannelScale = activeChannelScale_;
  request.holdingMv = holdingMv_;
  request.sampleIntervalS = sampleTimeMs_ / 1000.0;
  request.sweepIndex = chunkCount_ - 1;
  request.temperature = context_.frame.TemperatureReading();
  const std::string summary = context_.frame.AnalyseSweep(request);
  if (!summary.empty()) Line(summary);
}

std::unique_ptr<QrSeries> GapFreeThread::MakeSeries() {
  auto series = std::make_unique<QrSeries>();
  series->CopyHeader(context_.seriesTemplate);
  series->NumberOfChannels = channels_;
  series->holdingPotentialMv = holdingMv_;
  series->averagingCount = 1;
  series->gapFree = 1;
  // Events gathered before the first stored chunk move into the series; AppendEvent later adds to
  // the series directly.
  series->gapFreeEvents = std::move(events_);
  series->motorPositionUm = context_.frame.MotorPosition();
  series->timeStamp = recordingStart_;
  // The protocol lasts as long as the opening chunk, which a holding change or comment may have
  // cut short.
  series->stimulation = GapFreeStimulation(sampleTimeMs_, holdingMv_, available_);
  return series;
}

bool GapFreeThread::AddChunkToFile() {
  SweepRouting::Destination route = SweepRouting::Destination::kNotStored;
  {
    // The lock covers only the choice of destination and is released before the sweep is built.
    const std::unique_lock<std::mutex> lock = LockDataFiles(context_);
    route = SweepRouting::Route(storing_, settings_->keepLastUnsavedSeries != 0, context_.currentFile.get());
  }
  // Not storing counts as success; returning false would make StoreChunk end the recording.
  if (route == SweepRouting::Destination::kNotStored) return true;
  const bool unsaved = route == SweepRouting::Destination::kUnsavedFile;
  const std::int32_t sampleWidth = context_.adda.GetADCSampleBytes();
  const std::size_t points = static_cast<std::size_t>(available_);
  try {
    const bool opening = newSeries_ || storeSeries_ == nullptr;
    std::unique_ptr<QrSeries> series = opening ? MakeSeries() : nullptr;
    auto sweep = std::make_unique<Sweep>(sampleWidth, chunkStart_);
    sweep->sweepNumber = chunkCount_;
    sweep->sweepNumberCopy = chunkCount_;
    sweep->repetitions = 1;
    sweep->leakFlag = 0;
    sweep->temperatureC = context_.frame.TemperatureReading();
    sweep->label = (pendingComment_.empty() ? std::string() : pendingComment_ + "; ") + FormatGeneral(holdingMv_, 5);
    sweep->numberOfPoints = available_;
    sweep->numberOfChannels = channels_;
    const std::int16_t* chunk = Chunk().data();
    for (int c = 0; c < channels_; ++c) {
      SampleBuffer& data = sweep->data[c];
      data.resize(points);
      // Separates the interleaved samples, so each channel gets its own contiguous buffer.
      for (std::size_t j = 0; j < points; ++j) data[j] = chunk[j * channels_ + c];
    }
    context_.frame.FillSweepReadings(*sweep);

    // The lock of the lists is never held across a message, whose handler may take it.
    const bool createdCurrent =
        AppendToDataFile(context_, route, newSeries_, sampleWidth, std::move(series), storeSeries_, std::move(sweep));
    newSeries_ = false;
    // AppendEvent reads this to decide whether the journal has to be told of later events.
    storedInCurrentFile_ = route == SweepRouting::Destination::kCurrentFile;
    if (createdCurrent) state_.dataModified = true;
    if (opening && !unsaved) Send(kMsgRepaintTree);
    // Sweeps in the unsaved file are not counted. 1000 points of 2 bytes on 4 channels add 8000.
    if (!unsaved && context_.dataByteCount != nullptr)
      *context_.dataByteCount += static_cast<std::int64_t>(points) * sampleWidth * channels_;
  } catch (const std::bad_alloc&) {
    Line("ERROR: could not allocate data in GapFreeThread");
    return false;
  }
  state_.dataModified = true;
  return true;
}

void GapFreeThread::EndGapFree() {
  if (ending_) return;
  // Set before anything else, since storing the last chunk below can call this method again.
  ending_ = true;
  // After a failed start sampling_ is false and there is no scan to stop.
  if (sampling_) context_.adda.StopGapFreeScan();
  sampling_ = false;
  state_.printDataSize = true;
  if (!state_.shuttingDown) {
    // What the interface reported as faulty is kept rather than thrown away with the partial chunk.
    if (state_.interfaceError) {
      available_ = fill_;
      StoreChunk(true);
    }
    if (storing_ && settings_->updateDiskFileAfterEachSeries != 0) Send(kMsgSaveDataFile);
  }
  // Released only after the scan has stopped and the last chunk is stored, because from here
  // another gap-free recording can claim the flag.
  state_.gapFreeRunning = false;
  state_.interfaceError = false;
  state_.stopRequest = false;
  state_.breakRequest = false;
  // Set before the final messages, so a handler that asks RecordingEnded() already gets true.
  recordingEnded_ = true;
  Send(kMsgRepaintTree);
  Send(kMsgAcquisitionFinished);
}
