/*
 * Feeds a command string through the interpret callback one command at a time and lets each
 * outcome decide whether to go on, stop, jump or suspend. Suspending stores the unread text with
 * its origin and returns to the caller, leaving busy_ set so that Run refuses other strings. A
 * timer tick later clears busy_ and passes the stored text through Run again, as if it were a new
 * string. A jump replaces the whole text, so commands after it in the old string are dropped.
 */
#include "app/control/CommandProcessor.h"

#include <algorithm>
#include <utility>

#include "app/control/CommandReader.h"
#include "base/HostPort.h"

CommandProcessor::CommandProcessor(HostPort& host, Parts parts) : host_(host), parts_(std::move(parts)) {}

CommandProcessor::~CommandProcessor() {
  // The timer callbacks capture this, so neither may be left running once the object is gone.
  host_.KillTimer(kWaitTimer);
  host_.KillTimer(kDelayTimer);
}

void CommandProcessor::Line(const std::string& text) { host_.WriteLine(text); }

bool CommandProcessor::Run(std::string text, CommandOrigin origin) {
  if (busy_) {
    Line(kBusyMessage);
    return false;
  }
  Process(std::move(text), std::move(origin));
  return true;
}

void CommandProcessor::Process(std::string text, CommandOrigin origin) {
  busy_ = true;
  // Set only while commands are being carried out, whereas busy_ also covers a suspended string;
  // StopBatchExecution needs the difference.
  processing_ = true;
  stopRequested_ = false;
  Line("Processing CommandString " + text);
  int jumps = 0;
  for (;;) {
    std::optional<std::string> jumpText;
    CommandReader reader(text);
    while (const auto command = reader.Next()) {
      const ParsedCommand parsed = ParsedCommand::From(*command);
      const CommandOutcome outcome = parts_.interpret(parsed);
      // Checked before the outcome, so a stop requested while the command ran wins over a jump or
      // wait that it returned.
      if (stopRequested_) return End(Ending::kStoppedByUser);
      if (outcome.result == CommandOutcome::Result::kStop) {
        return StoppedBy(parsed, origin, reader.CommandStart());
      }
      if (outcome.result == CommandOutcome::Result::kJump) {
        // Written numbers start at 1: "1" is slot 0 and "10" slot 9, while 0 gives -1 and 11 gives
        // 10, both refused.
        const int slot = outcome.jumpTo - 1;
        if (slot < 0 || slot >= kSlots) {
          Line("COMMAND " + parsed.argument + ": there is no command string " + std::to_string(outcome.jumpTo) +
               " (1 ... " + std::to_string(kSlots) + ")");
          return StoppedBy(parsed, origin, reader.CommandStart());
        }
        // The count is local to this call, so it starts again at 0 when a string resumes after a
        // wait. Jump 1001 is the one refused.
        if (++jumps > kMaxJumpsWithoutWait) {
          Line("COMMAND " + parsed.argument + ": more than " + std::to_string(kMaxJumpsWithoutWait) +
               " jumps without WAIT or DONOTHING - terminate batch file processing");
          return StoppedBy(parsed, origin, reader.CommandStart());
        }
        jumpText = parts_.slotText ? parts_.slotText(slot) : std::string();
        origin = CommandOrigin::Slot(slot);
        break;
      }
      if (outcome.wait) {
        // The rest is copied because the reader only views text, which is gone when this function
        // returns.
        Suspend(std::string(reader.Rest()), origin, reader.Position());
        int pollMs = parsed.HasArgument() ? parsed.Integer() : kDefaultPollMs;
        // A negative interval is no timer period; it polls as fast as 0 does.
        pollMs = std::max(pollMs, 1);
        host_.StartTimer(kWaitTimer, pollMs, [this] { WaitTick(); });
        waitActive_ = true;
        return;
      }
      if (outcome.delay) {
        Suspend(std::string(reader.Rest()), origin, reader.Position());
        const int delayMs = parsed.Integer();
        // With 0 or less no timer starts and both active flags stay false, so the resume methods
        // return at once; busy_ then holds until StopBatchExecution.
        if (delayMs > 0) {
          if (parts_.stopRefreshTimer) parts_.stopRefreshTimer();
          host_.StartTimer(kDelayTimer, delayMs, [this] { DelayTick(); });
          delayActive_ = true;
        }
        return;
      }
    }
    if (!jumpText) return End(Ending::kFinished);
    text = std::move(*jumpText);
  }
}

void CommandProcessor::Suspend(std::string rest, const CommandOrigin& origin, std::size_t restOffset) {
  pending_ = std::move(rest);
  pendingOrigin_ = origin;
  // Offsets add up over repeated waits: a rest starting at 20 that is suspended again at its own
  // 15 starts at 35 in the file.
  pendingOrigin_.offset = origin.offset + restOffset;
  processing_ = false;
}

void CommandProcessor::End(Ending ending) {
  busy_ = false;
  processing_ = false;
  ending_ = ending;
  if (ending == Ending::kStoppedByError) ++errorStops_;
}

void CommandProcessor::StoppedBy(const ParsedCommand& command, const CommandOrigin& origin, std::size_t commandOffset) {
  std::string where;
  if (origin.file) {
    where = "line " + std::to_string(origin.file->LineAt(origin.offset + commandOffset)) + " of " + origin.name;
    Line("Batch processing stopped at " + where);
  } else if (!origin.name.empty()) {
    where = origin.name;
    Line("Batch processing stopped in " + where);
  }
  lastStop_ = command.Echo();
  while (!lastStop_.empty() && lastStop_.back() == ' ') lastStop_.pop_back();
  lastStop_ = "\"" + lastStop_ + "\"" + (where.empty() ? std::string() : " in " + where);
  End(Ending::kStoppedByError);
}

void CommandProcessor::StopBatchExecution() {
  const bool wasBusy = busy_;
  const bool delayed = delayActive_;
  host_.KillTimer(kWaitTimer);
  host_.KillTimer(kDelayTimer);
  waitActive_ = false;
  delayActive_ = false;
  busy_ = false;
  // A delay had stopped the refresh timer; nothing else would start it again while the program is idle.
  if (delayed && parts_.startRefreshTimer) parts_.startRefreshTimer();
  // Process is still on the stack here, and this flag makes it end after the current command.
  if (processing_) stopRequested_ = true;
  if (!wasBusy) return;
  ending_ = Ending::kStoppedByUser;
  Line("Batch execution stopped");
}

void CommandProcessor::RefreshAcquisitionRunning() {
  acquisitionStillRunning_ = parts_.acquisitionExists && parts_.acquisitionExists();
}

void CommandProcessor::WaitTick() {
  RefreshAcquisitionRunning();
  if (acquisitionStillRunning_) return;
  ResumeAfterWait();
}

void CommandProcessor::ResumeAfterWait() {
  if (!waitActive_) return;
  host_.KillTimer(kWaitTimer);
  waitActive_ = false;
  // Must be cleared before resuming, because Run would refuse the text that ResumePending has
  // already taken out of pending_.
  busy_ = false;
  ResumePending();
}

void CommandProcessor::DelayTick() {
  if (!delayActive_) return;
  host_.KillTimer(kDelayTimer);
  busy_ = false;
  delayActive_ = false;
  if (parts_.startRefreshTimer) parts_.startRefreshTimer();
  ResumePending();
}

void CommandProcessor::ResumePending() {
  waitActive_ = false;
  delayActive_ = false;
  // Emptied before Run, which may suspend again and store a new rest in the same members.
  std::string text = std::exchange(pending_, {});
  CommandOrigin origin = std::exchange(pendingOrigin_, {});
  Run(std::move(text), std::move(origin));
}
