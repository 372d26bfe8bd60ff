/*
 * Drives the prompt-based checks for the traditional NI-DAQ back-end against a simulated board and
 * compares the messages they show. Each test builds a rig, opens an interface kind through the
 * layer, queues answers for the prompts in the fake host and calls a check. The check talks to the
 * simulated driver, and its outcome comes back as Sorry reports, which the tests compare as text
 * in order. Answers must be queued before the check that consumes them.
 */
#include "hw/nidaq/NidaqInterfaceTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "SimulatedNidaqBench.h"
#include "acq/AdDaInterface.h"

namespace {

// Members are built in declaration order: the host comes first because the bench takes its clock
// from it, and the bench has named the simulated library in the host's profile before the back-end
// is registered.
struct TestRig {
  explicit TestRig(std::int16_t boardCode = 273) : bench(host, boardCode) { AdDaNidaq::Register(adda, host); }
  std::vector<std::string> Sorries() const { return host.TextsOf(FakeHost::ReportKind::Sorry); }

  FakeHost host;
  SimulatedNidaqBench bench;
  std::atomic<bool> clipping{false};
  AdDaInterface adda{host, clipping};
  NidaqInterfaceTest test{adda, host};
};

TEST(NidaqInterfaceTest, OnlyForTheTraditionalDriver) {
  TestRig rig;
  ASSERT_TRUE(rig.adda.Initialize(0));
  // Available() shows its refusal itself, so the query alone leaves the one message expected
  // below.
  EXPECT_FALSE(rig.test.Available());
  EXPECT_EQ(rig.Sorries(),
            std::vector<std::string>{"This test is only for NI interfaces driven by traditional Nidaq."});
}

// The kind is kept when the board does not open, so the test is offered, and every check says why it cannot run.
TEST(NidaqInterfaceTest, WithoutAnOpenBoardEveryCheckSaysSo) {
  TestRig rig(-1);
  EXPECT_FALSE(rig.adda.Initialize(1));
  ASSERT_TRUE(rig.test.Available());
  rig.host.AnswerValue(0);
  rig.test.Identify();
  rig.test.ReadFromAdc();
  rig.test.WriteToDac();
  EXPECT_EQ(rig.Sorries(), std::vector<std::string>(3, "Interface not initialized"));
}

struct IdentifyCase {
  std::int16_t code;
  std::string board;
};

TEST(NidaqInterfaceTest, IdentifyNamesTheBoardAndTriesPortZero) {
  const std::string tail = ". Now I'll try 'DIG_Prt_Config( NI_DEVICE, 0, 0, AS_DIGOUTPUT_PORT )'";
  const IdentifyCase cases[] = {
      {273, "known interface: PCI-6052E"},
      {316, "known interface: PCI-6035E"},
      {201,
       std::string("unkown interface. Report Device number and interface name to ") + NidaqInterfaceTest::kContact},
  };
  for (const IdentifyCase& c : cases) {
    SCOPED_TRACE(c.code);
    TestRig rig(c.code);
    ASSERT_TRUE(rig.adda.Initialize(1));
    ASSERT_TRUE(rig.test.Available());
    rig.test.Identify();
    EXPECT_EQ(rig.Sorries(),
              (std::vector<std::string>{
                  "Init_DA_Brds gave no error. Device number = " + std::to_string(c.code) + " " + c.board + tail,
                  "DIG_Prt_Config( NI_DEVICE, 0, 0, AS_DIGOUTPUT_PORT ) gave no error."}));
  }
}

TEST(NidaqInterfaceTest, IdentifyReportsTheDriversErrors) {
  TestRig rig;
  ASSERT_TRUE(rig.adda.Initialize(1));
  // The failure hits one call only. The first Identify stops after its error message; the second
  // gets past Init_DA_Brds and adds two, which makes three in all.
  QuarbelSimNidaq_FailCall("Init_DA_Brds", 0, -10401);
  rig.test.Identify();
  QuarbelSimNidaq_FailCall("DIG_Prt_Config", 0, -10010);
  rig.test.Identify();
  const auto sorries = rig.Sorries();
  ASSERT_EQ(sorries.size(), 3u);
  EXPECT_EQ(sorries[0], "Init_DA_Brds gave error code: -10401");
  EXPECT_EQ(sorries[2], "DIG_Prt_Config( NI_DEVICE, 0, 0, AS_DIGOUTPUT_PORT ): -10010");

  // A board that answers a negative code after all.
  QuarbelSimNidaq_SetBoardCode(-4);
  // Without this, index 0 would still be the message of the first Identify.
  rig.host.ClearReports();
  rig.test.Identify();
  ASSERT_FALSE(rig.Sorries().empty());
  // rfind with position 0 can match only at the start, so this compares the prefix and leaves the
  // rest of the message open.
  EXPECT_EQ(rig.Sorries()[0].rfind("Init_DA_Brds gave no error. Device number = -4 Device number < 0: ERROR. Now", 0),
            0u);
}

// A voltage is scaled by the DAC range over 10 V; the loopback reads it back on the input of that output.
TEST(NidaqInterfaceTest, WriteAndReadBack) {
  // This board's DAC range is 2048: 2.5 V gives 2.5 * 2048 / 10 = 512, read back as 512 * 32768 /
  // 2048 = 8192. For -1 V, -204.8 is cut to -204.
  TestRig rig(316);
  ASSERT_TRUE(rig.adda.Initialize(1));
  rig.host.AnswerValue(1);    // channel
  rig.host.AnswerValue(2.5);  // volts
  rig.test.WriteToDac();
  rig.host.AnswerValue(1);
  rig.test.ReadFromAdc();
  rig.host.AnswerValue(4);  // no such output
  rig.host.AnswerValue(-1.0);
  rig.test.WriteToDac();
  rig.host.AnswerValue(20);  // no such input
  rig.test.ReadFromAdc();
  EXPECT_EQ(rig.Sorries(), (std::vector<std::string>{
                               "value 512 written; AO_Write (NI_DEVICE, chan, value) gave no error.",
                               "AI_Read (NI_DEVICE, chan, -1, &reading) gave no error. reading = 8192",
                               "value -204 NOT written; AO_Write (NI_DEVICE, chan, value) gave error code: -10010",
                               "AI_Read (NI_DEVICE, chan, -1, &reading) gave error code: -10010",
                           }));
  EXPECT_EQ(QuarbelSimNidaq_DacValue(1), 512);
}

TEST(NidaqInterfaceTest, ACancelledPromptDoesNothing) {
  TestRig rig;
  ASSERT_TRUE(rig.adda.Initialize(1));
  rig.host.CancelPrompt();
  rig.test.ReadFromAdc();
  // Here the channel is answered and the volts prompt is cancelled, so a half-finished dialogue
  // must not write either.
  rig.host.AnswerValue(0);
  rig.host.CancelPrompt();
  rig.test.WriteToDac();
  EXPECT_TRUE(rig.Sorries().empty());
  EXPECT_EQ(QuarbelSimNidaq_DacValue(0), 0);
}

}  // namespace
