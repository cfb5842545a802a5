#pragma once

#include <QList>
#include <QString>

#include <array>
#include <cstdint>

#include "model/chour.h"
#include "model/ctimbratura.h"

namespace model {

// Justification kinds, the positions of the justification dialog's list.
inline constexpr std::int32_t GIUST_NONE = 0;
inline constexpr std::int32_t GIUST_FERIE = 1;                 // expected time 0
inline constexpr std::int32_t GIUST_FESTIVITA_ABOLITE = 2;     // expected time less time 0
inline constexpr std::int32_t GIUST_TRASFERTA = 3;             // expected time -time 0 (extra hours)
inline constexpr std::int32_t GIUST_TRASFERTA_LAB = 4;         // laboratory trip: start, end, lunch
inline constexpr std::int32_t GIUST_MALATTIA = 5;              // expected time 0
inline constexpr std::int32_t GIUST_PERMESSO_RECUPERO = 6;     // expected time less time 0
inline constexpr std::int32_t GIUST_RIPOSO_COMPENSATIVO = 7;   // taken from the balance
inline constexpr std::int32_t GIUST_PERMESSO_STUDIO = 8;       // expected time less time 0
inline constexpr std::int32_t GIUST_PERMESSO_SINDACALE = 9;    // expected time less time 0
inline constexpr std::int32_t GIUST_DIVERSI = 10;              // expected time less time 0, m_strMotivo
inline constexpr std::int32_t GIUST_TIMBRATURA_MANCANTE = 11;  // missing entry, exit, entry, exit
inline constexpr std::int32_t GIUST_FESTIVO = 12;              // the day is a holiday

inline constexpr int GIUST_SLOTS = 3;
inline constexpr int GIUST_TIMES = 4;

// One calendar day of an employee's month.
//
// The stamps are kept in time order. On a consistent day entries stand at even
// positions and exits at odd ones, and a lunch-marked exit (STAMP_LUNCH) is followed
// by the entry that ends the break. Nothing enforces this on input: the grid and the
// page reader store what they are given, and Compute judges it. An odd count (an
// open stamp, or one stamp of a pair missing), an entry where an exit belongs or
// an exit earlier than its entry makes the day invalid (m_bValid 0); the values
// that depend on the stamps are then unset or cover only the pairs before the
// fault, and the grid marks the balance. Times themselves are not judged: 25:30
// and 8:70 are minutes like any others.
//
// A laboratory trip lives in justification slot 0 (kind GIUST_TRASFERTA_LAB, times
// start, end, lunch); the calculation never looks for one in slots 1 and 2. A trip
// without both start and end makes the day invalid too.
//
// m_date is the moment of 12:00 local time on the day, in seconds since the epoch:
// midday is never skipped or repeated by a daylight-saving change, so the local
// calendar gives the right weekday for it in either season.
//
// The nine computed values (m_oreLavoro … m_oreDovute) mean something only after
// Compute, which rebuilds them from scratch; m_elast is kept as typed while
// m_bElastManual is set. Bad data never throws: only the dated constructor and
// out-of-range stamp indices raise platform::InvalidArgumentException.
class CDay {
 public:
  CDay() = default;
  // The day at 12:00 local time. year >= 1900, month 1-12, day 1-31 and an existing
  // date, or platform::InvalidArgumentException.
  CDay(int year, int month, int day);

  // Recomputes the nine values and m_bValid; returns m_bValid != 0.
  bool Compute();

  // The stamps as an array. Indices outside the list raise
  // platform::InvalidArgumentException.
  qsizetype GetSize() const noexcept { return m_stamps.size(); }
  const CTimbratura& GetAt(qsizetype i) const;
  CTimbratura& ElementAt(qsizetype i);
  const CTimbratura& operator[](qsizetype i) const { return GetAt(i); }
  CTimbratura& operator[](qsizetype i) { return ElementAt(i); }
  void SetAt(qsizetype i, const CTimbratura& stamp) { ElementAt(i) = stamp; }
  qsizetype Add(const CTimbratura& stamp);
  void InsertAt(qsizetype i, const CTimbratura& stamp);  // 0 <= i <= GetSize()
  void RemoveAt(qsizetype i);
  void SetSize(qsizetype count);  // new stamps are default (no time, flags 0)
  void RemoveAll() noexcept { m_stamps.clear(); }

  QList<CTimbratura> m_stamps;
  QString m_strMotivo;  // reason of a GIUST_DIVERSI justification
  std::array<std::array<CHour, GIUST_TIMES>, GIUST_SLOTS> m_giustTime{};
  std::array<std::int32_t, GIUST_SLOTS> m_giustKind{};  // GIUST_*
  std::int32_t m_bServerError = 0;                      // the server marked the row inconsistent
  std::int64_t m_date = 0;                              // seconds since the epoch of 12:00 local time
  std::int32_t m_bLunchFromGiust = 0;                   // lunch mark added by a missing-stamp justification
  std::int32_t m_bHoliday = 0;
  std::int32_t m_bLunchDeclared = 0;  // a lunch break (clock code 30) is declared
  std::int32_t m_bServerJustified = 0;
  CHour m_srvElast;  // the server's three times for the day
  CHour m_srvAssenze;
  CHour m_srvPresenza;
  std::int32_t m_bElastManual = 0;  // m_elast was typed and is not recomputed
  std::int32_t m_bValid = 0;        // stamps and trip times were consistent
  CHour m_oreLavoro;                // worked inside the standard window
  CHour m_altreDiur;                // worked outside it, on weekdays
  CHour m_elast;                    // flexible time: late arrival, gaps, long lunch
  CHour m_pausaPranzo;              // lunch break charged
  CHour m_deltTrasf;                // laboratory-trip time less its lunch
  CHour m_trasf;                    // trip time credited within the expected time
  CHour m_diurno;                   // trip time beyond that credit
  CHour m_saldo;                    // the day's balance
  CHour m_oreDovute;                // expected working time

 private:
  enum class DayType { Unknown, MonThu, Friday, Weekend };

  DayType GetDayType() const noexcept;
  bool IsTripDay() const noexcept { return m_giustKind[0] == GIUST_TRASFERTA_LAB; }

  bool ComputeOreLavoro(DayType type);
  bool ComputeAltreDiur(DayType type);
  bool ComputeTrip();
  void ComputeElast(DayType type);
  void ComputeSaldo(DayType type);
  void ComputeTripCredit();
  void ComputeTripExcess();
};

// Which rule finds the exit that began a day's lunch break. They differ on
// purpose, because they answer different questions:
//  - PageLunchBox: the attendance page's lunch box declares that the day had a
//    break, and the reader trusts it. A day's only exit takes the mark even when
//    it ends the day; two exits over four stamps give it to the first; otherwise
//    the first exit strictly between 11:50 and 14:00.
//  - Justification: a code-30 justification (the break's stamps were not made)
//    looks for the exit that began the break among the day's own stamps. The
//    day's last stamp ends the day and begins no break, so it never qualifies;
//    with at most four stamps the first exit before it, otherwise the first
//    exit before it strictly between 11:50 and 14:00.
// Only exits qualify, and an exit without a time never qualifies by the window.
enum class LunchExitRule { PageLunchBox, Justification };

// The index of the day's lunch exit under rule, or -1 when no stamp qualifies.
qsizetype FindLunchExit(const CDay& day, LunchExitRule rule);

}  // namespace model
