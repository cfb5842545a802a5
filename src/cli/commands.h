#pragma once

#include <QString>
#include <QStringList>
#include <span>
#include <string_view>

class QCommandLineParser;
namespace model {
class CTempex;
}

namespace cli {

// A subcommand gets its own arguments (without the program and command names)
// and answers the process exit status: 0 done, 1 failed, 2 wrong usage.
struct Command {
  std::string_view name;
  std::string_view summary;
  int (*run)(const QStringList& args);
  // Draws (fonts, images): runs under a GUI application on the offscreen
  // platform when no display is named, so it works in a terminal too.
  bool needsGui = false;
};

std::span<const Command> Commands();

// The parser's help under the command's own usage line ("Usage: tempex show
// ..."): the parser's first line names the program by its path.
QString UsageText(const QCommandLineParser& parser, const QString& usageLine);

// The month file a command reads, from the name it was given: a name without a
// folder that is not in the current folder is looked for in the PATH folder
// (app::LocateMonthFile). A name found in neither is told on standard error,
// naming both folders, and answers a null text.
QString MonthFileArgument(const QString& name, QStringView command);

// The argument a parser's parse() refused, as the user typed it: the first
// unknown option ("--bogus"), else the option left without its value, which can
// only be the last argument ("-o").
QString RefusedArgument(const QCommandLineParser& parser, const QStringList& args);

// The month sheet as text, one line a day, as `tempex show` prints it: the
// heading, and day d's row as the sheet shows it (" !" after the balance of
// an inconsistent day).
QString SheetHeading();
QString SheetRowLine(const model::CTempex& month, qsizetype d);

}  // namespace cli
