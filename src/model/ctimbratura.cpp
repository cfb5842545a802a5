/*
 * Reads a grid stamp: a rejected text leaves the default invalid stamp, and an accepted one sets
 * its time and its valid, lunch and exit flags.
 */
#include "model/ctimbratura.h"

#include "model/timetext.h"

namespace model {

bool CTimbratura::ParseStamp(QStringView text, bool bExit) noexcept {
  using namespace detail;
  *this = CTimbratura();
  bool lunch = false;
  const auto clock = ScanHourMinute(text, [&lunch](char16_t c) {
    if (c != u'P' && c != u'p') return IsBlank(c);
    if (lunch) return false;  // one lunch mark at most
    lunch = true;
    return true;
  });
  if (!clock) return false;
  CHour time;
  time.SetHourMinute(clock->hours, clock->minutes);
  if (!time.IsSet()) return false;
  SetTime(time);
  SetFlags(STAMP_VALID | (lunch ? STAMP_LUNCH : 0u) | (bExit ? STAMP_EXIT : 0u));
  return true;
}

}  // namespace model
