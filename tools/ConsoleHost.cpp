/*
 * Runs the host's boxes, prompts, messages and timers in a console process, with one mutex
 * guarding the state that several threads may touch. A Send from another thread queues a pointer
 * to its own message and sleeps on handled_. The main thread, inside RunUntil, takes the message
 * out through HandleOneEvent, runs the handler with the mutex released and then wakes the sender.
 * Timer ticks come from the same loop, so neither queued messages nor ticks are handled while the
 * main thread is outside RunUntil.
 */
#include "ConsoleHost.h"

#include <algorithm>
#include <ctime>

#include "base/NumberFormat.h"

ConsoleHost::ConsoleHost(std::FILE* lines, std::FILE* boxes)
    : lines_(lines), boxes_(boxes), mainThread_(std::this_thread::get_id()) {}

// ---------------------------------------------------------------- boxes and lines

void ConsoleHost::Box(const std::string& caption, const std::string& text) {
  // Held over the printing too, so that boxes from several threads appear in the order they are
  // counted and kept. The mutex is not recursive: no caller may hold it here.
  std::lock_guard lock(mutex_);
  ++boxCount_;
  lastBox_ = text;
  latestBoxes_.push_back(text);
  // Only the texts are dropped; boxCount_ goes on counting, which is why BoxesAfter has to limit
  // its range.
  if (latestBoxes_.size() > kKeptBoxes) latestBoxes_.pop_front();
  std::fprintf(boxes_, "%s: %s\n", caption.c_str(), text.c_str());
  std::fflush(boxes_);
}

int ConsoleHost::BoxCount() const {
  std::lock_guard lock(mutex_);
  return boxCount_;
}

std::string ConsoleHost::BoxesAfter(int count) const {
  std::lock_guard lock(mutex_);
  // With 25 boxes shown and count 3, 22 are newer but only 20 are kept, so 20 are joined. A count
  // above boxCount_ gives a negative number, which the loop's max turns into an empty result.
  const int newer = std::min(boxCount_ - count, static_cast<int>(latestBoxes_.size()));
  std::string texts;
  for (auto box = latestBoxes_.end() - std::max(newer, 0); box != latestBoxes_.end(); ++box)
    texts += (texts.empty() ? "" : "; ") + *box;
  return texts;
}

void ConsoleHost::Alert(const std::string& text) { Box("Alert", text); }
void ConsoleHost::Sorry(const std::string& text) { Box("Sorry", text); }
void ConsoleHost::Attention(const std::string& text) { Box("Attention", text); }
void ConsoleHost::MessageBox(const std::string& caption, const std::string& text) { Box(caption, text); }

bool ConsoleHost::Confirm(const std::string& text) { return AskYesNo("Please confirm", text); }

bool ConsoleHost::AskYesNo(const std::string& caption, const std::string& text) {
  Box(caption, text + " [answered no]");
  return false;
}

// The offered buttons are put into the box line, as in "[Yes/No: closed without a choice]", and -1
// stands for no button. The default button has no influence.
int ConsoleHost::AskChoice(const std::string& caption, const std::string& text, const std::vector<std::string>& buttons,
                           int /*defaultButton*/) {
  std::string offered;
  for (const auto& button : buttons) offered += (offered.empty() ? "" : "/") + button;
  Box(caption, text + " [" + offered + ": closed without a choice]");
  return -1;
}

void ConsoleHost::NumberBox(double value, const std::string& caption) {
  char text[64];
  // Six significant digits: 0.5 is shown as "0.5" and 1234567 as "1.23457e+06".
  std::snprintf(text, sizeof text, "%.6g", value);
  Box(caption, text);
}

void ConsoleHost::WriteLine(const std::string& text) {
  std::lock_guard lock(mutex_);
  std::fprintf(lines_, "%s\n", text.c_str());
  std::fflush(lines_);
}

void ConsoleHost::AddAnswer(std::string text) {
  std::lock_guard lock(mutex_);
  answers_.push_back(std::move(text));
}

std::optional<std::string> ConsoleHost::NextAnswer(const std::string& prompt) {
  std::optional<std::string> answer;
  {
    // The inner block gives the mutex back before Box, which locks it again; one lock over both
    // would block the thread on itself.
    std::lock_guard lock(mutex_);
    if (!answers_.empty()) {
      answer = std::move(answers_.front());
      answers_.pop_front();
    }
  }
  Box("Prompt", prompt + (answer ? " [answered \"" + *answer + "\"]" : " [cancelled: no --answer left]"));
  return answer;
}

// The initial value is not used as a fallback: without an answer the prompt counts as cancelled.
// An answer is used up even when it cannot be read as a number.
std::optional<double> ConsoleHost::PromptValue(const std::string& prompt, double) {
  const auto answer = NextAnswer(prompt);
  if (!answer) return std::nullopt;
  return ParseDecimal(*answer);
}

std::optional<int> ConsoleHost::PromptInteger(const std::string& prompt, int) {
  const auto answer = NextAnswer(prompt);
  if (!answer) return std::nullopt;
  return ReadLeadingInteger(*answer);
}

std::optional<std::string> ConsoleHost::PromptText(const std::string& prompt, const std::string&) {
  return NextAnswer(prompt);
}

std::optional<std::string> ConsoleHost::ChooseFileToOpen(const FileChoiceRequest&) { return std::nullopt; }

void ConsoleHost::SetClipboardText(const std::string& text) {
  std::lock_guard lock(mutex_);
  clipboard_ = text;
}

std::string ConsoleHost::ClipboardText() {
  std::lock_guard lock(mutex_);
  return clipboard_;
}
std::optional<std::string> ConsoleHost::ChooseFileToSave(const FileChoiceRequest&) { return std::nullopt; }

// ---------------------------------------------------------------- messages and timers

void ConsoleHost::SetMessageHandler(MessageHandler handler) {
  std::lock_guard lock(mutex_);
  handler_ = std::move(handler);
}

void ConsoleHost::Send(int id, std::intptr_t argument) {
  // The main thread runs the handler directly, because it would otherwise wait for a loop that
  // only it can run.
  if (std::this_thread::get_id() == mainThread_) {
    MessageHandler handler;
    {
      // The handler is copied and called without the mutex, so it may itself show boxes, start
      // timers or replace the handler.
      std::lock_guard lock(mutex_);
      handler = handler_;
    }
    if (handler) handler(id, argument);
    return;
  }
  // The message lives on the sender's stack and the queue holds only its address, so this function
  // must not return before handled is set.
  PendingMessage message{id, argument};
  std::unique_lock lock(mutex_);
  queue_.push_back(&message);
  wake_.notify_all();
  // handled_ is shared by the waiting senders, so each wakes up and looks at its own flag.
  handled_.wait(lock, [&] { return message.handled; });
}

void ConsoleHost::StartTimer(int id, int periodMs, TimerHandler onTick) {
  std::lock_guard lock(mutex_);
  // At least 1 ms: with a period of 0 a timer would be due again at once and RunUntil would not
  // get out of its event loop. Starting an id that is in use replaces its timer.
  const int period = periodMs > 0 ? periodMs : 1;
  timers_[id] = Timer{period, Clock::now() + std::chrono::milliseconds(period), std::move(onTick)};
  wake_.notify_all();
}

void ConsoleHost::KillTimer(int id) {
  std::lock_guard lock(mutex_);
  timers_.erase(id);
}

bool ConsoleHost::TimerRunning(int id) const {
  std::lock_guard lock(mutex_);
  return timers_.count(id) != 0;
}

// Called with the lock held and returns with it held, but releases it around the handler, so state
// may have changed when it returns. Queued messages go before timers.
bool ConsoleHost::HandleOneEvent(std::unique_lock<std::mutex>& lock) {
  if (!queue_.empty()) {
    PendingMessage* message = queue_.front();
    queue_.pop_front();
    MessageHandler handler = handler_;
    lock.unlock();
    if (handler) handler(message->id, message->argument);
    lock.lock();
    // Set under the mutex and after the handler. Once the mutex is free the sender may return and
    // its message is gone, so the pointer must not be used later.
    message->handled = true;
    handled_.notify_all();
    return true;
  }
  const auto now = Clock::now();
  for (auto& [id, timer] : timers_) {
    if (timer.due > now) continue;
    // Counted from now, so missed ticks are not made up: a 10 ms timer due at 100 and noticed at
    // 135 ticks once and is next due at 145.
    timer.due = now + std::chrono::milliseconds(timer.periodMs);
    // The handler may kill or restart its own timer, so it runs on a copy without the lock.
    TimerHandler tick = timer.onTick;
    lock.unlock();
    if (tick) tick();
    lock.lock();
    // Leaves the loop after one tick, since the map may have changed while the lock was free and
    // the iterator may be invalid.
    return true;
  }
  return false;
}

bool ConsoleHost::RunUntil(const std::function<bool()>& done, double timeoutS, int pollMs) {
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutS));
  std::unique_lock lock(mutex_);
  for (;;) {
    // Ready events are used up before done() is asked, and done() is asked at least once even with
    // a timeout of 0.
    while (HandleOneEvent(lock)) {
    }
    // done() runs without the mutex so that it can call locking methods such as BoxCount.
    lock.unlock();
    const bool finished = done();
    lock.lock();
    if (finished) return true;
    const auto now = Clock::now();
    if (now >= deadline) return false;
    // Sleeps until the nearest of deadline, poll and timer: with a poll of 10 ms and a timer due
    // in 4 ms it wakes after 4. A queued message ends the sleep early.
    auto wakeAt = std::min(deadline, now + Pause(std::chrono::milliseconds(pollMs)));
    for (const auto& [id, timer] : timers_) wakeAt = std::min(wakeAt, timer.due);
    wake_.wait_until(lock, wakeAt, [&] { return !queue_.empty(); });
  }
}

// ---------------------------------------------------------------- clocks and randomness

SystemTime ConsoleHost::LocalTime() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  const auto sinceEpoch = now.time_since_epoch();
  // The part of the time below a whole second: 12.345 s less 12 s gives 345.
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(
      sinceEpoch - std::chrono::duration_cast<std::chrono::seconds>(sinceEpoch));
  SystemTime time;
  time.year = local.tm_year + 1900;
  time.month = local.tm_mon + 1;
  time.dayOfWeek = local.tm_wday;
  time.day = local.tm_mday;
  time.hour = local.tm_hour;
  time.minute = local.tm_min;
  time.second = local.tm_sec;
  time.milliseconds = static_cast<int>(milliseconds.count());
  return time;
}

double ConsoleHost::MonotonicSeconds() {
  return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

std::chrono::microseconds ConsoleHost::Pause(std::chrono::microseconds asked) const {
  return pauseLimit_.count() > 0 ? std::min(asked, pauseLimit_) : asked;
}

void ConsoleHost::SleepMs(int milliseconds) {
  std::this_thread::sleep_for(Pause(std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 0)));
}

void ConsoleHost::SleepUntil(double deadlineS) {
  // Written as a negation so that a NaN deadline returns at once, like one already past.
  if (!(deadlineS > MonotonicSeconds())) return;
  // The cap of 1e9 s keeps a huge or infinite deadline within the range of the clock's integer
  // ticks.
  const std::chrono::duration<double> sinceEpoch(std::min(deadlineS, MonotonicSeconds() + 1.0e9));
  // Rounded up, so that the sleep does not end a fraction of a tick before the deadline. The pause
  // limit does not apply here.
  std::this_thread::sleep_until(Clock::time_point(std::chrono::ceil<Clock::duration>(sinceEpoch)));
}

void ConsoleHost::SeedRandom(unsigned seed) { random_.Seed(seed); }

int ConsoleHost::Random() { return random_.Next(); }

// ---------------------------------------------------------------- profile

std::string ConsoleHost::ProfileString(const std::string& section, const std::string& entry,
                                       const std::string& fallback) {
  return profile_.String(section, entry, fallback);
}

void ConsoleHost::WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) {
  profile_.WriteString(section, entry, value);
}

std::vector<std::uint8_t> ConsoleHost::ProfileBinary(const std::string& section, const std::string& entry) {
  return profile_.Binary(section, entry);
}

void ConsoleHost::WriteProfileBinary(const std::string& section, const std::string& entry,
                                     const std::vector<std::uint8_t>& value) {
  profile_.WriteBinary(section, entry, value);
}
