#pragma once

#include <QProcess>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <vector>

// A PDF read back with poppler's tools, every length in millimetres.
struct PdfWord {
  int page = 0;  // 1-based
  QString text;
  QRectF box;  // on the sheet, from its top-left corner
};

struct PdfContents {
  int pages = 0;
  std::vector<QSizeF> pageSizes;
  std::vector<PdfWord> words;

  std::vector<PdfWord> Find(int page, const QString& text) const {
    std::vector<PdfWord> found;
    for (const PdfWord& w : words)
      if (w.page == page && w.text == text) found.push_back(w);
    return found;
  }
};

inline QByteArray RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(20000)) {
    p.kill();
    p.waitForFinished(2000);
    return {};
  }
  return p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

// The words pdftotext finds, with their boxes; an empty result when it fails.
inline PdfContents ReadPdf(const QString& path) {
  constexpr double kMmPerPoint = 25.4 / 72;
  PdfContents pdf;
  QXmlStreamReader xml(RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")}));
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const auto a = xml.attributes();
    if (xml.name() == QLatin1String("page")) {
      ++pdf.pages;
      pdf.pageSizes.emplace_back(a.value("width").toDouble() * kMmPerPoint, a.value("height").toDouble() * kMmPerPoint);
    } else if (xml.name() == QLatin1String("word")) {
      PdfWord w;
      w.page = pdf.pages;
      w.box = QRectF(QPointF(a.value("xMin").toDouble(), a.value("yMin").toDouble()) * kMmPerPoint,
                     QPointF(a.value("xMax").toDouble(), a.value("yMax").toDouble()) * kMmPerPoint);
      w.text = xml.readElementText();
      pdf.words.push_back(w);
    }
  }
  return pdf;
}

// The names of the fonts a PDF carries, as pdffonts lists them ("LiberationSans-Bold"),
// with a "+" subset prefix removed; empty when pdffonts fails.
inline QStringList PdfFontNames(const QString& path) {
  QStringList names;
  const QStringList lines = QString::fromUtf8(RunTool(QStringLiteral("pdffonts"), {path})).split(QLatin1Char('\n'));
  // Two heading lines ("name type ...", then dashes), then one font a line.
  for (qsizetype i = 2; i < lines.size(); ++i) {
    const QString name = lines[i].section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    if (!name.isEmpty()) names << name.section(QLatin1Char('+'), -1);
  }
  return names;
}
