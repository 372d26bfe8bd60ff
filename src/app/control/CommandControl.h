#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/control/CommandInterpreter.h"
#include "app/control/CommandProcessor.h"
#include "app/control/CommandSlots.h"
#include "app/control/DigitalInputTriggers.h"
#include "app/control/DigitalLines.h"

class FrontPanelCore;
class MainViewCore;
class PolluxController;

// The command language of the main window: the ten stored command strings of the Commands menu, the command file
// (Ctrl+K), "Stop batch execution", the digital-input triggers and the digital output lines of the front panel,
// all on the main view's core. Registers the window messages 1044 (digital inputs changed), 1048, 1049 and 1052
// (the waits of a command string). User-interface thread only, except PollFromAcquisition.
class CommandControl {
 public:
  struct Parts {
    MainViewCore& view;
    FrontPanelCore* panel = nullptr;
    bool digitalInputMonitoring = false;
  };
  struct Hooks {
    std::function<void()> digitalButtonsChanged;  // the front panel's check marks follow the line states
    std::function<void()> updateMenus;            // the Execute entries are relabelled
  };

  explicit CommandControl(Parts parts);
  ~CommandControl();
  CommandControl(const CommandControl&) = delete;
  CommandControl& operator=(const CommandControl&) = delete;

  void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }
  // The motor controller, once there is one.
  void SetPolluxSource(std::function<PolluxController*()> source) { pollux_ = std::move(source); }

  // Execute entry n (slot n - 1) and the digital-input triggers; refused while another string runs or waits.
  bool RunSlot(int slot);
  // "Read command file": the file named by the settings' command file name.
  bool ReadCommandFile();
  bool RunCommandFile(const std::string& path);
  void StopBatchExecution() { processor_.StopBatchExecution(); }

  // The command-strings dialog: what it edits and its "OK".
  CommandSlots Slots() const;
  void ApplySlots(const CommandSlots& commandSlots);
  bool DigitalInputMonitoring() const { return triggers_.Monitoring(); }

  // The refresh timer's work: the check marks of the digital buttons, the digital-input triggers.
  void RefreshDigitalOutputs();
  void PollDigitalInputTriggers() { triggers_.Poll(); }
  // The acquisition threads' poll before every sweep: a change is handed to the user-interface thread.
  void PollFromAcquisition();
  // "Toggle line" of the front panel's button k.
  bool ToggleLine(int line);

  // An acquisition exists, or a start waits for a stopped seal test to end ("WAIT" after "SW" waits for it).
  bool AcquisitionExists() const;

  CommandProcessor& Processor() { return processor_; }
  const CommandProcessor& Processor() const { return processor_; }
  DigitalLines& Lines() { return lines_; }
  DigitalInputTriggers& Triggers() { return triggers_; }

 private:
  void ButtonsChanged();
  void RegisterMessages();

  Parts parts_;
  Hooks hooks_;
  std::function<PolluxController*()> pollux_;
  DigitalLines lines_;
  DigitalInputTriggers triggers_;
  CommandInterpreter interpreter_;
  CommandProcessor processor_;
};
