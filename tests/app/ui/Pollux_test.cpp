/*
 * Drives the motor controller over a pseudo-terminal and compares the bytes arriving at the far
 * end with the position the controller keeps. Most tests go through SerialRig, which joins a fake
 * host, the control and a Qt serial line; the last one starts the whole application and follows
 * the position into a recorded series. The port name travels through the profile, so it has to be
 * written before Reinitialise or StartUp. The set-up bytes come first on the line and must be read
 * off before the bytes of a move can be compared.
 */
#include <QAction>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

#include "FakeHost.h"
#include "app/control/CommandControl.h"
#include "app/control/PolluxControl.h"
#include "app/control/PolluxCore.h"
#include "app/shell/FrameAcquisition.h"
#include "app/shell/QuarbelCore.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CQuarbelApp.h"
#include "app/ui/CommandPane.h"
#include "app/ui/MainFrameCommands.h"
#include "app/ui/MainViewPane.h"
#include "app/ui/PolluxPane.h"
#include "app/ui/PolluxWnd.h"
#include "app/ui/view/CQuarbelView.h"
#include "base/ui/QtSerialLine.h"
#include "base/ui/QuarbelText.h"
#include "data/DataFile.h"
#include "data/QrSeries.h"
#include "data/ui/CQuarbelDoc.h"
#include "settings/SettingsSets.h"
#include "stim/QrStimulation.h"
#include "ui/PseudoTerminal.h"
#include "ui/RecordingQtHost.h"

namespace {

// What a successful initialisation sends ahead of any move. Tests read exactly this many bytes so
// that the next read begins at the first move command.
const std::string kSetUp = "0.4 1 snv 10.0 1 sna ";

std::vector<std::string> JustThisProcess() { return {"ui_Pollux_test"}; }

// The controller as the application makes it, on Qt's serial port, with the port of the profile.
struct SerialRig {
  // The body runs after control has been constructed, so the port takes effect because it is
  // looked up later, at Reinitialise or StartUp.
  explicit SerialRig(const std::string& port) {
    host.WriteProfileString(PolluxControl::kProfileSection, PolluxControl::kPortEntry, port);
  }
  // Dereferences the pointer unchecked: call it after Reinitialise or StartUp, which create the
  // controller. A failed Reinitialise still leaves one behind, and its LastError can be read.
  PolluxCore& Controller() { return *control.Controller(); }

  // Declared before control, which is built on it and so must be constructed after it and
  // destroyed before it.
  FakeHost host;
  PolluxControl control{host, [] { return std::make_unique<QtSerialLine>(); }};
};

}  // namespace

// The motor controller on a pseudo-terminal in place of the serial device: the bytes the device receives for every
// command, the device going away, ports that are missing or busy, the tool window and the application's wiring.
class PolluxTest : public QObject {
  Q_OBJECT

 private slots:
  void initialisationAndMovesWriteExactlyTheirCommands() {
    PseudoTerminal device;
    QVERIFY(device.Valid());
    SerialRig rig(device.Name());
    QVERIFY(rig.control.Reinitialise());
    QCOMPARE(device.Read(kSetUp.size()), kSetUp);

    PolluxCore& pollux = rig.Controller();
    // One command, the exact bytes it must send and the position it must leave behind.
    struct Step {
      std::function<bool()> command;
      std::string bytes;
      double position;
    };
    // The steps build on each other, so their order matters. Every move is sent as a relative
    // distance divided by 1000: MoveAbsolute(0.0) from 10 sends -0.01, and GoHome from -2500 sends
    // 2.5. A zero distance is still sent, while SetHome sends nothing and just makes the current
    // place 0.
    const Step steps[] = {
        {[&] { return pollux.MoveRelative(10.0); }, "0.01 1 nr ", 10.0},
        {[&] { return pollux.MoveAbsolute(0.0); }, "-0.01 1 nr ", 0.0},
        {[&] { return pollux.MoveRelative(0.0); }, "0. 1 nr ", 0.0},
        {[&] { return pollux.MoveAbsolute(-2500.0); }, "-2.5 1 nr ", -2500.0},
        {[&] { return pollux.GoHome(); }, "2.5 1 nr ", 0.0},
        {[&] { return pollux.MoveRelative(125.0); }, "0.125 1 nr ", 125.0},
        {[&] { return pollux.SetHome(); }, "", 0.0},
        {[&] { return pollux.GoHome(); }, "0. 1 nr ", 0.0},
    };
    for (const Step& step : steps) {
      QVERIFY(step.command());
      // A surplus byte from one step would shift the next step's read and fail there.
      QCOMPARE(device.Read(step.bytes.size(), 0), step.bytes);
      QCOMPARE(pollux.Position(), step.position);
    }
    QVERIFY(rig.host.Lines().empty());
  }

  void whatTheDeviceSendsIsIgnored() {
    PseudoTerminal device;
    SerialRig rig(device.Name());
    QVERIFY(rig.control.Reinitialise());
    device.Read(kSetUp.size());
    // Noise followed by text that resembles a command and an error; neither may disturb the moves
    // or the position count.
    QVERIFY(device.Write(std::string(1000, '\x7f') + "\r\n?? 1 nr error\r\n"));
    QVERIFY(rig.Controller().MoveRelative(-1.0));
    QCOMPARE(device.Read(12), std::string("-0.001 1 nr "));
    QVERIFY(rig.Controller().MoveRelative(1.0));
    QCOMPARE(device.Read(11), std::string("0.001 1 nr "));
    QCOMPARE(rig.Controller().Position(), 0.0);
  }

  void aDeviceThatGoesAwayLeavesThePositionUnknown_data() {
    // The column's value is not read; the row's name selects the branch in the test.
    QTest::addColumn<bool>("unused");
    QTest::newRow("noticed on writing") << true;
    QTest::newRow("noticed while idle") << true;
  }
  void aDeviceThatGoesAwayLeavesThePositionUnknown() {
    auto device = std::make_unique<PseudoTerminal>();
    SerialRig rig(device->Name());
    QVERIFY(rig.control.Reinitialise());
    PolluxCore& pollux = rig.Controller();
    QVERIFY(pollux.MoveRelative(300.0));
    device->CloseFarEnd();
    // Lets Qt handle the closed line before the next write. In the other row the write itself is
    // the first to meet it.
    if (QTest::currentDataTag() == QByteArray("noticed while idle")) QCoreApplication::processEvents();

    QVERIFY(!pollux.MoveRelative(50.0));
    QCOMPARE(pollux.LastError(), std::string("error writing to output buffer "));
    QVERIFY(!pollux.PositionKnown());
    QVERIFY(std::isnan(rig.control.MotorPosition()));
    QVERIFY(!pollux.Initialised());
    // The loss is reported once, whichever way it was noticed.
    QCOMPARE(rig.host.Lines().size(), std::size_t{1});
    QVERIFY(rig.host.Lines()[0].rfind("Pollux on " + device->Name() + ": ", 0) == 0);
    // The controller is no longer initialised, so this move is refused up front with a different
    // error from the failed write.
    QVERIFY(!pollux.MoveRelative(50.0));
    QCOMPARE(pollux.LastError(), std::string("Not init in Move Rel"));

    // The device is back (on another port): reinitialised, the position is unknown until it is taken as home.
    device = std::make_unique<PseudoTerminal>();
    // Reinitialise takes the port from the profile, so the new name has to be stored first.
    rig.host.WriteProfileString(PolluxControl::kProfileSection, PolluxControl::kPortEntry, device->Name());
    QVERIFY(rig.control.Reinitialise());
    QCOMPARE(device->Read(kSetUp.size()), kSetUp);
    // Without a known position there is no distance to compute. SetHome makes the current place 0,
    // after which MoveAbsolute(20.0) can send 0.02.
    QVERIFY(!pollux.GoHome());
    QVERIFY(pollux.SetHome());
    QVERIFY(pollux.MoveAbsolute(20.0));
    QCOMPARE(device->Read(10), std::string("0.02 1 nr "));
    QCOMPARE(rig.control.MotorPosition(), 20.0f);
  }

  void missingAndBusyPortsAreRefusedWithTheirReason() {
    PseudoTerminal device;
    QtSerialLine holder;
    // Keeps the port open for the whole loop, which is what makes the second case busy.
    QCOMPARE(holder.Open(device.Name()), SerialLine::OpenResult::kOpened);
    struct Case {
      std::string port;
      std::string error;
    };
    const Case cases[] = {
        {"/dev/ttyNoSuchPollux", "serial port does not exist"},
        {device.Name(), " some other error occured. Inform user."},  // busy: opened above
        {"/dev/null", " some other error occured. Inform user."},    // no serial port
    };
    for (const Case& c : cases) {
      SerialRig rig(c.port);
      QVERIFY(!rig.control.Reinitialise());
      QCOMPARE(rig.Controller().LastError(), c.error);
      QVERIFY(!rig.Controller().MoveRelative(1.0));
      const auto lines = rig.host.Lines();
      // A general line comes first, then one that names the port and carries the reason.
      QCOMPARE(lines.size(), std::size_t{2});
      QCOMPARE(lines[0], std::string("Could not initialze Pollux."));
      QVERIFY2(lines[1].find(c.port + ": ") != std::string::npos, lines[1].c_str());
    }
    // The refused attempts must not have written anything to the port that holder has open.
    QCOMPARE(device.Read(), std::string());
  }

  void theToolWindowMovesByTheStep() {
    PseudoTerminal device;
    SerialRig rig(device.Name());
    QWidget owner;
    PolluxWnd* window = nullptr;
    // The hooks must be set before StartUp, which calls them: the first creates the window when
    // there is a controller, the second shows or hides it. Closing the window reports back through
    // WindowClosed.
    rig.control.SetWindowHooks({[&](PolluxCore& controller) {
                                  window = new PolluxWnd(controller, &owner, [&] { rig.control.WindowClosed(); });
                                },
                                [&](bool visible) { window->setVisible(visible); }});
    rig.control.StartUp(true);
    QVERIFY(window != nullptr);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QString("Pollux"));
    // At left 50, top 50, 145 x 165 pixels, or larger where the platform's fonts need more.
    QCOMPARE(window->geometry().topLeft(), QPoint(50, 50));
    QVERIFY(window->width() >= 145 && window->height() >= 165);
    device.Read(kSetUp.size());

    // The step buttons change the step by 50: up from 100 gives 150, and two clicks down give 50.
    // Forward by 150 and back by 50 therefore leave the position at 100.
    QCOMPARE(window->StepField()->text(), QString("100."));
    QTest::mouseClick(window->StepUpButton(), Qt::LeftButton);
    QCOMPARE(window->StepField()->Value(), 150.0);
    QTest::mouseClick(window->ForwardButton(), Qt::LeftButton);
    QCOMPARE(device.Read(10), std::string("0.15 1 nr "));
    QCOMPARE(window->PositionField()->text(), QString("150."));
    QTest::mouseClick(window->StepDownButton(), Qt::LeftButton);
    QTest::mouseClick(window->StepDownButton(), Qt::LeftButton);
    QTest::mouseClick(window->BackButton(), Qt::LeftButton);
    QCOMPARE(device.Read(11), std::string("-0.05 1 nr "));
    QCOMPARE(window->PositionField()->text(), QString("100."));
    QTest::mouseClick(window->SetHomeButton(), Qt::LeftButton);
    QCOMPARE(window->PositionField()->text(), QString("0."));
    QTest::mouseClick(window->GoHomeButton(), Qt::LeftButton);
    QCOMPARE(device.Read(8), std::string("0. 1 nr "));
    // Moved on the controller directly, so the window has to follow changes it did not start
    // itself.
    QVERIFY(rig.Controller().MoveRelative(12500.0));  // beyond the box's range: shown, not clamped
    QCOMPARE(window->PositionField()->text(), QString("12500."));
    QCOMPARE(device.Read(10), std::string("12.5 1 nr "));

    device.CloseFarEnd();
    QTest::mouseClick(window->ForwardButton(), Qt::LeftButton);
    QCOMPARE(window->PositionField()->text(), QString("unknown"));

    window->close();
    QVERIFY(!window->isVisible());
    QVERIFY(!rig.control.WindowVisible());
    // Shows the window again because closing it also cleared the control's own visible state;
    // otherwise this toggle would hide it.
    rig.control.ToggleWindow();
    QVERIFY(window->isVisible());
    // Deleting a child removes it from its parent, so owner does not delete it a second time.
    delete window;
  }

  // The View entries in the main window, a command string moving the axis and the series recorded after it.
  void theApplicationStoresThePositionWithASeries() {
    PseudoTerminal device;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString profile = dir.filePath("pollux.ini");
    QSettings settings(profile, QSettings::IniFormat);
    settings.setValue("InterfaceSection/InterfaceItem", "0");
    settings.setValue("PolluxSection/SerialPort", QString::fromStdString(device.Name()));
    // The settings object lives until the end of the test, so its destructor would write the
    // values too late for the application's start.
    settings.sync();
    ModalDialogCanceller canceller;  // the data-file question: storing goes off
    auto host = std::make_unique<RecordingQtHost>(profile);
    RecordingQtHost& boxes = *host;
    auto app = std::make_unique<CQuarbelApp>(std::move(host), JustThisProcess);
    QVERIFY(app->Start({"quarbel"}));
    CMainFrame* frame = app->MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    CQuarbelView* view = frame->MainView().View();
    QTRY_VERIFY(view->FirstDrawingDone());
    PolluxControl& pollux = frame->MainView().Pollux()->Control();
    QVERIFY(pollux.Controller() == nullptr);  // the settings' "Use pollux controller" is off

    QAction* toggle = frame->Commands().Action("View", "Show/Hide Pollux controller");
    QAction* reinitialise = frame->Commands().Action("View", "Reinitialize Pollux");
    QVERIFY(toggle->isEnabled() && reinitialise->isEnabled());
    // Creates the controller and shows its window although the setting is off.
    reinitialise->trigger();
    QCOMPARE(device.Read(kSetUp.size()), kSetUp);
    PolluxWnd* window = frame->MainView().Pollux()->Window();
    QVERIFY(window != nullptr && window->isVisible());
    toggle->trigger();
    QVERIFY(!window->isVisible());

    CommandControl& commands = frame->MainView().Commands()->Control();
    QVERIFY(commands.Processor().Run("POLLUX_MOVE_REL 30; POLLUX_MOVE_ABS 45.5"));
    // From 0 the first command moves 30 and sends 0.03; the second goes on to 45.5, a distance of
    // 15.5, and sends 0.0155. Together that is 10 + 12 = 22 bytes.
    QCOMPARE(device.Read(22), std::string("0.03 1 nr 0.0155 1 nr "));

    // Storing is off here, so the series has to be kept in the unsaved slot to be inspected below.
    app->Core().Settings().Current().keepLastUnsavedSeries = 1;
    frame->MainView().Acquisition().Stimulation().list->numberOfSweeps = 1;
    QVERIFY(view->Core().Commands().StartAtPosition(0));
    QTRY_VERIFY_WITH_TIMEOUT(view->Core().Commands().Idle(), 10000);
    std::unique_ptr<DataFile>& unsaved = frame->Document().Data().UnsavedSlot();
    QVERIFY(unsaved && unsaved->SeriesCount() == 1);
    // 45.5 has an exact float representation, so an exact comparison is sound.
    QCOMPARE(unsaved->SeriesAt(0)->motorPositionUm, 45.5f);
    QVERIFY(boxes.Alerts().empty());
    frame->close();
  }
};

QTEST_MAIN(PolluxTest)
#include "Pollux_test.moc"
