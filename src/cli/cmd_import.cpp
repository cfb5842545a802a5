// tempex import: a saved time-card page of the attendance server into a month file.

#include <QCommandLineParser>
#include <QDateTime>
#include <QFileInfo>
#include <QTextStream>

#include "import/htmlreader.h"
#include "model/calendar.h"
#include "model/cday.h"
#include "model/ctempex.h"
#include "model/monthfile.h"
#include "platform/settings.h"
#include "platform/ui.h"

namespace cli {

namespace {

struct ImportOptions {
  QString page;
  QString folder;  // --folder, else the PATH setting; empty: the current folder
  QString output;  // empty: the month's own name in the folder
  bool force = false;
};

// 0 when the options were read, else the exit status (0 for --help).
int ParseImportOptions(const QStringList& args, ImportOptions& options, bool& done) {
  QCommandLineParser parser;
  parser.setApplicationDescription(
      "Reads a saved time-card page of the attendance server, carries the balance in from the\n"
      "previous month's file in the folder, computes the month and saves it as YYYY_MM.tpx.");
  parser.addPositionalArgument("PAGE", "the saved time-card page (.htm)");
  const QCommandLineOption folder(QStringList{"folder"},
                                  "folder of the month files (default: the PATH setting, else the current folder)", "DIR");
  const QCommandLineOption output(QStringList{"o", "output"}, "write the month to FILE instead", "FILE");
  const QCommandLineOption force(QStringList{"force"}, "replace an existing month file");
  const QCommandLineOption help(QStringList{"h", "help"}, "show this help and exit");
  parser.addOptions({folder, output, force, help});

  // The parser names the program, not the command, in its first line.
  QString usage = parser.helpText();
  usage = "Usage: tempex import [options] PAGE" + usage.mid(usage.indexOf('\n'));

  QTextStream err(stderr);
  done = true;
  if (!parser.parse(QStringList{"tempex import"} + args)) {
    err << "tempex import: " << parser.errorText() << "\n" << usage;
    return 2;
  }
  if (parser.isSet(help)) {
    QTextStream(stdout) << usage
                        << "\nExit status: 0 when the month was saved, 1 when it was not, 2 on wrong usage.\n";
    return 0;
  }
  if (parser.positionalArguments().size() != 1) {
    err << "tempex import: give exactly one page\n" << usage;
    return 2;
  }
  options.page = parser.positionalArguments().first();
  options.folder = parser.isSet(folder) ? parser.value(folder) : platform::GetSetting(platform::StringSetting::PATH);
  options.output = parser.value(output);
  options.force = parser.isSet(force);
  done = false;
  return 0;
}

QString StampList(const model::CDay& day) {
  QStringList texts;
  for (const auto& stamp : day.m_stamps) texts << (stamp.IsLunch() ? "P" : "") + stamp.Format();
  return texts.join(' ');
}

}  // namespace

int RunImport(const QStringList& args) {
  ImportOptions options;
  bool done = false;
  const int status = ParseImportOptions(args, options, done);
  if (done) return status;

  QTextStream out(stdout);
  QTextStream err(stderr);
  platform::ConsoleUi ui(QStringLiteral("tempex import"));
  model::CTempex month;
  if (!importer::LoadPageIntoMonth(options.page, month, ui)) return 1;
  if (month.GetSize() == 0) {
    err << "tempex import: " << options.page << " holds no days\n";
    return 1;
  }

  const int year = month.GetYear();
  const int monthNumber = month.GetMonth();
  const QString target =
      options.output.isEmpty() ? model::MonthFileName(options.folder, year, monthNumber) : options.output;
  // The file may already hold the user's corrections and justifications.
  if (!options.force && QFileInfo::exists(target)) {
    err << "tempex import: " << target << " exists and may hold corrections; nothing was written"
        << " (use --force to replace it)\n";
    return 1;
  }

  // The balance is carried only from the same person's previous month: a
  // missing, damaged or foreign file is told and the import goes on without it.
  const int prevYear = monthNumber <= 1 ? year - 1 : year;
  const int prevMonth = monthNumber <= 1 ? 12 : monthNumber - 1;
  const QString previousPath = model::MonthFileName(options.folder, prevYear, prevMonth);
  QString noBalance;
  {
    model::CTempex previous;
    QString why;
    platform::ScriptedUi quiet;  // the reason is told below, once, in this command's words
    const auto loaded = QFileInfo::exists(previousPath)
                            ? model::LoadMonthFile(previousPath, previous, quiet, &why)
                            : model::MonthFileResult::CannotOpen;
    if (!QFileInfo::exists(previousPath)) {
      noBalance = QStringLiteral("%1 not found").arg(previousPath);
    } else if (loaded != model::MonthFileResult::Ok) {
      noBalance = why;
    } else if (!model::SamePerson(previous.m_strNome, month.m_strNome)) {
      noBalance = QStringLiteral("%1 is %2's month, not %3's").arg(previousPath, previous.m_strNome, month.m_strNome);
    } else {
      month.m_saldoPrec = previous.m_saldoSucc;
    }
  }
  if (!noBalance.isEmpty()) err << "tempex import: no balance carried: " << noBalance << '\n';
  month.Compute();

  QString error;
  if (model::SaveMonthFile(target, month, &error) != model::MonthFileResult::Ok) {
    err << "tempex import: " << error << '\n';
    return 1;
  }

  auto orNone = [](const model::CHour& h) { return h.IsSet() ? h.Format() : QStringLiteral("-"); };
  out << month.m_strNome << ", " << month.GetMonthName() << ' ' << year << ": " << month.GetSize()
      << " days saved to " << target << '\n'
      << "Balance from the previous month: "
      << (noBalance.isEmpty() ? orNone(month.m_saldoPrec) : "no balance carried: " + noBalance) << '\n'
      << "Balance of the month: " << orNone(month.m_totSaldo) << '\n'
      << "Balance to the next month: " << orNone(month.m_saldoSucc) << '\n';

  QStringList review;
  for (qsizetype i = 0; i < month.GetSize(); ++i) {
    if (!month.NeedsReview(i)) continue;
    const model::CDay& day = month[i];
    QStringList parts{QString("  %1 %2").arg(i + 1, 2).arg(model::GetWeekdayName(day))};
    if (day.GetSize() > 0) parts << StampList(day);
    if (day.m_srvAssenze.IsSet()) parts << "absence " + day.m_srvAssenze.Format();
    if (day.m_bServerError) parts << "server error";
    if (day.m_bServerJustified) parts << "justified on the server";
    review << parts.join("  ");
  }
  if (review.isEmpty()) {
    out << "No day needs a justification.\n";
  } else {
    out << "Days that need a justification:\n";
    for (const QString& line : review) out << line << '\n';
  }
  return 0;
}

}  // namespace cli
