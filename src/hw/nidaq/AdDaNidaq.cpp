/*
 * Runs sweeps, continuous recording and single readings or settings on one board through the
 * NI-DAQ calls bound in nidaq_. Opening binds the calls, identifies the board and adopts its
 * limits; until then the operations refuse or do nothing. A sweep arms the inputs into the
 * caller's buffer, then the waveform, and gives the trigger edge last, after which ScanProgress is
 * polled for the points that have come in. Gap-free recording fills gapFreeBuffer_, from which
 * ScanGapFreeProgress copies finished halves. Both kinds of run share channels_ and the board, so
 * each start first stops what is running. Failures leave a text and a flag behind for the caller
 * to collect.
 */
#include "hw/nidaq/AdDaNidaq.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "acq/AdDaInterface.h"
#include "base/HostPort.h"
#include "hw/nidaq/NidaqBoard.h"
#include "hw/nidaq/SampleClock.h"

namespace {

using i16 = std::int16_t;
using u32 = std::uint32_t;

constexpr i16 kOutput = 1;
constexpr i16 kInput = 0;
constexpr i16 kDefaultGain = -1;
// Select_Signal: the acquisition's start trigger is taken from PFI0, on its falling edge.
constexpr u32 kStartTriggerSignal = 27100;
constexpr u32 kPfi0 = 28100;
constexpr u32 kFallingEdge = 18100;
// Within a scan the inputs are converted 5 us apart: 100 ticks of the 20 MHz timebase.
constexpr i16 kConversionTimebase = -3;
constexpr std::uint16_t kConversionTicks = 100;
constexpr i16 kWaveformGroup = 1;
constexpr i16 kWaveformClear = 0;
constexpr i16 kWaveformStart = 1;
// DAQ_Monitor: the next block is not complete yet.
constexpr i16 kDataNotYetAvailable = -10802;
// A gap-free block holds at most this many seconds.
constexpr double kLongestBlockS = 0.1;
// Lower limit for a block that had to be shortened, applied when the sampling is slow.
constexpr int kShortenedBlockPoints = 10;
// Two halves of at least two points each, so that the newest-point index of a delivered half is never 0.
constexpr int kSmallestBlockPoints = 4;

// The port and line of digital line n: lines 8 and above are port 1.
struct PortLine {
  i16 port;
  i16 line;
};
PortLine PortLineOf(int n) { return n > 7 ? PortLine{1, static_cast<i16>(n - 8)} : PortLine{0, static_cast<i16>(n)}; }

// The points of a gap-free block: at most 0.1 s of sampling, an even number.
int GapFreeBlock(int bufferPoints, double periodS) {
  // With 8192 points at 30 us the buffer would span 0.25 s, so it is cut to 0.1 / 0.00003 = 3333
  // points and then to the even 3332. At 0.04 s per point only 2 points would fit, and the block
  // is raised to 10. A period of 0 never reaches the division, because its product is not above
  // the limit.
  int points = bufferPoints;
  if (points * periodS > kLongestBlockS) {
    // The bound of 1e9 keeps the quotient within the range of int before the cast.
    points = static_cast<int>(std::clamp(kLongestBlockS / periodS, 0.0, 1e9));
    points = std::max(points - points % 2, kShortenedBlockPoints);
  }
  // Also covers buffers that were not shortened: 3 points are rounded down to 2 and then raised to
  // 4, and so is a size of zero or less.
  return std::max(points - points % 2, kSmallestBlockPoints);
}

}  // namespace

bool AdDaNidaq::Register(AdDaInterface& adda, HostPort& host) {
  return adda.RegisterBackend(kKind, kCapabilities, std::make_unique<AdDaNidaq>(host));
}

// --- open, close

bool AdDaNidaq::Open() {
  // Opening an open board is a success and leaves a running acquisition alone.
  if (opened_) return true;
  return VendorLibraryBackend::Open();
}

bool AdDaNidaq::OpenDevice(const DynamicLibrary& library) {
  if (!nidaq_.Bind(library, Host())) {
    // The bound calls point into the library, so they are dropped before it is released; the
    // failure path below keeps the same order.
    nidaq_ = {};
    ReleaseLibrary();
    return false;
  }
  ClearError();
  // Starts out negative, so a call that fails without writing a code also counts as an invalid
  // device.
  i16 code = -1;
  nidaq_.Init_DA_Brds(kDevice, &code);
  deviceCode_ = code;
  if (code < 0) {
    RecordError("Device number not valid");
    productName_ = "invalid device";
    nidaq_ = {};
    ReleaseLibrary();
    return false;
  }
  // A board that is not in the table keeps the values held so far, at first the defaults of the
  // members.
  if (const NidaqBoard* board = NidaqBoard::Find(code)) {
    productName_ = board->productName;
    dacRange_ = board->dacRange;
    maximumRateHz_ = board->maximumRateHz;
    thinWaveform_ = board->thinWaveform;
  }
  nidaq_.DIG_Prt_Config(kDevice, 0, 0, kOutput);
  // Has to come before Stop, which does nothing while this is false.
  opened_ = true;
  Stop();
  return true;
}

void AdDaNidaq::Close() {
  // Cleared first, so that Library() no longer hands out the calls that are about to be dropped.
  opened_ = false;
  nidaq_ = {};
  VendorLibraryBackend::Close();
}

// --- errors

std::string AdDaNidaq::ErrorText() const {
  // Answers a copy made under the lock, so a later failure cannot change the text in the caller's
  // hands.
  std::lock_guard lock(errorMutex_);
  return errorText_;
}

void AdDaNidaq::RecordError(const std::string& text) {
  {
    std::lock_guard lock(errorMutex_);
    errorText_ = text;
  }
  // Raised only after the text is stored, so whoever sees the flag finds the text of this failure
  // or a newer one.
  errorFlag_ = true;
}

// Lowers the flag only; the text of the last failure stays readable.
void AdDaNidaq::ClearError() { errorFlag_ = false; }

// Any status other than 0 counts as failure, whatever its sign. Stop ignores the statuses of its
// own calls, so it neither replaces the recorded text nor comes back here.
bool AdDaNidaq::Succeeded(NidaqLibrary::Status status, const char* text) {
  if (status == 0) return true;
  RecordError(text);
  Stop();
  return false;
}

bool AdDaNidaq::SucceededOrAlert(NidaqLibrary::Status status, const char* text) {
  if (status == 0) return true;
  Host().Alert(text);
  return Succeeded(status, text);
}

// --- pulsed sweeps

bool AdDaNidaq::StimAndSampleSeveralChannels(int channels, std::span<const std::int16_t> adcInputs, int dacOutput,
                                             int points, double sampleIntervalS, std::span<std::int16_t> output,
                                             std::span<const std::int16_t> stimulus, std::span<std::int16_t> scratch) {
  if (!opened_ || channels < 1 || points < 1) return false;
  channels_ = channels;
  // The driver goes on filling this memory after the method has returned, so the caller must keep
  // it alive until the sweep ends. It needs room for points * channels samples.
  sweepOutput_ = output.first(static_cast<std::size_t>(points) * static_cast<std::size_t>(channels));
  sweepPoints_ = points;
  pointsRetrieved_ = 0;
  ClearError();
  Stop();
  if (!Succeeded(nidaq_.DIG_Out_Line(kDevice, 0, 0, 1), "Error in DIG_Out_Line") ||
      !Succeeded(nidaq_.Select_Signal(kDevice, kStartTriggerSignal, kPfi0, kFallingEdge),
                 "Error in 2nd Select_Signal") ||
      !Succeeded(nidaq_.DAQ_Config(kDevice, 1, 0), "Error in DAQ_Config") ||
      !Succeeded(nidaq_.DAQ_DB_Config(kDevice, 0), "Error in DAQ_DB_Config"))
    return false;
  const SampleClock clock = SampleClock::For(channels, sampleIntervalS);
  if (!ArmInputs(channels, adcInputs, points, clock.timebase, clock.count, output)) return false;

  // A board that cannot update its output that fast plays every f-th sample, f updates apart, so the waveform
  // keeps its timing with fewer samples.
  std::span<const std::int16_t> waveform = stimulus.first(static_cast<std::size_t>(points));
  u32 updateTicks = clock.count;
  // For example, 1000 ticks per sample give factor 4: out of 1000 points the samples 0, 4, 8 and
  // so on, 250 in all, are played 4000 ticks apart, which takes the same time. The scratch span
  // must hold the thinned samples.
  if (thinWaveform_ && clock.timebase == -3 && clock.count < kThinnedUpdateTicks) {
    const int factor = kThinnedUpdateTicks / clock.count;
    if (factor > 1) {
      // A sweep shorter than the factor still plays its first sample.
      const int thinned = std::max(points / factor, 1);
      for (int i = 0; i < thinned; ++i) scratch[i] = stimulus[static_cast<std::size_t>(i) * factor];
      waveform = scratch.first(static_cast<std::size_t>(thinned));
      updateTicks = static_cast<u32>(clock.count) * factor;
    }
  }
  i16 dac = static_cast<i16>(dacOutput);
  return Succeeded(nidaq_.WFM_Load(kDevice, 1, &dac, const_cast<i16*>(waveform.data()),
                                   static_cast<u32>(waveform.size()), 1, 0),
                   "Error in WFM_Load") &&
         Succeeded(nidaq_.WFM_Group_Control(kDevice, kWaveformGroup, kWaveformStart), "Error in WFM_Group_Control") &&
         Succeeded(nidaq_.WFM_ClockRate(kDevice, kWaveformGroup, 0, clock.timebase, updateTicks, 0),
                   "Error in WFM_ClockRate") &&
         Succeeded(nidaq_.DIG_Out_Line(kDevice, 0, 0, 0), "Error in 2nd DIG_Out_Line");
}

// One input is sampled with DAQ_Start, several with a scan that needs room for points * channels
// samples. The scan only uses the timebase and count of the clock, so the 0.0 passed along with
// them has no effect.
bool AdDaNidaq::ArmInputs(int channels, std::span<const std::int16_t> adcInputs, int points, std::int16_t timebase,
                          std::uint16_t count, std::span<std::int16_t> output) {
  if (channels == 1)
    return Succeeded(
        nidaq_.DAQ_Start(kDevice, adcInputs[0], kDefaultGain, output.data(), static_cast<u32>(points), timebase, count),
        "Error in DAQ_Start");
  return StartScan(channels, adcInputs, output.first(static_cast<std::size_t>(points) * channels),
                   SampleClock{timebase, count, 0.0});
}

// The buffer length is the total over all inputs, not per input, and adcInputs must hold at least
// channels entries. The conversions of one scan follow each other at 5 us, so with 4 inputs the
// last one is taken 15 us after the first.
bool AdDaNidaq::StartScan(int channels, std::span<const std::int16_t> adcInputs, std::span<std::int16_t> buffer,
                          const SampleClock& clock) {
  std::vector<i16> list(adcInputs.begin(), adcInputs.begin() + channels);
  std::vector<i16> gains(static_cast<std::size_t>(channels), kDefaultGain);
  return SucceededOrAlert(nidaq_.SCAN_Setup(kDevice, static_cast<i16>(channels), list.data(), gains.data()),
                          "Error in SCAN_Setup") &&
         SucceededOrAlert(nidaq_.SCAN_Start(kDevice, buffer.data(), static_cast<u32>(buffer.size()),
                                            kConversionTimebase, kConversionTicks, clock.timebase, clock.count),
                          "Error in SCAN_Start");
}

// True while the board is still acquiring. False means that the sweep is complete, has failed or
// that the board is closed; a failure also raises the error flag.
bool AdDaNidaq::ScanProgress(std::int32_t& pointsAvailable) {
  if (!opened_) return false;
  i16 stopped = 1;
  u32 retrieved = 0;
  if (!Succeeded(nidaq_.DAQ_Check(kDevice, &stopped, &retrieved), "Error in DAQ_Check")) {
    EndFailedSweep(pointsAvailable);
    return false;
  }
  // The driver counts samples of all inputs together: 3000 samples from 4 inputs are 750 points.
  // An unfinished scan is rounded away.
  pointsAvailable = static_cast<std::int32_t>(retrieved / static_cast<u32>(channels_));
  // Keeps the count from falling back or passing the end of the sweep, so it can serve as an index
  // into the buffer if a later check fails.
  pointsRetrieved_ = std::clamp(pointsAvailable, pointsRetrieved_, sweepPoints_);
  return stopped == 0;
}

// Runs after Succeeded has stopped the board, so the acquisition is cleared before the rest is
// zeroed. With 250 points of 4 inputs kept, zeroing starts at sample 1000.
void AdDaNidaq::EndFailedSweep(std::int32_t& pointsAvailable) {
  const std::size_t kept = static_cast<std::size_t>(pointsRetrieved_) * static_cast<std::size_t>(channels_);
  if (kept < sweepOutput_.size())
    std::fill(sweepOutput_.begin() + static_cast<std::ptrdiff_t>(kept), sweepOutput_.end(), i16{0});
  pointsAvailable = pointsRetrieved_;
  Host().WriteLine("ERROR IN PULSED ACQUISITION: " + ErrorText() + " (sweep ended after " +
                   std::to_string(pointsRetrieved_) + " of " + std::to_string(sweepPoints_) + " points)");
}

// Clears the acquisition first and the waveform second. The statuses are ignored, so it can be
// called when nothing is running.
void AdDaNidaq::Stop() {
  if (!opened_) return;
  nidaq_.DAQ_Clear(kDevice);
  nidaq_.WFM_Group_Control(kDevice, kWaveformGroup, kWaveformClear);
}

// --- gap-free

bool AdDaNidaq::GapFreeSeveralChannels(int channels, std::span<const std::int16_t> adcInputs, int bufferPoints,
                                       double sampleIntervalS) {
  if (!opened_ || channels < 1) return false;
  ClearError();
  Stop();
  if (!Succeeded(nidaq_.DAQ_Config(kDevice, 0, 0), "Error in DAQ_Config") ||
      !Succeeded(nidaq_.DAQ_DB_Config(kDevice, 1), "Error in DAQ_DB_Config"))
    return false;
  channels_ = channels;
  // Each run may report its first failure again.
  gapFreeFailureReported_ = false;
  gapFreeBlock_ = GapFreeBlock(bufferPoints, std::abs(sampleIntervalS));
  const std::size_t samples = static_cast<std::size_t>(channels) * gapFreeBlock_;
  // The buffer only grows. Growing can move it, which is possible here because Stop has already
  // ended any scan that was writing into it.
  if (gapFreeBuffer_.size() < samples) gapFreeBuffer_.resize(samples);
  // The scan gets exactly one block even if the buffer is larger, since half of this length is
  // what ScanGapFreeProgress asks for.
  return StartScan(channels, adcInputs, std::span<std::int16_t>(gapFreeBuffer_).first(samples),
                   SampleClock::For(channels, sampleIntervalS));
}

// Half a block at a time, as many halves as are complete and fit, so that a reader that polls less often than
// a half fills still keeps up.
void AdDaNidaq::ScanGapFreeProgress(std::span<std::int16_t> destination, std::int32_t& pointsDelivered) {
  pointsDelivered = 0;
  if (!opened_) return;
  const int half = gapFreeBlock_ / 2;
  const std::size_t halfSamples = static_cast<std::size_t>(half) * channels_;
  std::size_t used = 0;
  // With a block of 3332 points and 2 inputs, half a block is 3332 samples, so a destination of
  // 10000 takes up to three halves. One smaller than a half receives nothing.
  while (destination.size() - used >= halfSamples) {
    u32 newest = 0;
    i16 stopped = 0;
    // -1 asks for all the scanned inputs, and the 1 after it for consecutive blocks rather than
    // the most recent data.
    const i16 status =
        nidaq_.DAQ_Monitor(kDevice, -1, 1, static_cast<u32>(halfSamples), destination.data() + used, &newest, &stopped);
    // A half that is not complete is no failure: it leaves newest at 0 and ends the loop below. A
    // real failure is recorded without stopping the board, and the halves already copied stay
    // counted.
    if (status != 0 && status != kDataNotYetAvailable) {
      RecordError("Error in DAQ_Monitor");
      // The recording only raises a flag for it: the samples lost in this run are announced once.
      if (!gapFreeFailureReported_) Host().WriteLine("ERROR IN CONTINUOUS ACQUISITION: Error in DAQ_Monitor");
      gapFreeFailureReported_ = true;
      return;
    }
    if (newest == 0) return;
    pointsDelivered += half;
    used += halfSamples;
  }
}

// --- single values

std::int16_t AdDaNidaq::Read(int adcInput) {
  // A closed board reads as 0.
  if (!opened_) return 0;
  i16 reading = 0;
  nidaq_.AI_Read(kDevice, static_cast<i16>(adcInput), kDefaultGain, &reading);
  return reading;
}

bool AdDaNidaq::Write(int dacOutput, std::int32_t value) {
  // A failed write only answers false; it leaves the error flag and text alone.
  if (!opened_) return false;
  // Beyond 16 bits the value is held at the end of the range rather than wrapped to the other sign.
  const auto clamped = static_cast<i16>(std::clamp<std::int32_t>(value, INT16_MIN, INT16_MAX));
  return nidaq_.AO_Write(kDevice, static_cast<i16>(dacOutput), clamped) == 0;
}

// The driver sets each line by itself, so the word with the state of the other lines is not
// needed.
bool AdDaNidaq::SetDigIOLow(int line, std::uint16_t /*outputWord*/) { return SetDigitalLine(line, false); }

bool AdDaNidaq::SetDigIOHigh(int line, std::uint16_t /*outputWord*/) { return SetDigitalLine(line, true); }

bool AdDaNidaq::SetDigitalLine(int line, bool high) {
  if (!opened_) return false;
  const PortLine at = PortLineOf(line);
  // The direction is set on every call, because ReadDigitalInput may have turned the line into an
  // input. A failure is recorded but does not stop a running acquisition.
  if (nidaq_.DIG_Line_Config(kDevice, at.port, at.line, kOutput) != 0) {
    RecordError("Error in DIG_Line_Config");
    return false;
  }
  if (nidaq_.DIG_Out_Line(kDevice, at.port, at.line, high ? 1 : 0) != 0) {
    RecordError("Error in DIG_Out_Line");
    return false;
  }
  return true;
}

// Line 0 is the trigger output, so only lines 1..7 of port 0 are inputs.
void AdDaNidaq::ReadDigitalInput(std::array<std::int32_t, 64>& lines) {
  if (!opened_) return;
  for (i16 line = 1; line <= 7; ++line) {
    // Turns the line into an input even if it was last used as an output; SetDigitalLine turns it
    // back when needed.
    nidaq_.DIG_Line_Config(kDevice, 0, line, kInput);
    i16 state = 0;
    // A line that cannot be read keeps the value the caller had there, as do entry 0 and those
    // from 8 on.
    if (nidaq_.DIG_In_Line(kDevice, 0, line, &state) == 0) lines[line] = state != 0 ? 1 : 0;
  }
}
