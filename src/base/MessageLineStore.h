#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "base/WindowMessages.h"

class HostPort;

// The lines of the message window: a ring of the last 500 lines, oldest first. The ring is changed
// under its lock; worker threads do not store directly but hand their text over and send message 1027,
// whose handler on the user-interface thread moves the handed-over text into the ring.
class MessageLineStore {
 public:
  static constexpr int kCapacity = 500;
  static constexpr int kLineWaitingMessage = kMsgMessageLine;

  // Stores a line at once (the user-interface thread's path).
  void Store(std::string text);
  void Clear();

  int Count() const;
  // Slot of the oldest line; 0 until the ring is full.
  int Oldest() const;
  // The stored lines from the oldest to the newest.
  std::vector<std::string> Lines() const;
  // Grows with every change, so a view can tell whether it is up to date.
  std::uint64_t Revision() const;

  // The worker path: hands the text over under its own ticket and sends message 1027 with that ticket,
  // blocking until the message is handled. The lock is not held while waiting. Should the host drop the
  // message (the main window is gone), the line is stored here instead, so it is never lost.
  void WriteFromWorker(HostPort& host, std::string text);
  // The handler of message 1027: stores the text handed over under ticket. False for an unknown ticket.
  bool TakeHandedOver(std::intptr_t ticket);

  // Called after every change, outside the lock, on the thread that made the change.
  void SetChangeListener(std::function<void()> listener);

 private:
  void StoreLocked(std::string text);
  void NotifyChanged();

  mutable std::mutex lock_;
  std::array<std::string, kCapacity> lines_;
  int count_ = 0;
  int oldest_ = 0;
  std::uint64_t revision_ = 0;
  std::intptr_t nextTicket_ = 1;
  std::map<std::intptr_t, std::string> handedOver_;
  std::function<void()> listener_;
};
