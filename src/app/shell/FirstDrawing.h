#pragma once

#include <functional>
#include <string>

class HostPort;
class InterfaceChoice;
class SettingsRecord;

// The start-up questions of the main view's first drawing: the interface selection when no interface
// is on, the recovery of recording journals, the data file when storing is on, and the recording-mode and
// clamp-mode boxes.
class FirstDrawing {
 public:
  struct Steps {
    std::function<void()> createControls;
    std::function<void()> openInterfaceDialog;
    std::function<void()> startViewTimers;
    // Offers the journals recordings left behind; true when series came back, whose data file is then the
    // one to write, so that the data-file question is not asked.
    std::function<bool()> recoverJournals;
    // Asks for the data file to write; false when none results.
    std::function<bool()> askForDataFile;
  };

  static std::string RecordingModeText(int recordingMode);
  static std::string ClampModeText(int clampMode);

  static void Run(HostPort& host, const InterfaceChoice& choice, SettingsRecord& current, const Steps& steps);
};
