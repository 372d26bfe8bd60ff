#pragma once

#include <functional>

// The check at the start of every document command: nothing happens while a pulsed series or a gap-free
// recording writes into the data files; a running seal test (continuous or not) is stopped first.
class AcquisitionGuard {
 public:
  enum class Running { kNothing, kSealTest, kRecording };

  AcquisitionGuard() = default;
  // stopSealTest must return only once the seal test has ended.
  AcquisitionGuard(std::function<Running()> running, std::function<void()> stopSealTest)
      : running_(std::move(running)), stopSealTest_(std::move(stopSealTest)) {}

  // True when the command may proceed.
  bool Allows() const;

 private:
  std::function<Running()> running_;
  std::function<void()> stopSealTest_;
};
