#pragma once

#include <string.h>

#include <cstddef>

namespace platform {

// Overwrites memory that held a secret with zeros; unlike memset, the compiler
// may not leave the write out because the memory is not read again. The C
// library's own, so that wiping a buffer never needs a crypto library loaded.
inline void WipeBytes(void* data, std::size_t size) { ::explicit_bzero(data, size); }

}  // namespace platform
