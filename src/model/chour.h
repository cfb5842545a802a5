#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

namespace model {

// "No value": the most negative 32-bit integer, also the stored form of an unset time.
inline constexpr std::int32_t HOUR_NONE = INT32_MIN;

// A time of day in minutes after midnight, or a signed duration in minutes, or no
// value at all. No value is not zero: the accounting skips an unset operand in a
// sum, and an expected time taken from an unset worked time leaves a deficit:
//
//   unset + 90 = 90        unset + unset = unset
//   unset - 90 = -90       90 - unset = 90        unset - unset = unset
//   510 < unset, unset < 510, unset >= unset: all false
//
// Nothing is normalised: values may be negative or beyond 1440, and a typed minute
// part may exceed 59 (12:75 is 795). Sums and differences wrap around modulo 2^32
// instead of overflowing; only a damaged month file brings values that large.
class CHour {
 public:
  constexpr CHour() noexcept = default;
  constexpr explicit CHour(std::int32_t minutes) noexcept : m_nMinutes(minutes) {}
  explicit CHour(QStringView text) noexcept { Parse(text); }

  // Reads a typed time; a null or unacceptable text leaves no value. Accepted:
  // leading blanks, tabs, "+" and "-" (any number of "-" make the value negative),
  // hour digits, one run of separators "," "." ":" ";", minute digits, nothing after.
  //   "8.30" "8,30" "8:30" "8;30" -> 510    " +7:05" -> 425    "7:5" -> 425
  //   "- 1:30" -> -90    "--1:00" -> -60    "1::30" -> 90
  //   "1-:00" "1:3:0" "12" "12:" ":30" "8:30 " "" -> no value
  // Hour or minute digits beyond 32 bits, or a result beyond 32 bits, give no value.
  // Returns IsSet().
  bool Parse(QStringView text) noexcept;

  // h >= 0: 60*h + m; h < 0: 60*h - m. A result beyond 32 bits leaves no value.
  void SetHourMinute(int h, int m) noexcept;

  // "" for no value, else "%02d:%02d" or "-%02d:%02d" of the magnitude:
  // 5 -> "00:05", -30 -> "-00:30", -90 -> "-01:30", 1500 -> "25:00", 6000 -> "100:00".
  QString Format() const;

  constexpr bool IsSet() const noexcept { return m_nMinutes != HOUR_NONE; }

  // The raw stored form, HOUR_NONE included, as the month file keeps it.
  constexpr std::int32_t GetMinutes() const noexcept { return m_nMinutes; }
  constexpr void SetMinutes(std::int32_t minutes) noexcept { m_nMinutes = minutes; }

  friend CHour operator+(CHour a, CHour b) noexcept;
  friend CHour operator-(CHour a, CHour b) noexcept;
  CHour& operator+=(CHour b) noexcept { return *this = *this + b; }
  CHour& operator-=(CHour b) noexcept { return *this = *this - b; }

  friend constexpr bool operator<(CHour a, CHour b) noexcept {
    return a.IsSet() && b.IsSet() && a.m_nMinutes < b.m_nMinutes;
  }
  friend constexpr bool operator>(CHour a, CHour b) noexcept { return b < a; }
  friend constexpr bool operator<=(CHour a, CHour b) noexcept {
    return a.IsSet() && b.IsSet() && a.m_nMinutes <= b.m_nMinutes;
  }
  friend constexpr bool operator>=(CHour a, CHour b) noexcept { return b <= a; }

  // Identity of the stored number: unset equals unset. "The same time" in the
  // accounting also needs both sides set; see SameTime.
  friend constexpr bool operator==(CHour a, CHour b) noexcept = default;

 private:
  std::int32_t m_nMinutes = HOUR_NONE;
};

// Both set and equal: two clock times that meet.
constexpr bool SameTime(CHour a, CHour b) noexcept {
  return a.IsSet() && b.IsSet() && a.GetMinutes() == b.GetMinutes();
}

}  // namespace model
