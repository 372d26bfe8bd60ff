#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/HostPort.h"
#include "base/InMemoryProfile.h"
#include "base/PseudoRandom.h"

// The host of the headless companion program. Boxes go to standard error as one line each, message lines to
// standard output; every question is answered "no", every choice closed without one, every file choice cancelled,
// and every prompt answered with the next of the answers given (cancelled once there are none). Time is the
// real clock. Window messages and timer ticks are handled on the main thread, inside RunUntil: a worker's Send
// waits there until the main thread has run the handler. The profile lives in memory only.
class ConsoleHost : public HostPort {
 public:
  ConsoleHost(std::FILE* lines = stdout, std::FILE* boxes = stderr);
  ~ConsoleHost() override = default;

  // The main thread's loop: handles sent messages and due timers until done() holds (checked after every
  // event and at least every pollMs), or until timeoutS of real time have passed. false on the timeout.
  bool RunUntil(const std::function<bool()>& done, double timeoutS, int pollMs = 10);
  // Caps every pause (SleepMs, and the periodic check of RunUntil) at limit, for runs that need not keep the
  // real pace, such as a series played without its waits. Set before any worker starts.
  void LimitPauses(std::chrono::microseconds limit) { pauseLimit_ = limit; }

  // The next prompt is answered with text (a value prompt reads it as a number, as its dialog would).
  void AddAnswer(std::string text);

  // Alerts, "Sorry", "Attention" and other boxes shown so far.
  int BoxCount() const;
  const std::string& LastBox() const { return lastBox_; }
  // The texts of the boxes shown after the first `count`, joined by "; " (the latest kKeptBoxes at most).
  std::string BoxesAfter(int count) const;
  static constexpr int kKeptBoxes = 20;

  void Alert(const std::string& text) override;
  void Sorry(const std::string& text) override;
  void Attention(const std::string& text) override;
  void MessageBox(const std::string& caption, const std::string& text) override;
  bool Confirm(const std::string& text) override;
  bool AskYesNo(const std::string& caption, const std::string& text) override;
  // Closed without a choice, which keeps everything as it was.
  int AskChoice(const std::string& caption, const std::string& text, const std::vector<std::string>& buttons,
                int defaultButton = 0) override;
  void NumberBox(double value, const std::string& caption) override;
  void WriteLine(const std::string& text) override;
  std::optional<double> PromptValue(const std::string& prompt, double initialValue) override;
  std::optional<int> PromptInteger(const std::string& prompt, int initialValue) override;
  std::optional<std::string> PromptText(const std::string& prompt, const std::string& initialText) override;
  std::optional<std::string> ChooseFileToOpen(const FileChoiceRequest& request) override;
  std::optional<std::string> ChooseFileToSave(const FileChoiceRequest& request) override;
  void SetWaitCursor(bool) override {}
  // A clipboard of this process only.
  void SetClipboardText(const std::string& text) override;
  std::string ClipboardText() override;

  void SetMessageHandler(MessageHandler handler) override;
  void Send(int id, std::intptr_t argument) override;

  void StartTimer(int id, int periodMs, TimerHandler onTick) override;
  void KillTimer(int id) override;
  bool TimerRunning(int id) const override;

  SystemTime LocalTime() override;
  double MonotonicSeconds() override;
  void SleepMs(int milliseconds) override;
  void SleepUntil(double deadlineS) override;

  void SeedRandom(unsigned seed) override;
  int Random() override;

  std::string ProfileString(const std::string& section, const std::string& entry,
                            const std::string& fallback = {}) override;
  void WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) override;
  std::vector<std::uint8_t> ProfileBinary(const std::string& section, const std::string& entry) override;
  void WriteProfileBinary(const std::string& section, const std::string& entry,
                          const std::vector<std::uint8_t>& value) override;

 private:
  using Clock = std::chrono::steady_clock;
  struct Timer {
    int periodMs;
    Clock::time_point due;
    TimerHandler onTick;
  };
  struct PendingMessage {
    int id;
    std::intptr_t argument;
    bool handled = false;
  };

  void Box(const std::string& caption, const std::string& text);
  std::chrono::microseconds Pause(std::chrono::microseconds asked) const;
  // The next answer, told on standard error; none (and the prompt cancelled) when there is none left.
  std::optional<std::string> NextAnswer(const std::string& prompt);
  // Runs one due timer or one queued message; false when there was none.
  bool HandleOneEvent(std::unique_lock<std::mutex>& lock);

  std::FILE* lines_;
  std::FILE* boxes_;
  const std::thread::id mainThread_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable handled_;
  MessageHandler handler_;
  std::deque<PendingMessage*> queue_;
  std::map<int, Timer> timers_;
  std::chrono::microseconds pauseLimit_{0};  // 0: none
  int boxCount_ = 0;
  std::deque<std::string> answers_;
  std::string lastBox_;
  std::deque<std::string> latestBoxes_;
  PseudoRandom random_;
  InMemoryProfile profile_;
  std::string clipboard_;
};
