#pragma once

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PulsedSeriesRig.h"
#include "app/control/CommandControl.h"
#include "app/control/HeadlessSession.h"
#include "app/mainview/MainViewCore.h"
#include "base/WindowMessageTable.h"
#include "model/MarkovSimulator.h"
#include "model/Model.h"
#include "model/ModelText.h"
#include "settings/SettingsSets.h"
#include "simcell/SimulatedCellBackend.h"
#include "stim/StimulusFile.h"

// The command language on the main view's and the front panel's cores, wired as the main window wires them, on
// the offline interface (or the simulated cell), with a clock that moves only when the test steps it and window
// messages delivered on the test thread, as on the user-interface thread.
class ControlRig {
 public:
  // initializeOffline: the offline interface is started (8 digital lines); else the test starts one itself.
  explicit ControlRig(bool digitalInputMonitoring = true, bool initializeOffline = true) {
    if (initializeOffline) rig.Interface().Initialize(static_cast<int>(InterfaceKind::Offline));
    host.SetDelivery(FakeHost::Delivery::Queued);
    host.SetMessageHandler([this](int id, std::intptr_t argument) { messages.Dispatch(id, argument); });
    rig.Stimulation().list = MakeSequence("Short", {{-80, 2}, {0, 3}, {-80, 2}}, 2);
    ListAppend(rig.Stimulation().list, MakeSequence("Other", {{-80, 1}, {10, 2}, {-80, 1}}, 1));
    session = std::make_unique<HeadlessSession>(rig, settings, messages,
                                                HeadlessSession::Options{digitalInputMonitoring, true},
                                                [this] { host.PumpMessages(); });
    session->Start();
  }
  ~ControlRig() {
    host.Release();
    session.reset();
  }

  // Interface kind 6 on the model text of a file (with initializeOffline false).
  bool UseSimulatedCell(const std::string& modelTextPath) {
    std::ifstream input(modelTextPath);
    std::vector<std::string> lines;
    for (std::string line; std::getline(input, line);) lines.push_back(line);
    if (!ModelText::ApplyModelText(model, lines).success) return false;
    SimulatedCellBackend::Register(host, rig.Interface(), simulator, rig.State(),
                                   [this] { return &settings.Current(); });
    return rig.Interface().Initialize(static_cast<int>(InterfaceKind::MarkovModel));
  }

  CommandControl& Control() { return session->Control(); }
  CommandProcessor& Processor() { return session->Control().Processor(); }
  MainViewCore& View() { return session->View(); }
  SettingsRecord& Settings() { return settings.Current(); }
  bool Run(const std::string& text) { return Processor().Run(text); }

  // Steps the clock (1 ms at a time) until no string runs or waits and no acquisition exists.
  bool RunUntilAtRest(double maxSimulatedMs = 60000.0) {
    const double until = host.NowMs() + maxSimulatedMs;
    while (!session->AtRest()) {
      if (host.NowMs() > until) return false;
      if (!Step()) return false;
    }
    return true;
  }
  // Steps the clock for ms.
  void RunFor(double ms) {
    const double until = host.NowMs() + ms;
    while (host.NowMs() < until && Step()) {
    }
  }

  int LinesEqual(const std::string& text) const {
    const auto lines = host.Lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
  }
  // The message lines written from now on.
  std::vector<std::string> NewLines() {
    const auto lines = host.Lines();
    std::vector<std::string> fresh(lines.begin() + static_cast<std::ptrdiff_t>(seenLines_), lines.end());
    seenLines_ = lines.size();
    return fresh;
  }
  int SeriesCount() { return rig.CurrentFile() ? rig.CurrentFile()->SeriesCount() : 0; }

  SteppedHost host;
  SettingsSets settings{host};
  WindowMessageTable messages;
  Model model{host};
  MarkovSimulator simulator{model, host};
  RecordingRig rig{host, [this] { return &settings.Current(); }};
  std::unique_ptr<HeadlessSession> session;

 private:
  bool Running() { return rig.Pulsed().SeriesRunning() || rig.GapFree().Recording(); }
  bool Step() {
    if (Running()) return host.Step(kStepMs, [this] { return !Running(); });
    host.PumpMessages();
    rig.Pulsed().Reap();
    rig.GapFree().Reap();
    host.AdvanceMs(kStepMs);
    host.PumpMessages();
    return true;
  }

  std::size_t seenLines_ = 0;
};
