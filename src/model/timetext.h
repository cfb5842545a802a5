#pragma once

// Shared by the time and stamp readers; not part of the library's interface.

#include <QChar>

#include <cstdint>
#include <optional>

namespace model::detail {

// One digit string of a typed time. The value saturates past 32 bits and is then
// rejected, so an absurdly long string gives no value instead of wrapping.
class DigitString {
 public:
  void Append(char16_t digit) noexcept {
    m_empty = false;
    if (m_value <= INT32_MAX) m_value = m_value * 10 + (digit - u'0');
  }
  bool IsEmpty() const noexcept { return m_empty; }
  std::optional<std::int32_t> Value() const noexcept {
    if (m_empty || m_value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(m_value);
  }

 private:
  std::int64_t m_value = 0;
  bool m_empty = true;
};

inline bool IsDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }
inline bool IsBlank(char16_t c) noexcept { return c == u' ' || c == u'\t'; }
inline bool IsSeparator(char16_t c) noexcept {
  return c == u',' || c == u'.' || c == u':' || c == u';';
}

// A minute count that fits the 32-bit form and is not the unset marker.
inline std::optional<std::int32_t> FitMinutes(std::int64_t minutes) noexcept {
  if (minutes <= INT32_MIN || minutes > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(minutes);
}

}  // namespace model::detail
