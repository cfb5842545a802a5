#include "commands.h"

#include <QCommandLineParser>

namespace cli {

int RunCheck(const QStringList& args);
int RunConfig(const QStringList& args);
int RunFetch(const QStringList& args);
int RunImport(const QStringList& args);
int RunMail(const QStringList& args);
int RunNew(const QStringList& args);
int RunPassword(const QStringList& args);
int RunPrint(const QStringList& args);
int RunSet(const QStringList& args);
int RunShow(const QStringList& args);
int RunUpdate(const QStringList& args);
int RunYear(const QStringList& args);

std::span<const Command> Commands() {
  // Sorted by name.
  static constexpr Command kCommands[] = {
      {"check", "list what still stands between a month file and the administration", RunCheck},
      {"config", "show or set NOME, PATH, SERVER, MAILTO, ATTENDANCE_URL", RunConfig},
      {"fetch", "fetch a month's page from the attendance server", RunFetch},
      {"import", "read a saved time-card page into a month file", RunImport},
      {"mail", "send files to a mail server as the Tempex mail", RunMail},
      {"new", "write a blank month file", RunNew},
      {"password", "store the attendance server's password, protected", RunPassword},
      {"print", "print a month file's forms, or write them to a PDF", RunPrint, true},
      {"set", "type cells of a month file as in the month sheet", RunSet},
      {"show", "show a month file or a saved time-card page as the month sheet, or as JSON", RunShow},
      {"update", "download the signed updater from the update page and start it", RunUpdate},
      {"year", "every month of a year side by side, the balance chain checked", RunYear, true},
  };
  return std::span<const Command>(kCommands);
}

QString UsageText(const QCommandLineParser& parser, const QString& usageLine) {
  const QString help = parser.helpText();
  return usageLine + help.mid(help.indexOf(QLatin1Char('\n')));
}

QString RefusedArgument(const QCommandLineParser& parser, const QStringList& args) {
  const QStringList unknown = parser.unknownOptionNames();
  if (unknown.isEmpty()) return args.value(args.size() - 1);
  const QString& name = unknown.first();
  for (const QString& a : args) {
    if (a == QLatin1String("--")) break;
    if (!a.startsWith(QLatin1Char('-'))) continue;
    const QString typed = a.section(QLatin1Char('='), 0, 0);
    if (typed == QLatin1String("--") + name || typed == QLatin1String("-") + name) return typed;
  }
  return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

}  // namespace cli
