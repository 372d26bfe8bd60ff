/*
 * Connects the settings, the model editor, the window messages and the interface choice, and
 * carries out start-up and shutdown through callbacks. Each callback may be unset, and the code
 * then falls back to a fixed answer. ConstructFrameState has to run before the model is loaded,
 * the interface line written or the first drawing run, because these read the interface choice it
 * fills.
 */
#include "app/shell/QuarbelCore.h"

#include "base/HostPort.h"
#include "base/PathNames.h"
#include "model/DescriptorFormula.h"

QuarbelCore::QuarbelCore(HostPort& host) : host_(host), settings_(host) {
  // Descriptors read from settings files or edited get their tables and the function parser's equations.
  settings_.SetEquationCompiler(DescriptorFormula::Compile);
  // This handler and the query below hold this, so the object must stay at its address while they
  // can be called.
  windowMessages_.Register(WindowMessageTable::kMessageLineWaiting,
                           [this](std::intptr_t ticket) { messages_.TakeHandedOver(ticket); });
  // The callback is looked up at each query, so it may be set after construction; until then the
  // model counts as not in use.
  modelEditor_.Guard().SetModelInUseQuery([this] { return workersRunning_ && workersRunning_(); });
}

void QuarbelCore::LoadModelAtStartup(const std::vector<std::string>& exampleFolders) {
  // Only the simulated cell uses the model; other interfaces start without the example.
  const bool simulatedCell = interface_.kind == InterfaceChoice::kMarkovModel;
  // Other kinds pass an empty list instead of skipping the call, so LoadAtStartup runs for them
  // too.
  modelEditor_.Files().LoadAtStartup(simulatedCell ? exampleFolders : std::vector<std::string>{});
}

void QuarbelCore::ConstructFrameState() {
  interface_.ReadFromProfile(host_);
  // Without a starter the start counts as failed, and ApplyStartResult treats it like a real
  // failure.
  const InterfaceStartResult started =
      interfaceStarter_ ? interfaceStarter_(interface_.kind) : InterfaceStartResult::InitialisationFailed;
  interface_.ApplyStartResult(host_, started);
  settings_.FillUndoRing();
  // Has to follow ApplyStartResult, which may have cleared the on flag this depends on.
  interface_.DeriveDigitalInputMonitoring();
}

void QuarbelCore::WriteInterfaceLine() {
  host_.WriteLine(interface_.InterfaceLine(deviceName_ ? deviceName_() : std::string()));
  const std::string problem = !interface_.interfaceOn && startProblem_ ? startProblem_() : std::string();
  if (!problem.empty()) host_.WriteLine(problem);
  host_.WriteLine(" ");
}

void QuarbelCore::RunFirstDrawing(const FirstDrawing::Steps& steps) {
  // The steps are copied because the caller's are const; a recovery step the caller set takes
  // precedence over the core's own.
  FirstDrawing::Steps withRecovery = steps;
  if (!withRecovery.recoverJournals) withRecovery.recoverJournals = recoverJournals_;
  FirstDrawing::Run(host_, interface_, settings_.Current(), withRecovery);
}

void QuarbelCore::RequestOpenDataFile(const std::string& named) {
  // Resolved now: the working folder is the one the name was given in.
  const std::string path = AbsolutePath(named);
  // The request is recorded whether or not a handler is there to open the file.
  openRequests_.push_back(path);
  if (openDataFile_) {
    openDataFile_(path);
    return;
  }
  host_.WriteLine("Data file not opened (opening data files is not available yet): " + path);
}

ShutdownSequence::Steps QuarbelCore::ShutdownSteps(std::function<void(int)> wait, std::function<void()> destroyFrame) {
  ShutdownSequence::Steps steps;
  // Copied now, so setting another callback later does not affect these steps; the two lambdas
  // below read theirs only when they run.
  steps.breakAcquisition = breakAcquisition_;
  steps.wait = [this, wait = std::move(wait)](int milliseconds) {
    // The wait is skipped once no worker runs, and also when nothing can tell whether one does.
    if (wait && workersRunning_ && workersRunning_()) wait(milliseconds);
  };
  // With no callback to close the document, the answer is true, as if closing had been agreed.
  steps.closeDocument = [this] { return !closeDocument_ || closeDocument_(); };
  steps.destroyFrame = std::move(destroyFrame);
  return steps;
}
