#pragma once

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Wall-clock time as the platform reports it, with milliseconds.
struct SystemTime {
  int year = 0;
  int month = 0;      // 1..12
  int dayOfWeek = 0;  // 0 = Sunday
  int day = 0;        // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int milliseconds = 0;
};

// What a file open/save choice shows; filter uses the "Name (*.ext)" form, entries separated by ";;".
struct FileChoiceRequest {
  std::string title;
  std::string initialPath;
  // Without the dot, e.g. "dat". A save dialog adds it to a name typed without one before it asks whether an
  // existing file is to be replaced.
  std::string defaultExtension;
  std::string filter;
};

// Every place where the program talks to the user or to the platform goes through this port.
// The Qt application implements it; tests use a scripted fake with a manual clock.
// All methods may be called from the user-interface thread; those marked "worker-safe" also from worker threads.
class HostPort {
 public:
  using MessageHandler = std::function<void(int id, std::intptr_t argument)>;
  using TimerHandler = std::function<void()>;

  virtual ~HostPort() = default;

  // Modal boxes with an OK button: "Alert" (no owner), "Sorry", "Attention", or any caption.
  virtual void Alert(const std::string& text) = 0;
  virtual void Sorry(const std::string& text) = 0;
  virtual void Attention(const std::string& text) = 0;
  virtual void MessageBox(const std::string& caption, const std::string& text) = 0;
  // Yes/no box captioned "Please confirm"; true for yes. No is the default button (Return), and closing the
  // box answers no, so that a key pressed in passing never goes ahead.
  virtual bool Confirm(const std::string& text) = 0;
  // Yes/no box with an arbitrary caption, No the default as above; true for yes.
  virtual bool AskYesNo(const std::string& caption, const std::string& text) = 0;
  // A modal box with the given caption, text and push buttons (left to right, defaultButton pressed by
  // Enter); returns the index of the button chosen, or -1 when the box is closed without one (Escape,
  // window close). The fallback for hosts that lack it is a yes/no box: yes is button 0, no is -1.
  virtual int AskChoice(const std::string& caption, const std::string& text,
                        const std::vector<std::string>& /*buttons*/, int /*defaultButton*/ = 0) {
    return AskYesNo(caption, text) ? 0 : -1;
  }
  // A number with up to 6 significant digits in a box with the given caption.
  virtual void NumberBox(double value, const std::string& caption) = 0;
  // A line in the message window. Worker-safe: blocks until the line is stored.
  virtual void WriteLine(const std::string& text) = 0;
  // Modal value prompt; empty when cancelled.
  virtual std::optional<double> PromptValue(const std::string& prompt, double initialValue) = 0;
  // Modal integer prompt, shown and read in decimal; empty when cancelled. Hosts without one of their own ask for
  // a value and take its integer part.
  virtual std::optional<int> PromptInteger(const std::string& prompt, int initialValue) {
    const std::optional<double> value = PromptValue(prompt, initialValue);
    if (!value) return std::nullopt;
    return static_cast<int>(std::clamp(*value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
  }
  // Modal text prompt pre-filled with initialText; empty when cancelled. Hosts without one cancel.
  virtual std::optional<std::string> PromptText(const std::string& /*prompt*/, const std::string& /*initialText*/) {
    return std::nullopt;
  }
  // File choices; empty when cancelled.
  virtual std::optional<std::string> ChooseFileToOpen(const FileChoiceRequest& request) = 0;
  virtual std::optional<std::string> ChooseFileToSave(const FileChoiceRequest& request) = 0;
  virtual void SetWaitCursor(bool on) = 0;
  // The platform's clipboard as plain text: setting replaces its contents; the text read is empty when it holds
  // none or cannot be reached. Hosts without a clipboard keep nothing.
  virtual void SetClipboardText(const std::string& /*text*/) {}
  virtual std::string ClipboardText() { return std::string(); }

  // Numbered window messages to the main window. Worker-safe: blocks until the handler has run on the UI thread.
  virtual void SetMessageHandler(MessageHandler handler) = 0;
  virtual void Send(int id, std::intptr_t argument) = 0;

  // Numbered periodic timers whose ticks run on the UI thread. Starting a running id restarts it.
  // Worker-safe: the acquisition threads start and kill their wait timers; the change takes effect on the UI thread.
  virtual void StartTimer(int id, int periodMs, TimerHandler onTick) = 0;
  virtual void KillTimer(int id) = 0;
  virtual bool TimerRunning(int id) const = 0;

  // Clocks. Worker-safe.
  virtual SystemTime LocalTime() = 0;
  virtual double MonotonicSeconds() = 0;
  // A short wait of a worker thread; the fake advances its clock instead of sleeping.
  virtual void SleepMs(int milliseconds) = 0;
  // A worker's wait until MonotonicSeconds() reaches deadlineS; it never ends before. Hosts on the real clock
  // wake within a fraction of a millisecond of the deadline; this fallback rounds up to whole milliseconds.
  virtual void SleepUntil(double deadlineS) {
    const double remainingMs = (deadlineS - MonotonicSeconds()) * 1000.0;
    if (remainingMs > 0.0) SleepMs(static_cast<int>(std::ceil(std::min(remainingMs, 1.0e9))));
  }

  // The application's pseudo-random generator (0..32767, like the C library's).
  virtual void SeedRandom(unsigned seed) = 0;
  virtual int Random() = 0;

  // Per-user profile: named string entries in sections, plus binary entries.
  virtual std::string ProfileString(const std::string& section, const std::string& entry,
                                    const std::string& fallback = {}) = 0;
  virtual void WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) = 0;
  virtual std::vector<std::uint8_t> ProfileBinary(const std::string& section, const std::string& entry) = 0;
  virtual void WriteProfileBinary(const std::string& section, const std::string& entry,
                                  const std::vector<std::uint8_t>& value) = 0;
};
