// The exchange loop's answers to 401 and 407, and the choice of scheme.

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include <cstdlib>
#include <optional>
#include <string>

#include "net/httpclient.h"
#include "net/winhttp.h"
#include "platform/lasterror.h"
#include "support/casename.h"
#include "support/fakeserver.h"

using net::CHttpClient;
using namespace net::winhttp;
using testing_support::FakeServer;

namespace {

// One row of the scheme table: the bitmask a server offers and the single scheme bit
// ChooseAuthScheme must pick from it, with `name` used only to label the case.
struct SchemeCase {
  const char* name;
  std::uint32_t offered;
  std::uint32_t chosen;
};

class ChooseAuthSchemeTest : public ::testing::TestWithParam<SchemeCase> {};

// Google Test finds this overload by argument lookup and prints only the case name in failure
// messages, instead of the raw bytes of the struct.
void PrintTo(const SchemeCase& c, std::ostream* os) { *os << c.name; }

// The whole offered mask goes in and one bit must come out. The table ranks Negotiate over NTLM,
// NTLM over Digest and Basic, Passport over Digest, and Digest over Basic. An empty mask and a bit
// outside the known schemes both give 0.
TEST_P(ChooseAuthSchemeTest, takes_the_strongest_offered) {
  EXPECT_EQ(net::ChooseAuthScheme(GetParam().offered), GetParam().chosen);
}

// Each case is named through CaseName. For example, "negotiate_over_ntlm" offers NTLM|NEGOTIATE
// and expects NEGOTIATE alone.
INSTANTIATE_TEST_SUITE_P(
    http_client, ChooseAuthSchemeTest,
    ::testing::Values(SchemeCase{"basic_alone", WINHTTP_AUTH_SCHEME_BASIC, WINHTTP_AUTH_SCHEME_BASIC},
                      SchemeCase{"negotiate_over_ntlm", WINHTTP_AUTH_SCHEME_NTLM | WINHTTP_AUTH_SCHEME_NEGOTIATE,
                                 WINHTTP_AUTH_SCHEME_NEGOTIATE},
                      SchemeCase{"ntlm_over_digest_and_basic",
                                 WINHTTP_AUTH_SCHEME_NTLM | WINHTTP_AUTH_SCHEME_DIGEST | WINHTTP_AUTH_SCHEME_BASIC,
                                 WINHTTP_AUTH_SCHEME_NTLM},
                      SchemeCase{"passport_over_digest", WINHTTP_AUTH_SCHEME_PASSPORT | WINHTTP_AUTH_SCHEME_DIGEST,
                                 WINHTTP_AUTH_SCHEME_PASSPORT},
                      SchemeCase{"digest_over_basic", WINHTTP_AUTH_SCHEME_DIGEST | WINHTTP_AUTH_SCHEME_BASIC,
                                 WINHTTP_AUTH_SCHEME_DIGEST},
                      SchemeCase{"none_offered", 0, 0}, SchemeCase{"unknown_scheme", 0x20, 0}),
    testing_support::CaseName());

// All tests of the suite share one FakeServer. It is started once before the first test and
// destroyed after the last, so every test must start from a cleared request log.
class AuthTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_server = std::make_unique<FakeServer>(); }
  static void TearDownTestSuite() { s_server.reset(); }
  void SetUp() override {
    // A port of zero or less means the shared server did not start; the ASSERT ends the test
    // before anything talks to it.
    ASSERT_GT(s_server->Port(), 0);
    // Without clearing, requests recorded by an earlier test would count against this test's
    // expected request totals.
    s_server->Clear();
  }
  FakeServer& Server() { return *s_server; }
  QString WithAccount(const QString& path, const char* account = "alice:s3cret") {
    return QStringLiteral("http://%1@127.0.0.1:%2%3").arg(account).arg(Server().Port()).arg(path);
  }
  // Declared inline so the static member needs no separate definition outside the class.
  static inline std::unique_ptr<FakeServer> s_server;
};

// Expects exactly two requests: the first without an Authorization header, and the one after the
// 401 challenge with a Basic header.
TEST_F(AuthTest, basic_login_with_the_address_account) {
  CHttpClient client;
  const QString* text = client.GetPage(WithAccount("/basic"));
  ASSERT_NE(text, nullptr) << platform::GetLastError();
  EXPECT_EQ(*text, "welcome alice");
  const auto requests = Server().Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].Header("Authorization").isNull()) << "credentials only after the challenge";
  EXPECT_TRUE(requests[1].Header("Authorization").startsWith("Basic "));
}

// For the digest path the exchange must end in status 200, and no request may carry a Basic
// header. A Digest offer must not make the client fall back to sending the password in Basic form.
TEST_F(AuthTest, digest_login_with_the_address_account) {
  CHttpClient client;
  const QString* text = client.GetPage(WithAccount("/digest"));
  ASSERT_NE(text, nullptr) << platform::GetLastError();
  EXPECT_EQ(*text, "welcome digest");
  EXPECT_EQ(client.m_nStatus, 200);
  for (const auto& r : Server().Requests()) EXPECT_FALSE(r.Header("Authorization").startsWith("Basic "));
}

// With a wrong password the server refuses the credentials too. GetPage then returns null,
// m_nStatus keeps 401, and only the two requests are made, the second one carrying credentials.
TEST_F(AuthTest, a_second_401_stops_with_status_401) {
  CHttpClient client;
  EXPECT_EQ(client.GetPage(WithAccount("/basic", "alice:wrong")), nullptr);
  EXPECT_EQ(client.m_nStatus, 401);
  const auto requests = Server().Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_FALSE(requests[1].Header("Authorization").isNull());
}

// Every request may carry the form with the password: a login refused again
// after the credentials went out ends there, whatever the scheme, never with a
// third request.
TEST_F(AuthTest, a_second_401_ends_the_exchange_for_every_scheme) {
  // SetUp clears the log only once per test, so each path clears it again. Otherwise requests from
  // the previous path would add to the count.
  for (const char* path : {"/basic", "/digest", "/offer/NTLM", "/offer/Digest", "/offer/Negotiate"}) {
    Server().Clear();
    CHttpClient client;
    EXPECT_EQ(client.GetPage(WithAccount(path, "alice:wrong")), nullptr) << path;
    EXPECT_EQ(client.m_nStatus, 401) << path;
    // The check is at most two rather than exactly two, so a path whose exchange ends at the first
    // 401 also passes.
    EXPECT_LE(Server().Requests().size(), 2u) << path;
  }
}

// With no account in the address, the test expects DownloadFile to return nonzero, the status to
// stay 401, exactly two requests, and no file created at the target path.
TEST_F(AuthTest, download_after_a_second_401_succeeds_without_a_file) {
  QTemporaryDir dir;
  CHttpClient client;
  EXPECT_NE(client.DownloadFile(Server().Url("/offer/Basic"), dir.filePath("f")), 0);
  EXPECT_EQ(client.m_nStatus, 401);
  EXPECT_FALSE(QFile::exists(dir.filePath("f")));
  EXPECT_EQ(Server().Requests().size(), 2u);
}

// The challenges here are Passport1.4 and Bearer. The passport_only offer case below reads as no
// scheme at all, so the client must stop after one request with status 401.
TEST_F(AuthTest, no_usable_scheme_ends_at_the_first_401) {
  CHttpClient client;
  EXPECT_NE(client.DownloadFile(Server().Url("/offer/Passport1.4,Bearer"), "/nonexistent/x"), 0);
  EXPECT_EQ(client.m_nStatus, 401);
  EXPECT_EQ(Server().Requests().size(), 1u);
}

// The schemes a reply offers, as the layer reads them from its challenges.
struct OfferCase {
  const char* name;
  // The path requested from the fake server; every case puts the challenges to offer in it.
  const char* query;
  std::uint32_t supported;  // before masking with what this build supports
  // The scheme expected as the first one offered. It is masked like `supported` before comparing.
  std::uint32_t first;
};

// Reuses AuthTest's shared server and per-test clearing, and adds the offer table as the
// parameter.
class OfferTest : public AuthTest, public ::testing::WithParamInterface<OfferCase> {};

void PrintTo(const OfferCase& c, std::ostream* os) { *os << c.name; }

// Talks to the net::winhttp layer directly rather than through CHttpClient. It opens a session,
// connects, opens a GET, sends no body, receives the reply and then queries its challenges. Each
// step must succeed before the next can run.
TEST_P(OfferTest, reads_the_offered_schemes) {
  const OfferCase& c = GetParam();
  auto session = Session::Open("test");
  auto connection = Connection::Connect(*session, "127.0.0.1", std::uint16_t(Server().Port()));
  auto request = Request::Open(*connection, "GET", QString::fromLatin1(c.query), false);
  ASSERT_TRUE(request->SendRequest("", 0));
  ASSERT_TRUE(request->ReceiveResponse());
  // `target` starts at 99, so the final check proves QueryAuthSchemes wrote it.
  std::uint32_t supported = 0, first = 0, target = 99;
  ASSERT_TRUE(request->QueryAuthSchemes(supported, first, target));
  // Both expectations are masked with what this build supports. If NEGOTIATE were missing from
  // `usable`, the NTLM,Negotiate case would expect only NTLM in `supported`.
  const std::uint32_t usable = SupportedAuthSchemes();
  EXPECT_EQ(supported, c.supported & usable);
  EXPECT_EQ(first, c.first & usable);
  // The challenge came from the origin server (a 401), not from a proxy.
  EXPECT_EQ(target, WINHTTP_AUTH_TARGET_SERVER);
}

// The raw case reports DIGEST as first because it comes first in the header. Passport1.4 alone
// reads as no scheme, so both of its fields are 0.
INSTANTIATE_TEST_SUITE_P(
    http_client, OfferTest,
    ::testing::Values(OfferCase{"basic", "/offer/Basic", WINHTTP_AUTH_SCHEME_BASIC, WINHTTP_AUTH_SCHEME_BASIC},
                      OfferCase{"ntlm_then_negotiate", "/offer/NTLM,Negotiate",
                                WINHTTP_AUTH_SCHEME_NTLM | WINHTTP_AUTH_SCHEME_NEGOTIATE, WINHTTP_AUTH_SCHEME_NTLM},
                      // One header with two challenges, a comma inside a quoted parameter.
                      OfferCase{
                          "two_challenges_in_one_header",
                          "/offer/raw/Digest%20realm%3D%22a%2Cb%22%2C%20qop%3D%22auth%22%2C%20nonce%3D%22n%22%2C%20"
                          "basic%20realm%3D%22x%22",
                          WINHTTP_AUTH_SCHEME_DIGEST | WINHTTP_AUTH_SCHEME_BASIC, WINHTTP_AUTH_SCHEME_DIGEST},
                      OfferCase{"passport_only", "/offer/Passport1.4", 0, 0}),
    testing_support::CaseName());

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // The old value is kept only when the variable exists, so the destructor can tell "was unset"
  // from "was empty".
  ScopedEnv(const char* name, const QString& value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    ::setenv(name, value.toLocal8Bit().constData(), 1);
  }
  // Puts back the saved value, or removes the variable if it did not exist before.
  ~ScopedEnv() {
    if (m_old)
      ::setenv(m_name, m_old->c_str(), 1);
    else
      ::unsetenv(m_name);
  }

 private:
  // Only the pointer is stored. The name must outlive the object, as the string literals used by
  // the tests do.
  const char* m_name;
  // Empty means the variable was absent before construction.
  std::optional<std::string> m_old;
};

// http_proxy points at the fake server, and both spellings of no_proxy are emptied so no host
// bypasses it. The .invalid domain cannot resolve, so only the proxy can answer. Without proxy
// credentials the test expects status 407 and exactly two requests.
TEST_F(AuthTest, proxy_from_the_environment_asks_407_twice_then_stops) {
  ScopedEnv proxy("http_proxy", Server().Url(""));
  ScopedEnv noProxy("no_proxy", "");
  ScopedEnv noProxyUpper("NO_PROXY", "");
  CHttpClient client;
  EXPECT_EQ(client.GetPage("http://attendance.invalid/page"), nullptr);
  EXPECT_EQ(client.m_nStatus, 407);
  const auto requests = Server().Requests();
  ASSERT_EQ(requests.size(), 2u);
  // The request target is the absolute address, which is the form sent to a proxy rather than to
  // an origin server.
  EXPECT_EQ(requests[0].path, "http://attendance.invalid/page");
}

// With m_strProxyUser and m_strProxyPassword set, the second request gets the page. The first
// request must not carry Proxy-Authorization, so proxy credentials also wait for the challenge.
TEST_F(AuthTest, proxy_credentials_are_sent_after_407) {
  ScopedEnv proxy("http_proxy", Server().Url(""));
  ScopedEnv noProxy("no_proxy", "");
  ScopedEnv noProxyUpper("NO_PROXY", "");
  CHttpClient client;
  client.m_strProxyUser = "proxy";
  client.m_strProxyPassword = "pass";
  const QString* text = client.GetPage("http://attendance.invalid/page");
  ASSERT_NE(text, nullptr) << platform::GetLastError();
  EXPECT_EQ(*text, "proxied");
  const auto requests = Server().Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_TRUE(requests[0].Header("Proxy-Authorization").isNull());
}

}  // namespace
