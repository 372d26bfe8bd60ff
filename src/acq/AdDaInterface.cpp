/*
 * Puts one interface in front of several acquisition devices and forwards operations to the
 * back-end registered for the kind in use. Initialize picks the kind; while initialized_ is false
 * or the kind is Offline, sweeps and gap-free sampling run in emulation_ instead. A start checks
 * the buffer sizes and copies the clipping setting; the polls then fetch progress and can scan the
 * new samples, raising the shared clipping flag. The polls use the channel count stored by the
 * start, so the start has to come first. The digital calls keep lineStates_ as the record of the
 * output lines.
 */
#include "acq/AdDaInterface.h"

#include <algorithm>
#include <cmath>

#include "base/HostPort.h"
#include "settings/SettingsRecord.h"

namespace {

constexpr const char* kDacBelowZero = "ERROR      ********       DAC channel <0  *******************   ERROR";
constexpr const char* kDacAboveCount =
    "ERROR      ********       DAC channel > number of DACs *******************   ERROR";
constexpr const char* kSweepRefused =
    "ERROR: sweep not started: channel count, point count or buffer size out of range";
constexpr const char* kGapFreeRefused =
    "ERROR: gap-free sampling not started: channel count, buffer points or sample interval out of range";

// The enum value doubles as the slot number in backends_, so a kind with a back-end needs a value
// below kInterfaceKindCount.
int Index(InterfaceKind kind) { return static_cast<int>(kind); }

bool IsItc(InterfaceKind kind) { return kind == InterfaceKind::Itc16 || kind == InterfaceKind::Itc18; }

// Kinds 1-4 and 6 hand their operations to a back-end.
bool HasBackendOperations(InterfaceKind kind) {
  return kind != InterfaceKind::Offline && kind != InterfaceKind::ElementsUsb;
}

}  // namespace

AdDaInterface::AdDaInterface(HostPort& host, std::atomic<bool>& clippingDetected)
    : host_(host), clippingDetected_(clippingDetected), emulation_(host) {}

AdDaInterface::~AdDaInterface() = default;

// Takes ownership even when it refuses: the back-end is passed by value, so a refused one is
// destroyed with the parameter. A later call for the same kind replaces and destroys the earlier
// back-end.
bool AdDaInterface::RegisterBackend(InterfaceKind kind, std::unique_ptr<AdDaBackend> backend) {
  const int index = Index(kind);
  if (index <= 0 || index >= kInterfaceKindCount) return false;
  // Replacing the back-end in use would destroy it under a running acquisition, so Close has to
  // come first.
  if (initialized_.load() && kind_.load() == kind) return false;
  backends_[index] = std::move(backend);
  return true;
}

// Null for index 0, for a kind out of range and for a kind without a registered back-end, so
// callers test the pointer before using it.
AdDaBackend* AdDaInterface::Backend(InterfaceKind kind) const {
  const int index = Index(kind);
  return (index > 0 && index < kInterfaceKindCount) ? backends_[index].get() : nullptr;
}

void AdDaInterface::SetSettingsSource(SettingsSource source) { settingsSource_ = std::move(source); }

// A missing or failed Initialize counts as offline whatever kind_ says, so kind_ can name a real
// device while sweeps are emulated.
bool AdDaInterface::Offline() const { return !initialized_.load() || kind_.load() == InterfaceKind::Offline; }

AdDaBackend* AdDaInterface::CurrentBackend() const { return Backend(kind_.load()); }

// ---------------------------------------------------------------- life cycle

bool AdDaInterface::Initialize(int kind) {
  // An initialised layer answers true without looking at the requested kind; switching kinds needs
  // Close first.
  if (initialized_.load()) return true;
  if (kind < 0 || kind >= kInterfaceKindCount) return false;
  // Starts at 0 so that a failed opening leaves no usable digital line, since SetDigitalLine
  // refuses line numbers at or above this count. The simulated cell and ElementsUsb keep the 0.
  digitalLineCount_ = 0;
  const auto chosen = static_cast<InterfaceKind>(kind);
  switch (chosen) {
    case InterfaceKind::Offline:
      kind_ = InterfaceKind::Offline;
      digitalLineCount_ = 8;
      adcSampleBytes_ = 2;
      dacSampleBytes_ = 2;
      initialized_ = true;
      return true;
    case InterfaceKind::ElementsUsb:
      return InitializeElements();
    case InterfaceKind::MarkovModel:
      return InitializeSimulatedCell();
    default:
      return InitializeBackendKind(chosen);
  }
}

bool AdDaInterface::InitializeBackendKind(InterfaceKind kind) {
  // Set before the lookup because CurrentBackend goes by kind_. If Open fails the kind stays:
  // sweeps are then emulated, but the kinds table below still answers for this kind.
  kind_ = kind;
  AdDaBackend* backend = CurrentBackend();
  if (!backend || !backend->Open()) return false;
  initialized_ = true;
  const int lines = IsItc(kind) ? 16 : 8;
  digitalLineCount_ = lines;
  // Brings the outputs to a known low state. The word is rebuilt on each pass, so it already shows
  // the lines lowered before; a line the device refuses keeps its recorded state.
  for (int line = 0; line < lines; ++line)
    if (backend->SetDigIOLow(line, DigitalOutputWord())) lineStates_[line] = 0;
  adcSampleBytes_ = backend->GetADCSampleBytes();
  dacSampleBytes_ = backend->GetDACSampleBytes();
  return true;
}

bool AdDaInterface::InitializeElements() {
  kind_ = InterfaceKind::ElementsUsb;
  AdDaBackend* backend = CurrentBackend();
  if (!backend || !backend->Open()) {
    // Unlike the other kinds, a failed opening falls back to Offline. Otherwise calls that test
    // only the kind, such as GetADCRange, would go on raising the ElementsUsb alerts.
    kind_ = InterfaceKind::Offline;
    return false;
  }
  adcSampleBytes_ = 2;
  dacSampleBytes_ = 2;
  initialized_ = true;
  return true;
}

bool AdDaInterface::InitializeSimulatedCell() {
  kind_ = InterfaceKind::MarkovModel;
  adcSampleBytes_ = 2;
  // Four bytes match the 32-bit path: this is the only kind whose back-end is reached by write32
  // and by the sweep overload with a 32-bit stimulus. The widths are set even when Open fails.
  dacSampleBytes_ = 4;
  AdDaBackend* backend = CurrentBackend();
  const bool opened = backend && backend->Open();
  initialized_ = opened;
  return opened;
}

void AdDaInterface::Close() {
  if (!initialized_.load()) return;
  if (HasBackendOperations(kind_.load())) {
    if (AdDaBackend* backend = CurrentBackend()) backend->Close();
  }
  // kind_ and the digital line count stay as they were. After Close the layer counts as offline:
  // reads are random, sweeps are emulated and line changes are only recorded.
  initialized_ = false;
}

bool AdDaInterface::GetDeviceName(std::string& name) {
  if (!initialized_.load()) {
    name = "unknown";
    return false;
  }
  switch (kind_.load()) {
    case InterfaceKind::Nidaq:
    case InterfaceKind::Nidaqmx:
      name = CurrentBackend() ? CurrentBackend()->GetDeviceName() : std::string();
      break;
    case InterfaceKind::Itc16:
      name = "Itc16";
      break;
    case InterfaceKind::Itc18:
      name = "Itc18";
      break;
    case InterfaceKind::MarkovModel:
      name = "Markov Model";
      break;
    default:
      name = "offline";
      break;
  }
  return true;
}

// Guard for operations that ElementsUsb does not carry out: true means the alert has been raised
// and the caller must stop, false means nothing happened and the caller goes on.
bool AdDaInterface::ElementsRefuses(const char* alertText) {
  if (kind_.load() != InterfaceKind::ElementsUsb) return false;
  host_.Alert(alertText);
  return true;
}

bool AdDaInterface::ErrorOccured() {
  if (kind_.load() == InterfaceKind::Offline) return false;
  // Here the refusal itself counts as an error, so ElementsUsb answers true after its alert.
  if (ElementsRefuses("ERROR IN ErrorOccured()")) return true;
  AdDaBackend* backend = CurrentBackend();
  return backend && backend->ErrorOccured();
}

void AdDaInterface::ReinitializeItc() {
  if (!IsItc(kind_.load())) return;
  if (AdDaBackend* backend = CurrentBackend()) backend->ReinitializeItc();
}

// ---------------------------------------------------------------- kinds table
// A kind whose back-end is missing answers the offline values.

std::int32_t AdDaInterface::GetADCRange() {
  switch (kind_.load()) {
    case InterfaceKind::Nidaq:
    case InterfaceKind::Nidaqmx:
      return CurrentBackend() ? CurrentBackend()->GetADCRange() : 32768;
    case InterfaceKind::ElementsUsb:
      host_.Alert("ERROR IN GetADCRange()");
      return 2048;
    default:
      return 32768;
  }
}

std::int32_t AdDaInterface::GetDACRange() {
  switch (kind_.load()) {
    case InterfaceKind::Offline:
      return 32768;
    case InterfaceKind::ElementsUsb:
      host_.Alert("ERROR IN GetDACRange()");
      return 2048;
    default:
      // The ITC and simulated-cell back-ends are asked too, whereas GetADCRange fixes those kinds
      // at 32768 without asking.
      return CurrentBackend() ? CurrentBackend()->GetDACRange() : 32768;
  }
}

// Serves both voltage getters, so the choice by kind stands in one place. The converter matters
// only for Nidaqmx, whose input and output may differ, and for the alert text.
double AdDaInterface::FullScaleVolts(Converter converter) {
  switch (kind_.load()) {
    case InterfaceKind::Itc16:
    case InterfaceKind::Itc18:
      return 10.24;
    case InterfaceKind::Nidaqmx:
      if (AdDaBackend* backend = CurrentBackend())
        return converter == Converter::Adc ? backend->GetADCVoltageRange() : backend->GetDAVoltageCRange();
      return 10.0;
    case InterfaceKind::ElementsUsb:
      host_.Alert(converter == Converter::Adc ? "ERROR IN GetADCVoltageRange()" : "ERROR IN GetDAVoltageCRange()");
      return 10.0;
    default:
      return 10.0;
  }
}

double AdDaInterface::GetADCVoltageRange() { return FullScaleVolts(Converter::Adc); }

double AdDaInterface::GetDAVoltageCRange() { return FullScaleVolts(Converter::Dac); }

double AdDaInterface::GetMinimumSampleIntervalInMilliseconds() {
  switch (kind_.load()) {
    case InterfaceKind::Offline:
      return 0.001;
    case InterfaceKind::ElementsUsb:
      host_.Alert("GetMinimumSampleIntervalInMilliseconds()");
      return 0.001;
    case InterfaceKind::MarkovModel:
      // So small that it puts practically no lower limit on the sample interval of the simulated
      // cell.
      return 1e-24;
    default:
      return CurrentBackend() ? CurrentBackend()->GetMinimumSampleIntervalInMilliseconds() : 0.001;
  }
}

// Bounds the output numbers that DacOutputValid accepts: 4 allows outputs 0 to 3. The 10000 of the
// offline kind, also used when an NI back-end is missing, allows 0 to 9999.
std::int32_t AdDaInterface::NDac() {
  switch (kind_.load()) {
    case InterfaceKind::Nidaq:
    case InterfaceKind::Nidaqmx:
      return CurrentBackend() ? CurrentBackend()->NDac() : 10000;
    case InterfaceKind::Itc16:
    case InterfaceKind::Itc18:
    case InterfaceKind::MarkovModel:
      return 4;
    case InterfaceKind::ElementsUsb:
      host_.Alert("NDac");
      return 1;
    default:
      return 10000;
  }
}

// ---------------------------------------------------------------- single values

std::int16_t AdDaInterface::read(int adcInput) {
  // Covers the uninitialised state too, so a read before Initialize gives a random value, while
  // write refuses in that state. The cast keeps the low 16 bits of the random number.
  if (Offline()) return static_cast<std::int16_t>(host_.Random());
  if (ElementsRefuses("ERROR IN read;")) return 0;
  AdDaBackend* backend = CurrentBackend();
  return backend ? backend->Read(adcInput) : 0;
}

std::int16_t AdDaInterface::ReadWithClippingCheck(int adcInput, bool noClippingCheck) {
  const std::int16_t reading = read(adcInput);
  if (!noClippingCheck && reading == -32767) clippingDetected_ = true;
  return reading;
}

// Refusals are written as a line, not raised as an alert. For ElementsUsb, NDac raises an alert of
// its own as a side effect, and output 1 or above is refused before the caller gets to its alert.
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
  // The offline kind counts as initialised once chosen, so its writes pass this test and succeed
  // without effect. Before Initialize and after Close every write fails.
  if (!initialized_.load() || !DacOutputValid(dacOutput)) return false;
  switch (kind_.load()) {
    case InterfaceKind::Offline:
      return true;
    case InterfaceKind::ElementsUsb:
      host_.Alert("ERROR IN write;");
      return false;
    default:
      return CurrentBackend() && CurrentBackend()->Write(dacOutput, value);
  }
}

bool AdDaInterface::write32(int dacOutput, std::int32_t value) {
  if (!initialized_.load() || !DacOutputValid(dacOutput)) return false;
  switch (kind_.load()) {
    case InterfaceKind::Offline:
      return true;
    case InterfaceKind::MarkovModel:
      return CurrentBackend() && CurrentBackend()->Write32(dacOutput, value);
    default:
      host_.Alert("ERROR IN write;");
      return false;
  }
}

// ---------------------------------------------------------------- pulsed sweeps

void AdDaInterface::CopyClippingCheckFromSettings() {
  // The source may be unset or may return null; both leave the clipping check on. The answer is
  // kept in clippingCheck_, so the polls work with the choice made at the start.
  const SettingsRecord* settings = settingsSource_ ? settingsSource_() : nullptr;
  clippingCheck_ = !settings || settings->noClippingCheck == 0;
}

// Common gate of both sweep overloads. It stores the channel count, point count and output span
// for ScanProgressWithClippingCheck. The span does not own its memory, so the caller must keep the
// buffer in place while it polls.
bool AdDaInterface::PrepareSweep(int channels, std::span<const std::int16_t> adcInputs, int dacOutput, int points,
                                 std::span<std::int16_t> output, std::size_t stimulusSize) {
  // A refused start must not leave the polls reporting the previous sweep into buffers that may have moved.
  sweepPoints_ = 0;
  sweepOutput_ = {};
  pointsChecked_ = 0;
  emulation_.ClearSweep();
  CopyClippingCheckFromSettings();
  // Output numbers for Nidaqmx are not checked here and are passed on as given.
  if (kind_.load() != InterfaceKind::Nidaqmx && !DacOutputValid(dacOutput)) return false;
  // The channel count is tested first, so the division cannot be by zero. Dividing the size
  // instead of multiplying points by channels avoids overflow: 4096 samples with 3 channels give
  // 1365, so 1365 points pass and 1366 are refused. Zero points are accepted.
  const bool valid = channels >= 1 && points >= 0 && adcInputs.size() >= static_cast<std::size_t>(channels) &&
                     output.size() / static_cast<std::size_t>(channels) >= static_cast<std::size_t>(points) &&
                     stimulusSize >= static_cast<std::size_t>(points);
  if (!valid) {
    host_.WriteLine(kSweepRefused);
    return false;
  }
  sweepChannels_ = channels;
  sweepPoints_ = points;
  sweepOutput_ = output;
  pointsChecked_ = 0;
  return true;
}

bool AdDaInterface::StimAndSampleSeveralChannels(int channels, std::span<const std::int16_t> adcInputs, int dacOutput,
                                                 int points, double sampleIntervalS, std::span<std::int16_t> output,
                                                 std::span<const std::int16_t> stimulus,
                                                 std::span<std::int16_t> scratch) {
  // Stimulus and scratch buffer must each hold all points, so the smaller one decides: sizes of
  // 1000 and 800 allow at most 800 points.
  if (!PrepareSweep(channels, adcInputs, dacOutput, points, output, std::min(stimulus.size(), scratch.size())))
    return false;
  if (Offline()) {
    emulation_.StartSweep(channels, points, sampleIntervalS, output, stimulus);
    return true;
  }
  if (ElementsRefuses("ERROR IN StimAndSampleSeveralChannels;")) return false;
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
  // ElementsUsb is caught by this test as well, so no separate ElementsRefuses call is needed.
  if (kind_.load() != InterfaceKind::MarkovModel) {
    host_.Alert("ERROR IN StimAndSampleSeveralChannels;");
    return false;
  }
  AdDaBackend* backend = CurrentBackend();
  return backend && backend->StimAndSampleSeveralChannels32(channels, adcInputs, dacOutput, points, sampleIntervalS,
                                                            output, stimulus, scratch);
}

// When ElementsUsb refuses or no back-end is registered, pointsAvailable is left untouched, so the
// caller should give it a starting value.
bool AdDaInterface::ScanProgress(std::int32_t& pointsAvailable) {
  if (Offline()) return emulation_.ScanProgress(pointsAvailable);
  if (ElementsRefuses("ERROR IN ScanProgress;")) return false;
  AdDaBackend* backend = CurrentBackend();
  return backend && backend->ScanProgress(pointsAvailable);
}

bool AdDaInterface::ScanProgressWithClippingCheck(std::int32_t& pointsAvailable) {
  const bool running = ScanProgress(pointsAvailable);
  // The reported number may be unwritten or too large; limited to 0..sweepPoints_, the scan stays
  // inside sweepOutput_. After a refused start sweepPoints_ is 0 and nothing is scanned. The
  // caller still receives the number as reported.
  const std::int32_t available = std::clamp<std::int32_t>(pointsAvailable, 0, sweepPoints_);
  if (available > pointsChecked_) {
    // Only points new since the last poll are scanned. With 2 channels, 100 points checked and 150
    // available, the scan starts at sample 200 and covers 100 samples. The products are formed in
    // 64 bits, so they cannot overflow.
    if (clippingCheck_.load())
      CheckClipping(sweepOutput_.data() + std::int64_t{pointsChecked_} * sweepChannels_,
                    std::int64_t{available - pointsChecked_} * sweepChannels_);
    // Moves on even while the check is off, so points passed over are not scanned later in the
    // same sweep.
    pointsChecked_ = available;
  }
  return running;
}

void AdDaInterface::BreakStimAndSample() {
  if (Offline()) return;
  if (ElementsRefuses("ERROR IN BreakStimAndSample()")) return;
  if (AdDaBackend* backend = CurrentBackend()) backend->Stop();
}

// Raises the flag at the first sample that reaches either end of the 16-bit range and stops there,
// since one is enough; -32768 counts as well as -32767. No method here lowers the flag again.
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
  // The isfinite test is needed for NaN, which would slip past the comparison with 0; it also
  // rejects an infinite interval.
  if (channels < 1 || adcInputs.size() < static_cast<std::size_t>(channels) || bufferPoints < 1 ||
      !std::isfinite(sampleIntervalS) || sampleIntervalS <= 0.0) {
    host_.WriteLine(kGapFreeRefused);
    return false;
  }
  // ScanGapFreeProgress divides by this count; the test above ensures that it is at least 1.
  gapFreeChannels_ = channels;
  if (Offline()) return emulation_.StartGapFree(channels, bufferPoints, sampleIntervalS);
  if (ElementsRefuses("ERROR IN GapFreeSeveralChannels")) return false;
  AdDaBackend* backend = CurrentBackend();
  return backend && backend->GapFreeSeveralChannels(channels, adcInputs, bufferPoints, sampleIntervalS);
}

void AdDaInterface::ScanGapFreeProgress(std::span<std::int16_t> destination, std::int32_t& pointsDelivered) {
  // Zeroed first, so that a refusal or a missing back-end reports no new points.
  pointsDelivered = 0;
  if (Offline()) {
    emulation_.ScanGapFreeProgress(destination, pointsDelivered);
  } else if (ElementsRefuses("ERROR IN ScanGapFreeProgress")) {
    return;
  } else if (AdDaBackend* backend = CurrentBackend()) {
    backend->ScanGapFreeProgress(destination, pointsDelivered);
  }
  // Whole points that fit into destination: 1000 samples with 3 channels hold 333. The delivered
  // count is limited to that, so the clipping check reads at most 999 samples and stays inside the
  // span.
  const std::int64_t fitting = static_cast<std::int64_t>(destination.size()) / gapFreeChannels_;
  pointsDelivered = static_cast<std::int32_t>(std::clamp<std::int64_t>(pointsDelivered, 0, fitting));
  if (clippingCheck_.load()) CheckClipping(destination.data(), std::int64_t{pointsDelivered} * gapFreeChannels_);
}

void AdDaInterface::StopGapFreeScan() {
  if (Offline()) {
    emulation_.StopGapFree();
    return;
  }
  if (ElementsRefuses("ERROR IN StopGapFreeScan()")) return;
  if (AdDaBackend* backend = CurrentBackend()) backend->Stop();
}

// Concerns only the buffer of the emulated sampling; a back-end samples into a buffer of its own.
bool AdDaInterface::EnsureGapFreeBuffer(std::int64_t samples) { return emulation_.EnsureGapFreeBuffer(samples); }

void AdDaInterface::FreeGapFreeBuffer() { emulation_.FreeGapFreeBuffer(); }

// ---------------------------------------------------------------- continuous seal test

bool AdDaInterface::ContinuousSealTestSeveralChannels(int channels, std::span<const std::int16_t> adcInputs,
                                                      int dacOutput, std::span<const std::int16_t> stimulus,
                                                      std::span<std::int16_t> scratch, int points,
                                                      double sampleIntervalS) {
  // No emulation stands in for this test: a different kind and an uninitialised layer are each
  // refused with their own alert.
  if (kind_.load() != InterfaceKind::Nidaqmx) {
    host_.Alert(" ContinuousSealTest only implemented for Nidaqmx");
    return false;
  }
  if (!initialized_.load()) {
    host_.Alert(" Not initialized");
    return false;
  }
  CopyClippingCheckFromSettings();
  // As for sweeps, stimulus and scratch buffer must both hold all points. There is no output
  // buffer to check, because the samples go to the destination passed with each poll.
  if (channels < 1 || points < 0 || adcInputs.size() < static_cast<std::size_t>(channels) ||
      std::min(stimulus.size(), scratch.size()) < static_cast<std::size_t>(points)) {
    host_.WriteLine(kSweepRefused);
    return false;
  }
  sealTestChannels_ = channels;
  AdDaBackend* backend = CurrentBackend();
  const bool started = backend && backend->ContinuousSealTestSeveralChannels(channels, adcInputs, dacOutput, stimulus,
                                                                             scratch, points, sampleIntervalS);
  if (!started) host_.Alert(" Error in  NImx.ContinuousSealTestSeveralChannels(..)");
  return started;
}

bool AdDaInterface::ContinuousSealTestProgress(std::int32_t& pulseCount, std::span<std::int16_t> destination,
                                               std::int32_t& pointsDelivered, int extraPoints, bool& newPulse) {
  pointsDelivered = 0;
  newPulse = false;
  if (kind_.load() != InterfaceKind::Nidaqmx) {
    host_.Alert(" ContinuousSealTest only implemented for Nidaqmx");
    return false;
  }
  if (!initialized_.load()) {
    host_.Alert(" Not initialized");
    return false;
  }
  // Fetched anew at each poll, unlike the clipping choice, which the start has fixed. Without a
  // settings record both options are passed as 0.
  const SettingsRecord* settings = settingsSource_ ? settingsSource_() : nullptr;
  AdDaBackend* backend = CurrentBackend();
  const bool answer =
      backend && backend->ContinuousSealTestProgress(pulseCount, destination, pointsDelivered, extraPoints, newPulse,
                                                     settings ? settings->sealTestOption1 : 0,
                                                     settings ? settings->sealTestOption2 : 0);
  // The same limit as in gap-free sampling, with the channel count stored by the start: 501
  // samples with 2 channels hold 250 points.
  const std::int64_t fitting = static_cast<std::int64_t>(destination.size()) / sealTestChannels_;
  pointsDelivered = static_cast<std::int32_t>(std::clamp<std::int64_t>(pointsDelivered, 0, fitting));
  if (clippingCheck_.load()) CheckClipping(destination.data(), std::int64_t{pointsDelivered} * sealTestChannels_);
  return answer;
}

// The other kinds return silently, as ContinuousSealTestSeveralChannels starts nothing on them.
void AdDaInterface::BreakContinuousSealTestProgress() {
  const InterfaceKind kind = kind_.load();
  if (kind == InterfaceKind::ElementsUsb) {
    host_.Alert("BreakContinuousSealTestProgress()");
  } else if (kind == InterfaceKind::Nidaqmx && initialized_.load()) {
    if (AdDaBackend* backend = CurrentBackend()) backend->Stop();
  }
}

// ---------------------------------------------------------------- digital lines

bool AdDaInterface::SetDigitalLine(int line, bool high) {
  if (line < 0 || line >= digitalLineCount_.load()) return false;
  if (!Offline()) {
    if (ElementsRefuses("ERROR IN SetDigIOLow(int channel)")) return false;
    AdDaBackend* backend = CurrentBackend();
    const std::uint16_t word = DigitalOutputWord();
    if (!backend || !(high ? backend->SetDigIOHigh(line, word) : backend->SetDigIOLow(line, word))) return false;
  }
  lineStates_[line] = high ? 1 : 0;
  return true;
}

bool AdDaInterface::SetDigIOLow(int line) { return SetDigitalLine(line, false); }

bool AdDaInterface::SetDigIOHigh(int line) { return SetDigitalLine(line, true); }

bool AdDaInterface::SetState(std::uint64_t mask, int lineCount) {
  const InterfaceKind kind = kind_.load();
  // ITC kinds take the low 16 bits in a single write and ignore lineCount.
  if (IsItc(kind)) return DoSetDigIO(static_cast<std::uint16_t>(mask & 0xffffu));
  if (ElementsRefuses("ERROR IN SetState")) return false;
  // Limited to the lines the kind has. With none, the loop is skipped and the answer is true.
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
  const InterfaceKind kind = kind_.load();
  if (!IsItc(kind)) return false;
  const std::string device = kind == InterfaceKind::Itc16 ? "ITC16" : "ITC18";
  AdDaBackend* backend = CurrentBackend();
  // Asked before the write so that a busy device gets its own message instead of the general
  // error.
  if (backend && backend->PulsedAcquisitionActive()) {
    host_.WriteLine("Could not set digital output because pulsed acqusition active in " + device);
    return false;
  }
  if (!backend || !backend->DoSetDigIO(word)) {
    host_.WriteLine("Error in setting digital output in " + device);
    return false;
  }
  // Recorded only once the device has taken the word, so a refused write leaves lineStates_ as it
  // was.
  for (int line = 0; line < 16; ++line) lineStates_[line] = (word >> line) & 1u;
  return true;
}

std::uint16_t AdDaInterface::DigitalOutputWord() const {
  std::uint16_t word = 0;
  for (int line = 0; line < 16; ++line)
    if (lineStates_[line].load() != 0) word = static_cast<std::uint16_t>(word | (1u << line));
  return word;
}

// Offline, the recorded outputs come back as if they were wired to the inputs. The ITC,
// simulated-cell and ElementsUsb kinds leave the array untouched, so the caller must fill it
// beforehand.
void AdDaInterface::ReadDigitalInput(LineStates& lines) {
  switch (kind_.load()) {
    case InterfaceKind::Offline:
      for (int line = 0; line < kDigitalLineStates; ++line) lines[line] = lineStates_[line].load();
      break;
    case InterfaceKind::Nidaq:
    case InterfaceKind::Nidaqmx:
      if (AdDaBackend* backend = CurrentBackend()) backend->ReadDigitalInput(lines);
      break;
    case InterfaceKind::ElementsUsb:
      host_.Alert("ReadDigitalInput");
      break;
    default:
      break;
  }
}

// A line number out of range answers 0, which cannot be told from a low line.
std::int32_t AdDaInterface::LineState(int line) const {
  return (line >= 0 && line < kDigitalLineStates) ? lineStates_[line].load() : 0;
}
