// tempex mail: sends files to a mail server as attachments of the Tempex mail,
// the message the workbench sends to the supervisor.

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "app/webfetch.h"
#include "net/mailsender.h"
#include "platform/errortext.h"
#include "platform/lasterror.h"
#include "platform/settings.h"

namespace cli {

namespace {

// Printed to stdout for --help and to stderr after each usage error.
const char kUsage[] =
    "Usage: tempex mail [--server HOST[:PORT]] [--to ADDRESS] --from ADDRESS [--timeout SECONDS] FILE...\n"
    "\n"
    "Sends the files as attachments of the Tempex mail, in a plain SMTP dialogue\n"
    "(no authentication, no encryption).\n"
    "\n"
    "Options:\n"
    "  --server HOST[:PORT]  the mail server; port 25 unless one is given\n"
    "                        (default: the SERVER setting)\n"
    "  --to ADDRESS          the recipient (default: the MAILTO setting)\n"
    "  --from ADDRESS        the sender\n"
    "  --timeout SECONDS     wait at most this long for each reply of the server\n"
    "                        (default: 300, and 600 for the reply to the message)\n"
    "  -h, --help            show this help and exit\n"
    "\n"
    "Exit status: 0 when the server accepted the message, 1 when it was not sent,\n"
    "2 on wrong usage.\n";

}  // namespace

int RunMail(const QStringList& args) {
  QTextStream out(stdout);
  QTextStream err(stderr);

  QCommandLineParser parser;
  // The options carry no descriptions because the help text is kUsage, not the parser's.
  const QCommandLineOption server(QStringLiteral("server"), QString(), QStringLiteral("HOST[:PORT]"));
  const QCommandLineOption to(QStringLiteral("to"), QString(), QStringLiteral("ADDRESS"));
  const QCommandLineOption from(QStringLiteral("from"), QString(), QStringLiteral("ADDRESS"));
  const QCommandLineOption timeout(QStringLiteral("timeout"), QString(), QStringLiteral("SECONDS"));
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  parser.addOptions({server, to, from, timeout, help});
  // The command name fills the program-name slot that parse skips.
  if (!parser.parse(QStringList{QStringLiteral("tempex mail")} + args)) {
    err << "tempex mail: " << parser.errorText() << "\n\n" << kUsage;
    return 2;
  }
  if (parser.isSet(help)) {
    out << kUsage;
    return 0;
  }
  const QStringList files = parser.positionalArguments();
  // The window mails to the settings' server and supervisor; so does the command by default.
  const QString serverName =
      parser.isSet(server) ? parser.value(server) : platform::GetSetting(platform::StringSetting::SERVER).trimmed();
  const QString recipient =
      parser.isSet(to) ? parser.value(to) : platform::GetSetting(platform::StringSetting::MAILTO).trimmed();
  // 0 keeps the sender's own timeouts; any accepted --timeout replaces them.
  std::uint32_t timeoutMs = 0;
  if (parser.isSet(timeout)) {
    bool ok = false;
    // Fractions are accepted: 1.5 becomes 1500 ms after rounding to the nearest millisecond.
    const double seconds = parser.value(timeout).toDouble(&ok);
    if (!ok || seconds <= 0 || seconds > 3600) {
      err << "tempex mail: --timeout takes a number of seconds from 0 to 3600\n\n" << kUsage;
      return 2;
    }
    timeoutMs = std::uint32_t(seconds * 1000 + 0.5);
  }
  QString missing;
  // Only the first missing piece is reported, checked in this order: server, recipient, sender,
  // files.
  if (serverName.isEmpty())
    missing = QStringLiteral("--server");
  else if (recipient.isEmpty())
    missing = QStringLiteral("--to");
  else if (parser.value(from).isEmpty())
    missing = QStringLiteral("--from");
  else if (files.isEmpty())
    missing = QStringLiteral("a FILE");
  if (!missing.isEmpty()) {
    err << "tempex mail: " << missing << " is needed";
    if (missing == QLatin1String("--server")) err << " (or the SERVER setting: tempex config SERVER HOST)";
    if (missing == QLatin1String("--to")) err << " (or the MAILTO setting: tempex config MAILTO ADDRESS)";
    err << "\n\n" << kUsage;
    return 2;
  }

  net::CMailSender sender;
  // The port given with the host wins over the ":25" appended here.
  sender.m_strServer = serverName + QStringLiteral(":25");
  // One --timeout sets both the wait for each reply and the wait for the reply to the message.
  if (timeoutMs) sender.m_nReplyTimeoutMs = sender.m_nDataTimeoutMs = timeoutMs;
  // Every file is read whole before anything is sent, so an unreadable file ends the command with
  // status 1 and no mail goes out.
  for (const QString& path : files) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      err << "tempex mail: Error Send Mail: cannot read " << path << ": " << file.errorString() << '\n';
      return 1;
    }
    // The attachment is named by the file's name alone, without its folder.
    sender.AddAttachment(file.readAll(), QFileInfo(path).fileName());
  }

  if (!sender.Send(recipient, parser.value(from))) {
    // The error code is read right after Send fails, before another call can replace it.
    const std::uint32_t code = platform::GetLastError();
    err << "tempex mail: Error Send Mail: " << app::MailFailureWords(sender, code) << '\n';
    return 1;
  }
  return 0;
}

}  // namespace cli
