#pragma once

#include <QStringView>

#include <cstdint>

#include "model/chour.h"

namespace model {

// Flag bits of a stamp.
inline constexpr std::uint32_t STAMP_EXIT = 0x1;          // an exit; clear means an entry
inline constexpr std::uint32_t STAMP_LUNCH = 0x2;         // the exit begins the lunch break (clock code 30)
inline constexpr std::uint32_t STAMP_TRIP = 0x4;          // start (entry) or end (exit) of a laboratory trip;
                                                          // only in the day computation's working lists
inline constexpr std::uint32_t STAMP_VALID = 0x80000000;  // built from a valid time

// A clock stamp: its time and a flag word. Stamps in a day carry 0x80000000
// (entry), 0x80000001 (exit) or 0x80000003 (exit to lunch). The default stamp, and
// the one a rejected text gives, has no time and flags 0.
class CTimbratura : public CHour {
 public:
  constexpr CTimbratura() noexcept = default;
  constexpr CTimbratura(CHour time, std::uint32_t flags) noexcept : CHour(time), m_nFlags(flags) {}

  // Reads a stamp typed into the grid: leading blanks and tabs, at most one "P" or
  // "p" before the digits for the lunch mark, hour digits, separators "," "." ":"
  // ";", minute digits. No sign, nothing after the minutes.
  //   "P12:00" as an exit -> 720, flags 0x80000003
  //   "PP12:00", "12:00 ", "-8:00", "8" -> the invalid stamp
  // bExit says the text stands in an exit column. Returns true for a valid stamp.
  bool ParseStamp(QStringView text, bool bExit) noexcept;

  constexpr CHour GetTime() const noexcept { return *this; }
  constexpr void SetTime(CHour time) noexcept { static_cast<CHour&>(*this) = time; }

  // The raw flag word, as the month file keeps it.
  constexpr std::uint32_t GetFlags() const noexcept { return m_nFlags; }
  constexpr void SetFlags(std::uint32_t flags) noexcept { m_nFlags = flags; }

  constexpr bool IsExit() const noexcept { return (m_nFlags & STAMP_EXIT) != 0; }
  constexpr bool IsLunch() const noexcept { return (m_nFlags & STAMP_LUNCH) != 0; }
  constexpr bool IsTrip() const noexcept { return (m_nFlags & STAMP_TRIP) != 0; }
  constexpr bool IsValid() const noexcept { return (m_nFlags & STAMP_VALID) != 0; }

  // Time and flags both equal.
  friend constexpr bool operator==(const CTimbratura& a, const CTimbratura& b) noexcept = default;

 private:
  std::uint32_t m_nFlags = 0;
};

}  // namespace model
