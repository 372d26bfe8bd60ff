/*
 * Joins the parts of the main view and decides which requests are allowed in the present
 * acquisition state. Window messages reach the commands, the display or the services through
 * handlers registered in the constructor and cleared in the destructor. Requests from the widgets
 * first ask the commands whether the view is idle or a seal test runs. Changes then go back to the
 * widgets through the hooks, which may be unset.
 */
#include "app/mainview/MainViewCore.h"

#include <algorithm>

#include "acq/AcquisitionState.h"
#include "acq/AdDaInterface.h"
#include "app/mainview/StatusLine.h"
#include "base/WindowMessageTable.h"
#include "data/DataFile.h"
#include "settings/SettingsSets.h"
#include "stim/QrStimulation.h"
#include "stim/StimulusFile.h"

namespace {

// Must list every id that RegisterMessages registers: the destructor clears the handlers by this
// list, and one left out would keep a pointer to a destroyed view.
constexpr int kHandledMessages[] = {
    WindowMessageTable::kAcquisitionFinished, WindowMessageTable::kSequenceRunning,
    WindowMessageTable::kDrawNewPoints,       WindowMessageTable::kSweepEnded,
    WindowMessageTable::kStartSequence,       WindowMessageTable::kOpenStimulationEditor,
    WindowMessageTable::kStartGapFree,        WindowMessageTable::kShowNotStored,
    WindowMessageTable::kForgetScaling,       WindowMessageTable::kShowAverageProgress,
};

}  // namespace

// Members are built in the order of their declaration, so the display, selector and holding value
// exist before the commands that refer to them. The two callbacks given to controls_ use
// commands_, which is built after it, so they must not be called during construction. A null
// services pointer is replaced by NoViewServices, so services_ can be dereferenced without a test.
MainViewCore::MainViewCore(MainViewContext context, std::unique_ptr<MainViewServices> services)
    : context_(context),
      services_(services ? std::move(services) : std::make_unique<NoViewServices>()),
      display_(context_.host, context_.settings, context_.acquisition, context_.buffers),
      selector_(context_.stimulation),
      holding_(context_.acquisition),
      controls_(
          context_.settings, display_, [this] { return commands_.Idle(); },
          [this] { return commands_.SealTestRunning(); }),
      commands_(context_, *services_, display_, selector_, holding_, state_) {
  // The larger of the two sample sizes is used, and it is asked from the interface at each call
  // rather than stored once.
  display_.SetSampleBytesSource(
      [this] { return std::max(context_.adda.GetADCSampleBytes(), context_.adda.GetDACSampleBytes()); });
  RegisterMessages();
}

// A running acquisition is only asked to stop here. The handlers are cleared before any member is
// destroyed, because they capture this view.
MainViewCore::~MainViewCore() {
  if (!commands_.Idle()) context_.acquisition.breakRequest = true;
  for (int id : kHandledMessages) context_.messages.Register(id, {});
}

// Passes one set of widget hooks on to the controls, commands and display, so a hook replaced
// later must be set through here again to reach them.
void MainViewCore::SetHooks(const Hooks& hooks) {
  hooks_ = hooks;
  controls_.SetHooks({hooks.refreshControls, hooks.updateMenus});
  commands_.SetHooks({hooks.refreshControls, hooks.relabelSequences, hooks.elapsedChanged});
  TraceDisplay::ViewHooks viewHooks;
  viewHooks.controlsChanged = hooks.refreshControls;
  display_.SetViewHooks(viewHooks);
}

SettingsRecord& MainViewCore::Settings() { return context_.settings.Current(); }

// Only kStartSequence uses the message parameter, as the sequence index. The editor message opens
// the store's current sequence instead.
void MainViewCore::RegisterMessages() {
  WindowMessageTable& table = context_.messages;
  table.Register(WindowMessageTable::kAcquisitionFinished, [this](std::intptr_t) { commands_.AcquisitionFinished(); });
  table.Register(WindowMessageTable::kSequenceRunning, [this](std::intptr_t) { commands_.SequenceRunning(); });
  table.Register(WindowMessageTable::kDrawNewPoints, [this](std::intptr_t) { display_.DrawNewPoints(); });
  table.Register(WindowMessageTable::kSweepEnded, [this](std::intptr_t) { display_.SweepEnded(); });
  table.Register(WindowMessageTable::kStartSequence,
                 [this](std::intptr_t index) { commands_.StartSequence(static_cast<int>(index)); });
  table.Register(WindowMessageTable::kOpenStimulationEditor,
                 [this](std::intptr_t) { services_->OpenStimulationEditor(context_.stimulation.currentIndex); });
  table.Register(WindowMessageTable::kStartGapFree, [this](std::intptr_t) { commands_.StartGapFree(); });
  table.Register(WindowMessageTable::kShowNotStored, [this](std::intptr_t) { commands_.NotStored(); });
  table.Register(WindowMessageTable::kForgetScaling, [this](std::intptr_t) { display_.ForgetScaling(); });
  table.Register(WindowMessageTable::kShowAverageProgress, [this](std::intptr_t) { commands_.AverageProgress(); });
}

bool MainViewCore::SelectSet(int index) {
  if (!commands_.Idle()) return false;
  if (!context_.settings.SelectSet(index)) return false;
  // The new set may have another channel count, so the display is adapted before the hooks let the
  // widgets read the settings.
  display_.SetDisplayedChannelCount(Settings().numberOfChannels);
  if (hooks_.updateMenus) hooks_.updateMenus();
  if (hooks_.refreshControls) hooks_.refreshControls();
  return true;
}

bool MainViewCore::MoveSequences(SequenceMove move) {
  // A seal test is allowed here, unlike in SelectSet, which would exchange the whole settings
  // record under the running acquisition.
  if (!commands_.Idle() && !commands_.SealTestRunning()) return false;
  bool moved = false;
  switch (move) {
    case SequenceMove::First:
      moved = selector_.GoFirst();
      break;
    case SequenceMove::Left:
      moved = selector_.MoveLeft();
      break;
    case SequenceMove::Right:
      moved = selector_.MoveRight();
      break;
    case SequenceMove::Last:
      moved = selector_.GoLast();
      break;
  }
  if (moved && hooks_.relabelSequences) hooks_.relabelSequences();
  return moved;
}

QrSeries* MainViewCore::SeriesForFixGain() {
  // The recording threads append to the data file.
  if (!(commands_.Idle() || commands_.SealTestRunning())) return nullptr;
  const std::optional<int> selected = services_->SelectedSeries();
  DataFile* file = context_.currentFile.get();
  if (!selected || file == nullptr) return nullptr;
  QrSeries* series = file->SeriesAt(*selected);
  if (series == nullptr) return nullptr;
  if (file->readOnly != 0) {
    context_.host.Sorry("File is read only");
    return nullptr;
  }
  // This is only a warning: the series is still returned for editing.
  if (series->NumberOfChannels > SeriesGains::kChannels) {
    context_.host.Sorry("ERROR: MORE THAN 4 CHANNELS; ONLY THE FIRST 4 ARE CONSIDERED HERE");
  }
  return series;
}

// The gains are converted with the voltage range and ADC range of the present interface. If
// Replace refuses, the data is not marked as modified.
bool MainViewCore::FixGains(QrSeries& series, const SeriesGains::Gains& gains) {
  const SeriesGains conversion(context_.adda.GetADCVoltageRange(), context_.adda.GetADCRange());
  if (!conversion.Replace(series, gains)) return false;
  context_.acquisition.dataModified = true;
  return true;
}

// When idle, the result of show is returned directly. During a seal test true only means that
// showing has been put off until the break has taken effect; the later result is dropped. Any
// other acquisition gives false and goes on undisturbed.
bool MainViewCore::ShowWhenPossible(std::function<bool()> show) {
  if (commands_.Idle()) return show();
  if (!commands_.SealTestRunning()) return false;
  commands_.Break();
  // The callable is moved into the lambda because the parameter is gone by the time it runs.
  commands_.WhenIdle([show = std::move(show)] { show(); });
  return true;
}

bool MainViewCore::ShowStoredSeries(int seriesIndex) {
  // The indices are captured by value, but the current file is looked up when the lambda runs, so
  // a delayed call uses the file that is open then.
  return ShowWhenPossible(
      [this, seriesIndex] { return display_.ShowStoredSeries(context_.currentFile.get(), seriesIndex); });
}

bool MainViewCore::ShowStoredSweep(int seriesIndex, int sweepIndex) {
  return ShowWhenPossible([this, seriesIndex, sweepIndex] {
    return display_.ShowStoredSweep(context_.currentFile.get(), seriesIndex, sweepIndex);
  });
}

std::string MainViewCore::StatusText() {
  const AcquisitionState& acquisition = context_.acquisition;
  StatusLine::Facts facts;
  context_.adda.GetDeviceName(facts.interfaceName);
  facts.elapsed = state_.elapsedText;
  // The atomic pointer is loaded once, so the null test and the later reads use the same sequence.
  const QrStimulation* sequence = acquisition.sequenceToRun.load();
  // The seal test is tested first and so takes precedence over the other running flags.
  if (commands_.SealTestRunning()) {
    facts.activity = StatusLine::Activity::SealTest;
  } else if (acquisition.gapFreeRunning) {
    facts.activity = StatusLine::Activity::GapFree;
  } else if (acquisition.pulsedSeriesRunning && sequence != nullptr) {
    facts.activity = StatusLine::Activity::Series;
    facts.sequence = sequence->name;
    facts.sweep = acquisition.sweepNumber;
    facts.sweeps = sequence->numberOfSweeps;
    facts.averageCount = acquisition.averageCount;
    facts.sweepOfAverage = acquisition.sweepOfAverage;
  }
  return StatusLine::Compose(facts);
}
