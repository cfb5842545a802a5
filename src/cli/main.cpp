// tempex: the month workbench without its window, for scripts and terminals.

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cerrno>
#include <cstdio>
#include <memory>

#include "commands.h"
#include "platform/errortext.h"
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
    out << "\nFiles:\n"
           "  Month files (YYYY_MM.tpx) are written to and read from the folder in the\n"
           "  PATH setting (tempex config PATH DIR), the current folder while PATH is\n"
           "  empty. A month file named without a folder is the one in the current\n"
           "  folder when there is one there, else the one in the PATH folder. Pages\n"
           "  that fetch saves go to the current folder. A file named by -o or --pdf\n"
           "  is a path like any other, a bare name being in the current folder.\n";
    out << "\nExit status: 0 done, 1 failed, 2 wrong usage; each command's --help says more.\n";
  }
}

// The command named on the command line, before any application object exists.
const cli::Command* FindCommand(int argc, char** argv) {
  if (argc < 2) return nullptr;
  for (const auto& c : cli::Commands())
    if (c.name == argv[1]) return &c;
  return nullptr;
}

// Commands that draw need fonts and images, which only a GUI application has.
// They draw into files and never show a window, so the offscreen platform serves
// them with or without a display (a stale DISPLAY over ssh would abort otherwise).
std::unique_ptr<QCoreApplication> MakeApplication(int& argc, char** argv) {
  const cli::Command* command = FindCommand(argc, argv);
  if (command == nullptr || !command->needsGui) return std::make_unique<QCoreApplication>(argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
  const std::unique_ptr<QCoreApplication> application = MakeApplication(argc, argv);
  QCoreApplication& app = *application;
  QCoreApplication::setOrganizationName("ZUNK");
  QCoreApplication::setApplicationName("Tempex_ZUNK");
  QCoreApplication::setApplicationVersion(TEMPEX_VERSION);

  QTextStream out(stdout);
  QTextStream err(stderr);
  QStringList args = app.arguments().mid(1);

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
    if (name != QLatin1String(c.name.data(), qsizetype(c.name.size()))) continue;
    const int status = c.run(args);
    // Output that never reached its file (a full disk, /dev/full, a closed
    // pipe) is a failure, whatever the command thought of its work.
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
      const int error = errno;
      err << "tempex " << name << ": cannot write the output"
          << (error ? ": " + platform::ErrnoWords(error) : QString()) << '\n';
      return 1;
    }
    return status;
  }
  err << "tempex: unknown command '" << name << "'\n";
  PrintHelp(err);
  return 2;
}
