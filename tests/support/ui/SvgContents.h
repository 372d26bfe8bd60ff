#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

// What a figure's SVG file holds that the tests look at: its paths (one per drawn trace) and its texts.
struct SvgContents {
  int paths = 0;
  QStringList texts;
  QString error;  // empty when the file was read whole

  static SvgContents Read(const QString& path) {
    SvgContents contents;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      contents.error = file.errorString();
      return contents;
    }
    QXmlStreamReader svg(&file);
    while (!svg.atEnd()) {
      if (svg.readNext() != QXmlStreamReader::StartElement) continue;
      if (svg.name() == QLatin1String("path")) ++contents.paths;
      if (svg.name() == QLatin1String("text")) contents.texts << svg.readElementText().trimmed();
    }
    if (svg.hasError()) contents.error = svg.errorString();
    return contents;
  }
};
