#pragma once

#include <QByteArrayView>
#include <QString>

namespace platform {

// The institute's Windows machines write text in code page 1252: Latin-1 plus
// typographic characters at 0x80-0x9F. Decoding stops at a NUL byte, as the
// conversion of captured page text always has.
QString DecodeWindows1252(QByteArrayView bytes);

// One character's code unit for a byte of code page 1252.
char16_t Windows1252ToUnicode(unsigned char byte) noexcept;

}  // namespace platform
