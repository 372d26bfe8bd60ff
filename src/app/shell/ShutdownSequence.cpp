#include "app/shell/ShutdownSequence.h"

namespace {

void RunStep(const std::function<void()>& step) {
  if (step) step();
}

}  // namespace

bool ShutdownSequence::Run(const Steps& steps) {
  RunStep(steps.breakAcquisition);
  if (steps.wait) steps.wait(kFirstWaitMs);
  RunStep(steps.forgetWorkerThreads);
  if (steps.wait) steps.wait(kSecondWaitMs);
  // The document question comes before the interface goes, so a cancelled closing leaves a working program.
  if (steps.closeDocument && !steps.closeDocument()) return false;
  RunStep(steps.releaseInterface);
  RunStep(steps.releaseExportBuffers);
  RunStep(steps.destroyFrame);
  return true;
}
