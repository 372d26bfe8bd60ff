#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "FakeBackend.h"
#include "FakeHost.h"
#include "KindCapabilities.h"
#include "acq/AdDaInterface.h"
#include "settings/SettingsRecord.h"

// An independent layer of its own, with a fake back-end registered for the kind with that kind's record
// (none for the offline kind).
struct LayerWithBackend {
  explicit LayerWithBackend(InterfaceKind kind) : LayerWithBackend(kind, CapabilitiesOf(kind)) {}
  LayerWithBackend(InterfaceKind kind, const AdDaCapabilities& capabilities) {
    auto owned = std::make_unique<FakeBackend>();
    backend = owned.get();
    if (kind != InterfaceKind::Offline)
      adda.RegisterBackend(kind, capabilities, std::move(owned));
    else
      kept = std::move(owned);
  }

  FakeHost host;
  std::atomic<bool> clipping{false};
  AdDaInterface adda{host, clipping};
  FakeBackend* backend = nullptr;
  std::unique_ptr<FakeBackend> kept;
};

// A layer on the fake host, with the settings it reads at each start of an acquisition.
class AdDaTest : public ::testing::Test {
 protected:
  AdDaTest() {
    adda.SetSettingsSource([this] { return &settings; });
  }

  // Registers a fake back-end for the kind, with the kind's own record unless another is given.
  FakeBackend& Register(InterfaceKind kind) { return Register(kind, CapabilitiesOf(kind)); }
  FakeBackend& Register(InterfaceKind kind, const AdDaCapabilities& capabilities) {
    auto backend = std::make_unique<FakeBackend>();
    FakeBackend& reference = *backend;
    adda.RegisterBackend(kind, capabilities, std::move(backend));
    return reference;
  }

  // Registers a back-end for the kind and opens it.
  FakeBackend& Open(InterfaceKind kind) { return Open(kind, CapabilitiesOf(kind)); }
  FakeBackend& Open(InterfaceKind kind, const AdDaCapabilities& capabilities) {
    FakeBackend& backend = Register(kind, capabilities);
    EXPECT_TRUE(adda.Initialize(static_cast<int>(kind)));
    host.ClearReports();
    return backend;
  }

  FakeHost host;
  std::atomic<bool> clipping{false};
  SettingsRecord settings;
  AdDaInterface adda{host, clipping};
};
