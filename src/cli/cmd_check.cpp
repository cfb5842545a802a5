// tempex check: what still stands between a month file and the administration,
// one line a finding, or as JSON; the exit status tells a script whether
// anything was found.

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include "app/monthcheck.h"
#include "commands.h"
#include "model/ctempex.h"
#include "model/monthfile.h"
#include "platform/errortext.h"
#include "platform/lasterror.h"
#include "platform/ui.h"

namespace cli {
namespace {

// Exit statuses as the help text gives them: 0 when CheckMonth finds nothing, 1 when it finds
// anything, 2 when the file cannot be loaded or the command line is wrong.
constexpr int kClean = 0;
constexpr int kFound = 1;
constexpr int kCannotCheck = 2;

// A finding's day is zero-based, with a negative value for a finding about the whole month. So day
// index 4 is written as "day": 5, and a month-wide finding gets a JSON null.
QJsonObject CheckJson(const QString& path, const std::vector<app::Finding>& findings) {
  QJsonArray list;
  for (const app::Finding& f : findings)
    list.append(QJsonObject{
        {"day", f.day >= 0 ? QJsonValue(f.day + 1) : QJsonValue(QJsonValue::Null)},
        {"kind", app::FindingKindName(f.kind)},
        {"message", f.message},
    });
  return QJsonObject{{"file", path}, {"findings", list}};
}

// "month   no-name                  the month has no name: ..."
// "day 5   to-justify               no justification yet: absence 04:00"
void PrintFindings(const std::vector<app::Finding>& findings, QTextStream& out) {
  // With no findings, one line saying the month is ready replaces an empty list.
  if (findings.empty()) {
    out << "Nothing found: the month is ready to go out.\n";
    return;
  }
  for (const app::Finding& f : findings) {
    // The place is padded to 7 characters and the kind name to 24, so messages line up.
    // leftJustified pads without cutting, so a longer kind name pushes its message right rather
    // than being truncated.
    const QString where = f.day >= 0 ? QStringLiteral("day %1").arg(f.day + 1) : QStringLiteral("month");
    out << where.leftJustified(7) << ' ' << app::FindingKindName(f.kind).leftJustified(24) << ' ' << f.message << '\n';
  }
}

}  // namespace

int RunCheck(const QStringList& args) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Checks a month file for what still stands between it and the administration:\n"
      "days to justify, stamps that do not pair up, trips without their times, a\n"
      "missing name, a balance carried in that differs from what the previous\n"
      "month's file in the same folder carried out, and more missing stamps or\n"
      "\"Diversi\" than the printed statement lists. One line a finding: the day (or\n"
      "\"month\"), the kind and what is wrong.");
  parser.addOption({{"h", "help"}, "show this help and exit"});
  parser.addOption(
      {"json", "print the findings as JSON: {\"file\", \"findings\": [{\"day\", \"kind\", \"message\"}]}"});
  parser.addPositionalArgument("FILE", "a month file (.tpx)");
  QTextStream out(stdout);
  QTextStream err(stderr);
  // QCommandLineParser takes the first element as the program name, so "tempex check" is put in
  // front of the user's arguments; a parse error exits 2.
  if (!parser.parse(QStringList{"tempex check"} + args)) {
    err << "tempex check: " << parser.errorText() << '\n';
    return kCannotCheck;
  }
  const QString usage = UsageText(parser, QStringLiteral("Usage: tempex check FILE [--json]"));
  // Help is only looked at after a successful parse, so -h next to an unknown option still exits
  // 2.
  if (parser.isSet("help")) {
    out << usage
        << "\nExit status: 0 nothing found, 1 findings, 2 the file cannot be checked (missing,\n"
           "damaged, not a month file) or wrong usage.\n";
    return kClean;
  }
  const QStringList files = parser.positionalArguments();
  // Exactly one file is accepted; none, or several, is wrong usage.
  if (files.size() != 1) {
    err << "tempex check: expected one FILE\n" << usage;
    return kCannotCheck;
  }

  const QString& path = files.first();
  model::CTempex month;
  QString error;
  platform::QuietUi quiet;  // told below, once, with the file's name
  const auto result = model::LoadMonthFile(path, month, quiet, &error);
  // A file that is not a month file gets the platform's bad-format wording with the loader's
  // detail in brackets. Any other failed load prints the loader's error text as it is.
  if (result == model::MonthFileResult::WrongType) {
    err << "tempex check: " << path << ": " << platform::ErrorWords(platform::ERROR_BAD_FORMAT) << " (" << error
        << ")\n";
    return kCannotCheck;
  }
  if (result != model::MonthFileResult::Ok) {
    err << "tempex check: " << error << '\n';
    return kCannotCheck;
  }

  // The path goes along with the month because the check also compares the balance carried in
  // against the previous month's file in the same folder.
  const std::vector<app::Finding> findings = app::CheckMonth(month, path);
  if (parser.isSet("json"))
    out << QJsonDocument(CheckJson(path, findings)).toJson(QJsonDocument::Indented);
  else
    PrintFindings(findings, out);
  // The exit status depends only on whether there were findings, whether they were printed as text
  // or as JSON.
  return findings.empty() ? kClean : kFound;
}

}  // namespace cli
