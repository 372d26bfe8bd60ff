#include "app/ui/MainViewPane.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>

#include "acq/AcquisitionState.h"
#include "acq/PulsedSeriesControl.h"
#include "app/shell/FrameAcquisition.h"
#include "app/shell/QuarbelCore.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CQuarbelApp.h"
#include "app/ui/MainFramePanes.h"
#include "app/ui/view/CQuarbelView.h"
#include "app/ui/view/FigureCommands.h"
#include "app/ui/view/TraceWindow.h"
#include "app/ui/view/ViewControlPanel.h"
#include "ui/RecordingQtHost.h"
#include "ui/SvgContents.h"

namespace {

std::vector<std::string> JustThisProcess() { return {"ui_MainViewPane_test"}; }

}  // namespace

// The main view inside the whole application, on the offline interface and the real clock.
class MainViewPaneTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(dir_.isValid()); }

  void seriesRunsInTheApplicationAndClosingBreaksIt() {
    ModalDialogCanceller canceller;  // the data-file question: storing goes off
    QSettings(dir_.filePath("app.ini"), QSettings::IniFormat).setValue("InterfaceSection/InterfaceItem", "0");
    auto host = std::make_unique<RecordingQtHost>(dir_.filePath("app.ini"));
    RecordingQtHost* recording = host.get();
    CQuarbelApp app(std::move(host), JustThisProcess);
    QVERIFY(app.Start({"quarbel"}));
    CMainFrame* frame = app.MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    CQuarbelView* view = frame->MainView().View();
    QVERIFY(view != nullptr);
    QTRY_VERIFY(view->FirstDrawingDone());
    QTRY_COMPARE(app.Core().Settings().Current().storeOnFile, 0);
    QCOMPARE(frame->Panes().PaneWidget(MainFramePanes::MainView), view);

    // The status line under the window says what runs.
    QTRY_VERIFY(frame->StatusText().startsWith("offline | idle | "));

    // The default protocol "IV", with fifty sweeps 0.2 s apart: ten seconds unless it is broken.
    frame->MainView().Acquisition().Stimulation().list->numberOfSweeps = 50;
    QVERIFY(view->Core().Commands().StartAtPosition(0));
    QTRY_VERIFY_WITH_TIMEOUT(view->Core().Display().Window(0).ScalingValid(), 5000);
    const auto started = [&app] {
      for (const std::string& line : app.Core().Messages().Lines())
        if (line == "Starting series: IV   NOT STORED!") return true;
      return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(started(), 5000);
    QTRY_VERIFY(frame->StatusText().contains(QRegularExpression("^offline \\| IV: sweep [0-9]+ of 50 \\| ")));
    QVERIFY(!view->Core().Commands().Idle());
    view->Core().Commands().Stop();  // pressed: the break releases it
    QVERIFY(view->Core().State().stopPressed);
    QElapsedTimer closing;
    closing.start();
    frame->close();
    QTRY_VERIFY_WITH_TIMEOUT(view->Core().Commands().Idle(), 5000);
    QVERIFY(closing.elapsed() < 3000);
    QVERIFY(!frame->isVisible());
    QVERIFY(recording->Alerts().empty());
    // Closing breaks the series as the Break command does: its line, the Stop and Break buttons released.
    const auto& lines = app.Core().Messages().Lines();
    QCOMPARE(std::count(lines.begin(), lines.end(), std::string("Break")), 1);
    QVERIFY(!view->Core().State().stopPressed);
    QVERIFY(!frame->MainView().Acquisition().State().AnySealTestRunning());
  }

  // Printed or saved right after a series, the figure shows the sweep the view shows, with its time scale.
  void aFigureAfterASeriesShowsWhatTheViewShows() {
    ModalDialogCanceller canceller;  // the data-file question: storing goes off
    QSettings(dir_.filePath("app.ini"), QSettings::IniFormat).setValue("InterfaceSection/InterfaceItem", "0");
    CQuarbelApp app(std::make_unique<RecordingQtHost>(dir_.filePath("app.ini")), JustThisProcess);
    QVERIFY(app.Start({"quarbel"}));
    CMainFrame* frame = app.MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    CQuarbelView* view = frame->MainView().View();
    QTRY_VERIFY(view->FirstDrawingDone());
    frame->MainView().Acquisition().Stimulation().list->numberOfSweeps = 2;
    QVERIFY(view->Core().Commands().StartAtPosition(0));
    QTRY_VERIFY_WITH_TIMEOUT(!view->Core().Commands().Idle(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(view->Core().Commands().Idle(), 10000);

    const auto* figures = view->findChild<FigureCommands*>();
    QVERIFY(figures != nullptr);
    const QString path = dir_.filePath("after-series.svg");
    QCOMPARE(figures->SaveFigure(path, 96), QString());
    const SvgContents svg = SvgContents::Read(path);
    QVERIFY2(svg.error.isEmpty(), qPrintable(svg.error));
    const QString texts = svg.texts.join(QStringLiteral(" | "));
    QVERIFY2(svg.paths >= 1, qPrintable(texts));
    // The default protocol's sweep is 30 ms long: its time bar is in ms, as on the screen.
    QVERIFY2(svg.texts.filter(QRegularExpression(QStringLiteral("^[0-9.]+ ms$"))).size() == 1, qPrintable(texts));
    frame->close();
  }

 private:
  QTemporaryDir dir_;
};

QTEST_MAIN(MainViewPaneTest)
#include "MainViewPane_test.moc"
