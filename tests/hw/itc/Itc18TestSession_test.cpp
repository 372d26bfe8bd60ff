/*
 * Steps through the ITC-18 test dialogue on a simulated device and checks the boxes it shows,
 * their order and their texts. The session takes its input from answers queued in the fake host,
 * so these must be queued before the call that asks for them. Reading and writing need a
 * successful Initialize on the same session. Reports pile up in the host, so tests clear them
 * before the part they want to compare.
 */
#include "hw/itc18/Itc18TestSession.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "SimItc.h"

namespace {

using Kind = FakeHost::ReportKind;

// Keeps every report in order but drops its kind, so prompts, messages and number boxes all appear
// in the same list.
std::vector<std::pair<std::string, std::string>> Boxes(const FakeHost& host) {
  std::vector<std::pair<std::string, std::string>> boxes;
  for (const FakeHost::Report& report : host.Reports()) boxes.emplace_back(report.caption, report.text);
  return boxes;
}

// The session reaches the library named in the profile, on a handle of its own.
class TestSessionRig {
 public:
  TestSessionRig() : sim(InterfaceKind::Itc18) {
    // A clock step other than zero lets device time move on by itself, so the session's
    // acquisitions can finish without the test advancing it.
    sim.useManualClock(10.0);
    host.WriteProfileString(kVendorLibrarySection, "Itc18Library", SimItcLibrary(InterfaceKind::Itc18));
  }
  SimItc sim;
  FakeHost host;
};

constexpr const char* kCaption = "Test ITC18 interface";

TEST(Itc18TestSession, InitializeAnnouncesEveryStep) {
  TestSessionRig rig;
  Itc18TestSession session(rig.host);
  session.Initialize();
  EXPECT_TRUE(session.Initialized());
  // The second box carries its message in the caption and "OK" as its text; the comparison fixes
  // that arrangement too.
  EXPECT_EQ(Boxes(rig.host), (std::vector<std::pair<std::string, std::string>>{
                                 {"Open", "Will now open ITC18"},
                                 {"Open was ok. Will now reserve  ITC18", "OK"},
                                 {kCaption, "reserved! Will now initialize ITC18."},
                                 {kCaption, "initialized. Will now set range"},
                                 {kCaption, "Initialized successfully"},
                             }));
}

TEST(Itc18TestSession, AnOccupiedDeviceOrAFailingCallStopsTheSteps) {
  {
    TestSessionRig rig;
    rig.sim.setOccupied(1);
    Itc18TestSession session(rig.host);
    session.Initialize();
    EXPECT_FALSE(session.Initialized());
    // Checking the last box shows that no further step was announced after the refusal.
    EXPECT_EQ(Boxes(rig.host).back(), (std::pair<std::string, std::string>{"Occupied", "ITC18 is occupied"}));
  }
  {
    TestSessionRig rig;
    // The code is shown in decimal: 0x1003 is 4099.
    rig.sim.failNext("Initialize", 0x1003);
    Itc18TestSession session(rig.host);
    session.Initialize();
    EXPECT_FALSE(session.Initialized());
    EXPECT_EQ(Boxes(rig.host).back(),
              (std::pair<std::string, std::string>{"Error", "The acquisition is running; error code: 4099"}));
  }
}

TEST(Itc18TestSession, ReadAndWriteRefuseBeforeInitialize) {
  TestSessionRig rig;
  Itc18TestSession session(rig.host);
  session.ReadFromAdc();
  session.WriteToDac();
  // Each refused call gives its own message, and neither asks for a channel first.
  EXPECT_EQ(rig.host.TextsOf(Kind::Sorry),
            (std::vector<std::string>{"ITC18 not initialized", "ITC18 not initialized"}));
}

// 2.5 V on DAC 0 comes back on ADC 1, the loopback of the simulated device.
TEST(Itc18TestSession, AWriteToDacIsReadBackFromTheLoopback) {
  TestSessionRig rig;
  Itc18TestSession session(rig.host);
  session.Initialize();
  rig.host.ClearReports();
  // The answers are used in the order of the prompts: first the channel, then the voltage.
  rig.host.AnswerValue(0);
  rig.host.AnswerValue(2.5);
  session.WriteToDac();
  // The range of 10.24 V spans 32768 counts, which is 3200 counts per volt, so 2.5 V gives 8000.
  EXPECT_EQ(rig.sim.dacOutput(0), 8000);
  // The two prompts have an empty caption; after them each device call is announced in the order
  // in which it is made.
  EXPECT_EQ(Boxes(rig.host), (std::vector<std::pair<std::string, std::string>>{
                                 {"", "channel"},
                                 {"", "Voltage (+/- 10.24V)"},
                                 {kCaption, "will now call ITC18_InitializeAcquisition(itc);"},
                                 {kCaption, "will now call ITC18_SetSequence(itc, 1, instructions)"},
                                 {kCaption, "will now call ITC18_GetFIFOWriteAvailable(itc, &available);"},
                                 {kCaption, "will now call ITC18_WriteFIFO(itc, write, fifobuffer);"},
                                 {kCaption, "will now call ITC18_SetSamplingInterval(itc, 8, 0);"},
                                 {kCaption, "will now call ITC18_Start(itc, 0, 1);"},
                                 {kCaption, "will now call ITC18_GetFIFOReadAvailable(itc, &available);"},
                                 {kCaption, "will now call ITC18_Stop(itc);"},
                                 {kCaption, "OK"},
                             }));
  rig.host.ClearReports();
  rig.host.AnswerValue(1);
  session.ReadFromAdc();
  const std::vector<FakeHost::Report> reports = rig.host.Reports();
  ASSERT_FALSE(reports.empty());
  EXPECT_EQ(reports.back().kind, Kind::NumberBox);
  EXPECT_EQ(reports.back().caption, "result");
  // The result is shown in raw counts and not in volts, so it equals the DAC value exactly.
  EXPECT_EQ(reports.back().text, "8000");
  // SetSequence is the second report of a read but the fourth of a write, which has a voltage
  // prompt and an InitializeAcquisition box before it.
  EXPECT_EQ(reports[1].text, "will now call ITC18_SetSequence(itc, 1, instructions)");
}

TEST(Itc18TestSession, FewFreePlacesAreShownAsAvailableLessThan10) {
  TestSessionRig rig;
  Itc18TestSession session(rig.host);
  session.Initialize();
  rig.sim.setFifoDepths(1024, 16);
  // Of 16 places in the output FIFO 14 are taken, which leaves the 2 that the number box must
  // show.
  rig.sim.setOutputFifoHeld(14);
  rig.host.ClearReports();
  rig.host.AnswerValue(2);
  rig.host.AnswerValue(-1.0);
  session.WriteToDac();
  std::vector<std::pair<std::string, std::string>> numbers;
  for (const FakeHost::Report& report : rig.host.Reports())
    if (report.kind == Kind::NumberBox) numbers.emplace_back(report.caption, report.text);
  EXPECT_EQ(numbers, (std::vector<std::pair<std::string, std::string>>{{"available less than 10", "2"}}));
  // The shortage is only shown; the write still runs to its end.
  EXPECT_EQ(rig.host.TextsOf(Kind::MessageBox).back(), "OK");
}

TEST(Itc18TestSession, AChannelOutsideZeroToSevenIsRefused) {
  TestSessionRig rig;
  Itc18TestSession session(rig.host);
  session.Initialize();
  rig.host.ClearReports();
  // 8 is the first channel above the range. Without a number box there was no reading.
  rig.host.AnswerValue(8);
  session.ReadFromAdc();
  EXPECT_EQ(rig.host.TextsOf(Kind::Sorry), std::vector<std::string>{"The channel must lie in 0 ... 7."});
  EXPECT_TRUE(rig.host.TextsOf(Kind::NumberBox).empty());
}

}  // namespace
