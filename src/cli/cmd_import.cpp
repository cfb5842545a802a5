// tempex import: a saved time-card page of the attendance server into a month file.

#include <QCommandLineParser>
#include <QTextStream>

#include "app/monthimport.h"
#include "commands.h"
#include "model/ctempex.h"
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
  const QCommandLineOption folder(
      QStringList{"folder"}, "folder of the month files (default: the PATH setting, else the current folder)", "DIR");
  const QCommandLineOption output(QStringList{"o", "output"}, "write the month to FILE instead", "FILE");
  const QCommandLineOption force(QStringList{"force"}, "replace an existing month file");
  const QCommandLineOption help(QStringList{"h", "help"}, "show this help and exit");
  parser.addOptions({folder, output, force, help});

  // The parser names the program, not the command, in its first line.
  const QString usage = UsageText(parser, QStringLiteral("Usage: tempex import [options] PAGE"));

  QTextStream err(stderr);
  done = true;
  if (!parser.parse(QStringList{"tempex import"} + args)) {
    err << "tempex import: " << parser.errorText() << "\n" << usage;
    return 2;
  }
  if (parser.isSet(help)) {
    QTextStream(stdout) << usage << "\nExit status: 0 when the month was saved, 1 when it was not, 2 on wrong usage.\n";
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
  const app::PageImport r =
      app::ImportPageToFile(options.page, options.folder, options.output, options.force, month, ui);
  switch (r.result) {
    case app::PageImport::Result::Saved: break;
    case app::PageImport::Result::Unreadable: return 1;
    case app::PageImport::Result::NoDays: err << "tempex import: " << options.page << " holds no days\n"; return 1;
    case app::PageImport::Result::TargetExists:
      err << "tempex import: " << r.target << " exists and may hold corrections; nothing was written"
          << " (use --force to replace it)\n";
      return 1;
    case app::PageImport::Result::CannotSave:
      if (!r.balance.why.isEmpty()) err << "tempex import: no balance carried: " << r.balance.why << '\n';
      err << "tempex import: " << r.error << '\n';
      return 1;
  }
  if (!r.historyWarning.isEmpty()) err << "tempex import: " << r.historyWarning << '\n';
  const QString& noBalance = r.balance.why;
  if (!noBalance.isEmpty()) err << "tempex import: no balance carried: " << noBalance << '\n';

  auto orNone = [](const model::CHour& h) { return h.IsSet() ? h.Format() : QStringLiteral("-"); };
  out << month.m_strNome << ", " << month.GetMonthName() << ' ' << month.GetYear() << ": " << month.GetSize()
      << " days saved to " << r.target << '\n'
      << "Balance from the previous month: "
      << (noBalance.isEmpty() ? orNone(month.m_saldoPrec) : "no balance carried: " + noBalance) << '\n'
      << "Balance of the month: " << orNone(month.m_totSaldo) << '\n'
      << "Balance to the next month: " << orNone(month.m_saldoSucc) << '\n';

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
