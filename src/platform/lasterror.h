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
  ERROR_WRITE_FAULT = 29,
  ERROR_DISK_FULL = 112,
  ERROR_INVALID_PARAMETER = 87,
  ERROR_OPERATION_ABORTED = 995,    // the caller's progress routine cancelled
  ERROR_TIMEOUT = 1460,             // a wait ran out
  ERROR_NONE_MAPPED = 1332,         // an account name that maps to no identifier
  WSAENOTCONN = 10057,              // the socket was closed
  ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12005,  // an address that is neither http nor https
};

std::uint32_t GetLastError() noexcept;
void SetLastError(std::uint32_t code) noexcept;

}  // namespace platform
