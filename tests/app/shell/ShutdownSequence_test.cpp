/*
 * Checks the order in which the program is taken down and the point at which it can still be
 * called off. The sequence gets its steps as callbacks, so the tests only log the calls and
 * compare the log. The last test uses the steps that the core builds itself.
 */
#include "app/shell/ShutdownSequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeHost.h"
#include "app/shell/QuarbelCore.h"

namespace {

// The callbacks write to the caller's log, which must outlive them. closeAccepted is copied
// because the parameter is gone once this function returns.
ShutdownSequence::Steps Recording(std::vector<std::string>& log, bool closeAccepted) {
  ShutdownSequence::Steps steps;
  steps.breakAcquisition = [&] { log.push_back("break"); };
  steps.wait = [&](int ms) { log.push_back("wait " + std::to_string(ms)); };
  steps.forgetWorkerThreads = [&] { log.push_back("forget threads"); };
  steps.closeDocument = [&, closeAccepted] {
    log.push_back("document");
    return closeAccepted;
  };
  steps.releaseInterface = [&] { log.push_back("release interface"); };
  steps.releaseExportBuffers = [&] { log.push_back("release export buffers"); };
  steps.destroyFrame = [&] { log.push_back("destroy frame"); };
  return steps;
}

}  // namespace

TEST(ShutdownSequence, StepsRunInTheirOrder) {
  std::vector<std::string> log;
  EXPECT_TRUE(ShutdownSequence::Run(Recording(log, true)));
  EXPECT_EQ(log, (std::vector<std::string>{"break", "wait 100", "forget threads", "wait 200", "document",
                                           "release interface", "release export buffers", "destroy frame"}));
}

TEST(ShutdownSequence, ACancelledDocumentQuestionKeepsTheInterface) {
  std::vector<std::string> log;
  EXPECT_FALSE(ShutdownSequence::Run(Recording(log, false)));
  // The question comes before anything is released, so after a refusal the program can go on with
  // its interface and frame intact.
  EXPECT_EQ(log, (std::vector<std::string>{"break", "wait 100", "forget threads", "wait 200", "document"}));
}

TEST(ShutdownSequence, TheCoreWaitsOnlyForRunningWorkersAndSkipsMissingSteps) {
  FakeHost host;
  QuarbelCore core(host);
  std::vector<std::string> log;
  auto steps = core.ShutdownSteps([&](int ms) { log.push_back("wait " + std::to_string(ms)); },
                                  [&] { log.push_back("destroy frame"); });
  EXPECT_TRUE(ShutdownSequence::Run(steps));
  // Without running workers the core's steps never call the wait function, and steps without a
  // callback are passed over.
  EXPECT_EQ(log, std::vector<std::string>{"destroy frame"});

  log.clear();
  // The steps built above are used again: they ask for running workers when they run, not when
  // they are built.
  core.SetWorkersRunningQuery([] { return true; });
  EXPECT_TRUE(ShutdownSequence::Run(steps));
  EXPECT_EQ(log, (std::vector<std::string>{"wait 100", "wait 200", "destroy frame"}));

  // The view's Break comes first.
  log.clear();
  core.SetAcquisitionBreaker([&] { log.push_back("Break"); });
  EXPECT_TRUE(ShutdownSequence::Run(core.ShutdownSteps([&](int ms) { log.push_back("wait " + std::to_string(ms)); },
                                                       [&] { log.push_back("destroy frame"); })));
  EXPECT_EQ(log, (std::vector<std::string>{"Break", "wait 100", "wait 200", "destroy frame"}));
}
