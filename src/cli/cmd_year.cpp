// tempex year: every month file of a year side by side, with the chain of carried
// balances checked, as a table, JSON or CSV, and the balance as a chart.

#include <QBuffer>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

#include "app/yearoverview.h"
#include "commands.h"
#include "platform/atomicfile.h"
#include "platform/settings.h"

namespace cli {
namespace {

// Ends in a newline and replaces the first line of the parser's help text in UsageText.
constexpr const char* kUsage = "Usage: tempex year YYYY [--folder DIR] [--json|--csv] [--chart FILE.svg|FILE.png]\n";

// Drawn in memory, then written whole or not at all.
bool WriteChart(const app::YearSummary& year, const QString& path, QString& error) {
  // The chart is always built as SVG, and a PNG is rendered from that SVG.
  const QString svg = app::YearChartSvg(year);
  QByteArray bytes = svg.toUtf8();
  // The suffix is compared case-insensitively. Any suffix other than png, or no suffix at all,
  // writes the SVG text.
  if (QFileInfo(path).suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0) {
    QSvgRenderer renderer(bytes);
    // The image is twice the SVG's default size in each direction. It is filled white first,
    // because a new QImage's pixels are uninitialized.
    QImage image(renderer.defaultSize() * 2, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
      // The painter's scope ends before the save, so every drawing is finished when the PNG is
      // encoded.
      QPainter painter(&image);
      renderer.render(&painter);
    }
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    bytes = png.data();
  }
  // The file is written whole or not at all; on failure, error receives the reason.
  return platform::WriteFileAtomically(path, bytes, &error);
}

}  // namespace

int RunYear(const QStringList& args) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Shows every month file of the year side by side: worked time, other daytime\n"
      "work, trips, the month's balance, the balance carried in, overtime, the balance\n"
      "carried out, the days still to justify and the findings of the month check\n"
      "(tempex check). A month whose balance carried in differs from the balance the\n"
      "month before carried out is flagged.");
  parser.addHelpOption();
  const QCommandLineOption folder(
      "folder", "folder of the month files (default: the PATH setting, else the current folder)", "DIR");
  const QCommandLineOption json("json", "print the year as JSON (times in minutes, null when unset)");
  const QCommandLineOption csv("csv", "print the year as CSV, one line a month");
  const QCommandLineOption chart("chart", "also draw the balance carried out, month by month, as SVG or PNG", "FILE");
  parser.addOptions({folder, json, csv, chart});
  parser.addPositionalArgument("YYYY", "the year");
  QTextStream out(stdout);
  QTextStream err(stderr);
  const QString usage = UsageText(parser, QString::fromLatin1(kUsage)) +
                        "\nExit status: 0 shown, 1 the chart could not be written, 2 wrong usage.\n";
  if (!parser.parse(QStringList{"tempex year"} + args)) {
    err << "tempex year: " << parser.errorText() << '\n';
    return 2;
  }
  if (parser.isSet("help")) {
    out << usage;
    return 0;
  }
  const QStringList rest = parser.positionalArguments();
  bool ok = false;
  // Exactly one argument of exactly four characters is accepted. "24" and "abcd" leave ok false
  // and return 2, as does any year outside 1970 to 2999.
  const int y = rest.size() == 1 && rest.first().size() == 4 ? rest.first().toInt(&ok) : 0;
  if (!ok || y < 1970 || y > 2999) {
    err << "tempex year: expected one year YYYY\n" << usage;
    return 2;
  }
  if (parser.isSet(json) && parser.isSet(csv)) {
    err << "tempex year: --json and --csv exclude each other\n";
    return 2;
  }
  const QString dir = parser.isSet(folder) ? parser.value(folder) : platform::GetSetting(platform::StringSetting::PATH);
  // The year summary is read once and feeds the table, the JSON, the CSV and the chart.
  const app::YearSummary year = app::ReadYear(dir, y);

  if (parser.isSet(json)) {
    out << QJsonDocument(app::YearJson(year)).toJson(QJsonDocument::Indented);
  } else if (parser.isSet(csv)) {
    out << app::YearCsv(year);
  } else {
    out << app::YearTable(year);
  }
  // The text is flushed before the chart is drawn, so it is fully out even when the chart then
  // fails with exit status 1.
  out.flush();
  if (parser.isSet(chart)) {
    QString error;
    if (!WriteChart(year, parser.value(chart), error)) {
      err << "tempex year: " << parser.value(chart) << ": " << error << '\n';
      return 1;
    }
  }
  return 0;
}

}  // namespace cli
