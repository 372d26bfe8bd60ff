/*
 * Joins a PolluxControl to its window, the command language, the rig and the View menu, all
 * through callbacks. The window is created only when the control calls the first window hook. The
 * callbacks refer to the control, so the destructor empties the rig's and the command language's
 * sources before the member is destroyed.
 */
#include "app/ui/PolluxPane.h"

#include "acq/RigFrame.h"
#include "app/control/CommandControl.h"
#include "app/control/PolluxControl.h"
#include "app/control/PolluxCore.h"
#include "app/ui/PolluxWnd.h"
#include "base/ui/FrameInterface.h"
#include "base/ui/QtSerialLine.h"

PolluxPane::PolluxPane(FrameInterface& frame, HostPort& host, QWidget& frontPanel, CommandControl& control,
                       RigFrame& rig)
    : commands_(control), rig_(rig) {
  control_ = std::make_unique<PolluxControl>(host, [] { return std::make_unique<QtSerialLine>(); });
  PolluxControl& pollux = *control_;
  pollux.SetWindowHooks({[this, &frontPanel, &pollux](PolluxCore& controller) {
                           window_ = new PolluxWnd(controller, &frontPanel, [&pollux] { pollux.WindowClosed(); });
                         },
                         [this](bool visible) {
                           if (window_ != nullptr) window_->setVisible(visible);
                         }});
  commands_.SetPolluxSource([&pollux]() -> PolluxController* { return pollux.Controller(); });
  rig_.SetMotorPositionSource([&pollux] { return pollux.MotorPosition(); });
  frame.ConnectCommand("View", "Show/Hide Pollux controller", [&pollux] { pollux.ToggleWindow(); });
  frame.ConnectCommand("View", "Reinitialize Pollux", [&pollux] { pollux.Reinitialise(); });
}

PolluxPane::~PolluxPane() {
  rig_.SetMotorPositionSource({});
  commands_.SetPolluxSource({});
  // Must happen while control_ still exists, since the window's destructor clears its hooks in the
  // controller. Deleting null does nothing if no window was made.
  delete window_;
}

void PolluxPane::StartUp(bool usePolluxController) { control_->StartUp(usePolluxController); }
