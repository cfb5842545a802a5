#pragma once

#include <QString>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Our stand-in for the WinHTTP calls the HTTP client is written against, on
// libcurl. Each call answers true, or false with the thread's last error set to
// one of the codes below. Nothing is read from the network before the status of
// the final reply is known, and the body comes in reads of the size asked for.
//
// A session, a connection and a request mirror WinHTTP's three handles; only the
// request talks to the network. One request may be sent several times (the
// authentication passes); a reply not read to its end is drained, up to 1 MiB,
// before the next send so the connection can serve it.
namespace net::winhttp {

enum WinHttpError : std::uint32_t {
  ERROR_WINHTTP_TIMEOUT = 12002,
  ERROR_WINHTTP_INTERNAL_ERROR = 12004,
  ERROR_WINHTTP_INVALID_URL = 12005,
  ERROR_WINHTTP_NAME_NOT_RESOLVED = 12007,
  ERROR_WINHTTP_INCORRECT_HANDLE_STATE = 12019,
  ERROR_WINHTTP_CANNOT_CONNECT = 12029,
  ERROR_WINHTTP_CONNECTION_ERROR = 12030,
  ERROR_WINHTTP_RESEND_REQUEST = 12032,
  ERROR_WINHTTP_HEADER_NOT_FOUND = 12150,
  ERROR_WINHTTP_INVALID_SERVER_RESPONSE = 12152,
  ERROR_WINHTTP_REDIRECT_FAILED = 12156,
  ERROR_WINHTTP_SECURE_FAILURE = 12175,
};

enum AuthScheme : std::uint32_t {
  WINHTTP_AUTH_SCHEME_BASIC = 0x1,
  WINHTTP_AUTH_SCHEME_NTLM = 0x2,
  WINHTTP_AUTH_SCHEME_PASSPORT = 0x4,
  WINHTTP_AUTH_SCHEME_DIGEST = 0x8,
  WINHTTP_AUTH_SCHEME_NEGOTIATE = 0x10,
};

enum AuthTarget : std::uint32_t {
  WINHTTP_AUTH_TARGET_SERVER = 0,
  WINHTTP_AUTH_TARGET_PROXY = 1,
};

// The platform's defaults: a connection must be made within 60 s; after that a
// send or a receive that moves no byte for 30 s fails with ERROR_WINHTTP_TIMEOUT.
struct Timeouts {
  std::chrono::milliseconds connect{60000};
  std::chrono::milliseconds send{30000};
  std::chrono::milliseconds receive{30000};
};

// An address split into its parts. extra is the query or fragment, from "?" or
// "#" on; it is kept for the caller and never sent.
struct UrlComponents {
  QString scheme;
  QString host;  // IPv6 literals keep their brackets
  std::uint16_t port = 0;
  QString userName;
  QString password;
  QString path;
  QString extra;
  bool secure = false;
};

// Only http and https addresses crack; anything else fails with
// ERROR_WINHTTP_INVALID_URL.
bool CrackUrl(const QString& address, UrlComponents& out);

// The schemes this build can answer, as AuthScheme bits.
std::uint32_t SupportedAuthSchemes();

// The head of a reply as libcurl hands it over, line by line: a status line
// starts a new reply (after a redirection, an interim reply or a challenge), an
// empty line completes it. Header lines beyond kMaxHeadBytes are dropped.
struct ReplyHead {
  static constexpr std::size_t kMaxHeadBytes = 256 * 1024;
  std::vector<std::string> headers;  // "Name: value", without line ends
  bool complete = false;
  std::size_t bytes = 0;

  void Take(std::string_view line);
  // The first header called name (case-insensitive), or null.
  const std::string* Header(std::string_view name) const;
};

// The value of a "Content-Length: 123" line; false (12152) when it is not a
// decimal number that fits 64 bits.
bool ParseContentLength(std::string_view line, std::uint64_t& length);

// The scheme names of one challenge header's value: a scheme starts each
// challenge and its parameters (name=value, commas inside quotes) follow.
std::vector<std::string> ChallengeSchemes(std::string_view value);
// The AuthScheme bit of a scheme name (case-insensitive), 0 for an unknown one.
std::uint32_t SchemeBit(std::string_view name);

// The schemes of the head's WWW-Authenticate (or, proxy, Proxy-Authenticate)
// challenges that are in usable, and the first of them in the reply's order;
// false (12150) when the head has no challenge.
bool ParseAuthSchemes(const ReplyHead& head, bool proxy, std::uint32_t usable, std::uint32_t& supported,
                      std::uint32_t& first);

class Session {
 public:
  static std::unique_ptr<Session> Open(const QString& userAgent);

  const std::string& UserAgent() const { return m_userAgent; }
  Timeouts m_timeouts;

 private:
  explicit Session(std::string userAgent) : m_userAgent(std::move(userAgent)) {}
  std::string m_userAgent;
};

class Connection {
 public:
  static std::unique_ptr<Connection> Connect(const Session& session, const QString& host, std::uint16_t port);

  const Session& GetSession() const { return m_session; }
  const QString& Host() const { return m_host; }
  std::uint16_t Port() const { return m_port; }

 private:
  Connection(const Session& session, QString host, std::uint16_t port)
      : m_session(session), m_host(std::move(host)), m_port(port) {}
  const Session& m_session;
  QString m_host;
  std::uint16_t m_port;
};

class Request {
 public:
  // verb is "GET" or "POST"; objectName is the path alone. Every request asks
  // past caches (WINHTTP_FLAG_REFRESH); secure makes it https with the server's
  // certificate checked against the system's trusted authorities.
  static std::unique_ptr<Request> Open(const Connection& connection, std::string_view verb, const QString& objectName,
                                       bool secure);
  ~Request();
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  // Starts a send: headers are extra "Name: value" lines separated by "\r\n", and
  // totalLength the number of body bytes WriteData will give before
  // ReceiveResponse.
  bool SendRequest(std::string_view headers, std::uint64_t totalLength);
  bool WriteData(const void* data, std::size_t size);
  // Waits for the final reply's status line and headers (redirections are
  // followed; authentication challenges end the wait).
  bool ReceiveResponse();

  bool QueryStatusCode(std::uint32_t& status) const;
  // False with ERROR_WINHTTP_HEADER_NOT_FOUND when the reply has none.
  bool QueryContentLength(std::uint64_t& length) const;
  // The schemes offered by the reply's challenges that this build supports, the
  // first of them in the reply's order, and whether the server or a proxy asks.
  bool QueryAuthSchemes(std::uint32_t& supported, std::uint32_t& first, std::uint32_t& target) const;
  // Used by the next send.
  bool SetCredentials(std::uint32_t target, std::uint32_t scheme, const QString& userName, const QString& password);

  // Reads the body: read is toRead except at the end of the body, and 0 there.
  bool ReadData(void* buffer, std::size_t toRead, std::size_t& read);

 private:
  struct Transfer;
  Request() = default;

  bool StartTransfer();
  void FinishTransfer();
  bool Pump(std::size_t wantBytes, bool untilBody);
  std::size_t Available() const;

  std::unique_ptr<Transfer> m_t;
};

}  // namespace net::winhttp
