/*
 * Routes each acquisition and digital-line call to the emulation or to the back-end registered for
 * the kind in use. Registration fills a table indexed by kind number, Initialize picks an entry
 * and opens it, and the calls after that look the entry up again through the atomic kind. A
 * forwarded call usually passes the same gates in turn: offline or not, refused by the kind's
 * record, capability present, then the back-end. Starting an acquisition stores the channel count
 * and clipping setting that the polls later use to bound and check the samples. The remembered
 * line states feed both the output word handed to back-ends and the digital inputs reported
 * offline.
 */
#include "acq/AdDaInterface.h"

#include <algorithm>
#include <cmath>

#include "base/HostPort.h"
#include "settings/SettingsRecord.h"

namespace {

constexpr const char* kDacBelowZero = "ERROR      ********       DAC channel <0  *******************   ERROR";
// Also written when the number equals the count, since outputs are numbered from 0: with 4
// outputs, 3 is the last one accepted.
constexpr const char* kDacAboveCount =
    "ERROR      ********       DAC channel > number of DACs *******************   ERROR";
// Shared by the pulsed sweep starts and the start of the continuous seal test.
constexpr const char* kSweepRefused =
    "ERROR: sweep not started: channel count, point count or buffer size out of range";
constexpr const char* kGapFreeRefused =
    "ERROR: gap-free sampling not started: channel count, buffer points or sample interval out of range";

constexpr std::int32_t kOfflineDigitalLines = 8;

// The kind's number doubles as its index in registrations_; slot 0 exists but is never filled.
int Index(InterfaceKind kind) { return static_cast<int>(kind); }

// Kind 0 is the layer's own; every other kind of the profile's numbers may be registered.
bool Registrable(InterfaceKind kind) { return Index(kind) > 0 && Index(kind) < kInterfaceKindCount; }

}  // namespace

// The clipping flag is held by reference, so its owner must outlive this object. This class only
// raises it and never clears it.
AdDaInterface::AdDaInterface(HostPort& host, std::atomic<bool>& clippingDetected)
    : host_(host), clippingDetected_(clippingDetected), emulation_(host) {}

AdDaInterface::~AdDaInterface() = default;

// Registering a kind again while it is not open replaces the record and destroys the earlier
// back-end, so pointers obtained from Backend for that kind must not be kept across the call.
bool AdDaInterface::RegisterBackend(InterfaceKind kind, const AdDaCapabilities& capabilities,
                                    std::unique_ptr<AdDaBackend> backend) {
  if (!Registrable(kind) || !backend) return false;
  // Replacing the open kind would destroy the back-end that running calls are using.
  if (initialized_.load() && kind_.load() == kind) return false;
  registrations_[Index(kind)] = {capabilities, std::move(backend)};
  return true;
}

// The result is not owned by the caller. The range test comes before the indexing, so a kind
// number outside the table gives null.
AdDaBackend* AdDaInterface::Backend(InterfaceKind kind) const {
  return Registrable(kind) ? registrations_[Index(kind)].backend.get() : nullptr;
}

const AdDaCapabilities* AdDaInterface::Capabilities(InterfaceKind kind) const {
  return Backend(kind) ? &registrations_[Index(kind)].capabilities : nullptr;
}

// Looks at the kind only, not at the initialised flag: a kind kept after a failed opening, or
// after Close, still reports its capabilities.
bool AdDaInterface::Provides(AdDaCapability capability) const {
  const Registration* registration = Current();
  return registration && registration->capabilities.Has(capability);
}

void AdDaInterface::SetSettingsSource(SettingsSource source) { settingsSource_ = std::move(source); }

// True in two cases: the offline kind was chosen, or nothing is open. In the second, kind_ may
// still name a registered kind, so this is not the same test as comparing kind_ with Offline.
bool AdDaInterface::Offline() const { return !initialized_.load() || kind_.load() == InterfaceKind::Offline; }

const AdDaInterface::Registration* AdDaInterface::Current() const {
  const InterfaceKind kind = kind_.load();
  return Backend(kind) ? &registrations_[Index(kind)] : nullptr;
}

AdDaBackend* AdDaInterface::CurrentBackend() const { return Backend(kind_.load()); }

// Has a visible effect, the alert, so call it once per operation and only when the operation is
// really wanted. Without a registration, as for the offline kind, nothing is refused.
bool AdDaInterface::Refused(AdDaOperation operation) {
  const Registration* registration = Current();
  const char* alert = registration ? registration->capabilities.refusals.Alert(operation) : nullptr;
  if (!alert) return false;
  host_.Alert(alert);
  return true;
}

// ---------------------------------------------------------------- life cycle

bool AdDaInterface::Initialize(int kind) {
  // The requested kind is not compared with the open one. Close clears this flag, so a call after
  // Close opens anew.
  if (initialized_.load()) return true;
  if (kind < 0 || kind >= kInterfaceKindCount) return false;
  // With a count of zero SetDigitalLine rejects every line until an opening has succeeded.
  digitalLineCount_ = 0;
  const auto chosen = static_cast<InterfaceKind>(kind);
  if (chosen == InterfaceKind::Offline) {
    kind_ = InterfaceKind::Offline;
    digitalLineCount_ = kOfflineDigitalLines;
    adcSampleBytes_ = 2;
    dacSampleBytes_ = 2;
    // Set last, so that a thread that sees the flag also sees the kind, line count and sample
    // widths that go with it.
    initialized_ = true;
    return true;
  }
  // The index is valid here: the range was checked above and kind 0 has already returned.
  const Registration& registration = registrations_[kind];
  if (!registration.backend) return false;
  return InitializeRegisteredKind(chosen, registration);
}

bool AdDaInterface::InitializeRegisteredKind(InterfaceKind kind, const Registration& registration) {
  const AdDaCapabilities& capabilities = registration.capabilities;
  AdDaBackend& backend = *registration.backend;
  // Stored before the opening, so a kind that fails to open normally stays selected and its record
  // keeps answering the kinds table. Offline() remains true meanwhile because the initialised flag
  // is not yet set.
  kind_ = kind;
  if (capabilities.adcSampleBytes) adcSampleBytes_ = *capabilities.adcSampleBytes;
  if (capabilities.dacSampleBytes) dacSampleBytes_ = *capabilities.dacSampleBytes;
  // After a failure the fixed sample widths stay stored, even if the kind falls back to offline,
  // and the line count stays 0.
  if (!backend.Open()) {
    if (capabilities.offlineWhenNotOpened) kind_ = InterfaceKind::Offline;
    return false;
  }
  // lineStates_ has 64 entries, so a record asking for 80 lines gets 64 and a negative number
  // gives none.
  const int lines = std::clamp(capabilities.digitalOutputLines, 0, kDigitalLineStates);
  digitalLineCount_ = lines;
  for (int line = 0; line < lines; ++line)
    if (backend.SetDigIOLow(line, DigitalOutputWord())) lineStates_[line] = 0;
  if (!capabilities.adcSampleBytes) adcSampleBytes_ = backend.GetADCSampleBytes();
  if (!capabilities.dacSampleBytes) dacSampleBytes_ = backend.GetDACSampleBytes();
  initialized_ = true;
  return true;
}

// The back-end is closed while the flag is still set. kind_ is left alone, so the kinds table goes
// on answering for the closed kind, while acquisition calls fall back to emulation.
void AdDaInterface::Close() {
  if (!initialized_.load()) return;
  if (AdDaBackend* backend = CurrentBackend()) backend->Close();
  initialized_ = false;
}

// False only when nothing is initialised; the offline kind counts as a success and has a name of
// its own.
bool AdDaInterface::GetDeviceName(std::string& name) {
  if (!initialized_.load()) {
    name = "unknown";
    return false;
  }
  const Registration* registration = Current();
  if (!registration)
    name = "offline";
  else if (registration->capabilities.deviceName)
    name = registration->capabilities.deviceName;
  else
    name = registration->backend->GetDeviceName();
  return true;
}

// Does not require a successful opening, so a kind kept after a failed one can still be asked for
// its error. A refused query counts as an error and shows the alert on each call.
bool AdDaInterface::ErrorOccured() {
  AdDaBackend* backend = CurrentBackend();
  if (!backend) return false;
  if (Refused(AdDaOperation::ErrorOccured)) return true;
  return backend->ErrorOccured();
}

void AdDaInterface::ReinitializeItc() {
  // The refusal comes first, so its alert appears even for a kind that lacks the capability; a
  // missing capability alone is silent.
  if (Refused(AdDaOperation::ReinitializeItc) || !Provides(AdDaCapability::Reinitialisation)) return;
  if (AdDaBackend* backend = CurrentBackend()) backend->ReinitializeItc();
}

// ---------------------------------------------------------------- kinds table
// The offline kind, and a refused query whose constant the record leaves to the back-end, answer the
// offline values.

template <class Value>
Value AdDaInterface::KindsTableValue(AdDaOperation operation, std::optional<Value> AdDaCapabilities::*constant,
                                     Value (AdDaBackend::*ask)(), Value offline) {
  const Registration* registration = Current();
  if (!registration) return offline;
  // The member pointers let one body serve integer and floating-point constants: constant selects
  // the record's field and ask the back-end method that replaces it when the field is empty.
  const std::optional<Value>& fixed = registration->capabilities.*constant;
  // A refused query shows its alert even when the record fixes the value. With adcRange fixed at
  // 2048 it then answers 2048; with the field empty it answers the offline 32768 and the back-end
  // is not asked.
  if (Refused(operation)) return fixed.value_or(offline);
  // unique_ptr has no operator for member pointers, hence the raw pointer.
  return fixed ? *fixed : (registration->backend.get()->*ask)();
}

std::int32_t AdDaInterface::GetADCRange() {
  return KindsTableValue(AdDaOperation::GetADCRange, &AdDaCapabilities::adcRange, &AdDaBackend::GetADCRange,
                         std::int32_t{32768});
}

std::int32_t AdDaInterface::GetDACRange() {
  return KindsTableValue(AdDaOperation::GetDACRange, &AdDaCapabilities::dacRange, &AdDaBackend::GetDACRange,
                         std::int32_t{32768});
}

double AdDaInterface::GetADCVoltageRange() {
  return KindsTableValue(AdDaOperation::GetADCVoltageRange, &AdDaCapabilities::adcVolts,
                         &AdDaBackend::GetADCVoltageRange, 10.0);
}

double AdDaInterface::GetDAVoltageCRange() {
  return KindsTableValue(AdDaOperation::GetDAVoltageCRange, &AdDaCapabilities::dacVolts,
                         &AdDaBackend::GetDAVoltageCRange, 10.0);
}

double AdDaInterface::GetMinimumSampleIntervalInMilliseconds() {
  return KindsTableValue(AdDaOperation::GetMinimumSampleIntervalInMilliseconds,
                         &AdDaCapabilities::minimumSampleIntervalMs,
                         &AdDaBackend::GetMinimumSampleIntervalInMilliseconds, 0.001);
}

// The offline count also bounds DacOutputValid: offline, output 9999 is accepted and 10000 is not.
std::int32_t AdDaInterface::NDac() {
  return KindsTableValue(AdDaOperation::NDac, &AdDaCapabilities::dacCount, &AdDaBackend::NDac, std::int32_t{10000});
}

// ---------------------------------------------------------------- single values

std::int16_t AdDaInterface::read(int adcInput) {
  // Emulates a reading even before Initialize, whereas write fails then.
  if (Offline()) return static_cast<std::int16_t>(host_.Random());
  if (Refused(AdDaOperation::Read)) return 0;
  AdDaBackend* backend = CurrentBackend();
  return backend ? backend->Read(adcInput) : 0;
}

std::int16_t AdDaInterface::ReadWithClippingCheck(int adcInput, bool noClippingCheck) {
  const std::int16_t reading = read(adcInput);
  // The caller's argument decides here; the copied setting in clippingCheck_ is not consulted.
  if (!noClippingCheck && reading == -32767) clippingDetected_ = true;
  return reading;
}

// Writes the message itself, so callers just return false. A negative number is rejected before
// NDac, which may ask the back-end or show a refusal alert.
bool AdDaInterface::DacOutputValid(int dacOutput) {
  if (dacOutput < 0) {
    host_.WriteLine(kDacBelowZero);
    return false;
  }
  if (dacOutput >= NDac()) {
    host_.WriteLine(kDacAboveCount);
    return false;
  }
  return true;
}

bool AdDaInterface::write(int dacOutput, std::int32_t value) {
  if (!initialized_.load() || !DacOutputValid(dacOutput)) return false;
  // The output number has been checked by now, so a bad one fails offline just as it does with a
  // device.
  if (kind_.load() == InterfaceKind::Offline) return true;
  if (Refused(AdDaOperation::Write)) return false;
  AdDaBackend* backend = CurrentBackend();
  return backend && backend->Write(dacOutput, value);
}

bool AdDaInterface::write32(int dacOutput, std::int32_t value) {
  if (!initialized_.load() || !DacOutputValid(dacOutput)) return false;
  if (kind_.load() == InterfaceKind::Offline) return true;
  if (Refused(AdDaOperation::Write)) return false;
  // Tested after the refusal, so a kind that refuses writes shows its own alert and not this one
  // as well.
  if (!Provides(AdDaCapability::ThirtyTwoBitDac)) {
    host_.Alert("ERROR IN write;");
    return false;
  }
  AdDaBackend* backend = CurrentBackend();
  return backend && backend->Write32(dacOutput, value);
}

// ---------------------------------------------------------------- pulsed sweeps

void AdDaInterface::CopyClippingCheckFromSettings() {
  // Copied once per start, so the polls of one acquisition use one value and a change in the
  // settings takes effect at the next start. Without settings the check is on.
  const SettingsRecord* settings = settingsSource_ ? settingsSource_() : nullptr;
  clippingCheck_ = !settings || settings->noClippingCheck == 0;
}

bool AdDaInterface::PrepareSweep(int channels, std::span<const std::int16_t> adcInputs, int dacOutput, int points,
                                 std::span<std::int16_t> output, std::size_t stimulusSize) {
  // A refused start must not leave the polls reporting the previous sweep into buffers that may have moved.
  sweepPoints_ = 0;
  sweepOutput_ = {};
  pointsChecked_ = 0;
  emulation_.ClearSweep();
  CopyClippingCheckFromSettings();
  // Kinds that check the output themselves are not asked for NDac here.
  if (!Provides(AdDaCapability::ChecksDacOutputItself) && !DacOutputValid(dacOutput)) return false;
  // Testing channels first keeps the divisions below from dividing by zero, and dividing the size
  // avoids a product that could overflow. With 3 channels and 1000 points, 2999 samples give 999
  // and are refused, 3000 are enough. Zero points is accepted.
  const bool valid = channels >= 1 && points >= 0 && adcInputs.size() >= static_cast<std::size_t>(channels) &&
                     output.size() / static_cast<std::size_t>(channels) >= static_cast<std::size_t>(points) &&
                     stimulusSize >= static_cast<std::size_t>(points);
  if (!valid) {
    host_.WriteLine(kSweepRefused);
    return false;
  }
  sweepChannels_ = channels;
  sweepPoints_ = points;
  // Only a view is kept: the caller's buffer must stay in place for as long as
  // ScanProgressWithClippingCheck is polled.
  sweepOutput_ = output;
  pointsChecked_ = 0;
  return true;
}

bool AdDaInterface::StimAndSampleSeveralChannels(int channels, std::span<const std::int16_t> adcInputs, int dacOutput,
                                                 int points, double sampleIntervalS, std::span<std::int16_t> output,
                                                 std::span<const std::int16_t> stimulus,
                                                 std::span<std::int16_t> scratch) {
  // Taking the smaller size makes one comparison cover both buffers. The bookkeeping is complete
  // before the sweep starts, so the first poll can rely on it.
  if (!PrepareSweep(channels, adcInputs, dacOutput, points, output, std::min(stimulus.size(), scratch.size())))
    return false;
  if (Offline()) {
    emulation_.StartSweep(channels, points, sampleIntervalS, output, stimulus);
    return true;
  }
  if (Refused(AdDaOperation::StimAndSampleSeveralChannels)) return false;
  AdDaBackend* backend = CurrentBackend();
  return backend && backend->StimAndSampleSeveralChannels(channels, adcInputs, dacOutput, points, sampleIntervalS,
                                                          output, stimulus, scratch);
}

bool AdDaInterface::StimAndSampleSeveralChannels(int channels, std::span<const std::int16_t> adcInputs, int dacOutput,
                                                 int points, double sampleIntervalS, std::span<std::int16_t> output,
                                                 std::span<const std::int32_t> stimulus,
                                                 std::span<std::int32_t> scratch) {
  if (!PrepareSweep(channels, adcInputs, dacOutput, points, output, std::min(stimulus.size(), scratch.size())))
    return false;
  // Not initialised, the layer emulates as for every other sweep, so that the polls that follow report this
  // sweep and not a stale one.
  if (Offline()) {
    emulation_.StartSweep(channels, points, sampleIntervalS, output, stimulus);
    return true;
  }
  if (Refused(AdDaOperation::StimAndSampleSeveralChannels)) return false;
  // Comes after the offline branch, so the emulation takes a 32-bit stimulus without any
  // capability.
  if (!Provides(AdDaCapability::ThirtyTwoBitDac)) {
    host_.Alert("ERROR IN StimAndSampleSeveralChannels;");
    return false;
  }
  AdDaBackend* backend = CurrentBackend();
  return backend && backend->StimAndSampleSeveralChannels32(channels, adcInputs, dacOutput, points, sampleIntervalS,
                                                            output, stimulus, scratch);
}

// A refused poll, or one without a back-end, leaves pointsAvailable as the caller set it.
bool AdDaInterface::ScanProgress(std::int32_t& pointsAvailable) {
  if (Offline()) return emulation_.ScanProgress(pointsAvailable);
  if (Refused(AdDaOperation::ScanProgress)) return false;
  AdDaBackend* backend = CurrentBackend();
  return backend && backend->ScanProgress(pointsAvailable);
}

bool AdDaInterface::ScanProgressWithClippingCheck(std::int32_t& pointsAvailable) {
  const bool running = ScanProgress(pointsAvailable);
  // Only this copy is limited to the sweep's buffer; the caller still gets the reported number.
  // For a sweep of 1000 points a report of 1200 is checked up to 1000.
  const std::int32_t available = std::clamp<std::int32_t>(pointsAvailable, 0, sweepPoints_);
  if (available > pointsChecked_) {
    // Points become samples by multiplying by the channel count, in 64 bits. With 2 channels, 300
    // points checked and 450 available, the check starts at sample 600 and covers 300 samples.
    if (clippingCheck_.load())
      CheckClipping(sweepOutput_.data() + std::int64_t{pointsChecked_} * sweepChannels_,
                    std::int64_t{available - pointsChecked_} * sweepChannels_);
    // Moves forward only, so no point is checked twice and a poll without new points costs
    // nothing.
    pointsChecked_ = available;
  }
  return running;
}

void AdDaInterface::BreakStimAndSample() {
  if (Offline()) return;
  if (Refused(AdDaOperation::BreakStimAndSample)) return;
  // Sweeps, gap-free sampling and the seal test all end through the same Stop, which relies on at
  // most one acquisition running at a time.
  if (AdDaBackend* backend = CurrentBackend()) backend->Stop();
}

// Either end of the 16-bit range counts, -32768 included. The first hit ends the scan because the
// flag can only be raised. A count of 0 reads nothing, so an empty buffer is allowed.
void AdDaInterface::CheckClipping(const std::int16_t* samples, std::int64_t count) {
  for (std::int64_t i = 0; i < count; ++i) {
    if (samples[i] >= 32767 || samples[i] <= -32767) {
      clippingDetected_ = true;
      return;
    }
  }
}

// ---------------------------------------------------------------- gap-free sampling

bool AdDaInterface::GapFreeSeveralChannels(int channels, std::span<const std::int16_t> adcInputs, int bufferPoints,
                                           double sampleIntervalS) {
  CopyClippingCheckFromSettings();
  // The isfinite test is needed for NaN, which the comparison with 0.0 alone would let through.
  if (channels < 1 || adcInputs.size() < static_cast<std::size_t>(channels) || bufferPoints < 1 ||
      !std::isfinite(sampleIntervalS) || sampleIntervalS <= 0.0) {
    host_.WriteLine(kGapFreeRefused);
    return false;
  }
  // ScanGapFreeProgress divides by this. It begins at 1 and only counts of at least 1 are stored,
  // so the divisor is never zero.
  gapFreeChannels_ = channels;
  if (Offline()) return emulation_.StartGapFree(channels, bufferPoints, sampleIntervalS);
  // A missing capability fails without an alert, unlike the seal test.
  if (Refused(AdDaOperation::GapFreeSeveralChannels) || !Provides(AdDaCapability::GapFree)) return false;
  AdDaBackend* backend = CurrentBackend();
  return backend && backend->GapFreeSeveralChannels(channels, adcInputs, bufferPoints, sampleIntervalS);
}

void AdDaInterface::ScanGapFreeProgress(std::span<std::int16_t> destination, std::int32_t& pointsDelivered) {
  // Set first, so every path that delivers nothing reports 0.
  pointsDelivered = 0;
  if (Offline()) {
    emulation_.ScanGapFreeProgress(destination, pointsDelivered);
  } else if (Refused(AdDaOperation::ScanGapFreeProgress)) {
    return;
  } else if (AdDaBackend* backend = CurrentBackend(); backend && Provides(AdDaCapability::GapFree)) {
    backend->ScanGapFreeProgress(destination, pointsDelivered);
  }
  // Counts whole points, not samples: a destination of 1001 samples with 2 channels holds 500
  // points. A reported 600 becomes 500 and a negative count 0, so the check below stays inside
  // destination.
  const std::int64_t fitting = static_cast<std::int64_t>(destination.size()) / gapFreeChannels_;
  pointsDelivered = static_cast<std::int32_t>(std::clamp<std::int64_t>(pointsDelivered, 0, fitting));
  if (clippingCheck_.load()) CheckClipping(destination.data(), std::int64_t{pointsDelivered} * gapFreeChannels_);
}

void AdDaInterface::StopGapFreeScan() {
  if (Offline()) {
    emulation_.StopGapFree();
    return;
  }
  if (Refused(AdDaOperation::StopGapFreeScan)) return;
  if (AdDaBackend* backend = CurrentBackend()) backend->Stop();
}

// Concerns the emulation's buffer only; a kind with GapFree samples into its back-end's own.
bool AdDaInterface::EnsureGapFreeBuffer(std::int64_t samples) { return emulation_.EnsureGapFreeBuffer(samples); }

void AdDaInterface::FreeGapFreeBuffer() { emulation_.FreeGapFreeBuffer(); }

// ---------------------------------------------------------------- continuous seal test

bool AdDaInterface::ContinuousSealTestSeveralChannels(int channels, std::span<const std::int16_t> adcInputs,
                                                      int dacOutput, std::span<const std::int16_t> stimulus,
                                                      std::span<std::int16_t> scratch, int points,
                                                      double sampleIntervalS) {
  // The three gates are ordered so that at most one alert appears. There is no emulation here: the
  // offline kind lacks the capability and stops at the second gate.
  if (Refused(AdDaOperation::ContinuousSealTestSeveralChannels)) return false;
  if (!Provides(AdDaCapability::ContinuousSealTest)) {
    host_.Alert(" ContinuousSealTest only implemented for Nidaqmx");
    return false;
  }
  if (!initialized_.load()) {
    host_.Alert(" Not initialized");
    return false;
  }
  CopyClippingCheckFromSettings();
  if (channels < 1 || points < 0 || adcInputs.size() < static_cast<std::size_t>(channels) ||
      std::min(stimulus.size(), scratch.size()) < static_cast<std::size_t>(points)) {
    host_.WriteLine(kSweepRefused);
    return false;
  }
  // Kept for ContinuousSealTestProgress, which divides by it; the check above ensures it is at
  // least 1.
  sealTestChannels_ = channels;
  AdDaBackend* backend = CurrentBackend();
  const bool started = backend && backend->ContinuousSealTestSeveralChannels(channels, adcInputs, dacOutput, stimulus,
                                                                             scratch, points, sampleIntervalS);
  if (!started) host_.Alert(" Error in  NImx.ContinuousSealTestSeveralChannels(..)");
  return started;
}

bool AdDaInterface::ContinuousSealTestProgress(std::int32_t& pulseCount, std::span<std::int16_t> destination,
                                               std::int32_t& pointsDelivered, int extraPoints, bool& newPulse) {
  // Both results are cleared before the gates, so a failed poll reports no points and no new
  // pulse. pulseCount is not reset here and reaches the back-end with the caller's value.
  pointsDelivered = 0;
  newPulse = false;
  if (Refused(AdDaOperation::ContinuousSealTestProgress)) return false;
  if (!Provides(AdDaCapability::ContinuousSealTest)) {
    host_.Alert(" ContinuousSealTest only implemented for Nidaqmx");
    return false;
  }
  if (!initialized_.load()) {
    host_.Alert(" Not initialized");
    return false;
  }
  // Read again at each poll, unlike the clipping setting, so a change of the two seal test options
  // reaches a running test. Without settings both are passed as 0.
  const SettingsRecord* settings = settingsSource_ ? settingsSource_() : nullptr;
  AdDaBackend* backend = CurrentBackend();
  const bool answer =
      backend && backend->ContinuousSealTestProgress(pulseCount, destination, pointsDelivered, extraPoints, newPulse,
                                                     settings ? settings->sealTestOption1 : 0,
                                                     settings ? settings->sealTestOption2 : 0);
  // The same limit as for gap-free sampling: 4002 samples with 4 channels hold 1000 points.
  const std::int64_t fitting = static_cast<std::int64_t>(destination.size()) / sealTestChannels_;
  pointsDelivered = static_cast<std::int32_t>(std::clamp<std::int64_t>(pointsDelivered, 0, fitting));
  if (clippingCheck_.load()) CheckClipping(destination.data(), std::int64_t{pointsDelivered} * sealTestChannels_);
  return answer;
}

// Stays silent where the start and the progress poll show an alert for a missing capability or a
// closed interface.
void AdDaInterface::BreakContinuousSealTestProgress() {
  if (Refused(AdDaOperation::BreakContinuousSealTestProgress)) return;
  if (!Provides(AdDaCapability::ContinuousSealTest) || !initialized_.load()) return;
  if (AdDaBackend* backend = CurrentBackend()) backend->Stop();
}

// ---------------------------------------------------------------- digital lines

bool AdDaInterface::SetDigitalLine(int line, bool high) {
  if (line < 0 || line >= digitalLineCount_.load()) return false;
  if (!Offline()) {
    if (Refused(high ? AdDaOperation::SetDigIOHigh : AdDaOperation::SetDigIOLow)) return false;
    AdDaBackend* backend = CurrentBackend();
    const std::uint16_t word = DigitalOutputWord();
    if (!backend || !(high ? backend->SetDigIOHigh(line, word) : backend->SetDigIOLow(line, word))) return false;
  }
  // Remembered only once the back-end has accepted the change; offline, this is the whole effect.
  lineStates_[line] = high ? 1 : 0;
  return true;
}

bool AdDaInterface::SetDigIOLow(int line) { return SetDigitalLine(line, false); }

bool AdDaInterface::SetDigIOHigh(int line) { return SetDigitalLine(line, true); }

bool AdDaInterface::SetState(std::uint64_t mask, int lineCount) {
  // For these kinds lineCount is ignored, bits above 15 are dropped, and the refusal that applies
  // is the one for DoSetDigIO.
  if (Provides(AdDaCapability::DigitalWordOutput)) return DoSetDigIO(static_cast<std::uint16_t>(mask & 0xffffu));
  if (Refused(AdDaOperation::SetState)) return false;
  // The line count never exceeds 64, which also keeps the shift below within the width of mask.
  // The default of 64 becomes 8 offline.
  const int lines = std::clamp(lineCount, 0, static_cast<int>(digitalLineCount_.load()));
  for (int line = 0; line < lines; ++line) {
    if ((mask >> line) & 1u) {
      if (!SetDigIOHigh(line)) {
        host_.WriteLine("Error in setting a digital output channel high");
        return false;
      }
    } else if (!SetDigIOLow(line)) {
      host_.WriteLine("Error in setting a digital output channel low");
      return false;
    }
  }
  return true;
}

bool AdDaInterface::DoSetDigIO(std::uint16_t word) {
  if (Refused(AdDaOperation::DoSetDigIO) || !Provides(AdDaCapability::DigitalWordOutput)) return false;
  // Current() is not null here, because Provides has just found the capability in its record.
  const std::string device = Current()->capabilities.digitalWordDevice;
  AdDaBackend* backend = CurrentBackend();
  // Refused during a pulsed acquisition before anything is sent, so the remembered states stay as
  // they were.
  if (backend && backend->PulsedAcquisitionActive()) {
    host_.WriteLine("Could not set digital output because pulsed acqusition active in " + device);
    return false;
  }
  if (!backend || !backend->DoSetDigIO(word)) {
    host_.WriteLine("Error in setting digital output in " + device);
    return false;
  }
  for (int line = 0; line < 16; ++line) lineStates_[line] = (word >> line) & 1u;
  return true;
}

std::uint16_t AdDaInterface::DigitalOutputWord() const {
  std::uint16_t word = 0;
  for (int line = 0; line < 16; ++line)
    if (lineStates_[line].load() != 0) word = static_cast<std::uint16_t>(word | (1u << line));
  return word;
}

void AdDaInterface::ReadDigitalInput(LineStates& lines) {
  // Offline, the remembered outputs are read back as inputs, so a line set high reads as 1. The
  // test is on the kind alone, so a registered kind that is not open goes on to its back-end.
  if (kind_.load() == InterfaceKind::Offline) {
    for (int line = 0; line < kDigitalLineStates; ++line) lines[line] = lineStates_[line].load();
    return;
  }
  // Returns without touching lines, so the caller keeps its previous values.
  if (Refused(AdDaOperation::ReadDigitalInput) || !Provides(AdDaCapability::DigitalInputs)) return;
  if (AdDaBackend* backend = CurrentBackend()) backend->ReadDigitalInput(lines);
}

std::int32_t AdDaInterface::LineState(int line) const {
  // A line outside the table reads as 0, the same as a low line.
  return (line >= 0 && line < kDigitalLineStates) ? lineStates_[line].load() : 0;
}

void AdDaInterface::OverwriteLineState(int line, std::int32_t state) {
  // The new state also enters DigitalOutputWord, and so the word a back-end gets with the next
  // line change. A line outside the table is ignored.
  if (line >= 0 && line < kDigitalLineStates) lineStates_[line] = state;
}
