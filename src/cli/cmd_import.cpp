// tempex import: a saved time-card page of the attendance server into a month file.

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include "app/monthimport.h"
#include "commands.h"
#include "model/ctempex.h"
#include "platform/settings.h"
#include "platform/ui.h"

namespace cli {

namespace {

// Collects what ParseImportOptions read from the command line, for RunImport and RunMerge to act
// on.
struct ImportOptions {
  QString page;
  // Taken as given when --folder is set, even if empty; the PATH setting is read only without
  // --folder.
  QString folder;  // --folder, else the PATH setting; empty: the current folder
  QString output;  // empty: the month's own name in the folder
  // Only for the plain import; --merge and --force together are refused as wrong usage.
  bool force = false;
  bool merge = false;
  // Accepted only with --merge, so a plain import never prints JSON.
  bool json = false;
  // Stays Mine unless --prefer server was given; it only settles merge conflicts.
  app::MergeSide prefer = app::MergeSide::Mine;
};

// 0 when the options were read, else the exit status (0 for --help).
int ParseImportOptions(const QStringList& args, ImportOptions& options, bool& done) {
  // The caller must test done, not the status: --help and a successful parse both return 0, and
  // only done tells them apart.
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Reads a saved time-card page of the attendance server, carries the balance in from the\n"
      "previous month's file in the folder, computes the month and saves it as YYYY_MM.tpx.");
  parser.addPositionalArgument("PAGE", "the saved time-card page (.htm)");
  const QCommandLineOption folder(
      QStringList{"folder"}, "folder of the month files (default: the PATH setting, else the current folder)", "DIR");
  const QCommandLineOption output(QStringList{"o", "output"}, "write the month to FILE instead", "FILE");
  const QCommandLineOption force(QStringList{"force"}, "replace an existing month file");
  const QCommandLineOption merge(QStringList{"merge"},
                                 "merge the page into the existing month file, keeping your corrections");
  const QCommandLineOption prefer(QStringList{"prefer"},
                                  "with --merge: a part both you and the server changed takes SIDE's (mine, the "
                                  "default, or server)",
                                  "SIDE");
  const QCommandLineOption json(QStringList{"json"}, "with --merge: say what was merged as a JSON document");
  const QCommandLineOption help(QStringList{"h", "help"}, "show this help and exit");
  parser.addOptions({folder, output, force, merge, prefer, json, help});

  // The parser names the program, not the command, in its first line.
  const QString usage = UsageText(parser, QStringLiteral("Usage: tempex import [options] PAGE\n"
                                                         "       tempex import PAGE --merge [-o FILE] "
                                                         "[--prefer mine|server] [--json]"));

  QTextStream err(stderr);
  // Raised before any check so that each early return below tells RunImport to stop; it is lowered
  // only once every check has passed.
  done = true;
  // QCommandLineParser::parse takes the first element as the program name and skips it, so the
  // command name is put in front of the real arguments.
  if (!parser.parse(QStringList{"tempex import"} + args)) {
    err << "tempex import: " << parser.errorText() << "\n" << usage;
    return 2;
  }
  if (parser.isSet(help)) {
    QTextStream(stdout) << usage
                        << "\nWith --merge the page is merged day by day, part by part, into the month file:\n"
                           "what you did not change since the last import or merge takes the server's, what\n"
                           "the server did not change keeps yours; a part both changed differently is a\n"
                           "conflict, settled by --prefer and reported. Without a last import or merge in\n"
                           "the file's history every difference is a conflict.\n"
                           "\nExit status: 0 when the month was saved (merged without conflicts), 4 when it\n"
                           "was merged with conflicts settled by --prefer, 1 when it was not saved (with\n"
                           "--merge: a page of another person, month or year, an unreadable page; the file\n"
                           "is then unchanged), 2 on wrong usage.\n";
    return 0;
  }
  // Both no page and two pages are wrong usage, with exit status 2.
  if (parser.positionalArguments().size() != 1) {
    err << "tempex import: give exactly one page\n" << usage;
    return 2;
  }
  options.page = parser.positionalArguments().first();
  options.folder = parser.isSet(folder) ? parser.value(folder) : platform::GetSetting(platform::StringSetting::PATH);
  options.output = parser.value(output);
  options.force = parser.isSet(force);
  options.merge = parser.isSet(merge);
  options.json = parser.isSet(json);
  if (parser.isSet(prefer)) {
    const QString side = parser.value(prefer);
    // The comparison is case-sensitive: "--prefer Server" is refused.
    if (side != QLatin1String("mine") && side != QLatin1String("server")) {
      err << "tempex import: --prefer takes mine or server, not " << side << '\n' << usage;
      return 2;
    }
    options.prefer = side == QLatin1String("server") ? app::MergeSide::Server : app::MergeSide::Mine;
  }
  // Checked after the value of --prefer, so a bad SIDE is reported as such even without --merge.
  if (!options.merge && (parser.isSet(prefer) || options.json)) {
    err << "tempex import: --prefer and --json go with --merge\n" << usage;
    return 2;
  }
  if (options.merge && options.force) {
    err << "tempex import: --merge keeps your corrections, --force drops them: give one\n" << usage;
    return 2;
  }
  done = false;
  return 0;
}

// Gives the same words --prefer takes; any side other than Server prints as "mine".
QString SideName(app::MergeSide side) {
  return side == app::MergeSide::Server ? QStringLiteral("server") : QStringLiteral("mine");
}

// Keeps the order of days as the merge result lists them.
QJsonArray DayList(const std::vector<int>& days) {
  QJsonArray list;
  for (int d : days) list.append(d);
  return list;
}

// For example {3, 7, 12} gives "3, 7, 12"; an empty list gives "none".
QString DaysText(const std::vector<int>& days) {
  QStringList list;
  for (int d : days) list << QString::number(d);
  return list.isEmpty() ? QStringLiteral("none") : list.join(QStringLiteral(", "));
}

// Writes one of two forms: an indented JSON document, or a plain report with a table of conflicts.
// In both forms each conflict's parts, mine and server are read as parallel lists, so parts[i]
// names the values mine[i] and server[i].
void PrintMerge(const app::PageMerge& r, bool json, QTextStream& out) {
  const app::MergeResult& m = r.merge;
  if (json) {
    QJsonArray conflicts;
    for (const app::MergeConflict& c : m.conflicts) {
      QJsonObject mine, server;
      for (qsizetype i = 0; i < c.parts.size(); ++i) {
        mine[c.parts[i]] = c.mine[i];
        server[c.parts[i]] = c.server[i];
      }
      conflicts.append(QJsonObject{
          {"day", c.day == app::kMergeMonthFields ? QJsonValue(QJsonValue::Null) : QJsonValue(c.day)},
          {"parts", QJsonArray::fromStringList(c.parts)},
          {"mine", mine},
          {"server", server},
          {"chosen", SideName(c.chosen)},
      });
    }
    out << QJsonDocument(QJsonObject{{"file", r.target},
                                     {"taken", DayList(m.taken)},
                                     {"kept", DayList(m.kept)},
                                     {"conflicts", conflicts}})
               .toJson(QJsonDocument::Indented);
    return;
  }
  // Without a base in the file's history, a note explains why every difference became a conflict.
  out << "Merged into " << r.target
      << (r.hadBase ? QString() : QStringLiteral(" (no earlier import in its history: every difference is a conflict)"))
      << '\n'
      << "Days with the server's changes: " << DaysText(m.taken) << '\n'
      << "Days with your changes kept:    " << DaysText(m.kept) << '\n';
  if (m.conflicts.empty()) {
    out << "No conflicts.\n";
    return;
  }
  // A negative width in QString::arg pads on the right, which left-aligns: "Day" fills 5 columns.
  // Longer values are not cut, so a value over 28 characters pushes the columns to its right.
  out << "Conflicts:\n"
      << QStringLiteral("  %1 %2 %3 %4 %5\n")
             .arg(QStringLiteral("Day"), -5)
             .arg(QStringLiteral("Part"), -9)
             .arg(QStringLiteral("Mine"), -28)
             .arg(QStringLiteral("Server"), -28)
             .arg(QStringLiteral("Chosen"));
  for (const app::MergeConflict& c : m.conflicts) {
    const QString day = c.day == app::kMergeMonthFields ? QStringLiteral("month") : QString::number(c.day);
    // One row per part. The day appears only on a conflict's first row so its parts group under
    // it, while the chosen side repeats on every row.
    for (qsizetype i = 0; i < c.parts.size(); ++i)
      out << QStringLiteral("  %1 %2 %3 %4 %5\n")
                 .arg(i == 0 ? day : QString(), -5)
                 .arg(c.parts[i], -9)
                 .arg(c.mine[i], -28)
                 .arg(c.server[i], -28)
                 .arg(SideName(c.chosen));
  }
}

// Returns 0 for a clean merge or a first import, 4 for a merge whose conflicts --prefer settled,
// and 1 when nothing was saved.
int RunMerge(const ImportOptions& options) {
  QTextStream out(stdout);
  QTextStream err(stderr);
  platform::ConsoleUi ui(QStringLiteral("tempex import"));
  const app::PageMerge r = app::MergePageIntoFile(options.page, options.folder, options.output, options.prefer, ui);
  using Result = app::PageMerge::Result;
  switch (r.result) {
    case Result::Merged:
    case Result::Imported: break;
    case Result::Unreadable: return 1;
    case Result::NoDays: err << "tempex import: " << options.page << " holds no days\n"; return 1;
    case Result::CannotRead:
    case Result::CannotSave: err << "tempex import: " << r.error << "; nothing was merged\n"; return 1;
    case Result::OtherPerson:
    case Result::OtherMonth: err << "tempex import: " << r.error << "; nothing was merged\n"; return 1;
  }
  // Warnings go to stderr so that stdout holds only the JSON document under --json.
  if (!r.balance.why.isEmpty()) err << "tempex import: no balance carried: " << r.balance.why << '\n';
  if (!r.historyWarning.isEmpty()) err << "tempex import: " << r.historyWarning << '\n';
  // Imported means there was no month file to merge into; under --json the result is still printed
  // as a document so the output stays parseable.
  if (r.result == Result::Imported) {
    if (!options.json)
      out << "No month file to merge into: imported into " << r.target << '\n';
    else
      PrintMerge(r, true, out);
    return 0;
  }
  PrintMerge(r, options.json, out);
  // A merge with conflicts is saved too, but exits 4 so a script can tell it apart from a clean
  // merge.
  return r.merge.conflicts.empty() ? 0 : 4;
}

}  // namespace

// Parses the options, hands --merge to RunMerge, and otherwise imports the page into month, then
// reports its balances and the days to justify.
int RunImport(const QStringList& args) {
  ImportOptions options;
  bool done = false;
  const int status = ParseImportOptions(args, options, done);
  // Covers both --help (status 0) and wrong usage (status 2).
  if (done) return status;
  if (options.merge) return RunMerge(options);

  QTextStream out(stdout);
  QTextStream err(stderr);
  platform::ConsoleUi ui(QStringLiteral("tempex import"));
  model::CTempex month;
  // month is filled by the import, and the summary below reads it.
  const app::PageImport r =
      app::ImportPageToFile(options.page, options.folder, options.output, options.force, month, ui);
  switch (r.result) {
    case app::PageImport::Result::Saved: break;
    case app::PageImport::Result::Unreadable: return 1;
    case app::PageImport::Result::NoDays: err << "tempex import: " << options.page << " holds no days\n"; return 1;
    // Without --force an existing month file is left untouched, since it may hold hand
    // corrections.
    case app::PageImport::Result::TargetExists:
      err << "tempex import: " << r.target << " exists and may hold corrections; nothing was written"
          << " (use --force to replace it)\n";
      return 1;
    case app::PageImport::Result::CannotSave:
      // On a failed save the balance reason is reported here, because the shared reporting below
      // is reached only after Saved.
      if (!r.balance.why.isEmpty()) err << "tempex import: no balance carried: " << r.balance.why << '\n';
      err << "tempex import: " << r.error << '\n';
      return 1;
  }
  if (!r.historyWarning.isEmpty()) err << "tempex import: " << r.historyWarning << '\n';
  const QString& noBalance = r.balance.why;
  if (!noBalance.isEmpty()) err << "tempex import: no balance carried: " << noBalance << '\n';

  // Shows "-" for an hour that was never set, rather than a formatted zero.
  auto orNone = [](const model::CHour& h) { return h.IsSet() ? h.Format() : QStringLiteral("-"); };
  out << month.m_strNome << ", " << month.GetMonthName() << ' ' << month.GetYear() << ": " << month.GetSize()
      << " days saved to " << r.target << '\n'
      << "Balance from the previous month: "
      << (noBalance.isEmpty() ? orNone(month.m_saldoPrec) : "no balance carried: " + noBalance) << '\n'
      << "Balance of the month: " << orNone(month.m_totSaldo) << '\n'
      << "Balance to the next month: " << orNone(month.m_saldoSucc) << '\n';

  // Each returned line is printed indented; an empty list gives a single reassuring line instead.
  const QStringList review = app::DaysToJustify(month);
  if (review.isEmpty()) {
    out << "No day needs a justification.\n";
  } else {
    out << "Days that need a justification:\n";
    for (const QString& line : review) out << "  " << line << '\n';
  }
  return 0;
}

}  // namespace cli
