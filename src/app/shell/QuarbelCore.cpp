#include "app/shell/QuarbelCore.h"

#include "base/HostPort.h"
#include "model/DescriptorFormula.h"

QuarbelCore::QuarbelCore(HostPort& host) : host_(host), settings_(host) {
  // Descriptors read from settings files get their tables and the function parser's equations.
  settings_.SetDescriptorPreparer(DescriptorFormula::Prepare);
  windowMessages_.Register(WindowMessageTable::kMessageLineWaiting,
                           [this](std::intptr_t ticket) { messages_.TakeHandedOver(ticket); });
}

void QuarbelCore::ConstructFrameState() {
  interface_.ReadFromProfile(host_);
  const InterfaceStartResult started =
      interfaceStarter_ ? interfaceStarter_(interface_.kind) : InterfaceStartResult::InitialisationFailed;
  interface_.ApplyStartResult(host_, started);
  settings_.FillUndoRing();
  interface_.DeriveDigitalInputMonitoring();
}

void QuarbelCore::WriteInterfaceLine() {
  host_.WriteLine(interface_.InterfaceLine(deviceName_ ? deviceName_() : std::string()));
  host_.WriteLine(" ");
}

void QuarbelCore::RunFirstDrawing(const FirstDrawing::Steps& steps) {
  FirstDrawing::Run(host_, interface_, settings_.Current(), steps);
}

void QuarbelCore::RequestOpenDataFile(const std::string& path) {
  openRequests_.push_back(path);
  if (openDataFile_) {
    openDataFile_(path);
    return;
  }
  host_.WriteLine("Data file not opened (opening data files is not available yet): " + path);
}

ShutdownSequence::Steps QuarbelCore::ShutdownSteps(std::function<void(int)> wait, std::function<void()> destroyFrame) {
  ShutdownSequence::Steps steps;
  steps.wait = [this, wait = std::move(wait)](int milliseconds) {
    if (wait && workersRunning_ && workersRunning_()) wait(milliseconds);
  };
  steps.closeDocument = [this] { return !closeDocument_ || closeDocument_(); };
  steps.destroyFrame = std::move(destroyFrame);
  return steps;
}
