// tempex fetch against the demo attendance server on loopback, with the settings
// and the protected password in a temporary folder.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "app/password.h"
#include "platform/settings.h"
#include "support/casename.h"
#include "support/fakeserver.h"
#include "support/files.h"
#include "support/pages.h"
#include "support/protectedpassword.h"
#include "support/run.h"
#include "support/tempsettings.h"

using testing_support::FakeServer;
using testing_support::TempSettings;

namespace {

using testing_support::RunTempex;
using testing_support::TempexRun;

using testing_support::ReadFile;
using testing_support::WriteFile;

// The page as the generator writes it, apart from the server.
QByteArray Expected(const char* page) {
  return GeneratedPage(TEMPEX_FIXTURES_DIR "/attendance/rossi-2024-03.json", {"--page", page});
}

// The settings of a user who can fetch: the server's address, the name and the
// password.
void StoreAccount(const QString& attendanceUrl) {
  ASSERT_TRUE(platform::WriteSetting(platform::StringSetting::ATTENDANCE_URL, attendanceUrl));
  ASSERT_TRUE(platform::WriteSetting(platform::StringSetting::NOME, "Rossi Mario"));
  ASSERT_TRUE(testing_support::StoreProtected("rossi2024", "Rossi Mario"));
}

class FetchCliTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_server = FakeServer::Demo(); }
  static void TearDownTestSuite() { s_server.reset(); }
  void SetUp() override {
    ASSERT_GT(s_server->Port(), 0) << "the demo server did not start";
    ASSERT_TRUE(m_work.isValid() && m_tmp.isValid());
    // The program's temporary files go here, where the test can see them.
    ::setenv("TMPDIR", m_tmp.path().toLocal8Bit().constData(), 1);
    StoreAccount(s_server->Url(""));
  }
  TempexRun Fetch(QStringList args) {
    args.prepend("fetch");
    return RunTempex(args, m_work.path());
  }
  QString InWork(const QString& name) const { return m_work.filePath(name); }

  void TearDown() override { ::unsetenv("TMPDIR"); }

  TempSettings m_settings;
  QTemporaryDir m_work;
  QTemporaryDir m_tmp;
  static inline std::unique_ptr<FakeServer> s_server;
};

TEST_F(FetchCliTest, saves_the_time_card_and_never_overwrites_without_force) {
  const QByteArray card = Expected("card");
  ASSERT_FALSE(card.isEmpty());

  TempexRun run = Fetch({"2024-03"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(ReadFile(InWork("2024_03.htm")), card);

  ASSERT_TRUE(WriteFile(InWork("2024_03.htm"), "mine"));
  run = Fetch({"2024-03"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("exists")) << run.err.toStdString();
  EXPECT_EQ(ReadFile(InWork("2024_03.htm")), "mine");

  run = Fetch({"2024-03", "--force"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(ReadFile(InWork("2024_03.htm")), card);
  // Only the page lands in the current folder, and no temporary file stays.
  EXPECT_EQ(QDir(m_work.path()).entryList(QDir::Files), QStringList{"2024_03.htm"});
  EXPECT_TRUE(QDir(m_tmp.path()).isEmpty());
}

TEST_F(FetchCliTest, giust_saves_the_justification_page) {
  TempexRun run = Fetch({"2024-03", "--giust", "-o", "g.htm"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_EQ(ReadFile(InWork("g.htm")), Expected("giust"));

  run = Fetch({"--giust", "2024-03"});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
  EXPECT_TRUE(QFileInfo::exists(InWork("2024_03_giust.htm")));
}

TEST_F(FetchCliTest, wrong_password_is_refused_without_showing_it) {
  ASSERT_TRUE(testing_support::StoreProtected("rossi2025", "Rossi Mario"));
  const TempexRun run = Fetch({"2024-03"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("Errore di impostazione nei dati")) << run.err.toStdString();
  EXPECT_FALSE(run.err.contains("rossi2025") || run.out.contains("rossi2025"));
  EXPECT_FALSE(QFileInfo::exists(InWork("2024_03.htm")));
}

TEST_F(FetchCliTest, failures_exit_1) {
  // No name to log in with.
  ASSERT_TRUE(platform::WriteSetting(platform::StringSetting::NOME, ""));
  TempexRun run = Fetch({"2024-03"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("NOME")) << run.err.toStdString();

  // Nothing listens where the server should be.
  ASSERT_TRUE(platform::WriteSetting(platform::StringSetting::NOME, "Rossi Mario"));
  ASSERT_TRUE(platform::WriteSetting(platform::StringSetting::ATTENDANCE_URL, "http://127.0.0.1:1"));
  run = Fetch({"2024-03"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.err.contains("Fail Read HTML page")) << run.err.toStdString();
  EXPECT_TRUE(QDir(m_work.path()).isEmpty());
}

struct UsageCase {
  const char* name;
  QStringList args;
};

void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

// Wrong usage ends the command before any request, so no server runs; the
// address names a loopback port where nothing listens, should one go out anyway.
class FetchUsageTest : public ::testing::TestWithParam<UsageCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_work.isValid());
    StoreAccount("http://127.0.0.1:1");
  }

  TempSettings m_settings;
  QTemporaryDir m_work;
};

TEST_P(FetchUsageTest, wrong_usage_exits_2) {
  const TempexRun run = RunTempex(QStringList{"fetch"} + GetParam().args, m_work.path());
  EXPECT_EQ(run.exitCode, 2) << run.err.toStdString();
  EXPECT_TRUE(run.err.contains("Usage: tempex fetch"));
  EXPECT_TRUE(QDir(m_work.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(cli, FetchUsageTest,
                         ::testing::Values(UsageCase{"no_month", {}}, UsageCase{"one_digit_month", {"2024-3"}},
                                           UsageCase{"month_13", {"2024-13"}}, UsageCase{"year_1999", {"1999-12"}},
                                           UsageCase{"output_without_a_name", {"2024-03", "-o"}},
                                           UsageCase{"unknown_option", {"2024-03", "--bogus"}},
                                           UsageCase{"two_months", {"2024-03", "2024-04"}}),
                         testing_support::CaseName());

}  // namespace
