/*
 * Tests DaysInMonth for Gregorian month lengths and for its refusal of impossible input. It also
 * tests GetWeekdayNumber and GetWeekdayName, which number the week from Sunday as 1 and give
 * Italian three-letter names. For a date that cannot be broken down they give 0 and an empty name.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "model/calendar.h"
#include "model/cday.h"
#include "platform/exceptions.h"

using namespace model;

namespace {

// 2000 is a leap year while 1900 and 2100 are not, so the century rule is tested both ways.
TEST(calendar_days_in_month, gregorian_lengths) {
  const struct {
    int year, month, days;
  } cases[] = {
      {2026, 1, 31},
      {2026, 2, 28},
      {2024, 2, 29},
      {2000, 2, 29},
      {2100, 2, 28},
      {1900, 2, 28},
      {1900, 1, 31},
      {2026, 4, 30},
      {2026, 6, 30},
      {2026, 9, 30},
      {2026, 11, 30},
      {2026, 12, 31},
      // Months with a daylight-saving change in Europe/Rome (last Sundays: 29 March,
      // 25 October 2026; 28 March 2027 falls on the 28th itself).
      {2026, 3, 31},
      {2026, 10, 31},
      {2027, 3, 31},
      {2027, 10, 31},
  };
  for (const auto& c : cases) EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

TEST(calendar_days_in_month, out_of_range_raises_invalid_argument) {
  // 1899 falls below the accepted range, which begins with 1900 as the 1900 rows above show.
  const struct { int year, month; } cases[] = {{1899, 12}, {2026, 0}, {2026, 13}, {2026, -1}, {-5, 3}};
  for (const auto& c : cases)
    EXPECT_THROW(DaysInMonth(c.year, c.month), platform::InvalidArgumentException) << c.year << "-" << c.month;
}

TEST(calendar_weekday, numbers_and_names_of_a_week) {
  const char* names[] = {"DOM", "LUN", "MAR", "MER", "GIO", "VEN", "SAB"};
  for (int i = 0; i < 7; ++i) {
    // The seven consecutive dates give one full week in order, so i + 1 is the expected number.
    const CDay day(2026, 12, 13 + i);  // Sunday 13 December 2026 onwards
    EXPECT_EQ(GetWeekdayNumber(day), i + 1);
    EXPECT_EQ(GetWeekdayName(day), QString::fromLatin1(names[i]));
  }
}

TEST(calendar_weekday, date_that_cannot_be_broken_down) {
  CDay day;
  // A timestamp this large cannot be turned into a calendar date. Both functions return an empty
  // answer here instead of throwing.
  day.m_date = std::numeric_limits<std::int64_t>::max();
  EXPECT_EQ(GetWeekdayNumber(day), 0);
  EXPECT_TRUE(GetWeekdayName(day).isEmpty());
}

TEST(calendar_weekday, default_day_is_the_epoch) {
  // 1970-01-01 00:00 UTC is 01:00 on a Thursday in Rome.
  EXPECT_EQ(GetWeekdayName(CDay()), QStringLiteral("GIO"));
}

}  // namespace
