/*
 * Triggers the two ITC entries of the Edit menu in a running application and checks the message
 * boxes they lead to. StartWith writes a profile with the interface number and the library path,
 * then builds the application on it; the test itself calls Start and waits for the first drawing.
 * The scripted host collects boxes as caption and text pairs, which Shown searches. The test
 * dialog is modal, so a timer has to operate it while the menu action is still running.
 */
#include "app/ui/dialogs/ITC18TestDiag.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <string>
#include <utility>

#include "app/ui/CMainFrame.h"
#include "app/ui/CQuarbelApp.h"
#include "app/ui/MainFrameCommands.h"
#include "app/ui/MainViewPane.h"
#include "app/ui/view/CQuarbelView.h"
#include "ui/ScriptedApp.h"

// The Edit menu's ITC entries on an application whose profile chose the ITC-18 and names the simulated
// library, or the offline interface.
class Itc18TestDiagTest : public QObject {
  Q_OBJECT

 private:
  // The file is closed before the application is built, so the buffered text is on disk when the
  // profile is read. Each test passes its own name because they share one directory.
  ScriptedApp StartWith(const QString& interfaceItem, const QString& name) {
    const QString path = dir_.filePath(name + ".ini");
    QFile profile(path);
    if (profile.open(QIODevice::WriteOnly)) {
      profile.write(("[InterfaceSection]\nInterfaceItem=" + interfaceItem +
                     "\nItc18Library=" + QString(QUARBEL_SIM_ITC18_LIBRARY) + "\n")
                        .toUtf8());
    }
    profile.close();
    return ScriptedApp::Start(path, "ui_Itc18TestDiag_test");
  }

  // Caption and text must both match exactly, but the box may stand anywhere in the list, so the
  // order of boxes is not checked.
  static bool Shown(const ScriptedApp& s, const std::string& caption, const std::string& text) {
    return std::find(s.host->boxes.begin(), s.host->boxes.end(), std::make_pair(caption, text)) != s.host->boxes.end();
  }

  QTemporaryDir dir_;

 private slots:
  void theDialogStepsThroughTheLibraryOnTheItc18() {
    auto s = StartWith("3", "itc18");
    QVERIFY(s.app->Start({"quarbel"}));
    CMainFrame& frame = *s.app->MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // Start-up work continues until the first drawing is done; triggering a menu entry earlier
    // could run into it.
    QTRY_VERIFY(frame.MainView().View()->FirstDrawingDone());

    QStringList buttons;
    // trigger() below returns only after the dialog has closed, so the presses come from this
    // timer, which fires inside the dialog's own event loop. The list is declared first so that it
    // outlives the timer writing to it.
    QTimer press;
    connect(&press, &QTimer::timeout, [&buttons] {
      auto* dialog = qobject_cast<ITC18TestDiag*>(QApplication::activeModalWidget());
      // Ticks before the dialog opens, or while a different modal window is active, do nothing.
      if (dialog == nullptr) return;
      for (QPushButton* button : dialog->findChildren<QPushButton*>()) buttons << button->text();
      for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == "Initialize") button->click();
      // Closes the dialog and so lets trigger() return to the test.
      dialog->reject();
    });
    press.start(10);
    QAction* test = frame.Commands().Action("Edit", "Test ITC18 interface");
    QVERIFY(test != nullptr && test->isEnabled());
    test->trigger();
    QVERIFY(buttons.contains("Initialize") && buttons.contains("Read from ADC") && buttons.contains("Write to DAC"));
    QVERIFY(Shown(s, "Open", "Will now open ITC18"));
    QVERIFY(Shown(s, "Test ITC18 interface", "Initialized successfully"));

    QAction* initialize = frame.Commands().Action("Edit", "Initialize ITC16 or ITC18");
    QVERIFY(initialize != nullptr && initialize->isEnabled());
    // Drops the boxes of the dialog test, so that the empty list below speaks for the initialize
    // entry alone.
    s.host->boxes.clear();
    initialize->trigger();
    QVERIFY(s.host->boxes.empty());
  }

  void otherInterfacesAreTurnedAway() {
    auto s = StartWith("0", "offline");
    QVERIFY(s.app->Start({"quarbel"}));
    CMainFrame& frame = *s.app->MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QTRY_VERIFY(frame.MainView().View()->FirstDrawingDone());
    // Boxes from the start-up must not count as answers to the menu entries.
    s.host->boxes.clear();
    frame.Commands().Action("Edit", "Test ITC18 interface")->trigger();
    QVERIFY(Shown(s, "Sorry", "This test is only for the ITC-18 interface."));
    s.host->boxes.clear();
    frame.Commands().Action("Edit", "Initialize ITC16 or ITC18")->trigger();
    QVERIFY(s.host->boxes.empty());
  }
};

QTEST_MAIN(Itc18TestDiagTest)
#include "Itc18TestDiag_test.moc"
