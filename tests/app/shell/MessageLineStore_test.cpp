/*
 * Exercises the store behind the message view: a ring of 500 lines that the user-interface thread
 * writes directly and worker threads reach through a window message. A worker parks its text under
 * a ticket, sends the message, and gets control back after the user-interface thread has taken the
 * line over. With queued delivery the test thread plays that part by pumping messages, so it must
 * keep pumping while workers are writing.
 */
#include "base/MessageLineStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "FakeHost.h"
#include "app/shell/QuarbelCore.h"

namespace {

// The text carries writer and index so that the concurrent test can parse both back and check the
// order.
std::string LineOf(int writer, int index) {
  return "writer " + std::to_string(writer) + " line " + std::to_string(index);
}

}  // namespace

TEST(MessageLineStore, RingDropsTheOldestLineAfter500AndClearStartsAfresh) {
  MessageLineStore store;
  for (int i = 1; i <= 501; ++i) store.Store("line " + std::to_string(i));
  EXPECT_EQ(store.Count(), 500);
  EXPECT_EQ(store.Oldest(), 1);
  const auto lines = store.Lines();
  ASSERT_EQ(lines.size(), 500u);
  EXPECT_EQ(lines.front(), "line 2");
  EXPECT_EQ(lines.back(), "line 501");

  store.Clear();
  EXPECT_EQ(store.Count(), 0);
  EXPECT_EQ(store.Oldest(), 0);
  store.Store("after clear");
  EXPECT_EQ(store.Lines(), std::vector<std::string>{"after clear"});
}

TEST(MessageLineStore, EveryChangeIsAnnouncedAndCounted) {
  MessageLineStore store;
  int changes = 0;
  store.SetChangeListener([&] { ++changes; });
  // Only the difference is checked, so the starting value of the revision is free.
  const auto before = store.Revision();
  store.Store("a");
  store.Clear();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(store.Revision(), before + 2);
}

// Three workers and the user-interface thread write at once; the workers' lines arrive through
// message 1027, handled on the test thread as the real user-interface thread would.
TEST(MessageLineStore, ConcurrentWorkersKeepTheirTextsAndTheirOrder) {
  constexpr int kWorkers = 3;
  constexpr int kLinesEach = 60;
  FakeHost host;
  host.SetDelivery(FakeHost::Delivery::Queued);
  QuarbelCore core(host);
  host.SetMessageHandler([&](int id, std::intptr_t argument) { core.WindowMessages().Dispatch(id, argument); });
  MessageLineStore& store = core.Messages();

  std::atomic<int> finished{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w)
    workers.emplace_back([&, w] {
      for (int i = 0; i < kLinesEach; ++i) store.WriteFromWorker(host, LineOf(w, i));
      ++finished;
    });
  int uiLines = 0;
  // A worker's call does not return while its message is waiting, so joining before pumping would
  // leave both sides waiting. The test thread adds a line of its own in each round to mix the
  // writers.
  while (finished < kWorkers) {
    if (host.WaitForPendingMessage(10)) host.PumpMessages();
    if (uiLines < kLinesEach) store.Store(LineOf(kWorkers, uiLines++));
  }
  host.PumpMessages();
  for (auto& worker : workers) worker.join();
  while (uiLines < kLinesEach) store.Store(LineOf(kWorkers, uiLines++));

  const auto lines = store.Lines();
  // Four writers with 60 lines each make 240, well below the ring's 500, so no line may be
  // missing.
  ASSERT_EQ(lines.size(), static_cast<size_t>((kWorkers + 1) * kLinesEach));
  std::vector<int> next(kWorkers + 1, 0);
  for (const auto& line : lines) {
    int writer = -1, index = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "writer %d line %d", &writer, &index), 2) << line;
    ASSERT_GE(writer, 0);
    ASSERT_LE(writer, kWorkers);
    EXPECT_EQ(line, LineOf(writer, index));
    // Lines of different writers may interleave freely, but each writer's own indices must rise by
    // one from 0.
    EXPECT_EQ(index, next[writer]++) << "out of order: " << line;
  }
  for (int count : next) EXPECT_EQ(count, kLinesEach);
  // Lines stored directly on the test thread send no message.
  for (const auto& sent : host.SentMessages()) EXPECT_EQ(sent.id, MessageLineStore::kLineWaitingMessage);
}

TEST(MessageLineStore, AWorkerLineIsStoredOnlyOnceTheUserInterfaceThreadHandled1027) {
  FakeHost host;
  host.SetDelivery(FakeHost::Delivery::Queued);
  MessageLineStore store;
  host.SetMessageHandler([&](int, std::intptr_t ticket) { store.TakeHandedOver(ticket); });
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    store.WriteFromWorker(host, "from worker");
    returned = true;
  });
  ASSERT_TRUE(host.WaitForPendingMessage());
  // The message is pending but not yet handled: nothing is stored, and the worker is still inside
  // its call.
  EXPECT_EQ(store.Count(), 0);
  EXPECT_FALSE(returned.load());
  EXPECT_EQ(host.PumpMessages(), 1);
  worker.join();
  EXPECT_EQ(store.Lines(), std::vector<std::string>{"from worker"});
}

TEST(MessageLineStore, ALineWhoseMessageWasNotHandledIsStillStoredOnce) {
  FakeHost host;  // direct delivery without a handler: the message goes nowhere
  MessageLineStore store;
  store.WriteFromWorker(host, "late line");
  EXPECT_EQ(store.Lines(), std::vector<std::string>{"late line"});
  // The ticket is no longer open once the worker has stored the line itself, so a message handled
  // late cannot store it a second time.
  EXPECT_FALSE(store.TakeHandedOver(1));
}
