#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/control/CommandOrigin.h"
#include "app/control/CommandOutcome.h"
#include "app/control/ParsedCommand.h"

class HostPort;

// The batch state of the process and the processing of command strings: one string at a time, every command
// echoed and interpreted in turn, "COMMAND" jumps to a stored string, and the waits of "WAIT" (timer 511, polling
// until no acquisition exists) and "DONOTHING" (timer 512, once), after which the rest of the string runs on. All
// on the user-interface thread; waiting never blocks.
class CommandProcessor {
 public:
  static constexpr int kWaitTimer = 511;
  static constexpr int kDelayTimer = 512;
  static constexpr int kDefaultPollMs = 50;
  static constexpr int kSlots = 10;  // "COMMAND" reaches the strings of the ten Execute entries
  // Jumps without a wait in between; more can only be a loop that would never give the program back.
  static constexpr int kMaxJumpsWithoutWait = 1000;
  static constexpr const char* kBusyMessage =
      "Still executing a batch command - probably waiting for end of stimulation";

  struct Parts {
    std::function<CommandOutcome(const ParsedCommand&)> interpret;
    std::function<std::string(int slot)> slotText;  // command string of slot 0..9
    std::function<bool()> acquisitionExists;
    std::function<void()> stopRefreshTimer;
    std::function<void()> startRefreshTimer;
  };

  // What ended the last string that ran to an end.
  enum class Ending { kNone, kFinished, kStoppedByError, kStoppedByUser };

  CommandProcessor(HostPort& host, Parts parts);
  ~CommandProcessor();  // kills both timers
  CommandProcessor(const CommandProcessor&) = delete;
  CommandProcessor& operator=(const CommandProcessor&) = delete;

  // Runs a command string; refused with the busy message (false) while another is processed or waits.
  bool Run(std::string text, CommandOrigin origin = {});
  // "Stop batch execution": both timers killed, the busy flag cleared; the pending text stays but is not resumed.
  void StopBatchExecution();

  // The wait timer's tick: resumes once no acquisition exists any more.
  void WaitTick();
  // The delay timer's tick (and message 1052): resumes the pending text.
  void DelayTick();
  // Message 1048: the wait is over.
  void ResumeAfterWait();
  // Message 1049 and every tick of the wait timer.
  void RefreshAcquisitionRunning();

  bool Busy() const { return busy_; }
  bool WaitActive() const { return waitActive_; }
  bool DelayActive() const { return delayActive_; }
  // A suspended string that no timer will resume ("DONOTHING" without a positive delay).
  bool SuspendedForever() const { return busy_ && !waitActive_ && !delayActive_ && !processing_; }
  bool AcquisitionStillRunning() const { return acquisitionStillRunning_; }
  const std::string& PendingText() const { return pending_; }
  Ending LastEnding() const { return ending_; }
  // Strings stopped by an error since the start, and the last command that stopped one, with where it stood.
  int ErrorStops() const { return errorStops_; }
  const std::string& LastStop() const { return lastStop_; }

 private:
  void Process(std::string text, CommandOrigin origin);
  void Suspend(std::string rest, const CommandOrigin& origin, std::size_t restOffset);
  void End(Ending ending);
  void ResumePending();
  // The string ends stopped by command, and the message window says where.
  void StoppedBy(const ParsedCommand& command, const CommandOrigin& origin, std::size_t commandOffset);
  void Line(const std::string& text);

  HostPort& host_;
  Parts parts_;
  bool busy_ = false;
  bool processing_ = false;
  bool stopRequested_ = false;  // "Stop batch execution" while a command is carried out
  bool waitActive_ = false;
  bool delayActive_ = false;
  bool acquisitionStillRunning_ = false;
  std::string pending_;
  CommandOrigin pendingOrigin_;
  Ending ending_ = Ending::kNone;
  int errorStops_ = 0;
  std::string lastStop_;
};
