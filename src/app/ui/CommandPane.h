#pragma once

#include <memory>

class CQuarbelView;
class CommandControl;
class DiagnosticCommands;
class DigitalOutputButtons;
class FrameInterface;
class FrontPanelCore;
class HostPort;
class Params;

// The command language in the main window: its core on the main view and the front panel, the Commands menu ("&Edit
// Commands", the ten Execute entries, "&Stop batch execution"), "Read &command file" (Ctrl+K), the diagnostic
// entries "test" (Actions) and "test2" (Help), and the front panel's digital output buttons.
class CommandPane {
 public:
  CommandPane(FrameInterface& frame, CQuarbelView& view, FrontPanelCore& panel, Params& panelWidget,
              bool digitalInputMonitoring);
  ~CommandPane();
  CommandPane(const CommandPane&) = delete;
  CommandPane& operator=(const CommandPane&) = delete;

  CommandControl& Control() { return *control_; }
  DigitalOutputButtons* Buttons() const { return buttons_; }

 private:
  void ConnectCommands();
  void EditCommands();

  FrameInterface& frame_;
  CQuarbelView& view_;
  std::unique_ptr<CommandControl> control_;
  std::unique_ptr<DiagnosticCommands> diagnostics_;
  DigitalOutputButtons* buttons_ = nullptr;
};
