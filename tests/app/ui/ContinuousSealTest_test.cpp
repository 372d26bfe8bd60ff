// The application on the simulated NI-DAQmx board: the interface opens, and with continuous seal test on the
// Seal Test command plays the train until pressed again, its pulses measured by the front panel.
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

#include "acq/AcquisitionState.h"
#include "analysis/FrontPanelCore.h"
#include "app/shell/FrameAcquisition.h"
#include "app/shell/QuarbelCore.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CQuarbelApp.h"
#include "app/ui/FrontPanelPane.h"
#include "app/ui/MainFrameCommands.h"
#include "app/ui/MainFramePanes.h"
#include "app/ui/MainViewPane.h"
#include "app/ui/view/CQuarbelView.h"
#include "settings/SettingsSets.h"
#include "ui/RecordingQtHost.h"

namespace {

std::vector<std::string> JustThisProcess() { return {"ui_ContinuousSealTest_test"}; }

}  // namespace

class ContinuousSealTestTest : public QObject {
  Q_OBJECT

 private slots:
  void theSealTestCommandPlaysTheTrainOnTheBoard() {
    const QString path = dir_.filePath("profile.ini");
    {
      // QSettings writes its values out when it is destroyed at the end of this block, before the
      // host is given the same path.
      QSettings profile(path, QSettings::IniFormat);
      profile.setValue("InterfaceSection/InterfaceItem", "4");
      profile.setValue("InterfaceSection/NidaqmxLibrary", QUARBEL_SIM_NIDAQMX);
    }
    auto owned = std::make_unique<RecordingQtHost>(path);
    // The reference is taken before the host moves into the application, and it is valid only as
    // long as the application lives.
    RecordingQtHost& host = *owned;
    std::unique_ptr<CQuarbelApp> app;
    CMainFrame* frame = nullptr;
    {
      ModalDialogCanceller canceller;  // the data-file question: storing goes off
      // The application and frame are declared outside the block because they are needed after the
      // canceller, which only covers the start, has gone.
      app = std::make_unique<CQuarbelApp>(std::move(owned), JustThisProcess);
      QVERIFY(app->Start({"quarbel"}));
      frame = app->MainFrame();
      QVERIFY(QTest::qWaitForWindowExposed(frame));
      QTRY_VERIFY(frame->MainView().View()->FirstDrawingDone());
    }
    AcquisitionCommands& commands = frame->MainView().View()->Core().Commands();
    FrontPanelCore& panel = frame->MainView().FrontPanel()->Core();
    // The device name shows that the simulated board was really opened.
    QCOMPARE(frame->MainView().Acquisition().DeviceName(), std::string("PCI-6251"));

    SettingsRecord& settings = app->Core().Settings().Current();
    settings.continuousSealTest = 1;
    settings.extraSealTestTimeS = 0.0;
    settings.testPulseDurationMs = 20.0;
    settings.channelDescriptors[0].sourceKind = ChannelDescriptor::kSourceValue;
    // 10 mV per pA is 0.01 V / 1e-12 A = 1e10 V/A. The panel below gets the same gain, because its
    // resistance depends on converting the measured voltage to current.
    settings.channelDescriptors[0].value = 1e10;  // the simulated cell's 10 mV/pA
    panel.SetGain(1e10);
    frame->Commands().Action("Actions", "Seal &Test")->trigger();
    QVERIFY(commands.SealTestRunning());
    // The command reports running at once, while the acquisition state may follow later and is
    // polled.
    QTRY_VERIFY(frame->MainView().Acquisition().State().ContinuousSealTestRunning());
    // Both resistances of the cell in series.
    QTRY_VERIFY_WITH_TIMEOUT(std::fabs(std::fabs(panel.Values().resistanceOhm) - 500e6) < 10e6, 5000);
    // The same menu entry stops the train. Stopping takes a while, so the test waits for Idle
    // before checking the state.
    frame->Commands().Action("Actions", "Seal &Test")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(commands.Idle(), 5000);
    QVERIFY(!frame->MainView().Acquisition().State().ContinuousSealTestRunning());
    // The alerts have to be read before app.reset(), which destroys the host along with the
    // application.
    QVERIFY(host.Alerts().empty());
    frame->close();
    app.reset();
  }

 private:
  QTemporaryDir dir_;
};

QTEST_MAIN(ContinuousSealTestTest)
#include "ContinuousSealTest_test.moc"
