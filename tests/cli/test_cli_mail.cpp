// `tempex mail` end to end: the program against aiosmtpd on 127.0.0.1.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

#include "support/files.h"
#include "support/run.h"
#include "support/smtppeer.h"

using nettest::SmtpPeer;

namespace {

using testing_support::ReadFile;
using testing_support::RunTempex;
using testing_support::TempexRun;
using testing_support::WriteFile;

TEST(cli_mail, sends_the_files_as_attachments) {
  SmtpPeer server(QStringLiteral("accept"));
  ASSERT_NE(server.Port(), 0) << server.Error().toStdString();
  QTemporaryDir dir;
  // The page holds a NUL byte and bytes outside ASCII, to show that attachments travel as binary.
  const char raw[] = "<html>\0\x01\xff cartellino</html>";
  // sizeof raw - 1 drops only the closing NUL and keeps the one inside, which a plain C-string
  // constructor would stop at.
  const QByteArray page(raw, sizeof raw - 1);
  ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("cartellino.htm")), page));
  ASSERT_TRUE(WriteFile(dir.filePath(QStringLiteral("giustificativi.htm")), QByteArray(3000, 'g')));

  const TempexRun run =
      RunTempex({"mail", "--server", server.Address(), "--to", "boss@example.org", "--from", "me@example.org",
                 dir.filePath(QStringLiteral("cartellino.htm")), dir.filePath(QStringLiteral("giustificativi.htm"))});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

  // Exactly one message arrived. Parse unpacks its attachments into the out folder, under their
  // names and in command-line order.
  ASSERT_EQ(server.Messages().size(), 1);
  QTemporaryDir out;
  SmtpPeer::Parsed parsed;
  QString error;
  ASSERT_TRUE(SmtpPeer::Parse(server.Messages().first(), out.path(), parsed, &error)) << error.toStdString();
  EXPECT_EQ(parsed.subject, QStringLiteral("Tempex"));
  EXPECT_EQ(parsed.attachments, (QStringList{QStringLiteral("cartellino.htm"), QStringLiteral("giustificativi.htm")}));
  EXPECT_TRUE(ReadFile(out.filePath(QStringLiteral("cartellino.htm"))) == page);
  EXPECT_TRUE(ReadFile(out.filePath(QStringLiteral("giustificativi.htm"))) == QByteArray(3000, 'g'));
}

TEST(cli_mail, failures_and_usage_errors) {
  // In this mode the server refuses recipients, so the first case is refused with a 550 answer.
  SmtpPeer server(QStringLiteral("reject-rcpt"));
  ASSERT_NE(server.Port(), 0) << server.Error().toStdString();
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("cartellino.htm"));
  ASSERT_TRUE(WriteFile(file, "page"));
  struct Case {
    const char* name;
    QStringList args;
    int exitCode;
    QString message;
  } const cases[] = {
      {"refused",
       {"--server", server.Address(), "--to", "a@example.org", "--from", "b@example.org", file},
       1,
       "the server answered \"550"},
      {"no file",
       {"--server", server.Address(), "--to", "a@example.org", "--from", "b@example.org"},
       2,
       "a FILE is needed"},
      {"no recipient", {"--server", server.Address(), "--from", "b@example.org", file}, 2, "--to is needed"},
      {"unreadable file",
       {"--server", server.Address(), "--to", "a", "--from", "b", dir.filePath("missing")},
       1,
       "cannot read"},
      {"unknown option", {"--bcc", "x"}, 2, "Unknown option"},
  };
  for (const Case& c : cases) {
    // Each case runs against the same refusing server; the usage errors exit with 2 before
    // anything is sent.
    const TempexRun run = RunTempex(QStringList{"mail"} + c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.message)) << c.name << ": " << run.err.toStdString();
    // A mail not sent is one line a script can look for, whatever stopped it.
    if (c.exitCode == 1) {
      // Every send failure starts with this prefix and ends with the only newline in err.
      EXPECT_TRUE(run.err.startsWith("tempex mail: Error Send Mail: ")) << c.name << ": " << run.err.toStdString();
      EXPECT_EQ(run.err.count('\n'), 1) << c.name << ": " << run.err.toStdString();
    }
  }
  // Not a single case got a message accepted.
  EXPECT_TRUE(server.Messages().isEmpty());
}

// A server may take its time to accept a message; one that closes instead of
// answering is told as that, not as a time-out.
TEST(cli_mail, waits_for_a_slow_server_and_tells_a_closed_connection) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("cartellino.htm"));
  ASSERT_TRUE(WriteFile(file, "page"));
  struct Case {
    const char* mode;
    QStringList extra;
    int exitCode;
    const char* message;
  } const cases[] = {
      {"slow-queue", {}, 0, ""},
      {"slow-queue", {"--timeout", "1"}, 1, "the server did not answer in time (error 1460)"},
      {"close-in-data", {}, 1, "the server closed the connection (error 10057)"},
  };
  for (const Case& c : cases) {
    // Each case gets its own server, started in that case's mode.
    SmtpPeer server(QString::fromLatin1(c.mode));
    ASSERT_NE(server.Port(), 0) << server.Error().toStdString();
    const TempexRun run = RunTempex(
        QStringList{"mail", "--server", server.Address(), "--to", "a@example.org", "--from", "b@example.org", file} +
        c.extra);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.mode << ": " << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.message)) << c.mode << ": " << run.err.toStdString();
  }
}

// Names a MIME header cannot carry as they are travel RFC 2231 encoded; plain
// names as they always have.
TEST(cli_mail, odd_attachment_names_arrive_whole) {
  SmtpPeer server(QStringLiteral("accept"));
  ASSERT_NE(server.Port(), 0) << server.Error().toStdString();
  QTemporaryDir dir;
  // These names hold a quotation mark, a semicolon with an equals sign, UTF-8 letters beyond
  // ASCII, and a backslash.
  const QStringList names = {QStringLiteral("2024_03.htm"), QStringLiteral("say \"hi\".htm"),
                             QStringLiteral("a;b=c.htm"), QString::fromUtf8("perch\xc3\xa9 \xe2\x82\xac.htm"),
                             QStringLiteral("back\\slash.htm")};
  QStringList args{"mail", "--server", server.Address(), "--to", "a@example.org", "--from", "b@example.org"};
  for (const QString& name : names) {
    // Each file holds its own name, so each attachment can be matched to the name it arrived
    // under.
    ASSERT_TRUE(WriteFile(dir.filePath(name), name.toUtf8()));
    args << dir.filePath(name);
  }
  const TempexRun run = RunTempex(args);
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  ASSERT_EQ(server.Messages().size(), 1);
  const QByteArray raw = ReadFile(server.Messages().first());
  // A plain name goes into the header quoted, exactly as it is.
  EXPECT_TRUE(raw.contains("Content-type: application/octet-stream; name=\"2024_03.htm\"\r\n"));
  // No raw byte of 0x80 or above anywhere in the message: the non-ASCII name must travel encoded.
  EXPECT_FALSE(std::any_of(raw.begin(), raw.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
      << "a raw byte beyond ASCII";
  QTemporaryDir out;
  SmtpPeer::Parsed parsed;
  QString error;
  ASSERT_TRUE(SmtpPeer::Parse(server.Messages().first(), out.path(), parsed, &error)) << error.toStdString();
  // Parsing gives back every name unchanged and in order, and each file still holds its own name's
  // bytes.
  EXPECT_EQ(parsed.attachments, names);
  for (const QString& name : names) EXPECT_EQ(ReadFile(out.filePath(name)), name.toUtf8()) << name.toStdString();
}

}  // namespace
