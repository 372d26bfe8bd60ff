/*
 * Serves dialogs, messages, timers, the clipboard and the profile to callers on several threads.
 * The thread that constructs the object counts as the user-interface thread: dialog, cursor,
 * clipboard and Send calls from elsewhere are queued to it and block until done, while timer
 * requests are posted without waiting. After StopDelivery the blocking calls of workers return
 * without effect, so that they do not wait on an event loop about to end. Separate mutexes guard
 * the line store, the message handler, the timer requests and the profile, and none is held while
 * a handler or the store runs.
 */
#include "base/ui/QtHost.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <thread>

#include "base/MessageLineStore.h"
#include "base/NumberFormat.h"
#include "base/ui/IoDiag.h"

namespace {

// Callers may break lines with CR LF; Qt's texts use the line feed alone.
QString ToQt(const std::string& text) {
  QString converted = QString::fromStdString(text);
  converted.replace("\r\n", "\n");
  return converted;
}

// QSettings takes the part before the slash as the group, which is the bracketed section of an INI
// file.
QString Key(const std::string& section, const std::string& entry) {
  return QString::fromStdString(section) + '/' + QString::fromStdString(entry);
}

std::string CleanAbsolutePath(const QString& path) {
  // Works on the text of the path, so the file need not exist and symbolic links stay unresolved.
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toStdString();
}

// The rule of the toolkit's dialog: a name without any dot gets the extension.
QString WithDefaultSuffix(const QString& path, const QString& suffix) {
  // Only the file name is searched for a dot: with suffix "dat", "/v1.0/run" becomes
  // "/v1.0/run.dat", while "/v1.0/run.2" stays.
  if (suffix.isEmpty() || QFileInfo(path).fileName().contains('.')) return path;
  return path + '.' + suffix;
}

bool ConfirmReplacing(QWidget* owner, const QString& path) {
  return QMessageBox::warning(
             owner, QFileDialog::tr("Save As"),
             QFileDialog::tr("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName()),
             QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

int ShowBox(QWidget* owner, QMessageBox::Icon icon, const std::string& caption, const std::string& text,
            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton = QMessageBox::NoButton) {
  QMessageBox box(icon, ToQt(caption), ToQt(text), buttons, owner);
  if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
  return box.exec();
}

}  // namespace

// Construct it on the thread that runs the event loop: the id taken here decides from then on
// which calls run directly and which are queued.
QtHost::QtHost(const QString& profilePath, QObject* parent) : QObject(parent), uiThread_(std::this_thread::get_id()) {
  if (profilePath.isEmpty())
    profile_ = std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, "Quarbel", "Quarbel");
  else
    profile_ = std::make_unique<QSettings>(profilePath, QSettings::IniFormat);
}

QtHost::~QtHost() {
  // New calls from workers are turned away first; the lock then waits for a profile access still
  // in progress before the last sync.
  StopDelivery();
  std::lock_guard lock(profileMutex_);
  profile_->sync();
}

void QtHost::AttachLineStore(MessageLineStore* store) {
  std::vector<std::string> early;
  {
    std::lock_guard lock(lineMutex_);
    store_ = store;
    // The early lines are taken out under the lock but stored after it is released, so that the
    // store may call back into WriteLine.
    early.swap(earlyLines_);
  }
  if (store != nullptr)
    for (auto& line : early) store->Store(std::move(line));
}

void QtHost::SetMainWindow(QWidget* window) { mainWindow_ = window; }

// Affects calls that begin later; one already queued still runs when the event loop reaches it.
void QtHost::StopDelivery() { delivering_ = false; }

QString QtHost::ProfilePath() const { return profile_->fileName(); }

bool QtHost::OnUserInterfaceThread() const { return std::this_thread::get_id() == uiThread_; }

QWidget* QtHost::Owner() const { return mainWindow_.data(); }

void QtHost::RunOnUserInterfaceThread(const std::function<void()>& task) {
  // A blocking queued call to one's own thread would never return, so here the task runs directly.
  if (OnUserInterfaceThread()) {
    task();
    return;
  }
  // The dropped task leaves the caller's starting value as the answer: no for a question, -1 for a
  // choice, an empty optional for a prompt.
  if (!delivering_) return;
  // The tasks capture locals of their callers by reference; this works because the caller stays
  // blocked until the task has run.
  QMetaObject::invokeMethod(this, task, Qt::BlockingQueuedConnection);
}

void QtHost::Alert(const std::string& text) {
  // Unlike the other boxes this one has no owner, so it does not depend on the main window.
  RunOnUserInterfaceThread([&] { ShowBox(nullptr, QMessageBox::NoIcon, "Alert", text, QMessageBox::Ok); });
}

void QtHost::Sorry(const std::string& text) { MessageBox("Sorry", text); }

void QtHost::Attention(const std::string& text) { MessageBox("Attention", text); }

void QtHost::MessageBox(const std::string& caption, const std::string& text) {
  RunOnUserInterfaceThread([&] { ShowBox(Owner(), QMessageBox::NoIcon, caption, text, QMessageBox::Ok); });
}

bool QtHost::Confirm(const std::string& text) { return AskYesNo("Please confirm", text); }

bool QtHost::AskYesNo(const std::string& caption, const std::string& text) {
  bool yes = false;
  RunOnUserInterfaceThread([&] {
    // Return answers no: a question never goes ahead by a key pressed in passing.
    yes = ShowBox(Owner(), QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
          QMessageBox::Yes;
  });
  return yes;
}

int QtHost::AskChoice(const std::string& caption, const std::string& text, const std::vector<std::string>& buttons,
                      int defaultButton) {
  // Remains -1 when none of the listed buttons was the one clicked.
  int chosen = -1;
  RunOnUserInterfaceThread([&] {
    QMessageBox box(QMessageBox::Question, ToQt(caption), ToQt(text), QMessageBox::NoButton, Owner());
    std::vector<QPushButton*> pushButtons;
    for (const auto& label : buttons) pushButtons.push_back(box.addButton(ToQt(label), QMessageBox::ActionRole));
    if (defaultButton >= 0 && defaultButton < static_cast<int>(pushButtons.size()))
      box.setDefaultButton(pushButtons[defaultButton]);
    box.exec();
    // For buttons of one's own exec() returns no usable index, so the clicked one is found by its
    // pointer.
    for (std::size_t i = 0; i < pushButtons.size(); ++i)
      if (box.clickedButton() == pushButtons[i]) chosen = static_cast<int>(i);
  });
  return chosen;
}

void QtHost::NumberBox(double value, const std::string& caption) { MessageBox(caption, FormatGeneral(value, 6)); }

void QtHost::WriteLine(const std::string& text) {
  MessageLineStore* store = nullptr;
  {
    std::lock_guard lock(lineMutex_);
    // The pointer is copied so that the lock is free before the store is called; a store must
    // therefore outlive the writes in progress.
    store = store_;
    if (store == nullptr) {
      earlyLines_.push_back(text);
      return;
    }
  }
  // Once delivery has stopped, a worker stores the line directly, since this host would drop its
  // blocking calls.
  if (OnUserInterfaceThread() || !delivering_)
    store->Store(text);
  else
    store->WriteFromWorker(*this, text);
}

std::optional<double> QtHost::PromptValue(const std::string& prompt, double initialValue) {
  std::optional<double> value;
  RunOnUserInterfaceThread([&] { value = IoDiag::AskReal(Owner(), prompt, initialValue); });
  return value;
}

std::optional<int> QtHost::PromptInteger(const std::string& prompt, int initialValue) {
  std::optional<int> value;
  RunOnUserInterfaceThread([&] { value = IoDiag::AskInteger(Owner(), prompt, initialValue); });
  return value;
}

std::optional<std::string> QtHost::PromptText(const std::string& prompt, const std::string& initialText) {
  std::optional<std::string> answer;
  RunOnUserInterfaceThread([&] { answer = IoDiag::AskText(Owner(), prompt, initialText); });
  return answer;
}

std::optional<std::string> QtHost::ChooseFileToOpen(const FileChoiceRequest& request) {
  std::optional<std::string> chosen;
  RunOnUserInterfaceThread([&] {
    const QString path =
        QFileDialog::getOpenFileName(Owner(), ToQt(request.title), ToQt(request.initialPath), ToQt(request.filter));
    if (!path.isEmpty()) chosen = CleanAbsolutePath(path);
  });
  return chosen;
}

std::optional<std::string> QtHost::ChooseFileToSave(const FileChoiceRequest& request) {
  std::optional<std::string> chosen;
  RunOnUserInterfaceThread([&] {
    QString start = ToQt(request.initialPath);
    // Runs again only when the user declines to replace a file; the dialog then opens at the
    // refused path.
    for (;;) {
      // The extension is added inside the dialog, so that its own question comes before an existing file
      // is replaced.
      QFileDialog dialog(Owner(), ToQt(request.title), start, ToQt(request.filter));
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setFileMode(QFileDialog::AnyFile);
      dialog.setDefaultSuffix(ToQt(request.defaultExtension));
      // Leaves the task with chosen still empty, which the caller reads as cancelled.
      if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
      const QString typed = dialog.selectedFiles().constFirst();
      // Differs from what was typed only when the dialog added no extension: "run" becomes
      // "run.dat", a file the dialog has not asked about.
      const QString path = WithDefaultSuffix(typed, ToQt(request.defaultExtension));
      // A dialog of the platform may leave the extension to us: then the question is ours.
      if (path == typed || !QFileInfo::exists(path) || ConfirmReplacing(Owner(), path)) {
        chosen = CleanAbsolutePath(path);
        return;
      }
      start = path;
    }
  });
  return chosen;
}

void QtHost::SetWaitCursor(bool on) {
  RunOnUserInterfaceThread([&] {
    // Qt stacks override cursors and wants one restore for each; the flag keeps at most one of
    // ours on the stack.
    if (on == waitCursor_) return;
    waitCursor_ = on;
    if (on)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  });
}

void QtHost::SetClipboardText(const std::string& text) {
  RunOnUserInterfaceThread([&] {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(QString::fromStdString(text));
  });
}

std::string QtHost::ClipboardText() {
  std::string text;
  RunOnUserInterfaceThread([&] {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) text = clipboard->text().toStdString();
  });
  return text;
}

void QtHost::SetMessageHandler(MessageHandler handler) {
  std::lock_guard lock(handlerMutex_);
  handler_ = std::move(handler);
}

void QtHost::Deliver(int id, std::intptr_t argument) {
  MessageHandler handler;
  {
    std::lock_guard lock(handlerMutex_);
    // A copy, so that the handler runs without the lock and may send further messages or set
    // another handler.
    handler = handler_;
  }
  if (handler) handler(id, argument);
}

void QtHost::Send(int id, std::intptr_t argument) {
  if (OnUserInterfaceThread()) {
    Deliver(id, argument);
    return;
  }
  if (!delivering_) return;
  // Should this object go away with the call still queued, Qt releases the waiting sender.
  QMetaObject::invokeMethod(
      this, [this, id, argument] { Deliver(id, argument); }, Qt::BlockingQueuedConnection);
}

void QtHost::StartTimer(int id, int periodMs, TimerHandler onTick) {
  {
    std::lock_guard lock(timerMutex_);
    // Recorded before the change of thread, so that TimerRunning is true at once and a later kill
    // can overrule a start still on its way.
    timerRequests_[id] = TimerRequest{true, std::move(onTick)};
  }
  // A QTimer with period 0 fires on every pass of the event loop, so 1 ms is the least.
  const int period = periodMs < 1 ? 1 : periodMs;
  // A worker's request is posted, never waited for: the user-interface thread may be joining that worker.
  RunOrPostOnUserInterfaceThread([this, id, period] {
    // The QTimer objects are touched only on the user-interface thread and need no lock; they are
    // created there because a QTimer works in the thread it belongs to.
    QTimer*& timer = timers_[id];
    if (timer == nullptr) {
      timer = new QTimer(this);
      connect(timer, &QTimer::timeout, this, [this, id] { FireTimer(id); });
    }
    std::lock_guard lock(timerMutex_);
    // A kill that came after the request wins. Starting a timer that already runs restarts it with
    // the new period.
    if (timerRequests_[id].running) timer->start(period);
  });
}

void QtHost::FireTimer(int id) {
  TimerHandler handler;
  {
    std::lock_guard lock(timerMutex_);
    auto found = timerRequests_.find(id);
    // A kill requested by a worker may still be on its way to the QTimer.
    if (found == timerRequests_.end() || !found->second.running) return;
    // A copy, so that the handler may kill or restart its own timer.
    handler = found->second.onTick;
  }
  if (handler) handler();
}

void QtHost::KillTimer(int id) {
  {
    std::lock_guard lock(timerMutex_);
    auto found = timerRequests_.find(id);
    if (found == timerRequests_.end()) return;
    // Takes effect at once: a timeout that fires before the QTimer is stopped finds the flag down
    // and calls nothing.
    found->second.running = false;
    found->second.onTick = nullptr;
  }
  RunOrPostOnUserInterfaceThread([this, id] {
    auto found = timers_.find(id);
    if (found == timers_.end()) return;
    std::lock_guard lock(timerMutex_);
    // If the timer was started again since the kill, the flag is up and it must keep running.
    if (!timerRequests_[id].running) found->second->stop();
  });
}

bool QtHost::TimerRunning(int id) const {
  std::lock_guard lock(timerMutex_);
  auto found = timerRequests_.find(id);
  return found != timerRequests_.end() && found->second.running;
}

void QtHost::RunOrPostOnUserInterfaceThread(std::function<void()> task) {
  if (OnUserInterfaceThread()) {
    task();
    return;
  }
  // Needs no check of delivering_, as nobody waits for the task; Qt discards it if this object is
  // destroyed first.
  QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

SystemTime QtHost::LocalTime() {
  const QDateTime now = QDateTime::currentDateTime();
  const QDate date = now.date();
  const QTime time = now.time();
  // Qt counts Monday as 1 to Sunday as 7; the remainder makes Sunday 0 and leaves the other days.
  return SystemTime{date.year(), date.month(),  date.dayOfWeek() % 7, date.day(),
                    time.hour(), time.minute(), time.second(),        time.msec()};
}

// Changes of the system time do not affect this clock. Its origin is arbitrary, so only
// differences and deadlines built from it mean anything.
double QtHost::MonotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void QtHost::SleepMs(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

void QtHost::SleepUntil(double deadlineS) {
  // Written as a negation so that a NaN deadline returns at once, like one already past.
  if (!(deadlineS > MonotonicSeconds())) return;
  // The cap of a billion seconds, over 31 years, keeps a huge or infinite deadline from
  // overflowing the clock's integer ticks.
  const std::chrono::duration<double> sinceEpoch(std::min(deadlineS, MonotonicSeconds() + 1.0e9));
  // Rounding up to a whole tick keeps the wait from ending a fraction before the deadline.
  std::this_thread::sleep_until(
      std::chrono::steady_clock::time_point(std::chrono::ceil<std::chrono::steady_clock::duration>(sinceEpoch)));
}

void QtHost::SeedRandom(unsigned seed) { random_.Seed(seed); }

int QtHost::Random() { return random_.Next(); }

std::string QtHost::ProfileString(const std::string& section, const std::string& entry, const std::string& fallback) {
  std::lock_guard lock(profileMutex_);
  const QString key = Key(section, entry);
  // An entry that is present but empty gives the empty string; only an absent one gives the
  // fallback.
  if (!profile_->contains(key)) return fallback;
  const QVariant value = profile_->value(key);
  // An unquoted comma in a hand-edited file makes the INI reader return a list.
  if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(',').toStdString();
  return value.toString().toStdString();
}

void QtHost::WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) {
  std::lock_guard lock(profileMutex_);
  profile_->setValue(Key(section, entry), QString::fromStdString(value));
  // Written out now rather than at Qt's next occasion, so that a later crash does not lose the
  // value.
  profile_->sync();
}

std::vector<std::uint8_t> QtHost::ProfileBinary(const std::string& section, const std::string& entry) {
  std::lock_guard lock(profileMutex_);
  const QVariant value = profile_->value(Key(section, entry));
  // An absent entry and one stored as another type both give an empty vector, just as stored empty
  // data does.
  if (value.typeId() != QMetaType::QByteArray) return {};
  const QByteArray bytes = value.toByteArray();
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void QtHost::WriteProfileBinary(const std::string& section, const std::string& entry,
                                const std::vector<std::uint8_t>& value) {
  std::lock_guard lock(profileMutex_);
  // Stored as a QByteArray, the type ProfileBinary insists on; the explicit length keeps zero
  // bytes inside the data.
  profile_->setValue(Key(section, entry),
                     QByteArray(reinterpret_cast<const char*>(value.data()), static_cast<qsizetype>(value.size())));
  profile_->sync();
}
