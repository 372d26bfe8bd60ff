/*
 * Opens the Settings and Flags dialogs in the running application and checks what accepting them
 * changes in the settings sets, the view and the front panel. Start builds the application on an
 * ini profile and waits until the view has drawn and storing is off; cleanup takes it down after
 * each test. A handler for the dialog is registered before the command that opens it, fills in a
 * field and accepts, and the test then compares the state outside.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "analysis/ui/Params.h"
#include "app/shell/QuarbelCore.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CQuarbelApp.h"
#include "app/ui/FrontPanelPane.h"
#include "app/ui/MainFrameCommands.h"
#include "app/ui/MainViewPane.h"
#include "app/ui/dialogs/FlagsDiag.h"
#include "app/ui/dialogs/SettingsDiag.h"
#include "app/ui/view/CQuarbelView.h"
#include "base/ui/QuarbelText.h"
#include "settings/SettingsSets.h"
#include "ui/ModalDialogs.h"
#include "ui/RecordingQtHost.h"

namespace {

std::vector<std::string> JustThisProcess() { return {"ui_SettingsCommands_test"}; }

}  // namespace

// The Settings (F8) and Flags (Ctrl+F) entries in the whole application on the offline interface: the dialogs
// open from the Edit menu and the set buttons, a running seal test is stopped for them and started again, and the
// view and front panel follow what "OK" changed.
class SettingsCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(dir_.isValid()); }

  void settingsFromTheMenuChangeTheViewsChannels() {
    Start();
    QAction* settingsEntry = frame_->Commands().Action("Edit", "&Settings");
    QVERIFY(settingsEntry->isEnabled());
    QCOMPARE(settingsEntry->shortcut(), QKeySequence(Qt::Key_F8));
    QVERIFY(view_->Core().Services().Has(ViewService::SettingsDialog));
    SettingsSets& sets = app_->Core().Settings();
    const int undoBefore = sets.UndoIndex();
    bool refreshTimerStopped = false;
    // Registered before the trigger, because the handler has to act while the dialog is open. The
    // timer state is captured inside it, as the timer runs again once the dialog has closed.
    WhenDialogNamed("SettingsDiag", [&](QDialog& shown) {
      refreshTimerStopped = !host_->TimerRunning(501);
      static_cast<SettingsDiag&>(shown).Field("NumberOfChannels")->SetValue(2);
      shown.accept();
    });
    settingsEntry->trigger();
    QVERIFY(refreshTimerStopped);
    QVERIFY(host_->TimerRunning(501));
    QCOMPARE(sets.Current().numberOfChannels, 2);
    QCOMPARE(view_->Core().Display().DisplayedChannels(), 2);
    // The undo slots form a ring: an accepted change advances the index by one, and from the last
    // slot it wraps to 0.
    QCOMPARE(sets.UndoIndex(), (undoBefore + 1) % SettingsSets::kUndoSlots);
  }

  void theSetButtonsEditOpensTheDialogOnThatSet() {
    Start();
    SettingsSets& sets = app_->Core().Settings();
    const int undoBefore = sets.UndoIndex();
    WhenDialogNamed("SettingsDiag", [](QDialog& shown) {
      static_cast<SettingsDiag&>(shown).Field("IncVHold")->SetValue(1.5);
      shown.accept();
    });
    // Edits set 1 rather than the current settings, so the current increment stays at 5.0 and no
    // undo slot is used.
    view_->Core().Services().EditSettings(1);
    QCOMPARE(sets.Set(1).holdingIncrementMv, 1.5);
    QCOMPARE(sets.Current().holdingIncrementMv, 5.0);
    QCOMPARE(sets.UndoIndex(), undoBefore);
  }

  void aRunningSealTestIsStoppedForTheFlagsAndStartedAgain() {
    Start();
    QAction* flagsEntry = frame_->Commands().Action("Edit", "&Flags");
    QVERIFY(flagsEntry->isEnabled());
    QCOMPARE(flagsEntry->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    AcquisitionCommands& commands = view_->Core().Commands();
    frame_->Commands().Action("Actions", "Seal &Test")->trigger();
    QVERIFY(commands.SealTestRunning());
    Params* panel = frame_->MainView().FrontPanel()->Widget();
    // isVisibleTo asks whether the button would show if the panel did, so the result does not
    // depend on the panel being on screen.
    QVERIFY(!panel->ZapButton()->isVisibleTo(panel));

    bool idleWhileOpen = false;
    WhenDialogNamed("FlagsDiag", [&](QDialog& shown) {
      idleWhileOpen = commands.Idle();
      static_cast<FlagsDiag&>(shown).Box("Show ZAP button (and allow zapping)")->setChecked(true);
      shown.accept();
    });
    flagsEntry->trigger();
    // Waits instead of checking at once, since the dialog may open after trigger has returned,
    // when the seal test has stopped.
    QTRY_VERIFY_WITH_TIMEOUT(idleWhileOpen, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(commands.SealTestRunning(), 5000);
    QVERIFY(panel->SealTestButton()->isChecked());
    QCOMPARE(app_->Core().Settings().Current().showZapButton, 1);
    QVERIFY(panel->ZapButton()->isVisibleTo(panel));

    // The same entry that started the seal test stops it, and the test ends with the commands
    // idle.
    frame_->Commands().Action("Actions", "Seal &Test")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(commands.Idle(), 5000);
  }

  // Runs after a failed test too, so frame_ may still be null. The raw pointers are cleared
  // because their objects do not outlive the application.
  void cleanup() {
    if (frame_ != nullptr) frame_->close();
    app_.reset();
    frame_ = nullptr;
    view_ = nullptr;
  }

 private:
  void Start() {
    ModalDialogCanceller canceller;  // the data-file question: storing goes off
    const QString path = dir_.filePath("settings.ini");
    QSettings(path, QSettings::IniFormat).setValue("InterfaceSection/InterfaceItem", "0");
    auto host = std::make_unique<RecordingQtHost>(path);
    // Borrowed: ownership moves to the application in the next statement, so host_ is for use
    // while app_ exists.
    host_ = host.get();
    app_ = std::make_unique<CQuarbelApp>(std::move(host), JustThisProcess);
    QVERIFY(app_->Start({"quarbel"}));
    frame_ = app_->MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(frame_));
    view_ = frame_->MainView().View();
    QVERIFY(view_ != nullptr);
    QTRY_VERIFY(view_->FirstDrawingDone());
    // Keeps the canceller in scope until the question has been cancelled and storing has gone off;
    // returning earlier could leave the dialog unanswered.
    QTRY_COMPARE(app_->Core().Settings().Current().storeOnFile, 0);
  }

  QTemporaryDir dir_;
  RecordingQtHost* host_ = nullptr;
  std::unique_ptr<CQuarbelApp> app_;
  CMainFrame* frame_ = nullptr;
  CQuarbelView* view_ = nullptr;
};

QTEST_MAIN(SettingsCommandsTest)
#include "SettingsCommands_test.moc"
