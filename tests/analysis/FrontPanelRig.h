#pragma once

#include <functional>
#include <memory>

#include "PulsedSeriesRig.h"
#include "acq/SilentToneOutput.h"
#include "analysis/FrontPanelCore.h"
#include "base/WindowMessageTable.h"
#include "settings/SettingsSets.h"

// The front panel on the recording rig, wired as the application wires it: the rig's frame takes its readings
// from the panel; the offline interface, a clock that moves only when the test steps it and window messages
// delivered on the test thread (as on the user-interface thread).
class FrontPanelRig {
 public:
  FrontPanelRig() {
    host.SetDelivery(FakeHost::Delivery::Queued);
    host.SetMessageHandler([this](int id, std::intptr_t argument) { messages.Dispatch(id, argument); });
    rig.Frame().SetHoldingSource([this] { return holdingMv; });
    rig.Frame().SetReadingsSource([this] { return panel.Readings(); });
    panel.SetHoldingSource([this] { return holdingMv; });
  }
  ~FrontPanelRig() {
    host.Release();
    rig.Pulsed().Shutdown([this] { host.PumpMessages(); });
  }

  // Steps the clock for ms while an acquisition runs.
  void RunFor(double ms) { StepWhileSeriesRuns(host, rig.Pulsed(), ms); }
  // Steps the clock until nothing runs any more and idle() holds.
  bool RunUntilIdle(const std::function<bool()>& idle = {}, double maxSimulatedMs = 60000.0) {
    return StepUntilSeriesEnds(host, rig.Pulsed(), maxSimulatedMs, idle);
  }
  // The view's Break during a seal test.
  void BreakSealTest() {
    rig.State().breakRequest = true;
    rig.State().ClearSealTestFlags();
    panel.ReleaseSealTestButton();
  }

  SettingsRecord& Settings() { return settings.Current(); }

  double holdingMv = -50.0;
  SteppedHost host;
  SettingsSets settings{host};
  WindowMessageTable messages;
  RecordingRig rig{host, [this] { return &settings.Current(); }};
  SilentToneOutput tone;
  FrontPanelCore panel{
      FrontPanelContext{host, settings, rig.State(), rig.Interface(), rig.Buffers(), rig.Pulsed(), messages, tone}};
};
