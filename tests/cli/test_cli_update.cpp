// tempex update: the same update without the window, as a user runs it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/errortext.h"
#include "platform/settings.h"
#include "support/run.h"
#include "support/tempsettings.h"
#include "support/updatepeer.h"

namespace {

// Only the exit code and standard error are kept; standard output is not collected (nullptr
// below). The exit code stays -1 until the run fills it.
struct CliRun {
  int exitCode = -1;
  QString err;
};

// prefix: a program (and its arguments) that starts tempex, such as setpriv.
CliRun Tempex(const QStringList& args, const QStringList& prefix = {}) {
  // The prefix comes first, so all.first() is the program started: tempex itself when the prefix
  // is empty, otherwise the wrapper.
  const QStringList all = prefix + QStringList{testing_support::TempexProgram()} + args;
  QByteArray err;
  CliRun run;
  // Standard error is decoded with the local 8-bit codec; the run is bounded to 20000 ms.
  run.exitCode = testing_support::RunProgram(all.first(), all.mid(1), nullptr, &err, 20000);
  run.err = QString::fromLocal8Bit(err);
  return run;
}

// One UpdatePeer serves the whole suite: it is made before the first test and dropped after the
// last. Each test gets its own settings and install folder.
class CliUpdateTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_peer = std::make_unique<updatetest::UpdatePeer>(); }
  static void TearDownTestSuite() { s_peer.reset(); }
  void SetUp() override {
    // A port above zero shows the peer's server is listening.
    ASSERT_GT(s_peer->Server().Port(), 0);
    // The update key setting is the peer's public key, so the child checks what the peer serves
    // against it.
    ASSERT_TRUE(platform::WriteSetting(platform::StringSetting::UpdatePublicKey, s_peer->PublicKey()));
    // Never the built-in page, even when a test forgets --page.
    ASSERT_TRUE(platform::WriteSetting(platform::StringSetting::HTML_UpdatePage, Page("nolink")));
    // An empty tempex_zunk marks m_install as the application folder. A folder without it is
    // refused, as the second case of says_why_nothing_was_started shows.
    QFile program(m_install.filePath("tempex_zunk"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
  }
  // Builds the peer's URL /update/VARIANT/update.htm.
  static QString Page(const QString& variant) { return s_peer->Url("/update/" + variant + "/update.htm"); }

  testing_support::TempSettings m_settings;
  QTemporaryDir m_install;
  static inline std::unique_ptr<updatetest::UpdatePeer> s_peer;
};

TEST_F(CliUpdateTest, starts_the_downloaded_updater) {
  // The plain page succeeds. Standard error names the UpdatePgm path under the install folder,
  // reaches 100%, and its last line says the updater was started.
  const CliRun run = Tempex({"update", "--page", Page("plain"), "--install-dir", m_install.path()});
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("tempex update: Updating " + m_install.filePath("UpdatePgm") + "\n"));
  EXPECT_TRUE(run.err.contains("tempex update: 100%\n"));
  EXPECT_TRUE(run.err.endsWith("tempex update: the updater was started\n")) << run.err.toStdString();
  // WaitForRecord returns the arguments the started updater recorded: four of them, the third the
  // page and the fourth the install folder.
  const QStringList args = updatetest::WaitForRecord(m_install.path());
  ASSERT_EQ(args.size(), 4);
  EXPECT_EQ(args[2], Page("plain"));
  EXPECT_EQ(args[3], m_install.path());
}

TEST_F(CliUpdateTest, says_why_nothing_was_started) {
  struct Case {
    QStringList args;
    int exitCode;
    QString err;  // a line of standard error
  };
  QTemporaryDir empty;
  // The lower page fails to run the updater (exit 1). A folder without tempex_zunk is refused
  // (exit 1). --page without a value and an unknown argument are usage errors (exit 2).
  const Case cases[] = {
      {{"--page", Page("lower"), "--install-dir", m_install.path()},
       1,
       "tempex update: Error to run:\n" + m_install.filePath("UpdatePgm") + " Tempex_ZUNK "},
      {{"--page", Page("plain"), "--install-dir", empty.path()},
       1,
       "tempex update: Tempex_ZUNK Application folder not found: give the folder that holds tempex_zunk with "
       "--install-dir DIR\n"},
      {{"--page"}, 2, "tempex update: --page needs a value\n"},
      {{"--force"}, 2, "tempex update: unknown argument --force\n"},
  };
  for (const Case& c : cases) {
    const CliRun run = Tempex(QStringList{"update"} + c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args.join(' ').toStdString();
    EXPECT_TRUE(run.err.contains(c.err)) << run.err.toStdString();
  }
  // Across all the cases, no updater records anything within 200 ms.
  EXPECT_TRUE(updatetest::WaitForRecord(m_install.path(), std::chrono::milliseconds(200)).isEmpty());
}

TEST_F(CliUpdateTest, ctrl_c_during_the_download_aborts_it) {
  QProcess p;
  // The page is served through the peer's fault path, so the download is still under way when the
  // signal arrives.
  const QString page = s_peer->Url("/fault/slow=300,piece=4097/update/plain/update.htm");
  p.start(testing_support::TempexProgram(), {"update", "--page", page, "--install-dir", m_install.path()});
  ASSERT_TRUE(p.waitForStarted(5000));
  QByteArray err;
  // Standard error is polled for up to 100 × 100 ms until "Updating" appears. Only then is SIGINT
  // sent, so it lands during the download.
  for (int i = 0; i < 100 && !err.contains("Updating"); ++i) {
    p.waitForReadyRead(100);
    err += p.readAllStandardError();
  }
  ASSERT_TRUE(err.contains("Updating")) << err.toStdString();
  ::kill(pid_t(p.processId()), SIGINT);
  ASSERT_TRUE(p.waitForFinished(10000));
  err += p.readAllStandardError();
  // Ctrl+C ends the program normally with exit code 1 and an ERROR  ->995 line. Hidden files
  // included, the install folder holds only tempex_zunk afterwards.
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 1);
  EXPECT_TRUE(err.contains("\nERROR  ->995\n")) << err.toStdString();
  EXPECT_EQ(QDir(m_install.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"tempex_zunk"});
}

TEST_F(CliUpdateTest, a_folder_the_user_cannot_write_gets_the_copy_message) {
  // Root writes anywhere: the program runs as nobody then, in a folder nobody
  // may read but not write.
  QStringList prefix;
  // When run as root, setpriv drops to user and group 65534 with no extra groups. Without setpriv
  // the test is skipped.
  if (::geteuid() == 0) {
    if (QStandardPaths::findExecutable("setpriv").isEmpty()) GTEST_SKIP() << "setpriv is not installed";
    prefix = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
  }
  // Read and search only, for everyone: the non-root run cannot create UpdatePgm there.
  ASSERT_TRUE(QFile::setPermissions(m_install.path(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                          QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
  const CliRun run = Tempex({"update", "--page", Page("plain"), "--install-dir", m_install.path()}, prefix);
  // Write permission is given back to the owner before any expectation, so QTemporaryDir can
  // remove the folder even if a check fails.
  QFile::setPermissions(m_install.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(run.exitCode, 1);
  // The copy failure is reported as the download URL, then ERROR  ->5, then the text
  // platform::ErrorWords gives for 5.
  EXPECT_TRUE(run.err.contains("tempex update: Copy " + s_peer->Url("/update/plain/UpdatePgm") + "\nERROR  ->5\n" +
                               platform::ErrorWords(5) + "\n"))
      << run.err.toStdString();
  EXPECT_FALSE(QFile::exists(m_install.filePath("UpdatePgm")));
}

}  // namespace
