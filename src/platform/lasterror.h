#pragma once

#include <cstdint>

// The last-error value of the calling thread. Network and file operations answer
// 0 or null and leave the reason here; callers turn the code into a message.
// The numeric values are the ones the rest of the system (and its users' habits)
// know, so they are kept as they are.
namespace platform {

enum LastError : std::uint32_t {
  ERROR_SUCCESS = 0,
  ERROR_FILE_NOT_FOUND = 2,
  ERROR_ACCESS_DENIED = 5,
  ERROR_NOT_ENOUGH_MEMORY = 8,
  ERROR_BAD_FORMAT = 11,  // a file that is not what it should be (not a month file)
  ERROR_WRITE_FAULT = 29,
  ERROR_DISK_FULL = 112,
  ERROR_INVALID_PARAMETER = 87,
  ERROR_FILE_TOO_LARGE = 223,           // a file beyond its size limit
  ERROR_DIRECTORY = 267,                // a folder where a file was meant
  ERROR_OPERATION_ABORTED = 995,        // the caller's progress routine cancelled
  ERROR_TIMEOUT = 1460,                 // a wait ran out
  ERROR_NO_UNICODE_TRANSLATION = 1113,  // text not in the expected encoding
  ERROR_NONE_MAPPED = 1332,             // an account name that maps to no identifier
  WSAEACCES = 10013,
  WSAEINVAL = 10022,  // an address text that names no usable port
  WSAEMFILE = 10024,
  WSAEWOULDBLOCK = 10035,  // the operation goes on; its notification follows
  WSAENOTSOCK = 10038,     // no socket to listen, accept or re-arm on
  WSAEADDRINUSE = 10048,
  WSAEADDRNOTAVAIL = 10049,  // no port to connect to
  WSAENETUNREACH = 10051,
  WSAECONNABORTED = 10053,
  WSAECONNRESET = 10054,
  WSAENOBUFS = 10055,
  WSAEISCONN = 10056,   // the port is already open
  WSAENOTCONN = 10057,  // the socket was closed
  WSAETIMEDOUT = 10060,
  WSAECONNREFUSED = 10061,
  WSAEHOSTUNREACH = 10065,
  WSASYSNOTREADY = 10091,     // the socket thread could not start or has ended
  WSASYSCALLFAILURE = 10107,  // a system error without a closer code
  WSAHOST_NOT_FOUND = 11001,
  WSATRY_AGAIN = 11002,                        // name lookup failed for now
  ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12005,  // an address that is neither http nor https
  ERROR_REPLY_TOO_LARGE = 12185,               // a reply body beyond its limit (the platform's response overflow)
  ERROR_WAIT_FAILED = 0xFFFFFFFFu,             // a wait that ended otherwise than by its event
};

std::uint32_t GetLastError() noexcept;
void SetLastError(std::uint32_t code) noexcept;

}  // namespace platform
