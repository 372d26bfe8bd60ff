/*
 * Changes two settings in a running application, saves them to a file through the menu and closes
 * the main frame. A second application, started on the same profile, must then find that file and
 * hold the same values. The profile entry that names the file is the link between the two runs.
 */
#include <QAction>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/shell/QuarbelCore.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CQuarbelApp.h"
#include "app/ui/MainFrameCommands.h"
#include "ui/ScriptedApp.h"

namespace {

ScriptedApp StartApp(const QString& profile) { return ScriptedApp::Start(profile, "ui_SettingsRestart_test"); }

}  // namespace

// A settings file saved from the running application is what the next start reads, through the profile.
class SettingsRestartTest : public QObject {
  Q_OBJECT

 private slots:
  void savedSettingsAreReadAgainAtTheNextStart() {
    QTemporaryDir dir;
    const QString profile = dir.filePath("profile.ini");
    const std::string setFile = dir.filePath("cell.set").toStdString();
    {
      // The block ends the first application before the second starts on the same profile.
      // Declared before the application, the canceller is destroyed after it.
      ModalDialogCanceller canceller;
      auto s = StartApp(profile);
      s.app->Host().WriteProfileString("InterfaceSection", "InterfaceItem", "0");
      QVERIFY(s.app->Start({"quarbel"}));
      CMainFrame* frame = s.app->MainFrame();
      QVERIFY(QTest::qWaitForWindowExposed(frame));
      // The data-file question at first drawing is cancelled, which switches storing off.
      QTRY_VERIFY(!s.host->titles.empty());

      // Two values of different types are written straight into the live record; the save must
      // pick them up from there.
      SettingsRecord& current = s.app->Core().Settings().Current();
      current.stimulusScale = 0.37;
      current.numberOfChannels = 3;
      s.host->files.push_back(setFile);
      QAction* save = frame->Commands().Action("File", "Save Settings");
      QVERIFY(save != nullptr && save->isEnabled());
      save->trigger();
      // The profile has to name the file as soon as it is saved, before the frame closes.
      QCOMPARE(s.app->Host().ProfileString("SettingsSecion", "SettingsItem"), setFile);
      QVERIFY(frame->close());
    }
    ModalDialogCanceller canceller;
    auto s = StartApp(profile);
    QVERIFY(s.app->Start({"quarbel"}));
    QVERIFY(QTest::qWaitForWindowExposed(s.app->MainFrame()));
    const SettingsRecord& reread = s.app->Core().Settings().Current();
    QCOMPARE(reread.stimulusScale, 0.37);
    QCOMPARE(reread.numberOfChannels, 3);
    QCOMPARE(reread.fileName, setFile);
    QVERIFY(s.host->Alerts().empty());
  }
};

QTEST_MAIN(SettingsRestartTest)
#include "SettingsRestart_test.moc"
