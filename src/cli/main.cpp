// tempex: the month workbench without its window, for scripts and terminals.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <cstring>
#include <memory>

#include "commands.h"
#include "version.h"

namespace {

void PrintHelp(QTextStream& out) {
  out << "Usage: tempex [--help] [--version] <command> [arguments]\n\n"
         "The Tempex_ZUNK time-card workbench on the command line.\n\n"
         "Options:\n"
         "  -h, --help     show this help and exit\n"
         "  -v, --version  show the program version and exit\n";
  const auto commands = cli::Commands();
  if (!commands.empty()) {
    out << "\nCommands:\n";
    for (const auto& c : commands)
      out << "  " << QString::fromUtf8(c.name.data(), c.name.size()).leftJustified(12) << ' '
          << QString::fromUtf8(c.summary.data(), c.summary.size()) << '\n';
    out << "\nRun 'tempex <command> --help' for a command's own options.\n";
  }
}

// A command that draws needs the GUI application's fonts and painter; it opens
// no window, so it runs on the offscreen platform unless the caller chose one.
// Every other command runs on the core application alone.
std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv) {
  for (const auto& c : cli::Commands()) {
    if (!c.gui || argc < 2 || std::strlen(argv[1]) != c.name.size() || c.name != argv[1]) continue;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
  }
  return std::make_unique<QCoreApplication>(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
  const std::unique_ptr<QCoreApplication> app = MakeApplication(argc, argv);
  QCoreApplication::setOrganizationName("ZUNK");
  QCoreApplication::setApplicationName("Tempex_ZUNK");
  QCoreApplication::setApplicationVersion(TEMPEX_VERSION);

  QTextStream out(stdout);
  QTextStream err(stderr);
  QStringList args = QCoreApplication::arguments().mid(1);

  if (args.isEmpty() || args.first() == "-h" || args.first() == "--help") {
    PrintHelp(out);
    return args.isEmpty() ? 2 : 0;
  }
  if (args.first() == "-v" || args.first() == "--version") {
    out << "tempex " << TEMPEX_VERSION << '\n';
    return 0;
  }
  const QString name = args.takeFirst();
  for (const auto& c : cli::Commands()) {
    if (name == QLatin1String(c.name.data(), qsizetype(c.name.size()))) return c.run(args);
  }
  err << "tempex: unknown command '" << name << "'\n";
  PrintHelp(err);
  return 2;
}
