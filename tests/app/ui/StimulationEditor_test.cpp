/*
 * Runs the stimulation editor inside the whole application, from its menu entry to the recorded
 * current. The first test builds a sequence, saves it, restarts on the same profile, records the
 * sequence on the simulated cell and compares the mean current of each sweep with the leak. The
 * second checks that the editor cannot replace the list during a recording. Prompts and file
 * questions take their answers from queues in the host, which must be filled before the dialog
 * asks. Start and Stop frame each application, and cleanup stops the one a test leaves behind.
 */
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>

#include "QuietModel.h"
#include "app/shell/FrameAcquisition.h"
#include "app/shell/QuarbelCore.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CQuarbelApp.h"
#include "app/ui/MainFrameCommands.h"
#include "app/ui/MainViewPane.h"
#include "app/ui/view/CQuarbelView.h"
#include "data/DataFile.h"
#include "data/ui/CQuarbelDoc.h"
#include "model/ModelText.h"
#include "settings/SettingsSets.h"
#include "stim/StimulusFile.h"
#include "stim/ui/PgfDiag.h"
#include "ui/ModalDialogs.h"
#include "ui/RunningApp.h"
#include "ui/ScriptedQtHost.h"

namespace {

using Field = PgfEditor::Field;
using Row = PgfEditor::Row;

std::vector<std::string> JustThisProcess() { return {"ui_StimulationEditor_test"}; }

// The application's host with the text prompts answered from a list (cancelled when it is empty).
class EditorHost : public ScriptedQtHost {
 public:
  using ScriptedQtHost::ScriptedQtHost;
  // Each answer is used once, in the order queued.
  std::optional<std::string> PromptText(const std::string&, const std::string&) override {
    if (texts.empty()) return std::nullopt;
    std::string text = texts.front();
    texts.pop_front();
    return text;
  }
  std::deque<std::string> texts;
};

// setText does not emit editingFinished, which QLineEdit sends when the user ends an edit, so it
// is emitted by hand.
void Enter(QLineEdit* edit, const QString& text) {
  edit->setText(text);
  emit edit->editingFinished();
}

void Click(PgfDiag& dialog, const char* name) { dialog.findChild<QPushButton*>(name)->click(); }

// setCurrentIndex does not emit activated, the signal for a choice made by the user, so it is
// emitted afterwards with the same index.
void Choose(PgfDiag& dialog, int column, const QString& choice) {
  QComboBox* list = dialog.ClassList(column);
  const int index = list->findText(choice);
  list->setCurrentIndex(index);
  emit list->activated(index);
}

}  // namespace

// The stimulation editor in the application: a sequence built from nothing is saved, read again from its file
// when the program starts next, and recorded on the simulated cell.
class StimulationEditorTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(dir_.isValid()); }

  void aSequenceBuiltFromScratchIsSavedReloadedAndRecorded() {
    const QString profile = dir_.filePath("editor.ini");
    // Written before the start, so that the application finds it in its profile.
    RunningApp::WriteInterfaceKind(profile, 6);
    Start(profile);
    const std::string path = dir_.filePath("steps.pgf").toStdString();
    host_->texts.push_back("Steps");
    host_->files.push_back(path);
    WhenModalDialogOpens<PgfDiag>([](PgfDiag& dialog) {
      QTest::mouseClick(dialog.SequenceButton(1), Qt::LeftButton);  // the empty place beside "IV"
      QCOMPARE(dialog.FieldEdit(Field::kName)->text(), QString("Steps"));
      Enter(dialog.FieldEdit(Field::kNumberOfSweeps), "3");
      Enter(dialog.FieldEdit(Field::kSweepInterval), "0");
      Enter(dialog.FieldEdit(Field::kSampleInterval), "0.05");
      Enter(dialog.FieldEdit(Field::kRelevantX), "1");
      // At holding for 5 ms, a step to -20 mV growing by 20 mV per sweep for 20 ms, at holding for 5 ms.
      for (int column = 0; column < 3; ++column) Click(dialog, qPrintable(QString("Insert%1").arg(column + 1)));
      Choose(dialog, 0, "VHOLD");
      Enter(dialog.SegmentEdit(0, Row::kDuration), "5");
      Enter(dialog.SegmentEdit(1, Row::kVoltage), "-20");
      Enter(dialog.SegmentEdit(1, Row::kDuration), "20");
      // The step grows by this much from sweep to sweep: -20, 0 and 20 mV for the three sweeps.
      Enter(dialog.SegmentEdit(1, Row::kDeltaV), "20");
      Choose(dialog, 2, "VHOLD");
      Enter(dialog.SegmentEdit(2, Row::kDuration), "5");
      // 5 + 20 + 5 = 30 ms at 0.05 ms per sample makes 600 points.
      QCOMPARE(dialog.findChild<QLineEdit*>("MaxPoints")->text(), QString("600"));
      // Save writes the file, and OK puts the edited list in the application's place; the checks
      // below look at both.
      Click(dialog, "Save");
      Click(dialog, "OK");
    });
    frame_->Commands().Action("Edit", "Stimulation &pulses")->trigger();
    StimulationStore& stimulation = frame_->MainView().Acquisition().Stimulation();
    QCOMPARE(ListCount(stimulation.list.get()), 2);
    QCOMPARE(stimulation.currentIndex, 1);
    QCOMPARE(stimulation.filePath, path);
    QCOMPARE(QString::fromStdString(view_->Core().Sequences().Labels()[1].name), QString("Steps"));
    // The default protocol's 497 bytes, and the new one's 264 + "Steps" + "NIL" + 3 segments of 76.
    QCOMPARE(QFileInfo(QString::fromStdString(path)).size(), qint64(497 + 500));
    QVERIFY(host_->Alerts().empty());

    // Cancelled, an editor's changes are dropped.
    WhenModalDialogOpens<PgfDiag>([](PgfDiag& dialog) {
      Enter(dialog.FieldEdit(Field::kName), "Renamed");
      Click(dialog, "Cancel");
    });
    frame_->Commands().Action("Edit", "Stimulation &pulses")->trigger();
    QCOMPARE(QString::fromStdString(stimulation.list->Next()->name), QString("Steps"));

    // The next start reads the list from the file the profile names.
    Stop();
    Start(profile);
    // Fetched anew: the earlier reference belonged to the application that has been stopped.
    StimulationStore& reloaded = frame_->MainView().Acquisition().Stimulation();
    QCOMPARE(reloaded.filePath, path);
    const int index = FindByName(reloaded.list.get(), "Steps");
    QCOMPARE(index, 1);
    const QrStimulation& steps = *ListItemAt(reloaded.list, index);
    QCOMPARE(steps.NumberOfSegments(), 3);
    QCOMPARE(steps.sampleIntervalMs, 0.05);

    Record(index);
    const QrSeries* recorded = RunningApp::LastUnsavedSeries(*frame_);
    QVERIFY(recorded != nullptr);
    const QrSeries& series = *recorded;
    QCOMPARE(QString::fromStdString(series.stimulation->name), QString("Steps"));
    QCOMPARE(series.SweepCount(), 3);
    for (int k = 0; k < 3; ++k) {
      const Sweep& sweep = *series.SweepAt(k);
      QCOMPARE(sweep.numberOfPoints, 600);
      // The second half of the step, clear of the capacitive transients at its ends: 2 pA per mV.
      double sum = 0.0;
      // Samples 300 to 479 lie at 15 to 24 ms. The step runs from 5 to 25 ms, so its last
      // millisecond is left out as well.
      for (int i = 300; i < 480; ++i) sum += sweep.data[0][i];
      const double meanA = sum / 180.0 * series.ScaleFactor[0];
      // The three sweeps should give -40, 0 and 40 pA. The tolerance of 2 pA equals 1 mV of the
      // leak, far below the 40 pA between sweeps.
      const double expectedA = 2e-12 * (-20.0 + 20.0 * k);
      QVERIFY2(std::fabs(meanA - expectedA) < 2e-12, qPrintable(QString("sweep %1: %2 A").arg(k + 1).arg(meanA)));
    }
    QVERIFY(host_->Alerts().empty());
  }

  // The recording thread reads the list: while it runs, "OK" cannot put the editor's copy in its place.
  void okIsRefusedWhileARecordingRuns() {
    const QString profile = dir_.filePath("running.ini");
    RunningApp::WriteInterfaceKind(profile, 6);
    Start(profile);
    StimulationStore& stimulation = frame_->MainView().Acquisition().Stimulation();
    // The long interval between sweeps keeps the recording running while the editor is opened and
    // OK is tried.
    stimulation.list->sweepIntervalS = 5.0;
    QVERIFY(view_->Core().Commands().StartAtPosition(0));
    QVERIFY(!view_->Core().Commands().Idle());
    bool stayedOpen = false;
    WhenModalDialogOpens<PgfDiag>([&stayedOpen](PgfDiag& dialog) {
      Enter(dialog.FieldEdit(Field::kName), "Renamed");
      Click(dialog, "OK");
      // Read between the two clicks: after OK the dialog must still be there. Cancel then closes
      // it, so that the call that opened it can return.
      stayedOpen = dialog.isVisible();
      Click(dialog, "Cancel");
    });
    view_->Core().Services().OpenStimulationEditor(0);
    QVERIFY(stayedOpen);
    const std::pair<std::string, std::string> refusal{
        "Sorry", "The stimulation list cannot be replaced while an acquisition runs"};
    QVERIFY(std::find(host_->boxes.begin(), host_->boxes.end(), refusal) != host_->boxes.end());
    QCOMPARE(QString::fromStdString(stimulation.list->name), QString("IV"));
    frame_->Commands().Action("Actions", "&Break")->trigger();
    // Breaking off takes effect with a delay, so the test waits for the recording to end before
    // cleanup stops the application.
    QTRY_VERIFY_WITH_TIMEOUT(view_->Core().Commands().Idle(), 10000);
  }

  // Qt Test calls this after a failed test too, so no application is left running for the next
  // one.
  void cleanup() { Stop(); }

 private:
  void Start(const QString& profile) {
    auto host = std::make_unique<EditorHost>(profile);
    // The plain pointer is taken before ownership is moved away, so that the tests can still queue
    // answers and read the message boxes.
    host_ = host.get();
    RunningApp::Start(app_, frame_, view_, std::move(host), JustThisProcess);
  }

  void Stop() { RunningApp::Stop(app_, frame_, view_); }

  // The cell's only current is its leak of 2 pA per mV.
  void Record(int index) {
    // The quiet model comes first, then the leak function is set to V*2, the 2 pA per mV that the
    // expected means are worked out from.
    QVERIFY(ModelText::ApplyModelText(app_->Core().SimulatedCellModel(), QuietModelLines()).success);
    SettingsRecord& settings = app_->Core().Settings().Current();
    settings.modelIncludesRsCmLeak = 1;
    settings.modelLeakFunction = "V*2";
    // The test looks at the series after the recording has ended, so it has to be kept in memory
    // although it was not saved.
    settings.keepLastUnsavedSeries = 1;
    QVERIFY(view_->Core().Commands().StartAbsolute(index));
    QTRY_VERIFY_WITH_TIMEOUT(view_->Core().Commands().Idle(), 20000);
  }

  QTemporaryDir dir_;
  // Not owned here, and set anew by each Start; the host of an earlier start must not be used
  // after Stop.
  EditorHost* host_ = nullptr;
  std::unique_ptr<CQuarbelApp> app_;
  CMainFrame* frame_ = nullptr;
  CQuarbelView* view_ = nullptr;
};

QTEST_MAIN(StimulationEditorTest)
#include "StimulationEditor_test.moc"
