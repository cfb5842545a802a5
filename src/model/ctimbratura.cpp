#include "model/ctimbratura.h"

#include "model/timetext.h"

namespace model {

bool CTimbratura::ParseStamp(QStringView text, bool bExit) noexcept {
  using namespace detail;
  *this = CTimbratura();
  DigitString hours;
  DigitString minutes;
  bool separator = false;
  bool lunch = false;
  for (QChar qc : text) {
    const char16_t c = qc.unicode();
    const bool noDigitsYet = hours.IsEmpty() && minutes.IsEmpty();
    if (IsBlank(c)) {
      if (!noDigitsYet) return false;
    } else if (c == u'P' || c == u'p') {
      if (!noDigitsYet || lunch) return false;
      lunch = true;
    } else if (IsSeparator(c)) {
      if (hours.IsEmpty() || !minutes.IsEmpty()) return false;
      separator = true;
    } else if (IsDigit(c)) {
      (separator ? minutes : hours).Append(c);
    } else {
      return false;
    }
  }
  const auto h = hours.Value();
  const auto m = minutes.Value();
  if (!h || !m) return false;
  CHour time;
  time.SetHourMinute(*h, *m);
  if (!time.IsSet()) return false;
  SetTime(time);
  SetFlags(STAMP_VALID | (lunch ? STAMP_LUNCH : 0u) | (bExit ? STAMP_EXIT : 0u));
  return true;
}

}  // namespace model
