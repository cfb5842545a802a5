// PostForm: the attendance server's address from the settings, the form's
// encoding and its content type.

#include <gtest/gtest.h>

#include "net/httpclient.h"
#include "platform/lasterror.h"
#include "platform/settings.h"
#include "progressrecorder.h"
#include "support/casename.h"
#include "support/fakeserver.h"
#include "support/tempsettings.h"

using net::CHttpClient;
using net::EncodeFormValue;
using testing_support::FakeServer;
using testing_support::TempSettings;

namespace {

// One row: a UTF-16 value and the exact text EncodeFormValue must return for it.
struct EncodeCase {
  const char* name;
  const char16_t* value;
  const char* encoded;
};

class EncodeFormValueTest : public ::testing::TestWithParam<EncodeCase> {};

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

// The rows show what is kept and what is escaped. A blank becomes "+". "&", "%", "+" and "=" are
// escaped, so a value cannot split or end a field. Letters, digits and "-._*" are kept but "~" is
// escaped. Each Latin-1 letter becomes one escaped byte, as à gives %E0. CR and LF are escaped, so
// "line\r\nNOME=x" cannot add a field.
TEST_P(EncodeFormValueTest, encodes_for_a_form) {
  EXPECT_EQ(EncodeFormValue(QString::fromUtf16(GetParam().value)), QString::fromLatin1(GetParam().encoded));
}

INSTANTIATE_TEST_SUITE_P(http_client, EncodeFormValueTest,
                         ::testing::Values(EncodeCase{"blank", u"ROSSI MARIO", "ROSSI+MARIO"},
                                           EncodeCase{"form_delimiters", u"a&b%c+d=e", "a%26b%25c%2Bd%3De"},
                                           EncodeCase{"unreserved_kept", u"Az09-._*~", "Az09-._*%7E"},
                                           EncodeCase{"latin1_letters", u"\u00e0\u00c8", "%E0%C8"},
                                           EncodeCase{"empty", u"", ""},
                                           EncodeCase{"line_break", u"line\r\nNOME=x", "line%0D%0ANOME%3Dx"}),
                         testing_support::CaseName());

// Unlike the auth tests, each test gets its own server as a member. Its request log therefore
// starts empty without any clearing.
class PostFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(m_server.Port(), 0);
    ASSERT_TRUE(platform::WriteSetting(platform::StringSetting::ATTENDANCE_URL, m_server.Url("")));
  }
  static QString Body(const QString& name, const QString& password) {
    return "NOME=" + EncodeFormValue(name) + "&PASSWORD=" + EncodeFormValue(password) +
           "&MESE=03&ANNO=24&SERVIZ=ELA&SUBMITNOME=OK";
  }
  TempSettings m_settings;
  FakeServer m_server;
};

// A password full of form delimiters must arrive byte for byte as Body encodes it and still log
// in. The request must be a POST to /cgi-bin/cartellino.pl with the form content type, and
// m_nContentLength must equal the page's size.
TEST_F(PostFormTest, password_with_ampersand_and_percent_logs_in) {
  CHttpClient client;
  const QString* page = client.PostForm(Body("ROSSI MARIO", "p&ss%w+rd=1"));
  ASSERT_NE(page, nullptr) << platform::GetLastError();
  EXPECT_TRUE(page->contains("CARTELLINO ROSSI MARIO MESE=03 ANNO=24")) << page->toStdString();
  EXPECT_EQ(client.m_nContentLength, std::uint32_t(page->size()));
  const auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].path, "/cgi-bin/cartellino.pl");
  EXPECT_EQ(requests[0].Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(requests[0].body, Body("ROSSI MARIO", "p&ss%w+rd=1").toLatin1());
}

// What the form gave before values were encoded: the server cuts the password at "&".
TEST_F(PostFormTest, the_unencoded_form_fails_the_login) {
  // An unencoded body makes the server cut the password at "&". The test expects a page that
  // reports the data error, not a null result.
  CHttpClient client;
  const QString* page = client.PostForm("NOME=ROSSI+MARIO&PASSWORD=p&ss%w+rd=1&MESE=03&ANNO=24");
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->contains("Errore di impostazione nei dati"));
}

// A null body still sends a POST, with Content-Length 0 and an empty body, and PostForm returns a
// page.
TEST_F(PostFormTest, null_body_posts_nothing) {
  CHttpClient client;
  EXPECT_NE(client.PostForm(QString()), nullptr);
  const auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].Header("Content-Length"), "0");
  EXPECT_TRUE(requests[0].body.isEmpty());
}

// The recorder is attached through the routine pointer and its data pointer. At least three calls
// are expected, and the last must be CHUNK_FINISHED with transferred equal to total equal to the
// server's Content-Length.
TEST_F(PostFormTest, last_progress_call_reports_the_expected_total) {
  CHttpClient client;
  ProgressRecorder progress;
  client.m_pfnProgress = &ProgressRecorder::Routine;
  client.m_pProgressData = &progress;
  ASSERT_NE(client.PostForm(Body("X", "y")), nullptr);
  ASSERT_GE(progress.calls.size(), 3u);
  ASSERT_GT(client.m_nContentLength, 0u);
  const auto& last = progress.calls.back();
  EXPECT_EQ(last.reason, platform::CALLBACK_CHUNK_FINISHED);
  EXPECT_EQ(last.transferred, last.total);
  EXPECT_EQ(last.total, std::int64_t(client.m_nContentLength)) << "the server sent a length";
}

// m_nStatus is set to 200 first, so the final check proves a failed PostForm resets it to 0. The
// test expects error 12005 for the ftp address.
TEST_F(PostFormTest, status_is_reset_when_the_server_cannot_be_reached) {
  ASSERT_TRUE(platform::WriteSetting(platform::StringSetting::ATTENDANCE_URL, "ftp://127.0.0.1"));
  CHttpClient client;
  client.m_nStatus = 200;
  EXPECT_EQ(client.PostForm(Body("X", "y")), nullptr);
  EXPECT_EQ(platform::GetLastError(), 12005u);
  EXPECT_EQ(client.m_nStatus, 0);
}

struct AddressCase {
  const char* name;
  // Null means the test writes no setting at all, which differs from the "empty" row that writes
  // "".
  const char* setting;  // null: not set
  const char* address;
};

class AttendanceAddressTest : public ::testing::TestWithParam<AddressCase> {
 protected:
  TempSettings m_settings;
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

TEST_P(AttendanceAddressTest, takes_scheme_host_and_port) {
  if (GetParam().setting) {
    ASSERT_TRUE(platform::WriteSetting(platform::StringSetting::ATTENDANCE_URL, GetParam().setting));
  }
  EXPECT_EQ(net::AttendanceScriptAddress(), QString::fromLatin1(GetParam().address));
}

INSTANTIATE_TEST_SUITE_P(
    http_client, AttendanceAddressTest,
    ::testing::Values(AddressCase{"not_set", nullptr, "http://cartellino:80/cgi-bin/cartellino.pl"},
                      AddressCase{"empty", "", "http://cartellino:80/cgi-bin/cartellino.pl"},
                      AddressCase{"https_default_port", "https://presenze.example.org",
                                  "https://presenze.example.org:443/cgi-bin/cartellino.pl"},
                      AddressCase{"user_path_and_query_dropped", "http://u:p@[::1]:8080/other/path?x=1",
                                  "http://[::1]:8080/cgi-bin/cartellino.pl"},
                      AddressCase{"not_an_address", "not an address", ""}),
    testing_support::CaseName());

}  // namespace
