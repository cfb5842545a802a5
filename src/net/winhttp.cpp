#include "winhttp.h"

#include "curlapi.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/lasterror.h"
#include "platform/wipe.h"

namespace net::winhttp {
namespace {

using Clock = std::chrono::steady_clock;

// Every read of the body asks for at most this many bytes.
constexpr long kReceiveBufferBytes = 4097;
// What libcurl takes from the socket at once. Like WinHTTP's own buffer it is
// larger than a read, so a long body does not cost a system call per read.
constexpr long kSocketBufferBytes = 64 * 1024;
// A reply left unread is drained up to this size before the request is sent again.
constexpr std::size_t kMaxDrainBytes = 1 << 20;
constexpr long kMaxRedirects = 10;

bool Fail(std::uint32_t code) {
  platform::SetLastError(code);
  return false;
}

// Whether libcurl is there to speak HTTP with; every way in starts here.
bool CurlLoaded() { return Curl() != nullptr; }

std::uint32_t MapCurlError(CURLcode code) {
  switch (code) {
    case CURLE_OK: return platform::ERROR_SUCCESS;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return ERROR_WINHTTP_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return ERROR_WINHTTP_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT: return ERROR_WINHTTP_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_WINHTTP_TIMEOUT;
    case CURLE_OUT_OF_MEMORY: return platform::ERROR_NOT_ENOUGH_MEMORY;
    case CURLE_TOO_MANY_REDIRECTS: return ERROR_WINHTTP_REDIRECT_FAILED;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: return ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_USE_SSL_FAILED: return ERROR_WINHTTP_SECURE_FAILURE;
    default: return ERROR_WINHTTP_CONNECTION_ERROR;
  }
}

std::string ToUtf8(const QString& s) {
  const QByteArray b = s.toUtf8();
  return std::string(b.constData(), std::size_t(b.size()));
}

struct UrlHandle {
  CURLU* h = Curl()->url();
  ~UrlHandle() { Curl()->url_cleanup(h); }
  QString Part(CURLUPart part, unsigned flags = 0) const {
    char* text = nullptr;
    if (Curl()->url_get(h, part, &text, flags) != CURLUE_OK) return {};
    QString out = QString::fromUtf8(text);
    Curl()->free(text);
    return out;
  }
};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

unsigned long CurlAuthBit(std::uint32_t scheme) {
  switch (scheme) {
    case WINHTTP_AUTH_SCHEME_BASIC: return CURLAUTH_BASIC;
    case WINHTTP_AUTH_SCHEME_NTLM: return CURLAUTH_NTLM;
    case WINHTTP_AUTH_SCHEME_DIGEST: return CURLAUTH_DIGEST;
    case WINHTTP_AUTH_SCHEME_NEGOTIATE: return CURLAUTH_NEGOTIATE;
    default: return 0;  // Passport has no libcurl counterpart
  }
}

void Wipe(std::string& s) {
  if (!s.empty()) platform::WipeBytes(s.data(), s.size());
  s.clear();
}

}  // namespace

// The scheme names of one challenge header: the value is a comma-separated list
// in which a scheme starts each challenge and its parameters (name=value, commas
// inside quotes) follow.
std::vector<std::string> ChallengeSchemes(std::string_view value) {
  std::vector<std::string> schemes;
  std::string piece;
  bool quoted = false;
  auto flush = [&] {
    const auto b = piece.find_first_not_of(" \t");
    if (b != std::string::npos) {
      const auto e = piece.find_first_of(" \t", b);
      const std::string word = piece.substr(b, e == std::string::npos ? e : e - b);
      if (word.find('=') == std::string::npos) schemes.push_back(word);
    }
    piece.clear();
  };
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char c = value[i];
    if (c == '"') quoted = !quoted;
    if (c == '\\' && quoted && i + 1 < value.size()) {
      piece += c;
      piece += value[++i];
      continue;
    }
    if (c == ',' && !quoted) {
      flush();
      continue;
    }
    piece += c;
  }
  flush();
  return schemes;
}

std::uint32_t SchemeBit(std::string_view name) {
  struct Row {
    std::string_view name;
    std::uint32_t bit;
  };
  static constexpr Row kRows[] = {
      {"Basic", WINHTTP_AUTH_SCHEME_BASIC},          {"NTLM", WINHTTP_AUTH_SCHEME_NTLM},
      {"Passport1.4", WINHTTP_AUTH_SCHEME_PASSPORT}, {"Digest", WINHTTP_AUTH_SCHEME_DIGEST},
      {"Negotiate", WINHTTP_AUTH_SCHEME_NEGOTIATE},
  };
  for (const auto& r : kRows)
    if (name.size() == r.name.size() && StartsWithNoCase(name, r.name)) return r.bit;
  return 0;
}

void ReplyHead::Take(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (StartsWithNoCase(line, "HTTP/")) {
    // A new reply (after a redirection, a 100 or a challenge): its own headers only.
    headers.clear();
    complete = false;
    bytes = 0;
  } else if (line.empty()) {
    complete = true;
  } else if (bytes + line.size() <= kMaxHeadBytes) {
    headers.emplace_back(line);
    bytes += line.size();
  }
}

const std::string* ReplyHead::Header(std::string_view name) const {
  for (const auto& h : headers)
    if (h.size() > name.size() && h[name.size()] == ':' && StartsWithNoCase(h, name)) return &h;
  return nullptr;
}

bool ParseContentLength(std::string_view line, std::uint64_t& length) {
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return Fail(ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
  const std::string_view value = line.substr(colon + 1);
  const auto b = value.find_first_not_of(" \t");
  if (b == std::string_view::npos) return Fail(ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
  std::uint64_t v = 0;
  for (std::size_t i = b; i < value.size() && value[i] != ' ' && value[i] != '\t'; ++i) {
    if (value[i] < '0' || value[i] > '9' || v > (UINT64_MAX - 9) / 10)
      return Fail(ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
    v = v * 10 + std::uint64_t(value[i] - '0');
  }
  length = v;
  return true;
}

bool ParseAuthSchemes(const ReplyHead& head, bool proxy, std::uint32_t usable, std::uint32_t& supported,
                      std::uint32_t& first) {
  const std::string_view name = proxy ? "Proxy-Authenticate" : "WWW-Authenticate";
  bool any = false;
  supported = first = 0;
  for (const auto& h : head.headers) {
    if (!(h.size() > name.size() && h[name.size()] == ':' && StartsWithNoCase(h, name))) continue;
    any = true;
    for (const auto& scheme : ChallengeSchemes(std::string_view(h).substr(name.size() + 1))) {
      const std::uint32_t bit = SchemeBit(scheme) & usable;
      if (bit && !first) first = bit;
      supported |= bit;
    }
  }
  return any || Fail(ERROR_WINHTTP_HEADER_NOT_FOUND);
}

bool CrackUrl(const QString& address, UrlComponents& out) {
  if (!CurlLoaded()) return Fail(ERROR_WINHTTP_INTERNAL_ERROR);
  UrlHandle url;
  const QByteArray utf8 = address.toUtf8();
  if (!url.h || Curl()->url_set(url.h, CURLUPART_URL, utf8.constData(), 0) != CURLUE_OK)
    return Fail(ERROR_WINHTTP_INVALID_URL);
  const QString scheme = url.Part(CURLUPART_SCHEME).toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return Fail(ERROR_WINHTTP_INVALID_URL);
  UrlComponents parts;
  parts.scheme = scheme;
  parts.secure = scheme == QLatin1String("https");
  parts.host = url.Part(CURLUPART_HOST);
  if (parts.host.isEmpty()) return Fail(ERROR_WINHTTP_INVALID_URL);
  const QString port = url.Part(CURLUPART_PORT, CURLU_DEFAULT_PORT);
  bool ok = false;
  const uint value = port.toUInt(&ok);
  if (!ok || value == 0 || value > 65535) return Fail(ERROR_WINHTTP_INVALID_URL);
  parts.port = std::uint16_t(value);
  parts.userName = url.Part(CURLUPART_USER, CURLU_URLDECODE);
  parts.password = url.Part(CURLUPART_PASSWORD, CURLU_URLDECODE);
  parts.path = url.Part(CURLUPART_PATH);
  if (parts.path.isEmpty()) parts.path = QStringLiteral("/");
  const QString query = url.Part(CURLUPART_QUERY);
  const QString fragment = url.Part(CURLUPART_FRAGMENT);
  if (utf8.contains('?')) parts.extra += '?' + query;
  if (!fragment.isEmpty() || utf8.contains('#')) parts.extra += '#' + fragment;
  out = std::move(parts);
  return true;
}

std::uint32_t SupportedAuthSchemes() {
  std::uint32_t schemes = WINHTTP_AUTH_SCHEME_BASIC | WINHTTP_AUTH_SCHEME_DIGEST;
  if (!CurlLoaded()) return schemes;
  const curl_version_info_data* info = Curl()->version_info(CURLVERSION_NOW);
  if (info->features & CURL_VERSION_NTLM) schemes |= WINHTTP_AUTH_SCHEME_NTLM;
  if (info->features & CURL_VERSION_SPNEGO) schemes |= WINHTTP_AUTH_SCHEME_NEGOTIATE;
  return schemes;
}

std::unique_ptr<Session> Session::Open(const QString& userAgent) {
  if (!CurlLoaded()) {
    Fail(ERROR_WINHTTP_INTERNAL_ERROR);
    return nullptr;
  }
  return std::unique_ptr<Session>(new Session(ToUtf8(userAgent)));
}

std::unique_ptr<Connection> Connection::Connect(const Session& session, const QString& host, std::uint16_t port) {
  if (host.isEmpty() || port == 0) {
    Fail(ERROR_WINHTTP_INVALID_URL);
    return nullptr;
  }
  return std::unique_ptr<Connection>(new Connection(session, host, port));
}

// One request's libcurl state. A transfer is one send: added to the multi handle
// by ReceiveResponse, removed by the next send or the request's end. The multi
// handle keeps the connection between the sends.
struct Request::Transfer {
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  curl_slist* headerList = nullptr;
  Timeouts timeouts;
  bool post = false;
  std::string fixedHeaders;  // sent with every pass
  std::string body;
  std::uint64_t declaredLength = 0;
  bool sendStarted = false;
  bool added = false;

  // Per transfer.
  std::string pending;  // body bytes received, not yet read
  std::size_t pendingPos = 0;
  bool bodyStarted = false;
  bool paused = false;
  bool done = false;
  bool connected = false;
  CURLcode result = CURLE_OK;
  std::uint32_t statusOverride = 0;
  // The server scheme whose credentials go with every send (0: none yet), and
  // how a send that carried them ended.
  std::uint32_t serverScheme = 0;
  int headStatus = 0;    // of the reply whose head is being read
  int challenges = 0;    // 401 replies in this transfer
  bool refused = false;  // stopped at a 401 to the credentials
  ReplyHead head;        // of the latest reply
  curl_off_t lastProgress = -1;
  Clock::time_point lastActivity;

  ~Transfer() {
    if (added) Curl()->multi_remove_handle(multi, easy);
    if (easy) Curl()->easy_cleanup(easy);
    if (multi) Curl()->multi_cleanup(multi);
    Curl()->slist_free_all(headerList);
    Wipe(body);
    Wipe(pending);
  }

  void ResetPerTransfer() {
    Wipe(pending);
    pendingPos = 0;
    bodyStarted = paused = done = connected = false;
    result = CURLE_OK;
    statusOverride = 0;
    headStatus = challenges = 0;
    refused = false;
    head = ReplyHead();
    lastProgress = -1;
    lastActivity = Clock::now();
  }

  static size_t OnWrite(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const std::size_t n = size * count;
    // Hold at most one piece: libcurl keeps the rest until we ask again.
    if (t->pending.size() - t->pendingPos >= std::size_t(kReceiveBufferBytes)) {
      t->paused = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    if (t->pendingPos > 0) {
      t->pending.erase(0, t->pendingPos);
      t->pendingPos = 0;
    }
    t->pending.append(data, n);
    t->bodyStarted = true;
    t->lastActivity = Clock::now();
    return n;
  }

  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const std::size_t n = size * count;
    const std::string_view line(data, n);
    if (StartsWithNoCase(line, "HTTP/")) {
      const auto blank = line.find(' ');
      t->headStatus = blank == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(blank + 1, 3)).c_str());
    }
    t->head.Take(line);
    t->lastActivity = Clock::now();
    // A 401 to a send that carried the credentials ends the transfer here:
    // libcurl would send once more (Digest tries a second count, NTLM starts
    // over), and every send may carry the form with the password. Only the
    // first leg of a handshake scheme, answered with a challenge token, goes on.
    if (t->head.complete && t->headStatus == 401 && t->serverScheme != 0) {
      ++t->challenges;
      const bool handshake =
          t->serverScheme == WINHTTP_AUTH_SCHEME_NTLM || t->serverScheme == WINHTTP_AUTH_SCHEME_NEGOTIATE;
      if (!handshake || t->challenges > 1 || !t->CarriesToken()) {
        t->refused = true;
        return 0;  // libcurl ends the transfer
      }
    }
    return n;
  }

  // Whether the 401's challenge for the handshake scheme carries a token (the
  // server's next leg), not the bare scheme name of a refusal.
  bool CarriesToken() const {
    for (const auto& h : head.headers) {
      constexpr std::string_view kName = "WWW-Authenticate:";
      if (!StartsWithNoCase(h, kName)) continue;
      std::string_view value = std::string_view(h).substr(kName.size());
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      const auto end = value.find_first_of(" \t");
      if (end != std::string_view::npos && (SchemeBit(value.substr(0, end)) & serverScheme) != 0 &&
          value.find_first_not_of(" \t", end) != std::string_view::npos)
        return true;
    }
    return false;
  }

  static int OnProgress(void* self, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto* t = static_cast<Transfer*>(self);
    if (dlnow + ulnow != t->lastProgress) {
      t->lastProgress = dlnow + ulnow;
      t->lastActivity = Clock::now();
    }
    return 0;
  }

  static int OnConnected(void* self, char*, char*, int, int) {
    auto* t = static_cast<Transfer*>(self);
    t->connected = true;
    t->lastActivity = Clock::now();
    return CURL_PREREQFUNC_OK;
  }
};

std::unique_ptr<Request> Request::Open(const Connection& connection, std::string_view verb, const QString& objectName,
                                       bool secure) {
  std::unique_ptr<Request> request(new Request);
  auto t = std::make_unique<Transfer>();
  t->easy = Curl()->easy_init();
  t->multi = Curl()->multi_init();
  if (!t->easy || !t->multi) {
    Fail(platform::ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (verb != "GET" && verb != "POST") {
    Fail(platform::ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  t->post = verb == "POST";
  t->timeouts = connection.GetSession().m_timeouts;

  const QString url = QString::fromLatin1(secure ? "https://" : "http://") + connection.Host() + ':' +
                      QString::number(connection.Port()) + (objectName.startsWith('/') ? objectName : '/' + objectName);
  CURL* e = t->easy;
  bool ok = Curl()->easy_setopt(e, CURLOPT_URL, url.toUtf8().constData()) == CURLE_OK;
  if (!ok) {
    Fail(ERROR_WINHTTP_INVALID_URL);
    return nullptr;
  }
  Curl()->easy_setopt(e, CURLOPT_USERAGENT, connection.GetSession().UserAgent().c_str());
  Curl()->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  Curl()->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirections are followed, never from https down to http.
  Curl()->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  Curl()->easy_setopt(e, CURLOPT_MAXREDIRS, kMaxRedirects);
  Curl()->easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
  Curl()->easy_setopt(e, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
  Curl()->easy_setopt(e, CURLOPT_BUFFERSIZE, kSocketBufferBytes);
  Curl()->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, long(t->timeouts.connect.count()));
  Curl()->easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  Curl()->easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  Curl()->easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnWrite);
  Curl()->easy_setopt(e, CURLOPT_WRITEDATA, t.get());
  Curl()->easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  Curl()->easy_setopt(e, CURLOPT_HEADERDATA, t.get());
  Curl()->easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  Curl()->easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
  Curl()->easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
  Curl()->easy_setopt(e, CURLOPT_PREREQFUNCTION, &Transfer::OnConnected);
  Curl()->easy_setopt(e, CURLOPT_PREREQDATA, t.get());
  if (t->post)
    Curl()->easy_setopt(e, CURLOPT_POST, 1L);
  else
    Curl()->easy_setopt(e, CURLOPT_HTTPGET, 1L);
  // What WinHTTP sends: no Accept line, no Expect handshake, and past any cache.
  t->fixedHeaders = "Accept:\r\nExpect:\r\nPragma: no-cache\r\nCache-Control: no-cache";
  request->m_t = std::move(t);
  return request;
}

Request::~Request() = default;

std::size_t Request::Available() const { return m_t->pending.size() - m_t->pendingPos; }

bool Request::SendRequest(std::string_view headers, std::uint64_t totalLength) {
  Transfer& t = *m_t;
  if (t.added) FinishTransfer();
  if (!t.post && totalLength != 0) return Fail(platform::ERROR_INVALID_PARAMETER);
  Curl()->slist_free_all(t.headerList);
  t.headerList = nullptr;
  std::string all = t.fixedHeaders;
  if (!headers.empty()) all.append("\r\n").append(headers);
  std::size_t from = 0;
  while (from < all.size()) {
    auto to = all.find("\r\n", from);
    if (to == std::string::npos) to = all.size();
    if (to > from) t.headerList = Curl()->slist_append(t.headerList, all.substr(from, to - from).c_str());
    from = to + 2;
  }
  Curl()->easy_setopt(t.easy, CURLOPT_HTTPHEADER, t.headerList);
  Wipe(t.body);
  t.declaredLength = totalLength;
  t.sendStarted = true;
  return true;
}

bool Request::WriteData(const void* data, std::size_t size) {
  Transfer& t = *m_t;
  if (!t.sendStarted || t.added) return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  if (t.body.size() + size > t.declaredLength) return Fail(platform::ERROR_INVALID_PARAMETER);
  t.body.append(static_cast<const char*>(data), size);
  return true;
}

bool Request::StartTransfer() {
  Transfer& t = *m_t;
  if (!t.sendStarted || t.body.size() != t.declaredLength) return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  if (t.post) {
    Curl()->easy_setopt(t.easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.body.size()));
    Curl()->easy_setopt(t.easy, CURLOPT_POSTFIELDS, t.body.c_str());
  }
  t.ResetPerTransfer();
  if (Curl()->multi_add_handle(t.multi, t.easy) != CURLM_OK) return Fail(ERROR_WINHTTP_INTERNAL_ERROR);
  t.added = true;
  t.sendStarted = false;
  return true;
}

void Request::FinishTransfer() {
  Transfer& t = *m_t;
  if (!t.added) return;
  // Read what is left of the reply, so the connection can carry the next send
  // (NTLM and Negotiate need the same connection); give up on a long one.
  std::size_t drained = 0;
  while (!t.done && drained <= kMaxDrainBytes) {
    drained += Available();
    t.pendingPos = t.pending.size();
    if (!Pump(std::size_t(kReceiveBufferBytes), false)) break;
  }
  Curl()->multi_remove_handle(t.multi, t.easy);
  t.added = false;
  t.ResetPerTransfer();
}

// Drives libcurl until wantBytes of body are waiting, or (untilBody) the first
// body byte came, or the transfer ended. False only on a time-out, with the
// transfer abandoned.
bool Request::Pump(std::size_t wantBytes, bool untilBody) {
  Transfer& t = *m_t;
  t.lastActivity = Clock::now();
  auto satisfied = [&] { return t.done || Available() >= wantBytes || (untilBody && t.bodyStarted); };
  while (!satisfied()) {
    if (t.paused) {
      t.paused = false;
      Curl()->easy_pause(t.easy, CURLPAUSE_CONT);  // hands over what libcurl held back
      continue;
    }
    int running = 0;
    if (Curl()->multi_perform(t.multi, &running) != CURLM_OK) {
      t.done = true;
      t.result = CURLE_OUT_OF_MEMORY;
      break;
    }
    int queued = 0;
    while (CURLMsg* msg = Curl()->multi_info_read(t.multi, &queued)) {
      if (msg->msg == CURLMSG_DONE && msg->easy_handle == t.easy) {
        t.done = true;
        t.result = msg->data.result;
      }
    }
    if (satisfied() || t.paused) continue;
    const auto idle = Clock::now() - t.lastActivity;
    const auto limit = t.bodyStarted || !t.post ? t.timeouts.receive : t.timeouts.send;
    if (t.connected && idle > limit) {
      Curl()->multi_remove_handle(t.multi, t.easy);
      t.added = false;
      t.done = true;
      t.result = CURLE_OPERATION_TIMEDOUT;
      return false;
    }
    Curl()->multi_poll(t.multi, nullptr, 0, 100, nullptr);
  }
  return true;
}

bool Request::ReceiveResponse() {
  Transfer& t = *m_t;
  if (!StartTransfer()) return false;
  Pump(std::size_t(-1), true);
  if (t.refused) {
    t.done = true;
    t.statusOverride = 401;
    return true;
  }
  // A reply whose head never came whole is a failed receive, whatever libcurl
  // made of it: a status line cut after "200 OK" is no page, and one cut after
  // "500" is no answer either.
  if (t.done && !t.head.complete && !t.bodyStarted) {
    long connectCode = 0;
    Curl()->easy_getinfo(t.easy, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    if (connectCode != 407) {
      if (t.result == CURLE_GOT_NOTHING) {
        long connects = 0;
        Curl()->easy_getinfo(t.easy, CURLINFO_NUM_CONNECTS, &connects);
        if (connects == 0) return Fail(ERROR_WINHTTP_RESEND_REQUEST);  // a kept-alive connection closed under us
      }
      if (t.result == CURLE_OK || t.result == CURLE_PARTIAL_FILE || t.result == CURLE_RECV_ERROR ||
          t.result == CURLE_GOT_NOTHING)
        return Fail(ERROR_WINHTTP_CONNECTION_ERROR);
      // Bytes that are not HTTP at all: libcurl calls them an unsupported protocol.
      if (t.connected && t.result == CURLE_UNSUPPORTED_PROTOCOL) return Fail(ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
    }
  }
  if (t.bodyStarted || (t.done && t.result == CURLE_OK)) return true;
  long connectCode = 0;
  Curl()->easy_getinfo(t.easy, CURLINFO_HTTP_CONNECTCODE, &connectCode);
  if (connectCode == 407) {
    // The proxy refused the tunnel for https; its reply stands for the request's.
    t.statusOverride = 407;
    return true;
  }
  // The reply's head came whole and the body then broke off: the read reports it.
  if (t.head.complete &&
      (t.result == CURLE_PARTIAL_FILE || t.result == CURLE_RECV_ERROR || t.result == CURLE_OPERATION_TIMEDOUT))
    return true;
  long connects = 0;
  Curl()->easy_getinfo(t.easy, CURLINFO_NUM_CONNECTS, &connects);
  if (t.result == CURLE_GOT_NOTHING && connects == 0)
    return Fail(ERROR_WINHTTP_RESEND_REQUEST);  // a kept-alive connection closed under us
  return Fail(MapCurlError(t.result));
}

bool Request::QueryStatusCode(std::uint32_t& status) const {
  const Transfer& t = *m_t;
  if (!t.added && !t.done) return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  if (t.statusOverride) {
    status = t.statusOverride;
    return true;
  }
  long code = 0;
  Curl()->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
  if (code <= 0) return Fail(ERROR_WINHTTP_INVALID_SERVER_RESPONSE);
  status = std::uint32_t(code);
  return true;
}

bool Request::QueryContentLength(std::uint64_t& length) const {
  const std::string* h = m_t->head.Header("Content-Length");
  if (!h) return Fail(ERROR_WINHTTP_HEADER_NOT_FOUND);
  return ParseContentLength(*h, length);
}

bool Request::QueryAuthSchemes(std::uint32_t& supported, std::uint32_t& first, std::uint32_t& target) const {
  std::uint32_t status = 0;
  if (!QueryStatusCode(status)) return false;
  const bool proxy = status == 407;
  if (!ParseAuthSchemes(m_t->head, proxy, SupportedAuthSchemes(), supported, first)) return false;
  target = proxy ? WINHTTP_AUTH_TARGET_PROXY : WINHTTP_AUTH_TARGET_SERVER;
  return true;
}

bool Request::SetCredentials(std::uint32_t target, std::uint32_t scheme, const QString& userName,
                             const QString& password) {
  const unsigned long bit = CurlAuthBit(scheme);
  if (!bit || (target != WINHTTP_AUTH_TARGET_SERVER && target != WINHTTP_AUTH_TARGET_PROXY))
    return Fail(platform::ERROR_INVALID_PARAMETER);
  std::string user = ToUtf8(userName);
  std::string pass = ToUtf8(password);
  CURL* e = m_t->easy;
  const bool proxy = target == WINHTTP_AUTH_TARGET_PROXY;
  if (!proxy) m_t->serverScheme = scheme;
  Curl()->easy_setopt(e, proxy ? CURLOPT_PROXYAUTH : CURLOPT_HTTPAUTH, bit);
  Curl()->easy_setopt(e, proxy ? CURLOPT_PROXYUSERNAME : CURLOPT_USERNAME, user.c_str());
  Curl()->easy_setopt(e, proxy ? CURLOPT_PROXYPASSWORD : CURLOPT_PASSWORD, pass.c_str());
  Wipe(pass);
  return true;
}

bool Request::ReadData(void* buffer, std::size_t toRead, std::size_t& read) {
  Transfer& t = *m_t;
  read = 0;
  if (!t.added && !t.done) return Fail(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
  // libcurl is held back once a piece is waiting, so a read never waits for more.
  toRead = std::min(toRead, std::size_t(kReceiveBufferBytes));
  if (Available() < toRead && !t.done && !Pump(toRead, false)) return Fail(ERROR_WINHTTP_TIMEOUT);
  const std::size_t n = std::min(toRead, Available());
  if (n == 0 && t.done && t.result != CURLE_OK) return Fail(MapCurlError(t.result));
  std::memcpy(buffer, t.pending.data() + t.pendingPos, n);
  t.pendingPos += n;
  read = n;
  return true;
}

}  // namespace net::winhttp
