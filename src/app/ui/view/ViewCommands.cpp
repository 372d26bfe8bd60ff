/*
 * Ties the main window's menu entries and shortcut keys to operations of the main view's core. The
 * constructor connects the entries in three groups, then hands UpdateMenus to the view and runs it
 * once, so that the check marks match the settings from the start. Menu handlers go through
 * Connect, which passes over entries that are absent or already enabled. Many handlers hold
 * references to parts of the core, so those parts must stay in place for as long as an entry or
 * key can fire.
 */
#include "app/ui/view/ViewCommands.h"

#include <QAction>
#include <QMainWindow>

#include "acq/AdDaInterface.h"
#include "acq/InterfaceConversions.h"
#include "app/ui/dialogs/ITC18TestDiag.h"
#include "app/ui/dialogs/NidaqTestDiag.h"
#include "app/ui/dialogs/TriggerConnectionDiag.h"
#include "app/ui/view/CQuarbelView.h"
#include "base/HostPort.h"
#include "base/ui/FrameInterface.h"
#include "data/ui/FixGainDiag.h"
#include "hw/nidaq/NidaqInterfaceTest.h"
#include "settings/SettingsSets.h"

namespace {

using Toggle = DisplayControls::Toggle;

// The menu and text pair is what the frame uses to find the action; toggle is the setting behind
// it.
struct ToggleEntry {
  const char* menu;
  const char* text;
  Toggle toggle;
};

// ConnectDisplay and UpdateMenus both walk this table, so a row added here gets its handler and
// its check mark together.
constexpr ToggleEntry kToggleEntries[] = {
    {"Show", "Show &P/n", Toggle::ShowPn},
    {"Show", "&Leak Subtraction", Toggle::LeakSubtraction},
    {"Show", "&Overlay", Toggle::Overlay},
    {"Show", "Overlay &All", Toggle::OverlayAll},
    {"Actions", "Toggle Subtract Baseline", Toggle::SubtractBaseline},
};

}  // namespace

ViewCommands::ViewCommands(FrameInterface& frame, CQuarbelView& view) : QObject(&view), frame_(frame), view_(view) {
  // Gives "Time Diff" a starting point even if "Take Time" has not been chosen yet.
  takenTime_ = view_.Core().Context().host.MonotonicSeconds();
  ConnectDisplay();
  ConnectActions();
  ConnectSettingsFiles();
  view_.SetMenuUpdater([this] { UpdateMenus(); });
  UpdateMenus();
}

// An enabled action counts as taken, so the first part to connect an entry keeps it, and a missing
// entry is skipped without a message.
void ViewCommands::Connect(const char* menu, const char* text, std::function<void()> handler) {
  QAction* action = frame_.Action(menu, text);
  if (action == nullptr || action->isEnabled()) return;
  frame_.ConnectCommand(menu, text, std::move(handler));
}

void ViewCommands::AddKey(const QKeySequence& key, std::function<void()> handler) {
  // The key lives with the view's commands, so it goes when they go.
  auto* action = new QAction(&frame_.Window());
  action->setShortcut(key);
  // With this object as context, Qt drops the connection when the commands are destroyed, so the
  // handler cannot run after that.
  connect(action, &QAction::triggered, this, [handler = std::move(handler)] { handler(); });
  // A shortcut works only once its action belongs to a widget; on the window it answers wherever
  // the focus is inside that window.
  frame_.Window().addAction(action);
}

void ViewCommands::ConnectDisplay() {
  DisplayControls& controls = view_.Core().Controls();
  for (const ToggleEntry& entry : kToggleEntries) {
    // UpdateMenus can set a mark only on a checkable action, so this comes before the
    // constructor's first update.
    if (QAction* action = frame_.Action(entry.menu, entry.text)) action->setCheckable(true);
    Connect(entry.menu, entry.text, [this, &controls, toggle = entry.toggle] {
      controls.Flip(toggle);
      // Choosing a checkable action flips its mark by itself; setting the marks again from the
      // settings keeps the menu true to what Flip did.
      UpdateMenus();
    });
  }
  Connect("View", "&Reset Scales", [&controls] { controls.ResetScales(); });
  // No action group ties these two together: UpdateMenus checks one and unchecks the other from a
  // single setting.
  for (const char* text : {"On redraw: show traces", "On redraw: show numbers"}) {
    if (QAction* action = frame_.Action("View", text)) action->setCheckable(true);
  }
  Connect("View", "On redraw: show traces", [&controls] { controls.SetRedrawShowsNumbers(false); });
  Connect("View", "On redraw: show numbers", [&controls] { controls.SetRedrawShowsNumbers(true); });
  Connect("Edit", "&Undo", [&controls] { controls.Undo(); });
  Connect("Edit", "Redo", [&controls] { controls.Redo(); });
  Connect("", "Double Display Gain", [&controls] { controls.ZoomActiveChannel(2.0); });
  Connect("", "Half Display Gain", [&controls] { controls.ZoomActiveChannel(0.5); });
  Connect("", "Shift traces up", [&controls] { controls.ShiftActiveChannel(0.1); });
  Connect("", "Shift traces down", [&controls] { controls.ShiftActiveChannel(-0.1); });
  Connect("Actions", "Increase N Average", [&controls] { controls.StepAverageCount(1); });
  Connect("Actions", "Decrease N average", [&controls] { controls.StepAverageCount(-1); });
  Connect("Actions", "Clear Screen", [this] { view_.Core().Display().ClearScreen(); });
}

// Entries that depend on a service are connected only if the service is there at this moment; one
// that arrives later is not picked up.
void ViewCommands::ConnectActions() {
  MainViewCore& core = view_.Core();
  AcquisitionCommands& commands = core.Commands();
  const MainViewServices& services = core.Services();
  Connect("Actions", "&Break", [&commands] { commands.Break(); });
  Connect("Actions", "&Stop", [&commands] { commands.Stop(); });
  Connect("Actions", "Store on/off", [this, &commands] {
    commands.ToggleStore();
    view_.RefreshControls();
  });
  Connect("Actions", "Reset Timer", [&commands] { commands.ResetElapsedTimer(); });
  HostPort& host = core.Context().host;
  Connect("Actions", "Take Time", [this, &host] { takenTime_ = host.MonotonicSeconds(); });
  // The taken time is left as it is, so repeated calls measure from the same start: taken at 12.0
  // and asked at 15.5 gives 3.5, asked again at 20.0 gives 8.0.
  Connect("Actions", "Time Diff", [this, &host] { host.NumberBox(host.MonotonicSeconds() - takenTime_, "diff"); });
  if (services.Has(ViewService::FrontPanel)) Connect("Actions", "Seal &Test", [&commands] { commands.SealTest(); });
  if (services.Has(ViewService::GapFree))
    Connect("Actions", "Start &gap-free recording", [&commands] { commands.StartGapFree(); });
  if (services.Has(ViewService::StimulationEditor)) {
    Connect("Edit", "Stimulation &pulses", [&commands] { commands.OpenStimulationEditor(); });
  }
  AdDaInterface& adda = core.Context().adda;
  Connect("Edit", "Show interface specifications", [&adda, &host] { ShowInterfaceSpecifications(adda, host); });
  Connect("Edit", "Test NI interface", [this] { TestNidaqInterface(); });
  Connect("Help", "Trigger connection for National Instruments Interfaces", [this] {
    TriggerConnectionDiag dialog(&frame_.Window());
    dialog.exec();
  });
  Connect("Edit", "Initialize ITC16 or ITC18", [&adda] { adda.ReinitializeItc(); });
  Connect("Edit", "Test ITC18 interface", [this, &adda, &host] { TestItc18Interface(adda, host); });
  // The diagnostic entry of the Help menu does nothing by design; it stays enabled as the menu offers it.
  Connect("Help", "test", [] {});
  if (services.Has(ViewService::DataTreeSelection)) Connect("Edit", "Fix gain", [this] { FixGain(); });

  // Qt's digit key codes are consecutive, so digit 3 yields Key_3 and Ctrl+3 calls
  // StartAbsolute(3).
  for (int digit = 0; digit <= 9; ++digit) {
    AddKey(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + digit)), [&commands, digit] { commands.StartAbsolute(digit); });
  }
  AddKey(QKeySequence(Qt::CTRL | Qt::Key_Up), [&commands] { commands.StepHolding(10.0); });
  AddKey(QKeySequence(Qt::CTRL | Qt::Key_Down), [&commands] { commands.StepHolding(-10.0); });
  auto* tab = new QAction(&view_);
  tab->setShortcut(QKeySequence(Qt::Key_Tab));
  // Limits the key to the view and its children; a window-wide shortcut would take Tab away from
  // the other panes too.
  tab->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(tab, &QAction::triggered, this, [this] {
    // The pane is set after construction through SetDataTreePane, so it is looked up when the key
    // is pressed, not when it is connected.
    if (dataTree_ != nullptr) dataTree_->setFocus(Qt::TabFocusReason);
  });
  view_.addAction(tab);
}

void ViewCommands::TestItc18Interface(AdDaInterface& adda, HostPort& host) {
  // The menu entry is connected whatever the interface is, so the kind is checked here at the time
  // of use.
  if (adda.GetInterfaceKind() != InterfaceKind::Itc18) {
    host.Sorry("This test is only for the ITC-18 interface.");
    return;
  }
  ITC18TestDiag dialog(host, &frame_.Window());
  // exec runs its own event loop, in which timers go on firing, so the view's refresh timer is
  // held off while the dialog is open.
  view_.WithoutRefreshTimer([&] { dialog.exec(); });
}

// The dialog starts from the gains stored in the series, converted with the interface's present
// ranges, and only an accepted dialog writes back. The series pointer is kept across the dialog,
// so the series must stay in place while it is open.
void ViewCommands::FixGain() {
  MainViewCore& core = view_.Core();
  QrSeries* series = core.SeriesForFixGain();
  if (series == nullptr) return;
  AdDaInterface& adda = core.Context().adda;
  const SeriesGains conversion(adda.GetADCVoltageRange(), adda.GetADCRange());
  FixGainDiag dialog(conversion.Stored(*series), &frame_.Window());
  bool accepted = false;
  view_.WithoutRefreshTimer([&] { accepted = dialog.exec() == QDialog::Accepted; });
  if (accepted) core.FixGains(*series, dialog.Gains());
}

void ViewCommands::TestNidaqInterface() {
  MainViewContext& context = view_.Core().Context();
  // Declared before the dialog that uses it, so it is destroyed after it.
  NidaqInterfaceTest test(context.adda, context.host);
  if (!test.Available()) return;
  NidaqTestDiag dialog(test, &frame_.Window());
  view_.WithoutRefreshTimer([&dialog] { dialog.exec(); });
}

void ViewCommands::ConnectSettingsFiles() {
  MainViewCore& core = view_.Core();
  SettingsSets& sets = core.Context().settings;
  AdDaInterface& adda = core.Context().adda;
  Connect("File", "Load Settings", [this, &sets, &core] {
    // A load replaces settings that a running acquisition would be using, so it is refused unless
    // the commands are idle. Saving has no such condition.
    if (!core.Commands().Idle()) return;
    if (sets.LoadSettings(sets.CurrentIndex())) AfterSettingsLoaded();
  });
  Connect("File", "Save Settings", [this, &sets, &adda] {
    sets.SaveSettings(sets.CurrentIndex(), {adda.GetADCVoltageRange(), adda.GetDAVoltageCRange()});
    view_.RefreshControls();
  });
}

// Brings everything that depends on the settings into line after a load. The undo snapshot is
// taken here, after the load, so that it holds the loaded settings.
void ViewCommands::AfterSettingsLoaded() {
  MainViewCore& core = view_.Core();
  core.Display().SetDisplayedChannelCount(core.Settings().numberOfChannels);
  core.Context().settings.TakeUndoSnapshot();
  view_.RefreshControls();
  UpdateMenus();
}

void ViewCommands::UpdateMenus() {
  const SettingsRecord& settings = view_.Core().Settings();
  for (const ToggleEntry& entry : kToggleEntries) {
    if (QAction* action = frame_.Action(entry.menu, entry.text)) {
      action->setChecked(DisplayControls::IsOn(settings, entry.toggle));
    }
  }
  if (QAction* traces = frame_.Action("View", "On redraw: show traces")) {
    // Zero means traces and any other value means numbers, so exactly one of the two entries is
    // checked.
    traces->setChecked(settings.redrawShowsNumbers == 0);
  }
  if (QAction* numbers = frame_.Action("View", "On redraw: show numbers")) {
    numbers->setChecked(settings.redrawShowsNumbers != 0);
  }
  // The Execute entries show the command strings of the settings now current (another set, loaded, undone).
  frame_.UpdateMenus();
}
