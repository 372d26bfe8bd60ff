/*
 * Connects the command language to the menus and to the output buttons on the front panel. Menu
 * entries and button clicks go to the control or the diagnostics object, and the control reports
 * back through two hooks, one for the buttons and one for the menus. The constructor therefore
 * creates the buttons before it sets the hooks that use them.
 */
#include "app/ui/CommandPane.h"

#include <QWidget>

#include "analysis/ui/Params.h"
#include "app/control/CommandControl.h"
#include "app/control/DiagnosticCommands.h"
#include "app/ui/DigitalOutputButtons.h"
#include "app/ui/dialogs/DiagCommands.h"
#include "app/ui/view/CQuarbelView.h"
#include "base/ui/FrameInterface.h"

CommandPane::CommandPane(FrameInterface& frame, CQuarbelView& view, FrontPanelCore& panel, Params& panelWidget,
                         bool digitalInputMonitoring)
    : frame_(frame),
      view_(view),
      control_(std::make_unique<CommandControl>(CommandControl::Parts{view.Core(), &panel, digitalInputMonitoring})),
      diagnostics_(std::make_unique<DiagnosticCommands>(view.Core().Context().host)) {
  buttons_ = new DigitalOutputButtons(control_->Lines());
  panelWidget.AddSection(buttons_);
  // The buttons are the context object, so the connection ends when they are destroyed.
  QObject::connect(buttons_, &DigitalOutputButtons::lineClicked, buttons_, [this](int line) {
    control_->ToggleLine(line);
    buttons_->Refresh();
  });
  control_->SetHooks({[this] {
                        buttons_->Refresh();
                        buttons_->update();
                      },
                      [this] { frame_.UpdateMenus(); }});
  ConnectCommands();
}

// The hooks capture this pane, so they are taken away before its members are destroyed.
CommandPane::~CommandPane() { control_->SetHooks({}); }

void CommandPane::ConnectCommands() {
  CommandControl& control = *control_;
  DiagnosticCommands& diagnostics = *diagnostics_;
  frame_.ConnectCommand("Commands", "&Edit Commands", [this] { EditCommands(); });
  // Capturing the local reference binds to the object behind control_, so the handler stays valid
  // after this function returns, for as long as the pane exists.
  frame_.ConnectExecuteEntries([&control](int slot) { control.RunSlot(slot); });
  frame_.ConnectCommand("Commands", "&Stop batch execution", [&control] { control.StopBatchExecution(); });
  frame_.ConnectCommand("Actions", "Read &command file", [&control] { control.ReadCommandFile(); });
  frame_.ConnectCommand("Actions", "test", [&diagnostics] { diagnostics.Test(); });
  frame_.ConnectCommand("Help", "test2", [&diagnostics] { diagnostics.Test2(); });
}

void CommandPane::EditCommands() {
  DiagCommands dialog(control_->Slots(), control_->DigitalInputMonitoring(), &frame_.Window());
  bool accepted = false;
  view_.WithoutRefreshTimer([&] { accepted = dialog.exec() == QDialog::Accepted; });
  // The control's slots change only on acceptance; a cancelled dialog leaves them as they were.
  if (accepted) control_->ApplySlots(dialog.Slots());
}
