/*
 * Connects one OnlineAnalysis to its two sources of sweeps, the rig's frame and the main view's
 * display, and to the page that shows its results. The constructor hooks up the rig, so recorded
 * sweeps can be analysed before Attach adds the view, the dialogs and the message window. The
 * callbacks hold references to the analysis, so the destructor takes them back from the rig and
 * the view before it is destroyed.
 */
#include "app/ui/OnlineAnalysisPane.h"

#include "analysis/OnlineAnalysis.h"
#include "analysis/ui/CapacityAnalysisDiag.h"
#include "analysis/ui/OnlineAnalysisDiag.h"
#include "analysis/ui/OnlinePanel.h"
#include "analysis/ui/OnlinePlotWindow.h"
#include "app/mainview/MainViewCore.h"
#include "app/shell/FrameAcquisition.h"
#include "app/shell/QuarbelCore.h"
#include "app/ui/CommandView.h"
#include "base/ui/FrameInterface.h"
#include "data/DataFile.h"
#include "data/document/DataDocument.h"
#include "settings/SettingsSets.h"

OnlineAnalysisPane::OnlineAnalysisPane(QuarbelCore& core, HostPort& host, FrameAcquisition& acquisition)
    : core_(core), acquisition_(acquisition) {
  SettingsSets& settings = core.Settings();
  // The settings are looked up at each call, so the analysis follows a change of the current set.
  analysis_ = std::make_unique<OnlineAnalysis>(host, [&settings] { return &settings.Current(); });
  OnlineAnalysis& analysis = *analysis_;
  acquisition.Rig().Frame().SetSweepAnalysis(
      [&analysis](const SweepAnalysisRequest& request) { return analysis.AnalyseSweep(request); });
  // The page has no parent yet. Once placed, it may be deleted by its parent, and the QPointer
  // then becomes null.
  widget_ = new OnlinePanel(analysis, settings);
}

OnlineAnalysisPane::~OnlineAnalysisPane() {
  acquisition_.Rig().Frame().SetSweepAnalysis({});
  // view_ is null if Attach never ran.
  if (view_ != nullptr) view_->Display().SetSweepAnalyser({});
  analysis_->SetRecordingQuery({});
  delete widget_.data();  // before the analysis it shows, wherever it is placed
}

OnlinePanel* OnlineAnalysisPane::Widget() const { return widget_.data(); }

void OnlineAnalysisPane::Attach(FrameInterface& frame, MainViewCore& view, DataDocument& data) {
  OnlineAnalysis& analysis = *analysis_;
  SettingsSets& settings = core_.Settings();
  view_ = &view;
  view.Display().SetSweepAnalyser(
      [&analysis](const SweepAnalysisRequest& request) { return analysis.AnalyseSweep(request); });
  AcquisitionCommands& commands = view.Commands();
  // A seal test keeps the commands busy too, but does not count as a recording.
  analysis.SetRecordingQuery([&commands] { return !commands.Idle() && !commands.SealTestRunning(); });

  QWidget* window = &frame.Window();
  const auto editOnline = [this, &analysis, &settings, window] {
    // The page is checked after the dialog has closed, as it may be gone by then; a false result
    // from the dialog leaves it as it was.
    if (!OnlineAnalysisDiag::EditOnlineSettings(analysis, settings, window) || widget_ == nullptr) return;
    widget_->RefreshControls();
    widget_->Redraw();
  };
  OnlinePlotWindow* plot = widget_->Plot();
  plot->SetSettingsEditor(editOnline);
  plot->SetNotStoredQuery([&settings, &data] {
    // The slot is read at each query, so a file opened later is seen. The answer is yes only with
    // storing switched off and a writable file open.
    const std::unique_ptr<DataFile>& file = data.CurrentSlot();
    return settings.Current().storeOnFile == 0 && file != nullptr && file->readOnly == 0;
  });
  frame.ConnectCommand("Online Analysis", "&Settings", editOnline);
  frame.ConnectCommand("Online Analysis", "Capacity Analysis Settings", [this, &analysis, &settings, window] {
    if (CapacityAnalysisDiag::EditCapacitySettings(analysis, settings, window) && widget_ != nullptr) widget_->Redraw();
  });
  // If the pane is not a CommandView, the page stays unplaced and the destructor deletes it.
  if (auto* messages = qobject_cast<CommandView*>(frame.PaneWidget(FrameInterface::MessageView)))
    messages->SetPlotPage(widget_);
}
