#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FakeHost.h"
#include "acq/AdDaInterface.h"
#include "acq/InterfaceStartup.h"
#include "hw/elements/AdDaElements.h"
#include "hw/itc16/AdDaItc16.h"
#include "hw/itc18/AdDaItc18.h"
#include "hw/nidaq/AdDaNidaq.h"
#include "hw/nidaqmx/AdDaNidaqmx.h"
#include "settings/SettingsRecord.h"

namespace {

struct BackendRow {
  InterfaceKind kind;
  const char* profileEntry;
  std::function<std::unique_ptr<VendorLibraryBackend>(HostPort&)> make;
  std::function<bool(AdDaInterface&, HostPort&)> registerWith;
  std::vector<std::string> alertsWhenMissing;
  InterfaceKind kindAfterFailure;
  double minimumIntervalMs;
  int dacCount;
  // The first function a bound back-end looks up, which a library without it lacks; empty while unbound.
  std::string firstFunction;
};

template <class Backend>
BackendRow Row(std::vector<std::string> alertsWhenMissing, InterfaceKind kindAfterFailure, double minimumIntervalMs,
               int dacCount, std::string firstFunction = {}) {
  return {Backend::kKind,
          Backend::kLibraryEntry,
          [](HostPort& h) { return std::make_unique<Backend>(h); },
          [](AdDaInterface& adda, HostPort& h) { return Backend::Register(adda, h); },
          std::move(alertsWhenMissing),
          kindAfterFailure,
          minimumIntervalMs,
          dacCount,
          std::move(firstFunction)};
}

const std::vector<BackendRow>& Rows() {
  static const std::vector<BackendRow> rows = {
      // back-end: alerts when its library is missing, kind after the failed opening, minimum ms, NDac
      Row<AdDaNidaq>({}, InterfaceKind::Nidaq, 0.005, 2, "DIG_Line_Config"),
      Row<AdDaItc16>({}, InterfaceKind::Itc16, 0.005, 4, "ITC16_Open"),
      Row<AdDaItc18>({}, InterfaceKind::Itc18, 0.005, 4, "ITC18_Open"),
      Row<AdDaNidaqmx>({"ERROR: could not find nicaiu.dll"}, InterfaceKind::Nidaqmx, 0.01, 2, "DAQmxCreateTask"),
      // Elements goes back offline, so the offline constants answer.
      Row<AdDaElements>({"RROR: could not find ftd2xx.dll"}, InterfaceKind::Offline, 0.001, 10000, "FT_OpenEx"),
  };
  return rows;
}

TEST(VendorBackends, WithoutTheirLibraryTheKindsStayClosedAndTheLayerWorksOffline) {
  for (const BackendRow& row : Rows()) {
    SCOPED_TRACE(static_cast<int>(row.kind));
    FakeHost host;
    // A file name that cannot exist, so that an installed driver does not change the test.
    host.WriteProfileString(kVendorLibrarySection, row.profileEntry, "/nonexistent/libquarbel-driver.so");
    std::atomic<bool> clipping{false};
    AdDaInterface adda(host, clipping);
    ASSERT_TRUE(row.registerWith(adda, host));
    ASSERT_NE(adda.Backend(row.kind), nullptr);

    EXPECT_FALSE(adda.Initialize(static_cast<int>(row.kind)));
    EXPECT_EQ(host.Alerts(), row.alertsWhenMissing);
    EXPECT_FALSE(adda.IsInitialized());
    EXPECT_EQ(adda.GetInterfaceKind(), row.kindAfterFailure);
    EXPECT_DOUBLE_EQ(adda.GetMinimumSampleIntervalInMilliseconds(), row.minimumIntervalMs);
    EXPECT_EQ(adda.NDac(), row.dacCount);
    EXPECT_EQ(adda.GetDACRange(), 32768);
    EXPECT_FALSE(adda.ErrorOccured());

    // Offline behaviour: pseudo-random readings and an emulated sweep.
    const int reading = adda.read(0);
    EXPECT_GE(reading, 0);
    std::vector<std::int16_t> output(4), scratch(2);
    const std::vector<std::int16_t> inputs{0, 1}, stimulus{11, -12};
    ASSERT_TRUE(adda.StimAndSampleSeveralChannels(2, inputs, 0, 2, 0.001, output, stimulus, scratch));
    EXPECT_EQ(output, (std::vector<std::int16_t>{11, -11, -12, 12}));
    std::string name;
    EXPECT_FALSE(adda.GetDeviceName(name));
    EXPECT_EQ(name, "unknown");
  }
}

// Why the interface is off, for the message view: the library tried, where its name is set, the loader's
// reason.
TEST(VendorBackends, ALibraryThatCannotBeLoadedIsNamedWithTheLoadersReason) {
  for (const BackendRow& row : Rows()) {
    SCOPED_TRACE(static_cast<int>(row.kind));
    FakeHost host;
    const std::string missing = "/nonexistent/libquarbel-driver.so";
    host.WriteProfileString(kVendorLibrarySection, row.profileEntry, missing);
    std::atomic<bool> clipping{false};
    AdDaInterface adda(host, clipping);
    ASSERT_TRUE(row.registerWith(adda, host));
    SettingsRecord settings;
    EXPECT_FALSE(InitializeInterfaceAtStartup(adda, host, static_cast<int>(row.kind), true, settings));
    EXPECT_EQ(InterfaceStartProblem(adda, row.kind), "The interface library " + missing + " (profile entry " +
                                                         row.profileEntry +
                                                         " in InterfaceSection) could not be loaded: " + missing +
                                                         ": cannot open shared object file: No such file or directory");
  }

  // A layer that started, or a kind without a back-end, has nothing to say.
  FakeHost host;
  std::atomic<bool> clipping{false};
  AdDaInterface adda(host, clipping);
  EXPECT_EQ(InterfaceStartProblem(adda, InterfaceKind::Itc18), "");
  ASSERT_TRUE(adda.Initialize(0));
  EXPECT_EQ(InterfaceStartProblem(adda, InterfaceKind::Offline), "");
}

// A library that is not the driver is given back: silently while the binding does not exist, else with the
// alert naming the first function it lacks.
TEST(VendorBackends, ALibraryThatLoadsIsGivenBackUntilItsBindingExists) {
  for (const BackendRow& row : Rows()) {
    SCOPED_TRACE(static_cast<int>(row.kind));
    FakeHost host;
    host.WriteProfileString(kVendorLibrarySection, row.profileEntry, "libc.so.6");
    auto backend = row.make(host);
    EXPECT_FALSE(backend->Open());
    EXPECT_EQ(backend->LibraryFileName(), "libc.so.6");
    EXPECT_FALSE(backend->LibraryLoaded());
    const auto alerts = host.Alerts();
    if (row.firstFunction.empty()) {
      EXPECT_TRUE(host.Reports().empty());
    } else {
      ASSERT_EQ(alerts.size(), 1u);
      EXPECT_EQ(alerts[0].rfind("Error in getting address of " + row.firstFunction + "; error: ", 0), 0u) << alerts[0];
    }
  }
}

TEST(VendorBackends, TheDefaultFileNamesAreLinuxLibraries) {
  FakeHost host;
  AdDaNidaqmx nidaqmx(host);
  nidaqmx.Open();
  EXPECT_EQ(nidaqmx.LibraryFileName(), "libnidaqmx.so");
  AdDaItc16 itc16(host);
  itc16.Open();
  EXPECT_EQ(itc16.LibraryFileName(), "libitc16.so");
  AdDaElements elements(host);
  elements.Open();
  EXPECT_EQ(elements.LibraryFileName(), "libftd2xx.so");
}

}  // namespace
