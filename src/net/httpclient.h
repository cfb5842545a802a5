#pragma once

#include <QByteArrayView>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "net/winhttp.h"
#include "platform/progress.h"

namespace net {

// One HTTP exchange at a time, synchronously, on the calling thread.
//
// PostForm logs into the attendance server's time-card script, GetPage fetches a
// page as text, DownloadFile fetches into a file. They share one procedure: the
// address is cracked (http and https only), the request is sent, 401 and 407
// challenges are answered once each, and a 200 body is read in pieces of at most
// 4097 bytes with progress calls. Text comes back one character per byte
// (ISO 8859-1), so writing the low byte of each character gives the bytes back.
//
// Failures answer 0 or null with the thread's last error set (platform/lasterror.h,
// the ERROR_WINHTTP_* codes of net/winhttp.h, 5 for a file that cannot be created,
// 995 for a cancel by the progress routine). A status other than 200 sets no
// error: m_nStatus tells it.
class CHttpClient {
 public:
  CHttpClient();
  ~CHttpClient();
  CHttpClient(const CHttpClient&) = delete;
  CHttpClient& operator=(const CHttpClient&) = delete;

  // Closes the request, the connection and the session, in that order.
  void CloseHandles();

  // Non-zero when the exchange succeeded, whatever the final status: a file is
  // created (or truncated) only for a 200 reply. A file cut short by a failure or
  // a cancel stays on disk.
  int DownloadFile(const QString& address, const QString& filePath);

  // The body of a 200 reply read to its end, or null. The text stays valid until
  // the next operation on this client.
  const QString* GetPage(const QString& address);

  // Posts formBody (already encoded with EncodeFormValue; a null string posts
  // nothing) to the attendance server's "/cgi-bin/cartellino.pl" as
  // application/x-www-form-urlencoded. Answers like GetPage.
  const QString* PostForm(const QString& formBody);

  // Like PostForm, but the body of a 200 reply is handed to sink piece by piece
  // and never held whole. Non-zero when a 200 body was read to its end. A sink
  // that answers false ends the exchange (it sets the last error).
  using BodySink = std::function<bool(QByteArrayView piece)>;
  int PostFormTo(const QString& formBody, const BodySink& sink);

  // A page body (GetPage, PostForm, PostFormTo) longer than this fails with
  // ERROR_REPLY_TOO_LARGE as soon as its length is known or its received bytes
  // pass it; from the HTTP_MaxBody setting. DownloadFile has no such limit.
  std::uint64_t m_nMaxBody;

  std::unique_ptr<winhttp::Session> m_hSession;
  std::unique_ptr<winhttp::Connection> m_hConnect;
  std::unique_ptr<winhttp::Request> m_hRequest;
  std::array<char, 4097> m_buffer{};
  QString m_text;                      // last page read by GetPage or PostForm
  std::uint32_t m_nContentLength = 0;  // of the last PostForm reply; 0 without the header
  std::int32_t m_nStatus = 0;          // of the last final reply of any operation
  QString m_strProxyUser;
  QString m_strProxyPassword;
  platform::LPPROGRESS_ROUTINE m_pfnProgress = nullptr;
  void* m_pProgressData = nullptr;

 private:
  enum class Operation { Download, Page, Form, FormToSink };
  class Target;

  bool Exchange(Operation op, const QString& address, const QString* formBody, const QString* filePath, bool& bodyRead,
                const BodySink* sink = nullptr);
  bool ReadBody(Operation op, const QString* filePath, const BodySink* sink);
};

// The first of Negotiate, NTLM, Passport, Digest and Basic present in the offered
// set of WINHTTP_AUTH_SCHEME_* bits; 0 when none is.
std::uint32_t ChooseAuthScheme(std::uint32_t supportedSchemes);

// The address PostForm posts to: the ATTENDANCE_URL setting (scheme, host and
// port; anything else in it is ignored) or the program's default, with the path
// "/cgi-bin/cartellino.pl". Empty when the setting cannot be read as an address.
QString AttendanceScriptAddress();

// One value of an application/x-www-form-urlencoded body: letters, digits and
// "-._*" stay, a blank becomes "+", every other byte "%XX". Each character stands
// for its low byte, as the server reads ISO 8859-1. So "ROSSI MARIO" gives
// "ROSSI+MARIO", "a&b%c+d=e" gives "a%26b%25c%2Bd%3De", and "\u00e0" gives "%E0".
QString EncodeFormValue(const QString& value);

}  // namespace net
