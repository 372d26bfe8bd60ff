/*
 * Drives the running application through its menus, keys and mouse, and checks that the data tree,
 * the export dialogs and the clipboard copy agree with the recorded data. A scripted host stands
 * in for the user: file names and prompt texts are queued in it before the command that asks for
 * them, and yes/no questions are answered yes. Modal Qt dialogs are answered by a timer that fires
 * inside the dialog's own event loop. Results are read back from the tree items, the settings, the
 * clipboard and the files on disk. The tests share one temporary folder, so the files they write
 * have different names.
 */
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/FrameAcquisition.h"
#include "app/shell/QuarbelCore.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CQuarbelApp.h"
#include "app/ui/DataTreePane.h"
#include "app/ui/MainFrameCommands.h"
#include "app/ui/MainFramePanes.h"
#include "app/ui/MainViewPane.h"
#include "app/ui/view/CQuarbelView.h"
#include "app/ui/view/TraceWindow.h"
#include "data/DataFile.h"
#include "data/ui/CQuarbelDoc.h"
#include "data/ui/ExportDiag.h"
#include "data/ui/ExportFormatDiag.h"
#include "data/ui/QtTreeControl.h"
#include "data/ui/Tree.h"
#include "stim/QrStimulation.h"
#include "ui/ScriptedQtHost.h"

namespace {

// The scripted host that says yes to every question and answers text prompts from a list.
class AnsweringHost : public ScriptedQtHost {
 public:
  using ScriptedQtHost::ScriptedQtHost;

  bool AskYesNo(const std::string& caption, const std::string& text) override {
    boxes.emplace_back(caption, text);
    return true;
  }
  // The offered choices and the default are ignored: the answer is 0 whatever the list holds.
  int AskChoice(const std::string& caption, const std::string& text, const std::vector<std::string>&, int) override {
    boxes.emplace_back(caption, text);
    return 0;
  }
  // The prompt is noted even when no answer is left; an empty queue gives nullopt, which is not
  // the same as an empty text.
  std::optional<std::string> PromptText(const std::string& prompt, const std::string&) override {
    prompts.push_back(prompt);
    if (texts.empty()) return std::nullopt;
    std::string text = texts.front();
    texts.pop_front();
    return text;
  }

  // Used up from the front, one for each prompt, so a test has to queue them in the order in which
  // the prompts will come.
  std::deque<std::string> texts;
  std::vector<std::string> prompts;
};

// Answers the modal dialog of type D that opens while it lives with what answer does to it, then OK.
template <typename D>
class DialogAnswer : public QObject {
 public:
  // Must be constructed before the command that opens the dialog is triggered. That call returns
  // only when the dialog closes, and meanwhile the dialog's nested event loop delivers the
  // timeouts that answer it.
  explicit DialogAnswer(std::function<void(D&)> answer) : answer_(std::move(answer)) {
    connect(&timer_, &QTimer::timeout, this, [this] {
      // Another modal widget, or none, makes the cast null; the tick then does nothing and the
      // next one looks again.
      if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
        ++answered;
        answer_(*dialog);
        dialog->accept();
      }
    });
    // Repeats every 10 ms instead of firing once, because the dialog may not be open yet at the
    // first tick.
    timer_.start(10);
  }
  // Compared with 1 by the tests, which shows that the dialog did open and did not open a second
  // time.
  int answered = 0;

 private:
  std::function<void(D&)> answer_;
  QTimer timer_;
};

// Column 0 of the direct children in display order; deeper levels are left out.
QStringList Texts(const QTreeWidgetItem* parent) {
  QStringList texts;
  for (int i = 0; i < parent->childCount(); ++i) texts << parent->child(i)->text(0);
  return texts;
}

// A profile that chooses the offline interface, so that no dialog asks for one.
QString OfflineProfile(const QString& path) {
  QFile profile(path);
  if (profile.open(QIODevice::WriteOnly)) profile.write("[InterfaceSection]\nInterfaceItem=0\n");
  return path;
}

// The text has to match exactly, ampersands included. The first match wins, and nullptr means that
// the menu has no such entry.
QAction* MenuAction(QMenu* menu, const QString& text) {
  for (QAction* action : menu->actions())
    if (action->text() == text) return action;
  return nullptr;
}

}  // namespace

class DataTreeTest : public QObject {
  Q_OBJECT

 private slots:
  // Qt Test calls this before each test function and skips the function when the check fails, so
  // no test works in a folder that could not be created.
  void init() { QVERIFY(dir_.isValid()); }

  void dialogsShowTheKindsAndFormatsOfTheSettings() {
    SettingsRecord settings;
    settings.exportKind = 4;
    settings.exportAllChannels = 1;
    ExportDiag exportDialog(settings);
    QCOMPARE(exportDialog.windowTitle(), QString("Export"));
    QCOMPARE(exportDialog.KindButton(0)->text(), QString("ASCII time, trace1, trace2, ... in s, A"));
    QCOMPARE(exportDialog.KindButton(8)->text(), QString("ABF"));
    QVERIFY(exportDialog.KindButton(4)->isChecked());
    QVERIFY(exportDialog.AllChannelsButton()->isChecked());
    // The dialog opened with kind 4 and all channels. Other buttons are clicked now, so that Apply
    // has to bring back different values: 4 becomes 7 and 1 becomes 0.
    exportDialog.KindButton(7)->click();
    exportDialog.ActiveChannelButton()->click();
    exportDialog.Apply(settings);
    QCOMPARE(settings.exportKind, 7);
    QCOMPARE(settings.exportAllChannels, 0);

    settings.exportTimeFormat = 3;
    settings.exportDataFormat = 0;
    ExportFormatDiag formatDialog(settings);
    QCOMPARE(formatDialog.windowTitle(), QString("Format for data export"));
    // The two bytes are the UTF-8 form of the micro sign, escaped so that the encoding of the
    // source file does not matter.
    QCOMPARE(formatDialog.TimeButton(3)->text(), QString::fromUtf8("\xC2\xB5s"));
    QCOMPARE(formatDialog.DataButton(0)->text(), QString("Raw binary (16 bit integer)"));
    QCOMPARE(formatDialog.GapFreeBox()->text(), QString("Show gap-free series as one sweep"));
    QVERIFY(formatDialog.TimeButton(3)->isChecked());
    formatDialog.TimeButton(2)->click();
    formatDialog.DataButton(4)->click();
    // The test never sets gapFreeAsOneSweep, so the 1 expected below rests on the box being
    // unchecked in a fresh record: the click toggles it.
    formatDialog.GapFreeBox()->click();
    formatDialog.Apply(settings);
    QCOMPARE(settings.exportTimeFormat, 2);
    QCOMPARE(settings.exportDataFormat, 4);
    QCOMPARE(settings.gapFreeAsOneSweep, 1);
  }

  // Three series recorded in the application; the tree shows them, a click shows a sweep, the second series and
  // the second sweep of the first are deleted, a sweep is renamed, and the data file holds what the tree says.
  void recordedSeriesInTheTree() {
    auto owned = std::make_unique<AnsweringHost>(OfflineProfile(dir_.filePath("tree.ini")));
    // Taken before ownership moves into the application; the object stays where it is, so the
    // reference holds as long as app lives.
    AnsweringHost& host = *owned;
    CQuarbelApp app(std::move(owned), [] { return std::vector<std::string>{"ui_DataTree_test"}; });
    const std::string path = dir_.filePath("cells.dat").toStdString();
    host.files.push_back(path);  // the data-file question of the first drawing
    QVERIFY(app.Start({"quarbel"}));
    CMainFrame& frame = *app.MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    CQuarbelView* view = frame.MainView().View();
    // The wait runs the event loop, in which the first drawing happens and asks for the data file.
    QTRY_VERIFY(view->FirstDrawingDone());
    Tree& tree = frame.DataTree().View();
    QCOMPARE(frame.Panes().PaneWidget(MainFramePanes::DataTree), static_cast<QWidget*>(&tree));
    QTreeWidget& control = tree.Control();
    QTRY_COMPARE(control.topLevelItemCount(), 1);
    QTreeWidgetItem* root = control.topLevelItem(0);
    QCOMPARE(root->text(0), QString("Root"));
    for (const auto& [menu, text] :
         {std::pair{"Edit", "Fix gain"}, std::pair{"Edit", "Delete item"}, std::pair{"File", "&Export"},
          std::pair{"Edit", "Show &Info"}, std::pair{"Edit", "C&opy pulse-protocol"}})
      QVERIFY2(frame.Commands().Action(menu, text)->isEnabled(), text);

    // Tab in the main view activates the tree.
    QVERIFY(QTest::qWaitForWindowActive(&frame));
    // Focus can be tested only in an active window, hence the wait above: without one,
    // QApplication::focusWidget() gives null.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Tab);
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&control));

    // A reference to the stimulation the acquisition holds, so the three short sweeps set here
    // apply to each series started below.
    QrStimulation& protocol = *frame.MainView().Acquisition().Stimulation().list;
    protocol.numberOfSweeps = 3;
    protocol.sweepIntervalS = 0.02;
    for (int series = 0; series < 3; ++series) {
      QVERIFY(view->Core().Commands().StartAtPosition(0));
      // A start returns before the series is recorded. The next one has to wait until the commands
      // are idle, and gets 10 seconds instead of the default five.
      QTRY_VERIFY_WITH_TIMEOUT(view->Core().Commands().Idle(), 10000);
    }
    QTRY_COMPARE(root->childCount(), 3);
    QCOMPARE(Texts(root), (QStringList{"Series 1 - IV", "Series 2 - IV", "Series 3 - IV"}));
    QTRY_COMPARE(root->child(2)->childCount(), 3);
    // An entry is the number, a space and the label. With no label the space stays at the end, so
    // these texts must keep it.
    QCOMPARE(Texts(root->child(0)), (QStringList{"sweep 1 ", "sweep 2 ", "sweep 3 "}));
    QVERIFY(root->isExpanded());

    // Clicking a sweep shows it: in the numbers mode the text of the clipboard copy.
    app.Core().Settings().Current().redrawShowsNumbers = 1;
    // Items under a collapsed parent have no visible rectangle, so the series is opened before its
    // sweeps are clicked.
    root->child(0)->setExpanded(true);
    for (int sweep = 0; sweep < 3; ++sweep) {
      QTreeWidgetItem* item = root->child(0)->child(sweep);
      // The click goes to viewport coordinates; without scrolling, an item below the edge would be
      // missed.
      control.scrollToItem(item);
      QTest::mouseClick(control.viewport(), Qt::LeftButton, {}, control.visualItemRect(item).center());
      QCOMPARE(control.currentItem(), item);
      std::string expected;
      // The expected text comes from the document's own export of the same sweep, not from fixed
      // numbers, since the samples were recorded just now.
      QVERIFY(frame.Document().DataExports().BuildChannelText(0, sweep, 0, expected));
      // The export ends its lines with CR LF, while toPlainText() gives a bare LF, so the line
      // ends are made equal first.
      QCOMPARE(view->Trace(0)->NumbersBox()->toPlainText().toStdString(),
               QString::fromStdString(expected).replace("\r\n", "\n").toStdString());
    }
    app.Core().Settings().Current().redrawShowsNumbers = 0;

    // A right click leaves the selection alone and offers the menu of what is selected.
    control.setCurrentItem(root);
    // The pointer is over the second sweep while the root is selected, so a menu that followed the
    // pointer would be the wrong one.
    QTest::mouseClick(control.viewport(), Qt::RightButton, {},
                      control.visualItemRect(root->child(0)->child(1)).center());
    QCOMPARE(control.currentItem(), root);
    QTRY_VERIFY(tree.RootMenu()->isVisible());
    // An open pop-up takes the mouse and keyboard, so it is closed before the test goes on. Its
    // actions can still be looked up and triggered.
    tree.RootMenu()->close();
    QCOMPARE(MenuAction(tree.RootMenu(), "Export all series as abf") != nullptr, true);

    // Series 2 through the pop-up menu, then sweep 2 of the first through the Edit menu.
    control.setCurrentItem(root->child(1));
    tree.RightClick(control.mapToGlobal(QPoint(20, 20)));
    QTRY_VERIFY(tree.ItemMenu()->isVisible());
    QAction* remove = MenuAction(tree.ItemMenu(), "Delete");
    QVERIFY(remove != nullptr);
    tree.ItemMenu()->close();
    // Triggered directly after the menu is closed. Should a confirmation be asked, the host says
    // yes.
    remove->trigger();
    // The series are numbered by position: the former third one is now called "Series 2".
    QCOMPARE(Texts(root), (QStringList{"Series 1 - IV", "Series 2 - IV"}));
    // The selection has moved to the series before the deleted one; the sweep deletion below
    // behaves the same way.
    QCOMPARE(control.currentItem(), root->child(0));
    control.setCurrentItem(root->child(0)->child(1));
    frame.Commands().Action("Edit", "Delete item")->trigger();
    // Unlike the series, the remaining sweep item keeps the text it had, so "sweep 3 " now stands
    // in second place.
    QCOMPARE(Texts(root->child(0)), (QStringList{"sweep 1 ", "sweep 3 "}));
    QCOMPARE(control.currentItem(), root->child(0)->child(0));
    QCOMPARE(Texts(root->child(1)), (QStringList{"sweep 1 ", "sweep 2 ", "sweep 3 "}));

    // A renamed sweep.
    control.setCurrentItem(root->child(0)->child(1));
    // Queued before the trigger, because the prompt is answered while the command runs.
    host.texts.push_back("washed");
    MenuAction(tree.ItemMenu(), "Edit entry name")->trigger();
    QCOMPARE(host.prompts, std::vector<std::string>{"Label"});
    // Renaming writes the whole entry anew, and the number is now the place in the series, 2. The
    // stored sweepNumber is still 3, as the file shows below.
    QCOMPARE(root->child(0)->child(1)->text(0), QString("sweep 2 washed"));

    frame.Commands().Action("File", "Save (&update)")->trigger();
    {
      // A separate DataFile reads the path again, so the checks see what was written and not what
      // the application holds in memory.
      DataFile onDisk;
      int version = 0;
      QCOMPARE(onDisk.LoadFromPath(path, version, app.Host()), DataFile::LoadResult::kRead);
      QCOMPARE(onDisk.SeriesCount(), 2);
      QCOMPARE(onDisk.SeriesAt(0)->SweepCount(), 2);
      QCOMPARE(onDisk.SeriesAt(0)->SweepAt(0)->sweepNumber, 1);
      QCOMPARE(onDisk.SeriesAt(0)->SweepAt(1)->sweepNumber, 3);
      QCOMPARE(onDisk.SeriesAt(0)->SweepAt(1)->label, std::string("washed"));
      QCOMPARE(onDisk.SeriesAt(1)->SweepCount(), 3);
    }

    // Reopened, the tree is built again from the file.
    host.files.push_back(path);
    frame.Commands().Action("File", "&Open read only")->trigger();
    QCOMPARE(control.topLevelItemCount(), 1);
    // Reopening rebuilds the tree, so the earlier root pointer may no longer be valid and is
    // fetched again.
    root = control.topLevelItem(0);
    QCOMPARE(Texts(root), (QStringList{"Series 1 - IV", "Series 2 - IV"}));
    QCOMPARE(Texts(root->child(0)), (QStringList{"sweep 1 ", "sweep 2 washed"}));
    QVERIFY(host.Alerts().empty());
  }

  void exportAndCopyFromTheTree() {
    auto owned = std::make_unique<AnsweringHost>(OfflineProfile(dir_.filePath("export.ini")));
    AnsweringHost& host = *owned;
    const std::string path = dir_.filePath("exp.dat").toStdString();
    {
      // The data file is written and its DataFile released before the application starts, which
      // then gets the path as an argument.
      DataFile file;
      auto series = std::make_unique<QrSeries>();
      series->stimulation = QrStimulation::MakeDefault();
      for (int s = 0; s < 2; ++s) {
        auto sweep = std::make_unique<Sweep>();
        sweep->numberOfPoints = 30;
        sweep->AllocateBuffers();
        // The first sweep runs from 0 to 29 and the second from -10 to 19, so the first numbers of
        // a copy tell which sweep it came from.
        for (int i = 0; i < 30; ++i) sweep->data[0][i] = static_cast<std::int16_t>(i - 10 * s);
        series->AddSweep(std::move(sweep));
      }
      file.AddSeries(std::move(series));
      std::string reason;
      // The host still belongs to owned here; it moves into the application only after it has
      // served this save.
      QCOMPARE(file.SaveToPath(path, host, reason), DataFile::SaveResult::kSaved);
    }
    CQuarbelApp app(std::move(owned), [] { return std::vector<std::string>{"ui_DataTree_test"}; });
    QVERIFY(app.Start({"quarbel", QString::fromStdString(path)}));
    CMainFrame& frame = *app.MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QTRY_VERIFY(frame.MainView().View()->FirstDrawingDone());
    QTreeWidget& control = frame.DataTree().View().Control();
    QTRY_COMPARE(control.topLevelItemCount(), 1);
    QTRY_COMPARE(control.topLevelItem(0)->childCount(), 1);

    // Export of the series as raw samples, chosen in the dialog.
    control.setCurrentItem(control.topLevelItem(0)->child(0));
    const std::string exported = dir_.filePath("raw.bin").toStdString();
    // Answers the question for the file to write, which comes while the export command runs.
    host.files.push_back(exported);
    {
      DialogAnswer<ExportDiag> answer([](ExportDiag& dialog) { dialog.KindButton(4)->click(); });
      frame.Commands().Action("File", "&Export")->trigger();
      QCOMPARE(answer.answered, 1);
    }
    // Two sweeps of 30 points at 2 bytes each make 120 bytes, so the raw export holds samples and
    // nothing else.
    QCOMPARE(QFile(QString::fromStdString(exported)).size(), qint64(2 * 30 * 2));
    // The kind clicked in the dialog stays in the settings after the export.
    QCOMPARE(app.Core().Settings().Current().exportKind, 4);

    // The copy of the second sweep in raw numbers onto the clipboard.
    control.setCurrentItem(control.topLevelItem(0)->child(0)->child(1));
    {
      DialogAnswer<ExportFormatDiag> answer([](ExportFormatDiag& dialog) {
        dialog.TimeButton(0)->click();
        dialog.DataButton(0)->click();
      });
      MenuAction(frame.DataTree().View().ItemMenu(), "Copy active channel to clipboard")->trigger();
      QCOMPARE(answer.answered, 1);
    }
    // Eleven characters reach just to the end of the second value. The time column shows 0 and 1,
    // and the samples -10 and -9 are those of the second sweep.
    QCOMPARE(QGuiApplication::clipboard()->text().left(11), QString("0\t-10\r\n1\t-9"));

    frame.Commands().Action("Edit", "Show &Info")->trigger();
    // The second sweep is still selected, and the information about it is the newest message line.
    QCOMPARE(app.Core().Messages().Lines().back(), std::string("Number of data points: 30. "));
    QVERIFY(host.Alerts().empty());
  }

 private:
  QTemporaryDir dir_;
};

QTEST_MAIN(DataTreeTest)
#include "DataTree_test.moc"
