#include "model/calendar.h"

#include <ctime>
#include <string>

#include "model/cday.h"
#include "platform/exceptions.h"

namespace model {

static_assert(sizeof(std::time_t) >= sizeof(std::int64_t), "dates are 64-bit seconds");

namespace {

// Month names written out here so that no process-wide locale has to change: a
// locale switch would also change how every number is read.
constexpr const char16_t* kMonthNames[12] = {
    u"Gennaio", u"Febbraio", u"Marzo",     u"Aprile",  u"Maggio",   u"Giugno",
    u"Luglio",  u"Agosto",   u"Settembre", u"Ottobre", u"Novembre", u"Dicembre",
};

bool BreakDownLocal(std::int64_t seconds, std::tm& out) noexcept {
  const std::time_t t = static_cast<std::time_t>(seconds);
  return localtime_r(&t, &out) != nullptr;
}

}  // namespace

int DaysInMonth(int year, int month) {
  if (year < 1900 || month < 1 || month > 12)
    throw platform::InvalidArgumentException("DaysInMonth: no such month " + std::to_string(year) + "-" +
                                             std::to_string(month));
  // From 01:00 on the 28th, whole days of 86400 s land on the next calendar day
  // even across a daylight-saving change (the clock moves by one hour at 02:00
  // or 03:00, so the landing time is 00:00, 01:00 or 02:00 of the next date).
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = 28;
  tm.tm_hour = 1;
  tm.tm_isdst = -1;
  const std::time_t start = std::mktime(&tm);
  if (start == static_cast<std::time_t>(-1))
    throw platform::InvalidArgumentException("DaysInMonth: cannot make a local time for " + std::to_string(year) + "-" +
                                             std::to_string(month));
  std::int64_t t = start;
  int n = 28;
  for (; n < 31; ++n) {
    t += 86400;
    std::tm next{};
    if (!BreakDownLocal(t, next) || next.tm_mon != month - 1) break;
  }
  return n;
}

int GetWeekdayNumber(std::int64_t dateSeconds) noexcept {
  std::tm tm{};
  if (!BreakDownLocal(dateSeconds, tm)) return 0;
  return tm.tm_wday + 1;
}

bool GetLocalDate(std::int64_t dateSeconds, LocalDate& out) noexcept {
  std::tm tm{};
  if (!BreakDownLocal(dateSeconds, tm)) return false;
  out = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
  return true;
}

int GetWeekdayNumber(const CDay& day) noexcept { return GetWeekdayNumber(day.m_date); }

QString GetWeekdayName(const CDay& day) {
  static constexpr const char* kNames[] = {"DOM", "LUN", "MAR", "MER", "GIO", "VEN", "SAB"};
  const int number = GetWeekdayNumber(day);
  if (number < 1 || number > 7) return QString();
  return QString::fromLatin1(kNames[number - 1]);
}

QString MonthName(int month) {
  if (month < 1 || month > 12) return QString();
  return QString::fromUtf16(kMonthNames[month - 1]);
}

}  // namespace model
