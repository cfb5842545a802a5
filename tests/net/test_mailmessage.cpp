// The message the mail sender builds, its base64, and its reading of replies,
// without a network: replies come from a scripted port.

#include <gtest/gtest.h>

#include <cstring>

#include "net/mailsender.h"
#include "net/portio.h"
#include "platform/lasterror.h"

using net::CMailSender;

namespace {

// EncodeBase64 fills an output argument; this wrapper returns it so each check fits in one
// expression.
QByteArray Base64(const QByteArray& in) {
  QByteArray out;
  CMailSender::EncodeBase64(out, in);
  return out;
}

struct Vector {
  const char* input;
  const char* base64;
};

// RFC 4648, section 10.
const Vector kRfcVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

TEST(mail_base64, rfc4648_vectors) {
  for (const Vector& v : kRfcVectors) EXPECT_EQ(Base64(v.input), QByteArray(v.base64)) << "input '" << v.input << "'";
}

// NUL bytes must be encoded, not taken as the end: one gives "AA==", four give "AAAAAA==". The
// loop tries prefixes of 0, 37, …, 222 bytes of all byte values. Each must be padded to (n + 2) /
// 3 * 4 characters, such as 52 for 37 bytes, and must decode back exactly.
TEST(mail_base64, zero_bytes_and_every_byte_value_are_encoded) {
  EXPECT_EQ(Base64(QByteArray(1, '\0')), "AA==");
  EXPECT_EQ(Base64(QByteArray(4, '\0')), "AAAAAA==");
  QByteArray all;
  for (int i = 0; i < 256; ++i) all.append(static_cast<char>(i));
  for (int n = 0; n <= 256; n += 37) {
    const QByteArray text = Base64(all.left(n));
    EXPECT_EQ(text.size(), (n + 2) / 3 * 4) << n;
    EXPECT_EQ(QByteArray::fromBase64(text, QByteArray::AbortOnBase64DecodingErrors), all.left(n)) << n;
  }
}

const QString kHead = QStringLiteral(
    "subject:Tempex\r\n"
    "MIME-version: 1.0\r\n"
    "From: me@example.org\r\n"
    "to: boss@example.org\r\n");

// Compares the whole message. It holds the multipart header, the text part, and one octet-stream
// part per attachment in the order added, each named and base64-encoded ("abc" gives "YWJj", one
// NUL byte gives "AA=="). The closing boundary comes next, then the ".\r\n" line that ends the
// message.
TEST(mail_message, two_attachments_byte_for_byte) {
  CMailSender sender;
  sender.AddAttachment("abc", QStringLiteral("cartellino.htm"));
  sender.AddAttachment(QByteArray(1, '\0'), QStringLiteral("giustificativi.htm"));
  sender.BuildMessage(QStringLiteral("boss@example.org"), QStringLiteral("me@example.org"));
  EXPECT_EQ(sender.m_strMessage,
            kHead + QStringLiteral("Content-type: multipart/mixed; boundary=\"XxXxXseparatoreXxXxX\"\r\n\r\n"
                                   "--XxXxXseparatoreXxXxX\r\n"
                                   "Content-type: text/plain\r\n\r\n"
                                   "In allegato foglio timbrature e giustificativi\r\n"
                                   "--XxXxXseparatoreXxXxX\r\n"
                                   "Content-type: application/octet-stream; name=\"cartellino.htm\"\r\n"
                                   "Content-transfer-encoding: base64\r\n\r\n"
                                   "YWJj\r\n"
                                   "--XxXxXseparatoreXxXxX\r\n"
                                   "Content-type: application/octet-stream; name=\"giustificativi.htm\"\r\n"
                                   "Content-transfer-encoding: base64\r\n\r\n"
                                   "AA==\r\n"
                                   "--XxXxXseparatoreXxXxX--\r\n.\r\n"));
}

// With no attachments there is no multipart header or boundary, only a blank line, the text line
// and the closing ".".
TEST(mail_message, without_attachments_only_the_text_line) {
  CMailSender sender;
  sender.BuildMessage(QStringLiteral("boss@example.org"), QStringLiteral("me@example.org"));
  EXPECT_EQ(sender.m_strMessage, kHead + QStringLiteral("\r\nIn allegato foglio timbrature e giustificativi\r\n.\r\n"));
}

// The base64 text between its part header and the closing boundary.
QString AttachmentBody(const QString& message) {
  // Takes the text from after the first base64 part header up to the closing boundary, which with
  // one attachment is that attachment's whole body.
  const QString start = QStringLiteral("Content-transfer-encoding: base64\r\n\r\n");
  const qsizetype from = message.indexOf(start) + start.size();
  return message.mid(from, message.indexOf(QStringLiteral("--XxXxXseparatoreXxXxX--")) - from);
}

// The text is appended straight to m_attachments, bypassing AddAttachment, and comes out
// unchanged, only cut into lines of at most 998 characters, each ending in CRLF. For example, 999
// characters give one full line and a line of one; 0 gives a lone CRLF.
TEST(mail_message, base64_lines_of_998_characters) {
  struct Case {
    qsizetype length;
    QString body;
  } const cases[] = {
      {1996, QString(998, 'A') + "\r\n" + QString(998, 'A') + "\r\n"},
      {999, QString(998, 'A') + "\r\n" + "A" + "\r\n"},
      {998, QString(998, 'A') + "\r\n"},
      {0, QStringLiteral("\r\n")},
  };
  // A fresh sender for each case, so no message or attachment carries over.
  for (const Case& c : cases) {
    CMailSender sender;
    sender.m_attachments.append(QByteArray(c.length, 'A'));
    sender.m_attachmentNames.append(QStringLiteral("x"));
    sender.BuildMessage(QStringLiteral("b"), QStringLiteral("a"));
    EXPECT_EQ(AttachmentBody(sender.m_strMessage), c.body) << c.length << " characters";
  }
}

// A port whose peer sends a fixed script of bytes and then falls silent.
class ScriptedPort : public net::CPortIO {
 public:
  explicit ScriptedPort(QByteArray bytes) : m_bytes(std::move(bytes)) {}
  bool Open(const QString&) override { return true; }
  void Close() override {}
  int Receive(void*, int) override { return 0; }
  // Reads all or nothing. When fewer than `length` bytes remain, the rest are dropped and the read
  // fails with ERROR_TIMEOUT, like a peer that has gone quiet. Every timeout asked for is recorded
  // for the checks.
  bool Read(void* buffer, int length, std::uint32_t timeoutMs) override {
    m_timeouts.append(timeoutMs);
    if (m_bytes.size() - m_pos < length) {
      // Dropping the remainder makes every later read fail too, so a reader cannot pick up a
      // partial line afterwards.
      m_pos = m_bytes.size();
      platform::SetLastError(platform::ERROR_TIMEOUT);
      return false;
    }
    std::memcpy(buffer, m_bytes.constData() + m_pos, static_cast<size_t>(length));
    m_pos += length;
    return true;
  }
  bool Write(const void*, int) override { return true; }
  // The remaining overrides answer "no event", "no data" and "no reader"; the reply checks only go
  // through Read.
  platform::ManualResetEvent* GetDataEvent() override { return nullptr; }
  std::uint32_t GetError() override { return 0; }
  void ResetDataEvent(platform::ManualResetEvent*) override {}
  bool WaitData(std::uint32_t) override { return false; }
  bool StartReader(OnDataFn, void*, OnErrorFn, void*) override { return false; }

  // Lets a test see that a reply's bytes were consumed while the next reply's bytes were left.
  qsizetype Unread() const { return m_bytes.size() - m_pos; }
  QList<std::uint32_t> m_timeouts;

 private:
  QByteArray m_bytes;
  qsizetype m_pos = 0;
};

// A reply of several lines is read up to the line whose number is followed by a blank, and
// m_strReply holds that last line. Numbers below 400 are accepted, so 399 passes and 400 fails,
// and a line without a number counts as 0. In the two-line greeting, "250 OK\r\n" stays unread,
// which is 8 bytes. A cut reply fails with an empty m_strReply.
TEST(mail_reply, reads_whole_replies_and_checks_the_number) {
  struct Case {
    const char* name;
    QByteArray bytes;
    bool accepted;
    QString reply;
    qsizetype unread;  // bytes of the next reply, left for the next check
  } const cases[] = {
      {"greeting", "220 mail ready\r\n", true, "220 mail ready", 0},
      {"greeting of two lines is one reply", "220-mail\r\n220 ready\r\n250 OK\r\n", true, "220 ready", 8},
      {"EHLO reply", "250-mail\r\n250-SIZE 100\r\n250 HELP\r\n", true, "250 HELP", 0},
      {"refusal", "550 5.7.1 Relaying denied\r\n", false, "550 5.7.1 Relaying denied", 0},
      {"399 is accepted", "399 x\n", true, "399 x", 0},
      {"400 is refused", "400 x\r\n", false, "400 x", 0},
      {"no number counts as 0", "hello\r\n", true, "hello", 0},
      {"blanks before the number", "  503 bad sequence\r\n", false, "  503 bad sequence", 0},
      {"trailing CR run removed", "250 OK\r\r\n", true, "250 OK", 0},
      {"line without its line feed", "220 partial", false, "", 0},
      {"reply cut after a continuation line", "250-mail\r\n", false, "", 0},
  };
  for (const Case& c : cases) {
    ScriptedPort port(c.bytes);
    CMailSender sender;
    // Kept short so the cut cases, which wait for bytes that never come, end quickly.
    sender.m_nReplyTimeoutMs = 50;  // how long the cut replies wait for the rest
    EXPECT_EQ(sender.CheckReply(port), c.accepted) << c.name;
    EXPECT_EQ(sender.m_strReply, c.reply) << c.name;
    EXPECT_EQ(port.Unread(), c.unread) << c.name;
    // The reply's time is waited in short slices, never past what is left of it.
    for (std::uint32_t t : port.m_timeouts) EXPECT_LE(t, 200u) << c.name;
  }
}

// A line with no line feed fails. The caller's string keeps its old value, and the last error
// stays ERROR_TIMEOUT from the port.
TEST(mail_reply, read_reply_line_drops_a_line_cut_short) {
  ScriptedPort port("220 no line feed");
  QString line = QStringLiteral("before");
  EXPECT_FALSE(CMailSender::ReadReplyLine(port, line));
  EXPECT_EQ(line, QStringLiteral("before"));
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_TIMEOUT);
}

// Each byte becomes the character with the same code, as Latin-1 does, so byte E8 turns into è
// rather than being decoded as UTF-8.
TEST(mail_reply, bytes_become_characters_one_for_one) {
  ScriptedPort port(QByteArray("250 \xe8 ok\r\n"));
  QString line;
  ASSERT_TRUE(CMailSender::ReadReplyLine(port, line));
  EXPECT_EQ(line, QString::fromLatin1("250 \xe8 ok"));
}

}  // namespace
