/*
 * Plays the host for tests from memory: calls that would show something are stored as reports, and
 * questions take the next scripted answer from a queue, one queue per kind of answer. Tests fill
 * the queues first, run the code under test, then read back copies of what was recorded. Messages
 * either run the handler inside Send or wait in a queue until PumpMessages runs it on another
 * thread. Timers and clock readings share one manual clock in milliseconds, which moves only when
 * told to. One mutex guards the queues, logs, messages, timers and clock, and it is released
 * before a message handler or timer callback runs.
 */
#include "FakeHost.h"

#include <chrono>
#include <cmath>
#include <limits>

// Answers are used up in the order they were queued, across both Confirm and AskYesNo. A count of
// zero or less queues nothing.
void FakeHost::AnswerYes(int count) {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < count; ++i) answers_.push_back(true);
}
void FakeHost::AnswerNo(int count) {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < count; ++i) answers_.push_back(false);
}
void FakeHost::AnswerFile(std::string path) {
  std::lock_guard lock(mutex_);
  fileAnswers_.push_back(std::move(path));
}
// The empty entry keeps its place in line: a path, a cancel and another path give exactly that
// sequence to three file choices.
void FakeHost::CancelFileChoice() {
  std::lock_guard lock(mutex_);
  fileAnswers_.push_back(std::nullopt);
}
void FakeHost::AnswerChoice(int buttonIndex) {
  std::lock_guard lock(mutex_);
  choiceAnswers_.push_back(buttonIndex);
}
void FakeHost::AnswerValue(double value) {
  std::lock_guard lock(mutex_);
  valueAnswers_.push_back(value);
}
void FakeHost::CancelPrompt() {
  std::lock_guard lock(mutex_);
  valueAnswers_.push_back(std::nullopt);
}
void FakeHost::AnswerText(std::string text) {
  std::lock_guard lock(mutex_);
  textAnswers_.push_back(std::move(text));
}
void FakeHost::CancelTextPrompt() {
  std::lock_guard lock(mutex_);
  textAnswers_.push_back(std::nullopt);
}
// Affects later Send calls only; a sender already waiting in the queue still needs PumpMessages.
void FakeHost::SetDelivery(Delivery delivery) {
  std::lock_guard lock(mutex_);
  delivery_ = delivery;
}

// Takes the mutex itself, and std::mutex is not recursive, so callers must not hold it. The
// prompts and choices therefore record first and lock afterwards.
void FakeHost::Record(ReportKind kind, const std::string& caption, const std::string& text) {
  std::lock_guard lock(mutex_);
  reports_.push_back({kind, caption, text});
}

std::vector<FakeHost::Report> FakeHost::Reports() const {
  std::lock_guard lock(mutex_);
  return reports_;
}
std::vector<std::string> FakeHost::TextsOf(ReportKind kind) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> texts;
  for (const auto& report : reports_)
    if (report.kind == kind) texts.push_back(report.text);
  return texts;
}
std::vector<std::string> FakeHost::Lines() const { return TextsOf(ReportKind::Line); }
std::vector<std::string> FakeHost::Alerts() const { return TextsOf(ReportKind::Alert); }
// Needs an exact match of the whole text. It takes no lock because TextsOf already does and
// returns a copy.
bool FakeHost::HasReport(ReportKind kind, const std::string& text) const {
  for (const auto& candidate : TextsOf(kind))
    if (candidate == text) return true;
  return false;
}
std::vector<FakeHost::SentMessage> FakeHost::SentMessages() const {
  std::lock_guard lock(mutex_);
  return sent_;
}
std::vector<int> FakeHost::SentIds() const {
  std::lock_guard lock(mutex_);
  std::vector<int> ids;
  for (const auto& message : sent_) ids.push_back(message.id);
  return ids;
}
// Clears what was logged, not what was scripted: unused answers, pending messages, timers, the
// clipboard and its write count all stay.
void FakeHost::ClearReports() {
  std::lock_guard lock(mutex_);
  reports_.clear();
  sent_.clear();
  fileRequests_.clear();
  choiceRequests_.clear();
}
std::vector<FileChoiceRequest> FakeHost::FileRequests() const {
  std::lock_guard lock(mutex_);
  return fileRequests_;
}

// An empty queue means no, so an unscripted question never blocks the test.
bool FakeHost::NextAnswer() {
  std::lock_guard lock(mutex_);
  if (answers_.empty()) return false;
  const bool answer = answers_.front();
  answers_.pop_front();
  return answer;
}

void FakeHost::Alert(const std::string& text) { Record(ReportKind::Alert, "Alert", text); }
void FakeHost::Sorry(const std::string& text) { Record(ReportKind::Sorry, "Sorry", text); }
void FakeHost::Attention(const std::string& text) { Record(ReportKind::Attention, "Attention", text); }
void FakeHost::MessageBox(const std::string& caption, const std::string& text) {
  Record(ReportKind::MessageBox, caption, text);
}
bool FakeHost::Confirm(const std::string& text) {
  Record(ReportKind::Confirm, "Please confirm", text);
  return NextAnswer();
}
bool FakeHost::AskYesNo(const std::string& caption, const std::string& text) {
  Record(ReportKind::AskYesNo, caption, text);
  return NextAnswer();
}
int FakeHost::AskChoice(const std::string& caption, const std::string& text, const std::vector<std::string>& buttons,
                        int defaultButton) {
  // The question goes into the general report list, which has no room for the buttons, and again
  // into choiceRequests_ with buttons and default.
  Record(ReportKind::Choice, caption, text);
  std::lock_guard lock(mutex_);
  choiceRequests_.push_back({caption, text, buttons, defaultButton});
  if (choiceAnswers_.empty()) return -1;
  const int answer = choiceAnswers_.front();
  choiceAnswers_.pop_front();
  return answer;
}
std::vector<FakeHost::ChoiceRequest> FakeHost::ChoiceRequests() const {
  std::lock_guard lock(mutex_);
  return choiceRequests_;
}
void FakeHost::NumberBox(double value, const std::string& caption) {
  char text[64];
  // Six significant digits: 0.5 is recorded as "0.5" and 1234567 as "1.23457e+06", so tests must
  // compare with the rounded text.
  std::snprintf(text, sizeof text, "%.6g", value);
  Record(ReportKind::NumberBox, caption, text);
}
void FakeHost::WriteLine(const std::string& text) { Record(ReportKind::Line, "", text); }

std::optional<double> FakeHost::PromptValue(const std::string& prompt, double /*initialValue*/) {
  Record(ReportKind::Prompt, "", prompt);
  std::lock_guard lock(mutex_);
  if (valueAnswers_.empty()) return std::nullopt;
  auto answer = valueAnswers_.front();
  valueAnswers_.pop_front();
  return answer;
}

std::optional<std::string> FakeHost::PromptText(const std::string& prompt, const std::string& initialText) {
  Record(ReportKind::Prompt, initialText, prompt);
  std::lock_guard lock(mutex_);
  if (textAnswers_.empty()) return std::nullopt;
  auto answer = textAnswers_.front();
  textAnswers_.pop_front();
  return answer;
}

// File choices are logged in fileRequests_ only and do not appear in Reports.
std::optional<std::string> FakeHost::ChooseFileToOpen(const FileChoiceRequest& request) {
  std::lock_guard lock(mutex_);
  fileRequests_.push_back(request);
  if (fileAnswers_.empty()) return std::nullopt;
  auto answer = fileAnswers_.front();
  fileAnswers_.pop_front();
  return answer;
}
std::optional<std::string> FakeHost::ChooseFileToSave(const FileChoiceRequest& request) {
  // Open and save share one answer queue and one request log, so script the answers in the order
  // the dialogs come.
  return ChooseFileToOpen(request);
}
void FakeHost::SetWaitCursor(bool on) { waitCursor_ = on; }

void FakeHost::SetClipboardText(const std::string& text) {
  std::lock_guard lock(mutex_);
  clipboard_ = text;
  ++clipboardWrites_;
}

std::string FakeHost::ClipboardText() {
  std::lock_guard lock(mutex_);
  return clipboard_;
}

int FakeHost::ClipboardWrites() const {
  std::lock_guard lock(mutex_);
  return clipboardWrites_;
}

// Delivery looks the handler up at the last moment, so a replacement also applies to messages
// already queued.
void FakeHost::SetMessageHandler(MessageHandler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

void FakeHost::Send(int id, std::intptr_t argument) {
  std::unique_lock lock(mutex_);
  sent_.push_back({id, argument});
  if (delivery_ == Delivery::Direct) {
    // Copied so that it can run unlocked: a handler that calls back into the host, for example to
    // raise an alert, would otherwise deadlock.
    auto handler = handler_;
    lock.unlock();
    if (handler) handler(id, argument);
    return;
  }
  // Lives on the sender's stack while the queue holds only a pointer. That pointer stays valid
  // because Send does not return until the message is marked handled.
  QueuedMessage message{id, argument};
  queue_.push_back(&message);
  messageQueued_.notify_all();
  // Waiting releases the mutex, which lets PumpMessages in. Each sender checks its own flag, since
  // the wake-up goes to all waiting senders.
  messageHandled_.wait(lock, [&] { return message.handled; });
}

int FakeHost::PumpMessages() {
  int handled = 0;
  std::unique_lock lock(mutex_);
  // Messages queued while a handler runs are picked up by the same call.
  while (!queue_.empty()) {
    QueuedMessage* message = queue_.front();
    queue_.pop_front();
    auto handler = handler_;
    lock.unlock();
    if (handler) handler(message->id, message->argument);
    lock.lock();
    // Set under the lock and after the handler. Once the lock is released the sender may return
    // and destroy the message, so it must not be touched after this pass.
    message->handled = true;
    ++handled;
    messageHandled_.notify_all();
  }
  return handled;
}

bool FakeHost::WaitForPendingMessage(int timeoutMs) {
  std::unique_lock lock(mutex_);
  // Returns at once if a message is already queued, and false if the timeout passes with none.
  return messageQueued_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !queue_.empty(); });
}

void FakeHost::StartTimer(int id, int periodMs, TimerHandler onTick) {
  std::lock_guard lock(mutex_);
  // A period of zero would leave the due time unchanged and keep AdvanceMs looping forever.
  const int period = periodMs < 1 ? 1 : periodMs;
  // Reusing an id replaces the old timer, and the first tick comes one full period from now.
  timers_[id] = Timer{period, nowMs_ + period, std::move(onTick)};
}
void FakeHost::KillTimer(int id) {
  std::lock_guard lock(mutex_);
  timers_.erase(id);
}
bool FakeHost::TimerRunning(int id) const {
  std::lock_guard lock(mutex_);
  return timers_.count(id) != 0;
}

// With timer 1 every 10 ms and timer 2 every 15 ms, advancing 30 ms from zero fires 1, 2, 1 at 10,
// 15 and 20, then 1 and 2 at 30.
void FakeHost::AdvanceMs(double milliseconds) {
  std::unique_lock lock(mutex_);
  const double target = nowMs_ + milliseconds;
  for (;;) {
    // The earliest due timer at or before the target fires next; ties go to the lower id.
    int dueId = 0;
    // Starts beyond the target, so it stays there when no timer is due and ends the loop.
    double dueAt = target + 1.0;
    for (const auto& [id, timer] : timers_) {
      if (timer.nextDueMs <= target && timer.nextDueMs < dueAt) {
        dueId = id;
        dueAt = timer.nextDueMs;
      }
    }
    if (dueAt > target) break;
    auto& timer = timers_[dueId];
    // A callback may have moved the clock past this due time with SleepMs; the clock must not run
    // backwards.
    nowMs_ = std::max(nowMs_, dueAt);
    // Counted from the due time, not the clock, so late ticks cause no drift. Done before the
    // callback, which may kill or restart this timer.
    timer.nextDueMs += timer.periodMs;
    // The copy keeps the callback alive if it kills its own timer; the map entry must not be used
    // after unlocking.
    auto onTick = timer.onTick;
    lock.unlock();
    if (onTick) onTick();
    lock.lock();
  }
  nowMs_ = std::max(nowMs_, target);
}

double FakeHost::NowSeconds() const {
  std::lock_guard lock(mutex_);
  return nowMs_ / 1000.0;
}

SystemTime FakeHost::LocalTime() {
  std::lock_guard lock(mutex_);
  SystemTime time = localTime_;
  // The wall clock moves with the manual clock.
  const long long elapsedMs = static_cast<long long>(std::floor(nowMs_));
  // Whole elapsed milliseconds carry upwards: 23:59:59.500 plus 700 ms gives 1200 ms, then 60 s,
  // 60 min and 24 h, which reads 00:00:00.200.
  long long ms = time.milliseconds + elapsedMs;
  long long seconds = time.second + ms / 1000;
  long long minutes = time.minute + seconds / 60;
  long long hours = time.hour + minutes / 60;
  time.milliseconds = static_cast<int>(ms % 1000);
  time.second = static_cast<int>(seconds % 60);
  time.minute = static_cast<int>(minutes % 60);
  time.hour = static_cast<int>(hours % 24);
  return time;
}

double FakeHost::MonotonicSeconds() { return NowSeconds(); }

// Moves the clock without blocking or firing timers; those that came due fire in the next
// AdvanceMs.
void FakeHost::SleepMs(int milliseconds) {
  std::lock_guard lock(mutex_);
  nowMs_ += milliseconds;
}

void FakeHost::SleepUntil(double deadlineS) {
  std::lock_guard lock(mutex_);
  // A deadline already passed leaves the clock where it is.
  nowMs_ = std::max(nowMs_, deadlineS * 1000.0);
  // The clock is kept in ms: past the deadline in seconds too, as a real clock is after its sleep.
  while (nowMs_ / 1000.0 < deadlineS) nowMs_ = std::nextafter(nowMs_, std::numeric_limits<double>::infinity());
}

void FakeHost::SeedRandom(unsigned seed) { random_.Seed(seed); }

int FakeHost::Random() { return random_.Next(); }

// Profile values live as long as this object, and ClearReports does not touch them.
std::string FakeHost::ProfileString(const std::string& section, const std::string& entry, const std::string& fallback) {
  return profile_.String(section, entry, fallback);
}
void FakeHost::WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) {
  profile_.WriteString(section, entry, value);
}
std::vector<std::uint8_t> FakeHost::ProfileBinary(const std::string& section, const std::string& entry) {
  return profile_.Binary(section, entry);
}
void FakeHost::WriteProfileBinary(const std::string& section, const std::string& entry,
                                  const std::vector<std::uint8_t>& value) {
  profile_.WriteBinary(section, entry, value);
}
bool FakeHost::HasProfileEntry(const std::string& section, const std::string& entry) const {
  return profile_.HasString(section, entry);
}
