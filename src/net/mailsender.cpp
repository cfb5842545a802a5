#include "mailsender.h"

#include <QSysInfo>
#include <algorithm>
#include <climits>
#include <cstring>

#include "net/portio.h"
#include "platform/lasterror.h"
#include "platform/leadinginteger.h"

namespace net {

using namespace platform;

namespace {

constexpr std::uint32_t kReplyByteTimeoutMs = 2000;
// Longer than the 76 of the MIME rules, as the receiving side has always had it.
constexpr qsizetype kBase64LineLength = 998;
const QString kBoundary = QStringLiteral("XxXxXseparatoreXxXxX");
const QString kText = QStringLiteral("In allegato foglio timbrature e giustificativi");

// Each character goes out as the low byte of its code unit.
bool WriteText(CPortIO& port, const QString& text) {
  QByteArray bytes(text.size(), '\0');
  for (qsizetype i = 0; i < text.size(); ++i) bytes[i] = static_cast<char>(text[i].unicode() & 0xFF);
  return port.Write(bytes.constData(), static_cast<int>(bytes.size()));
}

bool HasLineBreak(const QString& text) { return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')); }

// The number at the start of a reply line, read as the C library's atoi reads
// it; a number past int's range counts as the largest of its sign.
int LeadingNumber(const QString& line) {
  return static_cast<int>(std::clamp<std::int64_t>(platform::LeadingInteger(line), -INT_MAX, INT_MAX));
}

// "250-..." announces more lines of the same reply.
bool IsContinuationLine(const QString& line) {
  return line.size() >= 4 && line[0].isDigit() && line[1].isDigit() && line[2].isDigit() && line[3] == '-';
}

// The name parameter of an attachment's Content-type. Plain names (printable
// ASCII without a quote, a backslash or a semicolon, like the pages' own) go as
// a quoted string, as they always have; any other name goes as RFC 2231 UTF-8
// with percent escapes, so it cannot end the header's quoting or reach the
// wire as a raw byte of some code page.
QString NameParameter(const QString& name) {
  const bool plain = std::all_of(name.begin(), name.end(), [](QChar c) {
    const char16_t u = c.unicode();
    return u >= 0x20 && u < 0x7f && u != '"' && u != '\\' && u != ';';
  });
  if (plain) return QStringLiteral("name=\"%1\"").arg(name);
  static constexpr char kHex[] = "0123456789ABCDEF";
  QString out = QStringLiteral("name*=utf-8''");
  for (const char ch : name.toUtf8()) {
    const auto b = static_cast<unsigned char>(ch);
    const bool attrChar = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
                          (b != 0 && std::strchr("!#$&+-.^_`|~", b) != nullptr);
    if (attrChar) {
      out += QChar(b);
    } else {
      out += QLatin1Char('%');
      out += QLatin1Char(kHex[b >> 4]);
      out += QLatin1Char(kHex[b & 0xf]);
    }
  }
  return out;
}

// The name we give in EHLO/HELO: the machine's host name when it is a plain
// domain name, else "localhost".
QString ClientName() {
  const QString host = QSysInfo::machineHostName();
  const bool plain = !host.isEmpty() && host.size() <= 255 && std::all_of(host.begin(), host.end(), [](QChar c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
  });
  return plain ? host : QStringLiteral("localhost");
}

}  // namespace

void CMailSender::EncodeBase64(QByteArray& output, const QByteArray& input) {
  output = input.toBase64(QByteArray::Base64Encoding);
}

void CMailSender::AddAttachment(const QByteArray& bytes, const QString& name) {
  QByteArray text;
  EncodeBase64(text, bytes);
  m_attachments.append(text);
  m_attachmentNames.append(name);
}

void CMailSender::BuildMessage(const QString& recipient, const QString& sender) {
  QString& m = m_strMessage;
  m.clear();
  m += QStringLiteral("subject:%1\r\n").arg(QStringLiteral("Tempex"));
  m += QStringLiteral("MIME-version: 1.0\r\n");
  m += QStringLiteral("From: %1\r\n").arg(sender);
  m += QStringLiteral("to: %1\r\n").arg(recipient);
  if (!m_attachments.isEmpty()) {
    m += QStringLiteral("Content-type: multipart/mixed; boundary=\"%1\"\r\n\r\n").arg(kBoundary);
    m += QStringLiteral("--%1\r\n").arg(kBoundary);
    m += QStringLiteral("Content-type: text/plain\r\n\r\n");
    m += kText;
    m += QStringLiteral("\r\n");
    for (qsizetype a = 0; a < m_attachments.size(); ++a) {
      m += QStringLiteral("--%1\r\n").arg(kBoundary);
      m += QStringLiteral("Content-type: application/octet-stream; %1\r\n")
               .arg(NameParameter(m_attachmentNames.value(a)));
      m += QStringLiteral("Content-transfer-encoding: base64\r\n\r\n");
      const QByteArray& text = m_attachments[a];
      // A break before the 999th character of a line, never after the last one.
      for (qsizetype i = 0; i < text.size(); i += kBase64LineLength) {
        if (i > 0) m += QStringLiteral("\r\n");
        m += QString::fromLatin1(text.mid(i, kBase64LineLength));
      }
      m += QStringLiteral("\r\n");
    }
    m += QStringLiteral("--%1--").arg(kBoundary);
  } else {
    m += QStringLiteral("\r\n");
    m += kText;
  }
  m += QStringLiteral("\r\n.\r\n");
}

bool CMailSender::ReadReplyLine(CPortIO& port, QString& line) {
  QString collected;
  for (;;) {
    char byte = 0;
    if (!port.Read(&byte, 1, kReplyByteTimeoutMs)) return false;
    collected += QChar(static_cast<unsigned char>(byte));
    if (byte == '\n') break;
  }
  qsizetype end = collected.size();
  while (end > 0 && (collected[end - 1] == '\r' || collected[end - 1] == '\n')) --end;
  collected.truncate(end);
  line = collected;
  return true;
}

bool CMailSender::ReadLineBefore(CPortIO& port, QString& line, std::chrono::steady_clock::time_point deadline) {
  using namespace std::chrono;
  // Short waits, so a cancel is seen soon and the deadline holds for the whole reply.
  constexpr milliseconds kSlice(200);
  QByteArray collected;
  for (;;) {
    if (m_pCancel && m_pCancel->load()) {
      SetLastError(ERROR_OPERATION_ABORTED);
      return false;
    }
    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now());
    if (left.count() <= 0) {
      SetLastError(ERROR_TIMEOUT);
      return false;
    }
    char byte = 0;
    if (!port.Read(&byte, 1, std::uint32_t(std::min(left, kSlice).count()))) {
      if (GetLastError() == ERROR_TIMEOUT) continue;
      return false;  // closed by the server, or a socket error
    }
    if (byte == '\n') break;
    if (collected.size() >= kMaxReplyLine) {
      SetLastError(WSAECONNABORTED);
      return false;
    }
    collected += byte;
  }
  while (collected.endsWith('\r')) collected.chop(1);
  line = QString::fromLatin1(collected);
  return true;
}

bool CMailSender::ReadReply(CPortIO& port, int& code, std::uint32_t timeoutMs) {
  m_strReply.clear();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  QString line;
  int lines = 0;
  do {
    if (++lines > kMaxReplyLines) {
      SetLastError(WSAECONNABORTED);
      return false;
    }
    if (!ReadLineBefore(port, line, deadline)) return false;
  } while (IsContinuationLine(line));
  m_strReply = line;
  code = LeadingNumber(line);
  return true;
}

bool CMailSender::CheckReply(CPortIO& port, std::uint32_t timeoutMs) {
  int code = 0;
  return ReadReply(port, code, timeoutMs) && code < 400;
}

bool CMailSender::Dialogue(CPortIO& port, const QString& recipient, const QString& sender) {
  if (!CheckReply(port)) return false;  // the greeting, every line of it
  // A server takes no MAIL FROM before the client introduces itself.
  const QString name = ClientName();
  WriteText(port, QStringLiteral("EHLO %1\r\n").arg(name));
  int code = 0;
  if (!ReadReply(port, code, m_nReplyTimeoutMs)) return false;
  if (code >= 400) {
    WriteText(port, QStringLiteral("HELO %1\r\n").arg(name));
    if (!CheckReply(port)) return false;
  }
  WriteText(port, QStringLiteral("MAIL FROM:<%1>\r\n").arg(sender));
  if (!CheckReply(port)) return false;
  WriteText(port, QStringLiteral("RCPT TO:<%1>\r\n").arg(recipient));
  if (!CheckReply(port)) return false;
  WriteText(port, QStringLiteral("DATA\r\n"));
  if (!CheckReply(port)) return false;
  WriteText(port, m_strMessage);
  return CheckReply(port, m_nDataTimeoutMs);
}

bool CMailSender::Send(const QString& recipient, const QString& sender) {
  m_strReply.clear();
  // A line break would end a command line early and start another of the
  // caller's making (or end the message with a lone "."): refused before
  // anything goes out.
  if (HasLineBreak(recipient) || HasLineBreak(sender) ||
      std::any_of(m_attachmentNames.begin(), m_attachmentNames.end(), HasLineBreak)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  BuildMessage(recipient, sender);

  CPortIO_Socket port;
  if (!port.Open(m_strServer)) {
    const std::uint32_t error = GetLastError();
    port.Close();
    SetLastError(error);
    return false;
  }
  const bool accepted = Dialogue(port, recipient, sender);
  // The reason of a failure, kept across the closing command and the close.
  const std::uint32_t error = accepted ? ERROR_SUCCESS : GetLastError();
  m_strMessage = QStringLiteral("quit\r\n");
  WriteText(port, m_strMessage);
  port.Close();
  SetLastError(error);
  return accepted;
}

}  // namespace net
