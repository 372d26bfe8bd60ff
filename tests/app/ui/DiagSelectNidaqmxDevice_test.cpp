/*
 * Checks which rows of the device dialog can be chosen for a given list of boards, and that the
 * static Choose call returns the selected row whichever button closes it.
 */
#include "app/ui/dialogs/DiagSelectNidaqmxDevice.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

class DiagSelectNidaqmxDeviceTest : public QObject {
  Q_OBJECT

 private slots:
  void showsTheBoardsInTwentyOneRowsWithTheFirstSelected() {
    DiagSelectNidaqmxDevice dialog({{"Dev1", "PCI-6221"}, {"Dev2", "USB-6009"}});
    QCOMPARE(dialog.windowTitle(), QString("Select Nidaqmx device"));
    QCOMPARE(dialog.NameField(1)->text(), QString("Dev2"));
    QCOMPARE(dialog.TypeField(0)->text(), QString("PCI-6221"));
    QVERIFY(dialog.NameField(0)->isReadOnly());
    QVERIFY(dialog.RowButton(0)->isChecked());
    QVERIFY(dialog.RowButton(1)->isEnabled());
    QVERIFY(!dialog.RowButton(2)->isEnabled());
    QVERIFY(!dialog.RowButton(20)->isEnabled());
    QCOMPARE(dialog.SelectedRow(), 0);
  }

  void okAndCancelBothAnswerTheSelectedRow() {
    for (const char* button : {"OK", "CANCEL"}) {
      int chosen = -1;
      // Queued before Choose, which blocks until the dialog closes; the lambda then runs in the
      // dialog's event loop. Row 2 differs both from the row selected at first, 0, and from the
      // initial -1, so a 2 must come from this selection.
      QTimer::singleShot(0, [button] {
        auto* dialog = qobject_cast<DiagSelectNidaqmxDevice*>(QApplication::activeModalWidget());
        QVERIFY(dialog != nullptr);
        dialog->RowButton(2)->setChecked(true);
        for (QPushButton* push : dialog->findChildren<QPushButton*>())
          if (push->text() == QString(button)) push->click();
      });
      chosen = DiagSelectNidaqmxDevice::Choose({{"Dev1", "PCI-6221"}, {"Dev2", "USB-6009"}, {"Dev3", "USB-6251"}});
      QCOMPARE(chosen, 2);
    }
  }
};

QTEST_MAIN(DiagSelectNidaqmxDeviceTest)
#include "DiagSelectNidaqmxDevice_test.moc"
