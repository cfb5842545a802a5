/*
 * Reads an optional sign and decimal digits after ASCII blanks, stopping at the first other
 * character. Gives 0 without digits and clamps instead of overflowing.
 */
#include "platform/leadinginteger.h"

#include <limits>

namespace platform {

std::int64_t LeadingInteger(QStringView text) noexcept {
  constexpr std::uint64_t kBeyond = std::uint64_t{1} << 63;  // the magnitude of INT64_MIN
  qsizetype i = 0;
  const qsizetype n = text.size();
  auto isSpace = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); };
  while (i < n && isSpace(text[i].unicode())) ++i;
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  std::uint64_t magnitude = 0;
  for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    const unsigned digit = text[i].unicode() - u'0';
    // Saturates at 2^63. "-9223372036854775808" reaches exactly kBeyond and gives INT64_MIN, while
    // the same digits unsigned give INT64_MAX.
    magnitude = magnitude > (kBeyond - digit) / 10 ? kBeyond : magnitude * 10 + digit;
  }
  if (negative) return magnitude >= kBeyond ? std::numeric_limits<std::int64_t>::min() : -std::int64_t(magnitude);
  return magnitude >= kBeyond ? std::numeric_limits<std::int64_t>::max() : std::int64_t(magnitude);
}

}  // namespace platform
