#pragma once

#include <QString>
#include <cstdint>

// Our error codes (platform/lasterror.h, net/winhttp.h) in words a user can act
// on. Every message that reports a code goes through here, so one failure reads
// the same in the command line and in the window; the number stays beside the
// words for support.
namespace platform {

// "connection refused" for 12029; a null text for a code the table does not know.
QString ErrorWords(std::uint32_t code);

// "connection refused (error 12029)", or "error 4711" for a code without words.
QString DescribeError(std::uint32_t code);

// The code that stands for an errno value of a file or socket operation
// (ENOSPC gives ERROR_DISK_FULL).
std::uint32_t ErrorFromErrno(int error) noexcept;

// The words for an errno value: the table's when it has them, else the C
// library's ("Read-only file system").
QString ErrnoWords(int error);

}  // namespace platform
