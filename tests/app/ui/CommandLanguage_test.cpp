/*
 * Tests the command language from its single prompts up to the running application. The prompt
 * tests queue an answer before making the blocking call, and the command strings dialog is edited
 * directly without being executed. The last test starts the application on the offline interface,
 * triggers menu actions and follows the effects through message lines, settings and digital lines.
 * The helpers at the end of the class share the application, frame and view pointers, which are
 * filled by Start and handed back in cleanup.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>
#include <memory>

#include "acq/AdDaInterface.h"
#include "analysis/ui/Params.h"
#include "app/control/CommandControl.h"
#include "app/shell/FrameAcquisition.h"
#include "app/shell/QuarbelCore.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CQuarbelApp.h"
#include "app/ui/CommandPane.h"
#include "app/ui/DigIOButton.h"
#include "app/ui/DigitalOutputButtons.h"
#include "app/ui/MainFrameCommands.h"
#include "app/ui/MainViewPane.h"
#include "app/ui/dialogs/DiagCommands.h"
#include "app/ui/view/CQuarbelView.h"
#include "base/ui/IoDiag.h"
#include "base/ui/QuarbelText.h"
#include "settings/SettingsSets.h"
#include "ui/RecordingQtHost.h"
#include "ui/RunningApp.h"

namespace {

std::vector<std::string> JustThisProcess() { return {"ui_CommandLanguage_test"}; }

// Runs handle on the value prompt as soon as it is open.
void WithPrompt(std::function<void(IoDiag&)> handle) {
  // The call is only queued here and runs in the event loop of the prompt, so WithPrompt has to
  // come before the Prompt call. The handler is captured by value because WithPrompt has returned
  // by then. It must accept or reject the dialog, or the prompt never returns.
  QTimer::singleShot(0, [handle] {
    auto* dialog = qobject_cast<IoDiag*>(QApplication::activeModalWidget());
    QVERIFY(dialog != nullptr);
    handle(*dialog);
  });
}

// The typed text replaces the offered default, and accept() closes the dialog as OK would.
void Answer(IoDiag& dialog, const QString& typed) {
  dialog.ValueEdit()->setText(typed);
  dialog.accept();
}

}  // namespace

class CommandLanguageTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test runs this before each test function, so none starts without a usable directory.
  void init() { QVERIFY(dir_.isValid()); }

  void valuePromptShowsAndReadsEachKind() {
    QtHost host(dir_.filePath("prompt.ini"));
    WithPrompt([](IoDiag& dialog) {
      QCOMPARE(dialog.PromptLine()->text(), QString("bit"));
      QVERIFY(dialog.PromptLine()->isReadOnly());
      QCOMPARE(dialog.ValueEdit()->text(), QString("3"));
      // Focus arrives through the event loop after the dialog opens, so the check is retried.
      QTRY_VERIFY(dialog.ValueEdit()->hasFocus());
      Answer(dialog, "12 lines");
    });
    // Reading stops at the first character that is not part of the number: "12 lines" gives 12.
    QCOMPARE(host.PromptInteger("bit", 3), std::optional<int>(12));

    WithPrompt([](IoDiag& dialog) {
      QCOMPARE(dialog.ValueEdit()->text(), QString("0.1234567891"));
      Answer(dialog, "2.5e3 mV");
    });
    // The default is shown with ten significant digits, so 0.123456789123 appears as 0.1234567891.
    // A typed unit is ignored and does not scale: "2.5e3 mV" gives 2500.
    QCOMPARE(host.PromptValue("x", 0.123456789123), std::optional<double>(2500.0));

    WithPrompt([](IoDiag& dialog) {
      QCOMPARE(dialog.ValueEdit()->text(), QString("/data/cell9.dat"));
      Answer(dialog, "/data/Cell 10.dat");
    });
    QCOMPARE(host.PromptText("c", "/data/cell9.dat"), std::optional<std::string>("/data/Cell 10.dat"));

    WithPrompt([](IoDiag& dialog) { dialog.reject(); });
    // Cancelling returns an empty optional, not the default 1.0, so the caller can tell the two
    // apart.
    QCOMPARE(host.PromptValue("x", 1.0), std::optional<double>());
  }

  void commandStringsDialogEditsTheTenStringsAndTheirTriggers() {
    CommandSlots stored;
    stored.strings[0] = "VHOLD -0.06; SW 0";
    stored.strings[11] = "CLEAR";
    stored.triggers[11] = {1, 4, 0};
    stored.triggers[2] = {1, 7, 0};
    {
      // With false as the second argument the trigger controls are disabled in every row tried,
      // including those without a stored trigger.
      DiagCommands unmonitored(stored, false);
      QCOMPARE(unmonitored.windowTitle(), QString("Command strings"));
      QVERIFY(!unmonitored.TriggerBox(0)->isEnabled());
      QVERIFY(!unmonitored.LineEdit(9)->isEnabled());
      QVERIFY(!unmonitored.HighBox(5)->isEnabled());
    }
    DiagCommands dialog(stored, true);
    QCOMPARE(dialog.StringEdit(0)->text(), QString("VHOLD -0.06; SW 0"));
    QVERIFY(dialog.TriggerBox(2)->isEnabled());
    QVERIFY(dialog.TriggerBox(2)->isChecked());
    QCOMPARE(dialog.LineEdit(2)->Value(), 7.0);
    QVERIFY(!dialog.HighBox(2)->isChecked());
    QVERIFY(dialog.findChild<QLabel*>() != nullptr);
    dialog.StringEdit(9)->setText("STO 1");
    dialog.TriggerBox(9)->setChecked(true);
    dialog.LineEdit(9)->SetValue(3);
    dialog.HighBox(9)->setChecked(true);
    // Slots() returns the whole set, with the edits merged into the stored entries. Rows that are
    // not displayed must survive, or accepting the dialog would erase them.
    const CommandSlots edited = dialog.Slots();
    QCOMPARE(edited.strings[9], std::string("STO 1"));
    QCOMPARE(edited.triggers[9].onDigitalInput, 1);
    QCOMPARE(edited.triggers[9].digitalInputLine, 3);
    QCOMPARE(edited.triggers[9].levelHigh, 1);
    QCOMPARE(edited.strings[11], std::string("CLEAR"));  // not shown, kept
    QCOMPARE(edited.triggers[11].digitalInputLine, 4);
  }

  // In the whole application on the offline interface: the command file runs with its lines echoed, the Execute
  // entries carry the stored strings, "Stop batch execution" ends a waiting string, and the front panel's buttons
  // set the digital lines.
  void commandsInTheApplication() {
    Start();
    SettingsRecord& settings = app_->Core().Settings().Current();
    const std::string path = dir_.filePath("run.cmd").toStdString();
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the command reads it. Binary mode keeps the line break a single byte on each platform.
    std::ofstream(path, std::ios::binary) << "VHOLD -0.06; average 3;\ncomment done;";
    settings.commandFileName = path;
    QAction* readFile = frame_->Commands().Action("Actions", "Read &command file");
    QVERIFY(readFile->isEnabled());
    QCOMPARE(readFile->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_K));
    readFile->trigger();
    QVERIFY(ContainsLine("Processing batch file: " + path));
    // The lines are joined without the line break, so "3;" is followed directly by "comment". The
    // commands are then echoed one by one with the command word in capitals.
    QVERIFY(ContainsLine("Processing CommandString VHOLD -0.06; average 3;comment done;"));
    QVERIFY(ContainsLine("AVERAGE 3"));
    QVERIFY(ContainsLine("COMMENT done"));
    QCOMPARE(settings.averageCount, 3);
    // The command takes volts and the holding value is in millivolts: -0.06 becomes -60.
    QCOMPARE(view_->Core().Holding().Value(), -60.0);

    // The long delay keeps the string waiting, so AVERAGE 9 is still pending when the stop
    // arrives. An averageCount that stays at 3 afterwards proves that the rest was dropped.
    settings.commandStrings[0] = "DONOTHING 100000; AVERAGE 9";
    // The string was written straight into the settings, so the menu text has to be refreshed
    // before it is read.
    frame_->UpdateMenus();
    QAction* execute = ExecuteEntry(1);
    QVERIFY(execute != nullptr && execute->isEnabled());
    QCOMPARE(execute->text(), QString("Execute F&1  Ctrl+F1: \"DONOTHING 100000; AVERAGE 9\""));
    execute->trigger();
    CommandControl& control = frame_->MainView().Commands()->Control();
    QVERIFY(control.Processor().DelayActive());
    QAction* stop = frame_->Commands().Action("Commands", "&Stop batch execution");
    QCOMPARE(stop->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Q));
    stop->trigger();
    QVERIFY(!control.Processor().Busy());
    QVERIFY(ContainsLine("Batch execution stopped"));
    QCOMPARE(settings.averageCount, 3);

    // The entries follow the command strings of the set now current.
    app_->Core().Settings().Set(1).commandStrings[0] = "CLEAR";
    // No UpdateMenus call follows, so switching the set has to renew the entries by itself.
    QVERIFY(view_->Core().SelectSet(1));
    QCOMPARE(ExecuteEntry(1)->text(), QString("Execute F&1  Ctrl+F1: \"CLEAR\""));
    // Goes back to set 0 so that the switch does not carry over into the digital output part.
    QVERIFY(view_->Core().SelectSet(0));

    settings.showDigitalOutButtons = 1;
    DigitalOutputButtons* buttons = frame_->MainView().Commands()->Buttons();
    // The setting is changed without telling the pane, so the test waits until the buttons appear.
    QTRY_VERIFY(buttons->isVisible());
    QVERIFY(buttons->ButtonOf(7)->isVisible());
    QVERIFY(!buttons->ButtonOf(8)->isVisible());  // the offline interface has eight lines
    QCOMPARE(buttons->Caption()->text(), QString("Digital output"));
    QTest::mouseClick(buttons->ButtonOf(3), Qt::LeftButton);
    QVERIFY(buttons->ButtonOf(3)->isChecked());
    // Checks the line on the interface itself, since a pressed button alone would not show that
    // the output was set.
    QCOMPARE(frame_->MainView().Acquisition().Interface().LineState(3), 1);
    QTest::mouseClick(buttons->ButtonOf(3), Qt::LeftButton);
    QVERIFY(!buttons->ButtonOf(3)->isChecked());
    QVERIFY(host_->Alerts().empty());
  }

  // Qt Test also runs this after a failed test and after the tests that never called Start, when
  // all three pointers are still null.
  void cleanup() { RunningApp::Stop(app_, frame_, view_); }

 private:
  void Start() {
    const QString path = dir_.filePath("offline.ini");
    RunningApp::WriteInterfaceKind(path, 0);
    auto host = std::make_unique<RecordingQtHost>(path);
    // The raw pointer is taken before ownership is handed over below, so that the tests can still
    // read the alerts.
    host_ = host.get();
    RunningApp::Start(app_, frame_, view_, std::move(host), JustThisProcess);
  }

  bool ContainsLine(const std::string& line) const {
    const auto lines = app_->Core().Messages().Lines();
    // The whole line has to match, not just a part of it.
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  QAction* ExecuteEntry(int number) const {
    // The space added in the comparison keeps number 1 from matching the entries for F10 and
    // above.
    const QString start = QString("Execute F&%1").arg(number);
    for (QAction* action : frame_->Commands().Menu("Commands")->actions())
      if (action->text().startsWith(start + " ")) return action;
    return nullptr;
  }

  QTemporaryDir dir_;
  RecordingQtHost* host_ = nullptr;
  std::unique_ptr<CQuarbelApp> app_;
  // The frame and view pointers do not own anything. They are set by Start and must not be used
  // after cleanup.
  CMainFrame* frame_ = nullptr;
  CQuarbelView* view_ = nullptr;
};

QTEST_MAIN(CommandLanguageTest)
#include "CommandLanguage_test.moc"
