#pragma once

// Shared by the time and stamp readers; not part of the library's interface.

#include <QChar>
#include <QStringView>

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
inline bool IsSeparator(char16_t c) noexcept { return c == u',' || c == u'.' || c == u':' || c == u';'; }

struct HourMinute {
  std::int32_t hours;
  std::int32_t minutes;
};

// The clock part of a typed time or stamp: hour digits, one run of separators,
// minute digits, nothing after. Before the first digit, lead(c) says whether c
// may stand there (the caller's blanks, signs or lunch mark); it refuses
// everything else. No value for a text without both digit runs, or with either
// beyond 32 bits.
template <typename Lead>
std::optional<HourMinute> ScanHourMinute(QStringView text, Lead&& lead) noexcept {
  DigitString hours;
  DigitString minutes;
  bool separator = false;
  for (QChar qc : text) {
    const char16_t c = qc.unicode();
    if (IsDigit(c)) {
      (separator ? minutes : hours).Append(c);
    } else if (IsSeparator(c)) {
      if (hours.IsEmpty() || !minutes.IsEmpty()) return std::nullopt;
      separator = true;
    } else if (!hours.IsEmpty() || !lead(c)) {
      return std::nullopt;
    }
  }
  const auto h = hours.Value();
  const auto m = minutes.Value();
  if (!h || !m) return std::nullopt;
  return HourMinute{*h, *m};
}

// A minute count that fits the 32-bit form and is not the unset marker.
inline std::optional<std::int32_t> FitMinutes(std::int64_t minutes) noexcept {
  if (minutes <= INT32_MIN || minutes > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(minutes);
}

}  // namespace model::detail
