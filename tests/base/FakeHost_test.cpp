#include "FakeHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(FakeHost, TimersFireInTimeOrderOnTheManualClock) {
  FakeHost host;
  std::vector<int> ticks;
  host.StartTimer(500, 30, [&] { ticks.push_back(500); });
  host.StartTimer(501, 20, [&] { ticks.push_back(501); });
  host.AdvanceMs(65);
  // 501 at 20, 40, 60; 500 at 30, 60; at 60 the lower id goes first.
  EXPECT_EQ(ticks, (std::vector<int>{501, 500, 501, 500, 501}));
  host.KillTimer(501);
  // The clock goes from 65 to 95 ms; timer 500 keeps its 30 ms rhythm and fires at 90.
  host.AdvanceMs(30);
  EXPECT_EQ(ticks.back(), 500);
  EXPECT_FALSE(host.TimerRunning(501));
  EXPECT_DOUBLE_EQ(host.NowSeconds(), 0.095);
}

TEST(FakeHost, QueuedSendBlocksTheWorkerUntilPumped) {
  FakeHost host;
  host.SetDelivery(FakeHost::Delivery::Queued);
  std::vector<int> handled;
  host.SetMessageHandler([&](int id, std::intptr_t) { handled.push_back(id); });
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    host.Send(1033, 0);
    returned = true;
  });
  // Waiting first makes sure the worker has reached Send; otherwise the check that it has not
  // returned would prove nothing.
  ASSERT_TRUE(host.WaitForPendingMessage());
  EXPECT_FALSE(returned.load());
  EXPECT_EQ(host.PumpMessages(), 1);
  // The worker may set the flag a moment after PumpMessages returns, so it has to be joined before
  // the flag is read.
  worker.join();
  EXPECT_TRUE(returned.load());
  EXPECT_EQ(handled, std::vector<int>{1033});
}

TEST(FakeHost, ScriptedAnswersAreUsedInOrderAndDefaultToNo) {
  FakeHost host;
  host.AnswerYes();
  host.AnswerFile("/tmp/a.dat");
  EXPECT_TRUE(host.Confirm("first?"));
  // The second question finds no yes left and does not use up the file answer, which the next call
  // still receives.
  EXPECT_FALSE(host.Confirm("second?"));
  EXPECT_EQ(host.ChooseFileToOpen({}), std::optional<std::string>("/tmp/a.dat"));
  EXPECT_EQ(host.ChooseFileToOpen({}), std::nullopt);
  ASSERT_EQ(host.Reports().size(), 2u);
  EXPECT_EQ(host.Reports()[0].caption, "Please confirm");
}
