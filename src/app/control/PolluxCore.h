#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "app/control/PolluxController.h"
#include "base/SerialLine.h"

class HostPort;

// The Pollux motor controller on its serial line: the position of its one axis relative to home as commanded
// (micrometres), the step of the tool window's "<-" and "->" and the increment of its "^" and "v", and the text
// commands that move the axis. The controller is only written to. When a write fails part-way the axis may or may
// not have moved, so the position becomes unknown until "Set pos. as home"; a series then records no number
// (NaN) rather than a wrong one. User-interface thread only, except MotorPosition.
class PolluxCore : public PolluxController {
 public:
  struct Hooks {
    std::function<void()> positionChanged;  // the position box shows Position()
    std::function<void()> stepChanged;      // the step box shows Step()
  };

  static constexpr double kInitialStepUm = 100.0;
  static constexpr double kInitialStepIncrementUm = 50.0;
  static constexpr double kStepLimitUm = 1000.0;  // the range of the step and increment boxes
  static constexpr int kMaxCommandLength = 254;
  static const SerialLineFormat kLineFormat;

  PolluxCore(HostPort& host, std::unique_ptr<SerialLine> line);

  void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }

  // Opens and configures the port (closed first if open) and sends the axis' velocity and acceleration.
  bool Initialise(const std::string& portName);
  void Close();
  // Writes the text as it stands: the commands carry their own trailing blank.
  bool SendCommand(const std::string& text);

  bool MoveRelative(double distanceUm) override;
  bool MoveAbsolute(double positionUm) override;
  bool GoHome() override;
  bool SetHome() override;
  std::string LastError() const override { return lastError_; }

  // The tool window's buttons and boxes.
  bool MoveStepBack() { return MoveRelative(-step_); }
  bool MoveStepForward() { return MoveRelative(step_); }
  void IncreaseStep() { SetStep(step_ + stepIncrement_); }
  void DecreaseStep() { SetStep(step_ - stepIncrement_); }
  void SetStep(double stepUm);
  void SetStepIncrement(double incrementUm);

  bool Initialised() const { return initialised_; }
  double Position() const;
  bool PositionKnown() const;
  double Step() const { return step_; }
  double StepIncrement() const { return stepIncrement_; }
  const std::string& PortName() const { return portName_; }
  // Why the port failed in the platform's words, with its name; empty after a success.
  const std::string& PortProblem() const { return portProblem_; }
  // The reading a series header takes at its start: the position, NaN when unknown. Any thread.
  float MotorPosition() const;

  // The move command for a distance: millimetres with six decimals, trailing zeros dropped, the point kept.
  static std::string MoveCommand(double distanceUm);

 private:
  enum class Sent { kSent, kRefused, kLineFault };  // refused: nothing was written

  Sent Send(const std::string& text);
  bool Fail(const std::string& error);
  bool FailOnPort(const std::string& error);
  void SetPosition(double positionUm, bool known);
  void PositionChanged();

  HostPort& host_;
  std::unique_ptr<SerialLine> line_;
  Hooks hooks_;
  std::string portName_;
  std::string portProblem_;
  bool initialised_ = false;
  mutable std::mutex positionLock_;  // the recording thread reads the position at every series start
  double positionUm_ = 0.0;
  bool positionKnown_ = true;
  double step_ = kInitialStepUm;
  double stepIncrement_ = kInitialStepIncrementUm;
  std::string lastError_;
};
