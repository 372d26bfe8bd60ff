/*
 * Runs the opening sequence of the Elements back-end through the acquisition layer and checks the
 * reports shown, the calls that reached the simulated device and the state left behind. Each
 * opening test builds a rig, then changes the simulation or the profile, and then calls
 * Initialize, which is expected to return false in every case. The simulation is reached through
 * free functions and not through an object, so its state outlives a rig unless it is reset.
 * ElementsBits is tested on its own, without a rig.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "acq/AdDaInterface.h"
#include "hw/elements/AdDaElements.h"
#include "hw/elements/ElementsBits.h"
#include "hw/sim/ftdi/SimFtdiControl.h"

namespace {

using Kind = FakeHost::ReportKind;
using Report = std::pair<Kind, std::string>;

// The layer with the Elements back-end on the simulated FTDI library, reset for each test.
struct ElementsRig {
  // The reset comes first so that the settings of an earlier rig do not reach this one. The
  // library entry takes effect at Initialize, so a test may still overwrite it after the rig is
  // built.
  ElementsRig() {
    QuarbelSimFtdi_Reset();
    host.WriteProfileString(kVendorLibrarySection, AdDaElements::kLibraryEntry, QUARBEL_SIM_FTDI_LIBRARY);
    AdDaElements::Register(adda, host);
  }
  ~ElementsRig() { QuarbelSimFtdi_Reset(); }

  // Alerts and number boxes in order; a number box as its caption and value.
  std::vector<Report> Reports() const {
    std::vector<Report> reports;
    // Caption and value are joined with a blank, so caption "Error in FT_GetDeviceInfoList" with
    // value 4 is compared as "Error in FT_GetDeviceInfoList 4".
    for (const auto& report : host.Reports())
      reports.emplace_back(report.kind,
                           report.kind == Kind::NumberBox ? report.caption + " " + report.text : report.text);
    return reports;
  }

  FakeHost host;
  std::atomic<bool> clipping{false};
  // Holds references to host and clipping, so it is declared after them and destroyed before them.
  AdDaInterface adda{host, clipping};
};

std::vector<std::uint32_t> WordsRead() {
  std::vector<std::uint32_t> words(64);
  // The call returns how many words it has; the buffer of 64 is cut to that number, so comparisons
  // see no padding zeros.
  words.resize(static_cast<std::size_t>(QuarbelSimFtdi_WordsRead(words.data(), 64)));
  return words;
}

// The sequence runs to its end on one device and reports failure: the layer goes on offline.
TEST(ElementsOpening, OneDeviceRunsToTheResultBoxAndTheKindEndsOffline) {
  ElementsRig rig;
  EXPECT_FALSE(rig.adda.Initialize(5));
  const auto reports = rig.host.Reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].kind, Kind::NumberBox);
  EXPECT_EQ(reports[0].caption, "result");
  // Compared as a number, so the test does not depend on how the box formats zero.
  EXPECT_EQ(std::stod(reports[0].text), 0.0);
  EXPECT_EQ(rig.adda.GetInterfaceKind(), InterfaceKind::Offline);
  EXPECT_FALSE(rig.adda.IsInitialized());
  std::string name;
  EXPECT_FALSE(rig.adda.GetDeviceName(name));
  // Configured on the way: 1 ms latency, then MPSSE after the controller's reset.
  EXPECT_EQ(QuarbelSimFtdi_LatencyMs(), 1);
  EXPECT_EQ(QuarbelSimFtdi_BitMode(), 2);
  // The order counts as well as the values: eight consecutive words and then 67 and 68.
  EXPECT_EQ(WordsRead(), (std::vector<std::uint32_t>{11, 12, 13, 14, 15, 16, 17, 18, 67, 68}));
  // The device opened for it is closed again, and the interface works offline.
  EXPECT_EQ(QuarbelSimFtdi_Openings(), 1);
  EXPECT_EQ(QuarbelSimFtdi_OpenHandles(), 0);
  // Clears the result box so that the last check covers the offline calls alone.
  rig.host.ClearReports();
  EXPECT_EQ(rig.adda.GetADCRange(), 32768);
  EXPECT_GE(rig.adda.read(0), 0);
  EXPECT_TRUE(rig.host.Reports().empty());
}

TEST(ElementsOpening, NoDeviceIsAlertedTwiceAndTheOpenFails) {
  ElementsRig rig;
  QuarbelSimFtdi_SetDeviceCount(0);
  EXPECT_FALSE(rig.adda.Initialize(5));
  // The whole list is compared, so the repeated alert and its place before the failed open are
  // both fixed.
  EXPECT_EQ(rig.Reports(), (std::vector<Report>{{Kind::Alert, "No Elements USB device found"},
                                                {Kind::Alert, "No Elements USB device found"},
                                                {Kind::Alert, "Could not open Elements USB device"}}));
  EXPECT_EQ(rig.adda.GetInterfaceKind(), InterfaceKind::Offline);
}

TEST(ElementsOpening, OfTwoDevicesTheFirstIsTaken) {
  ElementsRig rig;
  QuarbelSimFtdi_SetDeviceCount(2);
  EXPECT_FALSE(rig.adda.Initialize(5));
  const auto reports = rig.Reports();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], (Report{Kind::Alert, "More than one device found - will take device 0 "}));
  EXPECT_EQ(reports[1].first, Kind::NumberBox);
  // rfind with position 0 matches only at the start, so this is a prefix test; the value behind it
  // is left open.
  EXPECT_EQ(reports[1].second.rfind("result ", 0), 0u);
  EXPECT_EQ(QuarbelSimFtdi_Openings(), 1);
  EXPECT_EQ(QuarbelSimFtdi_OpenHandles(), 0);
}

struct FailureCase {
  const char* function;
  std::vector<Report> reports;
};

// Every failure ends the opening with its alert or number box; a handle opened before it is closed again.
TEST(ElementsOpening, EachFailureEndsTheOpeningWithItsReport) {
  const FailureCase cases[] = {
      {"FT_CreateDeviceInfoList", {{Kind::NumberBox, "Error in FT_CreateDeviceInfoList 4"}}},
      {"FT_GetDeviceInfoList", {{Kind::NumberBox, "Error in FT_GetDeviceInfoList 4"}}},
      {"FT_OpenEx", {{Kind::Alert, "Could not open Elements USB device"}}},
      {"FT_SetLatencyTimer", {{Kind::Alert, "Could not set latency timer in Elements USB device"}}},
      {"FT_SetBitMode", {{Kind::Alert, "Could not SetBitMode in Elements USB device (reset controller)"}}},
      {"FT_ReadEE", {{Kind::Alert, "could not read EE low word"}}},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.function);
    // A new rig for each case resets the simulation, so a failure that was not used up cannot
    // reach the next case.
    ElementsRig rig;
    // Status 4 is visible only in the two list calls, whose number boxes show it; the other
    // reports are plain alerts.
    QuarbelSimFtdi_FailNextCall(c.function, 4);
    EXPECT_FALSE(rig.adda.Initialize(5));
    EXPECT_EQ(rig.Reports(), c.reports);
    // From FT_SetLatencyTimer on the device is already open, so these cases show that the failure
    // path closes it.
    EXPECT_EQ(QuarbelSimFtdi_OpenHandles(), 0);
    EXPECT_EQ(rig.adda.GetInterfaceKind(), InterfaceKind::Offline);
  }
}

TEST(ElementsOpening, AMissingLibraryOrFunctionIsAlerted) {
  {
    ElementsRig rig;
    rig.host.WriteProfileString(kVendorLibrarySection, AdDaElements::kLibraryEntry, "/nonexistent/libftd2xx.so");
    EXPECT_FALSE(rig.adda.Initialize(5));
    EXPECT_EQ(rig.host.Alerts(), std::vector<std::string>{"RROR: could not find ftd2xx.dll"});
    EXPECT_EQ(rig.adda.GetInterfaceKind(), InterfaceKind::Offline);
  }
  {
    ElementsRig rig;
    // The C library loads but has no FTDI functions, so the opening gets past loading and stops at
    // the first lookup.
    rig.host.WriteProfileString(kVendorLibrarySection, AdDaElements::kLibraryEntry, "libc.so.6");
    EXPECT_FALSE(rig.adda.Initialize(5));
    const auto alerts = rig.host.Alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].rfind("Error in getting address of FT_OpenEx; error: ", 0), 0u) << alerts[0];
    auto* backend = static_cast<AdDaElements*>(rig.adda.Backend(InterfaceKind::ElementsUsb));
    // A library that lacks a function must not stay loaded after the failed opening.
    EXPECT_FALSE(backend->LibraryLoaded());
  }
}

TEST(ElementsBits, SetClearAndTestSingleBits) {
  EXPECT_EQ(ElementsBits::Set(0, 3), 8);
  EXPECT_EQ(ElementsBits::Set(8, 0), 9);
  EXPECT_EQ(ElementsBits::Clear(9, 3), 1);
  EXPECT_EQ(ElementsBits::Clear(9, 5), 9);
  // Test returns the masked bit and not 0 or 1: 9 & 8 gives 8.
  EXPECT_EQ(ElementsBits::Test(9, 3), 8);
  EXPECT_EQ(ElementsBits::Test(9, 2), 0);
  EXPECT_EQ(ElementsBits::Test(0x80, 7), 0x80);
  // Numbers outside 0..7 leave the byte alone.
  EXPECT_EQ(ElementsBits::Set(5, 8), 5);
  EXPECT_EQ(ElementsBits::Set(5, -1), 5);
  EXPECT_EQ(ElementsBits::Test(0xff, 9), 0);
}

}  // namespace
