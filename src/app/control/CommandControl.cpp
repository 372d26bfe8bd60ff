/*
 * Connects the command language to the main view: stored slots, command files and digital-input
 * triggers all end in processor_.Run, which has each parsed command carried out by interpreter_.
 * Window messages bring input changes and the ends of waits back to triggers_ and processor_. The
 * parts reach each other through lambdas that capture this, so the object must stay at one address
 * and must take its message handlers back before it goes.
 */
#include "app/control/CommandControl.h"

#include "app/mainview/MainViewCore.h"
#include "base/HostPort.h"
#include "base/WindowMessageTable.h"
#include "settings/SettingsSets.h"

namespace {

// The destructor clears exactly these entries, so a message added in RegisterMessages has to be
// added here too.
constexpr int kHandledMessages[] = {WindowMessageTable::kDigitalInputChanged, WindowMessageTable::kResumeAfterWait,
                                    WindowMessageTable::kRefreshRunningFlag, WindowMessageTable::kResumeAfterDoNothing};

}  // namespace

// Members are built in the order of their declaration: lines_ must come before triggers_ and
// interpreter_, which both receive it.
CommandControl::CommandControl(Parts parts)
    : parts_(parts),
      lines_(parts.view.Context().adda, parts.view.Context().settings),
      triggers_(parts.view.Context().adda, parts.view.Context().settings, lines_,
                {[this](int slot) { RunSlot(slot); }, [this] { ButtonsChanged(); }}),
      interpreter_({parts.view, parts.panel, lines_, [this] { ButtonsChanged(); },
                    [this] { return pollux_ ? pollux_() : nullptr; }}),
      processor_(parts.view.Context().host,
                 {[this](const ParsedCommand& command) { return interpreter_.Interpret(command); },
                  [this](int slot) { return parts_.view.Settings().commandStrings[slot]; },
                  [this] { return AcquisitionExists(); }, [this] { parts_.view.Commands().KillRefreshTimer(); },
                  [this] {
                    // A command string can itself have started an acquisition, so the refresh
                    // timer comes back only if the view is idle.
                    if (parts_.view.Commands().Idle()) parts_.view.Commands().StartRefreshTimer();
                  }}) {
  // Monitoring is set in the body, when processor_ exists, because a trigger runs its slot through
  // it.
  triggers_.SetMonitoring(parts.digitalInputMonitoring);
  RegisterMessages();
}

CommandControl::~CommandControl() {
  // The handlers capture this. An empty one replaces each of them, so that a late message does not
  // call into a destroyed object.
  for (int id : kHandledMessages) parts_.view.Context().messages.Register(id, {});
}

void CommandControl::RegisterMessages() {
  WindowMessageTable& table = parts_.view.Context().messages;
  table.Register(WindowMessageTable::kDigitalInputChanged,
                 [this](std::intptr_t word) { triggers_.InputChanged(static_cast<std::uint16_t>(word)); });
  table.Register(WindowMessageTable::kResumeAfterWait, [this](std::intptr_t) { processor_.ResumeAfterWait(); });
  table.Register(WindowMessageTable::kRefreshRunningFlag,
                 [this](std::intptr_t) { processor_.RefreshAcquisitionRunning(); });
  table.Register(WindowMessageTable::kResumeAfterDoNothing, [this](std::intptr_t) { processor_.DelayTick(); });
}

bool CommandControl::AcquisitionExists() const {
  HostPort& host = parts_.view.Context().host;
  return !parts_.view.Commands().Idle() || host.TimerRunning(AcquisitionCommands::kStartSequenceTimer) ||
         host.TimerRunning(AcquisitionCommands::kGapFreeTimer);
}

bool CommandControl::RunSlot(int slot) {
  // The slot indexes commandStrings directly, so a number outside the array is refused here.
  if (slot < 0 || slot >= SettingsRecord::kCommandSlots) return false;
  return processor_.Run(parts_.view.Settings().commandStrings[slot], CommandOrigin::Slot(slot));
}

bool CommandControl::ReadCommandFile() { return RunCommandFile(parts_.view.Settings().commandFileName); }

bool CommandControl::RunCommandFile(const std::string& path) {
  HostPort& host = parts_.view.Context().host;
  CommandFile file;
  const CommandFile::Status status = CommandFile::Load(path, file);
  // A file that cannot be opened gets only its own message; the other failures follow the
  // "Processing" line.
  if (status == CommandFile::Status::kCannotOpen) {
    host.WriteLine(CommandFile::Problem(status, path));
    return false;
  }
  host.WriteLine("Processing batch file: " + path);
  if (status != CommandFile::Status::kRead) {
    host.WriteLine(CommandFile::Problem(status, path));
    return false;
  }
  // The text is copied out before file is moved into the CommandOrigin. Within one call the order
  // of evaluating arguments is unspecified, so file.Text() could otherwise read a moved-from
  // object.
  std::string text = file.Text();
  return processor_.Run(std::move(text), CommandOrigin{path, std::move(file), 0});
}

CommandSlots CommandControl::Slots() const { return CommandSlots::From(parts_.view.Settings()); }

void CommandControl::ApplySlots(const CommandSlots& commandSlots) {
  commandSlots.ApplyTo(parts_.view.Settings());
  // The strings are stored even during an acquisition, but the undo snapshot is taken only when
  // idle.
  if (parts_.view.Commands().Idle()) parts_.view.Context().settings.TakeUndoSnapshot();
  if (hooks_.updateMenus) hooks_.updateMenus();
}

void CommandControl::ButtonsChanged() {
  if (hooks_.digitalButtonsChanged) hooks_.digitalButtonsChanged();
}

void CommandControl::RefreshDigitalOutputs() {
  if (lines_.Shown()) ButtonsChanged();
}

void CommandControl::PollFromAcquisition() {
  // Calling triggers_.InputChanged directly would run the slot's string on the acquisition thread;
  // the message leads to the handler registered for it instead.
  if (const auto word = triggers_.ReadChange())
    parts_.view.Context().host.Send(WindowMessageTable::kDigitalInputChanged, *word);
}

bool CommandControl::ToggleLine(int line) { return lines_.Toggle(line); }
