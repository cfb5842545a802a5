// tempex fetch never leaves a half page under the user's name: a kill, a full
// disk, an oversized, cut or broken reply each end with the old page whole.

#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <memory>

#include "app/password.h"
#include "platform/settings.h"
#include "support/childlimits.h"
#include "support/fakeserver.h"
#include "support/files.h"
#include "support/protectedpassword.h"
#include "support/run.h"
#include "support/tempsettings.h"

using testing_support::ChildLimits;
using testing_support::ChildRun;
using testing_support::FakeServer;
using testing_support::RunLimited;
using testing_support::TempSettings;

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

// Path of the program under test, looked up once when the file loads; every child in this file
// starts it, through Fetch or through a QProcess directly.
const QString kTempex = testing_support::TempexProgram();

// Each test gets settings of its own and a fresh temporary folder, which is both the child's
// working folder and the place the fetched page 2024_03.htm lands; m_settings is declared first,
// so it is built before m_work and destroyed after it.
class FetchMendsTest : public ::testing::Test {
 protected:
  // TMPDIR goes to the work folder so that temporary files made by a child inheriting this
  // environment are counted by Files(). A name and a protected password are stored so that fetch
  // can log in without asking.
  void SetUp() override {
    ASSERT_TRUE(m_work.isValid());
    ::setenv("TMPDIR", m_work.path().toLocal8Bit().constData(), 1);
    ASSERT_TRUE(platform::WriteSetting(platform::StringSetting::NOME, "Rossi Mario"));
    ASSERT_TRUE(testing_support::StoreProtected("rossi2024", "Rossi Mario"));
  }
  // Unset so that later tests in the same process do not inherit a folder QTemporaryDir is about
  // to remove.
  void TearDown() override { ::unsetenv("TMPDIR"); }

  // A port of 0 means the fake server never came up. Url("") is its base address, written as
  // ATTENDANCE_URL so the child fetches from it and not from a real service.
  void UseServer(const FakeServer& server) {
    ASSERT_GT(server.Port(), 0) << "the server did not start";
    ASSERT_TRUE(platform::WriteSetting(platform::StringSetting::ATTENDANCE_URL, server.Url("")));
  }
  // Always fetches month 2024-03 in the work folder, with any extra arguments appended. A positive
  // fileSizeLimit caps the size of any file the child writes, so a bigger write fails with "File
  // too large". Tests that want no cap leave it at -1.
  ChildRun Fetch(const QStringList& args, qint64 fileSizeLimit = -1) {
    ChildLimits limits;
    limits.fileSizeLimit = fileSizeLimit;
    limits.workingDir = m_work.path();
    return RunLimited(kTempex, QStringList{"fetch", "2024-03"} + args, limits);
  }
  // The name fetch gives month 2024-03, year_month.htm, inside the work folder.
  QString Page() const { return m_work.filePath("2024_03.htm"); }
  // Hidden files are listed too, so a leftover temporary such as "2024_03.htm.part-…" is counted;
  // folders are not.
  QStringList Files() const { return QDir(m_work.path()).entryList(QDir::Files | QDir::Hidden); }

  TempSettings m_settings;
  QTemporaryDir m_work;
};

// The page is stopped once by the operating system's file size cap and once by the program's own
// body limit. Both times the old page must survive and no partial file may remain.
TEST_F(FetchMendsTest, a_full_disk_or_an_oversized_body_keeps_the_old_page) {
  const auto server = FakeServer::Demo();
  UseServer(*server);
  // An existing page stands for the user's own; each fetch passes --force so it tries to replace
  // it.
  ASSERT_TRUE(WriteFile(Page(), "mine"));

  // 4096 bytes is far below the demo page of some 46 KB, so the save runs into the cap.
  ChildRun run = Fetch({"--force"}, 4096);
  EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("tempex fetch: cannot save 2024_03.htm: File too large")) << run.err.toStdString();
  EXPECT_EQ(ReadFile(Page()), "mine");
  // Exactly one file: the partial download was removed, not left beside the page.
  EXPECT_EQ(Files(), QStringList{"2024_03.htm"});

  // With HTTP_MaxBody at 1000, the demo page is refused for its size; no file size cap applies
  // this time.
  ASSERT_TRUE(platform::WriteSetting(platform::IntSetting::HTTP_MaxBody, 1000));
  run = Fetch({"--force"});
  EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("larger than a page can be")) << run.err.toStdString();
  EXPECT_EQ(ReadFile(Page()), "mine");
  EXPECT_EQ(Files(), QStringList{"2024_03.htm"});
}

TEST_F(FetchMendsTest, a_kill_during_the_download_leaves_no_page) {
  // A page of some 46 KB in pieces of 1000 bytes, 50 ms apart: over two seconds.
  const auto server = FakeServer::Demo({"--fault", "slow=50,piece=1000"});
  UseServer(*server);
  // Started through QProcess rather than Fetch, so the test can watch the folder while the
  // download runs and kill the child in the middle of it.
  QProcess p;
  p.setWorkingDirectory(m_work.path());
  p.start(kTempex, {"fetch", "2024-03"});
  ASSERT_TRUE(p.waitForStarted(5000));
  QElapsedTimer waited;
  waited.start();
  bool downloading = false;
  // Polls every 20 ms, for up to 10 s, for a non-empty "2024_03.htm.part-" file: proof that bytes
  // are being written. The slow server's two seconds leave time to catch it before the download
  // ends.
  while (!downloading && waited.elapsed() < 10000) {
    for (const QString& name : Files())
      if (name.startsWith("2024_03.htm.part-") && QFileInfo(m_work.filePath(name)).size() > 0) downloading = true;
    if (!downloading) QThread::msleep(20);
  }
  ASSERT_TRUE(downloading) << "no partial page appeared";
  // On Unix QProcess::kill sends SIGKILL, so the child gets no chance to clean up after itself.
  p.kill();
  p.waitForFinished(5000);
  // No page existed before, so any page here could only be a half one.
  EXPECT_FALSE(QFileInfo::exists(Page())) << "a half page under the user's name";
  // The next run is not blocked by what the killed one left.
  const ChildRun run = Fetch({});
  // Success without --force also shows that no page had been created under the user's name.
  EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
}

// The server sends no length and stops after 20000 bytes. Fetch must report the page as
// incomplete, keep the old page, and keep the cut body under a different name, which it prints.
TEST_F(FetchMendsTest, an_incomplete_page_is_a_failure_and_kept_aside) {
  const auto server = FakeServer::Demo({"--fault", "nolength,cut=20000"});
  UseServer(*server);
  ASSERT_TRUE(WriteFile(Page(), "mine"));
  const ChildRun run = Fetch({"--force"});
  EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("is incomplete")) << run.err.toStdString();
  EXPECT_EQ(ReadFile(Page()), "mine");
  const QStringList files = Files();
  ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();
  // Whichever of the two files is not the page is the one kept aside.
  const QString kept = files[0] == "2024_03.htm" ? files[1] : files[0];
  EXPECT_TRUE(run.err.contains(kept)) << run.err.toStdString();
  // All 20000 bytes the server sent before the cut are in the kept file.
  EXPECT_EQ(ReadFile(m_work.filePath(kept)).size(), 20000);
}

// Replies whose head never came whole, or that are not HTTP at all.
TEST_F(FetchMendsTest, a_reply_cut_inside_its_head_is_a_failed_receive) {
  // Each case holds a label for the failure messages, the exact bytes the server answers with, and
  // a fragment the error must contain.
  struct Case {
    const char* name;
    QByteArray raw;
    const char* message;
  } const cases[] = {
      {"200 cut in a header", "HTTP/1.1 200 OK\r\nContent-Le", "(error 12030)"},
      {"500 cut in a header", "HTTP/1.1 500 Internal Server Error\r\nConte", "(error 12030)"},
      {"status line cut", "HTTP/1.1 20", "(error 12030)"},
      {"not HTTP at all", "SSH-2.0-OpenSSH_9.2\r\n\r\n", "invalid server response (error 12152)"},
  };
  for (const Case& c : cases) {
    // The raw reply reaches the server hex-encoded in FAKEHTTP_FORM_RAW, so CR, LF and the rest
    // survive the environment. There is a fresh server for each case, destroyed at the end of its
    // iteration.
    FakeServer server({}, {"FAKEHTTP_FORM_RAW=" + c.raw.toHex().toStdString()});
    UseServer(server);
    const ChildRun run = Fetch({});
    EXPECT_EQ(run.exitCode, 1) << c.name << ": " << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("Fail Read HTML page")) << c.name << ": " << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.message)) << c.name << ": " << run.err.toStdString();
    // Even a 500 status line is not reported as the server's status when the head around it never
    // arrived whole.
    EXPECT_FALSE(run.err.contains("answered status")) << c.name << ": " << run.err.toStdString();
    // A failed receive leaves no page and no partial file behind.
    EXPECT_TRUE(Files().isEmpty()) << c.name << ": " << Files().join(' ').toStdString();
  }
}

}  // namespace
