// GetWebPage against the demo attendance server on loopback: the login form as the
// server decodes it, the page kept byte for byte, the error page refused in any
// case, and the temporary file private and removed by its owner.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <memory>

#include "import/webpage.h"
#include "model/ctempex.h"
#include "net/httpclient.h"
#include "platform/lasterror.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "support/fakeserver.h"
#include "support/files.h"
#include "support/pages.h"
#include "support/tempsettings.h"

using testing_support::FakeServer;
using testing_support::TempSettings;

namespace {

using testing_support::ReadFile;
using testing_support::WriteFile;

// --- the login name and the form body -----------------------------------------

struct LoginNameCase {
  // Row label, printed by PrintTo and used as the test name, so it must be a valid gtest name.
  const char* name;
  // Full name as the user has it, handed to WebLoginName.
  const char16_t* nome;
  // The login WebLoginName must return for nome.
  const char16_t* login;
};

class LoginNameTest : public ::testing::TestWithParam<LoginNameCase> {};

// Lets gtest print a failing row by its label instead of its raw bytes.
void PrintTo(const LoginNameCase& c, std::ostream* os) { *os << c.name; }

// WebLoginName keeps the first word, then one space, then all later words run together. '+' and
// runs of blanks both separate words. A single word still gets its trailing space ("Alfa" gives
// "Alfa "), while an empty or blank-only name gives an empty login.
TEST_P(LoginNameTest, joins_the_words_after_the_first) {
  EXPECT_EQ(WebLoginName(QString::fromUtf16(GetParam().nome)), QString::fromUtf16(GetParam().login));
}

INSTANTIATE_TEST_SUITE_P(webpage, LoginNameTest,
                         ::testing::Values(LoginNameCase{"two_words", u"Alfa Beta", u"Alfa Beta"},
                                           LoginNameCase{"one_word", u"Alfa", u"Alfa "},
                                           LoginNameCase{"three_words", u"Alfa Beta Gamma", u"Alfa BetaGamma"},
                                           LoginNameCase{"plus_signs_and_runs", u"  Alfa++Beta  Gamma ",
                                                         u"Alfa BetaGamma"},
                                           LoginNameCase{"empty", u"", u""}, LoginNameCase{"blanks_only", u" + ", u""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The body carries the month as two digits and the year as its last two: 3 and 2024 give MESE=03
// and ANNO=24, while 11 and 2009 give MESE=11 and ANNO=09. It turns the blank in the login into
// '+' and percent-encodes '&', '%', '+' and '=' in the password. Without a service argument the
// body asks for ELA; WebService::Justification asks for GIU.
TEST(webpage, form_body_encodes_every_value) {
  EXPECT_EQ(WebFormBody(WebLoginName("Alfa Beta Gamma"), "a&b%c+d=e", 3, 2024),
            "NOME=Alfa+BetaGamma&PASSWORD=a%26b%25c%2Bd%3De&MESE=03&ANNO=24&SERVIZ=ELA&SUBMITNOME=OK");
  EXPECT_EQ(WebFormBody("Alfa Beta", "", 11, 2009, WebService::Justification),
            "NOME=Alfa+Beta&PASSWORD=&MESE=11&ANNO=09&SERVIZ=GIU&SUBMITNOME=OK");
  // A name cannot smuggle in a field of its own.
  EXPECT_EQ(WebFormBody("X&SERVIZ=GIU", "p", 1, 2024).count("&SERVIZ="), 1);
}

// --- against the demo server ----------------------------------------------------

// A user whose name carries an "à" (byte 0xE0 on the page) and whose password
// holds every character a form body gives a meaning to.
constexpr char16_t kLogin[] = u"Bianchi Luca";
// Matches the first users.json entry character for character. The refusal cases send it without
// its final " ?", which the server then turns away.
constexpr char16_t kPassword[] = u"p&w%25+x=1 ?";
// The demo server's user table. "login" is what the form's NOME is matched against, and "name" is
// what the page shows, accent included.
constexpr char kUsers[] =
    R"({"users": [{"login": "Bianchi Luca", "password": "p&w%25+x=1 ?", "name": "Bianchi Lucà"},
                  {"login": "Rossi Mario", "password": "rossi2024", "name": "ROSSI MARIO"}]})";
// Bianchi's March 2024, written to bianchi.json in the data directory the server is given.
// Expected renders its page from the same file, so the fetched page can be compared with it byte
// for byte.
constexpr char kMonth[] =
    R"({"name": "Bianchi Lucà", "year": 2024, "month": 3,
        "days": [{"day": 1, "stamps": ["7:53", "14:07"]},
                 {"day": 4, "stamps": ["8:10", "11:00", "15:00", "17:30"], "assenze": "1:30"}]})";

// Counts the progress calls the client makes for the month.
std::uint32_t CountCalls(std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::uint32_t, std::uint32_t, void*,
                         void*, void* data) {
  // Only the last argument is used: it is m_pProgressData, which the test points at an int
  // counter.
  ++*static_cast<int*>(data);
  return 0;
}

// Each test gets its own data directory for the demo server and its own temporary directory
// through TMPDIR, so files GetWebPage leaves behind can be found. Members are destroyed in reverse
// order, so m_server stops before the directories it reads from are removed.
class WebPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every later step writes into these two directories, so an invalid one stops the test here.
    ASSERT_TRUE(m_data.isValid() && m_tmp.isValid());
    ASSERT_TRUE(WriteFile(m_data.filePath("users.json"), kUsers));
    ASSERT_TRUE(WriteFile(m_data.filePath("bianchi.json"), QString::fromUtf8(kMonth).toUtf8()));
    // The second user's month comes from the shared fixtures, so the data directory holds more
    // than the one user being fetched.
    ASSERT_TRUE(QFile::copy(TEMPEX_FIXTURES_DIR "/attendance/rossi-2024-03.json", m_data.filePath("rossi.json")));
    // TMPDIR is pointed at m_tmp so the page file is created there, where its name, mode and
    // removal can be checked. An empty saved value makes TearDown unset TMPDIR rather than set it
    // to empty.
    const char* old = std::getenv("TMPDIR");
    if (old) m_oldTmp = old;
    ::setenv("TMPDIR", m_tmp.path().toLocal8Bit().constData(), 1);
  }
  // Restores TMPDIR so later tests in the same process do not use a directory that m_tmp is about
  // to remove.
  void TearDown() override {
    if (m_oldTmp.empty())
      ::unsetenv("TMPDIR");
    else
      ::setenv("TMPDIR", m_oldTmp.c_str(), 1);
  }

  // Starts the demo server on the test's months and points the settings at it.
  void Start(std::vector<std::string> args = {}) {
    // The data directory goes first, ahead of any row-specific flags such as --error-case or
    // --fault.
    args.insert(args.begin(), {"--data", m_data.path().toStdString()});
    m_server = FakeServer::Demo(std::move(args));
    // A port of 0 or below means the server never came up; carrying on would only show up later as
    // misleading connection failures.
    ASSERT_GT(m_server->Port(), 0) << "the demo server did not start";
    // GetWebPage and CHttpClient both find the server through this setting. The failure test
    // rewrites it to aim them at a closed port.
    ASSERT_TRUE(platform::WriteSetting(platform::StringSetting::ATTENDANCE_URL, m_server->Url("")));
  }

  // Always asks for March 2024 for kLogin; only the password, the service and where the HTTP
  // status goes vary.
  int Fetch(const QString& password, CWebPageFile& out, WebService service = WebService::TimeCard,
            int* status = nullptr) {
    return GetWebPage(password, out, m_month, WebLoginName(QString::fromUtf16(kLogin)), 3, 2024, m_ui, service, status);
  }

  // The page as the generator writes it, apart from the server.
  QByteArray Expected(const char* page) { return GeneratedPage(m_data.filePath("bianchi.json"), {"--page", page}); }

  // Only files are listed, so an empty list means no page file was left in the temporary
  // directory.
  QStringList TempEntries() const { return QDir(m_tmp.path()).entryList(QDir::Files); }

  TempSettings m_settings;
  QTemporaryDir m_data;
  QTemporaryDir m_tmp;
  std::string m_oldTmp;
  model::CTempex m_month;
  // Records what would be shown to the user, so tests can require no message at all or exactly one
  // error.
  platform::ScriptedUi m_ui;
  std::unique_ptr<FakeServer> m_server;
};

TEST_F(WebPageTest, saves_the_page_byte_for_byte_in_a_private_file) {
  Start();
  int calls = 0;
  // Counting the callback's calls shows the download reports progress through the month object
  // passed to GetWebPage.
  m_month.m_pfnProgress = CountCalls;
  m_month.m_pProgressData = &calls;
  const QByteArray expected = Expected("card");
  // Had the page been decoded and written back as text, this single byte would change and the
  // final comparison would fail.
  ASSERT_TRUE(expected.contains("Bianchi Luc\xE0")) << "the fixture lost its accented letter";

  CWebPageFile page;
  int status = 0;
  // A nonzero last error beforehand shows that success clears it instead of leaving it alone.
  platform::SetLastError(87);
  // 1 means the page was fetched and saved; on failure the last error is printed.
  ASSERT_EQ(Fetch(QString::fromUtf16(kPassword), page, WebService::TimeCard, &status), 1) << platform::GetLastError();
  EXPECT_EQ(platform::GetLastError(), 0u);
  EXPECT_EQ(status, 200);
  EXPECT_GT(calls, 0);
  EXPECT_TRUE(m_ui.Messages().empty());

  const QFileInfo info(page.Path());
  // The file sits in the TMPDIR that SetUp chose, so the location follows the environment.
  EXPECT_EQ(info.absolutePath(), QFileInfo(m_tmp.path()).absoluteFilePath());
  EXPECT_TRUE(info.fileName().startsWith("tpx")) << info.fileName().toStdString();
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(page.Path()).constData(), &st), 0);
  // Only the owner may read and write the file; group and others get no permission bits.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(ReadFile(page.Path()), expected);

  // The server took the password as it was typed, "&", "%" and "+" included.
  const QString path = page.Path();
  // Remove deletes the file at once and clears Path, leaving the owner empty.
  page.Remove();
  EXPECT_TRUE(page.Path().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(WebPageTest, justification_page_and_the_owner_removes_the_file) {
  Start();
  QString path;
  {
    CWebPageFile page;
    ASSERT_EQ(Fetch(QString::fromUtf16(kPassword), page), 1);
    const QString first = page.Path();
    // A second fetch into the same owner drops the first file.
    ASSERT_EQ(Fetch(QString::fromUtf16(kPassword), page, WebService::Justification), 1);
    EXPECT_FALSE(QFileInfo::exists(first));
    path = page.Path();
    EXPECT_EQ(ReadFile(path), Expected("giust"));
  }
  // Leaving the scope destroyed the owner, which deleted the second file, and nothing else remains
  // in the temporary directory either.
  EXPECT_FALSE(QFileInfo::exists(path));
  EXPECT_TRUE(TempEntries().isEmpty());
}

struct RefusalCase {
  const char* name;
  // The --error-case value: "asis", "upper" or "lower".
  const char* errorCase;  // how the server writes its sentence
  const char16_t* password;
  // March is the month in bianchi.json; 5 asks for one the server has no data for.
  int month;
};

class WebPageRefusalTest : public WebPageTest, public ::testing::WithParamInterface<RefusalCase> {};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// A refusal is an answer, not a failure. GetWebPage returns 0, clears the 87 set beforehand, shows
// no message and keeps no file, for each of the three casings.
TEST_P(WebPageRefusalTest, error_page_gives_0_silently) {
  const RefusalCase& c = GetParam();
  Start({"--error-case", c.errorCase});
  CWebPageFile page;
  platform::SetLastError(87);
  EXPECT_EQ(GetWebPage(QString::fromUtf16(c.password), page, m_month, WebLoginName(QString::fromUtf16(kLogin)), c.month,
                       2024, m_ui),
            0);
  EXPECT_EQ(platform::GetLastError(), 0u);
  EXPECT_TRUE(page.Path().isEmpty());
  EXPECT_TRUE(m_ui.Messages().empty());
  EXPECT_TRUE(TempEntries().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(webpage, WebPageRefusalTest,
                         ::testing::Values(RefusalCase{"wrong_password", "asis", u"p&w%25+x=1", 3},
                                           RefusalCase{"wrong_password_in_capitals", "upper", u"p&w%25+x=1", 3},
                                           RefusalCase{"unknown_month_in_small_letters", "lower", kPassword, 5},
                                           RefusalCase{"empty_password", "upper", u"", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks without GetWebPage that --error-case upper really sends the sentence only in capitals.
// Otherwise the upper refusal rows could pass by matching the mixed-case text.
TEST_F(WebPageTest, error_page_really_comes_in_capitals) {
  Start({"--error-case", "upper"});
  net::CHttpClient client;
  // PostForm returns null for a failed request, so a non-null reply here is the server's error
  // page itself.
  const QString* reply = client.PostForm(WebFormBody(WebLoginName(QString::fromUtf16(kLogin)), "wrong", 3, 2024));
  ASSERT_NE(reply, nullptr);
  EXPECT_TRUE(reply->contains("ERRORE DI IMPOSTAZIONE NEI DATI"));
  EXPECT_FALSE(reply->contains("Errore di impostazione nei dati"));
}

struct FailureCase {
  const char* name;
  // Any other value starts the demo server with these flags.
  std::vector<std::string> serverArgs;  // empty: no server listens
  int status;
  const char* message;  // the client's failure in the words of our error table
};

class WebPageFailureTest : public WebPageTest, public ::testing::WithParamInterface<FailureCase> {};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

TEST_P(WebPageFailureTest, failed_request_shows_the_message_and_keeps_the_error) {
  const FailureCase& c = GetParam();
  Start(c.serverArgs);
  // Starting and then stopping a server leaves a loopback port that was just in use and now has no
  // listener.
  if (c.serverArgs.empty()) {
    const int port = m_server->Port();
    m_server.reset();  // nothing listens on the port any more
    ASSERT_TRUE(platform::WriteSetting(platform::StringSetting::ATTENDANCE_URL,
                                       QStringLiteral("http://127.0.0.1:%1").arg(port)));
  }
  // What the client itself leaves for this failure.
  platform::SetLastError(0);
  // The client's own last error for the same failure; GetWebPage must leave exactly this value.
  std::uint32_t clientError = 0;
  {
    net::CHttpClient client;
    ASSERT_EQ(client.PostForm(WebFormBody("Bianchi Luca", "x", 3, 2024)), nullptr);
    clientError = platform::GetLastError();
  }

  CWebPageFile page;
  // Starts at −1 so the check shows GetWebPage writes the status even when no connection was made,
  // where it reports 0.
  int status = -1;
  platform::SetLastError(0);
  EXPECT_EQ(Fetch(QString::fromUtf16(kPassword), page, WebService::TimeCard, &status), 0);
  EXPECT_EQ(platform::GetLastError(), clientError);
  EXPECT_EQ(status, c.status);
  // A 500 reply is a complete HTTP exchange, so the client need not leave an error code for it;
  // every other row must leave one.
  if (c.status != 500) {
    EXPECT_NE(clientError, 0u);
  }
  const auto messages = m_ui.Messages();
  // The failure is reported exactly once, with the error icon.
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].text, c.message);
  EXPECT_EQ(messages[0].icon, platform::MsgIcon::Error);
  EXPECT_TRUE(page.Path().isEmpty());
  EXPECT_TRUE(TempEntries().isEmpty());
}

// With nothing listening the status is 0 and the message names the refused connection. A 500 reply
// gives the bare message. A body cut short by the fault flag still reports status 200 but fails as
// an incomplete reply.
INSTANTIATE_TEST_SUITE_P(
    webpage, WebPageFailureTest,
    ::testing::Values(FailureCase{"nothing_listens", {}, 0, "Fail Read HTML page (connection refused: error 12029)"},
                      FailureCase{"server_error", {"--fault", "status=500"}, 500, "Fail Read HTML page"},
                      FailureCase{"cut_body",
                                  {"--fault", "cut=100"},
                                  200,
                                  "Fail Read HTML page (the connection to the server failed "
                                  "before the reply was complete: error 12030)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
