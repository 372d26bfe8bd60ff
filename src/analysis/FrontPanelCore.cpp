/*
 * Turns converter voltages and recorded seal-test pulses into the values of the front panel, and
 * runs the seal test, its tone and the zap. Window messages drive it: a finished sweep or test
 * pulse updates values_, then ShowValues publishes a locked copy, calls the display hook and
 * writes a line to the parameters file. Readings() takes its measured values from that copy, so
 * code that changes values_ must call Publish before other threads can see the change. Seal test
 * and zap share the acquisition, so a zap during a seal test breaks it, waits on a timer, plays,
 * and then asks for the seal test again.
 */
#include "analysis/FrontPanelCore.h"

#include <algorithm>
#include <cmath>

#include "acq/AcquisitionState.h"
#include "acq/AdDaInterface.h"
#include "acq/InterfaceConversions.h"
#include "acq/PulsedSeriesControl.h"
#include "acq/ToneOutput.h"
#include "analysis/SealPulse.h"
#include "base/HostPort.h"
#include "base/WindowMessageTable.h"
#include "settings/SettingsSets.h"
#include "stim/QrStimulation.h"
#include "stim/WorkingBuffers.h"

namespace {

// The destructor clears exactly these handlers, so an id added in RegisterMessages must be added
// here too, or its handler would outlive the object it captures.
constexpr int kHandledMessages[] = {WindowMessageTable::kSealTestSweepReady, WindowMessageTable::kNewReadings,
                                    WindowMessageTable::kZapAgain, WindowMessageTable::kSealTestAgain};

// A reading that is not a finite number (a zero or missing gain, a zero scale) leaves the value shown as it was.
void Keep(double& shown, double reading) {
  if (std::isfinite(reading)) shown = reading;
}

// Zero is refused as well as non-finite values because the factor is also used as a divisor for
// the resistance.
bool UsableFactor(double factor) { return std::isfinite(factor) && factor != 0.0; }

// The four parameters in the order of FrontPanelCore::Parameter: their source and their value on the panel.
struct ParameterSlot {
  ChannelDescriptor SettingsRecord::*descriptor;
  double FrontPanelValues::*value;
};
// ParameterValue and SetParameter index this table with the enum's number, so a changed order in
// only one of the two would read and write the wrong setting.
constexpr ParameterSlot kParameters[] = {
    {&SettingsRecord::bandwidth, &FrontPanelValues::bandwidthHz},
    {&SettingsRecord::temperature, &FrontPanelValues::temperatureC},
    {&SettingsRecord::userParam1, &FrontPanelValues::userParam1},
    {&SettingsRecord::userParam2, &FrontPanelValues::userParam2},
};

}  // namespace

// The values are taken and published before the messages are registered, so the first handler and
// the first call of Readings() already find the settings' values rather than the built-in
// defaults.
FrontPanelCore::FrontPanelCore(const FrontPanelContext& context) : context_(context) {
  TakeSettingsValues();
  Publish();
  RegisterMessages();
}

// The message handlers and timer callbacks capture this, so they have to be gone before the
// members are destroyed.
FrontPanelCore::~FrontPanelCore() {
  for (int id : kHandledMessages) context_.messages.Register(id, {});
  context_.host.KillTimer(kZapRetryTimer);
  context_.host.KillTimer(kSealTestRestartTimer);
  context_.tone.StopSineTone();
}

void FrontPanelCore::RegisterMessages() {
  WindowMessageTable& table = context_.messages;
  table.Register(WindowMessageTable::kSealTestSweepReady, [this](std::intptr_t) { EvaluateSealPulse(); });
  table.Register(WindowMessageTable::kNewReadings, [this](std::intptr_t) { NewReadings(); });
  table.Register(WindowMessageTable::kZapAgain, [this](std::intptr_t) { Zap(); });
  // The hook goes first so that the main view's own command does the restart; the panel starts the
  // test itself only when no hook is set.
  table.Register(WindowMessageTable::kSealTestAgain, [this](std::intptr_t) {
    if (hooks_.sealTestCommand)
      hooks_.sealTestCommand();
    else
      StartSealTest();
  });
}

SettingsRecord& FrontPanelCore::Settings() const { return context_.settings.Current(); }

// True for a seal test as well as for a recording; callers that must tell them apart use
// SealTestRuns or RecordingRuns.
bool FrontPanelCore::AcquisitionRuns() const {
  const AcquisitionState& state = context_.acquisition;
  return context_.pulsed.SeriesRunning() || state.pulsedSeriesRunning || state.gapFreeRunning ||
         state.ContinuousSealTestRunning();
}

bool FrontPanelCore::SealTestRuns() const { return context_.acquisition.AnySealTestRunning(); }

// Gains and parameters are locked by this test and not by AcquisitionRuns, so they can still be
// changed while a seal test runs.
bool FrontPanelCore::RecordingRuns() const { return AcquisitionRuns() && !SealTestRuns(); }

// Applied to voltage and current alike, so it cancels out where RefreshReadings divides one by the
// other.
double FrontPanelCore::Sign() const {
  const int mode = Settings().recordingMode;
  return (mode == 0 || mode == 1) ? -1.0 : 1.0;
}

// The leading :: is needed because this member hides the free function of the same name.
double FrontPanelCore::ReadVolts(int adcInput) const { return ::ReadVolts(context_.adda, Settings(), adcInput); }

// Uses the values the descriptors already hold and passes no voltage reader, unlike
// RefreshGainsAndParameters.
void FrontPanelCore::TakeSettingsValues() {
  const SettingsRecord& settings = Settings();
  for (int c = 0; c < FrontPanelValues::kGainChannels; ++c)
    Keep(values_.gains[c], settings.channelDescriptors[c].LastValue());
  for (const ParameterSlot& slot : kParameters) Keep(values_.*slot.value, (settings.*slot.descriptor).LastValue());
}

void FrontPanelCore::RefreshGainsAndParameters() {
  SettingsRecord& settings = Settings();
  const AdcVoltageReader read = [this](int adc) { return ReadVolts(adc); };
  // At least one channel is read and at most four: a setting of 0 reads channel 0, a setting of 6
  // reads channels 0 to 3. Gains of channels beyond the count keep their earlier values.
  const int channels = std::clamp(settings.numberOfChannels, 1, FrontPanelValues::kGainChannels);
  for (int c = 0; c < channels; ++c) Keep(values_.gains[c], settings.channelDescriptors[c].CurrentValue(read));
  for (const ParameterSlot& slot : kParameters)
    Keep(values_.*slot.value, (settings.*slot.descriptor).CurrentValue(read));
}

// The order matters: the gains are refreshed before the current is worked out, because the current
// is divided by gains[0].
void FrontPanelCore::RefreshReadings() {
  const SettingsRecord& settings = Settings();
  const double s = Sign();
  const double voltage = ReadVolts(settings.voltageInputAdc) / settings.voltageInputScale * s;
  // Rounds to four decimals: 0.123456 becomes 1234.56, then 1235, then 0.1235.
  Keep(values_.voltageReading, std::round(voltage * 1e4) / 1e4);
  RefreshGainsAndParameters();
  // While the button is down, current and resistance come from the pulse plateaus in
  // EvaluateSealPulse, and a single reading here would overwrite them.
  if (!sealTestButtonDown_) {
    const double current = ReadVolts(settings.channelDescriptors[0].adc) / values_.gains[0] * s;
    if (std::isfinite(current)) {
      values_.currentA = current;
      // With practically no current the quotient would be meaningless, so the last resistance
      // stays.
      if (std::fabs(current) > 1e-50) Keep(values_.resistanceOhm, values_.voltageReading / current);
    }
  }
  // The end of a zap is noticed here; until then EvaluateSealPulse ignores the sweeps that arrive.
  if (!AcquisitionRuns()) zapRunning_ = false;
  // The tone accompanies the seal test only.
  if (!SealTestRuns() && context_.tone.SineToneRunning()) context_.tone.StopSineTone();
  Publish();
}

void FrontPanelCore::NewReadings() {
  RefreshReadings();
  ShowValues();
}

// Works on the newest sweep in the recording buffer, scaling raw counts with the current gain, and
// hands the results to the tone and the display.
void FrontPanelCore::EvaluateSealPulse() {
  // A zap arrives through the same message as a test pulse but has a different shape, and before
  // the first seal test there is no pulse to measure against.
  if (zapRunning_ || !sealTestPulse_) return;
  const TestPulse& pulse = *sealTestPulse_;
  const AcquisitionState& state = context_.acquisition;
  const bool continuous = state.ContinuousSealTestRunning();
  // Done before the scaling below so that it uses a fresh gains[0]; during a continuous seal test
  // the gain from the last refresh is used.
  if (!continuous && !RecordingRuns()) RefreshReadings();
  UpdateTone();

  std::span<const std::int16_t> samples = context_.buffers.Recording();
  // The span is cut to the shortest of pulse, sweep and buffer, so nothing is read past the end: a
  // pulse of 1000 points in a sweep of 800 and a buffer of 4096 gives 800.
  std::size_t points = static_cast<std::size_t>(pulse.Points());
  if (state.pointsOfSweep > 0) points = std::min(points, static_cast<std::size_t>(state.pointsOfSweep.load()));
  samples = samples.first(std::min(points, samples.size()));

  // Amperes per count: with a range of 10.24 V over 32768 counts and a gain of 1e9 V/A, one count
  // is 0.3125 pA.
  const double w = context_.adda.GetADCVoltageRange() / context_.adda.GetADCRange() / values_.gains[0];
  if (UsableFactor(w)) {
    const SettingsRecord& settings = Settings();
    const double s = Sign();
    const SealPulse::Plateaus plateaus = SealPulse::MeasurePlateaus(samples, pulse);
    // The noise takes no sign because it is a standard deviation.
    if (!continuous) Keep(values_.noiseA, SealPulse::BaselineNoise(samples, pulse) * w);
    Keep(values_.currentA, plateaus.baseline * w * s);
    // Dividing by w turns a value per count into one per ampere: 0.003125 at w = 3.125e-13 gives
    // 1e10, and after the division by 1000 the result is 1e7 ohm, or 10 MOhm.
    Keep(values_.resistanceOhm, plateaus.resistance / w / 1000.0 * s);
    // Each counted pulse overwrites the reference, so the last one stands and no average is
    // formed. Pulses without a usable factor do not count.
    if (referenceCountdown_ > 0) {
      --referenceCountdown_;
      values_.referenceRMOhm = values_.resistanceOhm / 1e6;
      Settings().soundR0MOhm = values_.referenceRMOhm;
    }
    if (settings.calcRsCmContinuously != 0 || rsCmRequested_) EvaluateRsCm(samples, w);
  }
  const SettingsRecord& settings = Settings();
  if (settings.playSound != 0) {
    // When the tone follows the resistance, its distance from the reference sets the pitch: 12
    // MOhm against a reference of 10, at a sensitivity of 50 and a base of 400 Hz, gives 500 Hz.
    const double hz =
        settings.soundFollowsVm == 0
            ? (values_.resistanceOhm / 1e6 - values_.referenceRMOhm) * settings.soundSensitivity + settings.soundF0Hz
            : settings.soundF0Hz + values_.voltageReading / 1000.0 * settings.soundHzPerMv;
    // A frequency that is not finite leaves the tone at its last pitch.
    if (std::isfinite(hz)) {
      values_.toneHz = hz;
      context_.tone.SetSineToneFrequency(hz);
    }
  }
  ShowValues();
}

// Needs sealTestPulse_ to be set and a finite, non-zero ampsPerCount; EvaluateSealPulse checks
// both before calling.
void FrontPanelCore::EvaluateRsCm(std::span<const std::int16_t> samples, double ampsPerCount) {
  const TestPulse& pulse = *sealTestPulse_;
  const SealPulse::Scaling scaling{ampsPerCount, Sign()};
  const SealPulse::RsCm simple = SealPulse::SimpleRsCm(samples, pulse, scaling);
  Keep(values_.rsOhm, simple.rsOhm);
  Keep(values_.cmF, simple.cmF);
  if (Settings().rsCmMethod == 1) {
    // The simple estimate is the input of the extrapolation and also its fallback: without a
    // result the simple Rs stays, and Cm comes from the simple estimate in either case.
    if (const auto extrapolated = SealPulse::ExtrapolatedRs(samples, pulse, scaling, simple, values_.bandwidthHz)) {
      values_.rsOhm = extrapolated->rsOhm;
      values_.fitRatePerSample = extrapolated->ratePerSample;
    }
  }
  // A request lasts for one evaluated pulse, whether or not the values turned out finite.
  rsCmRequested_ = false;
}

// Runs with every evaluated pulse, so a changed sound setting takes effect at the next one.
void FrontPanelCore::UpdateTone() {
  if (Settings().playSound != 0)
    context_.tone.StartSineTone();
  else
    context_.tone.StopSineTone();
}

void FrontPanelCore::ShowValues() {
  // Reading and clearing in one atomic step loses no clipping reported in between. The flag is
  // taken before the hook runs so that the display can ask ClippingShown().
  clippingShown_ = context_.acquisition.clippingDetected.exchange(false);
  Publish();
  if (hooks_.showValues) hooks_.showValues();
  // The file is brought up to date first, so a new file name already receives this line.
  UpdateParameterFile();
  WriteParameterLine();
}

void FrontPanelCore::UpdateParameterFile() {
  const SettingsRecord& settings = Settings();
  const std::string& name = settings.parametersFileName;
  // Switching the file off also forgets the failed name, so switching it on again gives the same
  // name another try.
  if (settings.writeParametersOnFile == 0 || name.empty()) {
    parameterFile_.Close();
    failedParameterFile_.clear();
    return;
  }
  if ((parameterFile_.IsOpen() && parameterFile_.Path() == name) || name == failedParameterFile_) return;
  // A file that cannot be opened is not tried again at every line until its name changes.
  failedParameterFile_ = parameterFile_.Open(name) ? std::string() : name;
}

void FrontPanelCore::WriteParameterLine() {
  if (!parameterFile_.IsOpen()) return;
  ParameterFile::Line line;
  line.resistanceOhm = values_.resistanceOhm;
  line.currentA = values_.currentA;
  line.holdingMv = holding_ ? holding_() : 0.0;
  line.voltageReading = values_.voltageReading;
  line.gain = values_.gains[0];
  line.rsOhm = values_.rsOhm;
  line.cmF = values_.cmF;
  line.bandwidthHz = values_.bandwidthHz;
  line.temperatureC = values_.temperatureC;
  line.userParam1 = values_.userParam1;
  line.userParam2 = values_.userParam2;
  line.sealTestRunning = SealTestRuns();
  parameterFile_.Write(ParameterFile::Text(line));
}

// Copies the values in one locked step, so another thread never reads a mixture of old and new
// ones. Channels beyond the panel's four take their gain from the settings.
void FrontPanelCore::Publish() {
  const SettingsRecord& settings = Settings();
  std::lock_guard lock(publishedLock_);
  RecordingReadings& readings = published_;
  readings.voltageReading = values_.voltageReading;
  readings.resistanceReadingOhm = values_.resistanceOhm;
  readings.cmF = values_.cmF;
  readings.rsOhm = values_.rsOhm;
  for (int c = 0; c < QrSeries::kMaxChannels; ++c) {
    readings.channelGain[c] =
        c < FrontPanelValues::kGainChannels ? values_.gains[c] : settings.channelDescriptors[c].LastValue();
  }
  readings.bandwidthHz = values_.bandwidthHz;
  readings.temperatureC = values_.temperatureC;
  readings.userParam1 = values_.userParam1;
  readings.userParam2 = values_.userParam2;
}

// The lock covers only the copy; the holding source and the interface are asked after it is
// released, at the moment of the call, and 0 mV stands in when no source is set.
RecordingReadings FrontPanelCore::Readings() const {
  RecordingReadings readings;
  {
    std::lock_guard lock(publishedLock_);
    readings = published_;
  }
  readings.holdingPotentialMv = holding_ ? holding_() : 0.0;
  readings.fullScaleVolts = context_.adda.GetADCVoltageRange();
  readings.fullScaleCount = context_.adda.GetADCRange();
  return readings;
}

bool FrontPanelCore::StartSealTest() {
  // This refusal also protects ownership: the player holds a raw pointer to sealTestSequence_,
  // which is replaced below.
  if (AcquisitionRuns()) return false;
  const SettingsRecord& settings = Settings();
  const TestPulse pulse = TestPulse::FromSettings(settings);
  // Nothing plays the previous sequence any more.
  sealTestSequence_ = pulse.MakeSequence("Seal Test", settings.fastSealTest != 0 ? TestPulse::kFastSealTestSweeps : 1,
                                         TestPulse::Chaining::Forever);
  // Pulse, zap flag and countdown are set before the start, so the first sweep is already judged
  // by the new pulse.
  sealTestPulse_ = pulse;
  zapRunning_ = false;
  referenceCountdown_ = kReferencePulses;
  QrStimulation* sequence = sealTestSequence_.get();
  const bool started = (settings.continuousSealTest != 0 && continuous_) ? continuous_(sequence)
                                                                         : context_.pulsed.StartSealTest(sequence);
  // After a failed start the button stays up, although the new pulse and sequence remain in place.
  if (!started) return false;
  sealTestButtonDown_ = true;
  if (hooks_.showValues) hooks_.showValues();
  return true;
}

// Changes only the button and the tone; ending the acquisition is left to the caller.
void FrontPanelCore::ReleaseSealTestButton() {
  sealTestButtonDown_ = false;
  context_.tone.StopSineTone();
  if (hooks_.showValues) hooks_.showValues();
}

void FrontPanelCore::RequestRsCm() {
  rsCmRequested_ = true;
  if (hooks_.showValues) hooks_.showValues();
}

void FrontPanelCore::TogglePlaySound() {
  SettingsRecord& settings = Settings();
  settings.playSound = settings.playSound != 0 ? 0 : 1;
  if (settings.playSound != 0 && SealTestRuns()) referenceCountdown_ = kReferencePulses;
  // Only switching off acts on the tone at once; switching on waits for the next pulse, where
  // UpdateTone starts it.
  if (settings.playSound == 0) context_.tone.StopSineTone();
  if (hooks_.showValues) hooks_.showValues();
}

bool FrontPanelCore::StepGain(LookupTable::Direction direction) {
  if (RecordingRuns()) return false;
  SettingsRecord& settings = Settings();
  const int channel = std::clamp(settings.activeChannel, 0, FrontPanelValues::kGainChannels - 1);
  ChannelDescriptor& descriptor = settings.channelDescriptors[channel];
  if (descriptor.sourceKind != ChannelDescriptor::kSourceValue || descriptor.Table() == nullptr) return false;
  // The setting and the shown gain change together and are published, so the next series header
  // carries the new gain.
  descriptor.value = descriptor.Step(descriptor.value, direction);
  Keep(values_.gains[channel], descriptor.value);
  Publish();
  if (hooks_.showValues) hooks_.showValues();
  return true;
}

bool FrontPanelCore::SetGain(double value) {
  if (RecordingRuns() || !std::isfinite(value)) return false;
  SettingsRecord& settings = Settings();
  const int channel = std::clamp(settings.activeChannel, 0, FrontPanelValues::kGainChannels - 1);
  ChannelDescriptor& descriptor = settings.channelDescriptors[channel];
  descriptor.value = value;
  // With any other source the typed number is stored in the settings, but the shown gain keeps
  // following that source.
  if (descriptor.sourceKind == ChannelDescriptor::kSourceValue) values_.gains[channel] = value;
  Publish();
  return true;
}

double FrontPanelCore::ParameterValue(Parameter parameter) const {
  return values_.*kParameters[static_cast<int>(parameter)].value;
}

bool FrontPanelCore::SetParameter(Parameter parameter, double value) {
  if (RecordingRuns() || !std::isfinite(value)) return false;
  const ParameterSlot& slot = kParameters[static_cast<int>(parameter)];
  ChannelDescriptor& descriptor = Settings().*slot.descriptor;
  descriptor.value = value;
  if (descriptor.sourceKind == ChannelDescriptor::kSourceValue) values_.*slot.value = value;
  Publish();
  return true;
}

// Works in up to two passes. When idle it plays the zap; during a seal test it breaks the test and
// returns here through kZapAgain once the acquisition has ended. During any other recording it
// does nothing.
void FrontPanelCore::Zap() {
  if (Settings().showZapButton == 0) return;
  if (!AcquisitionRuns()) {
    // Played as a seal-test sweep: never stored, no lines, and not evaluated as a test pulse.
    zapSequence_ = TestPulse::ZapFromSettings(Settings()).MakeSequence("Zap", 1, TestPulse::Chaining::Once);
    // Set before the start so that no sweep of the zap can be taken for a test pulse, and taken
    // back if the start fails.
    zapRunning_ = true;
    if (!context_.pulsed.StartSealTest(zapSequence_.get())) {
      zapRunning_ = false;
      return;
    }
    if (hooks_.acquisitionStarted) hooks_.acquisitionStarted();
    context_.tone.Beep(kBeepHz, kBeepMs);
    if (sealTestStoppedForZap_) {
      sealTestStoppedForZap_ = false;
      WhenIdle(kSealTestRestartTimer, kSealTestRestartMs,
               [this] { context_.messages.Dispatch(WindowMessageTable::kSealTestAgain, 0); });
    }
  } else if (SealTestRuns() && !zapRunning_) {
    sealTestStoppedForZap_ = true;
    if (hooks_.breakAcquisition) {
      hooks_.breakAcquisition();
    } else {
      context_.acquisition.breakRequest = true;
      context_.acquisition.ClearSealTestFlags();
      ReleaseSealTestButton();
    }
    WhenIdle(kZapRetryTimer, kZapRetryMs, [this] { context_.messages.Dispatch(WindowMessageTable::kZapAgain, 0); });
  }
}

void FrontPanelCore::WhenIdle(int timerId, int periodMs, std::function<void()> action) {
  // The count is shared because a std::function may be copied, and every copy has to advance the
  // same number.
  auto retries = std::make_shared<int>(0);
  context_.host.StartTimer(timerId, periodMs, [this, timerId, retries, action = std::move(action)] {
    // Only looks that find an acquisition running are counted. The hundredth falls through, stops
    // the timer and skips the action, so a zap gives up after about 20 s (100 x 200 ms) and a
    // restart after about 30 s.
    if (AcquisitionRuns() && ++*retries < kRetries) return;
    // Stopped before the action, so a timer the action starts under the same number is not killed.
    context_.host.KillTimer(timerId);
    if (!AcquisitionRuns()) action();
  });
}

void FrontPanelCore::SetZapDurationS(double seconds) {
  // Zero, negative and non-finite durations leave the setting as it was; the amplitude below may
  // have either sign.
  if (std::isfinite(seconds) && seconds > 0.0) Settings().zapDurationS = seconds;
}

void FrontPanelCore::SetZapAmplitudeMv(double millivolts) {
  if (std::isfinite(millivolts)) Settings().zapAmplitudeMv = millivolts;
}

// Goes through the setter, so a product that is zero, negative or overflows is dropped.
void FrontPanelCore::ScaleZapDuration(double factor) { SetZapDurationS(Settings().zapDurationS * factor); }

void FrontPanelCore::ScaleZapAmplitude(double factor) { SetZapAmplitudeMv(Settings().zapAmplitudeMv * factor); }
