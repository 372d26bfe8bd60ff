/*
 * Builds the front panel's core on the parts of the acquisition, shows it in a Params widget and
 * supplies the rig's frame with its readings. The constructor makes core and widget; Attach,
 * called once the main view exists, adds the menu entries and puts the widget into the frame.
 * Changes in the core come back through a hook that redraws the widget.
 */
#include "app/ui/FrontPanelPane.h"

#include "analysis/FrontPanelCore.h"
#include "analysis/ui/Params.h"
#include "app/control/PanelWiring.h"
#include "app/mainview/MainViewCore.h"
#include "app/shell/FrameAcquisition.h"
#include "app/shell/QuarbelCore.h"
#include "base/ui/FrameInterface.h"
#include "hw/alsa/AudioSineOutThread.h"

FrontPanelPane::FrontPanelPane(QuarbelCore& core, HostPort& host, FrameAcquisition& acquisition)
    : acquisition_(acquisition), tone_(AudioSineOutThread::OnProfileDevice(host)) {
  // The core keeps to *tone_, so the tone is made first; being declared before core_, it is also
  // destroyed after it.
  core_ = std::make_unique<FrontPanelCore>(FrontPanelContext{host, core.Settings(), acquisition.State(),
                                                             acquisition.Interface(), acquisition.Buffers(),
                                                             acquisition.Pulsed(), core.WindowMessages(), *tone_});
  FrontPanelCore& panel = *core_;
  acquisition.Rig().Frame().SetReadingsSource([&panel] { return panel.Readings(); });
  widget_ = new Params(panel);
  panel.SetHooks({[this] { widget_->ShowValues(); }, {}, {}, {}});
}

// Readings source and hooks go first, so that neither calls into a deleted core or widget. The
// frame must not have deleted the widget before, since widget_ is a plain pointer.
FrontPanelPane::~FrontPanelPane() {
  acquisition_.Rig().Frame().SetReadingsSource({});
  core_->SetHooks({});
  delete widget_;  // before the core it shows
}

void FrontPanelPane::Attach(FrameInterface& frame, MainViewCore& view) {
  FrontPanelCore& panel = *core_;
  AcquisitionCommands& commands = view.Commands();
  PanelWiring::Attach(panel, view, [this] { widget_->ShowValues(); });
  QObject::connect(widget_, &Params::sealTestClicked, widget_, [&commands] { commands.SealTest(); });

  frame.ConnectCommand("Actions", "Calc Rs Cm (when seal test on)", [&panel] { panel.RequestRsCm(); });
  frame.ConnectCommand("Actions", "Play sound", [&panel] { panel.TogglePlaySound(); });
  frame.ConnectCommand("Actions", "Next gain value", [&panel] { panel.StepGain(LookupTable::Direction::Up); });
  frame.ConnectCommand("Actions", "Previous gain value", [&panel] { panel.StepGain(LookupTable::Direction::Down); });
  frame.ConnectCommand("Actions", "Zap", [&panel] { panel.Zap(); });
  frame.ReplacePane(FrameInterface::FrontPanel, widget_);
  // Refreshed before the values are shown, so the pane starts with current readings.
  panel.RefreshReadings();
  widget_->ShowValues();
}
