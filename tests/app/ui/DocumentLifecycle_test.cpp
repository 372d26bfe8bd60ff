/*
 * Follows data files through the running application: asked for at the first drawing, recorded
 * into, saved, reopened read only, gone from the recent files, and named on the command line both
 * whole and damaged. Each test starts the application with a scripted host and a profile path of
 * its own, then compares the document, the settings, the message lines and the window title.
 * Answers for file questions are queued before the step that asks. Samples are copied out of a
 * series into plain vectors, so one copy taken after the recording can be held against the file on
 * disk and against the reopened document.
 */
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "acq/AcquisitionState.h"
#include "acq/AdDaInterface.h"
#include "acq/PulsedSeriesControl.h"
#include "acq/PulsedSeriesFrame.h"
#include "app/shell/QuarbelCore.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CQuarbelApp.h"
#include "app/ui/MainFrameCommands.h"
#include "app/ui/MainViewPane.h"
#include "app/ui/view/CQuarbelView.h"
#include "app/ui/view/ViewControlPanel.h"
#include "base/ui/ColorButton.h"
#include "data/DataFile.h"
#include "data/QrSeries.h"
#include "data/Sweep.h"
#include "data/document/AcquisitionGuard.h"
#include "data/ui/CQuarbelDoc.h"
#include "stim/QrStimulation.h"
#include "stim/WorkingBuffers.h"
#include "ui/ScriptedApp.h"

namespace {

ScriptedApp StartApp(const QString& profile) { return ScriptedApp::Start(profile, "ui_DocumentLifecycle_test"); }

// The checks return from this helper only, so a missing or disabled entry is reported and not
// triggered, while the calling test goes on.
void Trigger(CMainFrame& frame, const char* text) {
  QAction* action = frame.Commands().Action("File", text);
  QVERIFY(action != nullptr);
  QVERIFY(action->isEnabled());
  action->trigger();
}

using Samples = std::vector<std::vector<std::int16_t>>;

// Follows the linked list of sweeps and copies channel 0 of each, so the result outlives the
// series. The outer index is the sweep, the inner one the point.
Samples SamplesOf(const QrSeries& series) {
  Samples samples;
  for (const Sweep* sweep = series.sweeps.get(); sweep != nullptr; sweep = sweep->Next())
    samples.emplace_back(sweep->data[0].begin(), sweep->data[0].end());
  return samples;
}

// Reads the button on the panel and not the setting, so a test can check that the two agree.
bool StoreButtonOn(CMainFrame& frame) { return frame.MainView().View()->Controls().StoreButton()->State(); }

// The whole line must be equal, but it may stand anywhere among the messages; the order of lines
// is not checked.
bool HasLine(QuarbelCore& core, const std::string& line) {
  for (const auto& stored : core.Messages().Lines())
    if (stored == line) return true;
  return false;
}

// The working folder while it lives.
class WorkingFolder {
 public:
  // The working folder belongs to the whole process, so it is changed only for a scope and put
  // back by the destructor. A relative file name has to be resolved before that scope ends.
  explicit WorkingFolder(const QString& folder) : previous_(QDir::currentPath()) { QDir::setCurrent(folder); }
  ~WorkingFolder() { QDir::setCurrent(previous_); }

 private:
  QString previous_;
};

// The QFile closes on return, so the content is on disk before an application started afterwards
// reads the profile.
void WriteProfile(const QString& path, const QByteArray& content) {
  QFile profile(path);
  QVERIFY(profile.open(QIODevice::WriteOnly));
  profile.write(content);
}

// Alerts that, like the real modal box, handle the events that come while they are open; what the program
// asks meanwhile, and the main window's title when a file is asked for, are noted.
class ModalAlertHost : public ScriptedQtHost {
 public:
  using ScriptedQtHost::ScriptedQtHost;

  // The text is noted first, then events are handled with the flag up. Anything that was waiting
  // in the queue, such as a first drawing, gets its chance to run under the alert, as it would
  // under a real box.
  void Alert(const std::string& text) override {
    ScriptedQtHost::Alert(text);
    alertOpen_ = true;
    // Several rounds, because handling one event can post another that is delivered only in a
    // later round.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    alertOpen_ = false;
  }
  std::optional<std::string> ChooseFileToSave(const FileChoiceRequest& request) override {
    // The flag is up here only when the question came out of the event loop in Alert, that is,
    // while the box was still open.
    if (alertOpen_) askedUnderAnAlert.push_back(request.title);
    // The main window's title; the model window is a main window too, hidden until shown.
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<QMainWindow*>(widget) != nullptr && widget->isVisible())
        titlesWhenAsked.push_back(widget->windowTitle());
    return ScriptedQtHost::ChooseFileToSave(request);
  }

  // Titles of the file questions that came too early; a correct start leaves this empty.
  std::vector<std::string> askedUnderAnAlert;
  // Gets one entry for each visible main window at each question, so a size of 1 stands for one
  // question with one window showing.
  QStringList titlesWhenAsked;

 private:
  bool alertOpen_ = false;
};

}  // namespace

class DocumentLifecycleTest : public QObject {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(dir_.isValid()); }

  void recordedSeriesIsSavedAndReadBackSampleForSample() {
    ModalDialogCanceller canceller;
    auto s = StartApp(dir_.filePath("record.ini"));
    const std::string path = dir_.filePath("series.dat").toStdString();
    // Queued before Start, since the question comes by itself once the window draws.
    s.host->files.push_back(path);  // the data-file question of the first drawing
    QVERIFY(s.app->Start({"quarbel"}));
    CMainFrame& frame = *s.app->MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QTRY_COMPARE(frame.windowTitle(), QString::fromStdString("Quarbel - " + path));
    QCOMPARE(s.host->titles, std::vector<std::string>{"Data File to write ..."});
    CQuarbelDoc& document = frame.Document();
    QVERIFY(document.Data().Current() != nullptr);
    QuarbelCore& core = s.app->Core();
    SettingsRecord& settings = core.Settings().Current();
    // A file was chosen, so storing is on; the test with the cancelled question expects 0 here.
    QCOMPARE(settings.storeOnFile, 1);
    // Makes the end of the series write the file, which is checked below before the menu's save is
    // used.
    settings.updateDiskFileAfterEachSeries = 1;

    // A pulsed series of the default protocol on the offline interface, stored into the document's files.
    AcquisitionState state;
    AdDaInterface adda(s.app->Host(), state.clippingDetected);
    // The lambda hands out the address of the application's own record, so the interface works
    // with the same settings the test changes.
    adda.SetSettingsSource([&settings] { return &settings; });
    WorkingBuffers buffers;
    buffers.Ensure(1000);
    PulsedSeriesFrame seriesFrame;
    QrSeries seriesTemplate;
    std::unique_ptr<QrStimulation> list = QrStimulation::MakeDefault();
    // Gets the slots, the byte counter and the lock of the document, so the series goes straight
    // into the document's data. It is declared after the local objects it is given and is
    // therefore destroyed before them.
    PulsedSeriesControl control{AcquisitionContext{
        s.app->Host(), state, adda, buffers, seriesFrame, seriesTemplate, [&settings] { return &settings; }, list,
        document.Data().CurrentSlot(), document.Data().UnsavedSlot(), &document.Data().DataByteCounter(), nullptr,
        &document.Data().DataLock()}};
    // The guard asks the control each time it is called, so the document learns whether a series
    // is running at that moment. The dataModified flag is shared too, and is expected to be down
    // after the save.
    document.ConnectAcquisition(AcquisitionGuard(
                                    [&control] {
                                      return control.SeriesRunning() ? AcquisitionGuard::Running::kRecording
                                                                     : AcquisitionGuard::Running::kNothing;
                                    },
                                    {}),
                                state.dataModified);

    QVERIFY(control.StartSeries(list.get()));
    // The series goes on after StartSeries returns. The test waits for it to stop running and then
    // until Reap says true, and only after that reads the recorded data.
    QTRY_VERIFY_WITH_TIMEOUT(!control.SeriesRunning(), 30000);
    QTRY_VERIFY(control.Reap());

    const DataFile* recorded = document.Data().Current();
    QCOMPARE(recorded->SeriesCount(), 1);
    const Samples samples = SamplesOf(*recorded->SeriesAt(0));
    // One vector for each sweep; the next check keeps two empty sweeps from being compared.
    QCOMPARE(samples.size(), std::size_t(list->numberOfSweeps));
    QVERIFY(!samples[0].empty());
    QVERIFY(samples.front() != samples.back());  // the protocol's step changes from sweep to sweep
    // The document's counter may be larger than what the file itself counts, but not smaller.
    QVERIFY(document.Data().DataBytes() >= recorded->DataBytes());

    // The save after the series has written the file already; the menu's save writes it again, unasked.
    QVERIFY(HasLine(core, "Saving on File: " + path));
    {
      DataFile onDisk;
      int version = 0;
      QCOMPARE(onDisk.LoadFromPath(path, version, s.app->Host()), DataFile::LoadResult::kRead);
      QCOMPARE(onDisk.SeriesCount(), 1);
      // Compared sample for sample with the copy taken from memory, so an error in writing or in
      // reading would show.
      QVERIFY(SamplesOf(*onDisk.SeriesAt(0)) == samples);
    }
    Trigger(frame, "Save (&update)");
    // Neither the save after the series nor the one from the menu has asked anything.
    QVERIFY(s.host->boxes.empty());
    QVERIFY(!state.dataModified);

    // Read back read only: the same samples, sweep for sweep.
    s.host->files.push_back(path);
    Trigger(frame, "&Open read only");
    QVERIFY(s.host->Alerts().empty());
    const DataFile* reopened = document.Data().Current();
    QCOMPARE(reopened->readOnly, 1);
    QCOMPARE(reopened->SeriesCount(), 1);
    QVERIFY(SamplesOf(*reopened->SeriesAt(0)) == samples);
    // Opening read only turns storing off, in the settings and on the panel's button alike.
    QCOMPARE(settings.storeOnFile, 0);
    QVERIFY(!StoreButtonOn(frame));
    QVERIFY(HasLine(core, "Reading from file (read only): " + path));
    QCOMPARE(frame.windowTitle(), QString::fromStdString("Quarbel - " + path));
    // Checked before front() is used, which has no meaning on an empty list.
    QVERIFY(!core.RecentFiles().Files().empty());
    QCOMPARE(core.RecentFiles().Files().front(), path);
    // The newest recent file is the first entry, written as "&1 " and the path.
    bool listed = false;
    for (QAction* action : frame.Commands().Menu("File")->actions())
      listed = listed || action->text() == QString::fromStdString("&1 " + path);
    QVERIFY(listed);

    Trigger(frame, "Save (&update)");
    // On a read-only document the command stays enabled, as Trigger checks, but it answers with
    // this line.
    QCOMPARE(core.Messages().Lines().back(), std::string("File is read only. Nothing saved."));

    // A recent file that has gone away leaves the list when it cannot be opened.
    const std::string moved = path + ".moved";
    // Renamed behind the application's back, so the menu still offers the old path when the entry
    // is triggered.
    QVERIFY(QFile::rename(QString::fromStdString(path), QString::fromStdString(moved)));
    QAction* recent = nullptr;
    for (QAction* action : frame.Commands().Menu("File")->actions())
      if (action->text() == QString::fromStdString("&1 " + path)) recent = action;
    QVERIFY(recent != nullptr);
    // The pointer is not used after this: the entry leaves the menu, and its action may go with
    // it.
    recent->trigger();
    // Gives work that the command may have put in the event queue a chance to run before the
    // alerts and the list are read.
    QCoreApplication::processEvents();
    QVERIFY(s.host->Alerts() == std::vector<std::string>{"could not open file for input in OnFileOpen"});
    const auto& recentFiles = core.RecentFiles().Files();
    QVERIFY(std::find(recentFiles.begin(), recentFiles.end(), path) == recentFiles.end());
    for (QAction* action : frame.Commands().Menu("File")->actions())
      QVERIFY(action->text() != QString::fromStdString("&1 " + path));
    // Called while the state, the buffers and the interface above still exist. The callback lets
    // events be handled during the shutdown.
    control.Shutdown([] { QCoreApplication::processEvents(); });
  }

  void cancelledDataFileQuestionShowsStoringOff() {
    ModalDialogCanceller canceller;
    auto s = StartApp(dir_.filePath("cancel.ini"));
    // No file name is queued in the host, so the data-file question ends without a choice.
    QVERIFY(s.app->Start({"quarbel"}));
    CMainFrame& frame = *s.app->MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QTRY_COMPARE(s.host->titles, std::vector<std::string>{"Data File to write ..."});
    QCOMPARE(s.app->Core().Settings().Current().storeOnFile, 0);
    QVERIFY(!StoreButtonOn(frame));
  }

  void commandLineAndDroppedFilesOpenReadOnly() {
    DataFile file;
    auto series = std::make_unique<QrSeries>();
    series->stimulation = QrStimulation::MakeDefault();
    auto sweep = std::make_unique<Sweep>();
    // Has to match the three samples assigned next, since the channel is filled directly here and
    // AllocateBuffers is not called.
    sweep->numberOfPoints = 3;
    sweep->data[0] = {7, -8, 9};
    series->AddSweep(std::move(sweep));
    file.AddSeries(std::move(series));
    const std::string path = dir_.filePath("given.dat").toStdString();
    ModalDialogCanceller canceller;
    // The interface is chosen already, so no dialog of the first drawing comes before the data-file question.
    WriteProfile(dir_.filePath("given.ini"), "[InterfaceSection]\nInterfaceItem=0\n");
    auto s = StartApp(dir_.filePath("given.ini"));
    std::string reason;
    // Saving needs the host, so the application object exists already, but it is started only once
    // the file is there.
    QCOMPARE(file.SaveToPath(path, s.app->Host(), reason), DataFile::SaveResult::kSaved);
    // Named as in the file's folder: "quarbel given.dat".
    {
      WorkingFolder inDataFolder(dir_.path());
      QVERIFY(s.app->Start({"quarbel", "given.dat"}));
    }
    CMainFrame& frame = *s.app->MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    // The title shows the full path although only "given.dat" was passed: the name was resolved
    // while the working folder was still the data folder.
    QTRY_COMPARE(frame.windowTitle(), QString::fromStdString("Quarbel - " + path));
    const DataFile* opened = frame.Document().Data().Current();
    QVERIFY(opened != nullptr);
    QCOMPARE(opened->readOnly, 1);
    // A negative sample, so a sign lost in the file would show as well as a wrong order.
    QCOMPARE(opened->SeriesAt(0)->SweepAt(0)->data[0][1], std::int16_t(-8));
    // The file given at start is open before the first drawing: storing is off, so no data file is asked for.
    QTRY_VERIFY(frame.MainView().View()->FirstDrawingDone());
    QVERIFY(s.host->titles.empty());
    QCOMPARE(s.app->Core().Settings().Current().storeOnFile, 0);

    QCOMPARE(s.app->Core().RecentFiles().Files().front(), path);

    // A file that cannot be opened leaves the one shown, and its name in the title.
    const std::string missing = dir_.filePath("missing.dat").toStdString();
    s.app->Core().RequestOpenDataFile(missing);
    QCOMPARE(s.host->Alerts(), std::vector<std::string>{"could not open file for input in OnFileOpen"});
    // The message line names the file without its folder, unlike the lines about reading and
    // saving.
    QVERIFY(HasLine(s.app->Core(), "missing.dat: the file cannot be opened: No such file or directory"));
    QCOMPARE(frame.windowTitle(), QString::fromStdString("Quarbel - " + path));
    // Compares pointers: the same DataFile object is still current, not just one with equal
    // content.
    QCOMPARE(frame.Document().Data().Current(), opened);
  }

  // "quarbel damaged.dat": the alert comes first and alone, with a line saying why; the title does not name
  // the file; then the data-file question, and the file chosen there is the one recorded into, storing on.
  void failedCommandLineFileComesBeforeTheDataFileQuestion() {
    const QString damaged = dir_.filePath("damaged.dat");
    {
      QFile file(damaged);
      QVERIFY(file.open(QIODevice::WriteOnly));
      // Seven letters and one more byte make the 8 bytes that the message below reports.
      file.write("Quarbel\x03");
    }
    WriteProfile(dir_.filePath("damaged.ini"), "[InterfaceSection]\nInterfaceItem=0\n");
    ModalDialogCanceller canceller;
    auto host = std::make_unique<ModalAlertHost>(dir_.filePath("damaged.ini"));
    ModalAlertHost& modal = *host;
    // The answer to the data-file question is the damaged file itself, so the test also covers
    // recording into a file that could not be read.
    modal.files.push_back(damaged.toStdString());
    CQuarbelApp app(std::move(host), [] { return std::vector<std::string>{"ui_DocumentLifecycle_test"}; });
    {
      WorkingFolder inDataFolder(dir_.path());
      QVERIFY(app.Start({"quarbel", "damaged.dat"}));
    }
    CMainFrame& frame = *app.MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QTRY_VERIFY(frame.MainView().View()->FirstDrawingDone());
    // Exactly one alert: choosing the same unreadable file for recording does not raise a second
    // one.
    QCOMPARE(modal.Alerts(), std::vector<std::string>{"ERROR IN READING FILE"});
    QVERIFY(modal.askedUnderAnAlert.empty());
    QCOMPARE(modal.titles, std::vector<std::string>{"Data File to write ..."});
    QCOMPARE(modal.titlesWhenAsked.size(), 1);
    // At the time of the question the file had only failed to open, so the title must not name it
    // yet. Only after it is chosen does the title show its path, as checked at the end.
    QVERIFY2(!modal.titlesWhenAsked[0].contains("damaged"), qPrintable(modal.titlesWhenAsked[0]));
    QuarbelCore& core = app.Core();
    QVERIFY(HasLine(core, "Reading from file (read only): " + damaged.toStdString()));
    QVERIFY(HasLine(core, "damaged.dat: the file is 8 bytes long, too short for a data file"));

    const DataFile* current = frame.Document().Data().Current();
    QVERIFY(current != nullptr);
    // This is the data file for recording, which can be written, and not a read-only document as a
    // successful opening from the command line would give.
    QCOMPARE(current->readOnly, 0);
    QCOMPARE(core.Settings().Current().storeOnFile, 1);
    QVERIFY(StoreButtonOn(frame));
    QVERIFY(HasLine(core,
                    "This file could not be read (damaged.dat: the file is 8 bytes long, too short for a data "
                    "file): the data recorded now replace it when they are saved."));
    QCOMPARE(frame.windowTitle(), "Quarbel - " + damaged);
  }

 private:
  QTemporaryDir dir_;
};

QTEST_MAIN(DocumentLifecycleTest)
#include "DocumentLifecycle_test.moc"
