/*
 * Drives an ITC interface for pulsed sweeps, gap-free recording, single readings and single output
 * writes, all through one device handle. Public calls hold the mutex through an Operation, whose
 * end hands the collected reports to the host after unlocking. Sweeps and recordings are started
 * by one call and then advanced by repeated progress calls, which move samples between the device
 * FIFOs and the caller's buffers. A single output write interrupts a recording: waiting points are
 * saved, the value is written, and the recording is restarted. During a sweep such writes are
 * refused.
 */
#include "hw/itc/ItcBackend.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include "base/HostPort.h"

namespace {

constexpr int kIdleSleeps = 11;
// Sweeps drop this many frames at their start, and a single reading leaves as many samples out of
// its mean.
constexpr int kFirstFramesDiscarded = 5;
constexpr int kSingleRunSamples = 5;
constexpr int kPreparedCopies = 15;
constexpr int kReadingSamples = 10;

// Clamps instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536.
std::int16_t Saturated(std::int32_t value) {
  return static_cast<std::int16_t>(std::clamp<std::int32_t>(value, std::numeric_limits<std::int16_t>::min(),
                                                            std::numeric_limits<std::int16_t>::max()));
}

}  // namespace

ItcBackend::Operation::Operation(ItcBackend& backend) : backend_(backend), lock_(backend.mutex_) {}

ItcBackend::Operation::~Operation() {
  std::vector<Report> reports;
  // The operation may have given up the lock on its way, as OpenDevice does, and reports_ may only
  // be touched under it.
  if (!lock_.owns_lock()) lock_.lock();
  reports.swap(backend_.reports_);
  // The host is called without the lock, so a box that stays open does not block other threads,
  // and a host that calls back in does not meet a mutex held here.
  lock_.unlock();
  HostPort& host = backend_.Host();
  for (const Report& report : reports) {
    switch (report.kind) {
      case Report::Kind::kAlert:
        host.Alert(report.text);
        break;
      case Report::Kind::kNumberBox:
        host.NumberBox(report.value, report.text);
        break;
      case Report::Kind::kLine:
        host.WriteLine(report.text);
        break;
    }
  }
}

ItcBackend::ItcBackend(HostPort& host, const ItcDeviceModel& model, std::string profileEntry,
                       std::string defaultLibrary)
    : VendorLibraryBackend(host, std::move(profileEntry), std::move(defaultLibrary)), model_(model), library_(model) {}

// ---------------------------------------------------------------- errors

void ItcBackend::SetError(const std::string& text) {
  // The text outlives the flag: operations clear errorFlag_ when they start, but lastError_ stays
  // until the next error replaces it.
  lastError_ = text;
  errorFlag_ = true;
}

std::string ItcBackend::LastErrorText() const {
  std::lock_guard lock(mutex_);
  return lastError_;
}

// Turns a library status into a bool and records the text of a failure. In the && chains below,
// the first failing call stops the rest, so its text is the one kept. Callers hold the lock.
bool ItcBackend::Succeeded(int status) {
  if (status == 0) return true;
  SetError(library_.StatusText(handle_, status));
  return false;
}

// ---------------------------------------------------------------- open and close

bool ItcBackend::OpenDevice(const DynamicLibrary& library) {
  Operation operation(*this);
  if (!library_.Bound() && !library_.Bind(library, Host())) {
    openFailure_ =
        "The interface library " + library.FileName() + " lacks a function the " + model_.Name() + " back-end calls.";
    // The lock is released before the library goes; the destructor of the operation takes it again
    // to collect the reports.
    operation.Held().unlock();
    ReleaseLibrary();
    return false;
  }
  return InitializeDevice();
}

std::string ItcBackend::OpenFailure() const {
  // A library that did not load is the earlier cause, so it is reported ahead of the device's own
  // failure.
  const std::string loading = VendorLibraryBackend::OpenFailure();
  if (!loading.empty()) return loading;
  std::lock_guard lock(mutex_);
  return initialized_ ? std::string() : openFailure_;
}

// Takes the device through handle, open, reserve and initialize. Each failure sets openFailure_
// and undoes the steps already done, so a later attempt starts afresh. An initialized device is
// left alone and answers true.
bool ItcBackend::InitializeDevice() {
  if (initialized_) return true;
  errorFlag_ = false;
  if (!library_.NewHandle(handle_)) {
    openFailure_ = "The " + model_.Name() + " library reports an unusable device structure size.";
    SetError(openFailure_);
    return false;
  }
  const std::string device = model_.Name();
  if (const int status = library_.Open(handle_); status != 0) {
    const std::string caption = "Error opening the " + device + ": " + library_.StatusText(handle_, status);
    NumberBox(status, caption);
    openFailure_ = caption + "; error code: " + std::to_string(status);
    SetError(caption);
    return false;
  }
  bool inUse = false;
  if (const int status = library_.Reserve(handle_, inUse); status != 0 || inUse) {
    openFailure_ = inUse ? device + " is occupied" : library_.StatusText(handle_, status);
    if (inUse) Alert(openFailure_);
    SetError(openFailure_);
    // The reservation was not obtained, so the device is closed without a release. After a failed
    // Initialize below, it is released as well.
    CloseDevice(false);
    return false;
  }
  if (const int status = library_.Initialize(handle_); status != 0) {
    const std::string caption = "Error initializing the " + device + ": " + library_.StatusText(handle_, status);
    NumberBox(status, caption);
    openFailure_ = caption + "; error code: " + std::to_string(status);
    SetError(caption);
    CloseDevice(true);
    return false;
  }
  scratch_.assign(model_.ScratchSamples(), 0);
  pending_.assign(model_.ScratchSamples(), 0);
  pendingSamples_ = 0;
  lastReadings_.fill(0);
  openFailure_.clear();
  // Must be set before StopDevice, which calls the library's Stop only on an initialized device.
  initialized_ = true;
  StopDevice();
  // A failure here is recorded as the last error but does not undo the opening.
  if (model_.IsItc18()) Succeeded(library_.SetRange(handle_, {0, 0, 0, 0, 0, 0, 0, 0}));
  return true;
}

void ItcBackend::CloseDevice(bool reserved) {
  // A reservation is given back while the handle is still open, hence before Close.
  if (reserved) library_.Release(handle_);
  library_.Close(handle_);
  handle_.clear();
}

void ItcBackend::Close() {
  {
    // The inner block ends the operation, and with it the lock, before the base class closes. The
    // function pointers are unbound inside it, so none is left pointing into the library
    // afterwards.
    Operation operation(*this);
    if (initialized_) {
      StopDevice();
      CloseDevice(true);
      scratch_.clear();
      scratch_.shrink_to_fit();
      pending_.clear();
      pending_.shrink_to_fit();
      pendingSamples_ = 0;
      initialized_ = false;
    }
    busy_ = false;
    library_.Unbind();
  }
  VendorLibraryBackend::Close();
}

bool ItcBackend::ReinitializeItc() {
  bool initialized = false;
  {
    Operation operation(*this);
    initialized = initialized_;
    if (initialized) {
      // A run must not go on as if the device still executed it.
      StopDevice();
      if (const int status = library_.Initialize(handle_); status != 0) {
        const std::string caption =
            "Error initializing the " + model_.Name() + ": " + library_.StatusText(handle_, status);
        NumberBox(status, caption);
        SetError(caption);
        return false;
      }
      if (model_.IsItc18()) Succeeded(library_.SetRange(handle_, {0, 0, 0, 0, 0, 0, 0, 0}));
      return true;
    }
  }
  // Reached only when the device was not initialized. The block above has released the lock by
  // now, so the opening can take it in its own Operation.
  return Open();
}

// ---------------------------------------------------------------- stop and wait for idle

void ItcBackend::StopDevice() {
  // The flags are reset even when the library's Stop fails, so the state here always becomes idle.
  // The saved points in pending_ are kept, which lets Write and DoSetDigIO stop a recording and
  // resume it without losing them.
  if (initialized_) Succeeded(library_.Stop(handle_));
  busy_ = false;
  overflowReported_ = false;
  gapFreeActive_ = false;
  pulsedActive_ = false;
}

void ItcBackend::Stop() {
  Operation operation(*this);
  StopDevice();
}

// Waits for busy_ to clear, for at most 11 sleeps of 1 ms, then records the timeout text. The lock
// is released during each sleep, because another thread needs it to finish its operation or stop
// the device. State read before the call may therefore have changed on return.
bool ItcBackend::WaitForIdle(Lock& lock, const std::string& timeoutText) {
  for (int sleeps = 0; busy_; ++sleeps) {
    if (sleeps == kIdleSleeps) {
      SetError(timeoutText);
      return false;
    }
    lock.unlock();
    Host().SleepMs(1);
    lock.lock();
  }
  return true;
}

// Polls until the device holds at least count samples. The lock stays held throughout, so other
// operations wait. The deadline is tested after the count, so samples that are already there
// succeed even with a limit of zero.
bool ItcBackend::WaitForInputSamples(int count, const std::string& timeoutText) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(sampleWaitLimitS_.load());
  for (;;) {
    int available = 0;
    if (!Succeeded(library_.ReadAvailable(handle_, available))) return false;
    if (available >= count) return true;
    if (std::chrono::steady_clock::now() > deadline) {
      SetError(timeoutText);
      return false;
    }
    std::this_thread::yield();
  }
}

// ---------------------------------------------------------------- pulsed sweeps

bool ItcBackend::StimAndSampleSeveralChannels(int channels, std::span<const std::int16_t> adcInputs, int dacOutput,
                                              int points, double sampleIntervalS, std::span<std::int16_t> output,
                                              std::span<const std::int16_t> stimulus,
                                              std::span<std::int16_t> /*scratch*/) {
  Operation operation(*this);
  // Arguments are checked before the device, so a bad channel count or interval is alerted even
  // when nothing is open, and a running sweep is not disturbed by it.
  if (channels > ItcDeviceModel::kMaximumChannels || channels < 1) {
    Alert(model_.TooManyChannelsAlert());
    return false;
  }
  const ItcDeviceModel::Ticks ticks = model_.TicksFor(sampleIntervalS, channels);
  if (ticks.alert != nullptr) {
    Alert(ticks.alert);
    return false;
  }
  if (!initialized_) return false;
  StopDevice();
  channels_ = channels;
  // Only views are kept: ScanProgress writes into output and reads from stimulus on later calls,
  // so both buffers must live until the sweep has ended or been stopped.
  output_ = output;
  stimulus_ = stimulus;
  points_ = std::max(points, 0);
  written_ = read_ = 0;
  framesDiscarded_ = false;
  errorFlag_ = false;
  gapFreeActive_ = false;
  pulsedActive_ = true;
  const std::vector<std::int32_t> list =
      model_.AcquisitionList(adcInputs.first(static_cast<std::size_t>(channels)), dacOutput);
  if (!WaitForIdle(operation.Held(), "Time-out in stim and sample")) {
    pulsedActive_ = false;
    return false;
  }
  busy_ = true;
  int free = 0;
  bool started = Succeeded(library_.InitializeAcquisition(handle_)) && Succeeded(library_.SetSequence(handle_, list)) &&
                 Succeeded(library_.WriteAvailable(handle_, free));
  if (started) {
    // The output FIFO is filled before the start, as far as it has room, so that the first frames
    // are ready when the device begins. TopUpOutput supplies the rest.
    written_ = std::min(FramesOf(free, channels_), points_);
    started = WriteFrames(0, written_) && Succeeded(library_.SetSamplingInterval(handle_, ticks.ticks)) &&
              Succeeded(library_.Start(handle_, true));
  }
  if (!started) {
    busy_ = false;
    pulsedActive_ = false;
  }
  return started;
}

// Writes count frames starting at template point first. A frame holds one sample per channel, the
// stimulus in the first and zeros in the others: with three channels, points 10 and 20 go out as
// 10 0 0 20 0 0.
bool ItcBackend::WriteFrames(int first, int count) {
  if (count <= 0) return true;
  const std::size_t frameSamples = static_cast<std::size_t>(channels_);
  // scratch_ must hold at least one frame, so that every pass of the loop moves done forward.
  const int framesPerChunk = static_cast<int>(scratch_.size() / frameSamples);
  const std::int16_t last = points_ > 0 ? stimulus_[static_cast<std::size_t>(points_ - 1)] : 0;
  for (int done = 0; done < count;) {
    const int chunk = std::min(count - done, framesPerChunk);
    std::fill_n(scratch_.begin(), static_cast<std::size_t>(chunk) * frameSamples, std::int16_t{0});
    for (int frame = 0; frame < chunk; ++frame) {
      // Points beyond the template repeat its last value; a template without points gives 0.
      const int point = first + done + frame;
      scratch_[static_cast<std::size_t>(frame) * frameSamples] =
          point < points_ ? stimulus_[static_cast<std::size_t>(point)] : last;
    }
    if (!Succeeded(library_.WriteFifo(handle_, chunk * channels_, scratch_.data()))) return false;
    done += chunk;
  }
  return true;
}

bool ItcBackend::TopUpOutput() {
  int free = 0;
  if (!Succeeded(library_.WriteAvailable(handle_, free))) return false;
  int frames = FramesOf(free, channels_);
  // Past the template, every free frame holds its last value, so the output stays there until the input side
  // has its last frame.
  if (written_ < points_) frames = std::min(frames, points_ - written_);
  if (!WriteFrames(written_, frames)) return false;
  // Capped at the template's length, since the holding frames are not counted. With 1000 points,
  // 900 written and room for 300 frames, 100 go out and written_ becomes 1000; later calls fill
  // all the room with the last value and leave it there.
  written_ = std::min(written_ + frames, points_);
  return true;
}

void ItcBackend::ClearUnreadPoints() {
  // With 300 of 1000 points read on two channels, samples 600 to 1999 are zeroed. The output
  // buffer must hold points_ * channels_ samples.
  std::fill(output_.begin() + static_cast<std::ptrdiff_t>(read_) * channels_,
            output_.begin() + static_cast<std::ptrdiff_t>(points_) * channels_, std::int16_t{0});
}

void ItcBackend::ReportEndedSweep(const std::string& reason) {
  Line("ERROR IN PULSED ACQUISITION: " + reason + " (sweep ended after " + std::to_string(read_) + " of " +
       std::to_string(points_) + " points)");
}

// Moves what the device has acquired into the output buffer and refills the stimulus. True means
// the sweep goes on; false means that it is complete, has failed or was not running. On completion
// pointsAvailable equals the full number of points, and errorFlag_ tells a failure apart.
bool ItcBackend::ScanProgress(std::int32_t& pointsAvailable) {
  Operation operation(*this);
  errorFlag_ = false;
  pointsAvailable = read_;
  if (!pulsedActive_) return false;
  // A device that fails a call ends the sweep; what was never read must not pass for samples, and the series,
  // which does not ask for errors, must not store the sweep unannounced.
  const auto failed = [this] {
    // Reported before StopDevice, because a failing Stop would replace lastError_ with its own
    // text.
    ReportEndedSweep(lastError_);
    ClearUnreadPoints();
    StopDevice();
    return false;
  };
  bool overflow = false;
  if (!Succeeded(library_.Overflow(handle_, overflow))) return failed();
  if (overflow) {
    // pulsedActive_ stays set after an overflow, so further calls come here again; the flag keeps
    // them from repeating the messages.
    if (!overflowReported_) {
      overflowReported_ = true;
      SetError("ERROR IN PULSED ACQUISITION: FIFO OVERFLOW");
      if (model_.IsItc18()) Alert("ERROR IN PULSED ACQUISITION: FIFO OVERFLOW");
      ReportEndedSweep("FIFO OVERFLOW");
      ClearUnreadPoints();
    }
    busy_ = false;
    return false;
  }
  int waiting = 0;
  if (!Succeeded(library_.ReadAvailable(handle_, waiting))) return failed();
  if (waiting == 0) return true;
  int frames = FramesOf(waiting, channels_);
  if (!framesDiscarded_) {
    // Waits for more than five frames, then throws five away through scratch_. With 12 frames
    // waiting, 7 are left for the output buffer.
    if (frames <= kFirstFramesDiscarded) return true;
    if (!Succeeded(library_.ReadFifo(handle_, kFirstFramesDiscarded * channels_, scratch_.data()))) return failed();
    framesDiscarded_ = true;
    frames -= kFirstFramesDiscarded;
  }
  // Never more than the buffer still has room for; surplus frames stay in the device.
  frames = std::min(frames, points_ - read_);
  if (frames > 0) {
    if (!Succeeded(library_.ReadFifo(handle_, frames * channels_,
                                     output_.data() + static_cast<std::size_t>(read_) * channels_)))
      return failed();
    read_ += frames;
  }
  pointsAvailable = read_;
  // The last point ends the sweep: the device is stopped here, and false tells the caller to stop
  // asking.
  if (read_ >= points_) {
    StopDevice();
    pointsAvailable = points_;
    return false;
  }
  // Five input frames were discarded, so the run lasts longer than the template, and the output
  // has to be fed beyond its end.
  if (!TopUpOutput()) return failed();
  return true;
}

// ---------------------------------------------------------------- gap-free recording

bool ItcBackend::GapFreeSeveralChannels(int channels, std::span<const std::int16_t> adcInputs, int /*bufferPoints*/,
                                        double sampleIntervalS) {
  Operation operation(*this);
  if (channels > ItcDeviceModel::kMaximumChannels || channels < 1) {
    Alert(model_.TooManyChannelsAlert());
    return false;
  }
  if (!initialized_) return false;
  // A new recording drops points saved from an earlier one. StartGapFreeRun leaves them alone,
  // since it also resumes a recording after a write.
  pendingSamples_ = 0;
  gapFreeFailureReported_ = false;
  gapFreeChannels_ = channels;
  // The settings are copied into members because a later Write or DoSetDigIO restarts the
  // recording from them, when the caller's span may be gone. adcInputs must hold at least channels
  // entries.
  gapFreeInputs_.assign(adcInputs.begin(), adcInputs.begin() + channels);
  gapFreeIntervalS_ = sampleIntervalS;
  return StartGapFreeRun(operation.Held());
}

// Starts or resumes a recording from the stored settings. gapFreeActive_ is set only after the
// device has started, so a failed resume leaves the recording ended and ScanGapFreeProgress
// delivers nothing more.
bool ItcBackend::StartGapFreeRun(Lock& lock) {
  errorFlag_ = false;
  const std::string timeout = "Time-out in " + model_.BackendName() + "::GapFreeSeveralChannels";
  if (!WaitForIdle(lock, timeout)) return false;
  StopDevice();
  const ItcDeviceModel::Ticks ticks = model_.TicksFor(gapFreeIntervalS_, gapFreeChannels_);
  if (ticks.alert != nullptr) {
    Alert(ticks.alert);
    return false;
  }
  if (!WaitForIdle(lock, timeout)) return false;
  busy_ = true;
  const bool started =
      Succeeded(library_.InitializeAcquisition(handle_)) &&
      Succeeded(library_.SetSequence(handle_, model_.AcquisitionList(gapFreeInputs_, ItcDeviceModel::kNoDac))) &&
      Succeeded(library_.SetSamplingInterval(handle_, ticks.ticks)) && Succeeded(library_.Start(handle_, false));
  if (!started) {
    busy_ = false;
    return false;
  }
  gapFreeActive_ = true;
  return true;
}

void ItcBackend::ScanGapFreeProgress(std::span<std::int16_t> destination, std::int32_t& pointsDelivered) {
  Operation operation(*this);
  pointsDelivered = 0;
  if (!gapFreeActive_) return;
  const std::size_t m = static_cast<std::size_t>(gapFreeChannels_);
  // Counted in whole points of one sample per channel; a remainder of the destination stays
  // unused.
  const std::size_t room = destination.size() / m;
  // The points kept while a write interrupted the recording come first, in order; what does not fit waits.
  const std::size_t pendingPoints = std::min(pendingSamples_ / m, room);
  std::copy_n(pending_.begin(), pendingPoints * m, destination.begin());
  // With 12 samples saved, two channels and room for 4 points, 8 samples are delivered and the
  // other 4 move to the front. Copying towards the front is allowed for overlapping ranges.
  std::copy(pending_.begin() + static_cast<std::ptrdiff_t>(pendingPoints * m),
            pending_.begin() + static_cast<std::ptrdiff_t>(pendingSamples_), pending_.begin());
  pendingSamples_ -= pendingPoints * m;
  std::size_t delivered = pendingPoints;
  // Set before the device is asked, so the early returns below still report the saved points
  // already copied.
  pointsDelivered = static_cast<std::int32_t>(delivered);
  bool overflow = false;
  if (!GapFreeSucceeded(library_.Overflow(handle_, overflow))) return;
  if (overflow) {
    if (!overflowReported_) {
      overflowReported_ = true;
      SetError("ERROR IN CONTINUOUS ACQUISITION: FIFO OVERFLOW");
      Alert("ERROR IN CONTINUOUS ACQUISITION: FIFO OVERFLOW");
    }
    return;
  }
  // Newer samples must not overtake saved ones, so the device is read only once the saved points
  // are all delivered.
  if (pendingSamples_ > 0) return;
  int waiting = 0;
  if (!GapFreeSucceeded(library_.ReadAvailable(handle_, waiting))) return;
  const std::size_t frames = std::min(static_cast<std::size_t>(FramesOf(waiting, gapFreeChannels_)), room - delivered);
  if (frames == 0) return;
  if (GapFreeSucceeded(library_.ReadFifo(handle_, static_cast<int>(frames * m), destination.data() + delivered * m)))
    delivered += frames;
  pointsDelivered = static_cast<std::int32_t>(delivered);
}

// The recording only raises a flag for the layer's errors; the first failing call of a recording is written out.
bool ItcBackend::GapFreeSucceeded(int status) {
  if (Succeeded(status)) return true;
  if (!gapFreeFailureReported_) {
    // Cleared only by GapFreeSeveralChannels, so a recording resumed after a write does not write
    // a second line.
    gapFreeFailureReported_ = true;
    Line("ERROR IN CONTINUOUS ACQUISITION: " + lastError_);
  }
  return false;
}

// Appends the points waiting in the device to pending_. Callers run it before StopDevice, so that
// what was acquired up to the interruption is kept. Only whole points are taken, which keeps the
// channels aligned, and only as many as still fit.
void ItcBackend::DrainIntoPending() {
  const std::size_t m = static_cast<std::size_t>(gapFreeChannels_);
  int waiting = 0;
  if (!Succeeded(library_.ReadAvailable(handle_, waiting)) || waiting <= 0) return;
  const std::size_t room = (pending_.size() - pendingSamples_) / m;
  const std::size_t frames = std::min(static_cast<std::size_t>(waiting) / m, room);
  if (frames == 0) return;
  if (Succeeded(library_.ReadFifo(handle_, static_cast<int>(frames * m), pending_.data() + pendingSamples_)))
    pendingSamples_ += frames * m;
}

// ---------------------------------------------------------------- single values

bool ItcBackend::RunSingleReading(int adcInput, std::int16_t& reading) {
  const std::string timeout = "Time-out in " + model_.BackendName() + "::read";
  bool ok = Succeeded(library_.InitializeAcquisition(handle_)) &&
            Succeeded(library_.SetSequence(handle_, {model_.SingleReading(adcInput)})) &&
            Succeeded(library_.SetSamplingInterval(handle_, model_.SingleValueTicks())) &&
            (!model_.IsItc18() || Succeeded(library_.InitializeAcquisition(handle_))) &&
            Succeeded(library_.Start(handle_, false)) && WaitForInputSamples(kReadingSamples, timeout);
  // Stop stands first in the expression so that it runs even after a failed step; the other way
  // round, && would skip it and leave the device running.
  ok = Succeeded(library_.Stop(handle_)) && ok;
  int waiting = 0;
  ok = ok && Succeeded(library_.ReadAvailable(handle_, waiting));
  // At least ten samples are waiting by now; all of them are fetched as far as scratch_ holds
  // them.
  const int count = std::clamp(waiting, 0, static_cast<int>(scratch_.size()));
  ok = ok && count >= kReadingSamples && Succeeded(library_.ReadFifo(handle_, count, scratch_.data()));
  if (!ok) return false;
  int sum = 0;
  // The mean of samples 5 to 9: 100, 101, 102, 103 and 104 sum to 510 and give 102. The integer
  // division rounds towards zero.
  for (int i = kFirstFramesDiscarded; i < kReadingSamples; ++i) sum += scratch_[static_cast<std::size_t>(i)];
  reading = static_cast<std::int16_t>(sum / (kReadingSamples - kFirstFramesDiscarded));
  return true;
}

std::int16_t ItcBackend::Read(int adcInput) {
  Operation operation(*this);
  // A recording is not interrupted for a reading. The 0 returned here, as after a failed reading,
  // cannot be told from a measured 0.
  if (!initialized_ || gapFreeActive_) return 0;
  // Inputs outside 0 to 7 share slot 0 of the remembered readings.
  const std::size_t slot = adcInput >= 0 && adcInput < 8 ? static_cast<std::size_t>(adcInput) : 0;
  // A reading would stop the sweep: while one runs, the last reading of the input stands in.
  if (pulsedActive_) return lastReadings_[slot];
  StopDevice();
  busy_ = true;
  std::int16_t reading = 0;
  if (RunSingleReading(adcInput, reading)) lastReadings_[slot] = reading;
  busy_ = false;
  return reading;
}

// Puts one value out by a short run of its own: a one-entry sequence, a few copies of the value in
// the FIFO, then a start. It waits until as many input samples have arrived as copies were
// written, and stops the device even when a step failed.
bool ItcBackend::RunSingleOutput(std::int32_t instruction, std::int16_t value, const std::string& timeoutText) {
  std::vector<std::int16_t> copies(kPreparedCopies, value);
  int free = 0;
  if (!Succeeded(library_.InitializeAcquisition(handle_)) || !Succeeded(library_.SetSequence(handle_, {instruction})) ||
      !Succeeded(library_.WriteAvailable(handle_, free)))
    return false;
  int count = kSingleRunSamples;
  // With room for only 3 samples, 3 copies are written and 3 samples awaited, after a number box
  // has shown the 3.
  if (free < kSingleRunSamples) {
    count = std::max(free, 0);
    NumberBox(free, "available less than 10");
  }
  bool ok = Succeeded(library_.WriteFifo(handle_, count, copies.data())) &&
            Succeeded(library_.SetSamplingInterval(handle_, model_.SingleValueTicks())) &&
            Succeeded(library_.Start(handle_, true)) && WaitForInputSamples(count, timeoutText);
  return Succeeded(library_.Stop(handle_)) && ok;
}

// Sets one analog output, saturated to 16 bits. The result speaks only of the write; whether an
// interrupted recording could be resumed does not enter it.
bool ItcBackend::Write(int dacOutput, std::int32_t value) {
  Operation operation(*this);
  if (!initialized_ || pulsedActive_) return false;
  // Remembered now, because StopDevice clears gapFreeActive_.
  const bool resume = gapFreeActive_;
  if (resume) DrainIntoPending();
  StopDevice();
  busy_ = true;
  const bool written = RunSingleOutput(model_.SingleDacWrite(dacOutput), Saturated(value),
                                       "Time-out in " + model_.BackendName() + "::write");
  busy_ = false;
  if (resume) StartGapFreeRun(operation.Held());
  return written;
}

bool ItcBackend::DoSetDigIO(std::uint16_t word) {
  Operation operation(*this);
  if (!initialized_ || pulsedActive_) return false;
  const std::string timeout = "time-out in " + model_.BackendName() + "::DoSetDigIO";
  const bool resume = gapFreeActive_;
  // A recording keeps busy_ set for as long as it runs, so waiting for idle would only time out;
  // it is drained and stopped instead.
  if (resume)
    DrainIntoPending();
  else if (!WaitForIdle(operation.Held(), timeout))
    return false;
  StopDevice();
  if (!WaitForIdle(operation.Held(), timeout)) return false;
  busy_ = true;
  const bool written = RunSingleOutput(model_.DigitalOutputInstruction(), static_cast<std::int16_t>(word), timeout);
  busy_ = false;
  // Unlike Write, this also answers false when the recording could not be resumed.
  if (resume) return StartGapFreeRun(operation.Held()) && written;
  return written;
}

bool ItcBackend::SetDigIOLow(int line, std::uint16_t outputWord) {
  if (line < 0 || line > 15) return false;
  return DoSetDigIO(static_cast<std::uint16_t>(outputWord & ~(1u << line)));
}

bool ItcBackend::SetDigIOHigh(int line, std::uint16_t outputWord) {
  if (line < 0 || line > 15) return false;
  return DoSetDigIO(static_cast<std::uint16_t>(outputWord | (1u << line)));
}
