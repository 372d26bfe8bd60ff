/*
 * Turns a figure into a PNG, PDF or SVG file. Save picks the format from the file name, checks the
 * request before it opens anything, and lets one painting function write into a QSaveFile, which
 * replaces the target only at commit. The figure's logical size, in screen pixels at kScreenDpi,
 * is the common measure from which each format derives its own page or image size.
 */
#include "app/ui/view/FigureFile.h"

#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QSvgGenerator>
#include <cmath>

namespace {

constexpr int kPdfDpi = 1200;

bool PaintPng(const ViewFigure& figure, const FigureContent& content, QSaveFile& file, int dpi) {
  const QSize size = FigureFile::PngSize(figure.LogicalSize(content), dpi);
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  // PNG stores its resolution in dots per metre, and an inch is 0.0254 m: 300 dpi gives 11811.
  const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  QPainter painter(&image);
  const bool drawn = figure.Paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), content);
  // The painter must let go of the image before it is encoded.
  painter.end();
  return drawn && image.save(&file, "PNG");
}

bool PaintPdf(const ViewFigure& figure, const FigureContent& content, QSaveFile& file) {
  const QSize logical = figure.LogicalSize(content);
  QPdfWriter writer(&file);
  writer.setResolution(kPdfDpi);
  // A point is 1/72 inch, so a view of 960 x 480 pixels at 96 dpi becomes a page of 720 x 360
  // points, which is 12000 x 6000 dots at kPdfDpi.
  writer.setPageSize(QPageSize(QSizeF(logical) * 72.0 / FigureFile::kScreenDpi, QPageSize::Point));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  writer.setCreator(QStringLiteral("Quarbel"));
  QPainter painter(&writer);
  const bool drawn = figure.Paint(painter, QRectF(QPointF(0, 0), QSizeF(writer.width(), writer.height())), content);
  return painter.end() && drawn;
}

bool PaintSvg(const ViewFigure& figure, const FigureContent& content, QSaveFile& file) {
  const QSize logical = figure.LogicalSize(content);
  QSvgGenerator generator;
  generator.setOutputDevice(&file);
  generator.setSize(logical);
  // With the view box equal to the size, one SVG unit is one screen pixel and the figure needs no
  // scaling.
  generator.setViewBox(QRect(QPoint(0, 0), logical));
  generator.setResolution(FigureFile::kScreenDpi);
  generator.setTitle(ViewFigure::Caption(content));
  QPainter painter(&generator);
  const bool drawn = figure.Paint(painter, QRectF(QPointF(0, 0), QSizeF(logical)), content);
  return painter.end() && drawn;
}

}  // namespace

FigureFile::Format FigureFile::FormatOf(const QString& path) {
  // Only the text after the last dot counts, in either case: "a.b.PNG" is a PNG.
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("png")) return Format::Png;
  if (suffix == QLatin1String("pdf")) return Format::Pdf;
  if (suffix == QLatin1String("svg")) return Format::Svg;
  return Format::Unknown;
}

QSize FigureFile::PngSize(const QSize& logical, int dpi) {
  const auto scaled = [dpi](int pixels) {
    // 800 pixels at 300 dpi become 2500. The max keeps a tiny figure paintable: 1 pixel at 10 dpi
    // rounds to 0 and is raised to 1.
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(pixels) * dpi / kScreenDpi)));
  };
  return QSize(scaled(logical.width()), scaled(logical.height()));
}

QString FigureFile::Save(const ViewFigure& figure, const FigureContent& content, const QString& path, int dpi) {
  const Format format = FormatOf(path);
  if (format == Format::Unknown) return QStringLiteral("the figure's name must end in .png, .pdf or .svg");
  // The resolution matters to PNG alone; for the other formats any dpi is accepted and ignored.
  if (format == Format::Png && (dpi < 10 || dpi > 2400)) return QStringLiteral("the resolution must be 10 to 2400 dpi");
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
  bool drawn = false;
  switch (format) {
    case Format::Png:
      drawn = PaintPng(figure, content, file, dpi);
      break;
    case Format::Pdf:
      drawn = PaintPdf(figure, content, file);
      break;
    case Format::Svg:
      drawn = PaintSvg(figure, content, file);
      break;
    case Format::Unknown:
      break;
  }
  if (!drawn) {
    // Dropping the temporary file leaves a figure already stored under this name as it was.
    file.cancelWriting();
    return QStringLiteral("nothing to draw for %1").arg(ViewFigure::Caption(content));
  }
  // Write errors met while painting also surface here, since commit fails after any of them.
  if (!file.commit()) return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
  return {};
}
