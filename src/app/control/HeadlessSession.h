#pragma once

#include <functional>
#include <memory>

class CommandControl;
class FrontPanelCore;
class MainViewCore;
class OnlineAnalysis;
class RecordingRig;
class SettingsSets;
class SilentToneOutput;
class WindowMessageTable;

// The main window's recording side without a window, for command files run headless: the main view's core, the
// front panel's core (with a silent tone), the online analysis of every sweep and the command control on a
// recording rig, wired as the application wires them. What a window would ask the user is answered here: the data-file
// question gives a new data file in the rig's current slot when that is allowed.
class HeadlessSession {
 public:
  struct Options {
    bool digitalInputMonitoring = false;
    bool newDataFileAllowed = true;
  };

  // pump: delivers what the acquisition threads wait for while the session waits for them to end.
  HeadlessSession(RecordingRig& rig, SettingsSets& settings, WindowMessageTable& messages, Options options,
                  std::function<void()> pump);
  ~HeadlessSession();  // breaks a running acquisition and joins the threads first
  HeadlessSession(const HeadlessSession&) = delete;
  HeadlessSession& operator=(const HeadlessSession&) = delete;

  MainViewCore& View() { return *view_; }
  FrontPanelCore& Panel() { return *panel_; }
  CommandControl& Control() { return *control_; }

  // The view's timers, as at the first drawing of the main window.
  void Start();
  // No command string runs or waits, and no acquisition exists.
  bool AtRest() const;

 private:
  RecordingRig& rig_;
  std::function<void()> pump_;
  std::unique_ptr<SilentToneOutput> tone_;
  std::unique_ptr<FrontPanelCore> panel_;
  std::unique_ptr<OnlineAnalysis> analysis_;
  std::unique_ptr<MainViewCore> view_;
  std::unique_ptr<CommandControl> control_;
};
