/*
 * Keeps one last-error code per thread, starting at ERROR_SUCCESS in each thread.
 */
#include "lasterror.h"

namespace platform {
namespace {
thread_local std::uint32_t t_lastError = ERROR_SUCCESS;
}

std::uint32_t GetLastError() noexcept { return t_lastError; }
void SetLastError(std::uint32_t code) noexcept { t_lastError = code; }

}  // namespace platform
