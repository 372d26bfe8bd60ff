#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/QuarbelCore.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CQuarbelApp.h"
#include "app/ui/MainFrameCommands.h"
#include "app/ui/MainViewPane.h"
#include "app/ui/view/CQuarbelView.h"
#include "app/ui/view/ViewControlPanel.h"
#include "base/ui/ColorButton.h"
#include "data/DataFile.h"
#include "data/GapFreeParams.h"
#include "data/QrSeries.h"
#include "data/Sweep.h"
#include "data/ui/CQuarbelDoc.h"
#include "stim/QrStimulation.h"
#include "ui/ScriptedQtHost.h"

namespace {

// The scripted host on a clock that runs four times as fast as the real one, so that ten seconds of recording
// take two and a half; the offline ring of one chunk still holds half a second of real time.
class FastClockHost : public ScriptedQtHost {
 public:
  static constexpr double kSpeed = 4.0;
  using ScriptedQtHost::ScriptedQtHost;
  double MonotonicSeconds() override { return kSpeed * ScriptedQtHost::MonotonicSeconds(); }
};

using Chunks = std::vector<std::vector<std::int16_t>>;

Chunks ChunksOf(const QrSeries& series, int channel) {
  Chunks chunks;
  for (const Sweep* sweep = series.sweeps.get(); sweep != nullptr; sweep = sweep->Next())
    chunks.emplace_back(sweep->data[channel].begin(), sweep->data[channel].end());
  return chunks;
}

bool HasLine(QuarbelCore& core, const std::string& line) {
  for (const auto& stored : core.Messages().Lines())
    if (stored.rfind(line, 0) == 0) return true;
  return false;
}

void Trigger(CMainFrame& frame, const char* menu, const char* text) {
  QAction* action = frame.Commands().Action(menu, text);
  QVERIFY(action != nullptr);
  QVERIFY(action->isEnabled());
  action->trigger();
}

// The application on the fast clock and the offline interface, storing into the data file at path, with
// chunks of 2000 points of two channels that announce themselves and a save after the recording.
struct GapFreeApp {
  GapFreeApp(const QTemporaryDir& dir, const std::string& path) {
    {
      QFile profile(dir.filePath("gapfree.ini"));
      if (profile.open(QIODevice::WriteOnly)) profile.write("[InterfaceSection]\nInterfaceItem=0\n");
    }
    auto owned = std::make_unique<FastClockHost>(dir.filePath("gapfree.ini"));
    host = owned.get();
    host->files.push_back(path);  // the data-file question of the first drawing
    app = std::make_unique<CQuarbelApp>(std::move(owned),
                                        [] { return std::vector<std::string>{"ui_GapFreeRecording_test"}; });
  }

  // Starts the application, records until `chunks` chunks are complete, stops after the next one and waits
  // until the recording has ended.
  void Record(const std::string& path, int chunks) {
    QVERIFY(app->Start({"quarbel"}));
    frame = app->MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(frame));
    QTRY_COMPARE(frame->windowTitle(), QString::fromStdString("Quarbel - " + path));
    view = frame->MainView().View();
    SettingsRecord& settings = app->Core().Settings().Current();
    QCOMPARE(settings.storeOnFile, 1);
    settings.numberOfChannels = 2;
    settings.gapFreeSampleTimeMs = 1.0;
    settings.gapFreeTimeWindowS = 2.0;  // chunks of 2000 points
    settings.noOnlineAnalysis = 1;      // every chunk announces itself
    settings.updateDiskFileAfterEachSeries = 1;
    if (beforeStart) beforeStart();

    QVERIFY(view->Controls().GapFreeButton()->isEnabled());
    Trigger(*frame, "Actions", "Start &gap-free recording");
    QVERIFY(view->Controls().GapFreeButton()->State());
    QTRY_VERIFY(HasLine(app->Core(), "sweep: 1; "));
    const std::string last = "sweep: " + std::to_string(chunks + 1) + "; ";
    QTRY_VERIFY_WITH_TIMEOUT(HasLine(app->Core(), last), 20000);
    view->Core().Commands().Stop();  // after the next complete chunk
    QTRY_VERIFY_WITH_TIMEOUT(view->Core().Commands().Idle(), 20000);
    QTRY_VERIFY(!view->Controls().GapFreeButton()->State());
    QVERIFY(!HasLine(app->Core(), "DATA LOST"));
    QVERIFY(!HasLine(app->Core(), "ERROR"));
  }

  FastClockHost* host = nullptr;
  std::unique_ptr<CQuarbelApp> app;
  CMainFrame* frame = nullptr;
  CQuarbelView* view = nullptr;
  std::function<void()> beforeStart;
  ModalDialogCanceller canceller;
};

}  // namespace

class GapFreeRecordingTest : public QObject {
  Q_OBJECT

 private slots:
  // Ten seconds of gap-free data in the whole application, saved after the recording and read back chunk for
  // chunk.
  void recordedChunksAreSavedAndReadBack() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const std::string path = dir.filePath("gapfree.dat").toStdString();
    GapFreeApp s(dir, path);
    s.Record(path, 5);  // five chunks, ten seconds
    if (QTest::currentTestFailed()) return;
    QVERIFY(HasLine(s.app->Core(), "Saving on File: " + path));
    QVERIFY(s.host->Alerts().empty());

    CMainFrame& frame = *s.frame;
    const DataFile* recorded = frame.Document().Data().Current();
    QVERIFY(recorded != nullptr);
    QCOMPARE(recorded->SeriesCount(), 1);
    const QrSeries& series = *recorded->SeriesAt(0);
    QCOMPARE(series.gapFree, 1);
    QCOMPARE(series.NumberOfChannels, 2);
    const int chunks = series.SweepCount();
    QVERIFY(chunks >= 6);
    const Chunks channel0 = ChunksOf(series, 0);
    const Chunks channel1 = ChunksOf(series, 1);
    for (const auto& chunk : channel0) QCOMPARE(chunk.size(), std::size_t{2000});

    s.host->files.push_back(path);
    Trigger(frame, "File", "&Open read only");
    QVERIFY(s.host->Alerts().empty());
    const DataFile* reopened = frame.Document().Data().Current();
    QVERIFY(reopened != nullptr && reopened != recorded);
    QCOMPARE(reopened->SeriesCount(), 1);
    const QrSeries& read = *reopened->SeriesAt(0);
    QCOMPARE(read.gapFree, 1);
    QCOMPARE(read.SweepCount(), chunks);
    QVERIFY(ChunksOf(read, 0) == channel0);
    QVERIFY(ChunksOf(read, 1) == channel1);
    QVERIFY(read.stimulation != nullptr);
    QCOMPARE(read.stimulation->name, std::string("Gap Free"));
    QVERIFY(read.gapFreeEvents != nullptr);
    QCOMPARE(read.gapFreeEvents->kind, std::int32_t{GapFreeParams::kHoldingPotential});
    for (int s = 0; s < chunks; ++s) QCOMPARE(read.SweepAt(s)->sweepNumber, s + 1);
  }

  // The save after the recording fails (the file's folder has gone): it says so, and the chunks stay in memory
  // as unsaved data.
  void failedSaveKeepsTheChunksUnsaved() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("gone"));
    const std::string path = dir.filePath("gone/gapfree.dat").toStdString();
    GapFreeApp s(dir, path);
    s.beforeStart = [&] { QVERIFY(QDir(dir.filePath("gone")).removeRecursively()); };
    s.Record(path, 1);
    if (QTest::currentTestFailed()) return;
    QTRY_VERIFY(!s.host->Alerts().empty());
    QCOMPARE(s.host->Alerts(), std::vector<std::string>{"ERROR: DATA NOT SAVED"});
    QVERIFY(!QFile::exists(QString::fromStdString(path)));
    CQuarbelDoc& document = s.frame->Document();
    QVERIFY(document.Data().HoldsUnsavedData());
    QVERIFY(document.Data().Current()->SeriesAt(0)->SweepCount() >= 2);
  }
};

QTEST_MAIN(GapFreeRecordingTest)
#include "GapFreeRecording_test.moc"
