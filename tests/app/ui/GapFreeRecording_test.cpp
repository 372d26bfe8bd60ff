#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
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

}  // namespace

// Ten seconds of gap-free data on the offline interface in the whole application, saved after the recording and
// read back chunk for chunk.
class GapFreeRecordingTest : public QObject {
  Q_OBJECT

 private slots:
  void recordedChunksAreSavedAndReadBack() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    {
      QFile profile(dir.filePath("gapfree.ini"));
      QVERIFY(profile.open(QIODevice::WriteOnly));
      profile.write("[InterfaceSection]\nInterfaceItem=0\n");
    }
    ModalDialogCanceller canceller;
    auto owned = std::make_unique<FastClockHost>(dir.filePath("gapfree.ini"));
    FastClockHost* host = owned.get();
    const std::string path = dir.filePath("gapfree.dat").toStdString();
    host->files.push_back(path);  // the data-file question of the first drawing
    CQuarbelApp app(std::move(owned), [] { return std::vector<std::string>{"ui_GapFreeRecording_test"}; });
    QVERIFY(app.Start({"quarbel"}));
    CMainFrame& frame = *app.MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QTRY_COMPARE(frame.windowTitle(), QString::fromStdString("Quarbel - " + path));
    CQuarbelView* view = frame.MainView().View();
    QuarbelCore& core = app.Core();
    SettingsRecord& settings = core.Settings().Current();
    QCOMPARE(settings.storeOnFile, 1);
    settings.numberOfChannels = 2;
    settings.gapFreeSampleTimeMs = 1.0;
    settings.gapFreeTimeWindowS = 2.0;  // chunks of 2000 points
    settings.noOnlineAnalysis = 1;      // every chunk announces itself
    settings.updateDiskFileAfterEachSeries = 1;

    QVERIFY(view->Controls().GapFreeButton()->isEnabled());
    Trigger(frame, "Actions", "Start &gap-free recording");
    QVERIFY(view->Controls().GapFreeButton()->State());
    QTRY_VERIFY(HasLine(core, "sweep: 1; "));
    QTRY_VERIFY_WITH_TIMEOUT(HasLine(core, "sweep: 6; "), 20000);  // five chunks, ten seconds
    view->Core().Commands().Stop();                                // after the next complete chunk
    QTRY_VERIFY_WITH_TIMEOUT(view->Core().Commands().Idle(), 20000);
    QTRY_VERIFY(!view->Controls().GapFreeButton()->State());
    QVERIFY(HasLine(core, "Saving on File: " + path));
    QVERIFY(!HasLine(core, "DATA LOST"));
    QVERIFY(!HasLine(core, "ERROR"));
    QVERIFY(host->Alerts().empty());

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

    host->files.push_back(path);
    Trigger(frame, "File", "&Open read only");
    QVERIFY(host->Alerts().empty());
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
};

QTEST_MAIN(GapFreeRecordingTest)
#include "GapFreeRecording_test.moc"
