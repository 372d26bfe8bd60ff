#pragma once

#include <string>

// What the command language asks of the Pollux motor controller; each operation is true on success, and
// LastError says why one failed.
class PolluxController {
 public:
  virtual ~PolluxController() = default;

  virtual bool MoveRelative(double distanceUm) = 0;
  virtual bool MoveAbsolute(double positionUm) = 0;
  virtual bool GoHome() = 0;
  virtual bool SetHome() = 0;
  virtual std::string LastError() const = 0;
};
