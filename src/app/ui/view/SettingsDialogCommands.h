#pragma once

#include <QObject>

class CQuarbelView;
class FrameInterface;

// "&Settings" (F8), "&Flags" (Ctrl+F) and the set buttons' "E&dit": the Settings and Flags dialogs with the view's
// refresh timer stopped while they are open, a running seal test stopped for them and started again after them,
// and the front panel and the view brought up to what "OK" changed.
class SettingsDialogCommands : public QObject {
  Q_OBJECT

 public:
  SettingsDialogCommands(FrameInterface& frame, CQuarbelView& view);

  void EditSettings(int set);
  void EditFlags();

 private:
  // The front panel shows the new settings and buttons, the view lays out its channels and redraws.
  void ShowNewSettings();

  FrameInterface& frame_;
  CQuarbelView& view_;
};
