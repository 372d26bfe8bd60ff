/*
 * Exercises two dialogs for NI interfaces without a board: the check dialog, whose three buttons
 * end in reports on the fake host, and the wiring hint. The library entry has to be in the profile
 * before the interface is registered and initialised.
 */
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <atomic>

#include "FakeHost.h"
#include "acq/AdDaInterface.h"
#include "app/ui/dialogs/NidaqTestDiag.h"
#include "app/ui/dialogs/TriggerConnectionDiag.h"
#include "hw/nidaq/AdDaNidaq.h"
#include "hw/nidaq/NidaqInterfaceTest.h"

class NidaqDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // A board whose library is missing keeps kind 1, so the test opens, and each button says why it cannot run.
  void eachButtonRunsItsCheck() {
    FakeHost host;
    // A path that does not exist makes Initialize fail even on a machine that has the vendor
    // library.
    host.WriteProfileString(kVendorLibrarySection, AdDaNidaq::kLibraryEntry, "/nonexistent/libnidaq32.so");
    std::atomic<bool> clipping{false};
    AdDaInterface adda(host, clipping);
    AdDaNidaq::Register(adda, host);
    QVERIFY(!adda.Initialize(1));
    NidaqInterfaceTest test(adda, host);
    QVERIFY(test.Available());
    NidaqTestDiag dialog(test);
    QCOMPARE(dialog.windowTitle(), QString("Test NI interface"));
    QCOMPARE(dialog.IdentifyButton()->text(), QString("Identify"));
    QCOMPARE(dialog.ReadButton()->text(), QString("Read from ADC"));
    QCOMPARE(dialog.WriteButton()->text(), QString("Write to DAC"));
    QTest::mouseClick(dialog.IdentifyButton(), Qt::LeftButton);
    QTest::mouseClick(dialog.ReadButton(), Qt::LeftButton);
    QTest::mouseClick(dialog.WriteButton(), Qt::LeftButton);
    // Compares the full list, so the three clicks must add one report apiece and no other Sorry
    // text may appear.
    QCOMPARE(host.TextsOf(FakeHost::ReportKind::Sorry), std::vector<std::string>(3, "Interface not initialized"));
  }

  void theTriggerHelpNamesTheWire() {
    TriggerConnectionDiag dialog;
    QCOMPARE(dialog.windowTitle(), QString("Trigger Connection for NI interfaces"));
    auto* hint = dialog.findChild<QLabel*>("Hint");
    QVERIFY(hint != nullptr);
    QCOMPARE(hint->text(), QString("Connect Digital IO 0 (zero) with PFI 0 (zero)"));
  }
};

QTEST_MAIN(NidaqDialogsTest)
#include "NidaqDialogs_test.moc"
