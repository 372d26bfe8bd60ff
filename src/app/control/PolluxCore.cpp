/*
 * Turns moves in micrometres into text commands for a serial line and keeps count of where the
 * axis should be. Initialise has to succeed before a move is accepted; each move then goes through
 * Send, whose three outcomes decide whether the counted position advances, stays or becomes
 * unknown. Nothing is read back, so the position is the sum of the commands written. A mutex
 * guards position and its known flag, since the recording thread reads both. Failures leave their
 * text in the last error, and those of the port also in the port problem.
 */
#include "app/control/PolluxCore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "base/HostPort.h"

namespace {

// The axis the commands address, and its set-up: velocity (mm/s) and acceleration (mm/s²).
constexpr const char* kVelocityCommand = "0.4 1 snv ";
constexpr const char* kAccelerationCommand = "10.0 1 sna ";
constexpr const char* kMoveSuffix = " 1 nr ";
// The write time-out: 10 ms per character and 50 ms besides.
constexpr int kWriteMsPerCharacter = 10;
constexpr int kWriteExtraMs = 50;

}  // namespace

const SerialLineFormat PolluxCore::kLineFormat{19200, 8, 2, SerialLineFormat::Parity::kNone};

PolluxCore::PolluxCore(HostPort& host, std::unique_ptr<SerialLine> line) : host_(host), line_(std::move(line)) {}

// Leaves position and known flag alone: a position lost through a write fault stays unknown after
// the port is opened again.
bool PolluxCore::Initialise(const std::string& portName) {
  Close();
  portName_ = portName;
  portProblem_.clear();
  switch (line_->Open(portName)) {
    case SerialLine::OpenResult::kOpened:
      break;
    case SerialLine::OpenResult::kNoSuchPort:
      return FailOnPort("serial port does not exist");
    case SerialLine::OpenResult::kRefused:
      return FailOnPort(" some other error occured. Inform user.");
  }
  if (!line_->Configure(kLineFormat)) {
    // The line's error text is fetched before the port is closed, while it still tells of this
    // failure.
    FailOnPort(" error setting serial port state ");
    line_->Close();
    return false;
  }
  // Set before the two set-up commands, because Send refuses everything while it is false.
  initialised_ = true;
  if (SendCommand(kVelocityCommand) && SendCommand(kAccelerationCommand)) return true;
  Close();
  return false;
}

void PolluxCore::Close() {
  initialised_ = false;
  if (line_->IsOpen()) line_->Close();
}

// A refusal means that nothing reached the line, so the position still holds; a line fault means
// that part of the text may have gone out.
PolluxCore::Sent PolluxCore::Send(const std::string& text) {
  if (!initialised_) {
    Fail("Not initialized: could not execute " + text);
    return Sent::kRefused;
  }
  if (text.size() > static_cast<std::size_t>(kMaxCommandLength)) {
    Fail("Command too long:" + text);
    return Sent::kRefused;
  }
  // The nine characters of "0.1 1 nr " get 10 * 9 + 50 = 140 ms.
  const int timeoutMs = kWriteMsPerCharacter * static_cast<int>(text.size()) + kWriteExtraMs;
  const SerialLine::WriteResult result = line_->Write(text, timeoutMs);
  if (result == SerialLine::WriteResult::kWritten) return Sent::kSent;
  FailOnPort("error writing to output buffer ");
  if (result == SerialLine::WriteResult::kTimedOut) {
    // Replaces the platform's text that FailOnPort has just stored. The port stays open after a
    // time-out, so further commands are still accepted.
    portProblem_ = portName_ + ": the controller did not take the command in time";
  } else {
    // The port has gone: it is given up, so that a reinitialisation can have it again.
    Close();
  }
  return Sent::kLineFault;
}

bool PolluxCore::SendCommand(const std::string& text) { return Send(text) == Sent::kSent; }

bool PolluxCore::MoveRelative(double distanceUm) {
  if (!initialised_) return Fail("Not init in Move Rel");
  if (!std::isfinite(distanceUm)) return Fail("Invalid distance in Move Rel");
  // The lock is taken only after the write, so a reader on the recording thread doesn't wait for
  // the serial line.
  const Sent sent = Send(MoveCommand(distanceUm));
  {
    std::lock_guard lock(positionLock_);
    if (sent == Sent::kSent) positionUm_ += distanceUm;
    if (sent == Sent::kLineFault) positionKnown_ = false;
  }
  if (sent == Sent::kLineFault)
    host_.WriteLine("Pollux on " + portProblem_ + "; the position is unknown until \"Set pos. as home\"");
  // Called with the lock released: the hook is meant to read Position(), which takes the same
  // non-recursive mutex. It also runs after a failed write.
  PositionChanged();
  return sent == Sent::kSent;
}

bool PolluxCore::MoveAbsolute(double positionUm) {
  if (!initialised_) return Fail("Not init in Move Rel");
  if (!PositionKnown()) return Fail("Position unknown in Move Abs: use \"Set pos. as home\" first");
  // The controller gets a relative move: from 250 to 100 the distance is -150, sent as "-0.15 1 nr
  // ".
  if (!MoveRelative(positionUm - Position())) return false;
  // Stores the target itself, so rounding in the subtraction and addition doesn't build up over
  // many moves.
  SetPosition(positionUm, true);
  PositionChanged();
  return true;
}

bool PolluxCore::GoHome() { return MoveAbsolute(0.0); }

bool PolluxCore::SetHome() {
  if (!initialised_) return Fail("Not init in Set Home");
  // Sends nothing: the place where the axis stands becomes 0, which also makes an unknown position
  // known again.
  SetPosition(0.0, true);
  PositionChanged();
  return true;
}

void PolluxCore::SetStep(double stepUm) {
  if (std::isfinite(stepUm)) step_ = std::clamp(stepUm, -kStepLimitUm, kStepLimitUm);
  // Runs even when the value was not finite and the old step was kept, so the box can return to
  // the step in force. A step of 1200 is stored as 1000.
  if (hooks_.stepChanged) hooks_.stepChanged();
}

void PolluxCore::SetStepIncrement(double incrementUm) {
  if (std::isfinite(incrementUm)) stepIncrement_ = std::clamp(incrementUm, -kStepLimitUm, kStepLimitUm);
}

double PolluxCore::Position() const {
  std::lock_guard lock(positionLock_);
  return positionUm_;
}

bool PolluxCore::PositionKnown() const {
  std::lock_guard lock(positionLock_);
  return positionKnown_;
}

float PolluxCore::MotorPosition() const {
  std::lock_guard lock(positionLock_);
  return positionKnown_ ? static_cast<float>(positionUm_) : std::numeric_limits<float>::quiet_NaN();
}

std::string PolluxCore::MoveCommand(double distanceUm) {
  const double millimetres = distanceUm / 1000.0;
  // The first call only measures the text; the buffer has one character more for the terminating
  // zero, which is cut off again afterwards.
  const int length = std::snprintf(nullptr, 0, "%.6f", millimetres);
  std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
  std::snprintf(text.data(), text.size(), "%.6f", millimetres);
  text.resize(static_cast<std::size_t>(std::max(length, 0)));
  // 1500 µm becomes "1.500000" and then "1.5"; 1000 µm becomes "1.", as the search stops at the
  // point.
  text.erase(text.find_last_not_of('0') + 1);
  if (text == "-0.") text = "0.";  // a distance that rounds to nothing
  return text + kMoveSuffix;
}

bool PolluxCore::Fail(const std::string& error) {
  lastError_ = error;
  return false;
}

bool PolluxCore::FailOnPort(const std::string& error) {
  // To be called before the line is closed or used again, since the text is whatever the line
  // reports now.
  portProblem_ = portName_ + ": " + line_->ErrorText();
  return Fail(error);
}

void PolluxCore::SetPosition(double positionUm, bool known) {
  std::lock_guard lock(positionLock_);
  positionUm_ = positionUm;
  positionKnown_ = known;
}

void PolluxCore::PositionChanged() {
  if (hooks_.positionChanged) hooks_.positionChanged();
}
