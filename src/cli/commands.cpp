/*
 * Holds what the commands share: the table of commands, the usage text built from a parser's help,
 * the lookup of a month file name, the text rendering of month sheet rows, and the naming of a
 * refused argument. Commands pairs each name with its Run function. UsageText swaps Qt's first
 * help line for the command's own usage line. SheetHeading and SheetRowLine use matching column
 * widths and must be changed together. MonthFileArgument reports its own failure and returns a
 * null string, which callers test with isNull.
 */
#include "commands.h"

#include <QCommandLineParser>
#include <QTextStream>

#include "app/monthfilename.h"
#include "app/monthsheet.h"
#include "model/ctempex.h"

namespace cli {

int RunCheck(const QStringList& args);
int RunConfig(const QStringList& args);
int RunFetch(const QStringList& args);
int RunHistory(const QStringList& args);
int RunImport(const QStringList& args);
int RunMail(const QStringList& args);
int RunNew(const QStringList& args);
int RunPassword(const QStringList& args);
int RunPrint(const QStringList& args);
int RunSet(const QStringList& args);
int RunShow(const QStringList& args);
int RunUpdate(const QStringList& args);
int RunYear(const QStringList& args);

// The table is static, so the returned span stays valid for the whole run. It is kept sorted by
// name. The trailing true on print and year is passed through to Command unchanged.
std::span<const Command> Commands() {
  // Sorted by name.
  static constexpr Command kCommands[] = {
      {"check", "list what still stands between a month file and the administration", RunCheck},
      {"config", "show or set the settings (NOME, PATH, SERVER, MAILTO, ATTENDANCE_URL, ...)", RunConfig},
      {"fetch", "fetch a month's page from the attendance server", RunFetch},
      {"history", "list, compare and bring back the versions of a month file", RunHistory},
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

// helpText starts with Qt's own usage line; everything up to its first newline is dropped and
// usageLine put in its place, keeping the newline and the rest.
QString UsageText(const QCommandLineParser& parser, const QString& usageLine) {
  const QString help = parser.helpText();
  return usageLine + help.mid(help.indexOf(QLatin1Char('\n')));
}

// Returns the located path when the file was found, or when there is no PATH folder, in which case
// opening the path reports the error. Otherwise it writes where it looked to standard error and
// returns a null string.
QString MonthFileArgument(const QString& name, QStringView command) {
  const app::MonthFileLookup lookup = app::LocateMonthFile(name);
  if (lookup.found || lookup.pathFolder.isEmpty()) return lookup.path;
  QTextStream(stderr) << command << ": Cannot open " << name
                      << ": it is neither in the current folder nor in the PATH folder " << lookup.pathFolder << '\n';
  return {};
}

QString SheetHeading() {
  return QStringLiteral(
      "Giorno  Ent      Usc      Ent      Usc      Ent      Usc      | Iniz   Fine   | Lav    AltreD "
      "Elast    Pranzo   DeltT  Trasf  Diurno | Giust.                 | Saldo");
}

QString SheetRowLine(const model::CTempex& month, qsizetype d) {
  // leftJustified pads but never truncates, so a text longer than its width pushes the rest of the
  // line to the right.
  auto cell = [](const QString& text, int width) { return text.leftJustified(width); };
  const app::SheetRow row = app::MonthSheetDayRow(month, int(d), app::HINT_ALL);
  using namespace app::sheet;
  QString line = cell(row[COL_LABEL].text, 8);
  // Stamp columns run from COL_STAMP_FIRST to COL_STAMP_LAST inclusive, at 9 characters each, as
  // in SheetHeading.
  for (int c = COL_STAMP_FIRST; c <= COL_STAMP_LAST; ++c) line += cell(row[c].text, 9);
  line += "| " + cell(row[COL_TRIP_IN].text, 7) + cell(row[COL_TRIP_OUT].text, 7);
  line += "| " + cell(row[COL_ORE_LAVORO].text, 7) + cell(row[COL_ALTRE_DIUR].text, 7) + cell(row[COL_ELAST].text, 9) +
          cell(row[COL_PRANZO].text, 9) + cell(row[COL_DELT_TRASF].text, 7) + cell(row[COL_TRASF].text, 7) +
          cell(row[COL_DIURNO].text, 7) + "| ";
  // Each justification slot gets one 8-character cell.
  for (int slot = 0; slot < model::GIUST_SLOTS; ++slot) line += cell(row[COL_GIUST_FIRST + slot].text, 8);
  // The balance comes last and is not padded. An inconsistent day gets " !", which PrintSheet
  // explains once below the table.
  line += "| " + row[COL_SALDO].text + (month[d].m_bValid ? "" : " !");
  return line;
}

// Finds the argument as it was typed, for an error message. Without unknown options the parse
// failed on a missing value, which is taken to be the last argument; an empty list yields an empty
// string. Otherwise arguments up to "--" are matched by the part before '=', so "--pgae=x" gives
// "--pgae". When none matches, the name gets "-" if it is one letter and "--" otherwise.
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
