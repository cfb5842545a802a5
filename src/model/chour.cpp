/*
 * CHour keeps a signed count of minutes, and HOUR_NONE means no time. Parsing, building from hours
 * and minutes, formatting and both operators all treat that sentinel as unset. A total that
 * FitMinutes rejects leaves the hour unset. Sums and differences wrap in 32 bits instead of
 * overflowing.
 */
#include "model/chour.h"

#include <cstdlib>

#include "model/timetext.h"

namespace model {

namespace {

// Two's-complement wrap-around, defined in C++20, where a plain int32 sum would overflow.
constexpr std::int32_t Wrap(std::int64_t value) noexcept {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

}  // namespace

bool CHour::Parse(QStringView text) noexcept {
  using namespace detail;
  // This is cleared first so that any failure below returns with the hour unset.
  m_nMinutes = HOUR_NONE;
  bool negative = false;
  // The callback accepts blanks, '+' and '-', and sets negative when it is given '-'.
  const auto clock = ScanHourMinute(text, [&negative](char16_t c) {
    if (c == u'-') negative = true;
    return IsBlank(c) || c == u'+' || c == u'-';
  });
  if (!clock) return false;
  const std::int64_t total = std::int64_t{60} * clock->hours + clock->minutes;
  if (const auto fitted = FitMinutes(negative ? -total : total)) m_nMinutes = *fitted;
  return IsSet();
}

void CHour::SetHourMinute(int h, int m) noexcept {
  // For a negative h, the minutes count the same way: (-1, 30) gives -90, which Format shows as
  // -01:30.
  const std::int64_t total = h >= 0 ? std::int64_t{60} * h + m : std::int64_t{60} * h - m;
  m_nMinutes = detail::FitMinutes(total).value_or(HOUR_NONE);
}

QString CHour::Format() const {
  if (!IsSet()) return QString();
  // HOUR_NONE is excluded above, so the magnitude of any value fits.
  const int q = std::abs(m_nMinutes / 60);
  const int r = std::abs(m_nMinutes % 60);
  return QString::asprintf(m_nMinutes >= 0 ? "%02d:%02d" : "-%02d:%02d", q, r);
}

CHour operator+(CHour a, CHour b) noexcept {
  // An unset operand acts as zero, so the other operand comes back unchanged.
  if (!a.IsSet()) return b;
  if (!b.IsSet()) return a;
  return CHour(Wrap(std::int64_t{a.m_nMinutes} + b.m_nMinutes));
}

CHour operator-(CHour a, CHour b) noexcept {
  // Unset minus a set time negates it: unset minus 30 gives -30.
  if (!a.IsSet()) return b.IsSet() ? CHour(-b.m_nMinutes) : CHour();
  if (!b.IsSet()) return a;
  return CHour(Wrap(std::int64_t{a.m_nMinutes} - b.m_nMinutes));
}

}  // namespace model
