/*
 * Exercises the main window from start-up to exit: panes, menus, keys, dropped files, the limit on
 * instances, and the sizes and placement kept in the profile. StartApp builds an application on a
 * recording host without starting it, and the tests then call Start. A first start asks two modal
 * questions, which a ModalDialogCanceller must dismiss before the window can be used. Tests about
 * restarts run two applications one after the other on the same profile, the first inside a block
 * so that it is gone before the second begins.
 */
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <algorithm>

#include "app/shell/PaneSizes.h"
#include "app/shell/QuarbelCore.h"
#include "app/shell/WindowPlacement.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CQuarbelApp.h"
#include "app/ui/CommandView.h"
#include "app/ui/MainFrameCommands.h"
#include "app/ui/MainFramePanes.h"
#include "app/ui/MainViewPane.h"
#include "app/ui/view/CQuarbelView.h"
#include "ui/RecordingQtHost.h"

namespace {

// The default process list, with a single entry, so that the check for a second instance lets the
// application start.
std::vector<std::string> JustThisProcess() { return {"ui_MainFrame_test"}; }

// The application owns the host; the plain pointer beside it is for looking at recorded alerts and
// boxes and is valid only while the application lives.
struct Started {
  RecordingQtHost* host = nullptr;
  std::unique_ptr<CQuarbelApp> app;
};

// The pointer is taken before the host moves into the application. A test can pass its own process
// list to imitate other running instances.
Started StartApp(const QString& profile, CQuarbelApp::ProcessNameSource processes = JustThisProcess) {
  auto host = std::make_unique<RecordingQtHost>(profile);
  Started started;
  started.host = host.get();
  started.app = std::make_unique<CQuarbelApp>(std::move(host), processes);
  return started;
}

// What the text box shows, which can lag behind the core's message list; tests that expect a
// change therefore poll it.
QString MessageText(CMainFrame& frame) { return frame.MessageView().TextBox()->toPlainText(); }

// Starts the application and waits until its window is shown and the start-up's two questions (interface, data
// file) have been cancelled.
bool StartPastTheQuestions(Started& s) {
  // Lives only for this call, so dialogs opened later stay open for the test to handle. Returning
  // before both titles have been seen would leave a question without its canceller.
  ModalDialogCanceller canceller;
  if (!s.app->Start({"quarbel"}) || s.app->MainFrame() == nullptr) return false;
  return QTest::qWaitForWindowExposed(s.app->MainFrame()) &&
         QTest::qWaitFor([&] { return canceller.titles.size() == 2; });
}

}  // namespace

class MainFrameTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs before each test function. The directory is shared by all of them, so each uses its own
  // profile name and starts without another's settings.
  void init() { QVERIFY(dir_.isValid()); }

  void startUpShowsFourPanesToolbarAndTheOfflineLine() {
    // Has to exist before Start, because the start-up questions are modal and would otherwise wait
    // for a user.
    ModalDialogCanceller canceller;
    auto s = StartApp(dir_.filePath("first.ini"));
    QVERIFY(s.app->Start({"quarbel"}));
    CMainFrame* frame = s.app->MainFrame();
    QVERIFY(frame != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    // Store-on-file is on by default, so the data-file question follows the interface dialog.
    QTRY_COMPARE(canceller.titles, (QStringList{"Select Interface", "Data File to write ..."}));

    MainFramePanes& panes = frame->Panes();
    for (int pane = 0; pane < MainFramePanes::kPaneCount; ++pane)
      QVERIFY(panes.PaneWidget(static_cast<MainFramePanes::Pane>(pane))->isVisible());
    // Index 0 is the upper pane of a column: the data tree stands above the front panel, and the
    // main view above the messages.
    QCOMPARE(panes.LeftColumn()->widget(0), panes.PaneWidget(MainFramePanes::DataTree));
    QCOMPARE(panes.LeftColumn()->widget(1), panes.PaneWidget(MainFramePanes::FrontPanel));
    QCOMPARE(panes.RightColumn()->widget(0), panes.PaneWidget(MainFramePanes::MainView));
    QCOMPARE(panes.RightColumn()->widget(1), panes.PaneWidget(MainFramePanes::MessageView));
    QVERIFY(panes.LeftColumn()->width() < panes.RightColumn()->width());
    // Index 1 is the message view's height; one pixel less than the ideal height is accepted.
    QVERIFY(panes.RightColumn()->sizes()[1] >= MainFramePanes::kMessageViewIdealHeight - 1);

    QToolBar* toolBar = frame->Commands().ToolBar();
    QVERIFY(toolBar->isVisible());
    // Separators are actions of the toolbar too and are left out, so the 17 changes only when a
    // command is added or removed.
    int buttons = 0;
    for (QAction* action : toolBar->actions())
      if (!action->isSeparator()) ++buttons;
    QCOMPARE(buttons, 17);

    // The two messages are the sentence and a line with a single blank, which is why the text ends
    // in a line break and a space.
    QTRY_COMPARE(MessageText(*frame), QString("Could not initialize interface: will work offline.\n "));
    QCOMPARE(s.app->Core().Messages().Count(), 2);
    QVERIFY(s.host->Alerts().empty());
    QCOMPARE(s.app->ClipboardFormatName(), QString("application/x-QUARBEL_ANA_EXCHANGE"));
  }

  void menuEntriesOfMissingPartsAreDisabledAndShellEntriesWork() {
    ModalDialogCanceller canceller;
    auto s = StartApp(dir_.filePath("menus.ini"));
    QVERIFY(s.app->Start({"quarbel"}));
    CMainFrame* frame = s.app->MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    QTRY_COMPARE(canceller.titles.size(), 2);
    MainFrameCommands& commands = frame->Commands();
    QCOMPARE(commands.MenuTitles(),
             (QStringList{"&File", "&Edit", "&View", "&Show", "&Actions", "&Online Analysis", "&Commands", "&Help"}));
    QVERIFY(commands.Action("File", "&New")->isEnabled());
    QVERIFY(commands.Action("Actions", "Start &gap-free recording")->isEnabled());
    QVERIFY(commands.Action("Actions", "Seal &Test")->isEnabled());
    QVERIFY(commands.Action("File", "E&xit")->isEnabled());
    QVERIFY(commands.Action("Edit", "Define Interface")->isEnabled());
    QCOMPARE(commands.Action("Edit", "Clear message &window")->shortcut(), QKeySequence("Ctrl+W"));
    // With no file opened yet, the entry keeps its place in the menu but cannot be chosen.
    QVERIFY(commands.Action("File", "Recent File")->isVisible());
    QVERIFY(!commands.Action("File", "Recent File")->isEnabled());
    QVERIFY(commands.Menu("Commands")->actions().size() >= MainFrameCommands::kExecuteEntries);
    // A one-digit key is followed by two spaces and F10 by one, so the shortcuts line up; an empty
    // name still gets its quotes.
    QCOMPARE(MainFrameCommands::ExecuteLabel(1, "V-70"), QString("Execute F&1  Ctrl+F1: \"V-70\""));
    QCOMPARE(MainFrameCommands::ExecuteLabel(10, ""), QString("Execute F&10 Ctrl+F10: \"\""));

    // Key N switches to the (empty) plot page and back; the lines stay. Ctrl+W clears them.
    CommandView& view = frame->MessageView();
    QTRY_COMPARE(s.app->Core().Messages().Count(), 2);
    frame->activateWindow();
    // Key presses and the Ctrl+W shortcut depend on the window being active, which the window
    // system grants only after a while.
    QVERIFY(QTest::qWaitForWindowActive(frame));
    QPlainTextEdit* text = view.TextBox();
    text->setFocus();
    QTest::keyClick(text, Qt::Key_N);
    QCOMPARE(view.CurrentMode(), CommandView::Mode::OnlinePlot);
    // Sent to the frame this time, not to the text box, so the key must work from both.
    QTest::keyClick(frame, Qt::Key_N);
    QCOMPARE(view.CurrentMode(), CommandView::Mode::Messages);
    QCOMPARE(s.app->Core().Messages().Count(), 2);
    QCOMPARE(MessageText(*frame), QString("Could not initialize interface: will work offline.\n "));
    QTest::keyClick(text, Qt::Key_W, Qt::ControlModifier);
    QCOMPARE(s.app->Core().Messages().Count(), 0);
    // The core's list is empty at once, while the text box follows through the event loop.
    QTRY_COMPARE(MessageText(*frame), QString());
    // A line written after clearing must stand alone, which shows that no old text comes back with
    // the next update.
    s.app->Host().WriteLine("alone");
    QTRY_COMPARE(MessageText(*frame), QString("alone"));
  }

  // The question before loading settings points to where stimulation protocols are loaded: a menu and an
  // entry of the main window that exist.
  void theLoadSettingsQuestionNamesARealMenuPath() {
    ModalDialogCanceller canceller;
    auto s = StartApp(dir_.filePath("load.ini"));
    QVERIFY(s.app->Start({"quarbel"}));
    CMainFrame* frame = s.app->MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    QTRY_COMPARE(canceller.titles.size(), 2);
    QAction* load = frame->Commands().Action("File", "Load Settings");
    QVERIFY(load != nullptr && load->isEnabled());
    load->trigger();
    // The host records the question instead of waiting for an answer, so trigger() has already
    // returned and the last box is the one to read.
    QVERIFY(!s.host->boxes.empty());
    QCOMPARE(s.host->boxes.back().first, std::string("Really load settings?"));
    const QStringList lines = QString::fromStdString(s.host->boxes.back().second).split('\n');
    // The last line of the question is a path of three parts separated by " - ": the menu, its
    // entry and finally "Load".
    const QStringList path = lines.back().split(" - ");
    QCOMPARE(path.size(), 3);
    QCOMPARE(path.back(), QString("Load"));
    QMenu* menu = frame->Commands().Menu(path[0]);
    QVERIFY2(menu != nullptr, qPrintable(path[0]));
    bool found = false;
    // Menu texts contain the & that marks the access key, which the question's wording does not,
    // so it is removed before comparing.
    for (QAction* action : menu->actions()) found = found || action->text().remove('&') == path[1];
    QVERIFY2(found, qPrintable(lines.back()));
  }

  // "Define Interface" from the menu opens "Select Interface" with the refresh timer stopped, as the other
  // dialogs do; it runs again once the dialog is closed.
  void selectInterfaceFromTheMenuStopsTheRefreshTimer() {
    constexpr int kRefreshTimer = 501;
    auto s = StartApp(dir_.filePath("interface.ini"));
    // Used instead of a canceller in the test, which would compete with the watcher below for the
    // dialog.
    QVERIFY(StartPastTheQuestions(s));
    QtHost& host = s.app->Host();
    QTRY_VERIFY(host.TimerRunning(kRefreshTimer));
    QStringList opened;
    // Starts as true so that the check fails if the watcher never saw a dialog.
    bool runningWhileOpen = true;
    QTimer watcher;
    // The timer state must be sampled before reject(), since the refresh timer runs again once the
    // dialog has closed.
    connect(&watcher, &QTimer::timeout, this, [&] {
      if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        opened.push_back(dialog->windowTitle());
        runningWhileOpen = host.TimerRunning(kRefreshTimer);
        dialog->reject();
      }
    });
    // Must run before the trigger, because the dialog may hold up the call until it is closed.
    watcher.start(10);
    s.app->MainFrame()->Commands().Action("Edit", "Define Interface")->trigger();
    QTRY_COMPARE(opened, QStringList{"Select Interface"});
    QVERIFY(!runningWhileOpen);
    QVERIFY(host.TimerRunning(kRefreshTimer));
  }

  // At 1024 x 700 the control strips of the main view wrap onto more rows: every control is shown whole, inside
  // its strip, over no other control, and the traces get the room between the strips.
  void everyControlOfTheMainViewStaysUsableAt1024By700() {
    auto s = StartApp(dir_.filePath("small.ini"));
    QVERIFY(StartPastTheQuestions(s));
    CMainFrame* frame = s.app->MainFrame();
    // A maximised window would not keep the size asked for, so it is first put back to normal.
    frame->showNormal();
    frame->resize(1024, 700);
    QTRY_COMPARE(frame->size(), QSize(1024, 700));
    // The panes still have the proportions of the earlier window size; the start sizes are worked
    // out anew for the smaller centre.
    frame->Panes().ApplyStartSizes(frame->centralWidget()->size());
    CQuarbelView* view = frame->MainView().View();
    QTRY_VERIFY(view->width() < 700);

    std::vector<std::pair<QString, QRect>> controls;
    for (const char* stripName : {"SequenceStrip", "ControlStrip", "ChannelStrip"}) {
      auto* strip = view->findChild<QWidget*>(stripName);
      QVERIFY(strip != nullptr);
      // Positions are mapped to the view, so that rectangles from different strips can be compared
      // with each other.
      const QRect stripRect(strip->mapTo(view, QPoint(0, 0)), strip->size());
      QVERIFY2(view->rect().contains(stripRect), stripName);
      for (QWidget* control : strip->findChildren<QWidget*>()) {
        // Only real controls count: plain container widgets lie under their own children and would
        // be reported as overlaps.
        const bool isControl = qobject_cast<QAbstractButton*>(control) || qobject_cast<QLineEdit*>(control) ||
                               qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractSlider*>(control) ||
                               qobject_cast<QLabel*>(control);
        // Controls hidden on purpose have no meaningful place in the layout and are passed over.
        if (!isControl || !control->isVisibleTo(view)) continue;
        const QRect rect(control->mapTo(view, QPoint(0, 0)), control->size());
        const QString name = QString("%1 \"%2\" in %3")
                                 .arg(control->objectName(), control->property("text").toString(), QString(stripName));
        QVERIFY2(stripRect.contains(rect), qPrintable(name));
        // Not pressed narrower than it asks to be (or than its fixed size).
        QVERIFY2(control->width() >= std::min(control->minimumSizeHint().width(), control->maximumWidth()),
                 qPrintable(name));
        controls.emplace_back(name, rect);
      }
    }
    // Guards the loops: if the strips yielded few or no controls, the overlap check would pass
    // without showing anything.
    QVERIFY(controls.size() > 50);
    // Starting j after i compares each pair once and no control with itself.
    for (std::size_t i = 0; i < controls.size(); ++i)
      for (std::size_t j = i + 1; j < controls.size(); ++j)
        QVERIFY2(!controls[i].second.intersects(controls[j].second),
                 qPrintable(controls[i].first + " over " + controls[j].first));

    // The area is set against strip rectangles in view coordinates, so both must have the same
    // origin.
    const PixelRect area = view->Core().Display().Layout().Area();
    const QRect traces(area.left, area.top, area.width, area.height);
    QVERIFY(traces.height() > 150);
    for (const char* stripName : {"SequenceStrip", "ControlStrip"}) {
      auto* strip = view->findChild<QWidget*>(stripName);
      QVERIFY2(!traces.intersects(QRect(strip->mapTo(view, QPoint(0, 0)), strip->size())), stripName);
    }
  }

  void droppedFilesAndTheCommandLineAreRecordedAsOpenRequests() {
    ModalDialogCanceller canceller;
    auto s = StartApp(dir_.filePath("drop.ini"));
    // The first argument is the program's name; the second contains a blank and must arrive as one
    // path.
    QVERIFY(s.app->Start({"quarbel", "/data/cell 1.dat"}));
    CMainFrame* frame = s.app->MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    QTRY_COMPARE(s.app->Core().OpenRequests().size(), size_t{1});
    QCOMPARE(s.app->Core().OpenRequests().front(), std::string("/data/cell 1.dat"));

    QMimeData data;
    // One local file and one web address: only the local file may become an open request.
    data.setUrls({QUrl::fromLocalFile("/data/dropped.dat"), QUrl("https://example.invalid/x.dat")});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers the event directly, so its accepted state can be read on the next line.
    QApplication::sendEvent(frame, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame, &drop);
    // One request from the command line plus one from the drop; a third would mean that the web
    // address was taken as well.
    QCOMPARE(s.app->Core().OpenRequests().size(), size_t{2});
    QCOMPARE(s.app->Core().OpenRequests().back(), std::string("/data/dropped.dat"));
    QTRY_VERIFY(MessageText(*frame).contains("/data/dropped.dat"));
  }

  void aSecondInstanceIsRefusedUnlessAllowed() {
    // Names the program once bare and once with its path; a start with this list is refused as
    // long as the profile does not allow several instances.
    const auto two = [] { return std::vector<std::string>{"quarbel", "/usr/bin/quarbel"}; };
    {
      auto s = StartApp(dir_.filePath("instances.ini"), two);
      // Refused before a window exists, so no start-up question appears and no canceller is needed
      // here.
      QVERIFY(!s.app->Start({"quarbel"}));
      QVERIFY(s.app->MainFrame() == nullptr);
      QCOMPARE(s.host->Alerts(),
               std::vector<std::string>{"Only one instance of Quarbel allowed! This can be changed in flags dialog."});
      // Stored in the profile that the second application opens, so the same process list is
      // accepted there.
      s.app->Host().WriteProfileString("AllowMultipleInstancesSection", "AllowMultipleInstancesItem", "yes");
    }
    ModalDialogCanceller canceller;
    auto s = StartApp(dir_.filePath("instances.ini"), two);
    QVERIFY(s.app->Start({"quarbel"}));
    QVERIFY(s.app->MainFrame() != nullptr);
  }

  // The pane sizes the user dragged to are kept with the placement and come back at the next start.
  void paneSizesAreKeptAcrossRestarts() {
    const QString profile = dir_.filePath("panes.ini");
    PaneSizes dragged;
    {
      auto s = StartApp(profile);
      QVERIFY(StartPastTheQuestions(s));
      CMainFrame* frame = s.app->MainFrame();
      MainFramePanes& panes = frame->Panes();
      const PaneSizes start = panes.CurrentSizes();
      // The new sizes add up to the old totals, because a splitter rescales sizes that do not fill
      // it. Subtracting the third from the whole also keeps the rounding remainder: a height of
      // 500 becomes 166 and 334.
      const int width = start.columns[0] + start.columns[1];
      const int leftHeight = start.left[0] + start.left[1];
      const int rightHeight = start.right[0] + start.right[1];
      panes.LeftColumn()->setSizes({leftHeight / 3, leftHeight - leftHeight / 3});
      panes.RightColumn()->setSizes({rightHeight - 150, 150});
      panes.Columns()->setSizes({width / 4, width - width / 4});
      // Read back rather than taken from the numbers above, since the splitters may adjust them to
      // the panes' minimum sizes.
      dragged = panes.CurrentSizes();
      // Without a real change, the comparison after the restart would also pass on the default
      // sizes.
      QVERIFY(dragged != start);
      // Closing the window writes the sizes, so the profile can be read while the application
      // still exists.
      QVERIFY(frame->close());
      QVERIFY(PaneSizes::ReadFromProfile(s.app->Host()) == dragged);
    }
    auto s = StartApp(profile);
    QVERIFY(StartPastTheQuestions(s));
    QCOMPARE(s.app->MainFrame()->Panes().CurrentSizes().Encode(), dragged.Encode());
  }

  void placementIsWrittenAtExitAndAppliedOnScreenAtTheNextStart() {
    const QString profile = dir_.filePath("placement.ini");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    {
      ModalDialogCanceller canceller;
      auto s = StartApp(profile);
      QVERIFY(s.app->Start({"quarbel"}));
      QVERIFY(QTest::qWaitForWindowExposed(s.app->MainFrame()));
      QTRY_COMPARE(canceller.titles.size(), 2);
      QVERIFY(s.app->MainFrame()->close());
      const auto stored = WindowPlacement::ReadFromProfile(s.app->Host());
      QVERIFY(stored.has_value());
      QVERIFY(stored->normal.Width() > 0);

      // Replaces the placement just written by close(), so it has to come after it. The rectangle
      // lies 5000 pixels beyond the screen's corner and measures 400 x 300.
      WindowPlacement offScreen;
      offScreen.normal = {screen.right() + 5000, screen.bottom() + 5000, screen.right() + 5400, screen.bottom() + 5300};
      offScreen.WriteToProfile(s.app->Host());
    }
    ModalDialogCanceller canceller;
    auto s = StartApp(profile);
    QVERIFY(s.app->Start({"quarbel"}));
    CMainFrame* frame = s.app->MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    // The window must be brought back onto the screen with its stored size unchanged: only the
    // position may be corrected.
    QVERIFY(screen.intersects(frame->geometry()));
    QCOMPARE(frame->geometry().size(), QSize(400, 300));
  }

 private:
  QTemporaryDir dir_;
};

// Supplies main() with a Qt application and runs the private slots as tests; the moc include below
// is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(MainFrameTest)
#include "MainFrame_test.moc"
