/*
 * Saves figures of a made-up step series as SVG, PNG and PDF and judges them by what the files
 * contain: numbers of paths and texts, image sizes and the places of dark pixels. The PDF is
 * turned back into an image and matched against a PNG of the same resolution, while the
 * command-line tool's PNG must equal the application's exactly. The tests share one series built
 * in memory, one settings object and one folder.
 */
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <memory>

#include "FakeHost.h"
#include "TempDir.h"
#include "app/ui/view/FigureFile.h"
#include "app/ui/view/ViewFigure.h"
#include "data/DataFile.h"
#include "data/QrSeries.h"
#include "data/RecordingMode.h"
#include "data/Sweep.h"
#include "settings/SettingsSets.h"
#include "stim/QrStimulation.h"
#include "ui/SvgContents.h"

namespace {

constexpr int kSweeps = 5;
constexpr int kChannels = 2;

// A family of steps of rising amplitude, like an IV series, on two channels.
std::unique_ptr<DataFile> StepFamily() {
  auto file = std::make_unique<DataFile>();
  auto series = std::make_unique<QrSeries>();
  series->NumberOfChannels = kChannels;
  series->RecordingMode = kWholeCell;
  series->stimulation = QrStimulation::MakeDefault();
  for (int s = 0; s < kSweeps; ++s) {
    auto sweep = std::make_unique<Sweep>();
    sweep->numberOfChannels = kChannels;
    sweep->numberOfPoints = 2000;
    sweep->sweepNumber = s + 1;
    // Takes no arguments, so the numbers of channels and points have to be set on the sweep
    // before.
    sweep->AllocateBuffers();
    // Points 501 to 1499 carry the step, the rest are 0. The highest step is 2000 * 5 * 2 = 20000,
    // which fits 16 bits; a limit of 32767 leaves little room for more sweeps or channels.
    for (int c = 0; c < kChannels; ++c)
      for (int i = 0; i < 2000; ++i)
        sweep->data[c][i] = static_cast<std::int16_t>(i > 500 && i < 1500 ? 2000 * (s + 1) * (c + 1) : 0);
    series->AddSweep(std::move(sweep));
  }
  file->AddSeries(std::move(series));
  return file;
}

// Grey runs from 0 to 255, so this takes in black and strong lines and leaves out pale ones and
// the light rims of smoothed lines.
bool Dark(QRgb pixel) { return qGray(pixel) < 96; }

int DarkPixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += Dark(image.pixel(x, y)) ? 1 : 0;
  return count;
}

// Searches a square around the point; a reach of 1 covers 9 pixels. Positions outside the image
// are skipped, so points on the edge can be asked for too.
bool DarkNear(const QImage& image, int x, int y, int reach) {
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx)
      if (image.valid(x + dx, y + dy) && Dark(image.pixel(x + dx, y + dy))) return true;
  return false;
}

}  // namespace

class FigureTest : public QObject {
  Q_OBJECT

 private:
  FakeHost host_;
  // Built from host_, which therefore has to be declared before it.
  SettingsSets settings_{host_};
  std::unique_ptr<DataFile> file_ = StepFamily();
  TempDir folder_;

  // With the default of -1 the figure shows the whole series, while 0 picks the first sweep. The
  // content only points to file_, which stays owned by the test.
  FigureContent Content(int sweep = -1) const {
    FigureContent content;
    content.file = file_.get();
    content.fileName = QStringLiteral("steps.dat");
    content.series = 0;
    content.sweep = sweep;
    content.viewSize = QSize(800, 600);
    return content;
  }
  QString Path(const char* name) const { return QString::fromStdString(folder_.File(name)); }

 private slots:
  void initTestCase() { settings_.Current().dimmedOverlay = 0; }

  void svgHoldsOnePathPerSweepAndTheScaleBarTexts() {
    ViewFigure figure(host_, settings_);
    const QString path = Path("steps.svg");
    // Save returns an empty string on success and otherwise the reason, so comparing with an empty
    // QString prints the reason when it fails.
    QCOMPARE(FigureFile::Save(figure, Content(), path), QString());
    const SvgContents svg = SvgContents::Read(path);
    QVERIFY2(svg.error.isEmpty(), qPrintable(svg.error));
    const QStringList& texts = svg.texts;
    // Five sweeps on two channels give 10 paths.
    QCOMPARE(svg.paths, kSweeps * kChannels);
    QVERIFY(texts.contains(QStringLiteral("steps.dat    Series 1: IV    5 sweeps")));
    QCOMPARE(texts.filter(QRegularExpression(QStringLiteral("^[0-9.]+ ms$"))).size(), kChannels);
    // The \S* lets a unit prefix stand before A or V. One such text and one in ms are expected for
    // each channel.
    QCOMPARE(texts.filter(QRegularExpression(QStringLiteral("^[0-9.]+ \\S*[AV]$"))).size(), kChannels);
  }

  void pngHasTheSizeOfItsResolution() {
    ViewFigure figure(host_, settings_);
    const QSize logical = figure.LogicalSize(Content());
    for (int dpi : {96, 300}) {
      const QString path = Path("steps.png");
      QCOMPARE(FigureFile::Save(figure, Content(0), path, dpi), QString());
      const QImage image(path);
      // The logical size counts at 96 dpi, so at 300 dpi both sides grow by 3.125 and are rounded
      // to whole pixels.
      QCOMPARE(image.size(), QSize(qRound(logical.width() * dpi / 96.0), qRound(logical.height() * dpi / 96.0)));
      // An inch is 0.0254 m: 300 dpi are stored as 11811 dots per metre.
      QCOMPARE(image.dotsPerMeterX(), qRound(dpi / 0.0254));
      // The right size alone would also fit a blank image.
      QVERIFY(DarkPixels(image) > 1000);
    }
  }

  void refusesWhatItCannotWrite() {
    ViewFigure figure(host_, settings_);
    QVERIFY(FigureFile::Save(figure, Content(), Path("steps.gif")).contains(QStringLiteral(".png, .pdf or .svg")));
    // The ending is fine here; it is the resolution of 5 that is refused.
    QVERIFY(FigureFile::Save(figure, Content(), Path("steps.png"), 5).contains(QStringLiteral("resolution")));
    FigureContent missing = Content();
    // The file holds one series, at index 0, so 7 names none. The refusal must not leave a file
    // behind either.
    missing.series = 7;
    QVERIFY(!FigureFile::Save(figure, missing, Path("missing.pdf")).isEmpty());
    QVERIFY(!QFile::exists(Path("missing.pdf")));
  }

  // The PDF page, rendered by poppler, shows the traces where the screen-resolution image has them.
  void pdfRendersTheTracesWhereTheScreenDrawsThem() {
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty()) QSKIP("pdftoppm (poppler-utils) is not installed");
    ViewFigure figure(host_, settings_);
    QCOMPARE(FigureFile::Save(figure, Content(), Path("steps.pdf")), QString());
    QCOMPARE(FigureFile::Save(figure, Content(), Path("screen.png"), 96), QString());
    // Rendered at 96 dpi like the screen image, so pixel positions can be compared directly. With
    // -singlefile the output is named page.png, without a page number.
    QCOMPARE(QProcess::execute(pdftoppm, {QStringLiteral("-r"), QStringLiteral("96"), QStringLiteral("-png"),
                                          QStringLiteral("-singlefile"), Path("steps.pdf"), Path("page")}),
             0);
    const QImage page(Path("page.png"));
    const QImage screen(Path("screen.png"));
    QVERIFY(!page.isNull());
    // One pixel of difference is allowed for rounding the page size.
    QVERIFY(qAbs(page.width() - screen.width()) <= 1 && qAbs(page.height() - screen.height()) <= 1);
    int dark = 0;
    int matched = 0;
    for (int y = 0; y < screen.height(); ++y)
      for (int x = 0; x < screen.width(); ++x) {
        // Goes one way only: dark pixels of the screen image are looked for in the page, at most
        // one pixel off, and extra dark pixels in the page are not counted.
        if (!Dark(screen.pixel(x, y))) continue;
        ++dark;
        matched += DarkNear(page, x, y, 1) ? 1 : 0;
      }
    QVERIFY(dark > 1000);
    // Nine tenths are enough, because the two renderers smooth edges differently. The check before
    // it keeps a nearly empty image from passing.
    QVERIFY2(matched >= dark * 9 / 10, qPrintable(QStringLiteral("%1 of %2").arg(matched).arg(dark)));
  }

  // "quarbel-tool figure" draws what the application draws for the same series, pixel for pixel.
  void theToolsFigureIsTheApplications() {
    const std::string data = folder_.File("steps.dat");
    std::string error;
    QCOMPARE(file_->SaveToPath(data, host_, error), DataFile::SaveResult::kSaved);
    const QString toolPng = Path("tool.png");
    QProcess tool;
    // The path of the tool is set by the build. The tool counts series from 1, so "--series 1" is
    // index 0 in Content().
    tool.start(QStringLiteral(QUARBEL_TOOL),
               {QStringLiteral("figure"), QString::fromStdString(data), QStringLiteral("--series"), QStringLiteral("1"),
                QStringLiteral("-o"), toolPng});
    QVERIFY(tool.waitForFinished(60000));
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());

    FakeHost host;
    // The shared settings_ will not do here, since initTestCase has changed dimmedOverlay in them.
    SettingsSets defaults(host);  // the tool draws with the default settings
    ViewFigure figure(host, defaults);
    const QString appPng = Path("application.png");
    QCOMPARE(FigureFile::Save(figure, Content(), appPng), QString());
    const QImage fromTool(toolPng);
    const QImage fromApplication(appPng);
    QVERIFY(!fromTool.isNull());
    QCOMPARE(fromTool.size(), fromApplication.size());
    QVERIFY(DarkPixels(fromApplication) > 1000);
    // Images in different pixel formats do not compare equal, so both are brought to the same one
    // first.
    QVERIFY(fromTool.convertToFormat(QImage::Format_RGB32) == fromApplication.convertToFormat(QImage::Format_RGB32));
  }
};

QTEST_MAIN(FigureTest)
#include "Figure_test.moc"
