// tempex update: the program update without its window. Reads the update page,
// downloads the signed updater into the installation folder and starts it.

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>
#include <csignal>
#include <cstdio>

#include "commands.h"
#include "platform/ui.h"
#include "update/webupdate.h"

namespace cli {
namespace {

constexpr char kUsage[] = "Usage: tempex update [--page URL] [--install-dir DIR]\n";

void Help(QTextStream& out) {
  out << kUsage
      << "\nReads the update page, downloads the updater it links as UpdatePgm into the\n"
         "installation folder (the folder that holds tempex_zunk), checks its signature\n"
         "against the UpdatePublicKey setting and starts it. Progress and messages go\n"
         "to standard error.\n\n"
         "Options:\n"
         "  --page URL         the update page (default: the HTML_UpdatePage setting)\n"
         "  --install-dir DIR  the installation folder (default: the InstallDir setting)\n"
         "  -h, --help         show this help and exit\n\n"
         "Exit status: 0 the updater was started, 1 it was not, 2 wrong usage.\n";
}

// Ctrl+C during the download stops it the way Abort does, at the next piece, so
// the half-written file is removed and the updater in place stays; a signal can
// only set a flag.
volatile std::sig_atomic_t g_interrupted = 0;

void OnInterrupt(int) { g_interrupted = 1; }

// Progress on standard error: the file's line, then the share done in steps of
// a tenth, so a log stays short.
class ConsoleProgress final : public update::IProgressWindow {
 public:
  void SetRange(std::uint32_t upper) override { m_upper = upper; }
  void SetPos(std::uint32_t pos) override {
    if (m_upper == 0) return;
    const int tenth = int(std::uint64_t(pos) * 10 / m_upper);
    if (tenth != m_tenth && tenth <= 10) {
      m_tenth = tenth;
      std::fprintf(stderr, "tempex update: %d%%\n", tenth * 10);
    }
  }
  void SetText(const QString& text) override {
    std::fprintf(stderr, "tempex update: %s\n", text.toLocal8Bit().constData());
  }
  bool IsAbortSet() const override { return g_interrupted != 0; }

 private:
  std::uint32_t m_upper = 0;
  int m_tenth = 0;  // 0% goes without saying
};

int Run(const QStringList& args) {
  QTextStream out(stdout);
  QTextStream err(stderr);
  QCommandLineParser parser;
  const QCommandLineOption pageOption(QStringLiteral("page"), QString(), QStringLiteral("URL"));
  const QCommandLineOption installDirOption(QStringLiteral("install-dir"), QString(), QStringLiteral("DIR"));
  const QCommandLineOption help(QStringList{"h", "help"});
  parser.addOptions({pageOption, installDirOption, help});
  const bool parsed = parser.parse(QStringList{QStringLiteral("tempex update")} + args);
  if (parser.isSet(help)) {
    Help(out);
    return 0;
  }
  QString refused;
  if (!parsed) {
    refused = parser.unknownOptionNames().isEmpty() ? RefusedArgument(parser, args) + " needs a value"
                                                    : "unknown argument " + RefusedArgument(parser, args);
  } else if (!parser.positionalArguments().isEmpty()) {
    refused = "unknown argument " + parser.positionalArguments().first();
  } else {
    for (const QCommandLineOption* o : {&pageOption, &installDirOption})
      if (parser.isSet(*o) && parser.value(*o).isEmpty()) refused = "--" + o->names().first() + " needs a value";
  }
  if (!refused.isEmpty()) {
    err << "tempex update: " << refused << '\n' << kUsage;
    return 2;
  }
  const QString page = parser.isSet(pageOption) ? parser.value(pageOption) : QString();
  const QString installDir = parser.isSet(installDirOption) ? parser.value(installDirOption) : QString();

  platform::ConsoleUi ui(QStringLiteral("tempex update"));
  ConsoleProgress progress;
  update::UpdateJob job(ui);
  job.window = &progress;
  job.page = page;
  // The updater is told the folder; "." would mean whatever folder it runs in.
  if (!installDir.isNull()) job.installDir = QFileInfo(installDir).absoluteFilePath();
  struct sigaction interrupt {
  }, previous{};
  interrupt.sa_handler = OnInterrupt;
  interrupt.sa_flags = SA_RESETHAND;  // a second Ctrl+C ends the program at once
  sigemptyset(&interrupt.sa_mask);
  sigaction(SIGINT, &interrupt, &previous);
  const update::UpdateOutcome outcome = update::WebUpdate(job);
  sigaction(SIGINT, &previous, nullptr);
  // There is no window to choose the folder in.
  if (outcome == update::UpdateOutcome::Cancelled)
    err << "tempex update: " << update::kProgramName << " Application folder not found: give the folder that holds "
        << update::kProgramFile << " with --install-dir DIR\n";
  if (outcome == update::UpdateOutcome::Started) err << "tempex update: the updater was started\n";
  return outcome == update::UpdateOutcome::Started ? 0 : 1;
}

}  // namespace

int RunUpdate(const QStringList& args) { return Run(args); }

}  // namespace cli
