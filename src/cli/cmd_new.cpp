// tempex new: a blank month file, as the window's File New builds it.

#include <QCommandLineParser>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include "app/document.h"
#include "commands.h"
#include "model/giustifdlg.h"
#include "model/reviewhost.h"
#include "platform/ui.h"

namespace cli {
namespace {

// The synopsis line that UsageText puts before the options.
constexpr char kUsage[] = "Usage: tempex new [-o FILE] [--force] YYYY-MM";

}  // namespace

int RunNew(const QStringList& args) {
  QTextStream out(stdout);
  QTextStream err(stderr);
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Writes the blank month YYYY-MM: every day dated, 4:00 of absence to justify\n"
      "Monday to Thursday and 2:00 on Friday, nothing else.");
  parser.addPositionalArgument("YYYY-MM", "the month");
  const QCommandLineOption output(
      QStringList{"o", "output"},
      "write FILE (default: YYYY_MM.tpx in the PATH setting's folder, the current folder while PATH is empty)", "FILE");
  const QCommandLineOption force(QStringList{"force"}, "replace FILE when it exists");
  const QCommandLineOption help(QStringList{"h", "help"}, "show this help and exit");
  parser.addOptions({output, force, help});
  // The exit statuses are appended to the parser's usage text, so --help and usage errors show
  // them too.
  const QString usage = UsageText(parser, QString::fromLatin1(kUsage)) +
                        "\nExit status: 0 when the month was written, 1 when it was not (FILE exists, or\n"
                        "cannot be written), 2 on wrong usage.\n";
  if (!parser.parse(QStringList{"tempex new"} + args)) {
    err << "tempex new: " << parser.errorText() << '\n' << usage;
    return 2;
  }
  if (parser.isSet(help)) {
    out << usage;
    return 0;
  }
  // Anchored, so exactly four and two digits are needed: "2024-1" and "2024-001" fail.
  static const QRegularExpression kMonth(QStringLiteral("^(\\d{4})-(\\d{2})$"));
  const QStringList positional = parser.positionalArguments();
  // With no month or more than one argument, an empty match sends the command into the usage error
  // below.
  const auto m = positional.size() == 1 ? kMonth.match(positional.first()) : QRegularExpressionMatch();
  const int year = m.hasMatch() ? m.captured(1).toInt() : 0;
  const int month = m.hasMatch() ? m.captured(2).toInt() : 0;
  // The pattern lets "2024-00" and "2024-13" through; the range checks refuse them, and any year
  // before 1970.
  if (!m.hasMatch() || month < 1 || month > 12 || year < 1970) {
    err << "tempex new: give one month from 1970-01, as YYYY-MM\n" << usage;
    return 2;
  }

  platform::ConsoleUi ui(QStringLiteral("tempex new"));
  model::NoReviewHost review;
  app::CTempex_ZUNKDoc doc(ui, review);
  // The month is built before the target is chosen, so the default target is the document's path
  // for that month.
  doc.NewMonth(year, month);
  const QString target = parser.isSet(output) ? parser.value(output) : doc.GetPathName();
  // The existence check is skipped with --force, and the file is then overwritten.
  if (!parser.isSet(force) && QFileInfo::exists(target)) {
    err << "tempex new: " << target << " exists and may hold a month; nothing was written"
        << " (use --force to replace it)\n";
    return 1;
  }
  // Tags the save with HistoryReason::New before OnSaveDocument writes the file.
  doc.SetSaveReason(app::HistoryReason::New);
  if (!doc.OnSaveDocument(target)) return 1;
  // On success only the target path is printed, so a script can capture it.
  out << target << '\n';
  return 0;
}

}  // namespace cli
