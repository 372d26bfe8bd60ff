#pragma once

#include <functional>
#include <memory>

#include "PulsedSeriesRig.h"
#include "ScriptedViewServices.h"
#include "acq/GapFreeControl.h"
#include "app/mainview/MainViewCore.h"
#include "base/WindowMessageTable.h"
#include "settings/SettingsSets.h"
#include "stim/StimulusFile.h"

// What the main view works on, wired as the main frame wires it, on the offline interface, with a clock that
// moves only when the test steps it and window messages delivered on the test thread (as on the UI thread).
class MainViewParts {
 public:
  MainViewParts() {
    host.SetDelivery(FakeHost::Delivery::Queued);
    host.SetMessageHandler([this](int id, std::intptr_t argument) { messages.Dispatch(id, argument); });
    stimulation.list = MakeSequence("IV", {{-80, 2}, {-20, 5}, {-80, 3}}, 3);
    ListAppend(stimulation.list, MakeSequence("Short", {{-80, 1}, {0, 1}}, 1));
    ListAppend(stimulation.list, MakeSequence("Long", {{-80, 10}, {10, 30}, {-80, 10}}, 2, 0.05));
  }
  ~MainViewParts() {
    host.Release();
    control.Shutdown([this] { host.PumpMessages(); });
    gapFree.Shutdown([this] { host.PumpMessages(); });
    continuousSealTest.Shutdown([this] { host.PumpMessages(); });
  }

  MainViewContext Context() {
    return MainViewContext{host,    settings,           state,    buffers,    adda, stimulation, control,
                           gapFree, continuousSealTest, messages, currentFile};
  }

  // A pulsed series or a gap-free recording runs.
  bool Running() const { return control.SeriesRunning() || gapFree.Recording(); }

  // Steps the clock until idle() holds and every thread is reaped.
  bool RunUntil(const std::function<bool()>& idle, double maxSimulatedMs = 60000.0) {
    return StepUntilEnded(
        host, [this] { return Running(); }, [this] { return control.Reap() && gapFree.Reap(); }, maxSimulatedMs, idle);
  }

  // Steps the clock for ms while a series or recording runs.
  void RunFor(double ms) {
    StepWhileRunning(
        host, [this] { return Running(); }, ms);
  }

  SteppedHost host;
  SettingsSets settings{host};
  RecordingFrame frame;
  WindowMessageTable messages;
  RecordingRig rig{host, [this] { return &settings.Current(); }, &frame};
  AcquisitionState& state = rig.State();
  AdDaInterface& adda = rig.Interface();
  WorkingBuffers& buffers = rig.Buffers();
  QrSeries& seriesTemplate = rig.SeriesTemplate();
  StimulationStore& stimulation = rig.Stimulation();
  std::unique_ptr<DataFile>& currentFile = rig.CurrentFile();
  std::unique_ptr<DataFile>& unsavedFile = rig.UnsavedFile();
  PulsedSeriesControl& control = rig.Pulsed();
  GapFreeControl& gapFree = rig.GapFree();
  ContinuousSealTestControl& continuousSealTest = rig.ContinuousSealTest();
};

// The parts with the view's core on them.
class MainViewRig : public MainViewParts {
 public:
  bool RunUntilIdle(double maxSimulatedMs = 60000.0) {
    return RunUntil([this] { return core.Commands().Idle(); }, maxSimulatedMs);
  }

  // The view's other parts, handed to the core, which owns them.
  std::unique_ptr<ScriptedViewServices> ownedServices = std::make_unique<ScriptedViewServices>();
  ScriptedViewServices& services = *ownedServices;
  MainViewCore core{Context(), std::move(ownedServices)};
};
