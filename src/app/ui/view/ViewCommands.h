#pragma once

#include <QObject>
#include <functional>

class AdDaInterface;
class CQuarbelView;
class HostPort;
class FrameInterface;
class QWidget;

// The main window's menu entries and keys that the main view carries out: the display toggles and scales,
// Break, Stop, Clear Screen, store, timers, averaging, undo and redo, the settings files, the sequence keys
// Ctrl+0 .. Ctrl+9, Ctrl+Up/Down for the holding potential and Tab to the data tree. Entries of parts that are
// not there stay disabled; entries another part has connected already are left to it.
class ViewCommands : public QObject {
  Q_OBJECT

 public:
  ViewCommands(FrameInterface& frame, CQuarbelView& view);

  // The pane that Tab activates.
  void SetDataTreePane(QWidget* pane) { dataTree_ = pane; }
  // Check marks of the Show menu and of the redraw entries, from the current settings.
  void UpdateMenus();

 private:
  void Connect(const char* menu, const char* text, std::function<void()> handler);
  void AddKey(const QKeySequence& key, std::function<void()> handler);
  void ConnectDisplay();
  void ConnectActions();
  void ConnectSettingsFiles();
  void AfterSettingsLoaded();
  void FixGain();
  void TestNidaqInterface();
  void TestItc18Interface(AdDaInterface& adda, HostPort& host);

  FrameInterface& frame_;
  CQuarbelView& view_;
  QWidget* dataTree_ = nullptr;
  double takenTime_ = 0.0;
};
