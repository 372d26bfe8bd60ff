#pragma once

#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "PulsedSeriesRig.h"
#include "SimulatedNidaqmx.h"
#include "acq/ContinuousSealTestControl.h"
#include "acq/InterfaceConversions.h"
#include "acq/SilentToneOutput.h"
#include "analysis/FrontPanelCore.h"
#include "base/WindowMessageTable.h"
#include "hw/sim/nidaqmx/LoopbackCell.h"
#include "settings/SettingsSets.h"

// The main frame's side as these tests need it: a holding potential the test may change while a recording runs.
class HoldingFrame : public PulsedSeriesFrame {
 public:
  std::atomic<double> holdingMv{-50.0};
  double HoldingPotentialMv() override { return holdingMv; }
};

// The recording rig and the front panel on the simulated NI-DAQmx library as kind 4 (or on the offline interface),
// wired as the application wires them, with a clock that moves only when the test steps it and window messages
// delivered on the test thread. Channel 0 records input 0 (the loopback cell's current), channel 1 input 1 (the
// output played); the gain is the cell's.
class NidaqmxRig {
 public:
  explicit NidaqmxRig(bool openNidaqmx = true) {
    host.SetDelivery(FakeHost::Delivery::Queued);
    host.SetMessageHandler([this](int id, std::intptr_t argument) {
      {
        std::lock_guard lock(sentLock_);
        ++sent_[id];
      }
      if (onMessage) onMessage(id);
      messages.Dispatch(id, argument);
    });
    SettingsRecord& s = settings.Current();
    s.numberOfChannels = 2;
    s.channelDescriptors[0].adc = 0;
    s.channelDescriptors[1].adc = 1;
    s.channelDescriptors[0].sourceKind = ChannelDescriptor::kSourceValue;
    s.channelDescriptors[0].value = s.channelDescriptors[0].defaultValue = LoopbackCell::kCurrentGainVoltsPerAmp;
    AdDaNidaqmx::Register(rig.Interface(), host);
    if (openNidaqmx) opened = rig.Interface().Initialize(static_cast<int>(InterfaceKind::Nidaqmx));
    panel = std::make_unique<FrontPanelCore>(
        FrontPanelContext{host, settings, rig.State(), rig.Interface(), rig.Buffers(), rig.Pulsed(), messages, tone});
    panel->SetHoldingSource([this] { return frame.holdingMv.load(); });
    panel->SetContinuousSealTestStarter(
        [this](QrStimulation* testPulse) { return rig.ContinuousSealTest().StartContinuousSealTest(testPulse); });
  }
  ~NidaqmxRig() {
    host.Release();
    rig.Shutdown([this] { host.PumpMessages(); });
    panel.reset();
  }

  SettingsRecord& Settings() { return settings.Current(); }
  ContinuousSealTestControl& SealTest() { return rig.ContinuousSealTest(); }

  int Sent(int id) {
    std::lock_guard lock(sentLock_);
    return sent_[id];
  }

  // Steps the clock while the seal test runs until until() holds; false when that took more than maxSimulatedMs.
  bool RunSealTestUntil(const std::function<bool()>& until, double maxSimulatedMs = 10000.0) {
    const double limit = host.NowMs() + maxSimulatedMs;
    while (!until()) {
      if (host.NowMs() > limit) return false;
      if (!host.Step(kStepMs, [this] { return !SealTest().SealTestRunning(); })) return false;
    }
    return true;
  }
  // Breaks the seal test and steps until its thread is reaped.
  bool BreakSealTest() {
    rig.State().breakRequest = true;
    return StepUntilEnded(
        host, [this] { return SealTest().SealTestRunning(); }, [this] { return SealTest().Reap(); }, 10000.0);
  }

  // The raw DAC count of a level in mV, as the templates are built.
  double Counts(double mv) { return std::trunc(DacCountsPerMillivolt(rig.Interface(), Settings()) * mv); }

  SteppedHost host;
  SimulatedNidaqmx sim{host};
  SettingsSets settings{host};
  WindowMessageTable messages;
  HoldingFrame frame;
  RecordingRig rig{host, [this] { return &settings.Current(); }, &frame};
  SilentToneOutput tone;
  std::unique_ptr<FrontPanelCore> panel;
  bool opened = false;
  // Sees every window message before it is handled, on the test thread (the sender waits meanwhile).
  std::function<void(int)> onMessage;

 private:
  std::mutex sentLock_;
  std::map<int, int> sent_;
};
