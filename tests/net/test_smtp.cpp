// The mail sender against Debian's aiosmtpd on 127.0.0.1.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <chrono>

#include "loopback.h"
#include "net/mailsender.h"
#include "net/socketthread.h"
#include "platform/lasterror.h"
#include "support/files.h"
#include "support/smtppeer.h"

using namespace std::chrono_literals;
using net::CMailSender;
using nettest::SmtpPeer;

namespace {

using testing_support::ReadFile;

// Sender and recipient for every send. The tests look for them in the MAIL FROM and RCPT TO
// commands.
const QString kTo = QStringLiteral("boss@example.org");
const QString kFrom = QStringLiteral("me@example.org");

// A page with every byte value, long enough for several base64 lines.
QByteArray Page(int seed, int size) {
  QByteArray bytes(size, '\0');
  // Because 31 is odd, any 256 consecutive indexes give all 256 byte values. For seed 1, bytes 0,
  // 1 and 2 are 1, 32 and 63.
  for (int i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 31 + seed) & 0xFF);
  return bytes;
}

// Send must close its port, and with it the socket thread, before it returns.
bool SocketThreadGone() {
  std::lock_guard lock(net::g_socketMutex);
  return net::g_pSocketThread == nullptr;
}

QStringList Verbs(const QStringList& commands) {
  QStringList verbs;
  for (const QString& c : commands)
    verbs << c.section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 0, 0).toUpper();
  return verbs;
}

TEST(smtp, message_with_two_attachments_arrives_whole) {
  // In "no-ehlo" mode the sender must retry with HELO after EHLO, as the longer expected verb list
  // shows.
  for (const QString& mode : {QStringLiteral("accept"), QStringLiteral("no-ehlo")}) {
    SCOPED_TRACE(mode.toStdString());
    SmtpPeer server(mode);
    ASSERT_NE(server.Port(), 0) << server.Error().toStdString();
    const QByteArray cartellino = Page(1, 5000);
    const QByteArray giustificativi = Page(2, 1497);  // exactly two base64 lines
    CMailSender sender;
    // The ":25" is a third piece after the server's own port. Open ignores it, so the mail still
    // reaches the test server.
    sender.m_strServer = server.Address() + ":25";  // as the workflow appends it
    sender.AddAttachment(cartellino, QStringLiteral("cartellino.htm"));
    sender.AddAttachment(giustificativi, QStringLiteral("giustificativi.htm"));

    ASSERT_TRUE(sender.Send(kTo, kFrom)) << "error " << platform::GetLastError() << ", reply "
                                         << sender.m_strReply.toStdString();
    // m_strMessage holds the last command sent, so a completed send ends with quit.
    EXPECT_EQ(sender.m_strMessage, QStringLiteral("quit\r\n"));
    EXPECT_TRUE(SocketThreadGone());

    const QStringList messages = server.Messages();
    ASSERT_EQ(messages.size(), 1);
    QTemporaryDir out;
    SmtpPeer::Parsed parsed;
    QString error;
    // Parse writes each decoded attachment into the temporary directory under its own name, for a
    // byte-for-byte comparison.
    ASSERT_TRUE(SmtpPeer::Parse(messages.first(), out.path(), parsed, &error)) << error.toStdString();
    EXPECT_EQ(parsed.subject, QStringLiteral("Tempex"));
    EXPECT_EQ(parsed.text, QStringLiteral("In allegato foglio timbrature e giustificativi"));
    EXPECT_EQ(parsed.attachments,
              (QStringList{QStringLiteral("cartellino.htm"), QStringLiteral("giustificativi.htm")}));
    EXPECT_TRUE(ReadFile(out.filePath(QStringLiteral("cartellino.htm"))) == cartellino);
    EXPECT_TRUE(ReadFile(out.filePath(QStringLiteral("giustificativi.htm"))) == giustificativi);

    // Send may return before the server has logged quit. Waiting for it makes the command list
    // complete.
    ASSERT_TRUE(server.WaitForCommand(QStringLiteral("quit"), 5000));
    const QStringList expected = mode == QStringLiteral("accept")
                                     ? QStringList{"EHLO", "MAIL", "RCPT", "DATA", "QUIT"}
                                     : QStringList{"EHLO", "HELO", "MAIL", "RCPT", "DATA", "QUIT"};
    EXPECT_EQ(Verbs(server.Commands()), expected);
    EXPECT_TRUE(server.Commands().contains(QStringLiteral("MAIL FROM:<me@example.org>")));
    EXPECT_TRUE(server.Commands().contains(QStringLiteral("RCPT TO:<boss@example.org>")));
  }
}

// The server answers RCPT with a 550 reply. Send must fail, keep that reply in m_strReply, and
// still send QUIT without ever sending DATA.
TEST(smtp, refused_recipient_stops_before_data_and_quits) {
  SmtpPeer server(QStringLiteral("reject-rcpt"));
  ASSERT_NE(server.Port(), 0) << server.Error().toStdString();
  CMailSender sender;
  sender.m_strServer = server.Address();
  sender.AddAttachment("page", QStringLiteral("cartellino.htm"));
  EXPECT_FALSE(sender.Send(kTo, kFrom));
  EXPECT_TRUE(sender.m_strReply.startsWith(QStringLiteral("550"))) << sender.m_strReply.toStdString();
  ASSERT_TRUE(server.WaitForCommand(QStringLiteral("quit"), 5000));
  EXPECT_EQ(Verbs(server.Commands()), (QStringList{"EHLO", "MAIL", "RCPT", "QUIT"}));
  EXPECT_TRUE(server.Messages().isEmpty());
}

TEST(smtp, server_that_never_answers_times_out) {
  SmtpPeer server(QStringLiteral("silent"));
  ASSERT_NE(server.Port(), 0) << server.Error().toStdString();
  CMailSender sender;
  sender.m_strServer = server.Address();
  // Send fails with ERROR_TIMEOUT once no reply has come within this many milliseconds.
  sender.m_nReplyTimeoutMs = 1500;  // a client waits 5 minutes; the test cannot
  sender.AddAttachment("page", QStringLiteral("cartellino.htm"));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(sender.Send(kTo, kFrom));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_TIMEOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1500ms);
  // No reply was ever read, yet quit is still the last command sent.
  EXPECT_TRUE(sender.m_strReply.isEmpty());
  EXPECT_EQ(sender.m_strMessage, QStringLiteral("quit\r\n"));
  EXPECT_TRUE(server.Messages().isEmpty());
}

// A refused connect fails Send before any command, so quit is never the last message, and the
// socket thread is gone.
TEST(smtp, unreachable_server_sends_nothing) {
  CMailSender sender;
  sender.m_strServer = QStringLiteral("127.0.0.1:%1").arg(nettest::FreeLoopbackPort());
  sender.AddAttachment("page", QStringLiteral("cartellino.htm"));
  EXPECT_FALSE(sender.Send(kTo, kFrom));
  EXPECT_EQ(platform::GetLastError(), platform::WSAECONNREFUSED);
  EXPECT_NE(sender.m_strMessage, QStringLiteral("quit\r\n")) << "no closing command without a connection";
  EXPECT_TRUE(SocketThreadGone());
}

// A CR or LF in the recipient, the sender or an attachment name would let the text be read as
// extra commands or as the end of the message. Send refuses with ERROR_INVALID_PARAMETER before
// opening any port, so the server sees nothing.
TEST(smtp, line_break_in_an_address_or_name_is_refused_before_connecting) {
  SmtpPeer server(QStringLiteral("accept"));
  ASSERT_NE(server.Port(), 0) << server.Error().toStdString();
  struct Case {
    QString to, from, name;
  } const cases[] = {
      {kTo + "\r\nRCPT TO:<other@example.org>", kFrom, "cartellino.htm"},
      {kTo, kFrom + "\n", "cartellino.htm"},
      {kTo, "\rme@example.org", "cartellino.htm"},
      {kTo, kFrom, "a\r\n.\r\nRSET"},
  };
  for (const Case& c : cases) {
    CMailSender sender;
    sender.m_strServer = server.Address();
    sender.AddAttachment("page", c.name);
    EXPECT_FALSE(sender.Send(c.to, c.from));
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(SocketThreadGone()) << "no port was opened";
  }
  EXPECT_TRUE(server.Commands().isEmpty());
  EXPECT_TRUE(server.Messages().isEmpty());
}

}  // namespace
