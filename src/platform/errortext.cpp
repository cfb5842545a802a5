/*
 * Turns error codes into words a user can act on. ErrorWords scans kRows for the code's text, and
 * DescribeError adds the number. ErrorFromErrno folds errno values into the same codes. ErrnoWords
 * uses the table's words but falls back to the C library's text for any errno that lands on the
 * catch-all ERROR_WRITE_FAULT.
 */
#include "platform/errortext.h"

#include <cerrno>
#include <cstring>

#include "platform/lasterror.h"

namespace platform {
namespace {

// One code and its fixed Latin-1 text; several codes share the same words.
struct Row {
  std::uint32_t code;
  const char* words;
};

// Codes of the HTTP layer are written as numbers: they belong to net/, which
// this layer may not include.
constexpr Row kRows[] = {
    {ERROR_FILE_NOT_FOUND, "No such file or directory"},
    {ERROR_ACCESS_DENIED, "Permission denied"},
    {ERROR_NOT_ENOUGH_MEMORY, "not enough memory"},
    {ERROR_BAD_FORMAT, "not a month file"},
    {ERROR_WRITE_FAULT, "the file could not be written"},
    {ERROR_DISK_FULL, "No space left on device"},
    {ERROR_INVALID_PARAMETER, "an address or a file name holds a line break"},
    {ERROR_FILE_TOO_LARGE, "File too large"},
    {ERROR_DIRECTORY, "is a directory"},
    {ERROR_OPERATION_ABORTED, "cancelled"},
    {ERROR_NO_UNICODE_TRANSLATION, "the page is not in the server's encoding (Windows-1252)"},
    {ERROR_TIMEOUT, "the server did not answer in time"},
    {WSAECONNABORTED, "the connection was aborted"},
    {WSAECONNRESET, "the server reset the connection"},
    {WSAENOTCONN, "the server closed the connection"},
    {WSAETIMEDOUT, "the server did not answer in time"},
    {WSAECONNREFUSED, "connection refused"},
    {WSAEHOSTUNREACH, "host unreachable"},
    {WSAENETUNREACH, "network unreachable"},
    {WSAEADDRNOTAVAIL, "no valid port in the server address"},
    {WSAHOST_NOT_FOUND, "no such host"},
    {WSATRY_AGAIN, "no such host (the name lookup failed for now, try again)"},
    {WSASYSNOTREADY, "the network thread could not run"},
    {12002, "the server did not answer in time"},
    {12004, "internal error of the HTTP layer"},
    {ERROR_INTERNET_UNRECOGNIZED_SCHEME, "not an http or https address"},
    {12007, "no such host"},
    {12029, "connection refused"},
    {12030, "the connection to the server failed before the reply was complete"},
    {12152, "invalid server response"},
    {12156, "too many redirections"},
    {12175, "the secure connection failed (the server's certificate is not trusted)"},
    {ERROR_REPLY_TOO_LARGE, "the reply is larger than a page can be"},
};

}  // namespace

QString ErrorWords(std::uint32_t code) {
  for (const Row& r : kRows)
    if (r.code == code) return QString::fromLatin1(r.words);
  return {};
}

QString DescribeError(std::uint32_t code) {
  const QString words = ErrorWords(code);
  // Tested with isNull, so only a code without a row reads "error 4711"; 12029 reads "connection
  // refused (error 12029)".
  if (words.isNull()) return QStringLiteral("error %1").arg(code);
  return QStringLiteral("%1 (error %2)").arg(words).arg(code);
}

std::uint32_t ErrorFromErrno(int error) noexcept {
  switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    // Both permission errors read as access denied.
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    // An exceeded quota is reported as a full disk.
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    case EISDIR: return ERROR_DIRECTORY;
    // Socket errnos map to the socket codes, so they read the same as failures of the network
    // layer.
    case ECONNREFUSED: return WSAECONNREFUSED;
    case ECONNRESET: return WSAECONNRESET;
    case ETIMEDOUT: return WSAETIMEDOUT;
    // Any other errno, for example EROFS, lands here.
    default: return ERROR_WRITE_FAULT;
  }
}

QString ErrnoWords(int error) {
  const std::uint32_t code = ErrorFromErrno(error);
  // ERROR_WRITE_FAULT marks an unmapped errno, so strerror gives the exact reason. errno 0 maps to
  // ERROR_SUCCESS, which has no row, so it gives a null string.
  if (code != ERROR_WRITE_FAULT) return ErrorWords(code);
  return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace platform
