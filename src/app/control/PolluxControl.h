#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "base/SerialLine.h"

class HostPort;
class PolluxCore;

// The main frame's Pollux motor controller: made at the front panel's first drawing when the settings ask for it,
// or by "Reinitialize Pollux", and kept until the frame goes; its tool window, made once and shown or hidden by
// "Show/Hide Pollux controller". The port is the profile entry "SerialPort" of "PolluxSection", a device name such
// as "/dev/ttyUSB0" (the default). User-interface thread only, except MotorPosition.
class PolluxControl {
 public:
  using LineFactory = std::function<std::unique_ptr<SerialLine>()>;
  struct WindowHooks {
    std::function<void(PolluxCore& controller)> create;  // makes the tool window on the controller
    std::function<void(bool visible)> show;
  };

  static constexpr const char* kProfileSection = "PolluxSection";
  static constexpr const char* kPortEntry = "SerialPort";
  static constexpr const char* kDefaultPort = "/dev/ttyUSB0";

  PolluxControl(HostPort& host, LineFactory makeLine);
  ~PolluxControl();
  PolluxControl(const PolluxControl&) = delete;
  PolluxControl& operator=(const PolluxControl&) = delete;

  void SetWindowHooks(WindowHooks hooks) { hooks_ = std::move(hooks); }

  // The front panel's first drawing: with the settings' "Use pollux controller" on, the controller and its
  // window are made and initialised; a failure is an alert.
  void StartUp(bool usePolluxController);
  // "Reinitialize Pollux": the controller is made if there is none, its port closed and initialised again.
  bool Reinitialise();
  // "Show/Hide Pollux controller": only once the window exists.
  void ToggleWindow();
  // The window was closed by the user: it is hidden, not destroyed.
  void WindowClosed() { windowVisible_ = false; }

  // Null while no controller exists.
  PolluxCore* Controller() const { return published_.load(); }
  bool WindowCreated() const { return windowCreated_; }
  bool WindowVisible() const { return windowVisible_; }
  std::string PortName() const;
  // The series header's reading at a series start: 0 without a controller, NaN while the position is unknown.
  // Any thread.
  float MotorPosition() const;

 private:
  bool Initialise(bool createWindow);
  void ReportFailure();

  HostPort& host_;
  LineFactory makeLine_;
  WindowHooks hooks_;
  std::unique_ptr<PolluxCore> controller_;
  std::atomic<PolluxCore*> published_{nullptr};  // read by the recording thread; set once, cleared at the end
  bool windowCreated_ = false;
  bool windowVisible_ = false;
};
