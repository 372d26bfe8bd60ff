#include "base/MessageLineStore.h"

#include "base/HostPort.h"

void MessageLineStore::Store(std::string text) {
  {
    std::lock_guard guard(lock_);
    StoreLocked(std::move(text));
  }
  NotifyChanged();
}

void MessageLineStore::Clear() {
  {
    std::lock_guard guard(lock_);
    count_ = 0;
    oldest_ = 0;
    ++revision_;
  }
  NotifyChanged();
}

int MessageLineStore::Count() const {
  std::lock_guard guard(lock_);
  return count_;
}

int MessageLineStore::Oldest() const {
  std::lock_guard guard(lock_);
  return oldest_;
}

std::vector<std::string> MessageLineStore::Lines() const {
  std::lock_guard guard(lock_);
  std::vector<std::string> lines;
  lines.reserve(count_);
  for (int i = 0; i < count_; ++i) lines.push_back(lines_[(oldest_ + i) % kCapacity]);
  return lines;
}

std::uint64_t MessageLineStore::Revision() const {
  std::lock_guard guard(lock_);
  return revision_;
}

void MessageLineStore::WriteFromWorker(HostPort& host, std::string text) {
  std::intptr_t ticket = 0;
  {
    std::lock_guard guard(lock_);
    ticket = nextTicket_++;
    handedOver_.emplace(ticket, std::move(text));
  }
  host.Send(kLineWaitingMessage, ticket);
  // Normally the handler has taken the line by now; this only stores one the host did not deliver.
  TakeHandedOver(ticket);
}

bool MessageLineStore::TakeHandedOver(std::intptr_t ticket) {
  {
    std::lock_guard guard(lock_);
    auto found = handedOver_.find(ticket);
    if (found == handedOver_.end()) return false;
    StoreLocked(std::move(found->second));
    handedOver_.erase(found);
  }
  NotifyChanged();
  return true;
}

void MessageLineStore::SetChangeListener(std::function<void()> listener) {
  std::lock_guard guard(lock_);
  listener_ = std::move(listener);
}

void MessageLineStore::StoreLocked(std::string text) {
  if (count_ < kCapacity) {
    lines_[count_++] = std::move(text);
  } else {
    lines_[oldest_] = std::move(text);
    oldest_ = (oldest_ + 1) % kCapacity;
  }
  ++revision_;
}

void MessageLineStore::NotifyChanged() {
  std::function<void()> listener;
  {
    std::lock_guard guard(lock_);
    listener = listener_;
  }
  if (listener) listener();
}
