// tempex password: stores the attendance server's password under the NOME
// setting, in the desktop's keyring or else protected in the settings.

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QTextStream>
#include <cerrno>

#include "app/password.h"
#include "commands.h"
#include "platform/keyring.h"
#include "platform/protect.h"
#include "platform/secret.h"
#include "platform/settings.h"

namespace cli {
namespace {

constexpr std::size_t kMaxPasswordBytes = 1024;

// The terminal's settings before the echo went off, for the signal handler.
termios g_savedTerminal{};
volatile sig_atomic_t g_terminalFd = -1;

// Ctrl-C (or a kill) while the echo is off: the terminal is put back as it was,
// then the signal takes its ordinary course.
extern "C" void RestoreTerminalAndDie(int signal) {
  if (g_terminalFd >= 0) ::tcsetattr(g_terminalFd, TCSANOW, &g_savedTerminal);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// Turns the terminal's echo off while it lives, also against an interrupt.
class NoEcho {
 public:
  explicit NoEcho(int fd) : m_fd(fd) {
    if (::tcgetattr(fd, &m_saved) != 0) return;
    g_savedTerminal = m_saved;
    g_terminalFd = fd;
    struct sigaction action {};
    action.sa_handler = RestoreTerminalAndDie;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignals; ++i) ::sigaction(kSignalList[i], &action, &m_previous[i]);
    termios quiet = m_saved;
    quiet.c_lflag &= ~tcflag_t(ECHO);
    m_active = ::tcsetattr(fd, TCSAFLUSH, &quiet) == 0;
  }
  ~NoEcho() {
    if (m_active) ::tcsetattr(m_fd, TCSAFLUSH, &m_saved);
    if (g_terminalFd >= 0) {
      for (int i = 0; i < kSignals; ++i) ::sigaction(kSignalList[i], &m_previous[i], nullptr);
      g_terminalFd = -1;
    }
  }
  NoEcho(const NoEcho&) = delete;
  NoEcho& operator=(const NoEcho&) = delete;

 private:
  static constexpr int kSignals = 4;
  static constexpr int kSignalList[kSignals] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  int m_fd;
  termios m_saved{};
  struct sigaction m_previous[kSignals] {};
  bool m_active = false;
};

// One line from fd, without its line end, into a buffer that is wiped after use.
// False at end of input before any character, on a read error or on a line too long.
bool ReadSecretLine(int fd, QString& out) {
  platform::SecretBytes buffer(kMaxPasswordBytes);
  std::size_t used = 0;
  bool any = false;
  for (;;) {
    char c = 0;
    const ssize_t n = ::read(fd, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    any = true;
    if (c == '\n') break;
    if (used == buffer.size()) return false;
    buffer.data()[used++] = static_cast<unsigned char>(c);
  }
  if (!any) return false;
  if (used > 0 && buffer.data()[used - 1] == '\r') --used;
  platform::WipeString(out);
  out = QString::fromUtf8(reinterpret_cast<const char*>(buffer.data()), qsizetype(used));
  return true;
}

int Run(const QStringList& args) {
  QTextStream out(stdout);
  QTextStream err(stderr);
  QCommandLineParser parser;
  const QCommandLineOption allowEmptyOption(QStringLiteral("allow-empty"));
  const QCommandLineOption help(QStringList{"h", "help"});
  parser.addOptions({allowEmptyOption, help});
  const bool parsed = parser.parse(QStringList{QStringLiteral("tempex password")} + args);
  if (parser.isSet(help)) {
    out << "Usage: tempex password [--allow-empty]\n\n"
           "Stores the attendance server's password under the name in NOME: in the\n"
           "desktop's keyring (the Secret Service: GNOME Keyring, KWallet) when one\n"
           "answers, else in the settings, protected for you. On a terminal it is asked\n"
           "twice without echo; otherwise one line is read from standard input.\n\n"
           "Options:\n"
           "  --allow-empty  store an empty password (else an empty entry is refused,\n"
           "                 so a stray Enter never wipes the stored one)\n"
           "  -h, --help     show this help and exit\n\n"
           "Exit status: 0 when the password was stored, 1 when it was not, 2 on wrong usage.\n";
    return 0;
  }
  const bool allowEmpty = parser.isSet(allowEmptyOption);
  if (!parsed || !parser.positionalArguments().isEmpty()) {
    err << "tempex password: takes no arguments (the password is never given on the command line)\n";
    return 2;
  }
  const QString nome = platform::GetSetting(platform::StringSetting::NOME);
  if (nome.isEmpty()) {
    err << "tempex password: NOME is not set; set it first with: tempex config NOME \"SURNAME NAME\"\n";
    return 1;
  }

  QString password;
  if (::isatty(STDIN_FILENO)) {
    QString again;
    bool read = false;
    {
      NoEcho quiet(STDIN_FILENO);
      err << "Password for " << nome << ": " << Qt::flush;
      read = ReadSecretLine(STDIN_FILENO, password);
      err << "\nAgain: " << Qt::flush;
      read = read && ReadSecretLine(STDIN_FILENO, again);
      err << '\n' << Qt::flush;
    }
    const bool same = read && password == again;
    platform::WipeString(again);
    if (!same) {
      platform::WipeString(password);
      err << "tempex password: " << (read ? "the two entries differ" : "no password read") << "; nothing was stored\n";
      return 1;
    }
  } else if (!ReadSecretLine(STDIN_FILENO, password)) {
    err << "tempex password: no password on standard input; nothing was stored\n";
    return 1;
  }

  if (password.isEmpty() && !allowEmpty) {
    err << "tempex password: the password is empty; nothing was stored (use --allow-empty to store it)\n";
    return 1;
  }
  const std::unique_ptr<platform::Keyring> keyring = platform::DesktopKeyring();
  const PasswordPlace place = StorePassword(password, nome, *keyring);
  platform::WipeString(password);
  if (place == PasswordPlace::None) {
    // No keyring took it, and the protected file could not: say why when the key is the reason.
    if (const QString problem = platform::ProtectKeyProblem(); !problem.isEmpty())
      err << "tempex password: " << problem << "; nothing was stored\n";
    else
      err << "tempex password: cannot store the password (settings " << platform::SettingsFileName() << ", key "
          << platform::ProtectKeyFileName() << ")\n";
    return 1;
  }
  err << "tempex password: stored for " << nome << " in " << DescribePlace(place) << '\n';
  return 0;
}

}  // namespace

int RunPassword(const QStringList& args) { return Run(args); }

}  // namespace cli
