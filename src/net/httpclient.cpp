/*
 * Carries out CHttpClient's exchanges over the winhttp wrapper types. Every public operation
 * funnels into Exchange, which drops any earlier handles, cracks the address, opens session,
 * connection and request, sends the body and loops over 401 and 407 challenges. A 200 reply passes
 * to ReadBody, which reads m_buffer-sized pieces into a Target file, a sink or m_text while
 * calling the progress routine. Failures travel as the platform last error through Fail, and the
 * handles are closed again at the end of every exchange.
 */
#include "httpclient.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/lasterror.h"
#include "platform/secret.h"
#include "platform/settings.h"

namespace net {
namespace {

using namespace winhttp;

constexpr char kUserAgent[] = "Tempex_ZUNK";
constexpr char kScriptPath[] = "/cgi-bin/cartellino.pl";
constexpr char kFormHeaders[] = "Content-Type: application/x-www-form-urlencoded";
// The platform asks again for a request whose kept-alive connection closed under
// it; that can repeat only so often before the failure is real.
constexpr int kMaxResends = 5;
constexpr std::uint32_t HTTP_STATUS_OK = 200;
constexpr std::uint32_t HTTP_STATUS_DENIED = 401;
constexpr std::uint32_t HTTP_STATUS_PROXY_AUTH_REQ = 407;

// Sets the last error and answers false, so a failure path can read "return Fail(code)".
bool Fail(std::uint32_t code) {
  platform::SetLastError(code);
  return false;
}

// Out-of-space and quota errors report a full disk; any other errno a write fault.
std::uint32_t WriteError(int error) {
  return error == ENOSPC || error == EDQUOT ? platform::ERROR_DISK_FULL : platform::ERROR_WRITE_FAULT;
}

}  // namespace

// The target file of DownloadFile. Its address is the destination handle the
// progress routine sees. Pieces are gathered into larger writes; whatever was
// received is on disk once the file is closed, also after a failure.
class CHttpClient::Target {
 public:
  // O_TRUNC empties an existing file; a failed open is reported by ReadBody as access denied
  // whatever errno says.
  bool Create(const QString& path) {
    m_fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    return m_fd >= 0;
  }
  // Reached without Close when ReadBody returns early on a read error, a cancel or a size refusal;
  // the buffered bytes still reach disk, and a flush failure here has nowhere to go.
  ~Target() {
    if (m_fd >= 0) {
      Flush();
      ::close(m_fd);
    }
  }
  // A write the disk refused fails the download rather than leave a short file
  // behind a success.
  bool Write(const char* data, std::size_t size) {
    // With 60000 bytes held, an 8000-byte piece would pass 65536, so the 60000 go out first and
    // the piece is then copied in.
    if (m_used + size > sizeof m_buffer && !Flush()) return false;
    if (size >= sizeof m_buffer) return WriteOut(data, size);
    std::memcpy(m_buffer + m_used, data, size);
    m_used += size;
    return true;
  }
  // m_fd is cleared before close so the destructor cannot close it a second time; false when
  // either the flush or the close failed.
  bool Close() {
    const bool flushed = Flush();
    const int fd = m_fd;
    m_fd = -1;
    return (::close(fd) == 0 || Fail(WriteError(errno))) && flushed;
  }

 private:
  // m_used is reset before the write, so a failed flush is not retried by the destructor with the
  // same bytes.
  bool Flush() {
    const std::size_t n = m_used;
    m_used = 0;
    return WriteOut(m_buffer, n);
  }
  // Short writes continue from where they stopped and EINTR retries; a write of zero bytes counts
  // as a full disk.
  bool WriteOut(const char* data, std::size_t size) {
    while (size > 0) {
      const ssize_t n = ::write(m_fd, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return Fail(WriteError(n < 0 ? errno : ENOSPC));
      data += n;
      size -= std::size_t(n);
    }
    return true;
  }

  int m_fd = -1;
  char m_buffer[64 * 1024];
  std::size_t m_used = 0;
};

// A setting of zero or below becomes a 1-byte limit.
CHttpClient::CHttpClient()
    : m_nMaxBody(std::uint64_t(std::max(1, platform::GetSetting(platform::IntSetting::HTTP_MaxBody)))) {}

CHttpClient::~CHttpClient() { CloseHandles(); }

void CHttpClient::CloseHandles() {
  m_hRequest.reset();
  m_hConnect.reset();
  m_hSession.reset();
}

int CHttpClient::DownloadFile(const QString& address, const QString& filePath) {
  bool bodyRead = false;
  // bodyRead is ignored: any final status, not only 200, counts as success here.
  return Exchange(Operation::Download, address, nullptr, &filePath, bodyRead) ? 1 : 0;
}

const QString* CHttpClient::GetPage(const QString& address) {
  bool bodyRead = false;
  const bool ok = Exchange(Operation::Page, address, nullptr, nullptr, bodyRead);
  return ok && bodyRead ? &m_text : nullptr;
}

const QString* CHttpClient::PostForm(const QString& formBody) {
  bool bodyRead = false;
  const bool ok = Exchange(Operation::Form, AttendanceScriptAddress(), &formBody, nullptr, bodyRead);
  return ok && bodyRead ? &m_text : nullptr;
}

int CHttpClient::PostFormTo(const QString& formBody, const BodySink& sink) {
  bool bodyRead = false;
  const bool ok = Exchange(Operation::FormToSink, AttendanceScriptAddress(), &formBody, nullptr, bodyRead, &sink);
  return ok && bodyRead ? 1 : 0;
}

bool CHttpClient::Exchange(Operation op, const QString& address, const QString* formBody, const QString* filePath,
                           bool& bodyRead, const BodySink* sink) {
  CloseHandles();
  const bool form = op == Operation::Form || op == Operation::FormToSink;
  // Only form operations clear the old status here, so one that fails before any reply reads 0,
  // while GetPage and DownloadFile keep the previous value on such early returns.
  if (form) m_nStatus = 0;

  UrlComponents url;
  if (!CrackUrl(address, url)) return false;
  m_hSession = Session::Open(QString::fromLatin1(kUserAgent));
  if (!m_hSession) return false;
  m_hConnect = Connection::Connect(*m_hSession, url.host, url.port);
  if (!m_hConnect) {
    // The session opened just before must not outlive a failed connect.
    CloseHandles();
    return false;
  }
  m_hRequest = Request::Open(*m_hConnect, form ? "POST" : "GET", url.path, url.secure);
  if (!m_hRequest) {
    CloseHandles();
    return false;
  }

  // The body goes out as the low byte of each character; it may hold the password.
  const qsizetype length = formBody ? formBody->size() : 0;
  // A null formBody gives an empty body; otherwise U+00E0 goes out as the byte 0xE0.
  platform::SecretBytes body(std::size_t(length > 0 ? length : 0));
  for (qsizetype i = 0; i < length; ++i) body.data()[i] = static_cast<unsigned char>(formBody->at(i).unicode() & 0xff);

  // proxyScheme, once a 407 chose it, is applied before every send; previous holds the last
  // round's status so a second 401 or 407 in a row ends the loop, answering each challenge once.
  std::uint32_t proxyScheme = 0;
  std::uint32_t previous = 0;
  std::uint32_t status = 0;
  int resends = 0;
  bool ok = false;
  for (;;) {
    if (proxyScheme)
      m_hRequest->SetCredentials(WINHTTP_AUTH_TARGET_PROXY, proxyScheme, m_strProxyUser, m_strProxyPassword);
    const bool sent = m_hRequest->SendRequest(form ? kFormHeaders : "", body.size()) &&
                      (body.size() == 0 || m_hRequest->WriteData(body.data(), body.size())) &&
                      m_hRequest->ReceiveResponse();
    if (!sent) {
      // The sixth resend request in one exchange ends it as a failure.
      if (platform::GetLastError() == ERROR_WINHTTP_RESEND_REQUEST && ++resends <= kMaxResends) continue;
      break;
    }
    std::uint32_t passStatus = 0;
    if (!m_hRequest->QueryStatusCode(passStatus)) break;
    status = passStatus;
    if (status == HTTP_STATUS_OK) {
      ok = ReadBody(op, filePath, sink);
      bodyRead = ok;
      break;
    }
    if (status == HTTP_STATUS_DENIED) {
      std::uint32_t supported = 0, first = 0, target = 0;
      if (!m_hRequest->QueryAuthSchemes(supported, first, target)) break;
      const std::uint32_t scheme = ChooseAuthScheme(supported);
      // No scheme this client knows: the exchange succeeds with status 401 for the caller to see.
      if (!scheme) {
        ok = true;
        break;
      }
      ok = m_hRequest->SetCredentials(target, scheme, url.userName, url.password);
      // Traced: first 401 sets credentials and loops; a second 401 sets them again and stops here,
      // leaving ok from that call and status 401.
      if (previous == HTTP_STATUS_DENIED) break;
    } else if (status == HTTP_STATUS_PROXY_AUTH_REQ) {
      std::uint32_t supported = 0, first = 0, target = 0;
      if (!m_hRequest->QueryAuthSchemes(supported, first, target)) {
        ok = false;
        break;
      }
      // A proxy offering no known scheme gives 0, so the resend carries no proxy credentials and
      // the repeated 407 ends the loop.
      proxyScheme = ChooseAuthScheme(supported);
      ok = true;
      if (previous == HTTP_STATUS_PROXY_AUTH_REQ) break;
    } else {
      // Redirects, errors and any other status end the exchange successfully; m_nStatus carries
      // the status.
      ok = true;
      break;
    }
    previous = status;
    if (!ok) break;
  }
  m_nStatus = std::int32_t(status);
  CloseHandles();
  return ok;
}

bool CHttpClient::ReadBody(Operation op, const QString* filePath, const BodySink* sink) {
  std::uint64_t length = 0;
  // A missing Content-Length is not an error; length then stays 0 and is treated as unknown, as is
  // a declared length of 0.
  if (!m_hRequest->QueryContentLength(length)) {
    if (platform::GetLastError() != ERROR_WINHTTP_HEADER_NOT_FOUND) return false;
    length = 0;
  }
  // The member is 32 bits wide; a longer body reads as the largest length it holds.
  // A page is held or read whole; a download goes to its file at any size.
  const std::uint64_t limit = op == Operation::Download ? UINT64_MAX : m_nMaxBody;
  // Refused before any file is created or m_text cleared, so an earlier page text survives this
  // failure.
  if (length > limit) return Fail(platform::ERROR_REPLY_TOO_LARGE);
  const bool form = op == Operation::Form || op == Operation::FormToSink;
  if (form)
    m_nContentLength = std::uint32_t(std::min<std::uint64_t>(length, std::numeric_limits<std::uint32_t>::max()));
  // Without a length the reader guesses ten buffers, and doubles the guess when the
  // body passes it.
  std::int64_t expected = length ? std::int64_t(length) : std::int64_t(10 * m_buffer.size());

  Target file;
  void* destination = nullptr;
  if (op == Operation::Download) {
    if (!file.Create(*filePath)) return Fail(platform::ERROR_ACCESS_DENIED);
    destination = &file;
  } else {
    m_text.clear();
  }

  bool notify = m_pfnProgress != nullptr;
  void* source = nullptr;
  // False when the routine cancels; any other non-zero answer ends the calls.
  auto progress = [&](std::uint32_t reason, std::int64_t total, std::int64_t done) {
    const std::uint32_t answer =
        m_pfnProgress(total, done, total, done, 1, reason, source, destination, m_pProgressData);
    if (answer == platform::PROGRESS_CANCEL) return Fail(platform::ERROR_OPERATION_ABORTED);
    if (answer != platform::PROGRESS_CONTINUE) notify = false;
    return true;
  };
  // This first call sees no source, and for FormToSink no destination yet; both are set only after
  // it.
  if (notify && !progress(platform::CALLBACK_STREAM_SWITCH, expected, 0)) return false;
  if (op != Operation::Download) source = m_hRequest.get();
  if (op == Operation::FormToSink) destination = const_cast<BodySink*>(sink);

  std::int64_t received = 0;
  for (;;) {
    std::size_t n = 0;
    if (!m_hRequest->ReadData(m_buffer.data(), m_buffer.size(), n)) return false;
    if (n == 0) break;
    // With a 100000-byte limit, 98000 received plus a 4097-byte piece fails before that piece is
    // stored.
    if (std::uint64_t(received) + n > limit) return Fail(platform::ERROR_REPLY_TOO_LARGE);
    if (op == Operation::Download) {
      if (!file.Write(m_buffer.data(), n)) return false;
    } else if (op == Operation::FormToSink) {
      if (!(*sink)(QByteArrayView(m_buffer.data(), qsizetype(n)))) return false;
    } else {
      // Each byte becomes one character, so the page text keeps the bytes as the header describes.
      m_text.append(QLatin1StringView(m_buffer.data(), qsizetype(n)));
    }
    received += std::int64_t(n);
    if (!notify) continue;
    // After ten full pieces, 40970 bytes, the guess becomes 81940 and is announced as a new stream
    // before the piece itself is reported.
    if (length == 0 && received >= expected) {
      expected = 2 * received;
      if (!progress(platform::CALLBACK_STREAM_SWITCH, expected, received)) return false;
      if (!notify) continue;
    }
    if (!progress(platform::CALLBACK_CHUNK_FINISHED, expected, received)) return false;
  }

  if (op == Operation::Download) return file.Close();
  // Form operations get a closing call with done equal to total; GetPage does not.
  if (form && notify && !progress(platform::CALLBACK_CHUNK_FINISHED, expected, expected)) return false;
  return true;
}

// Checked strongest first: offered Basic and NTLM bits give NTLM.
std::uint32_t ChooseAuthScheme(std::uint32_t supportedSchemes) {
  static constexpr std::uint32_t kOrder[] = {
      WINHTTP_AUTH_SCHEME_NEGOTIATE, WINHTTP_AUTH_SCHEME_NTLM,  WINHTTP_AUTH_SCHEME_PASSPORT,
      WINHTTP_AUTH_SCHEME_DIGEST,    WINHTTP_AUTH_SCHEME_BASIC,
  };
  for (const std::uint32_t scheme : kOrder)
    if (supportedSchemes & scheme) return scheme;
  return 0;
}

QString AttendanceScriptAddress() {
  QString base = platform::GetSetting(platform::StringSetting::ATTENDANCE_URL).trimmed();
  if (base.isEmpty()) base = QString::fromLatin1(platform::kDefaultAttendanceUrl);
  UrlComponents url;
  if (!CrackUrl(base, url)) return {};
  // Rebuilt from its parts, so any path, query or user name in the setting is dropped and the port
  // is always written out.
  return url.scheme + QStringLiteral("://") + url.host + ':' + QString::number(url.port) + QLatin1String(kScriptPath);
}

QString EncodeFormValue(const QString& value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  QString out;
  // Three characters per input character is the longest result, every byte escaped.
  out.reserve(value.size() * 3);
  for (const QChar c : value) {
    // Only the low byte counts, so a character above U+00FF loses its high byte before the tests
    // below.
    const unsigned char b = static_cast<unsigned char>(c.unicode() & 0xff);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
        b == '_' || b == '*') {
      out += QChar(b);
    } else if (b == ' ') {
      out += '+';
    } else {
      out += '%';
      out += QChar(kHex[b >> 4]);
      out += QChar(kHex[b & 0xf]);
    }
  }
  return out;
}

}  // namespace net
