#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/HostPort.h"
#include "base/InMemoryProfile.h"
#include "base/PseudoRandom.h"

// A scripted host for tests: records every report in order, answers questions, prompts and file
// choices from queues the test fills, runs a manual clock and timer wheel, and keeps the profile in memory.
// Unanswered questions say no, unanswered file choices are cancelled, unanswered prompts are cancelled.
class FakeHost : public HostPort {
 public:
  enum class ReportKind { Alert, Sorry, Attention, MessageBox, Confirm, AskYesNo, NumberBox, Line, Prompt, Choice };
  struct Report {
    ReportKind kind;
    std::string caption;  // for a text prompt: the text it was pre-filled with
    std::string text;
  };
  struct ChoiceRequest {
    std::string caption;
    std::string text;
    std::vector<std::string> buttons;
    int defaultButton;
  };
  struct SentMessage {
    int id;
    std::intptr_t argument;
  };

  // How Send() reaches the handler: at once on the sending thread, or queued until the test thread
  // calls PumpMessages() (the sender blocks meanwhile, as with the real UI thread).
  enum class Delivery { Direct, Queued };

  // --- scripting
  void AnswerYes(int count = 1);
  void AnswerNo(int count = 1);
  void AnswerFile(std::string path);
  void CancelFileChoice();
  // The button index the next AskChoice returns; unanswered choices return -1 (box closed).
  void AnswerChoice(int buttonIndex);
  void AnswerValue(double value);
  void CancelPrompt();
  // Answers of text prompts, kept apart from the value prompts'.
  void AnswerText(std::string text);
  void CancelTextPrompt();
  void SetDelivery(Delivery delivery);
  void SetLocalTime(const SystemTime& time) {
    std::lock_guard lock(mutex_);
    localTime_ = time;
  }

  // --- inspection
  std::vector<Report> Reports() const;
  std::vector<std::string> Lines() const;
  std::vector<std::string> Alerts() const;
  std::vector<std::string> TextsOf(ReportKind kind) const;
  bool HasReport(ReportKind kind, const std::string& text) const;
  std::vector<SentMessage> SentMessages() const;
  std::vector<int> SentIds() const;
  void ClearReports();
  std::vector<FileChoiceRequest> FileRequests() const;
  std::vector<ChoiceRequest> ChoiceRequests() const;

  // --- manual clock: advances time and fires due timers in order on the calling thread.
  void AdvanceMs(double milliseconds);
  double NowSeconds() const;
  // Delivers queued messages on the calling thread; returns how many were handled.
  int PumpMessages();
  // Waits (real time, bounded) until a queued message is pending; for tests with worker threads.
  bool WaitForPendingMessage(int timeoutMs = 5000);

  // --- HostPort
  void Alert(const std::string& text) override;
  void Sorry(const std::string& text) override;
  void Attention(const std::string& text) override;
  void MessageBox(const std::string& caption, const std::string& text) override;
  bool Confirm(const std::string& text) override;
  bool AskYesNo(const std::string& caption, const std::string& text) override;
  int AskChoice(const std::string& caption, const std::string& text, const std::vector<std::string>& buttons,
                int defaultButton = 0) override;
  void NumberBox(double value, const std::string& caption) override;
  void WriteLine(const std::string& text) override;
  std::optional<double> PromptValue(const std::string& prompt, double initialValue) override;
  std::optional<std::string> PromptText(const std::string& prompt, const std::string& initialText) override;
  std::optional<std::string> ChooseFileToOpen(const FileChoiceRequest& request) override;
  std::optional<std::string> ChooseFileToSave(const FileChoiceRequest& request) override;
  void SetWaitCursor(bool on) override;
  bool WaitCursorOn() const { return waitCursor_; }
  // The clipboard lives in memory; SetClipboardText calls are counted.
  void SetClipboardText(const std::string& text) override;
  std::string ClipboardText() override;
  int ClipboardWrites() const;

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
  bool HasProfileEntry(const std::string& section, const std::string& entry) const;

 private:
  struct Timer {
    int periodMs;
    double nextDueMs;
    TimerHandler onTick;
  };
  struct QueuedMessage {
    int id;
    std::intptr_t argument;
    bool handled = false;
  };

  void Record(ReportKind kind, const std::string& caption, const std::string& text);
  bool NextAnswer();

  mutable std::mutex mutex_;
  std::condition_variable messageQueued_;
  std::condition_variable messageHandled_;
  std::vector<Report> reports_;
  std::vector<SentMessage> sent_;
  std::deque<bool> answers_;
  std::deque<std::optional<std::string>> fileAnswers_;
  std::deque<std::optional<double>> valueAnswers_;
  std::deque<std::optional<std::string>> textAnswers_;
  std::vector<FileChoiceRequest> fileRequests_;
  std::deque<int> choiceAnswers_;
  std::vector<ChoiceRequest> choiceRequests_;
  MessageHandler handler_;
  Delivery delivery_ = Delivery::Direct;
  std::deque<QueuedMessage*> queue_;
  std::map<int, Timer> timers_;
  double nowMs_ = 0.0;
  SystemTime localTime_{2026, 12, 5, 18, 10, 30, 0, 0};
  PseudoRandom random_;
  bool waitCursor_ = false;
  std::string clipboard_;
  int clipboardWrites_ = 0;
  InMemoryProfile profile_;
};
