/*
 * Lets a model edit pass unless the in-use query reports true.
 */
#include "model/ModelEditGuard.h"

#include "base/HostPort.h"

bool ModelEditGuard::Allows() const {
  if (!ModelInUse()) return true;
  host_.Sorry(kRefusal);
  return false;
}
