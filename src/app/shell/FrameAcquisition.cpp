/*
 * Prepares the recording rig on construction and then answers for the interface started on it. The
 * back-ends are registered in the constructor, so they are in place before StartInterface can be
 * called.
 */
#include "app/shell/FrameAcquisition.h"

#include "app/shell/InterfaceBackends.h"
#include "base/HostPort.h"
#include "base/SystemMemory.h"
#include "settings/SettingsSets.h"
#include "stim/WorkingBuffers.h"

FrameAcquisition::FrameAcquisition(HostPort& host, SettingsSets& settings, MarkovSimulator& simulator)
    : settings_(settings), rig_(host, [&settings] { return &settings.Current(); }) {
  RegisterInterfaceBackends(rig_.Interface(), host, simulator, rig_.State(),
                            [&settings] { return &settings.Current(); });
  const std::int64_t initialBytes = settings_.InitialBufferBytes();
  // A failed growth does not stop construction: it is reported, and the stimulation list is still
  // read.
  if (!rig_.Buffers().Ensure(static_cast<std::size_t>(initialBytes)))
    host.WriteLine("InitialBufferSize of " + std::to_string(initialBytes - 1) + " bytes: its working buffers of " +
                   ByteSizeText(WorkingBuffers::GrowthBytes(static_cast<std::uint64_t>(initialBytes))) +
                   " cannot be had; they grow with the sweeps instead");
  ReadStimulationListAtStartUp(rig_.Stimulation(), host);
}

InterfaceStartResult FrameAcquisition::StartInterface(int kind) {
  // Kept before the start is tried, so that InterfaceStartProblem can ask about this kind after a
  // failure too.
  startedKind_ = static_cast<InterfaceKind>(kind);
  return StartInterfaceWithTestRead(rig_.Interface(), kind, settings_.Current());
}

std::string FrameAcquisition::InterfaceStartProblem() {
  // The leading :: picks the free function; without it the name would find this member, which
  // takes no arguments.
  return ::InterfaceStartProblem(rig_.Interface(), startedKind_);
}

std::string FrameAcquisition::DeviceName() {
  std::string name;
  rig_.Interface().GetDeviceName(name);
  return name;
}
