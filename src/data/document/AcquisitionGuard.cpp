/*
 * Refuses during a recording, ends a seal test first, and allows everything when running_ is
 * unset.
 */
#include "data/document/AcquisitionGuard.h"

bool AcquisitionGuard::Allows() const {
  const Running running = running_ ? running_() : Running::kNothing;
  if (running == Running::kRecording) return false;
  if (running == Running::kSealTest && stopSealTest_) stopSealTest_();
  return true;
}
