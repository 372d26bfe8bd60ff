/*
 * Opens the Settings and Flags dialogs from the Edit menu and carries accepted changes into the
 * view. Both run inside RunWithSealTestStopped, with the refresh timer stopped only around the
 * dialog itself; ShowNewSettings then updates readings, channel layout, controls and menus.
 */
#include "app/ui/view/SettingsDialogCommands.h"

#include <QAction>

#include "acq/AdDaInterface.h"
#include "app/ui/dialogs/FlagsDiag.h"
#include "app/ui/dialogs/SettingsDiag.h"
#include "app/ui/view/CQuarbelView.h"
#include "base/ui/FrameInterface.h"
#include "settings/SettingsSets.h"

SettingsDialogCommands::SettingsDialogCommands(FrameInterface& frame, CQuarbelView& view)
    : QObject(&view), frame_(frame), view_(view) {
  frame_.ConnectCommand("Edit", "&Settings", [this] { EditSettings(view_.Core().Context().settings.CurrentIndex()); });
  frame_.ConnectCommand("Edit", "&Flags", [this] { EditFlags(); });
}

void SettingsDialogCommands::EditSettings(int set) {
  MainViewCore& core = view_.Core();
  core.Commands().RunWithSealTestStopped([this, set, &core] {
    MainViewContext& context = core.Context();
    const InterfaceVoltageRanges ranges{context.adda.GetADCVoltageRange(), context.adda.GetDAVoltageCRange()};
    bool changed = false;
    view_.WithoutRefreshTimer(
        [&] { changed = SettingsDiag::EditSettings(context.settings, set, ranges, context.host, &frame_.Window()); });
    // A set other than the current one can be edited too; the view's readings and channels do not
    // depend on it, so they stay untouched.
    if (changed && set == context.settings.CurrentIndex()) ShowNewSettings();
    view_.RefreshControls();  // the set buttons show the file names
  });
}

void SettingsDialogCommands::EditFlags() {
  MainViewCore& core = view_.Core();
  core.Commands().RunWithSealTestStopped([this, &core] {
    MainViewContext& context = core.Context();
    bool accepted = false;
    view_.WithoutRefreshTimer(
        [&] { accepted = FlagsDiag::EditFlags(context.settings, context.host, &frame_.Window()); });
    if (accepted) ShowNewSettings();
  });
}

void SettingsDialogCommands::ShowNewSettings() {
  MainViewCore& core = view_.Core();
  core.Services().RefreshReadings();
  // The channel count may have changed, so the display learns it before the controls and the view
  // are redrawn.
  core.Display().SetDisplayedChannelCount(core.Settings().numberOfChannels);
  view_.RefreshControls();
  view_.UpdateMenus();
  view_.update();
}
