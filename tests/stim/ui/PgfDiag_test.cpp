/*
 * Runs the protocol dialog with simulated keys and clicks, then compares what the fields show,
 * what the editor holds and what the drawing window paints. Each test starts from the default IV
 * protocol with a new editor and dialog, while the fake host supplies the answers to prompts and
 * collects the reports. Type and Choose stand for the user's entries, and Picture captures the
 * drawing so that two states can be compared.
 */
#include "stim/ui/PgfDiag.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include "FakeHost.h"
#include "stim/ui/PulseDrawWnd.h"

namespace {

using Field = PgfEditor::Field;
using Row = PgfEditor::Row;

constexpr double kHoldingMv = -80.0;

}  // namespace

// The dialog on its editor: every entry and button reaches the editor, the fields show what it holds, and the
// protocol drawing is painted again after each change.
class PgfDiagTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before each test function and cleanup after it. The store must be filled
  // before the editor is built on it, and the editor before the dialog. buffer_ and memory_ are
  // not reset here, so they carry over from one test to the next.
  void init() {
    store_ = StimulationStore{};
    store_.list = QrStimulation::MakeDefault();
    editor_ =
        std::make_unique<PgfEditor>(host_, store_, 0, kHoldingMv, PgfEditor::GapFreeFields{0.1, 1.0}, buffer_, memory_);
    dialog_ = std::make_unique<PgfDiag>(*editor_);
    dialog_->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog_.get()));
    // Drops whatever opening the dialog reported, so that a test sees only the reports its own
    // steps cause.
    host_.ClearReports();
  }

  // The dialog works on the editor by reference, so it has to go first.
  void cleanup() {
    dialog_.reset();
    editor_.reset();
  }

  void theFieldsShowTheSequence() {
    QCOMPARE(dialog_->windowTitle(), QString("Pulse Generator File"));
    QCOMPARE(dialog_->FieldEdit(Field::kName)->text(), QString("IV"));
    QCOMPARE(dialog_->FieldEdit(Field::kSampleInterval)->text(), QString("0.1"));
    QCOMPARE(dialog_->FieldEdit(Field::kNumberOfSweeps)->text(), QString("5"));
    QCOMPARE(dialog_->FieldEdit(Field::kGapFreeSampleTime)->text(), QString("0.1"));
    // Three segments of 10 ms make 30 ms, which at 0.1 ms per point is 300 points. The gap-free
    // count follows from the two numbers given in init: 1.0 * 1000 / 0.1 = 10000.
    QCOMPARE(Text("MaxPoints"), QString("300"));
    QCOMPARE(Text("MaxTime"), QString("30"));
    QCOMPARE(Text("GapFreePoints"), QString("10000"));
    QCOMPARE(dialog_->SequenceButton(0)->text(), QString("IV"));
    QVERIFY(!dialog_->SequenceButton(0)->isEnabled());  // the current one
    QCOMPARE(dialog_->SequenceButton(1)->text(), QString("--"));
    QCOMPARE(dialog_->ClassList(0)->currentText(), QString("VHOLD"));
    QCOMPARE(dialog_->ClassList(1)->currentText(), QString("CONSTANT"));
    // The protocol has segments 0 to 2, so column 3 has nothing to edit.
    QVERIFY(!dialog_->ClassList(3)->isEnabled());
    // The first segment is at holding: its field shows the holding potential handed to the editor
    // and takes no entry.
    QCOMPARE(dialog_->SegmentEdit(0, Row::kVoltage)->text(), QString("-80"));
    QVERIFY(!dialog_->SegmentEdit(0, Row::kVoltage)->isEnabled());
    QCOMPARE(dialog_->SegmentEdit(1, Row::kDeltaV)->text(), QString("-20"));
    QVERIFY(dialog_->findChild<QCheckBox*>("AbsoluteVoltages")->isChecked());
    // Holds only while buffer_ is empty, so this test has to run before the one that clicks
    // "CopyToBuffer"; Qt Test runs the slots in the order they are declared.
    QVERIFY(!dialog_->findChild<QPushButton*>("PasteFromBuffer")->isEnabled());
    QCOMPARE(dialog_->DrawingWindow()->size(), QSize(380, 170));
  }

  // Every entry redraws the protocol at once: the picture changes with each.
  void theDrawingFollowsEachEdit() {
    QImage picture = Picture("0-opened");
    // Compares with the picture of the previous call and then keeps the new one, so each check
    // covers just the edits made since the last check.
    const auto changes = [&](const char* name) {
      const QImage now = Picture(name);
      const bool changed = now != picture;
      picture = now;
      return changed;
    };
    Type(dialog_->SegmentEdit(1, Row::kVoltage), "50");
    QCOMPARE(editor_->Current()->SegmentAt(1)->voltageMv, 50.0);
    QVERIFY(changes("1-step-to-50"));
    Type(dialog_->FieldEdit(Field::kNumberOfSweeps), "2");
    QCOMPARE(editor_->Drawing().SweepsDrawn(), 2);
    QVERIFY(changes("2-two-sweeps"));
    Type(dialog_->SegmentEdit(1, Row::kDuration), "15");
    // 10 + 15 + 10 ms.
    QCOMPARE(Text("MaxTime"), QString("35"));
    QVERIFY(changes("3-longer-step"));
    Choose(1, "RAMP");
    QVERIFY(editor_->Current()->SegmentAt(1)->IsRamp());
    QVERIFY(changes("4-ramp"));
    Choose(2, "SINE");
    Type(dialog_->SegmentEdit(2, Row::kVFactor), "30");
    Type(dialog_->SegmentEdit(2, Row::kTFactor), "400");
    Type(dialog_->SegmentEdit(2, Row::kVoltage), "-40");
    QVERIFY(changes("5-sine"));
    QTest::mouseClick(dialog_->findChild<QPushButton*>("Insert3"), Qt::LeftButton);
    QCOMPARE(editor_->Current()->NumberOfSegments(), 4);
    Type(dialog_->SegmentEdit(2, Row::kDuration), "5");
    Type(dialog_->SegmentEdit(2, Row::kVoltage), "20");
    QVERIFY(changes("6-inserted"));
    dialog_->findChild<QCheckBox*>("AbsoluteVoltages")->click();
    QCOMPARE(editor_->Current()->absoluteVoltages, 0);
    QVERIFY(changes("7-relative"));
    Type(dialog_->FieldEdit(Field::kRelevantX), "0");
    QVERIFY(changes("8-relevant-first"));
    QTest::mouseClick(dialog_->findChild<QPushButton*>("Remove1"), Qt::LeftButton);
    QCOMPARE(editor_->Current()->NumberOfSegments(), 3);
    QVERIFY(changes("9-deleted"));
    // No segment here lasts longer than 15 ms, so a change of -30 ms per sweep takes the duration
    // below zero in the second sweep (15 - 30 = -15), and a text replaces the curves.
    Type(dialog_->SegmentEdit(0, Row::kDeltaT), "-30");
    QCOMPARE(editor_->Drawing().Text(), std::string("NEGATIVE TIME"));
    QVERIFY(changes("10-negative-time"));
  }

  void aRefusedValueShowsTheOneKept() {
    Type(dialog_->SegmentEdit(1, Row::kDuration), "-5");
    // Comparing the whole list also proves that the refusal is reported once and nothing else is.
    QCOMPARE(host_.TextsOf(FakeHost::ReportKind::Sorry), std::vector<std::string>{"A duration cannot be negative"});
    QCOMPARE(dialog_->SegmentEdit(1, Row::kDuration)->text(), QString("10"));
    Type(dialog_->FieldEdit(Field::kName), "nil");
    QCOMPARE(dialog_->FieldEdit(Field::kName)->text(), QString("IV"));
  }

  void theButtonsReachTheEditor() {
    // The answer must be in place before the click, because the click asks for the name of the new
    // sequence.
    host_.AnswerText("Steps");
    QTest::mouseClick(dialog_->SequenceButton(1), Qt::LeftButton);  // an empty place
    QCOMPARE(dialog_->SequenceButton(1)->text(), QString("Steps"));
    QVERIFY(!dialog_->SequenceButton(1)->isEnabled());
    QCOMPARE(dialog_->FieldEdit(Field::kName)->text(), QString("Steps"));
    // A new sequence has no segments, hence no points and a disabled first column until "Insert1"
    // adds one.
    QCOMPARE(Text("MaxPoints"), QString("0"));
    QVERIFY(!dialog_->ClassList(0)->isEnabled());
    QTest::mouseClick(dialog_->findChild<QPushButton*>("Insert1"), Qt::LeftButton);
    QVERIFY(dialog_->ClassList(0)->isEnabled());
    QTest::mouseClick(dialog_->findChild<QPushButton*>("CopyToBuffer"), Qt::LeftButton);
    QVERIFY(dialog_->findChild<QPushButton*>("PasteFromBuffer")->isEnabled());
    QTest::mouseClick(dialog_->findChild<QPushButton*>("SeqFirst"), Qt::LeftButton);
    QCOMPARE(editor_->CurrentIndex(), 0);
    QCOMPARE(dialog_->FieldEdit(Field::kName)->text(), QString("IV"));
    // Four repeats of the 3 segments give 12, and 4 * 300 points give 1200.
    host_.AnswerValue(4);
    QTest::mouseClick(dialog_->findChild<QPushButton*>("MakeTrain"), Qt::LeftButton);
    QCOMPARE(editor_->Current()->NumberOfSegments(), 12);
    QCOMPARE(Text("MaxPoints"), QString("1200"));
  }

  // A field being typed in hands its text over when "OK" closes the dialog; a check that refuses keeps it open.
  void okTakesTheFieldBeingEdited() {
    bool allowed = false;
    // The check captures allowed by reference, so setting it later changes the answer without
    // installing a new check.
    dialog_->SetAcceptCheck([&allowed] { return allowed; });
    QLineEdit* sweeps = dialog_->FieldEdit(Field::kNumberOfSweeps);
    sweeps->setFocus();
    // No Return is typed and click() does not move the focus, so the field never reports a
    // finished edit by itself; the dialog has to fetch the text.
    sweeps->setText("3");
    auto* ok = dialog_->findChild<QPushButton*>("OK");
    ok->click();
    // The value is taken over even though the check then refuses to close.
    QCOMPARE(editor_->Current()->numberOfSweeps, 3);
    QVERIFY(dialog_->isVisible());
    allowed = true;
    ok->click();
    QCOMPARE(dialog_->result(), int(QDialog::Accepted));
  }

  void theNamePromptCanOpenWithTheDialog() {
    PgfDiag asking(*editor_);
    asking.AskForNameAtOpen();
    host_.AnswerText("Asked");
    asking.show();
    // Keeps the event loop running until the name appears, as the prompt may come only after
    // show() has returned.
    QTRY_COMPARE(asking.FieldEdit(Field::kName)->text(), QString("Asked"));
  }

  // The fields need more room than a small screen has (816 pixels high): they scroll, and "OK" stays in sight.
  void okAndCancelStayOnTheScreen() {
    const QRect room = dialog_->screen()->availableGeometry();
    QVERIFY(room.contains(dialog_->frameGeometry()));
    for (const char* name : {"OK", "Cancel"}) {
      auto* button = dialog_->findChild<QPushButton*>(name);
      // The button's position is relative to its parent, so it is mapped to screen coordinates
      // before the comparison.
      const QRect shown(button->mapToGlobal(QPoint(0, 0)), button->size());
      QVERIFY2(room.contains(shown), name);
    }
  }

 private:
  // The name must be that of an existing line edit, since the pointer found is used unchecked.
  QString Text(const char* name) const { return dialog_->findChild<QLineEdit*>(name)->text(); }

  // Typing a value and leaving the field.
  static void Type(QLineEdit* edit, const QString& text) {
    // A failed QVERIFY leaves only this helper; the calling test goes on.
    QVERIFY(edit->isEnabled());
    edit->setFocus();
    // Selecting the old text makes the typed keys replace it instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }

  void Choose(int column, const QString& choice) {
    QComboBox* list = dialog_->ClassList(column);
    const int index = list->findText(choice);
    list->setCurrentIndex(index);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so it is emitted by
    // hand. The choice must be in the list, or the index is -1.
    emit list->activated(index);
  }

  // The drawing as painted; under a real display (QUARBEL_PGF_SCREENSHOTS names a folder) the whole dialog is
  // saved too, so that a user can see the drawing follow the edits.
  QImage Picture(const char* name) const {
    const QString folder = qEnvironmentVariable("QUARBEL_PGF_SCREENSHOTS");
    if (!folder.isEmpty()) dialog_->grab().save(folder + "/" + name + ".png");
    // Only the drawing is returned, so a changed text field cannot pass for a changed picture.
    return dialog_->DrawingWindow()->grab().toImage();
  }

  // Members are destroyed in reverse order, so the dialog and the editor go before the objects the
  // editor was built on.
  FakeHost host_;
  StimulationStore store_;
  std::unique_ptr<QrStimulation> buffer_;
  PgfMemory memory_;
  std::unique_ptr<PgfEditor> editor_;
  std::unique_ptr<PgfDiag> dialog_;
};

// Supplies main() with the application object. The moc file is included because the Q_OBJECT class
// is defined in this source file and not in a header.
QTEST_MAIN(PgfDiagTest)
#include "PgfDiag_test.moc"
