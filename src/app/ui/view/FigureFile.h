#pragma once

#include <QString>

#include "app/ui/view/ViewFigure.h"

// Writes a figure to a PNG (at a resolution in dots per inch), PDF or SVG file chosen by its extension. The
// file appears whole or not at all. PDF and SVG stay vector, their texts text.
class FigureFile {
 public:
  enum class Format { Png, Pdf, Svg, Unknown };
  static constexpr int kScreenDpi = 96;

  static Format FormatOf(const QString& path);
  // The size in pixels of a PNG at that resolution.
  static QSize PngSize(const QSize& logical, int dpi);
  // An empty string on success, else the reason.
  static QString Save(const ViewFigure& figure, const FigureContent& content, const QString& path, int dpi = 300);
};
