/*
 * Guards the parts of the shared acquisition record that are not plain atomics: the two seal-test
 * flags under lock_ and the two texts under textLock_. No method here holds both locks, so their
 * order does not matter. The Take methods empty what they hand over, so a text is delivered once.
 */
#include "acq/AcquisitionState.h"

#include <utility>

void AcquisitionState::SetPulsedSealTestRunning(bool running) {
  std::lock_guard guard(lock_);
  pulsedSealTestRunning_ = running;
}

void AcquisitionState::SetContinuousSealTestRunning(bool running) {
  std::lock_guard guard(lock_);
  continuousSealTestRunning_ = running;
}

void AcquisitionState::ClearSealTestFlags() {
  std::lock_guard guard(lock_);
  pulsedSealTestRunning_ = false;
  continuousSealTestRunning_ = false;
}

bool AcquisitionState::PulsedSealTestRunning() const {
  std::lock_guard guard(lock_);
  return pulsedSealTestRunning_;
}

bool AcquisitionState::ContinuousSealTestRunning() const {
  std::lock_guard guard(lock_);
  return continuousSealTestRunning_;
}

bool AcquisitionState::AnySealTestRunning() const {
  std::lock_guard guard(lock_);
  // Both flags are read under one lock, so a concurrent ClearSealTestFlags is seen entirely or not
  // at all.
  return pulsedSealTestRunning_ || continuousSealTestRunning_;
}

void AcquisitionState::SetMessageSlot(std::string text) {
  std::lock_guard guard(textLock_);
  messageSlot_ = std::move(text);
}

std::string AcquisitionState::TakeMessageSlot() {
  std::lock_guard guard(textLock_);
  return std::exchange(messageSlot_, std::string());
}

void AcquisitionState::SetComment(std::string text) {
  std::lock_guard guard(textLock_);
  commentText_ = std::move(text);
  // Raised before textLock_ is released, so TakeComment cannot find the flag without its text.
  commentPending = true;
}

bool AcquisitionState::TakeComment(std::string& text) {
  std::lock_guard guard(textLock_);
  if (!commentPending) return false;
  text = std::exchange(commentText_, std::string());
  commentPending = false;
  return true;
}

void AcquisitionState::ResetDrawingPositions() {
  for (int c = 0; c < kChannels; ++c) {
    lastAvailable[c] = 0;
    firstNotDrawn[c] = 0;
  }
}
