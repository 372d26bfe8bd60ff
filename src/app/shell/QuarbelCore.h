#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/FirstDrawing.h"
#include "app/shell/InterfaceChoice.h"
#include "app/shell/ShutdownSequence.h"
#include "base/MessageLineStore.h"
#include "base/WindowMessageTable.h"
#include "data/document/RecentFileList.h"
#include "model/MarkovSimulator.h"
#include "model/Model.h"
#include "model/editor/ModelEditor.h"
#include "settings/SettingsSets.h"
#include "stim/QrStimulation.h"

class HostPort;

// What the application object and the main frame own, without any window: the host port, the message
// lines, the interface choice, the settings sets, the recent files and the table of window messages.
// The Qt application builds its windows around one instance.
class QuarbelCore {
 public:
  // Initialises the interface of a kind and reads ADC input 0 once.
  using InterfaceStarter = std::function<InterfaceStartResult(int kind)>;

  explicit QuarbelCore(HostPort& host);
  QuarbelCore(const QuarbelCore&) = delete;
  QuarbelCore& operator=(const QuarbelCore&) = delete;

  HostPort& Host() { return host_; }
  MessageLineStore& Messages() { return messages_; }
  InterfaceChoice& Interface() { return interface_; }
  const InterfaceChoice& Interface() const { return interface_; }
  SettingsSets& Settings() { return settings_; }
  RecentFileList& RecentFiles() { return recentFiles_; }
  WindowMessageTable& WindowMessages() { return windowMessages_; }
  // The simulated cell's kinetic model and its simulator live as long as the application.
  Model& SimulatedCellModel() { return model_; }
  MarkovSimulator& Simulator() { return simulator_; }
  // What the model window does; its edits wait while a recording runs.
  ModelEditor& Editor() { return modelEditor_; }
  // Start-up: the last model file, or the example model for the simulated cell from the first of
  // exampleFolders that has it.
  void LoadModelAtStartup(const std::vector<std::string>& exampleFolders);
  // The protocol that "Copy pulse-protocol" (and the stimulation editor's copy) leaves for a paste; none at start.
  std::unique_ptr<QrStimulation>& CopiedProtocol() { return copiedProtocol_; }

  // Without a starter every kind fails to start, so the program works offline.
  void SetInterfaceStarter(InterfaceStarter starter) { interfaceStarter_ = std::move(starter); }
  void SetDeviceNameSource(std::function<std::string()> source) { deviceName_ = std::move(source); }
  // Why the interface did not start, for the line after the interface line.
  void SetStartProblemSource(std::function<std::string()> source) { startProblem_ = std::move(source); }
  // Whether acquisition or other worker threads exist; the shutdown waits for them only then.
  void SetWorkersRunningQuery(std::function<bool()> query) { workersRunning_ = std::move(query); }
  // The shutdown's first step: a running acquisition is broken as the Break command breaks it.
  void SetAcquisitionBreaker(std::function<void()> breaker) { breakAcquisition_ = std::move(breaker); }

  // The main frame's start-up work that needs no window, in order: the interface choice from the profile,
  // the interface start, the undo ring, digital-input monitoring. (The data document reads the data-file
  // folder itself.)
  void ConstructFrameState();
  // The interface line, why the interface is off (when that is known), and a line with a single blank (the
  // message window's first drawing).
  void WriteInterfaceLine();
  void RunFirstDrawing(const FirstDrawing::Steps& steps);

  // A data file to open, from the command line, the recent files or a drop on the window; a relative path
  // is taken from the working folder.
  void RequestOpenDataFile(const std::string& path);
  // What opens such a file; while none is set the request is only noted.
  void SetDataFileOpener(std::function<void(const std::string&)> open) { openDataFile_ = std::move(open); }
  // The document's offer of the journals left behind, at the first drawing: true when series came back.
  void SetJournalRecovery(std::function<bool()> recover) { recoverJournals_ = std::move(recover); }
  // The document's step of the shutdown: false keeps the window open.
  void SetDocumentCloser(std::function<bool()> close) { closeDocument_ = std::move(close); }
  const std::vector<std::string>& OpenRequests() const { return openRequests_; }

  // The shutdown steps this core owns, around the window's wait (skipped while no worker runs, as there is
  // nothing to wait for) and frame destruction.
  ShutdownSequence::Steps ShutdownSteps(std::function<void(int)> wait, std::function<void()> destroyFrame);

 private:
  HostPort& host_;
  MessageLineStore messages_;
  InterfaceChoice interface_;
  SettingsSets settings_;
  RecentFileList recentFiles_;
  WindowMessageTable windowMessages_;
  Model model_{host_};
  MarkovSimulator simulator_{model_, host_};
  ModelEditor modelEditor_{model_, simulator_, settings_, host_};
  InterfaceStarter interfaceStarter_;
  std::function<std::string()> deviceName_;
  std::function<std::string()> startProblem_;
  std::function<bool()> workersRunning_;
  std::function<void()> breakAcquisition_;
  std::vector<std::string> openRequests_;
  std::function<void(const std::string&)> openDataFile_;
  std::function<bool()> closeDocument_;
  std::function<bool()> recoverJournals_;
  std::unique_ptr<QrStimulation> copiedProtocol_;
};
