/*
 * Runs the complete application against a temporary profile and checks the front panel's numbers
 * during a seal test, once offline and once on the simulated cell. Start writes the profile,
 * builds the application and fills the shared pointers; RunSealTest and StopSealTest then trigger
 * the same menu action. After the seal test has stopped, RecordSeriesAndCompareItsHeader records
 * one sweep and compares its header with the panel values copied beforehand. Readings arrive while
 * the event loop runs, so most first checks of a value poll for it.
 */
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "QuietModel.h"
#include "acq/AcquisitionState.h"
#include "analysis/FrontPanelCore.h"
#include "analysis/ui/Params.h"
#include "analysis/ui/RSealWnd.h"
#include "app/shell/FrameAcquisition.h"
#include "app/shell/QuarbelCore.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CQuarbelApp.h"
#include "app/ui/FrontPanelPane.h"
#include "app/ui/MainFrameCommands.h"
#include "app/ui/MainFramePanes.h"
#include "app/ui/MainViewPane.h"
#include "app/ui/view/CQuarbelView.h"
#include "base/ui/QuarbelText.h"
#include "data/DataFile.h"
#include "data/QrSeries.h"
#include "data/Sweep.h"
#include "data/ui/CQuarbelDoc.h"
#include "model/Model.h"
#include "model/ModelText.h"
#include "settings/SettingsSets.h"
#include "stim/QrStimulation.h"
#include "stim/StimulusFile.h"
#include "ui/RecordingQtHost.h"
#include "ui/RunningApp.h"

namespace {

// Gives the application a fixed process list with one entry, so its check for other instances does
// not depend on what else the machine is running.
std::vector<std::string> JustThisProcess() { return {"ui_FrontPanel_test"}; }

// The number is in base units (ohm, ampere, farad), whatever prefix the text shows: 100 MOhm reads
// as 1e8.
double ShownValue(QuarbelText* field) { return field->Value(); }

}  // namespace

// The front panel in the whole application, on the real clock: the Seal Test command runs the pulsed seal test,
// the panel shows its readings, and a series recorded afterwards carries them in its header.
class FrontPanelTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before each test function and skips the function if the check fails.
  void init() { QVERIFY(dir_.isValid()); }

  void sealTestOnTheOfflineInterface() {
    Start("offline.ini", 0);
    // At -50 mV, the expected current of about -500 pA and the resistance of about 100 MOhm below
    // agree with each other.
    view_->Core().Commands().SetHolding(-50.0);
    Params* params = panel_->Widget();
    QCOMPARE(frame_->Panes().PaneWidget(MainFramePanes::FrontPanel), params);

    RunSealTest();
    FrontPanelCore& core = panel_->Core();
    // Waits only for a first reading; the next check polls until the value is within 1 % of 20 mV
    // / (654 x 0.305 pA), about 100.2 MOhm.
    QTRY_VERIFY_WITH_TIMEOUT(ShownValue(params->ResistanceField()) > 0.0, 5000);
    // The stimulus recorded: 20 mV over 2 x 327 counts of 1 pA / 3.2768 at the default gain.
    const double resistance = 20.0 / (327 + 327) / (10.0 / 32768 / 1e9) / 1000.0;
    QTRY_VERIFY(std::fabs(ShownValue(params->ResistanceField()) / resistance - 1.0) < 0.01);
    QVERIFY(params->ResistanceField()->text().contains("MOhm"));
    // -1638 counts of 0.305 pA are about -499.9 pA; the tolerance of 1 pA is roughly three counts.
    QVERIFY(std::fabs(ShownValue(params->CurrentField()) - (-1638 * 10.0 / 32768 / 1e9)) < 1e-12);
    QVERIFY(params->CurrentField()->text().endsWith("A"));
    QCOMPARE(ShownValue(params->RsField()), 0.0);  // no transient offline
    QCOMPARE(ShownValue(params->CmField()), 0.0);
    QVERIFY(params->SealTestButton()->isChecked());

    // Typing into a field while the values keep coming is not overwritten; Return applies it.
    app_->Core().Settings().Current().channelDescriptors[0].sourceKind = ChannelDescriptor::kSourceValue;
    QuarbelText* gain = params->GainField();
    frame_->activateWindow();
    gain->setFocus();
    // Focus arrives through the event loop, and the typed keys must not be sent before the field
    // has it.
    QTRY_VERIFY(gain->hasFocus());
    gain->selectAll();
    QTest::keyClicks(gain, "2e9");
    // Leaves the running seal test time to deliver further readings, which would replace the typed
    // text if the panel refreshed a field being edited.
    QTest::qWait(300);
    QCOMPARE(gain->text(), QString("2e9"));
    QTest::keyClick(gain, Qt::Key_Return);
    QCOMPARE(core.Values().gains[0], 2e9);
    QCOMPARE(ShownValue(gain), 2e9);

    StopSealTest();
    QVERIFY(!params->SealTestButton()->isChecked());
    // The gain is now 2e9, so the header must hold a scale factor of 10 / 32768 / 2e9, about
    // 1.53e-13, half of that at the default gain.
    RecordSeriesAndCompareItsHeader();
    QVERIFY(host_->Alerts().empty());
  }

  void sealTestOnTheSimulatedCellShowsRsAndCm() {
    Start("simulated.ini", 6);
    QVERIFY(ModelText::ApplyModelText(app_->Core().SimulatedCellModel(), QuietModelLines()).success);
    SettingsRecord& settings = app_->Core().Settings().Current();
    settings.modelIncludesRsCmLeak = 1;
    settings.modelRsMOhm = 10.0;
    // With 10 MOhm in series, 100 pF gives a time constant of 1 ms, which is 200 samples at the 5
    // us set below.
    settings.modelCmPf = 100.0;
    settings.testPulseSingle = 1;
    settings.testPulseSampleTimeUs = 5;
    settings.testPulseDurationMs = 80.0;
    settings.calcRsCmContinuously = 1;
    settings.rsCmMethod = 1;
    settings.bandwidth.defaultValue = 1e5;
    settings.largeSealWindow = 1;

    Params* params = panel_->Widget();
    RunSealTest();
    QTRY_VERIFY_WITH_TIMEOUT(ShownValue(params->CmField()) != 0.0, 20000);
    // Polls until Rs is within 2 %, between 9.8 and 10.2 MOhm; Cm is then checked once, without
    // further waiting.
    QTRY_VERIFY(std::fabs(ShownValue(params->RsField()) / 10e6 - 1.0) < 0.02);
    QVERIFY(std::fabs(ShownValue(params->CmField()) / 100e-12 - 1.0) < 0.02);
    QVERIFY(params->CmField()->text().contains("pF"));
    QVERIFY(params->RsField()->text().contains("MOhm"));
    QVERIFY(ShownValue(params->ResistanceField()) > 1e9);  // a cell without a leak
    QCOMPARE(ShownValue(params->CurrentField()), 0.0);     // at holding: no current
    QVERIFY(params->SealWindow() != nullptr);
    QTRY_VERIFY(params->SealWindow()->isVisible());
    QCOMPARE(params->SealWindow()->windowTitle(), QString("Seal"));
    // Both fields are read without a return to the event loop in between, so they are compared at
    // the same moment of the running test.
    QCOMPARE(ShownValue(params->SealWindow()->Field()), ShownValue(params->ResistanceField()));

    StopSealTest();
    RecordSeriesAndCompareItsHeader();
    // Rs and Cm are stored with the sweep, not compared in the series header; the seal test is
    // over, so the panel still holds the values it had at the start of the recording.
    const Sweep& sweep = *LastSeries().SweepAt(0);
    QCOMPARE(sweep.rsOhm, panel_->Core().Values().rsOhm);
    QCOMPARE(sweep.cmF, panel_->Core().Values().cmF);
    QVERIFY(host_->Alerts().empty());
  }

  // Runs after each test function, failed ones included. Clearing panel_ matters because Start
  // sets it only when there is a frame; a leftover pointer would let its final check pass.
  void cleanup() {
    RunningApp::Stop(app_, frame_, view_);
    panel_ = nullptr;
  }

 private:
  // The profile must be written before the host is built on it. The host moves into the
  // application, and host_ keeps a plain pointer for reading the alerts.
  void Start(const QString& profile, int interfaceKind) {
    const QString path = dir_.filePath(profile);
    RunningApp::WriteInterfaceKind(path, interfaceKind);
    auto host = std::make_unique<RecordingQtHost>(path);
    host_ = host.get();
    RunningApp::Start(app_, frame_, view_, std::move(host), JustThisProcess);
    if (frame_ != nullptr) panel_ = frame_->MainView().FrontPanel();
    QVERIFY(panel_ != nullptr);
  }

  void RunSealTest() {
    QAction* sealTest = frame_->Commands().Action("Actions", "Seal &Test");
    QVERIFY(sealTest->isEnabled());
    sealTest->trigger();
    QVERIFY(view_->Core().Commands().SealTestRunning());
    QVERIFY(view_->Core().State().runningLamp);
  }

  // The menu action is a toggle, so this must follow RunSealTest; the commands become idle only
  // some time after the trigger.
  void StopSealTest() {
    frame_->Commands().Action("Actions", "Seal &Test")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(view_->Core().Commands().Idle(), 5000);
  }

  // A one-sweep series kept as the last unsaved one: its header holds what the panel showed at its start.
  void RecordSeriesAndCompareItsHeader() {
    app_->Core().Settings().Current().keepLastUnsavedSeries = 1;
    frame_->MainView().Acquisition().Stimulation().list->numberOfSweeps = 1;
    // A copy taken before the start, as the header is to be compared with the values of that
    // moment.
    const FrontPanelValues shown = panel_->Core().Values();
    QVERIFY(view_->Core().Commands().StartAtPosition(0));
    QTRY_VERIFY_WITH_TIMEOUT(view_->Core().Commands().Idle(), 10000);
    const QrSeries& series = LastSeries();
    QCOMPARE(series.resistanceReadingOhm, shown.resistanceOhm);
    QCOMPARE(series.voltageReading, shown.voltageReading);
    QCOMPARE(series.bandwidthHz, shown.bandwidthHz);
    QCOMPARE(series.ScaleFactor[0], 10.0 / 32768 / shown.gains[0]);
  }

  const QrSeries& LastSeries() { return *RunningApp::LastUnsavedSeries(*frame_); }

  QTemporaryDir dir_;
  RecordingQtHost* host_ = nullptr;
  std::unique_ptr<CQuarbelApp> app_;
  CMainFrame* frame_ = nullptr;
  CQuarbelView* view_ = nullptr;
  FrontPanelPane* panel_ = nullptr;
};

QTEST_MAIN(FrontPanelTest)
#include "FrontPanel_test.moc"
