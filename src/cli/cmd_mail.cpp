// tempex mail: sends files to a mail server as attachments of the Tempex mail,
// the message the workbench sends to the supervisor.

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include "net/mailsender.h"
#include "platform/lasterror.h"

namespace cli {

namespace {

const char kUsage[] =
    "Usage: tempex mail --server HOST[:PORT] --to ADDRESS --from ADDRESS FILE...\n"
    "\n"
    "Sends the files as attachments of the Tempex mail, in a plain SMTP dialogue\n"
    "(no authentication, no encryption).\n"
    "\n"
    "Options:\n"
    "  --server HOST[:PORT]  the mail server; port 25 unless one is given\n"
    "  --to ADDRESS          the recipient\n"
    "  --from ADDRESS        the sender\n"
    "  -h, --help            show this help and exit\n"
    "\n"
    "Exit status: 0 when the server accepted the message, 1 when it was not sent,\n"
    "2 on wrong usage.\n";

// Why a send failed, in the user's words; one table for every code it can give.
QString Reason(std::uint32_t code) {
  using namespace platform;
  switch (code) {
    case ERROR_INVALID_PARAMETER: return QStringLiteral("an address or a file name holds a line break");
    case ERROR_TIMEOUT: return QStringLiteral("the server did not answer in time");
    case WSAENOTCONN: return QStringLiteral("the server closed the connection");
    case WSAECONNRESET: return QStringLiteral("the server reset the connection");
    case WSAECONNREFUSED: return QStringLiteral("connection refused");
    case WSAETIMEDOUT: return QStringLiteral("connection timed out");
    case WSAEHOSTUNREACH: return QStringLiteral("host unreachable");
    case WSAENETUNREACH: return QStringLiteral("network unreachable");
    case WSAEADDRNOTAVAIL: return QStringLiteral("no valid port in the server address");
    case WSAHOST_NOT_FOUND: return QStringLiteral("host not found");
    case WSATRY_AGAIN: return QStringLiteral("host name lookup failed for now, try again");
    case WSASYSNOTREADY: return QStringLiteral("the socket thread could not run");
    default: return QStringLiteral("error %1").arg(code);
  }
}

}  // namespace

int RunMail(const QStringList& args) {
  QTextStream out(stdout);
  QTextStream err(stderr);

  QCommandLineParser parser;
  const QCommandLineOption server(QStringLiteral("server"), QString(), QStringLiteral("HOST[:PORT]"));
  const QCommandLineOption to(QStringLiteral("to"), QString(), QStringLiteral("ADDRESS"));
  const QCommandLineOption from(QStringLiteral("from"), QString(), QStringLiteral("ADDRESS"));
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  parser.addOptions({server, to, from, help});
  if (!parser.parse(QStringList{QStringLiteral("tempex mail")} + args)) {
    err << "tempex mail: " << parser.errorText() << "\n\n" << kUsage;
    return 2;
  }
  if (parser.isSet(help)) {
    out << kUsage;
    return 0;
  }
  const QStringList files = parser.positionalArguments();
  QString missing;
  if (parser.value(server).isEmpty()) missing = QStringLiteral("--server");
  else if (parser.value(to).isEmpty()) missing = QStringLiteral("--to");
  else if (parser.value(from).isEmpty()) missing = QStringLiteral("--from");
  else if (files.isEmpty()) missing = QStringLiteral("a FILE");
  if (!missing.isEmpty()) {
    err << "tempex mail: " << missing << " is needed\n\n" << kUsage;
    return 2;
  }

  net::CMailSender sender;
  // The port given with the host wins over the ":25" appended here.
  sender.m_strServer = parser.value(server) + QStringLiteral(":25");
  for (const QString& path : files) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
      err << "tempex mail: cannot read " << path << ": " << file.errorString() << '\n';
      return 1;
    }
    sender.AddAttachment(file.readAll(), QFileInfo(path).fileName());
  }

  if (!sender.Send(parser.value(to), parser.value(from))) {
    const std::uint32_t code = platform::GetLastError();
    err << "tempex mail: Error Send Mail: ";
    if (!sender.m_strReply.isEmpty())
      err << "the server answered \"" << sender.m_strReply << "\"\n";
    else
      err << Reason(code) << " (error " << code << ")\n";
    return 1;
  }
  return 0;
}

}  // namespace cli
