/*
 * Builds the view, front panel, analysis and command control on a given rig and connects them
 * through callbacks. The constructor creates the parts in the order in which they need each other
 * and then hooks them into the rig's frame. The destructor runs the other way: it stops commands,
 * breaks the acquisition, shuts the rig down and only then unhooks the callbacks. The rig and the
 * settings are held by reference and must outlive the session.
 */
#include "app/control/HeadlessSession.h"

#include "acq/RecordingRig.h"
#include "acq/SilentToneOutput.h"
#include "analysis/FrontPanelCore.h"
#include "analysis/OnlineAnalysis.h"
#include "app/control/CommandControl.h"
#include "app/control/PanelWiring.h"
#include "app/mainview/MainViewCore.h"
#include "data/DataFile.h"
#include "settings/SettingsSets.h"

namespace {

// The parts beside the view: the front panel, the gap-free recording, the digital lines and the data file of the
// session.
class HeadlessViewServices : public NoViewServices {
 public:
  HeadlessViewServices(RecordingRig& rig, FrontPanelCore& panel, bool newDataFileAllowed)
      : rig_(rig), panel_(panel), newDataFileAllowed_(newDataFileAllowed) {}

  // Set after construction, because the control needs the view and the view owns this object;
  // until then the digital calls do nothing.
  void SetControl(CommandControl* control) { control_ = control; }

  bool Has(ViewService service) const override {
    switch (service) {
      case ViewService::DataFileQuestion:
        // The same flag decides AskForDataFile, so the two answers agree.
        return newDataFileAllowed_;
      case ViewService::FrontPanel:
      case ViewService::Readings:
      case ViewService::GapFree:
      case ViewService::DigitalOutputs:
      case ViewService::DigitalInputTriggers:
        return true;
      default:
        return false;
    }
  }
  bool AskForDataFile() override {
    if (!newDataFileAllowed_) return false;
    // A file already in the slot is kept; a new one is made only when the slot is empty.
    if (!rig_.CurrentFile()) rig_.CurrentFile() = std::make_unique<DataFile>();
    return true;
  }
  bool StartSealTest() override { return panel_.StartSealTest(); }
  void ReleaseSealTestButton() override { panel_.ReleaseSealTestButton(); }
  void RefreshReadings() override {
    panel_.RefreshReadings();
    panel_.ShowValues();
  }
  void RefreshDigitalOutputs() override {
    if (control_ != nullptr) control_->RefreshDigitalOutputs();
  }
  void PollDigitalInputTriggers() override {
    if (control_ != nullptr) control_->PollDigitalInputTriggers();
  }

 private:
  RecordingRig& rig_;
  FrontPanelCore& panel_;
  bool newDataFileAllowed_;
  CommandControl* control_ = nullptr;
};

}  // namespace

HeadlessSession::HeadlessSession(RecordingRig& rig, SettingsSets& settings, WindowMessageTable& messages,
                                 Options options, std::function<void()> pump)
    : rig_(rig), pump_(std::move(pump)), tone_(std::make_unique<SilentToneOutput>()) {
  HostPort& host = rig.Host();
  panel_ = std::make_unique<FrontPanelCore>(
      FrontPanelContext{host, settings, rig.State(), rig.Interface(), rig.Buffers(), rig.Pulsed(), messages, *tone_});
  auto services = std::make_unique<HeadlessViewServices>(rig, *panel_, options.newDataFileAllowed);
  // The view takes ownership below, but the object itself does not move, so this reference stays
  // good for SetControl.
  HeadlessViewServices& servicesSeen = *services;
  view_ = std::make_unique<MainViewCore>(
      MainViewContext{host, settings, rig.State(), rig.Buffers(), rig.Interface(), rig.Stimulation(), rig.Pulsed(),
                      rig.GapFree(), rig.ContinuousSealTest(), messages, rig.CurrentFile()},
      std::move(services));
  control_ =
      std::make_unique<CommandControl>(CommandControl::Parts{*view_, panel_.get(), options.digitalInputMonitoring});
  servicesSeen.SetControl(control_.get());

  // The settings are looked up at each call instead of once, so the analysis follows whichever set
  // is current.
  analysis_ = std::make_unique<OnlineAnalysis>(host, [&settings] { return &settings.Current(); });
  OnlineAnalysis& analysis = *analysis_;
  rig.Frame().SetSweepAnalysis(
      [&analysis](const SweepAnalysisRequest& request) { return analysis.AnalyseSweep(request); });
  // References to the parts themselves are captured below, so these callbacks must be removed
  // before the parts are destroyed.
  FrontPanelCore& panel = *panel_;
  MainViewCore& view = *view_;
  CommandControl& control = *control_;
  PanelWiring::Attach(panel, view, {});
  rig.Frame().SetReadingsSource([&panel] { return panel.Readings(); });
  rig.Frame().SetHoldingSource([&view] { return view.Holding().Value(); });
  rig.Frame().SetDigitalInputPoll([&control] { control.PollFromAcquisition(); });
}

HeadlessSession::~HeadlessSession() {
  // Comes first, so that no waiting string resumes and issues further commands during the
  // shutdown.
  control_->StopBatchExecution();
  if (!view_->Commands().Idle()) view_->Commands().Break();
  // An empty pump is replaced by one that does nothing, since calling an empty std::function
  // throws.
  rig_.Shutdown(pump_ ? pump_ : [] {});
  // The callbacks are dropped after the shutdown and before the members they refer to are
  // destroyed.
  rig_.Frame().SetDigitalInputPoll({});
  rig_.Frame().SetSweepAnalysis({});
  rig_.Frame().SetHoldingSource({});
  rig_.Frame().SetReadingsSource({});
}

void HeadlessSession::Start() {
  view_->Commands().StartViewTimers();
  panel_->RefreshReadings();
}

bool HeadlessSession::AtRest() const {
  const CommandProcessor& processor = control_->Processor();
  // A string that no timer will resume counts as at rest; otherwise a caller waiting for rest
  // would wait forever.
  const bool waiting = processor.Busy() && !processor.SuspendedForever();
  return !waiting && !control_->AcquisitionExists();
}
