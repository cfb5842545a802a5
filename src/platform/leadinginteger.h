#pragma once

#include <QStringView>

#include <cstdint>

namespace platform {

// The number at the start of a text, read as the C library's strtoll reads it in
// the "C" locale: white space (blank, \t \n \v \f \r) skipped, one optional sign,
// ASCII decimal digits up to the first other character; 0 without digits. Past
// the 64-bit range the value saturates, as strtoll's does, so a caller that keeps
// a narrower range (atoi's int) tells a too-long number by the value alone.
std::int64_t LeadingInteger(QStringView text) noexcept;

}  // namespace platform
