#pragma once

#include <QString>

#include <cstdint>

namespace model {

class CDay;

// The years whose months the calendar functions take.
inline constexpr int kFirstCalendarYear = 1900;
inline constexpr int kLastCalendarYear = 9999;

// Days of a month of the Gregorian calendar (28-31), counted on the local calendar.
// year >= 1900 and month 1-12, or platform::InvalidArgumentException.
int DaysInMonth(int year, int month);

// 1 = Sunday ... 7 = Saturday from the local-time breakdown; 0 when the moment
// cannot be broken down.
int GetWeekdayNumber(std::int64_t dateSeconds) noexcept;
int GetWeekdayNumber(const CDay& day) noexcept;

// The local calendar date of a moment; false when it cannot be broken down.
struct LocalDate {
  int year = 0;
  int month = 0;  // 1-12
  int day = 0;    // 1-31
};
bool GetLocalDate(std::int64_t dateSeconds, LocalDate& out) noexcept;

// "Gennaio" ... "Dicembre" for 1-12; empty otherwise.
QString MonthName(int month);

// "DOM", "LUN", "MAR", "MER", "GIO", "VEN", "SAB"; empty for weekday number 0.
QString GetWeekdayName(const CDay& day);

}  // namespace model
