// CHttpClient against a purpose-made loopback server: bodies, progress, status
// handling, addresses and files.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include "net/httpclient.h"
#include "platform/lasterror.h"
#include "progressrecorder.h"
#include "support/fakeserver.h"

using net::CHttpClient;
using testing_support::FakeServer;

namespace {

// The bytes the server's /bytes path sends: i % 251.
QString Pattern(int n) {
  // Each character gets the value i % 251, which is always below 256.
  QString s(n, Qt::Uninitialized);
  for (int i = 0; i < n; ++i) s[i] = QChar(char16_t(i % 251));
  return s;
}

// All the values are below 256, so Latin-1 maps each character to the same byte.
QByteArray PatternBytes(int n) { return Pattern(n).toLatin1(); }

class HttpClientTest : public ::testing::Test {
 protected:
  // One server serves the whole suite; it is created once before the first test and destroyed
  // after the last.
  static void SetUpTestSuite() { s_server = std::make_unique<FakeServer>(); }
  static void TearDownTestSuite() { s_server.reset(); }
  void SetUp() override {
    ASSERT_GT(s_server->Port(), 0) << "the test server did not start";
    // Clear runs before every test; sends_the_path_without_the_query counts on Requests() then
    // holding only its own request.
    s_server->Clear();
  }
  FakeServer& Server() { return *s_server; }

  static inline std::unique_ptr<FakeServer> s_server;
};

struct BodyCase {
  const char* name;
  const char* path;
  int size;
  // For a body with no length the guess starts at 40970 and doubles when reached; for 100000 bytes
  // it is passed at 40970 and at 81940 (20 reads), giving three totals.
  std::vector<std::int64_t> announced;  // totals of the stream-switch calls
};

class BodyTest : public HttpClientTest, public ::testing::WithParamInterface<BodyCase> {};

void PrintTo(const BodyCase& c, std::ostream* os) { *os << c.name; }

// Reads deliver exactly 4097 bytes until the last, so a body without a length
// passes the guess of 40970 exactly after ten reads and the guess doubles to 81940.
TEST_P(BodyTest, reads_whole_body_with_progress) {
  const BodyCase& c = GetParam();
  CHttpClient client;
  ProgressRecorder progress;
  client.m_pfnProgress = &ProgressRecorder::Routine;
  client.m_pProgressData = &progress;
  const QString* text = client.GetPage(Server().Url(QString::fromLatin1(c.path)));
  ASSERT_NE(text, nullptr) << platform::GetLastError();
  EXPECT_EQ(*text, Pattern(c.size));
  EXPECT_EQ(client.m_nStatus, 200);
  EXPECT_EQ(progress.Announced(), c.announced);

  ASSERT_FALSE(progress.calls.empty());
  // The first call comes before any data arrives.
  EXPECT_EQ(progress.calls.front().transferred, 0);
  EXPECT_EQ(progress.calls.front().source, nullptr) << "the first call has no source yet";
  std::int64_t last = 0;
  // Every later call must describe the single stream 1 as the whole transfer.
  for (std::size_t i = 1; i < progress.calls.size(); ++i) {
    const auto& call = progress.calls[i];
    EXPECT_EQ(call.stream, 1u);
    EXPECT_EQ(call.total, call.streamSize);
    EXPECT_EQ(call.transferred, call.streamTransferred);
    EXPECT_NE(call.source, nullptr);
    EXPECT_EQ(call.destination, nullptr);
    // Chunk-finished calls must grow strictly, by at most one 4097-byte read each, and never pass
    // the announced total.
    if (call.reason == platform::CALLBACK_CHUNK_FINISHED) {
      EXPECT_LE(call.transferred - last, 4097) << "call " << i;
      EXPECT_GT(call.transferred, last) << "call " << i;
      EXPECT_LE(call.transferred, call.total);
      last = call.transferred;
    }
  }
  // For the empty body there are no chunk calls, so last stays 0, which equals the size.
  EXPECT_EQ(last, c.size);
}

INSTANTIATE_TEST_SUITE_P(
    http_client, BodyTest,
    ::testing::Values(BodyCase{"with_length", "/bytes/10000", 10000, {10000}},
                      BodyCase{"no_length_exact_guess", "/bytes/40970/nolength", 40970, {40970, 81940}},
                      BodyCase{"no_length_longer", "/bytes/100000/nolength", 100000, {40970, 81940, 163880}},
                      BodyCase{"chunked", "/bytes/50000/chunked", 50000, {40970, 81940}},
                      BodyCase{"empty_with_length_0", "/bytes/0", 0, {40970}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HttpClientTest, keeps_high_bytes_and_zero_bytes_as_characters) {
  CHttpClient client;
  const QString* text = client.GetPage(Server().Url("/raw/41e0ff0042"));
  ASSERT_NE(text, nullptr);
  const char16_t expected[] = {u'A', 0x00e0, 0x00ff, 0, u'B'};
  // Each byte becomes the character with the same value, and the zero byte stays inside the string
  // instead of ending it.
  EXPECT_EQ(*text, QString(reinterpret_cast<const QChar*>(expected), 5));
}

TEST_F(HttpClientTest, cut_body_fails) {
  CHttpClient client;
  // The body stops at 9000 of 20000 bytes, as the 9000-byte part in the download test shows.
  EXPECT_EQ(client.GetPage(Server().Url("/cut/20000/9000")), nullptr);
  EXPECT_EQ(platform::GetLastError(), net::winhttp::ERROR_WINHTTP_CONNECTION_ERROR);
  // The status line was already read, so 200 is kept even though the call fails.
  EXPECT_EQ(client.m_nStatus, 200);
}

TEST_F(HttpClientTest, second_page_with_500_answers_null_not_the_first_page) {
  CHttpClient client;
  ASSERT_NE(client.GetPage(Server().Url("/bytes/100")), nullptr);
  // A failing second call returns null rather than the text kept from the first page.
  EXPECT_EQ(client.GetPage(Server().Url("/status/500")), nullptr);
  EXPECT_EQ(client.m_nStatus, 500);
}

TEST_F(HttpClientTest, sends_the_path_without_the_query) {
  CHttpClient client;
  // The query and the fragment are left out of the request path, and /bytes/7 still answers 7
  // bytes.
  const QString* text = client.GetPage(Server().Url("/bytes/7?n=9#top"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->size(), 7);
  const auto requests = Server().Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/bytes/7");
  EXPECT_EQ(requests[0].Header("User-Agent"), "Tempex_ZUNK");
  EXPECT_EQ(requests[0].Header("Pragma"), "no-cache");
}

TEST_F(HttpClientTest, other_schemes_and_bad_addresses_fail_before_anything_opens) {
  // A listener that would see any connection attempt.
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 4), 0);
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  const QString port = QString::number(ntohs(addr.sin_port));

  const QStringList addresses = {"ftp://127.0.0.1:" + port + "/file", "file:///etc/passwd", "http//127.0.0.1:" + port,
                                 QString(), "http://"};
  for (const QString& address : addresses) {
    CHttpClient client;
    platform::SetLastError(0);
    EXPECT_EQ(client.GetPage(address), nullptr) << address.toStdString();
    // Every malformed or non-HTTP address fails with the same error, 12005.
    EXPECT_EQ(platform::GetLastError(), 12005u) << address.toStdString();
    EXPECT_EQ(client.DownloadFile(address, "/nonexistent/never"), 0);
    EXPECT_EQ(platform::GetLastError(), 12005u);
    // No session was opened for a refused address.
    EXPECT_EQ(client.m_hSession, nullptr);
  }
  // With no connection pending, accept fails on the non-blocking socket.
  EXPECT_LT(::accept(listener, nullptr, nullptr), 0) << "a connection was attempted";
  ::close(listener);
}

TEST_F(HttpClientTest, refused_connection_fails_with_cannot_connect) {
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(probe);  // nobody listens there now
  CHttpClient client;
  // The 7 must be reset to 0 when no reply comes.
  client.m_nStatus = 7;
  EXPECT_EQ(client.GetPage("http://127.0.0.1:" + QString::number(ntohs(addr.sin_port)) + "/"), nullptr);
  EXPECT_EQ(platform::GetLastError(), net::winhttp::ERROR_WINHTTP_CANNOT_CONNECT);
  EXPECT_EQ(client.m_nStatus, 0);
}

TEST_F(HttpClientTest, https_with_an_untrusted_certificate_is_refused) {
  FakeServer tls({TEMPEX_FIXTURES_DIR "/http/selfsigned.crt", TEMPEX_FIXTURES_DIR "/http/selfsigned.key"});
  ASSERT_GT(tls.Port(), 0);
  CHttpClient client;
  EXPECT_EQ(client.GetPage(tls.Url("/bytes/10", "https")), nullptr);
  EXPECT_EQ(platform::GetLastError(), net::winhttp::ERROR_WINHTTP_SECURE_FAILURE);
  // The certificate is refused during the handshake, so no request reaches the server.
  EXPECT_TRUE(tls.Requests().empty());
}

TEST_F(HttpClientTest, progress_answer_1_cancels_with_995) {
  CHttpClient client;
  ProgressRecorder progress;
  // The third call answers 1, which aborts the transfer; no call follows it.
  progress.answers = {0, 0, 1};
  client.m_pfnProgress = &ProgressRecorder::Routine;
  client.m_pProgressData = &progress;
  EXPECT_EQ(client.GetPage(Server().Url("/bytes/100000")), nullptr);
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_OPERATION_ABORTED);
  EXPECT_EQ(progress.calls.size(), 3u);
}

TEST_F(HttpClientTest, progress_answer_2_ends_the_calls_and_the_transfer_completes) {
  CHttpClient client;
  ProgressRecorder progress;
  // An answer of 2 stops all later calls, but the download still runs to the end.
  progress.answers = {0, 2};
  client.m_pfnProgress = &ProgressRecorder::Routine;
  client.m_pProgressData = &progress;
  const QString* text = client.GetPage(Server().Url("/bytes/100000"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->size(), 100000);
  EXPECT_EQ(progress.calls.size(), 2u);
}

class DownloadTest : public HttpClientTest {
 protected:
  // Each test gets its own temporary folder, so files never carry over between tests.
  QTemporaryDir m_dir;
  QString Target() const { return m_dir.filePath("target.bin"); }
};

TEST_F(DownloadTest, writes_a_200_body_to_the_file) {
  CHttpClient client;
  ProgressRecorder progress;
  client.m_pfnProgress = &ProgressRecorder::Routine;
  client.m_pProgressData = &progress;
  EXPECT_NE(client.DownloadFile(Server().Url("/bytes/70000"), Target()), 0);
  EXPECT_EQ(client.m_nStatus, 200);
  QFile f(Target());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), PatternBytes(70000));
  ASSERT_FALSE(progress.calls.empty());
  // For a download every call names the same destination and no source, the opposite of GetPage.
  for (const auto& call : progress.calls) {
    EXPECT_EQ(call.source, nullptr);
    EXPECT_NE(call.destination, nullptr);
    EXPECT_EQ(call.destination, progress.calls.front().destination);
  }
  EXPECT_EQ(progress.calls.back().transferred, 70000);
}

TEST_F(DownloadTest, status_404_succeeds_without_a_file) {
  CHttpClient client;
  // A 404 counts as success, and no file is created.
  EXPECT_NE(client.DownloadFile(Server().Url("/status/404"), Target()), 0);
  EXPECT_EQ(client.m_nStatus, 404);
  EXPECT_FALSE(QFile::exists(Target()));
}

TEST_F(DownloadTest, a_cut_body_fails_and_leaves_the_part) {
  CHttpClient client;
  EXPECT_EQ(client.DownloadFile(Server().Url("/cut/20000/9000"), Target()), 0);
  // The 9000 bytes that arrived stay on disk.
  EXPECT_EQ(QFile(Target()).size(), 9000);
}

TEST_F(DownloadTest, a_cancel_fails_with_995) {
  CHttpClient client;
  ProgressRecorder progress;
  // The cancel comes on the second call, after exactly one 4097-byte read has been written.
  progress.answers = {0, 1};
  client.m_pfnProgress = &ProgressRecorder::Routine;
  client.m_pProgressData = &progress;
  EXPECT_EQ(client.DownloadFile(Server().Url("/bytes/100000"), Target()), 0);
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_OPERATION_ABORTED);
  EXPECT_EQ(QFile(Target()).size(), 4097);
}

TEST_F(DownloadTest, a_file_that_cannot_be_created_fails_with_5) {
  CHttpClient client;
  // A path inside a missing folder cannot be created, which reports ERROR_ACCESS_DENIED.
  EXPECT_EQ(client.DownloadFile(Server().Url("/bytes/10"), m_dir.filePath("no/such/dir")), 0);
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_ACCESS_DENIED);
}

TEST_F(DownloadTest, a_full_disk_fails_the_download) {
  if (!QFile::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  CHttpClient client;
  // Every write to /dev/full fails for lack of space, which must come back as ERROR_DISK_FULL.
  EXPECT_EQ(client.DownloadFile(Server().Url("/bytes/10000"), "/dev/full"), 0);
  EXPECT_EQ(platform::GetLastError(), platform::ERROR_DISK_FULL);
}

}  // namespace

namespace {

TEST_F(HttpClientTest, follows_a_redirection) {
  CHttpClient client;
  const QString* text = client.GetPage(Server().Url("/redirect/bytes/5"));
  ASSERT_NE(text, nullptr) << platform::GetLastError();
  EXPECT_EQ(*text, Pattern(5));
  EXPECT_EQ(client.m_nStatus, 200);
}

// The layer gives up on a reply that stops moving; the client's own limits are
// the platform's 30 s, too long for a test, so the layer is driven directly.
TEST_F(HttpClientTest, a_stalled_body_times_out) {
  using namespace net::winhttp;
  // The 300 ms receive timeout is far shorter than the 5 s after which the server closes.
  auto session = Session::Open("test");
  session->m_timeouts.receive = std::chrono::milliseconds(300);
  auto connection = Connection::Connect(*session, "127.0.0.1", std::uint16_t(Server().Port()));
  auto request = Request::Open(*connection, "GET", "/stall/5", false);
  ASSERT_TRUE(request->SendRequest("", 0));
  ASSERT_TRUE(request->ReceiveResponse());
  // The buffer matches the 4097-byte read size the client uses.
  char buffer[4097];
  std::size_t read = 0;
  EXPECT_FALSE(request->ReadData(buffer, sizeof buffer, read));
  EXPECT_EQ(platform::GetLastError(), ERROR_WINHTTP_TIMEOUT) << "not the server's close after 5 s";
}

}  // namespace
