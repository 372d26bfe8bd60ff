#include "app/ui/MainViewPane.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <thread>

#include "analysis/FrontPanelCore.h"
#include "analysis/ui/Params.h"
#include "app/control/CommandControl.h"
#include "app/shell/FrameAcquisition.h"
#include "app/shell/QuarbelCore.h"
#include "app/ui/CommandPane.h"
#include "app/ui/FrontPanelPane.h"
#include "app/ui/OnlineAnalysisPane.h"
#include "app/ui/PolluxPane.h"
#include "app/ui/dialogs/DiagSelectNidaqmxDevice.h"
#include "app/ui/view/CQuarbelView.h"
#include "app/ui/view/FigureCommands.h"
#include "app/ui/view/SettingsDialogCommands.h"
#include "app/ui/view/ViewCommands.h"
#include "app/ui/view/ViewControlPanel.h"
#include "base/ui/FrameInterface.h"
#include "data/document/AcquisitionGuard.h"
#include "data/ui/CQuarbelDoc.h"
#include "hw/nidaqmx/AdDaNidaqmx.h"
#include "settings/SettingsRecord.h"
#include "stim/editor/PgfEditor.h"
#include "stim/ui/PgfDiag.h"

namespace {

constexpr int kStatusLinePeriodMs = 200;

// Lets waiting workers deliver their messages while the user-interface thread waits for them.
void Pump() {
  // User input stays queued, so it cannot start a new command inside the wait, while blocking
  // calls from workers still get through; without that, a worker waiting for this thread would
  // never finish.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The parts beside the main view in this application. The document answers the data-file question and writes
// the data-size line, the front panel starts the seal test and takes the readings, the gap-free recording is
// there, the data tree tells its selection, the command language keeps the digital lines and the stimulation
// editor edits the rig's stimulation list; every other part is listed as absent here until it is built.
class FrameViewServices : public NoViewServices {
 public:
  FrameViewServices(FileCommands& files, DataDocument& data, FrontPanelPane& panel,
                    const std::function<std::optional<int>()>& selected, HostPort& host, StimulationStore& stimulation,
                    std::unique_ptr<QrStimulation>& copiedProtocol)
      : files_(files),
        data_(data),
        panel_(panel),
        selected_(selected),
        host_(host),
        stimulation_(stimulation),
        copiedProtocol_(copiedProtocol) {}

  // The command language, once it is there (before the view's timers start).
  void SetCommandControl(CommandControl* control) { control_ = control; }
  // The Settings dialog on a set (the set buttons' "E&dit").
  void SetSettingsEditor(std::function<void(int set)> edit) { editSettings_ = std::move(edit); }
  // The view, as soon as it exists (before its menus are made).
  void SetView(CQuarbelView* view) { view_ = view; }

  bool Has(ViewService service) const override {
    switch (service) {
      case ViewService::DataFileQuestion:
      case ViewService::DataSizeLine:
      case ViewService::GapFree:
      case ViewService::DataTreeSelection:
      case ViewService::FrontPanel:
      case ViewService::Readings:
        return true;
      case ViewService::DigitalOutputs:
      case ViewService::DigitalInputTriggers:
        return control_ != nullptr;
      case ViewService::SettingsDialog:
        return editSettings_ != nullptr;
      case ViewService::StimulationEditor:
        return view_ != nullptr;
      case ViewService::OtherAcquisitions:
        return false;
    }
    return false;
  }
  bool AskForDataFile() override { return files_.AskForDataFile(); }
  void PrintDataSize() override { data_.PrintDataSize(); }
  bool StartSealTest() override { return panel_.Core().StartSealTest(); }
  void ReleaseSealTestButton() override { panel_.Core().ReleaseSealTestButton(); }
  void RepaintFrontPanel() override { panel_.Widget()->ShowValues(); }
  void RefreshReadings() override {
    panel_.Core().RefreshReadings();
    panel_.Core().ShowValues();
  }
  std::optional<int> SelectedSeries() override { return selected_ ? selected_() : std::nullopt; }
  void RefreshDigitalOutputs() override {
    if (control_ != nullptr) control_->RefreshDigitalOutputs();
  }
  void PollDigitalInputTriggers() override {
    if (control_ != nullptr) control_->PollDigitalInputTriggers();
  }
  void EditSettings(int set) override {
    if (editSettings_) editSettings_(set);
  }
  // The editor works on a copy; "OK" puts it in place of the list, which no recording may be using then.
  void OpenStimulationEditor(int sequenceIndex) override {
    if (view_ == nullptr) return;
    MainViewCore& view = view_->Core();
    SettingsRecord& settings = view.Settings();
    PgfEditor editor(host_, stimulation_, sequenceIndex, view.Holding().Value(),
                     {settings.gapFreeSampleTimeMs, settings.gapFreeTimeWindowS}, copiedProtocol_, editorMemory_);
    PgfDiag dialog(editor, view_);
    dialog.SetAcceptCheck([this, &view] {
      if (view.Commands().Idle()) return true;
      host_.Sorry("The stimulation list cannot be replaced while an acquisition runs");
      return false;
    });
    if (dialog.exec() != QDialog::Accepted) {
      editor.Discard();
      return;
    }
    editor.CommitTo(stimulation_, settings);
    view_->Controls().RelabelSequences();
    view_->RefreshControls();
  }

 private:
  FileCommands& files_;
  DataDocument& data_;
  FrontPanelPane& panel_;
  const std::function<std::optional<int>()>& selected_;
  HostPort& host_;
  StimulationStore& stimulation_;
  std::unique_ptr<QrStimulation>& copiedProtocol_;
  PgfMemory editorMemory_;
  CommandControl* control_ = nullptr;
  std::function<void(int set)> editSettings_;
  CQuarbelView* view_ = nullptr;
};

}  // namespace

MainViewPane::MainViewPane(QuarbelCore& core, HostPort& host)
    : core_(core),
      host_(host),
      acquisition_(std::make_unique<FrameAcquisition>(host, core.Settings(), core.Simulator())) {
  if (auto* nidaqmx = dynamic_cast<AdDaNidaqmx*>(acquisition_->Interface().Backend(InterfaceKind::Nidaqmx))) {
    nidaqmx->SetDeviceChooser([](const std::vector<AdDaNidaqmx::DeviceEntry>& devices) {
      return DiagSelectNidaqmxDevice::Choose(devices, QApplication::activeWindow());
    });
  }
  core_.SetInterfaceStarter([this](int kind) { return acquisition_->StartInterface(kind); });
  core_.SetDeviceNameSource([this] { return acquisition_->DeviceName(); });
  core_.SetStartProblemSource([this] { return acquisition_->InterfaceStartProblem(); });
}

MainViewPane::~MainViewPane() {
  core_.SetAcquisitionBreaker({});
  core_.SetWorkersRunningQuery({});
  core_.SetStartProblemSource({});
  core_.SetDeviceNameSource({});
  core_.SetInterfaceStarter({});
  acquisition_->Shutdown(Pump);
  acquisition_->Rig().Frame().SetDigitalInputPoll({});
  pollux_.reset();
  commandPane_.reset();  // after the threads that poll the digital inputs, before the view it works on
  online_.reset();       // it takes its analyser back from the view's display, so before the view
  delete view_;          // before what its core works on
  panel_.reset();
}

void MainViewPane::Attach(FrameInterface& frame, CQuarbelDoc& document) {
  if (view_ != nullptr) return;
  DataDocument& data = document.Data();
  FrameAcquisition& acquisition = *acquisition_;
  acquisition.ConnectDataFiles(data.CurrentSlot(), data.UnsavedSlot(), &data.DataByteCounter(), &data.DataLock());
  data.ShareModifiedFlag(acquisition.State().dataModified);
  data.SetJournal(&acquisition.Journal());

  panel_ = std::make_unique<FrontPanelPane>(core_, host_, acquisition);
  auto services = std::make_unique<FrameViewServices>(document.Commands(), data, *panel_, selectedSeries_, host_,
                                                      acquisition.Stimulation(), core_.CopiedProtocol());
  FrameViewServices& servicesSeen = *services;
  view_ = new CQuarbelView(
      MainViewContext{host_, core_.Settings(), acquisition.State(), acquisition.Buffers(), acquisition.Interface(),
                      acquisition.Stimulation(), acquisition.Pulsed(), acquisition.Rig().GapFree(),
                      acquisition.Rig().ContinuousSealTest(), core_.WindowMessages(), data.CurrentSlot()},
      std::move(services));
  servicesSeen.SetView(view_);
  MainViewCore& view = view_->Core();
  acquisition.SetHoldingSource([&view] { return view.Holding().Value(); });
  panel_->Attach(frame, view);
  online_ = std::make_unique<OnlineAnalysisPane>(core_, host_, acquisition);
  online_->Attach(frame, view, data);
  commandPane_ = std::make_unique<CommandPane>(frame, *view_, panel_->Core(), *panel_->Widget(),
                                               core_.Interface().digitalInputMonitoring);
  CommandControl& control = commandPane_->Control();
  servicesSeen.SetCommandControl(&control);
  acquisition.Rig().Frame().SetDigitalInputPoll([&control] { control.PollFromAcquisition(); });
  pollux_ = std::make_unique<PolluxPane>(frame, host_, *panel_->Widget(), control, acquisition.Rig().Frame());
  frame.ReplacePane(FrameInterface::MainView, view_);
  // After a file command the view shows no sweep and its controls what the command left (storing).
  CQuarbelView* shown = view_;
  QObject::connect(&document, &CQuarbelDoc::mainViewChanged, view_, [shown] {
    shown->Core().Display().ClearScreen();
    shown->RefreshControls();
  });
  QObject::connect(&document, &CQuarbelDoc::mainViewActivated, view_, [shown] { shown->setFocus(); });
  commands_ = new ViewCommands(frame, *view_);
  auto* settingsDialogs = new SettingsDialogCommands(frame, *view_);
  servicesSeen.SetSettingsEditor([settingsDialogs](int set) { settingsDialogs->EditSettings(set); });
  commands_->SetDataTreePane(frame.PaneWidget(FrameInterface::DataTree));
  new FigureCommands(frame, *view_, [&data] { return QString::fromStdString(data.Path().FileName()); });

  AcquisitionCommands& commands = view.Commands();
  guard_ = AcquisitionGuard(
      [&commands] {
        if (commands.Idle()) return AcquisitionGuard::Running::kNothing;
        return commands.SealTestRunning() ? AcquisitionGuard::Running::kSealTest
                                          : AcquisitionGuard::Running::kRecording;
      },
      [&commands] {
        commands.Break();
        for (int i = 0; i < 5000 && !commands.Idle(); ++i) Pump();
      });
  document.ConnectAcquisition(guard_, acquisition.State().dataModified);
  // What runs changes with every sweep, and without a message at its start: the status line looks often.
  auto* status = new QTimer(view_);
  QObject::connect(status, &QTimer::timeout, view_,
                   [&frame, &view] { frame.SetStatusText(QString::fromStdString(view.StatusText())); });
  status->start(kStatusLinePeriodMs);
  core_.SetWorkersRunningQuery([&commands] { return !commands.Idle(); });
  core_.SetAcquisitionBreaker([&commands] {
    if (!commands.Idle()) commands.Break();
  });
}

void MainViewPane::FirstDrawing() {
  if (view_ != nullptr) view_->FirstDrawing();
  if (pollux_) pollux_->StartUp(core_.Settings().Current().usePolluxController != 0);
}
