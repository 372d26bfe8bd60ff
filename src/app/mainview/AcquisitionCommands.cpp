/*
 * Starts, steers and ends acquisitions for the main view, and runs the timers that serve it in
 * between. Nearly every command first asks Idle and SealTestRunning: when idle it acts at once, a
 * seal test may be stopped to make room, and another acquisition mostly blocks it. A successful
 * start kills the refresh timer and sets a lamp; AcquisitionFinished starts the timer again,
 * releases the buttons and runs a waiting action. Requests to a running acquisition travel as
 * flags in the shared acquisition state, while buttons, lamps and texts live in the view state and
 * are shown through the refresh hook.
 */
#include "app/mainview/AcquisitionCommands.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "acq/AcquisitionState.h"
#include "acq/ContinuousSealTestControl.h"
#include "acq/GapFreeControl.h"
#include "acq/InterfaceConversions.h"
#include "acq/PulsedSeriesControl.h"
#include "app/mainview/HoldingPotential.h"
#include "app/mainview/SequenceSelector.h"
#include "app/trace/TraceDisplay.h"
#include "base/HostPort.h"
#include "base/NumberFormat.h"
#include "base/WindowMessageTable.h"
#include "data/DataFile.h"
#include "settings/SettingsSets.h"
#include "stim/StimulusFile.h"

AcquisitionCommands::AcquisitionCommands(MainViewContext& context, MainViewServices& services, TraceDisplay& display,
                                         SequenceSelector& selector, HoldingPotential& holding, MainViewState& state)
    : context_(context),
      services_(services),
      display_(display),
      selector_(selector),
      holding_(holding),
      state_(state) {}

AcquisitionCommands::~AcquisitionCommands() {
  for (int id : {kRefreshTimer, kStartSequenceTimer, kStimulationEditorTimer, kGapFreeTimer, kElapsedTimer}) {
    context_.host.KillTimer(id);
  }
}

bool AcquisitionCommands::Idle() const {
  const AcquisitionState& acquisition = context_.acquisition;
  // Both the control objects and the shared flags have to be clear, so an acquisition counts as
  // running as long as either still reports it.
  if (context_.pulsed.SeriesRunning() || context_.gapFree.Recording() ||
      context_.continuousSealTest.SealTestRunning() || acquisition.pulsedSeriesRunning || acquisition.gapFreeRunning ||
      acquisition.ContinuousSealTestRunning()) {
    return false;
  }
  return !services_.OtherAcquisitionExists();
}

bool AcquisitionCommands::SealTestRunning() const {
  return context_.acquisition.AnySealTestRunning() || context_.continuousSealTest.SealTestRunning();
}

// True for whatever keeps Idle false without being a seal test, including an acquisition known
// only to the services.
bool AcquisitionCommands::RecordingRunning() const { return !Idle() && !SealTestRunning(); }

void AcquisitionCommands::Refresh() {
  if (hooks_.refreshControls) hooks_.refreshControls();
}

void AcquisitionCommands::ShowRecordedChannels() {
  const int channels = context_.settings.Current().numberOfChannels;
  if (channels != display_.DisplayedChannels()) display_.SetDisplayedChannelCount(channels);
}

// Break only asks the seal test to end, so a timer looks every 50 ms whether it has. With 100
// tries the wait is about 5 seconds; if something still runs then, the action is dropped without a
// message.
void AcquisitionCommands::StartAfterSealTest(int timerId, std::function<void()> action) {
  Break();
  // Shared, so that copies of the callback count on the same number.
  auto retries = std::make_shared<int>(0);
  HostPort& host = context_.host;
  host.StartTimer(timerId, kStartDelayMs, [this, timerId, retries, action = std::move(action)] {
    if (!Idle() && ++*retries < kStartRetries) return;
    context_.host.KillTimer(timerId);
    if (Idle()) action();
  });
}

bool AcquisitionCommands::StartAtPosition(int position) {
  const int index = selector_.IndexAt(position);
  if (index < 0) return false;
  return StartSequence(index);
}

bool AcquisitionCommands::StartAbsolute(int index) {
  if (index < 0 || index >= selector_.Count()) return false;
  return StartSequence(index);
}

// Returns true only when the series has started now. During a seal test it returns false although
// the start is pending; the message sent later brings the same index back here.
bool AcquisitionCommands::StartSequence(int index) {
  if (!Idle()) {
    if (!SealTestRunning()) return false;
    StartAfterSealTest(kStartSequenceTimer,
                       [this, index] { context_.messages.Dispatch(WindowMessageTable::kStartSequence, index); });
    return false;
  }
  // Selection and labels change before the start, so they stay on the new sequence even if the
  // series is then refused.
  if (!selector_.MakeCurrent(index)) return false;
  if (hooks_.relabelSequences) hooks_.relabelSequences();
  ShowRecordedChannels();
  state_.notStoredShown = false;
  state_.averageProgressText.clear();
  QrStimulation* sequence = ListItemAt(context_.stimulation.list, index);
  if (!context_.pulsed.StartSeries(sequence)) {
    Refresh();
    return false;
  }
  // Reached only after a successful start; a refused one leaves the refresh timer running.
  KillRefreshTimer();
  state_.runningLamp = true;
  Refresh();
  return true;
}

void AcquisitionCommands::SequenceRunning() {
  const QrStimulation* running = context_.acquisition.sequenceToRun.load();
  if (running == nullptr || !context_.stimulation.list) return;
  // Looked up by name in the list; a running stimulus whose name isn't there leaves the selection
  // as it is.
  const int index = FindByName(context_.stimulation.list.get(), running->name);
  if (index < 0) return;
  selector_.MakeCurrent(index);
  if (hooks_.relabelSequences) hooks_.relabelSequences();
}

// Doesn't wait for the end: it sets the request and returns, and Idle may stay false for a while.
// When idle it merely releases the buttons and the hold flag.
void AcquisitionCommands::Break() {
  if (Idle()) {
    state_.stopPressed = false;
    state_.breakPressed = false;
    state_.holdPressed = false;
    context_.acquisition.hold = false;
    Refresh();
    return;
  }
  AcquisitionState& acquisition = context_.acquisition;
  acquisition.breakRequest = true;
  // Asked before the seal test flags are cleared below, because the answer is drawn from the
  // acquisition state.
  if (SealTestRunning()) {
    services_.ReleaseSealTestButton();
    services_.RepaintFrontPanel();
  } else {
    context_.host.WriteLine("Break");
  }
  state_.stopPressed = false;
  state_.breakPressed = false;
  acquisition.ClearSealTestFlags();
  Refresh();
}

void AcquisitionCommands::Stop() {
  if (Idle()) return;
  if (SealTestRunning()) {
    Break();
    context_.acquisition.ClearSealTestFlags();
    return;
  }
  // A toggle: a second press before the acquisition has ended takes the request back.
  state_.stopPressed = !state_.stopPressed;
  context_.acquisition.stopRequest = state_.stopPressed;
  Refresh();
}

void AcquisitionCommands::ToggleHold() {
  const bool allowed = RecordingRunning();
  // Without a recording the result is false whatever the button showed, so the call then releases
  // hold.
  state_.holdPressed = allowed && !state_.holdPressed;
  context_.acquisition.hold = state_.holdPressed;
  Refresh();
}

bool AcquisitionCommands::ToggleStore() {
  // Storing can't be switched during a recording, but a seal test doesn't prevent it.
  if (!Idle() && !SealTestRunning()) return false;
  SettingsRecord& settings = context_.settings.Current();
  if (settings.storeOnFile == 0) {
    if (context_.currentFile && context_.currentFile->readOnly != 0) {
      context_.host.Sorry("File is read only");
      return false;
    }
    if (!context_.currentFile) {
      // The file is checked again after the question, so a yes without an open file doesn't switch
      // storing on.
      if (!services_.AskForDataFile() || !context_.currentFile) return false;
    }
  }
  settings.storeOnFile = settings.storeOnFile != 0 ? 0 : 1;
  if (settings.storeOnFile != 0) state_.notStoredShown = false;
  Refresh();
  return true;
}

// Works as a toggle: starts when idle, stops a running seal test, and does nothing during a
// recording.
void AcquisitionCommands::SealTest() {
  if (Idle()) {
    ShowRecordedChannels();
    if (!services_.StartSealTest()) return;
    KillRefreshTimer();
    state_.runningLamp = true;
    Refresh();
  } else if (SealTestRunning()) {
    services_.ReleaseSealTestButton();
    Break();
  }
}

bool AcquisitionCommands::StartContinuousSealTest(QrStimulation* testPulse) {
  if (!Idle()) return false;
  ShowRecordedChannels();
  context_.host.KillTimer(kRefreshTimer);
  if (!context_.continuousSealTest.StartContinuousSealTest(testPulse)) return false;
  // Has to come before the lamp is lit, since it puts out both lamps.
  ReleaseStatusButtons();
  state_.runningLamp = true;
  Refresh();
  return true;
}

void AcquisitionCommands::OpenStimulationEditor() {
  if (!services_.Has(ViewService::StimulationEditor)) return;
  if (Idle()) {
    services_.OpenStimulationEditor(context_.stimulation.currentIndex);
  } else if (SealTestRunning()) {
    StartAfterSealTest(kStimulationEditorTimer,
                       [this] { context_.messages.Dispatch(WindowMessageTable::kOpenStimulationEditor, 0); });
  }
}

void AcquisitionCommands::RunWithSealTestStopped(std::function<void()> dialog) {
  if (Idle()) {
    dialog();
  } else if (SealTestRunning()) {
    // The action runs only once Idle holds, so the toggle SealTest starts a test here unless the
    // dialog has left an acquisition running.
    StartAfterSealTest(kSettingsDialogTimer, [this, dialog = std::move(dialog)] {
      dialog();
      SealTest();
    });
  }
}

void AcquisitionCommands::StartGapFree() {
  if (!services_.Has(ViewService::GapFree)) return;
  // The windows are laid out before the idle check, so the channel count is brought up to date
  // even when the start is delayed or ignored.
  const int channels = context_.settings.Current().numberOfChannels;
  if (channels != display_.DisplayedChannels()) display_.SetDisplayedChannelCount(channels);
  if (!Idle()) {
    if (SealTestRunning())
      StartAfterSealTest(kGapFreeTimer, [this] { context_.messages.Dispatch(WindowMessageTable::kStartGapFree, 0); });
    return;
  }
  // Refused parameters leave the refresh timer running: the holding potential still goes to the interface.
  if (context_.gapFree.StartRecording() != GapFreeControl::StartResult::kStarted) {
    state_.gapFreeLamp = false;
    Refresh();
    return;
  }
  context_.acquisition.ClearSealTestFlags();
  KillRefreshTimer();
  ReleaseStatusButtons();
  // Lit after ReleaseStatusButtons, which would put it out again.
  state_.gapFreeLamp = true;
  state_.notStoredShown = false;
  display_.ClearScreen();
  // The windows are scaled for a chunk at the first drawing, when the recording is shown.
  display_.ForgetScaling();
  Refresh();
}

void AcquisitionCommands::ReleaseStatusButtons() {
  state_.runningLamp = false;
  state_.gapFreeLamp = false;
  state_.stopPressed = false;
  state_.breakPressed = false;
  state_.holdPressed = false;
  state_.averageProgressText.clear();
}

void AcquisitionCommands::AcquisitionFinished() {
  StartRefreshTimer();
  ReleaseStatusButtons();
  AcquisitionState& acquisition = context_.acquisition;
  acquisition.hold = false;
  // The exchange takes the request and clears it in one step, so one request prints once.
  if (acquisition.printDataSize.exchange(false)) services_.PrintDataSize();
  context_.pulsed.Reap();
  context_.gapFree.Reap();
  context_.continuousSealTest.Reap();
  Refresh();
  // Asked after the three Reap calls, so that they can first drop what has ended. The slot is
  // emptied before the action runs, which lets the action register a new one. If something still
  // runs, the action waits for the next finish.
  if (whenIdle_ && Idle()) std::exchange(whenIdle_, {})();
}

void AcquisitionCommands::WhenIdle(std::function<void()> action) {
  if (Idle()) {
    action();
  } else {
    // There is one slot: a second action registered while busy replaces the first.
    whenIdle_ = std::move(action);
  }
}

void AcquisitionCommands::NotStored() {
  state_.notStoredShown = true;
  Refresh();
}

void AcquisitionCommands::AverageProgress() {
  const AcquisitionState& acquisition = context_.acquisition;
  // With 3 sweeps done of 10 the text is "3/10".
  state_.averageProgressText =
      std::to_string(acquisition.averageProgress.load()) + "/" + std::to_string(acquisition.averageCount.load());
  Refresh();
}

void AcquisitionCommands::StartViewTimers() {
  // Shows a text at once; the timer's first tick comes a second later.
  ResetElapsedTimer();
  StartRefreshTimer();
  context_.host.StartTimer(kElapsedTimer, kElapsedPeriodMs, [this] { ElapsedTick(); });
}

void AcquisitionCommands::StartRefreshTimer() {
  // A setting of zero or less becomes a period of 1 ms.
  const int period = std::max(1, context_.settings.Current().parameterUpdateTimeMs);
  context_.host.StartTimer(kRefreshTimer, period, [this] { RefreshTick(); });
}

void AcquisitionCommands::KillRefreshTimer() { context_.host.KillTimer(kRefreshTimer); }

void AcquisitionCommands::RefreshTick() {
  services_.RefreshReadings();
  services_.RefreshDigitalOutputs();
  // Written only when idle, so that the timer doesn't put the holding potential on the interface
  // while an acquisition is using it.
  if (Idle()) holding_.WriteToInterface(context_.adda, context_.settings.Current());
  services_.PollDigitalInputTriggers();
}

void AcquisitionCommands::ResetElapsedTimer() {
  elapsed_.Reset(context_.host.LocalTime());
  ElapsedTick();
}

void AcquisitionCommands::ElapsedTick() {
  state_.elapsedText = elapsed_.Text(context_.host.LocalTime());
  if (hooks_.elapsedChanged) hooks_.elapsedChanged();
}

// Keeps the sign and cuts the size: with a limit of 200, -250 becomes -200 and a line reports both
// numbers.
double AcquisitionCommands::PlayableHolding(double value) {
  const SettingsRecord& settings = context_.settings.Current();
  const double limit = HoldingLimit(context_.adda, settings);
  // Negated so that a comparison with NaN counts as within the limit and returns the value
  // unchanged.
  if (!(std::fabs(value) > limit)) return value;
  const double playable = std::copysign(limit, value);
  const std::string unit = " " + HoldingPotential::Unit(settings);
  context_.host.WriteLine(HoldingPotential::Label(settings) + " " + FormatSignificant(value, 6) + unit +
                          " is beyond the range of the DAC: set to " + FormatSignificant(playable, 6) + unit);
  return playable;
}

bool AcquisitionCommands::SetHolding(double value) {
  // Infinite and NaN values are turned away before limiting, so infinity isn't cut down to the
  // largest playable value.
  if (!std::isfinite(value) || !holding_.SetAbsolute(PlayableHolding(value))) return false;
  Refresh();
  return true;
}

bool AcquisitionCommands::StepHolding(double step) {
  // Steps smaller than 1e-12 count as none, so a zero increment or direction returns false and
  // changes nothing.
  if (!std::isfinite(step) || std::fabs(step) < 1e-12) return false;
  // The sum goes through the limit again: at 190 with a limit of 200, a step of 20 ends at 200.
  return SetHolding(holding_.Value() + step);
}

bool AcquisitionCommands::StepHoldingByIncrement(int direction) {
  // The sign of the direction sets the way: -1 with an increment of 10 steps by -10.
  return StepHolding(direction * context_.settings.Current().holdingIncrementMv);
}
