#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cstdint>

namespace platform {

// The 32-bit little-endian words of the stored blobs.
inline void AppendLe32(QByteArray& out, std::uint32_t value) {
  char bytes[4];
  qToLittleEndian(value, bytes);
  out.append(bytes, 4);
}

inline std::uint32_t ReadLe32(const char* p) { return qFromLittleEndian<std::uint32_t>(p); }

}  // namespace platform
