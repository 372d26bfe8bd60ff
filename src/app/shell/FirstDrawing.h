#pragma once

#include <functional>
#include <string>

class HostPort;
class InterfaceChoice;
class SettingsRecord;

// The start-up questions of the main view's first drawing: the interface selection when no interface
// is on, the data file when storing is on, and the recording-mode and clamp-mode boxes.
class FirstDrawing {
 public:
  struct Steps {
    std::function<void()> createControls;
    std::function<void()> openInterfaceDialog;
    std::function<void()> startViewTimers;
    // Asks for the data file to write; false when none results.
    std::function<bool()> askForDataFile;
  };

  static std::string RecordingModeText(int recordingMode);
  static std::string ClampModeText(int clampMode);

  static void Run(HostPort& host, const InterfaceChoice& choice, SettingsRecord& current, const Steps& steps);
};
