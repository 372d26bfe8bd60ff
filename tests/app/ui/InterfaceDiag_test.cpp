/*
 * Checks the dialog that selects the acquisition interface, without starting the application. Each
 * test builds a RecordingQtHost on a temporary profile and an InterfaceChoice, passes both to the
 * dialog and looks at its buttons or at what accept() leaves behind. The results show up in three
 * places: the caller's choice, the boxes recorded by the host and the profile entries.
 */
#include "app/ui/dialogs/InterfaceDiag.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/shell/InterfaceChoice.h"
#include "ui/RecordingQtHost.h"

class InterfaceDiagTest : public QObject {
  Q_OBJECT

 private slots:
  // KindButton takes the interface's kind number, not a position on the dialog: kNidaqmx is 4, so
  // button 4 must be the checked one.
  void showsTheKindsWithTheCurrentOnePreselected() {
    QTemporaryDir dir;
    RecordingQtHost host(dir.filePath("profile.ini"));
    InterfaceChoice choice;
    choice.kind = InterfaceChoice::kNidaqmx;
    choice.monitorNidaqmx = true;
    InterfaceDiag dialog(host, choice);
    QCOMPARE(dialog.windowTitle(), QString("Select Interface"));
    QCOMPARE(dialog.KindButton(1)->text(), QString("National Instruments (traditional Nidaq)"));
    QCOMPARE(dialog.KindButton(4)->text(), QString("National Instruments (Nidaqmx)"));
    QCOMPARE(dialog.KindButton(6)->text(), QString("Markov Model"));
    QCOMPARE(dialog.KindButton(0)->text(), QString("offline"));
    QVERIFY(!dialog.KindButton(5)->isEnabled());
    QVERIFY(dialog.KindButton(4)->isChecked());
    QVERIFY(dialog.MonitorNidaqmxBox()->isChecked());
    QVERIFY(!dialog.MonitorNidaqBox()->isChecked());
    QCOMPARE(dialog.MonitorNidaqBox()->text(), QString("Monitor digital input"));
  }

  void okWritesTheProfileAndAsksForARestart() {
    QTemporaryDir dir;
    const QString profile = dir.filePath("profile.ini");
    {
      // The inner block ends this host before another one opens the same profile, so the values
      // read afterwards come from the file.
      RecordingQtHost host(profile);
      InterfaceChoice choice;  // no interface on
      InterfaceDiag dialog(host, choice);
      dialog.KindButton(InterfaceChoice::kMarkovModel)->setChecked(true);
      dialog.MonitorNidaqBox()->setChecked(true);
      dialog.accept();
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
      QCOMPARE(host.Alerts(), std::vector<std::string>{"You have to restart the program to make the change effective"});
      // The dialog works on the caller's object, so the accepted kind can be read here.
      QCOMPARE(choice.kind, InterfaceChoice::kMarkovModel);
    }
    RecordingQtHost nextStart(profile);
    QCOMPARE(nextStart.ProfileString("InterfaceSection", "InterfaceItem"), std::string("6"));
    QCOMPARE(nextStart.ProfileString("InterfaceSection", "MonitorDigIONidaq"), std::string("yes"));
    QCOMPARE(nextStart.ProfileString("InterfaceSection", "MonitorDigIONidaqmx"), std::string("no"));
    // Reads the entries back as a start would: kind 6 also switches interfaceOn on, which was not
    // set in the choice given to the dialog.
    InterfaceChoice read;
    read.ReadFromProfile(nextStart);
    QCOMPARE(read.kind, 6);
    QVERIFY(read.interfaceOn);
  }

  void theSameChoiceWhileOnChangesNothing() {
    QTemporaryDir dir;
    RecordingQtHost host(dir.filePath("profile.ini"));
    InterfaceChoice choice;
    choice.interfaceOn = true;
    choice.kind = InterfaceChoice::kItc18;
    InterfaceDiag dialog(host, choice);
    dialog.accept();
    QVERIFY(host.boxes.empty());
    // The default "absent" comes back only if the entry does not exist, which tells an unwritten
    // profile from one holding some kind.
    QCOMPARE(host.ProfileString("InterfaceSection", "InterfaceItem", "absent"), std::string("absent"));
  }
};

QTEST_MAIN(InterfaceDiagTest)
#include "InterfaceDiag_test.moc"
