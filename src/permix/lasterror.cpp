/*
 * Keeps one last-error code per thread and turns codes into the tool's failure text. ErrorMessage
 * looks in its own table first and falls back to strerror_r. CFailure::Text adds the message line
 * only when one is found.
 */
#include "permix/lasterror.h"

#include <cstdio>
#include <cstring>

namespace permix {
namespace {

// Each thread sees only the codes it set itself, starting at 0.
thread_local std::uint32_t t_lastError = 0;

struct OwnCode {
    std::uint32_t code;
    const char* text;
};

// Failures that have no Linux error number.
constexpr OwnCode kOwnCodes[] = {
    {ERROR_NOT_FOUND, "Element not found."},
    {ERROR_NO_SUCH_PRIVILEGE, "A specified privilege does not exist."},
    {ERROR_NONE_MAPPED, "No mapping between account names and security IDs was done."},
};

} // namespace

std::uint32_t GetLastError()
{
    return t_lastError;
}

void SetLastError(std::uint32_t code)
{
    t_lastError = code;
}

std::string ErrorMessage(std::uint32_t code)
{
    for (const OwnCode& own : kOwnCodes) {
        if (own.code == code)
            return own.text;
    }
    // Codes above 4095 get no message, so Text prints only its first line for them.
    if (code > 4095)
        return {};
    char buffer[256];
    // The GNU strerror_r answers a pointer that may or may not be the buffer.
    const char* text = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
    return text ? std::string(text) : std::string();
}

std::string CFailure::Text() const
{
    std::string text = label + " error! (rc=" + std::to_string(code) + ")\n";
    const std::string message = ErrorMessage(code);
    if (!message.empty())
        text += message + "\n";
    return text;
}

// Reads the last error at the moment of the call, so it must come before anything else sets it.
CFailure LastFailure(const std::string& label)
{
    return {label, GetLastError()};
}

std::string FormatError(const std::string& label)
{
    return LastFailure(label).Text();
}

} // namespace permix
