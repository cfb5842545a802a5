// The tool's last-error value and the one form every failure message takes.
//
// Codes are Linux error numbers. A few failures have no error number on Linux (an
// account that maps to no security identifier, an entry that is not in a list);
// they carry the Windows code that names them, with a text of our own.
#pragma once

#include <cstdint>
#include <string>

namespace permix {

inline constexpr std::uint32_t ERROR_NOT_FOUND = 1168;
inline constexpr std::uint32_t ERROR_NO_SUCH_PRIVILEGE = 1313;
inline constexpr std::uint32_t ERROR_NONE_MAPPED = 1332;

std::uint32_t GetLastError();
void SetLastError(std::uint32_t code);

// The system's message for a code, without a line end; empty when there is none.
std::string ErrorMessage(std::uint32_t code);

// A failure as the tool reports it: what failed and the error code it met.
struct CFailure {
    std::string label;
    std::uint32_t code = 0;

    // "<label> error! (rc=<code>)\n" followed by the message for the code and a line
    // end, e.g. "GetInfo error! (rc=95)\nOperation not supported\n".
    std::string Text() const;
};

// The label with the last error.
CFailure LastFailure(const std::string& label);

// LastFailure(label).Text().
std::string FormatError(const std::string& label);

} // namespace permix
