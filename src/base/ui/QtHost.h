#pragma once

#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/HostPort.h"
#include "base/PseudoRandom.h"

class MessageLineStore;
class QSettings;
class QTimer;
class QWidget;

// The host port on Qt: message boxes, file dialogs, the wait cursor, window messages as (blocking)
// queued calls onto the user-interface thread, QTimer timers, and the profile as an INI file in the
// user's configuration folder. Create it on the user-interface thread. A box or dialog asked for from a
// worker thread is shown on the user-interface thread while the worker waits.
class QtHost : public QObject, public HostPort {
  Q_OBJECT

 public:
  // An empty profile path means the user's configuration folder ("Quarbel/Quarbel.ini").
  explicit QtHost(const QString& profilePath = {}, QObject* parent = nullptr);
  ~QtHost() override;

  // Lines written before a store is attached are kept and stored then.
  void AttachLineStore(MessageLineStore* store);
  // The owner of the captioned boxes and file dialogs.
  void SetMainWindow(QWidget* window);
  // After this, window messages from workers return at once (nothing is left to handle them), and their
  // message lines are stored directly.
  void StopDelivery();
  QString ProfilePath() const;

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
  std::optional<int> PromptInteger(const std::string& prompt, int initialValue) override;
  std::optional<std::string> PromptText(const std::string& prompt, const std::string& initialText) override;
  std::optional<std::string> ChooseFileToOpen(const FileChoiceRequest& request) override;
  std::optional<std::string> ChooseFileToSave(const FileChoiceRequest& request) override;
  void SetWaitCursor(bool on) override;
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
  // What the callers asked for, kept apart from the QTimers so that workers can start, kill and query
  // timers while the QTimers themselves are touched on the user-interface thread only.
  struct TimerRequest {
    bool running = false;
    TimerHandler onTick;
  };

  bool OnUserInterfaceThread() const;
  // Runs a box or dialog on the user-interface thread, waiting for it when called from a worker; a
  // worker's call after StopDelivery does nothing.
  void RunOnUserInterfaceThread(const std::function<void()>& task);
  QWidget* Owner() const;
  void Deliver(int id, std::intptr_t argument);

  std::thread::id uiThread_;
  QPointer<QWidget> mainWindow_;
  std::atomic<bool> delivering_{true};

  std::mutex lineMutex_;
  MessageLineStore* store_ = nullptr;
  std::vector<std::string> earlyLines_;

  std::mutex handlerMutex_;
  MessageHandler handler_;

  void RunOrPostOnUserInterfaceThread(std::function<void()> task);
  void FireTimer(int id);

  std::map<int, QTimer*> timers_;
  mutable std::mutex timerMutex_;
  std::map<int, TimerRequest> timerRequests_;

  std::mutex profileMutex_;
  std::unique_ptr<QSettings> profile_;

  PseudoRandom random_;
  bool waitCursor_ = false;
};
