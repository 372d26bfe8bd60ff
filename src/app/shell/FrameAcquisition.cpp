#include "app/shell/FrameAcquisition.h"

#include "app/shell/InterfaceBackends.h"
#include "settings/SettingsSets.h"

FrameAcquisition::FrameAcquisition(HostPort& host, SettingsSets& settings, MarkovSimulator& simulator)
    : settings_(settings), rig_(host, [&settings] { return &settings.Current(); }) {
  RegisterInterfaceBackends(rig_.Interface(), host, simulator, rig_.State(),
                            [&settings] { return &settings.Current(); });
  rig_.Buffers().Ensure(static_cast<std::size_t>(settings_.InitialBufferBytes()));
  ReadStimulationListAtStartUp(rig_.Stimulation(), host);
}

InterfaceStartResult FrameAcquisition::StartInterface(int kind) {
  startedKind_ = static_cast<InterfaceKind>(kind);
  return StartInterfaceWithTestRead(rig_.Interface(), kind, settings_.Current());
}

std::string FrameAcquisition::InterfaceStartProblem() {
  return ::InterfaceStartProblem(rig_.Interface(), startedKind_);
}

std::string FrameAcquisition::DeviceName() {
  std::string name;
  rig_.Interface().GetDeviceName(name);
  return name;
}
