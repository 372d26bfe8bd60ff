// quarbel-figure: the figure of a stored series or sweep, drawn as the main view draws it, without a display.
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

#include "ConsoleHost.h"
#include "FigureOptions.h"
#include "app/ui/view/FigureFile.h"
#include "app/ui/view/ViewFigure.h"
#include "data/DataFile.h"
#include "data/QrSeries.h"
#include "settings/SettingsSets.h"

namespace {

// Exit status for bad arguments, apart from the 1 that Draw returns when loading, selecting or
// saving fails.
constexpr int kUsageError = 2;

// Loads the file, checks that the series and sweep exist, and only then builds the figure, so a
// wrong number ends with its own message before anything is saved.
int Draw(const FigureOptions& options) {
  ConsoleHost host(stderr, stderr);
  DataFile file;
  int version = 0;
  std::string diagnosis;  // which file, where reading stopped and why
  switch (file.LoadFromPath(options.dataFile, version, host, &diagnosis)) {
    case DataFile::LoadResult::kRead:
      break;
    case DataFile::LoadResult::kCouldNotOpen:
      std::fprintf(stderr, "quarbel-tool figure: cannot open %s\n%s\n", options.dataFile.c_str(), diagnosis.c_str());
      return 1;
    case DataFile::LoadResult::kReadFailed:
      std::fprintf(stderr, "quarbel-tool figure: %s is not a readable data file\n%s\n", options.dataFile.c_str(),
                   diagnosis.c_str());
      return 1;
  }
  // The index is from 0, while the message adds 1 to repeat what was typed: "--series 5" looks up
  // 4.
  const QrSeries* series = file.SeriesAt(options.series);
  if (series == nullptr) {
    std::fprintf(stderr, "quarbel-tool figure: the file has %d series, not %d\n", file.SeriesCount(),
                 options.series + 1);
    return 1;
  }
  // A sweep of -1 stands for the whole series and skips this check.
  if (options.sweep >= 0 && series->SweepAt(options.sweep) == nullptr) {
    std::fprintf(stderr, "quarbel-tool figure: series %d has %d sweep(s), not %d\n", options.series + 1,
                 series->SweepCount(), options.sweep + 1);
    return 1;
  }
  SettingsSets settings(host);
  ViewFigure figure(host, settings);
  FigureContent content;
  // Only a pointer to the local file, which therefore has to outlive the drawing.
  content.file = &file;
  content.fileName = QFileInfo(QString::fromStdString(options.dataFile)).fileName();
  content.series = options.series;
  content.sweep = options.sweep;
  content.viewSize = QSize(options.width, options.height);
  // An empty text means the figure was saved.
  const QString error = FigureFile::Save(figure, content, QString::fromStdString(options.output), options.dpi);
  if (!error.isEmpty()) {
    std::fprintf(stderr, "quarbel-tool figure: %s\n", error.toLocal8Bit().constData());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const auto options = ParseFigureOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(stderr, "quarbel-tool figure: %s\n", error.c_str());
    return kUsageError;
  }
  // No display needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt chooses its platform plugin while this is constructed, so QT_QPA_PLATFORM has to be set
  // before; a value already in the environment is kept. The object must also exist before Draw, as
  // Qt needs it for fonts.
  QGuiApplication application(argc, argv);
  return Draw(*options);
}
