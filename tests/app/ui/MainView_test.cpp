/*
 * Drives the main view through simulated mouse clicks, key presses and menu actions, and checks
 * what reaches the settings record, the messages, the data file and the drawn pixels. The rig puts
 * the view, its menus and its commands into one window, on a clock that moves only when a test
 * runs it. A typical test clicks a sequence button, runs the clock until the commands are idle,
 * and then reads the results. Checks made before the clock runs therefore see the immediate effect
 * of a click, and later ones see the finished series. The two dialog tests need no view and work
 * on the dialogs directly.
 */
#include <qtestspontaneevent.h>

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "MainViewRig.h"
#include "app/ui/MainFrameCommands.h"
#include "app/ui/dialogs/GapFreeParametersDiag.h"
#include "app/ui/view/ActiveChannelButton.h"
#include "app/ui/view/CQuarbelView.h"
#include "app/ui/view/TraceWindow.h"
#include "app/ui/view/ViewCommands.h"
#include "app/ui/view/ViewControlPanel.h"
#include "base/ui/Button.h"
#include "base/ui/ColorButton.h"
#include "base/ui/FrameInterface.h"
#include "base/ui/QuarbelText.h"
#include "data/DataFile.h"
#include "data/QrSeries.h"
#include "data/Sweep.h"
#include "data/ui/FixGainDiag.h"
#include "stim/QrStimulation.h"

namespace {

// The frame interface over a plain main window with the frame's menus.
class MenuFrame : public FrameInterface {
 public:
  // Keeps references only, so the window and the commands must stay alive as long as this object
  // is used.
  MenuFrame(QMainWindow& window, MainFrameCommands& commands) : window_(window), commands_(commands) {}
  QWidget& Window() override { return window_; }
  QAction* Action(const QString& menu, const QString& text) const override { return commands_.Action(menu, text); }
  QMenu* Menu(const QString& title) const override { return commands_.Menu(title); }
  void ConnectCommand(const QString& menu, const QString& text, std::function<void()> handler) override {
    commands_.ConnectCommand(menu, text, std::move(handler));
  }
  // Keys, menu updates, pane changes and the data file question are accepted and dropped, so no
  // test here can rely on their effect. Only the menu functions above reach real objects.
  void AddKey(const QKeySequence&, std::function<void()>) override {}
  void UpdateMenus() override {}
  void ReplacePane(Pane, QWidget*) override {}
  QWidget* PaneWidget(Pane) const override { return nullptr; }
  void SetDataFileQuestion(std::function<bool()>) override {}

 private:
  QMainWindow& window_;
  MainFrameCommands& commands_;
};

// The main view in a main window with the frame's menus, on the offline interface with a manual clock.
struct Fixture {
  // The order matters: the menus must exist before ViewCommands connects to them through the menu
  // frame, and the view must exist before it is placed in the window and handed to ViewCommands.
  Fixture() {
    commands = new MainFrameCommands(window);
    view = new CQuarbelView(parts.Context());
    // The window takes ownership of the view here and deletes it with itself, which is why the
    // fixture keeps only a plain pointer.
    window.setCentralWidget(view);
    menuFrame = std::make_unique<MenuFrame>(window, *commands);
    viewCommands = new ViewCommands(*menuFrame, *view);
    window.resize(1280, 800);
    window.show();
    window.activateWindow();
    // An inactive window only gives a warning here, because many checks do not need focus. Tests
    // that send shortcuts to the window wait for activation again and fail without it.
    if (!QTest::qWaitForWindowActive(&window)) qWarning("the main window did not become active");
    // The first drawing is requested by hand, after the window has been resized and shown.
    view->FirstDrawing();
  }

  ViewControlPanel& Panel() { return view->Controls(); }
  SettingsRecord& Settings() { return parts.settings.Current(); }
  // Returns whether the series ended within what RunUntil allows. Pending Qt events are delivered
  // afterwards in either case, so that the widgets are up to date when the test reads them.
  bool RunUntilIdle() {
    const bool idle = parts.RunUntil([this] { return view->Core().Commands().Idle(); });
    QCoreApplication::processEvents();
    return idle;
  }
  // Counts lines equal to the whole text, not lines containing it, so a trailing space in an
  // expected message matters.
  int Count(const std::string& line) const {
    const auto lines = parts.host.Lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  // Pixels drawn in black off the zero line and the scale bars: the traces.
  int BlackPixels(int channel) const {
    // Skips the row of the zero line, the lowest 40 rows and the leftmost 60 columns, and counts
    // only pure black. An 800 by 300 image is scanned over rows 0 to 259 and columns 60 to 799; an
    // image 40 rows high or less gives 0.
    const QImage& image = view->Trace(channel)->Canvas().Image();
    const int zeroLine = view->Core().Display().Window(channel).Scaling().zeroLine;
    int count = 0;
    for (int y = 0; y < image.height() - 40; ++y) {
      if (y == zeroLine) continue;
      for (int x = 60; x < image.width(); ++x) count += image.pixel(x, y) == qRgb(0, 0, 0) ? 1 : 0;
    }
    return count;
  }
  // Types text into a box and leaves it with Return, as the user does.
  static void Enter(QuarbelText* box, const QString& text) {
    box->setFocus();
    // Selecting everything makes the typed text replace the old value instead of being inserted
    // into it.
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
    QCoreApplication::processEvents();
  }
  void Trigger(const char* menu, const char* text) {
    // The action is looked up by menu and text exactly as passed, ampersand included. A failed
    // check marks the test as failed but returns only from this helper, so the calling test goes
    // on.
    QAction* action = commands->Action(menu, text);
    QVERIFY(action != nullptr);
    QVERIFY(action->isEnabled());
    action->trigger();
  }

  // Declared first and so destroyed last: the window, and with it the view built from the context
  // of these parts, goes before them.
  MainViewParts parts;
  std::unique_ptr<MenuFrame> menuFrame;  // outlives the view's commands in the window
  QMainWindow window;
  MainFrameCommands* commands = nullptr;
  CQuarbelView* view = nullptr;
  ViewCommands* viewCommands = nullptr;
};

}  // namespace

class MainViewTest : public QObject {
  Q_OBJECT

 private slots:
  void sequenceButtonRunsADrawnAndStoredSeries() {
    Fixture f;
    QCOMPARE(f.Panel().SequenceNameButton(0)->text(), QString("IV"));
    QVERIFY(f.Panel().SequenceNameButton(0)->Selected());
    QCOMPARE(f.Panel().SequenceNameButton(3)->text(), QString("--"));
    QTest::mouseClick(f.Panel().SequenceNameButton(0), Qt::LeftButton);
    // Checked before the clock has moved, so the lamp must light on the click itself and not with
    // the first sweep.
    QVERIFY(f.Panel().RunningLamp()->State());
    QVERIFY(f.RunUntilIdle());
    QVERIFY(f.parts.currentFile != nullptr);
    QCOMPARE(f.parts.currentFile->SeriesCount(), 1);
    QCOMPARE(f.parts.currentFile->SeriesAt(0)->SweepCount(), 3);
    QCOMPARE(f.Count("Starting series 1: IV"), 1);
    QVERIFY(f.BlackPixels(0) > 100);
    QVERIFY(!f.Panel().RunningLamp()->State());
  }

  void ctrlDigitStartsASequence() {
    Fixture f;
    // Qt delivers shortcuts only to an active window, so the key press below would be lost without
    // this wait.
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    // The digit is the index counted from zero: Ctrl+1 starts "Short" on button 1, the second
    // button, and not "IV" on button 0.
    QTest::keyClick(&f.window, Qt::Key_1, Qt::ControlModifier);
    QVERIFY(f.RunUntilIdle());
    QCOMPARE(f.Count("Starting series 1: Short"), 1);
    QVERIFY(f.Panel().SequenceNameButton(1)->Selected());
    QVERIFY(!f.Panel().SequenceNameButton(0)->Selected());
    QVERIFY(f.BlackPixels(0) > 10);
  }

  void breakAndStop() {
    Fixture f;
    QTest::mouseClick(f.Panel().SequenceNumberButton(2), Qt::LeftButton);
    f.parts.RunFor(5);
    QTest::mouseClick(f.Panel().BreakButton(), Qt::LeftButton);
    // Break reports at once, before the clock moves again. Stop, tested below, stays pressed until
    // the run ends and reports then.
    QCOMPARE(f.Count("Break"), 1);
    QVERIFY(f.RunUntilIdle());

    QTest::mouseClick(f.Panel().SequenceNumberButton(2), Qt::LeftButton);
    f.parts.RunFor(5);
    QTest::mouseClick(f.Panel().StopButton(), Qt::LeftButton);
    QVERIFY(f.Panel().StopButton()->State());
    QVERIFY(f.RunUntilIdle());
    QCOMPARE(f.Count("Stopped"), 1);
    QVERIFY(!f.Panel().StopButton()->State());
    QVERIFY(f.parts.currentFile != nullptr);
    const DataFile& file = *f.parts.currentFile;
    // Looks at the last series, so the check does not depend on what the broken run left in the
    // file. Its single sweep shows that Stop lets the running sweep finish and starts no other.
    QCOMPARE(file.SeriesAt(file.SeriesCount() - 1)->SweepCount(), 1);
  }

  void storeOverlayAndPnToggles() {
    Fixture f;
    QTest::mouseClick(f.Panel().StoreButton(), Qt::LeftButton);
    QCOMPARE(f.Settings().storeOnFile, 0);
    QVERIFY(!f.Panel().StoreButton()->State());
    QTest::mouseClick(f.Panel().SequenceNameButton(1), Qt::LeftButton);
    QVERIFY(f.RunUntilIdle());
    QVERIFY(f.view->NotStoredLabel()->isVisible());
    // With storing off, running a series must not create a data file either.
    QVERIFY(f.parts.currentFile == nullptr);

    using T = DisplayControls::Toggle;
    // A toggle has three views that must agree: the setting, the panel button and the tick in the
    // menu. Overlay is changed from the panel and P/n from the menu, so both directions are
    // covered.
    QTest::mouseClick(f.Panel().Toggle(T::Overlay), Qt::LeftButton);
    QCOMPARE(f.Settings().overlay, 0);
    QVERIFY(!f.Panel().Toggle(T::Overlay)->State());
    QVERIFY(!f.commands->Action("Show", "&Overlay")->isChecked());
    f.Trigger("Show", "Show &P/n");  // the P key
    QCOMPARE(f.Settings().showPn, 0);
    QVERIFY(!f.Panel().Toggle(T::ShowPn)->State());
    f.Trigger("Show", "Show &P/n");
    QCOMPARE(f.Settings().showPn, 1);
    QVERIFY(f.commands->Action("Show", "Show &P/n")->isChecked());
    QVERIFY(!f.Panel().Toggle(T::CapacitySubtract)->isVisible());
  }

  void gainOffsetAndTimeWindowBoxes() {
    Fixture f;
    Fixture::Enter(f.Panel().GainBox(), "4");
    QCOMPARE(f.Settings().displayGain[0], 4.0);
    Fixture::Enter(f.Panel().GainBox(), "0");  // refused: the trace would vanish for good
    QCOMPARE(f.Settings().displayGain[0], 4.0);
    QCOMPARE(f.Panel().GainBox()->text(), QString("4."));
    Fixture::Enter(f.Panel().OffsetBox(), "0.25");
    QCOMPARE(f.Settings().displayOffset[0], 0.25);
    QVERIFY(!f.view->BandButton(0, TraceLayout::kZoomIn)->isVisible());  // no band buttons with one channel
    f.Trigger("", "Double Display Gain");                                // numpad +
    QCOMPARE(f.Settings().displayGain[0], 8.0);
    // The offset grows with the gain: 4 and 0.25 become 8 and 0.5, so their ratio stays the same.
    QCOMPARE(f.Settings().displayOffset[0], 0.5);
    // On X11 the numpad keys reach the window as key presses that no shortcut takes.
    for (auto [key, gain] : {std::pair{Qt::Key_Plus, 16.0}, std::pair{Qt::Key_Minus, 8.0}}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::KeypadModifier, key == Qt::Key_Plus ? "+" : "-");
      // Marks the event as coming from the window system. It is then passed to notify, because
      // sendEvent would clear this mark again.
      QSpontaneKeyEvent::setSpontaneous(&press);
      QCoreApplication::instance()->notify(f.view, &press);
      // Starting from 8, plus doubles the gain to 16 and minus halves it back to 8.
      QCOMPARE(f.Settings().displayGain[0], gain);
    }
    f.Trigger("View", "&Reset Scales");
    QCOMPARE(f.Panel().GainBox()->text(), QString("1."));
    QCOMPARE(f.Panel().OffsetBox()->text(), QString("0."));

    Fixture::Enter(f.Panel().TimeOffsetBox(), "95");  // at most 1 - window: 0
    QCOMPARE(f.Settings().timeOffsetFraction[0], 0.0);
    // The slider counts in percent, so 10 gives a window of 0.1. The largest offset is then 1 -
    // 0.1 = 0.9, and the 95 entered next is cut to 90.
    f.Panel().TimeWindowSlider()->setValue(10);
    QCOMPARE(f.Settings().timeWindowFraction[0], 0.1);
    Fixture::Enter(f.Panel().TimeOffsetBox(), "95");
    QVERIFY(std::abs(f.Settings().timeOffsetFraction[0] - 0.9) < 1e-12);
    QCOMPARE(f.Panel().TimeOffsetBox()->text(), QString("90."));
    QCOMPARE(f.Panel().TimeOffsetScrollBar()->value(), 90);
    QCOMPARE(f.Panel().TimeOffsetScrollBar()->pageStep(), 10);
    // A page moves by half the time window, not by the bar's page step of 10: with a window of 0.1
    // the offset goes from 0.9 to 0.85, not to 0.8.
    f.Panel().TimeOffsetScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    QVERIFY(std::abs(f.Settings().timeOffsetFraction[0] - 0.85) < 1e-12);
    // The offset of 0.85 leaves 1 - 0.85 = 0.15, so the 50 percent entered is cut to that.
    Fixture::Enter(f.Panel().TimeWindowBox(), "50");  // at most 1 - offset
    QVERIFY(std::abs(f.Settings().timeWindowFraction[0] - 0.15) < 1e-12);
  }

  void activeChannelAndChannelCount() {
    Fixture f;
    // With one channel in use, channel 1 cannot become active: the setting, the button and the
    // hidden trace must all stay as they were.
    QTest::mouseClick(f.Panel().ChannelButton(1), Qt::LeftButton);
    QCOMPARE(f.Settings().activeChannel, 0);
    QVERIFY(!f.Panel().ChannelButton(1)->isChecked());
    QVERIFY(!f.view->Trace(1)->isVisible());
    Fixture::Enter(f.Panel().ChannelCountBox(), "3");
    QCOMPARE(f.Settings().numberOfChannels, 3);
    QVERIFY(f.view->Trace(2)->isVisible());
    QVERIFY(f.view->BandButton(1, TraceLayout::kZoomIn)->isVisible());
    Fixture::Enter(f.Panel().ChannelCountBox(), "7");  // refused: the box shows the count again
    QCOMPARE(f.Settings().numberOfChannels, 3);
    QCOMPARE(f.Panel().ChannelCountBox()->text(), QString("3"));
    QTest::mouseClick(f.Panel().ChannelButton(1), Qt::LeftButton);
    QCOMPARE(f.Settings().activeChannel, 1);
    QTest::mouseClick(f.view->BandButton(1, TraceLayout::kZoomIn), Qt::LeftButton);
    QCOMPARE(f.Settings().displayGain[1], 2.0);
    // The gain box follows the active channel, which is channel 1 since the click above, so it
    // shows the gain changed by the band button.
    QCOMPARE(f.Panel().GainBox()->text(), QString("2."));
    // Band buttons act on their own band: this one shifts channel 2 while channel 1 is active.
    // Undo then takes back just this last change.
    QTest::mouseClick(f.view->BandButton(2, TraceLayout::kShiftUp), Qt::LeftButton);
    QVERIFY(std::abs(f.Settings().displayOffset[2] - 0.1) < 1e-12);
    f.Trigger("Edit", "&Undo");
    QCOMPARE(f.Settings().displayOffset[2], 0.0);

    // Dragging the separator between the first two bands moves it and keeps the sum of the fractions.
    const TraceLayout& layout = f.view->Core().Display().Layout();
    // The layout is held by reference, so the same call after the drag gives the new row. The row
    // before the drag has to be saved here for the comparison.
    const int row = layout.SeparatorRow(1);
    const QPoint grab(layout.SeparatorLeft() + 10, row);
    QTest::mousePress(f.view, Qt::LeftButton, {}, grab);
    QTest::mouseMove(f.view, grab + QPoint(0, 40));
    QTest::mouseRelease(f.view, Qt::LeftButton, {}, grab + QPoint(0, 40));
    // One pixel of tolerance, because the position is kept as height fractions and converted back
    // to a whole row.
    QVERIFY(std::abs(layout.SeparatorRow(1) - (row + 40)) <= 1);
    const auto& fractions = f.Settings().channelHeightFractions;
    // The three fractions must still add up to 3 * 0.0625 = 0.1875: what the first band gains, the
    // second loses.
    QVERIFY(std::abs(fractions[0] + fractions[1] + fractions[2] - 3 * 0.0625) < 1e-12);
    QTest::mouseClick(f.Panel().SequenceNameButton(1), Qt::LeftButton);
    QVERIFY(f.RunUntilIdle());
    // The third band must show a trace too, so drawing still works after the bands have been
    // resized.
    QVERIFY(f.BlackPixels(2) > 10);
  }

  void refusalsWhileASeriesRuns() {
    Fixture f;
    // Starts "Long", which must still be running during all the attempts below; the clock is not
    // moved again until they are done.
    QTest::mouseClick(f.Panel().SequenceNameButton(2), Qt::LeftButton);
    f.parts.RunFor(5);
    QTest::mouseClick(f.Panel().SequenceNameButton(0), Qt::LeftButton);
    Fixture::Enter(f.Panel().ChannelCountBox(), "2");
    QCOMPARE(f.Settings().numberOfChannels, 1);
    QTest::mouseClick(f.Panel().StoreButton(), Qt::LeftButton);
    QCOMPARE(f.Settings().storeOnFile, 1);
    Fixture::Enter(f.Panel().AverageBox(), "5");
    QCOMPARE(f.Settings().averageCount, 1);
    QCOMPARE(f.Panel().AverageBox()->text(), QString("1"));
    f.Panel().ModeList()->setCurrentIndex(0);
    // Setting the index from code does not emit activated, as a choice by the user would, so the
    // signal is sent by hand. The recording mode must stay at 3.
    emit f.Panel().ModeList()->activated(0);
    QCOMPARE(f.Settings().recordingMode, 3);
    QTest::mouseClick(f.Panel().SetButton(1), Qt::LeftButton);
    QVERIFY(f.Panel().SetButton(0)->Selected());
    Fixture::Enter(f.Panel().GainBox(), "3");  // display changes are taken while running
    QCOMPARE(f.Settings().displayGain[0], 3.0);
    QTest::mouseClick(f.Panel().HoldButton(), Qt::LeftButton);
    QVERIFY(f.Panel().HoldButton()->State());
    QVERIFY(f.parts.state.hold);
    // Hold is released again before the series is run to its end.
    QTest::mouseClick(f.Panel().HoldButton(), Qt::LeftButton);
    QVERIFY(f.RunUntilIdle());
    // The refused click must leave no trace in the messages: "IV" was never started, neither at
    // once nor after "Long" had ended.
    QCOMPARE(f.Count("Starting series 1: IV"), 0);
    QCOMPARE(f.Count("Starting series 1: Long"), 1);
    // The same click that was refused during the series is taken now, so the refusal depended only
    // on the running series.
    QTest::mouseClick(f.Panel().SetButton(1), Qt::LeftButton);
    QVERIFY(f.Panel().SetButton(1)->Selected());
  }

  void holdingPotentialBoxAndKeys() {
    Fixture f;
    QCOMPARE(f.Panel().HoldingLabel()->text(), QString("VHold"));
    // The value is limited rather than refused: 1e6 becomes 1000, the box shows the value really
    // set, and one message tells the user.
    Fixture::Enter(f.Panel().HoldingBox(), "1e6");  // beyond the offline DAC's 1000 mV
    QCOMPARE(f.view->Core().Holding().Value(), 1000.0);
    QCOMPARE(f.Panel().HoldingBox()->text(), QString("1000."));
    QCOMPARE(f.Count("VHold 1e+06 mV is beyond the range of the DAC: set to 1000 mV"), 1);
    Fixture::Enter(f.Panel().HoldingBox(), "-70");
    QCOMPARE(f.view->Core().Holding().Value(), -70.0);
    QVERIFY(f.parts.state.holdingChanged);
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    // Ctrl+Up raises the holding potential by 10 mV, here from -70 to -60, and the box has to
    // follow.
    QTest::keyClick(&f.window, Qt::Key_Up, Qt::ControlModifier);
    QCOMPARE(f.view->Core().Holding().Value(), -60.0);
    QCOMPARE(f.Panel().HoldingBox()->text(), QString("-60."));
    f.Settings().currentClamp = 1;
    // The setting was written directly, past the controls, so the label changes only after this
    // refresh.
    f.view->RefreshControls();
    QCOMPARE(f.Panel().HoldingLabel()->text(), QString("IHold"));
  }

  void storedSeriesAndNumbers() {
    Fixture f;
    QTest::mouseClick(f.Panel().SequenceNameButton(0), Qt::LeftButton);
    QVERIFY(f.RunUntilIdle());
    f.view->Core().Display().ClearScreen();
    // An empty screen first, so that the pixels counted below can come only from the stored
    // series.
    QCOMPARE(f.BlackPixels(0), 0);
    QVERIFY(f.view->Core().ShowStoredSeries(0));
    QVERIFY(f.BlackPixels(0) > 100);
    // Series are indexed from 0 but reported from 1. The space at the end belongs to the message,
    // since Count compares whole lines.
    QCOMPARE(f.Count("Series 1: IV; "), 1);

    // Replaces the channel text with a known one, so the check below shows exactly which sweep and
    // channel were asked for.
    f.view->Core().Display().SetChannelTextBuilder([](const QrSeries&, int sweep, int channel) {
      return "sweep " + std::to_string(sweep) + " ch " + std::to_string(channel);
    });
    f.Trigger("View", "On redraw: show numbers");
    QVERIFY(f.commands->Action("View", "On redraw: show numbers")->isChecked());
    // Sweep 2 is the last of the three stored sweeps. The menu choice applies on a redraw, so the
    // sweep is shown again after each change of it.
    QVERIFY(f.view->Core().ShowStoredSweep(0, 2));
    QVERIFY(f.view->Trace(0)->NumbersShown());
    QCOMPARE(f.view->Trace(0)->NumbersBox()->toPlainText(), QString("sweep 2 ch 0"));
    f.Trigger("View", "On redraw: show traces");
    QVERIFY(f.view->Core().ShowStoredSweep(0, 2));
    QVERIFY(!f.view->Trace(0)->NumbersShown());
  }

  void fixGainDialogEditsTheFourGains() {
    FixGainDiag dialog({1e9, 1.0, 2.5, 1.0});
    QCOMPARE(dialog.windowTitle(), QString("Fix gain"));
    QCOMPARE(dialog.GainBox(0)->text(), QString("1.e+009"));
    QCOMPARE(dialog.GainBox(2)->text(), QString("2.5"));
    // Shown before typing, because a hidden box cannot take the keyboard focus.
    dialog.show();
    Fixture::Enter(dialog.GainBox(1), "20");
    const SeriesGains::Gains gains = dialog.Gains();
    // Editing one box must leave the other gains exactly as passed in, including the large one
    // that is displayed in short form.
    QCOMPARE(gains[0], 1e9);
    QCOMPARE(gains[1], 20.0);
    QCOMPARE(gains[2], 2.5);
  }

  void gapFreeParametersDialogStoresOnOk() {
    SettingsRecord settings;
    GapFreeParametersDiag dialog(settings);
    QCOMPARE(dialog.windowTitle(), QString("Gap free parameters"));
    auto* points = dialog.findChild<QLabel*>("Points");
    QCOMPARE(points->text(), QString("10000"));  // 1 s of 0.1 ms
    dialog.show();
    Fixture::Enter(dialog.findChild<QuarbelText*>("SampleTime"), "0.02");
    // The point count is the time window divided by the sample time: 1 s / 0.02 ms = 50000, and
    // with 2 s below 100000. It follows the boxes, not the stored settings.
    QCOMPARE(points->text(), QString("50000"));
    Fixture::Enter(dialog.findChild<QuarbelText*>("TimeWindow"), "2");
    QCOMPARE(points->text(), QString("100000"));
    QCOMPARE(settings.gapFreeSampleTimeMs, 0.1);  // nothing stored before "OK"
    dialog.accept();
    QCOMPARE(settings.gapFreeSampleTimeMs, 0.02);
    QCOMPARE(settings.gapFreeTimeWindowS, 2.0);
  }

  // The readout under the mouse gives the stored samples scaled to their units, and two clicks their differences.
  void cursorReadoutFollowsTheMouse() {
    Fixture f;
    Fixture::Enter(f.Panel().ChannelCountBox(), "2");
    QTest::mouseClick(f.Panel().SequenceNameButton(0), Qt::LeftButton);
    QVERIFY(f.RunUntilIdle());
    QVERIFY(f.view->Core().ShowStoredSweep(0, 1));
    const QrSeries& series = *f.parts.currentFile->SeriesAt(0);
    QCOMPARE(series.NumberOfChannels, 2);
    const Sweep& sweep = *series.SweepAt(1);
    const double intervalMs = series.stimulation->sampleIntervalMs;
    TraceWindow* window = f.view->Trace(1);
    const TraceScaling& scaling = f.view->Core().Display().Window(1).Scaling();
    const int row = window->height() / 2;
    // The expected text is the stored sample times the channel's scale factor, in the channel's
    // unit. It uses the same formatter as the readout, so this checks the choice of sample and the
    // scaling, not the number format.
    const auto valueText = [&](int channel, int index) {
      return CursorReadout::FormatValue(sweep.data[channel][index] * series.ScaleFactor[channel],
                                        f.Settings().channelDescriptors[channel].unit);
    };
    std::vector<int> indices;
    // Three places along the sweep, near the start, the middle and the end; their indices are kept
    // for the clicks further down.
    for (const double fraction : {0.1, 0.45, 0.9}) {
      const int x = static_cast<int>(fraction * window->width());
      QTest::mouseMove(window, QPoint(x, row));
      // Turns the pixel column into the nearest sample. With firstVisible 0 and 2 pixels per
      // sample, column 101 gives 50.5 and so index 51.
      const int index = scaling.firstVisible + static_cast<int>(std::lround(x / scaling.xScale));
      QCOMPARE(f.view->Readout().CursorIndex(), std::optional<int>(index));
      const QString time = QString::fromStdString(CursorReadout::FormatTime(index * intervalMs));
      // The mouse is over channel 1 only, yet both channels must show their own value at the same
      // time. There is one line each, as nothing has been clicked.
      for (int channel = 0; channel < 2; ++channel) {
        const auto lines = f.view->Trace(channel)->Overlay().lines;
        QCOMPARE(lines.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(lines[0]), time + "  " + QString::fromStdString(valueText(channel, index)));
      }
      // Paints at once instead of waiting for the event loop, so the box is read after drawing
      // with the cursor at this position.
      window->repaint();
      // The box keeps clear of the cursor line.
      const QRect box = window->ReadoutBox();
      QVERIFY(!box.isEmpty());
      QVERIFY(x < box.left() || x > box.right());
      indices.push_back(index);
    }
    // The values differ along the sweep, so a wrong index would show.
    QVERIFY(sweep.data[0][indices[0]] != sweep.data[0][indices[1]] ||
            sweep.data[0][indices[1]] != sweep.data[0][indices[2]]);

    // Converts the saved indices back to columns, so the clicks land on the same samples as
    // before. The first click sets the starting point of the difference and the second its end.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(scaling.X(indices[0]), row));
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(scaling.X(indices[1]), row));
    const auto lines = f.view->Trace(0)->Overlay().lines;
    QCOMPARE(lines.size(), std::size_t{2});
    // Second click minus first, so a signal that falls between them gives a negative value. The
    // line at index 0 is still the plain cursor readout.
    const double difference = (sweep.data[0][indices[1]] - sweep.data[0][indices[0]]) * series.ScaleFactor[0];
    QCOMPARE(
        QString::fromStdString(lines[1]),
        QString::fromStdString("\u0394 " + CursorReadout::FormatTime((indices[1] - indices[0]) * intervalMs) + "  " +
                               CursorReadout::FormatValue(difference, f.Settings().channelDescriptors[0].unit)));
    QCOMPARE(f.view->Trace(0)->Overlay().markColumns.size(), std::size_t{2});
    // Leaving the window takes the cursor away and leaves the differences; a right click clears them.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(window, &leave);
    // The one line left is the difference; the cursor line has gone with the mouse.
    QCOMPARE(f.view->Trace(0)->Overlay().lines.size(), std::size_t{1});
    QTest::mouseClick(window, Qt::RightButton, {}, QPoint(10, row));
    QVERIFY(f.view->Trace(0)->Overlay().lines.empty());
  }

  // In this rig these commands must be disabled, on the panel as well as in the menus, while Break
  // and Redo stay enabled even with nothing running and nothing undone.
  void commandsOfMissingPartsStayDisabled() {
    Fixture f;
    for (const auto& [menu, text] :
         {std::pair{"Actions", "Seal &Test"}, std::pair{"Actions", "Start &gap-free recording"},
          std::pair{"Edit", "Stimulation &pulses"}, std::pair{"Edit", "&Settings"}}) {
      QVERIFY(!f.commands->Action(menu, text)->isEnabled());
    }
    QVERIFY(!f.Panel().GapFreeButton()->isEnabled());
    QVERIFY(f.commands->Action("Actions", "&Break")->isEnabled());
    QVERIFY(f.commands->Action("Edit", "Redo")->isEnabled());
    QVERIFY(!f.commands->Action("Edit", "Fix gain")->isEnabled());  // needs the data tree's selection
  }
};

QTEST_MAIN(MainViewTest)
#include "MainView_test.moc"
