/*
 * Creates the motor controller on demand, keeps it through reinitialisations and ties it to its
 * tool window. StartUp and Reinitialise both go through Initialise, which builds what is absent
 * and then opens the port. The recording thread reaches the controller through an atomic pointer,
 * while the owning pointer stays with the user interface.
 */
#include "app/control/PolluxControl.h"

#include "app/control/PolluxCore.h"
#include "base/HostPort.h"

PolluxControl::PolluxControl(HostPort& host, LineFactory makeLine) : host_(host), makeLine_(std::move(makeLine)) {}

PolluxControl::~PolluxControl() {
  // Cleared first, so that a reading begun from here on gives 0 instead of reaching a controller
  // that is closing.
  published_.store(nullptr);
  if (controller_) controller_->Close();
}

std::string PolluxControl::PortName() const {
  const std::string name = host_.ProfileString(kProfileSection, kPortEntry, kDefaultPort);
  return name.empty() ? kDefaultPort : name;
}

void PolluxControl::StartUp(bool usePolluxController) {
  // A controller whose port failed still exists, so a later call does nothing; Reinitialise is the
  // way to try again.
  if (!usePolluxController || controller_) return;
  if (Initialise(true)) return;
  host_.Alert("Could not initialze Pollux");
  ReportFailure();
}

bool PolluxControl::Reinitialise() {
  if (controller_) controller_->Close();
  if (Initialise(!windowCreated_)) return true;
  host_.WriteLine("Could not initialze Pollux.");
  ReportFailure();
  return false;
}

void PolluxControl::ToggleWindow() {
  if (!windowCreated_) return;
  windowVisible_ = !windowVisible_;
  if (hooks_.show) hooks_.show(windowVisible_);
}

float PolluxControl::MotorPosition() const {
  const PolluxCore* controller = published_.load();
  return controller != nullptr ? controller->MotorPosition() : 0.0f;
}

bool PolluxControl::Initialise(bool createWindow) {
  if (!controller_) {
    controller_ = std::make_unique<PolluxCore>(host_, makeLine_());
    published_.store(controller_.get());
  }
  // Comes before the port is opened, so the window exists even when that fails.
  if (createWindow && !windowCreated_ && hooks_.create) {
    hooks_.create(*controller_);
    windowCreated_ = true;
    windowVisible_ = true;
    if (hooks_.show) hooks_.show(true);
  }
  return controller_->Initialise(PortName());
}

void PolluxControl::ReportFailure() {
  // The controller's own words, with the port and what the platform said of it.
  std::string line = controller_->LastError();
  if (!controller_->PortProblem().empty()) line += " (" + controller_->PortProblem() + ")";
  host_.WriteLine("Pollux: " + line);
}
