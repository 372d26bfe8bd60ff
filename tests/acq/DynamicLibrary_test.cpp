/*
 * Loads real shared objects through the system loader to check loading, symbol binding and the
 * choice of a file name. Failures come back as a null library with an error text, or as a false
 * Bind plus an alert on the fake host.
 */
#include "acq/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FakeHost.h"

namespace {

TEST(DynamicLibrary, AMissingLibraryGivesTheLoadersReason) {
  std::string error;
  EXPECT_EQ(DynamicLibrary::Load("libquarbel-no-such-driver.so", error), nullptr);
  EXPECT_NE(error.find("libquarbel-no-such-driver.so"), std::string::npos) << error;
  EXPECT_EQ(DynamicLibrary::Load("", error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(DynamicLibrary, FunctionsAreBoundByName) {
  std::string error;
  auto library = DynamicLibrary::Load("libc.so.6", error);
  ASSERT_NE(library, nullptr) << error;
  FakeHost host;
  std::size_t (*length)(const char*) = nullptr;
  ASSERT_TRUE(library->Bind("strlen", length, host));
  EXPECT_EQ(length("quarbel"), 7u);

  int (*missing)() = nullptr;
  EXPECT_FALSE(library->Bind("QuarbelNoSuchFunction", missing, host));
  EXPECT_EQ(missing, nullptr);
  // One failed lookup raises exactly one alert. Only its beginning is compared, since the loader's
  // own wording follows it.
  const auto alerts = host.Alerts();
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0].rfind("Error in getting address of QuarbelNoSuchFunction; error: ", 0), 0u) << alerts[0];
}

TEST(DynamicLibrary, TheFileNameComesFromTheProfileOrTheDefault) {
  FakeHost host;
  EXPECT_EQ(VendorLibraryFileName(host, "Itc18Library", "libitc18.so"), "libitc18.so");
  // A profile entry replaces the default name, path included.
  host.WriteProfileString("InterfaceSection", "Itc18Library", "/opt/itc/libitc18.so.2");
  EXPECT_EQ(VendorLibraryFileName(host, "Itc18Library", "libitc18.so"), "/opt/itc/libitc18.so.2");
}

}  // namespace
