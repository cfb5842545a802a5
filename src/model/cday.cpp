#include "model/cday.h"

#include <ctime>
#include <string>
#include <vector>

#include "model/calendar.h"
#include "platform/exceptions.h"

namespace model {

namespace {

// Minutes after midnight.
constexpr CHour kWindowStart{510};  // 8:30, start of the standard window and the flexible band
constexpr CHour kFlexBandEnd{570};  // 9:30, a later arrival counts one hour at most
constexpr CHour kLunchFrom{720};    // 12:00
constexpr CHour kLunchTo{750};      // 12:30, also the end of Friday's window
constexpr CHour kMonThuEnd{1020};   // 17:00
constexpr CHour kLunchBreak{30};
constexpr CHour kLongDay{360};  // from 6 hours in the window, an undeclared lunch is charged
constexpr CHour kExpectedMonThu{480};
constexpr CHour kExpectedFriday{240};

constexpr std::uint32_t kTripStartFlags = STAMP_VALID | STAMP_TRIP;
constexpr std::uint32_t kTripEndFlags = STAMP_VALID | STAMP_TRIP | STAMP_EXIT;

[[noreturn]] void ThrowBadDate(int year, int month, int day) {
  throw platform::InvalidArgumentException("CDay: no such date " + std::to_string(year) + "-" + std::to_string(month) +
                                           "-" + std::to_string(day));
}

// Walks the stamp pairs (entry, exit). Fails without calling back on an odd count;
// stops at the first pair out of order, after the earlier pairs were handed over.
// A pair whose exit comes before its entry is out of order too: it is a typing
// slip (07:00 for 17:00), not negative work. An exit at the entry's own minute is
// an empty stretch, and a pair with an unset time is judged by the steps.
template <typename PairFn>
bool WalkPairs(const QList<CTimbratura>& stamps, PairFn&& onPair) {
  const qsizetype n = stamps.size();
  if (n % 2 != 0) return false;
  for (qsizetype i = 0; i < n; i += 2) {
    const CTimbratura& entry = stamps[i];
    const CTimbratura& exit = stamps[i + 1];
    if (entry.IsExit() || !exit.IsExit()) return false;
    if (exit.GetTime() < entry.GetTime()) return false;
    onPair(entry.GetTime(), exit.GetTime());
  }
  return true;
}

}  // namespace

CDay::CDay(int year, int month, int day) {
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31) ThrowBadDate(year, month, day);
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  // mktime rolls 31 April over into 1 May; a date that moved did not exist.
  if (t == static_cast<std::time_t>(-1) || tm.tm_year != year - 1900 || tm.tm_mon != month - 1 || tm.tm_mday != day)
    ThrowBadDate(year, month, day);
  m_date = static_cast<std::int64_t>(t);
}

const CTimbratura& CDay::GetAt(qsizetype i) const {
  if (i < 0 || i >= m_stamps.size())
    throw platform::InvalidArgumentException("CDay: stamp index " + std::to_string(i) + " out of range");
  return m_stamps[i];
}

CTimbratura& CDay::ElementAt(qsizetype i) {
  if (i < 0 || i >= m_stamps.size())
    throw platform::InvalidArgumentException("CDay: stamp index " + std::to_string(i) + " out of range");
  return m_stamps[i];
}

qsizetype CDay::Add(const CTimbratura& stamp) {
  m_stamps.append(stamp);
  return m_stamps.size() - 1;
}

void CDay::InsertAt(qsizetype i, const CTimbratura& stamp) {
  if (i < 0 || i > m_stamps.size())
    throw platform::InvalidArgumentException("CDay: stamp index " + std::to_string(i) + " out of range");
  m_stamps.insert(i, stamp);
}

void CDay::RemoveAt(qsizetype i) {
  if (i < 0 || i >= m_stamps.size())
    throw platform::InvalidArgumentException("CDay: stamp index " + std::to_string(i) + " out of range");
  m_stamps.removeAt(i);
}

void CDay::SetSize(qsizetype count) {
  if (count < 0) throw platform::InvalidArgumentException("CDay: negative stamp count " + std::to_string(count));
  m_stamps.resize(count);
}

CDay::DayType CDay::GetDayType() const noexcept {
  switch (GetWeekdayNumber(m_date)) {
    case 2:
    case 3:
    case 4:
    case 5: return DayType::MonThu;
    case 6: return DayType::Friday;
    case 1:
    case 7: return DayType::Weekend;
    default: return DayType::Unknown;
  }
}

bool CDay::Compute() {
  // Later steps read the values of earlier ones: keep the order.
  m_oreLavoro = m_altreDiur = m_pausaPranzo = m_deltTrasf = CHour();
  m_trasf = m_diurno = m_saldo = m_oreDovute = CHour();
  const DayType type = GetDayType();

  // Every step runs even after a failed one, so a day with a bad stamp still shows
  // its trip and its balance.
  bool r = ComputeOreLavoro(type);
  r = ComputeAltreDiur(type) && r;
  r = ComputeTrip() && r;
  if (!m_bElastManual) {
    m_elast = CHour();
    ComputeElast(type);
  }
  ComputeSaldo(type);
  ComputeTripCredit();
  ComputeTripExcess();
  m_bValid = r ? 1 : 0;
  return r;
}

bool CDay::ComputeOreLavoro(DayType type) {
  const qsizetype n = m_stamps.size();
  if (n % 2 != 0) return false;  // an open stamp: nothing is counted, not even lunch
  const bool hasWindow = type == DayType::MonThu || type == DayType::Friday;
  const CHour windowEnd = type == DayType::Friday ? kLunchTo : kMonThuEnd;
  const bool ok = WalkPairs(m_stamps, [&](CHour e, CHour x) {
    if (!hasWindow) return;
    CHour start;
    if (e < kWindowStart)
      start = kWindowStart;
    else if (e >= kWindowStart && e < windowEnd)
      start = e;
    CHour end;
    if (x > kWindowStart && x <= windowEnd)
      end = x;
    else if (x > windowEnd)
      end = windowEnd;
    if (start.IsSet() && end.IsSet()) m_oreLavoro += end - start;
  });

  if (m_bLunchDeclared) {
    // A declared break shorter than half an hour is charged as half an hour.
    for (qsizetype i = 0; i + 1 < n; ++i) {
      if (!m_stamps[i].IsLunch()) continue;
      const CHour d = m_stamps[i + 1].GetTime() - m_stamps[i].GetTime();
      if (d.IsSet() && d < kLunchBreak) {
        const CHour shortfall = kLunchBreak - d;
        m_pausaPranzo += shortfall;
        m_oreLavoro -= shortfall;
      }
    }
  } else if (m_oreLavoro.IsSet()) {
    // An undeclared lunch is charged on long days, except on Friday (no afternoon)
    // and when a trip's lunch already covers it.
    const bool tripLunch = IsTripDay() && m_giustTime[0][2].IsSet();
    if (type != DayType::Friday && m_oreLavoro >= kLongDay && !tripLunch) {
      m_oreLavoro -= kLunchBreak;
      m_pausaPranzo += kLunchBreak;
    }
  }
  return ok;
}

bool CDay::ComputeAltreDiur(DayType type) {
  const bool hasWindow = type == DayType::MonThu || type == DayType::Friday;
  const CHour windowEnd = type == DayType::Friday ? kLunchTo : kMonThuEnd;
  return WalkPairs(m_stamps, [&](CHour e, CHour x) {
    if (!hasWindow) return;
    const CHour start = e.IsSet() && (e < kWindowStart || e >= windowEnd) ? e : windowEnd;
    const CHour end = x.IsSet() && (x <= kWindowStart || x > windowEnd) ? x : kWindowStart;
    if (start < kWindowStart && end > windowEnd) {
      // Before and after the window in one stretch.
      m_altreDiur += kWindowStart - start;
      m_altreDiur += end - windowEnd;
    } else if (!(start > end)) {
      m_altreDiur += end - start;
    }
  });
}

bool CDay::ComputeTrip() {
  if (!IsTripDay()) return true;
  const CHour tripStart = m_giustTime[0][0];
  const CHour tripEnd = m_giustTime[0][1];
  const CHour tripLunch = m_giustTime[0][2];
  const bool ok = tripStart.IsSet() && tripEnd.IsSet();
  if (ok) m_deltTrasf = tripEnd - tripStart;
  if (tripLunch.IsSet()) {
    // The whole lunch charged to the day comes off the trip, the trip's own and
    // any short break charged from the stamps.
    m_pausaPranzo += tripLunch;
    m_deltTrasf = m_deltTrasf - m_pausaPranzo;
  }
  return ok;
}

void CDay::ComputeElast(DayType type) {
  const qsizetype n = m_stamps.size();
  const bool trip = IsTripDay();
  const CHour tripStart = m_giustTime[0][0];
  const CHour tripEnd = m_giustTime[0][1];
  const CTimbratura tripStartItem(tripStart, kTripStartFlags);
  const CTimbratura tripEndItem(tripEnd, kTripEndFlags);

  // The stamps with the trip slotted in as one more presence interval: before the
  // first pair that starts after it (later pairs are left out), or at the end.
  QList<CTimbratura> items;
  bool tripPlaced = false;
  for (qsizetype i = 0; i < n - 1; i += 2) {
    if (trip && tripStart.IsSet() && m_stamps[i].IsSet() && tripStart < m_stamps[i]) {
      items << tripStartItem << tripEndItem << m_stamps[i] << m_stamps[i + 1];
      tripPlaced = true;
      break;
    }
    items << m_stamps[i] << m_stamps[i + 1];
  }
  if (trip && n >= 2 && !tripPlaced && tripStart > m_stamps[n - 2]) items << tripStartItem << tripEndItem;

  // An exit and an entry at the same minute join two intervals into one.
  for (qsizetype i = 0; i + 1 < items.size();) {
    if (SameTime(items[i], items[i + 1]))
      items.remove(i, 2);
    else
      ++i;
  }

  // Ranges (first, second), each adding second - first, negative ones included.
  std::vector<std::pair<CHour, CHour>> ranges;
  const bool monThu = type == DayType::MonThu;
  if (monThu || type == DayType::Friday) {
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
      const CTimbratura& e = items[i];
      const CTimbratura& x = items[i + 1];
      if (i == 0) {
        if (e > kWindowStart && e < kFlexBandEnd)
          ranges.emplace_back(kWindowStart, e);
        else if (e >= kFlexBandEnd)
          ranges.emplace_back(kWindowStart, kFlexBandEnd);
      }
      if (monThu && x.IsLunch() && i + 2 < items.size()) {
        // Out before 12:00 or back after 12:30 counts; a break inside the half
        // hour gives time back (both ranges may be negative).
        ranges.emplace_back(x, kLunchFrom);
        ranges.emplace_back(kLunchTo, items[i + 2]);
        continue;
      }
      if (i > 0) {
        const CTimbratura& p = items[i - 1];
        if (monThu) {
          if (e <= kMonThuEnd && !p.IsLunch())
            ranges.emplace_back(p, e);
          else if (e > kMonThuEnd && p < kMonThuEnd)
            ranges.emplace_back(p, kMonThuEnd);
        } else {
          if (e <= kLunchTo)
            ranges.emplace_back(p, e);
          else if (e > kLunchTo && p < kLunchTo)
            ranges.emplace_back(p, kLunchTo);
        }
      }
    }
  }
  // Trip time after 17:00 makes up for absence earlier in the day.
  if (monThu && trip && tripEnd > kMonThuEnd) ranges.emplace_back(tripEnd, kMonThuEnd);

  CHour sum;
  for (const auto& [first, second] : ranges) {
    // A range with an unset end (a trip without its end time) adds nothing.
    if (first.IsSet() && second.IsSet()) sum += second - first;
  }
  m_elast = sum > CHour(0) ? sum : CHour();
}

void CDay::ComputeSaldo(DayType type) {
  if (type == DayType::MonThu)
    m_oreDovute = kExpectedMonThu;
  else if (type == DayType::Friday)
    m_oreDovute = kExpectedFriday;
  if (m_bHoliday && (type == DayType::MonThu || type == DayType::Friday)) m_oreDovute = CHour(0);

  for (int slot = 0; slot < GIUST_SLOTS; ++slot) {
    const CHour hours = m_giustTime[slot][0];
    switch (m_giustKind[slot]) {
      case GIUST_FERIE:
      case GIUST_MALATTIA: m_oreDovute = CHour(0); break;
      case GIUST_FESTIVITA_ABOLITE:
      case GIUST_PERMESSO_RECUPERO:
      case GIUST_PERMESSO_STUDIO:
      case GIUST_PERMESSO_SINDACALE:
      case GIUST_DIVERSI: m_oreDovute = m_oreDovute - hours; break;
      case GIUST_TRASFERTA:
        // Extra hours of a trip are owed to the employee: a negative expectation.
        m_oreDovute = hours.IsSet() ? CHour(0) - hours : CHour(0);
        break;
      default: break;
    }
  }
  m_saldo = (m_oreLavoro + m_altreDiur + m_deltTrasf) - m_oreDovute;
}

void CDay::ComputeTripCredit() {
  if (!m_deltTrasf.IsSet()) return;
  // The trip is credited only up to the expected time; the rest is m_diurno.
  const CHour total = m_oreLavoro + m_elast + m_deltTrasf;
  if (total > m_oreDovute)
    m_trasf = m_oreDovute - m_oreLavoro - m_elast;
  else
    m_trasf = m_deltTrasf;
}

void CDay::ComputeTripExcess() {
  if (m_deltTrasf.IsSet() && m_trasf.IsSet() && m_trasf < m_deltTrasf) m_diurno = m_deltTrasf - m_trasf;
}

qsizetype FindLunchExit(const CDay& day, LunchExitRule rule) {
  constexpr CHour kAfter{710};   // 11:50
  constexpr CHour kBefore{840};  // 14:00
  const qsizetype size = day.GetSize();
  // The last stamp begins no break under the justification's rule.
  const qsizetype candidates = rule == LunchExitRule::Justification ? size - 1 : size;
  std::vector<qsizetype> exits;
  for (qsizetype i = 0; i < candidates; ++i)
    if (day[i].IsExit()) exits.push_back(i);
  if (exits.empty()) return -1;
  const bool shortDay =
      rule == LunchExitRule::Justification ? size <= 4 : exits.size() == 1 || (exits.size() == 2 && size == 4);
  if (shortDay) return exits.front();
  for (const qsizetype i : exits)
    if (day[i].GetTime() > kAfter && day[i].GetTime() < kBefore) return i;
  return -1;
}

}  // namespace model
