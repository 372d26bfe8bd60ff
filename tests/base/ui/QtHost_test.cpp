/*
 * Runs the Qt host against a real event loop: stored profile entries, random numbers, lines and
 * messages from workers, the wait cursor, the clipboard, timers and modal dialogs. A modal dialog
 * blocks the test that opens it, so a script driven by a timer answers it from inside the dialog's
 * own event loop. Where a worker reports that it is done, the test keeps events moving until then
 * and joins afterwards, because a join on the user interface thread handles no events.
 */
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <deque>
#include <functional>
#include <thread>

#include "base/Clipboard.h"
#include "base/MessageLineStore.h"
#include "base/PseudoRandom.h"
#include "ui/RecordingQtHost.h"

namespace {

// Acts on the modal windows as they come up, one step each, in order: a step returns false to wait for the
// next window. The window each step saw is recorded by its title and text.
class ModalScript : public QObject {
 public:
  using Step = std::function<bool(QWidget*)>;
  // Every 20 ms the timer looks at the active modal window. A window already answered is skipped
  // while it stays active, so one window cannot use up two steps in a row.
  explicit ModalScript(std::deque<Step> steps) : steps_(std::move(steps)) {
    connect(&timer_, &QTimer::timeout, this, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || modal == last_ || steps_.empty()) return;
      // A step that returns false changes nothing here, so the same window is tried again at the
      // next tick.
      if (!steps_.front()(modal)) return;
      last_ = modal;
      if (auto* box = qobject_cast<QMessageBox*>(modal))
        seen.push_back(box->text());
      else
        seen.push_back(modal->windowTitle());
      steps_.pop_front();
    });
    // The timer is a member, so the script has to outlive the blocking call it answers; leaving
    // its scope ends the polling.
    timer_.start(20);
  }
  // False after the call returns means that a window the test expected did not come up.
  bool Done() const { return steps_.empty(); }
  QStringList seen;

 private:
  std::deque<Step> steps_;
  QTimer timer_;
  // Only compared, never dereferenced, since the window may be gone by the next tick.
  QWidget* last_ = nullptr;
};

// Types a name into a save dialog and presses Return there.
ModalScript::Step TypeName(const QString& name) {
  return [name](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (dialog == nullptr) return false;
    auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (edit == nullptr) return false;
    edit->setText(name);
    // The key is sent from a later event, so the step returns first and the script records the
    // window and drops the step. Sent directly, Return could open the question about replacing a
    // file while this step was still at the front of the queue.
    QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Return); });
    return true;
  };
}

// Answers with a key instead of a named button, so the box's own default decides what Return
// means.
ModalScript::Step PressOnBox(Qt::Key key) {
  return [key](QWidget* modal) {
    if (qobject_cast<QMessageBox*>(modal) == nullptr) return false;
    QTimer::singleShot(0, modal, [modal, key] { QTest::keyClick(modal, key); });
    return true;
  };
}

// The label has to match exactly, including the ampersand that marks the shortcut. The step counts
// as done for a message box even when no button matches, and the box then stays open.
ModalScript::Step ClickButton(const QString& label) {
  return [label](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr) return false;
    for (QAbstractButton* button : box->buttons())
      if (button->text() == label) QTimer::singleShot(0, button, [button] { button->click(); });
    return true;
  };
}

// Passes over message boxes by returning false, so it can be queued behind a question and waits
// until the file dialog is active.
ModalScript::Step CancelDialog() {
  return [](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    if (dialog == nullptr) return false;
    QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
    return true;
  };
}

}  // namespace

// Each private slot is one test, run by Qt Test. Each makes a host on a profile in its own
// temporary folder, so no settings carry over between tests.
class QtHostTest : public QObject {
  Q_OBJECT

 private slots:
  void profileEntriesSurviveARestart() {
    QTemporaryDir dir;
    const QString path = dir.filePath("profile.ini");
    // Every byte value, so nothing is lost to a text encoding of the entry.
    std::vector<std::uint8_t> placement(256);
    for (std::size_t i = 0; i < placement.size(); ++i) placement[i] = static_cast<std::uint8_t>(255 - i);
    {
      // The scope ends the first host before the second opens the same profile, so the entries
      // below have to come back from storage.
      RecordingQtHost host(path);
      host.WriteProfileString("Recent File List", "File1", "/data/a,b.dat");
      host.WriteProfileString("InterfaceSection", "InterfaceItem", "");
      host.WriteProfileBinary("MainFrame", "WP", placement);
    }
    RecordingQtHost host(path);
    QCOMPARE(host.ProfileString("Recent File List", "File1"), std::string("/data/a,b.dat"));
    // An entry stored as empty is still an entry: it reads back as empty and not as the default.
    QCOMPARE(host.ProfileString("InterfaceSection", "InterfaceItem", "absent"), std::string(""));
    QCOMPARE(host.ProfileString("InterfaceSection", "Missing", "absent"), std::string("absent"));
    QCOMPARE(host.ProfileBinary("MainFrame", "WP"), placement);
    QVERIFY(host.ProfileBinary("MainFrame", "Missing").empty());
    QVERIFY(host.ProfilePath().endsWith("profile.ini"));
  }

  // Offline readings and noise come from the host's generator: the same sequence the core tests check.
  void drawsTheApplicationsPseudoRandomSequence() {
    QTemporaryDir dir;
    RecordingQtHost host(dir.filePath("profile.ini"));
    PseudoRandom reference;
    // Neither side is seeded yet, so this round also compares the starting states.
    for (int i = 0; i < 1000; ++i) QCOMPARE(host.Random(), reference.Next());
    host.SeedRandom(12345);
    reference.Seed(12345);
    for (int i = 0; i < 1000; ++i) QCOMPARE(host.Random(), reference.Next());
  }

  void workerLinesAndMessagesArriveOnTheUserInterfaceThread() {
    QTemporaryDir dir;
    RecordingQtHost host(dir.filePath("profile.ini"));
    // No store is attached yet; the line has to be kept and appear once one is.
    host.WriteLine("early");
    MessageLineStore store;
    host.AttachLineStore(&store);
    QCOMPARE(store.Lines(), std::vector<std::string>{"early"});

    const auto uiThread = std::this_thread::get_id();
    std::atomic<int> handledOnUiThread{0};
    host.SetMessageHandler([&](int id, std::intptr_t argument) {
      if (std::this_thread::get_id() == uiThread) ++handledOnUiThread;
      // The worker's lines reach the store here, on the user interface thread, when the handler
      // takes what the message's argument hands over.
      if (id == MessageLineStore::kLineWaitingMessage) store.TakeHandedOver(argument);
    });
    std::atomic<bool> done{false};
    std::thread worker([&] {
      for (int i = 0; i < 20; ++i) host.WriteLine("worker " + std::to_string(i));
      host.Send(1032, 0);
      done = true;
    });
    host.WriteLine("ui");
    // Waiting this way handles events, so the worker's messages are delivered meanwhile.
    QTRY_VERIFY(done.load());
    worker.join();
    // The 22 lines are "early", "ui" and the worker's 20. The handler ran 21 times, once for each
    // worker line and once for message 1032, so the line written on this thread took no message.
    QCOMPARE(store.Count(), 22);
    QCOMPARE(handledOnUiThread.load(), 21);
    const auto lines = store.Lines();
    int next = 0;
    // The line "ui" may fall anywhere among the worker's, so only the order of the worker lines is
    // checked.
    for (const auto& line : lines)
      if (line.rfind("worker ", 0) == 0) QCOMPARE(line, "worker " + std::to_string(next++));
    QCOMPARE(next, 20);

    // From here on this thread goes straight into a join and handles no events, so a Send that
    // waited for the handler would never return. A late line still has to reach the store.
    host.StopDelivery();
    std::thread late([&] {
      host.Send(1032, 0);  // returns at once
      host.WriteLine("late");
    });
    late.join();
    QCOMPARE(store.Lines().back(), std::string("late"));
    // The store is declared after the host and so is destroyed first; detaching it leaves the host
    // no pointer to a dead store.
    host.AttachLineStore(nullptr);
  }

  void aWorkersWaitCursorIsSetOnTheUserInterfaceThread() {
    QTemporaryDir dir;
    RecordingQtHost host(dir.filePath("profile.ini"));
    std::atomic<bool> done{false};
    std::thread worker([&] {
      host.SetWaitCursor(true);
      done = true;
    });
    QTRY_VERIFY(done.load());
    worker.join();
    QVERIFY(QApplication::overrideCursor() != nullptr);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // The worker's one call is matched by one call from this thread, after which no override may
    // be left.
    host.SetWaitCursor(false);
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  void clipboardHoldsPlainTextWithItsLineEnds() {
    QTemporaryDir dir;
    RecordingQtHost host(dir.filePath("profile.ini"));
    // Tabs and the two-character line ends have to come through unchanged in both directions.
    const std::string text = "0\t-1\r\n1\t2\r\n";
    SetClipboardText(host, text);
    QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromStdString(text));
    std::string pasted = "before:";
    // The text is appended to what the string already holds, so "before:" stays in front.
    GetClipboardText(host, pasted);
    QCOMPARE(pasted, "before:" + text);
    std::atomic<bool> done{false};
    std::thread worker([&] {
      host.SetClipboardText("from a worker");
      done = true;
    });
    QTRY_VERIFY(done.load());
    worker.join();
    QCOMPARE(host.ClipboardText(), std::string("from a worker"));
  }

  void timersTickOnTheEventLoopAndCanBeKilledFromTheirTick() {
    QTemporaryDir dir;
    RecordingQtHost host(dir.filePath("profile.ini"));
    int ticks = 0;
    host.StartTimer(506, 1, [&] {
      // Kills the timer from inside its own callback, so the host must cope with losing it while
      // the tick is still running.
      if (++ticks == 3) host.KillTimer(506);
    });
    QVERIFY(host.TimerRunning(506));
    QTRY_COMPARE(ticks, 3);
    QVERIFY(!host.TimerRunning(506));
    // Killing a timer that was never started must do nothing.
    host.KillTimer(999);
  }

  void aWorkerStartsAndKillsTimersThatTickOnTheUserInterfaceThread() {
    QTemporaryDir dir;
    RecordingQtHost host(dir.filePath("profile.ini"));
    const auto uiThread = std::this_thread::get_id();
    std::atomic<int> ticks{0};
    std::atomic<bool> tickedOnUiThread{true};
    std::thread worker([&] {
      host.StartTimer(500, 1, [&] {
        if (std::this_thread::get_id() != uiThread) tickedOnUiThread = false;
        ++ticks;
      });
    });
    // The join handles no events, so StartTimer must return without waiting for this thread. The
    // timer already counts as running before its first tick.
    worker.join();
    QVERIFY(host.TimerRunning(500));
    QTRY_VERIFY(ticks.load() >= 2);
    QVERIFY(tickedOnUiThread.load());

    std::thread killer([&] { host.KillTimer(500); });
    killer.join();
    // The timer counts as stopped as soon as KillTimer returns, before this thread has handled any
    // event.
    QVERIFY(!host.TimerRunning(500));
    // Once the posted kill has been handled, the QTimer itself is stopped too.
    QCoreApplication::processEvents();
    const int ticksAtKill = ticks.load();
    QCoreApplication::processEvents();
    QCOMPARE(ticks.load(), ticksAtKill);
  }

  // A name typed without the extension gets it inside the dialog, so the dialog asks before an existing file
  // is replaced; Return there keeps the file.
  void saveDialogAddsTheExtensionBeforeAskingToReplace() {
    // The script finds the name field and the buttons as Qt widgets, which a native dialog would
    // not offer.
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QTemporaryDir dir;
    QtHost host(dir.filePath("profile.ini"));
    QFile existing(dir.filePath("cell.dat"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("recorded");
    existing.close();
    FileChoiceRequest request{"Data File to write ...", dir.filePath("data-1.dat").toStdString(), "dat",
                              "Data files (*.dat);;All files (*)"};
    {
      // Return on the question keeps the file and leads back to the file dialog. The last window
      // answered is then the question, so the dialog counts as new and gets the cancelling step;
      // this is why three windows are seen.
      ModalScript script({TypeName("cell"), PressOnBox(Qt::Key_Return), CancelDialog()});
      QVERIFY(!host.ChooseFileToSave(request).has_value());
      QVERIFY(script.Done());
      QCOMPARE(script.seen.size(), 3);
      QVERIFY2(script.seen[1].contains("cell.dat already exists"), qPrintable(script.seen.join(" | ")));
    }
    {
      ModalScript script({TypeName("cell"), ClickButton("&Yes")});
      QCOMPARE(host.ChooseFileToSave(request), std::optional<std::string>(dir.filePath("cell.dat").toStdString()));
      QVERIFY(script.Done());
    }
    {
      // The path comes back cleaned and with the extension: "sub/../fresh" gives fresh.dat in the
      // folder itself. The folder "sub" can be made after the script, which acts only once the
      // dialog handles events.
      ModalScript script({TypeName("sub/../fresh")});
      QVERIFY(QDir(dir.path()).mkdir("sub"));
      QCOMPARE(host.ChooseFileToSave(request), std::optional<std::string>(dir.filePath("fresh.dat").toStdString()));
      QCOMPARE(script.seen.size(), 1);  // no question for a new file
    }
  }

  // Return never chooses the answer that goes ahead: a yes/no question answers no, a choice its default.
  void returnChoosesTheSafeAnswer() {
    QTemporaryDir dir;
    QtHost host(dir.filePath("profile.ini"));
    {
      ModalScript script({PressOnBox(Qt::Key_Return)});
      QVERIFY(!host.Confirm("Really delete all data?"));
      QVERIFY(script.Done());
    }
    {
      ModalScript script({PressOnBox(Qt::Key_Return)});
      QVERIFY(!host.AskYesNo("Please confirm", "Overwrite the existing file with this modified one?"));
    }
    {
      ModalScript script({PressOnBox(Qt::Key_Return)});
      // The last argument is the index of the default choice and the result is the index chosen,
      // so 1 stands for "Cancel" in both places.
      QCOMPARE(host.AskChoice("Please confirm", "Close anyway?", {"Close and lose data", "Cancel"}, 1), 1);
    }
    {
      ModalScript script({ClickButton("&Yes")});
      QVERIFY(host.Confirm("Really delete sweep?"));
    }
  }

  void randomAndClocks() {
    QTemporaryDir dir;
    RecordingQtHost host(dir.filePath("profile.ini"));
    host.SeedRandom(7);
    const int first = host.Random();
    host.SeedRandom(7);
    QCOMPARE(host.Random(), first);
    for (int i = 0; i < 100; ++i) {
      const int value = host.Random();
      QVERIFY(value >= 0 && value <= 32767);
    }
    const SystemTime now = host.LocalTime();
    QVERIFY(now.year >= 2024);
    QVERIFY(now.dayOfWeek >= 0 && now.dayOfWeek <= 6);
    const double a = host.MonotonicSeconds();
    // Two readings may fall on the same value, so equality is allowed; only a step back is an
    // error.
    QVERIFY(host.MonotonicSeconds() >= a);
  }
};

// The test class has Q_OBJECT inside a source file, so the output of moc must be included after
// it.
QTEST_MAIN(QtHostTest)
#include "QtHost_test.moc"
