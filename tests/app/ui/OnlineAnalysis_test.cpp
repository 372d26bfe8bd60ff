#include "analysis/OnlineAnalysis.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "QuietModel.h"
#include "analysis/ui/CapacityAnalysisDiag.h"
#include "analysis/ui/OnlineAnalysisDiag.h"
#include "analysis/ui/OnlinePanel.h"
#include "analysis/ui/OnlinePlotWindow.h"
#include "app/shell/FrameAcquisition.h"
#include "app/shell/QuarbelCore.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CQuarbelApp.h"
#include "app/ui/CommandView.h"
#include "app/ui/MainFrameCommands.h"
#include "app/ui/MainFramePanes.h"
#include "app/ui/MainViewPane.h"
#include "app/ui/OnlineAnalysisPane.h"
#include "app/ui/view/CQuarbelView.h"
#include "base/MessageLineStore.h"
#include "base/ui/QuarbelText.h"
#include "model/Model.h"
#include "model/ModelText.h"
#include "settings/SettingsSets.h"
#include "stim/QrStimulation.h"
#include "stim/StimulusFile.h"
#include "ui/ModalDialogs.h"
#include "ui/RecordingQtHost.h"
#include "ui/RunningApp.h"

namespace {

std::vector<std::string> JustThisProcess() { return {"ui_OnlineAnalysis_test"}; }

}  // namespace

// The online analysis in the whole application on the simulated cell: an IV series is analysed sweep by sweep,
// the plot page of the message window shows one point per sweep, the values go to the clipboard, and the
// "Online Analysis" menu's dialogs edit the settings.
class OnlineAnalysisTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(dir_.isValid()); }

  void anIvSeriesIsPlottedPointByPointAndCopied() {
    Start();
    CommandView& messages = frame_->MessageView();
    QCOMPARE(messages.CurrentMode(), CommandView::Mode::Messages);
    frame_->Commands().Action("Online Analysis", "Show/Hide")->trigger();
    QCOMPARE(messages.CurrentMode(), CommandView::Mode::OnlinePlot);
    OnlinePanel* panel = frame_->MainView().Online()->Widget();
    QCOMPARE(messages.PlotPage(), panel);
    QTRY_VERIFY(panel->isVisible());
    OnlinePlotWindow* plot = panel->Plot();
    QTRY_VERIFY(plot->Layout().noData);

    RecordIv();
    // The IV steps to 100, 80, 60, 40 and 20 mV; the leak gives 2 pA per mV.
    QTRY_COMPARE(plot->Layout().points.size(), std::size_t{5});
    const auto& points = plot->Layout().points;
    for (std::size_t i = 1; i < points.size(); ++i) {
      QVERIFY(points[i].x < points[i - 1].x);  // lower voltages to the left
      QVERIFY(points[i].y > points[i - 1].y);  // smaller currents further down
    }
    QCOMPARE(QString::fromStdString(plot->Layout().xAxis.title), QString("Voltage (mV)"));
    const auto lines = app_->Core().Messages().Lines();
    const auto hasLine = [&lines](const std::string& start) {
      return std::any_of(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    };
    QVERIFY(hasLine("sweep: 1/5; 100.mV; 10.ms; mean: 199."));  // 100 mV over 2 MOhm and 500 MOhm
    QVERIFY(hasLine("sweep: 5/5; 20.mV; 10.ms; mean: 39."));

    plot->CopyValuesToClipboard();
    // One line per sweep (the platform's clipboard keeps the lines' ends in its own convention).
    const QStringList copied = QGuiApplication::clipboard()->text().remove('\r').split('\n', Qt::SkipEmptyParts);
    QCOMPARE(copied.size(), 5);
    for (int i = 0; i < copied.size(); ++i) {
      const QStringList columns = copied[i].split('\t');
      QCOMPARE(columns.size(), 2);
      const double mv = 100.0 - 20.0 * i;
      QCOMPARE(columns[0].toDouble(), mv);
      QVERIFY2(std::fabs(columns[1].toDouble() / (2e-12 * mv) - 1.0) < 0.02, qPrintable(copied[i]));
    }

    SaveScreenshotWhenAsked(panel);

    // Toggled back, the messages are all there.
    frame_->Commands().Action("Online Analysis", "Show/Hide")->trigger();
    QCOMPARE(messages.CurrentMode(), CommandView::Mode::Messages);
    QVERIFY(messages.TextBox()->toPlainText().contains("sweep: 5/5; 20.mV"));
    QVERIFY(host_->Alerts().empty());
  }

  void theStripAndTheDialogsChangeTheSettings() {
    Start();
    SettingsRecord& settings = app_->Core().Settings().Current();
    frame_->Commands().Action("Online Analysis", "Show/Hide")->trigger();
    OnlinePanel* panel = frame_->MainView().Online()->Widget();
    QTRY_VERIFY(panel->isVisible());
    panel->findChild<QPushButton*>("+")->click();
    QCOMPARE(settings.plotMultiplier, 2.0);
    QCOMPARE(panel->MultiplierField()->Value(), 2.0);
    panel->findChild<QPushButton*>("^")->click();
    QCOMPARE(settings.plotOffset, 0.1);
    panel->findChild<QPushButton*>("Reset")->click();
    QCOMPARE(settings.plotMultiplier, 1.0);
    QCOMPARE(settings.plotOffset, 0.0);
    panel->YList()->setCurrentIndex(6);
    emit panel->YList()->activated(6);
    QCOMPARE(settings.onlineYValue, 6);
    QuarbelText* xOffset = panel->XOffsetField();
    frame_->activateWindow();
    xOffset->setFocus();
    QTRY_VERIFY(xOffset->hasFocus());
    xOffset->selectAll();
    QTest::keyClicks(xOffset, "2");
    QTest::keyClick(xOffset, Qt::Key_Return);
    QCOMPARE(settings.xSegmentOffset, 2);

    // "&Settings": the "Online Analysis" dialog on a copy; OK writes it back.
    WhenDialogTitled("Online Analysis", [](QDialog& dialog) {
      dialog.findChild<QRadioButton*>("index")->setChecked(true);
      dialog.findChild<QRadioButton*>("Subtract Baseline")->setChecked(true);
      QVERIFY(!dialog.findChild<QRadioButton*>("not impl.")->isEnabled());
      dialog.accept();
    });
    frame_->Commands().Action("Online Analysis", "&Settings")->trigger();
    QCOMPARE(settings.onlineXValue, 2);
    QCOMPARE(settings.onlineIntegralMode, 1);
    QCOMPARE(settings.onlineYValue, 6);  // a choice the dialog has no button for stays
    QCOMPARE(panel->XList()->currentIndex(), 2);

    WhenDialogTitled("Capacity Analysis", [](QDialog& dialog) {
      dialog.findChild<QuarbelText*>("CyclesToSkip")->SetValue(4);
      dialog.reject();
    });
    frame_->Commands().Action("Online Analysis", "Capacity Analysis Settings")->trigger();
    QCOMPARE(settings.cyclesToSkip, 1);  // cancelled
    QVERIFY(host_->Alerts().empty());
  }

  void theSettingsAreRefusedWhileASeriesRecords() {
    Start();
    app_->Core().Settings().Current().modelNumberOfChannels = 1;
    frame_->MainView().Acquisition().Stimulation().list->sweepIntervalS = 5.0;
    QVERIFY(view_->Core().Commands().StartAtPosition(0));
    QVERIFY(!view_->Core().Commands().Idle());
    ModalDialogCanceller canceller;
    frame_->Commands().Action("Online Analysis", "&Settings")->trigger();
    frame_->Commands().Action("Online Analysis", "Capacity Analysis Settings")->trigger();
    QTest::qWait(50);
    QVERIFY(canceller.titles.isEmpty());
    frame_->Commands().Action("Actions", "&Break")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(view_->Core().Commands().Idle(), 10000);
  }

  void cleanup() { RunningApp::Stop(app_, frame_, view_); }

 private:
  void Start() {
    const QString path = dir_.filePath("online.ini");
    RunningApp::WriteInterfaceKind(path, 6);
    auto host = std::make_unique<RecordingQtHost>(path);
    host_ = host.get();
    RunningApp::Start(app_, frame_, view_, std::move(host), JustThisProcess);
    if (view_ == nullptr) return;
    QVERIFY(ModelText::ApplyModelText(app_->Core().SimulatedCellModel(), QuietModelLines()).success);
    SettingsRecord& settings = app_->Core().Settings().Current();
    settings.modelIncludesRsCmLeak = 1;
    settings.modelLeakFunction = "V*2";  // the cell's only current: 2 pA per mV
    // Traces of +-250 pA fill their window, and so do Mean, Min and Max the plot.
    settings.displayGain[0] = 40.0;
    // The message pane large enough to see the plot.
    QSplitter* right = frame_->Panes().RightColumn();
    right->setSizes({right->height() / 2, right->height() / 2});
  }

  void RecordIv() {
    QrStimulation* iv = frame_->MainView().Acquisition().Stimulation().list.get();
    QCOMPARE(QString::fromStdString(iv->name), QString("IV"));
    iv->sweepIntervalS = 0.0;
    QVERIFY(view_->Core().Commands().StartAtPosition(0));
    QTRY_VERIFY_WITH_TIMEOUT(view_->Core().Commands().Idle(), 20000);
  }

  // Under a real display (QUARBEL_ONLINE_SCREENSHOT names the file) the page is saved as the user sees it.
  static void SaveScreenshotWhenAsked(QWidget* page) {
    const QString path = qEnvironmentVariable("QUARBEL_ONLINE_SCREENSHOT");
    if (!path.isEmpty()) page->window()->grab().save(path);
  }

  QTemporaryDir dir_;
  RecordingQtHost* host_ = nullptr;
  std::unique_ptr<CQuarbelApp> app_;
  CMainFrame* frame_ = nullptr;
  CQuarbelView* view_ = nullptr;
};

QTEST_MAIN(OnlineAnalysisTest)
#include "OnlineAnalysis_test.moc"
