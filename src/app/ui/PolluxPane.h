#pragma once

#include <memory>

class CommandControl;
class FrameInterface;
class HostPort;
class PolluxControl;
class PolluxWnd;
class QWidget;
class RigFrame;

// The Pollux motor controller in the main window: on Qt's serial port, its window owned by the front panel, the
// View entries "Show/Hide Pollux controller" and "Reinitialize Pollux", the command language's four commands and
// the motor position of every series. Taken down after the recording threads were joined, before the command
// control it serves.
class PolluxPane {
 public:
  PolluxPane(FrameInterface& frame, HostPort& host, QWidget& frontPanel, CommandControl& control, RigFrame& rig);
  ~PolluxPane();
  PolluxPane(const PolluxPane&) = delete;
  PolluxPane& operator=(const PolluxPane&) = delete;

  // The front panel's first drawing, with the settings' "Use pollux controller".
  void StartUp(bool usePolluxController);

  PolluxControl& Control() { return *control_; }
  PolluxWnd* Window() const { return window_; }

 private:
  CommandControl& commands_;
  RigFrame& rig_;
  std::unique_ptr<PolluxControl> control_;
  PolluxWnd* window_ = nullptr;  // owned by the front panel; deleted here before the controller it shows
};
