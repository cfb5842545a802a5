// CHttpClient against the demo attendance server, an implementation of the
// server side written apart from the client: the login form, and its Basic,
// Digest and proxy challenges.

#include <gtest/gtest.h>

#include <memory>

#include "net/httpclient.h"
#include "platform/lasterror.h"
#include "platform/settings.h"
#include "support/fakeserver.h"
#include "support/tempsettings.h"

using net::CHttpClient;
using net::EncodeFormValue;
using testing_support::FakeServer;
using testing_support::TempSettings;

namespace {

// The demo server is shared by the whole suite. Each test resets it through a control request and
// then points ATTENDANCE_URL at it. m_settings is constructed before SetUp runs, so the setting is
// written while it is alive.
class DemoServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_server = FakeServer::Demo(); }
  static void TearDownTestSuite() { s_server.reset(); }
  void SetUp() override {
    ASSERT_GT(s_server->Port(), 0) << "the demo server did not start";
    // Resetting keeps state left by one test's logins or faults from changing the next test's
    // replies.
    ASSERT_TRUE(Control("/_control/reset"));
    ASSERT_TRUE(platform::WriteSetting(platform::StringSetting::ATTENDANCE_URL, s_server->Url("")));
  }
  // Control requests go through a client of their own; they carry no query.
  static bool Control(const QString& path) {
    // A client of its own, so the control request never changes the status or page of the client
    // under test.
    CHttpClient control;
    return control.GetPage(s_server->Url(path)) != nullptr;
  }
  // Builds the login body with month 03 and year 24. For example, name "A B", password "x" and the
  // default "ELA" give "NOME=A+B&PASSWORD=x&MESE=03&ANNO=24&SERVIZ=ELA&SUBMITNOME=OK".
  static QString Form(const QString& name, const QString& password, const char* serviz = "ELA") {
    return "NOME=" + EncodeFormValue(name) + "&PASSWORD=" + EncodeFormValue(password) +
           "&MESE=03&ANNO=24&SERVIZ=" + serviz + "&SUBMITNOME=OK";
  }

  TempSettings m_settings;
  static inline std::unique_ptr<FakeServer> s_server;
};

struct LoginCase {
  const char* name;
  // UTF-16 literals, so names with characters beyond ASCII can be written in the table.
  const char16_t* login;
  const char16_t* password;
  const char* serviz;
  const char* expect;  // a text the page holds
};

class DemoLoginTest : public DemoServerTest, public ::testing::WithParamInterface<LoginCase> {};

void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }

// PostForm takes no address; it reaches the server through the ATTENDANCE_URL written in SetUp.
// The status is 200 even in the wrong_password case, because the refusal arrives as text in the
// page.
TEST_P(DemoLoginTest, posts_the_login_form) {
  const LoginCase& c = GetParam();
  CHttpClient client;
  const QString* page = client.PostForm(Form(QString::fromUtf16(c.login), QString::fromUtf16(c.password), c.serviz));
  ASSERT_NE(page, nullptr) << platform::GetLastError();
  EXPECT_EQ(client.m_nStatus, 200);
  // On failure only the first 400 characters of the page are printed.
  EXPECT_TRUE(page->contains(QString::fromLatin1(c.expect))) << page->left(400).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    http_client, DemoLoginTest,
    ::testing::Values(
        LoginCase{"time_card", u"Rossi Mario", u"rossi2024", "ELA", "Cartellino ROSSI MARIO - Marzo 2024"},
        LoginCase{"apostrophe_in_the_name", u"D'Amico Giulia", u"giulia.24", "ELA", "Cartellino D'AMICO GIULIA"},
        LoginCase{"wrong_password", u"Rossi Mario", u"rossi2025", "ELA", "Errore di impostazione nei dati"},
        LoginCase{"justification_page", u"Rossi Mario", u"rossi2024", "GIU", "ROSSI MARIO"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ChallengeCase {
  const char* name;
  const char* fault;
  const char* account;
  int status;
};

class DemoChallengeTest : public DemoServerTest, public ::testing::WithParamInterface<ChallengeCase> {};

void PrintTo(const ChallengeCase& c, std::ostream* os) { *os << c.name; }

// Each case pairs a fault with an account and the status the exchange must end with. A 200 must
// bring the full 5000 bytes, and any other status must give a null page.
TEST_P(DemoChallengeTest, answers_the_challenge) {
  const ChallengeCase& c = GetParam();
  // The client never sends a query, so the fault rides in the path.
  CHttpClient client;
  const QString address =
      QStringLiteral("http://%1@127.0.0.1:%2/fault/%3/bytes/5000").arg(c.account).arg(s_server->Port()).arg(c.fault);
  const QString* text = client.GetPage(address);
  EXPECT_EQ(client.m_nStatus, c.status);
  if (c.status == 200) {
    ASSERT_NE(text, nullptr) << platform::GetLastError();
    EXPECT_EQ(text->size(), 5000);
  } else {
    EXPECT_EQ(text, nullptr);
  }
}

// When both Basic and Digest are offered the login still succeeds. With Negotiate offered next to
// Basic the test expects 401 even with the right password.
INSTANTIATE_TEST_SUITE_P(
    http_client, DemoChallengeTest,
    ::testing::Values(ChallengeCase{"basic", "auth=basic", "tempex:secret", 200},
                      ChallengeCase{"digest", "auth=digest", "tempex:secret", 200},
                      ChallengeCase{"digest_sha256", "auth=digest-sha256", "tempex:secret", 200},
                      ChallengeCase{"digest_before_basic", "auth=basic+digest", "tempex:secret", 200},
                      ChallengeCase{"wrong_password", "auth=digest", "tempex:wrong", 401},
                      ChallengeCase{"negotiate_never_accepted", "auth=negotiate+basic", "tempex:secret", 401}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
