/*
 * Exports recorded series to abf files through the real menu and reads the headers back from disk.
 * A data file with one gap-free and one episodic series is saved first and then opened by the
 * application at start. A timer answers the modal question that the export raises, and the
 * headers, the stored setting and the message lines show what the answer led to. The dialog is
 * also tested by itself.
 */
#include <QAction>
#include <QDialogButtonBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>

#include "app/shell/QuarbelCore.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CQuarbelApp.h"
#include "app/ui/MainFrameCommands.h"
#include "app/ui/MainViewPane.h"
#include "app/ui/view/CQuarbelView.h"
#include "data/DataFile.h"
#include "data/export/AbfHeader.h"
#include "data/export/AbfHeaderLayout.h"
#include "data/ui/CQuarbelDoc.h"
#include "data/ui/GapFreeInAbfDiag.h"
#include "stim/QrStimulation.h"
#include "ui/ScriptedApp.h"

namespace {

// The samples are 100 * s + i, so the same index differs from sweep to sweep. The largest used
// here is 249, well within 16 bits.
std::unique_ptr<QrSeries> SeriesOf(int sweeps, int points, bool gapFree) {
  auto series = std::make_unique<QrSeries>();
  series->gapFree = gapFree ? 1 : 0;
  series->stimulation = QrStimulation::MakeDefault();
  for (int s = 0; s < sweeps; ++s) {
    auto sweep = std::make_unique<Sweep>();
    // The point count has to be set before AllocateBuffers, which takes no size of its own.
    sweep->numberOfPoints = points;
    sweep->AllocateBuffers();
    for (int i = 0; i < points; ++i) sweep->data[0][i] = static_cast<std::int16_t>(100 * s + i);
    series->AddSweep(std::move(sweep));
  }
  return series;
}

// The bytes start as zeros, so a file that cannot be opened yields an all-zero header and the
// comparisons in the caller fail.
AbfHeader HeaderOf(const QString& path) {
  QFile file(path);
  AbfHeader::Bytes bytes{};
  if (file.open(QIODevice::ReadOnly)) file.read(reinterpret_cast<char*>(bytes.data()), bytes.size());
  return AbfHeader(bytes);
}

}  // namespace

class AbfExportTest : public QObject {
  Q_OBJECT

 private slots:
  void gapFreeDialogPresetsAndKeepsTheChoice() {
    GapFreeInAbfDiag many(false);
    QCOMPARE(many.windowTitle(), QString("Export Gap free in abf file"));
    QVERIFY(!many.AsOneTrace());
    // findChildren returns the buttons in the order they were added to their parent, so index 0 is
    // many traces and index 1 is one trace.
    auto radios = many.findChildren<QRadioButton*>();
    QCOMPARE(radios.size(), 2);
    QCOMPARE(radios[0]->text(), QString("Export as many traces"));
    QCOMPARE(radios[1]->text(), QString("Export as 1 trace"));
    radios[1]->click();
    QVERIFY(many.AsOneTrace());
    auto* buttons = many.findChild<QDialogButtonBox*>();
    // There is a single button, so the dialog offers no Cancel.
    QCOMPARE(buttons->buttons().size(), 1);
    QVERIFY(GapFreeInAbfDiag(true).AsOneTrace());
  }

  void exportAllSeriesFromTheFileMenu() {
    QVERIFY(dir_.isValid());
    {
      // The inner block closes the profile, which writes it out, before the application reads it.
      QFile profile(dir_.filePath("abf.ini"));
      QVERIFY(profile.open(QIODevice::WriteOnly));
      profile.write("[InterfaceSection]\nInterfaceItem=0\n");
    }
    auto s = ScriptedApp::Start(dir_.filePath("abf.ini"), "ui_AbfExport_test");
    const std::string path = dir_.filePath("exp12.dat").toStdString();
    {
      // The series are saved to disk and the DataFile is gone before the application opens the
      // path, so everything exported comes from the file.
      DataFile file;
      file.AddSeries(SeriesOf(3, 50, true));
      file.AddSeries(SeriesOf(2, 40, false));
      std::string reason;
      QCOMPARE(file.SaveToPath(path, s.app->Host(), reason), DataFile::SaveResult::kSaved);
    }
    QVERIFY(s.app->Start({"quarbel", QString::fromStdString(path)}));
    CMainFrame& frame = *s.app->MainFrame();
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    QTRY_VERIFY(frame.MainView().View()->FirstDrawingDone());
    QVERIFY(frame.Document().Data().Current() != nullptr);

    // The gap-free series asks; the answer "as 1 trace" is kept in the settings.
    QStringList asked;
    QTimer answer;
    // The dialog blocks inside trigger() below, so the answer has to come from its nested event
    // loop. The timer repeats and does nothing until this dialog is the active modal widget.
    connect(&answer, &QTimer::timeout, [&asked] {
      if (auto* dialog = qobject_cast<GapFreeInAbfDiag*>(QApplication::activeModalWidget())) {
        asked << dialog->windowTitle();
        dialog->findChildren<QRadioButton*>()[1]->click();
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
      }
    });
    answer.start(10);
    QAction* action = frame.Commands().Action("File", "Export all series to abf");
    QVERIFY(action != nullptr);
    QVERIFY(action->isEnabled());
    action->trigger();
    // Exactly one entry means that the episodic second series was exported without a question.
    QCOMPARE(asked, QStringList{"Export Gap free in abf file"});
    QCOMPARE(s.app->Core().Settings().Current().gapFreeExportAsOneTrace, 1);
    QVERIFY(s.host->Alerts().empty());

    const AbfHeader joined = HeaderOf(dir_.filePath("exp12-s1.abf"));
    QCOMPARE(joined.Text(abf::lFileSignature, 4), std::string("ABF "));
    QCOMPARE(joined.I32(abf::lActualEpisodes), 1);
    // The three sweeps of 50 points are joined into one episode of 150 samples. The second series
    // keeps its 2 episodes of 40.
    QCOMPARE(joined.I32(abf::lNumSamplesPerEpisode), 150);
    const AbfHeader episodes = HeaderOf(dir_.filePath("exp12-s2.abf"));
    QCOMPARE(episodes.I32(abf::lActualEpisodes), 2);
    QCOMPARE(episodes.I32(abf::lNumSamplesPerEpisode), 40);
    const auto& lines = s.app->Core().Messages().Lines();
    QVERIFY(std::find(lines.begin(), lines.end(),
                      "Exporting series 2 to the abf file: " + dir_.filePath("exp12-s2.abf").toStdString()) !=
            lines.end());
  }

 private:
  QTemporaryDir dir_;
};

QTEST_MAIN(AbfExportTest)
#include "AbfExport_test.moc"
