#pragma once

#include <QList>
#include <QString>

#include <array>
#include <cstdint>

#include "model/cday.h"
#include "model/chour.h"
#include "model/giustifdlg.h"
#include "pattern/match.h"
#include "platform/progress.h"

namespace model {

class IReviewHost;

inline constexpr int GIUST_KINDS = 13;

// One employee's month: day k + 1 at index k (28-31 days for a whole month; none
// in a new record), the name, the totals and the balances.
//
// The balance carried to the next month is derived, never typed:
//   m_saldoSucc = (m_totSaldo + m_saldoPrec) - m_straordinario
// with the unset rules of CHour, so a month with only overtime typed carries its
// negative. m_saldoPrec comes from the previous month's file or the grid,
// m_straordinario only from the grid or a month file. Compute rebuilds the
// totals and the per-kind counters from the days every time; nothing is cached.
class CTempex {
 public:
  // Recomputes every day, then the month; true when every day was consistent.
  bool Compute();
  // No days, empty name, the nine hour members unset, counters zeroed.
  void Clear();

  // Of the first day's local date; 0 without days or when it cannot be converted.
  int GetMonth() const noexcept;
  int GetYear() const noexcept;
  // "Gennaio" ... "Dicembre" for the first day's month. Raises
  // platform::InvalidArgumentException for a month without days or an
  // unconvertible date.
  QString GetMonthName() const;

  // Whether the day must be walked in the justification dialog; day index
  // outside the month raises platform::InvalidArgumentException.
  bool NeedsReview(qsizetype day) const;
  bool HasGiust(qsizetype day) const;

  // Shows each day that needs review in the justification dialog through the
  // host's modal run: OK applies the choice to the day, "Ignora" leaves the day
  // as it was, "Termina" (or closing the window) ends the pass at once. Does not
  // recompute; the callers do.
  void ReviewDays(IReviewHost& host);

  // The days as an array; indices outside it raise
  // platform::InvalidArgumentException.
  qsizetype GetSize() const noexcept { return m_days.size(); }
  const CDay& GetAt(qsizetype i) const;
  CDay& ElementAt(qsizetype i);
  const CDay& operator[](qsizetype i) const { return GetAt(i); }
  CDay& operator[](qsizetype i) { return ElementAt(i); }
  qsizetype Add(const CDay& day);
  void SetSize(qsizetype count);
  void RemoveAll() noexcept { m_days.clear(); }

  QList<CDay> m_days;
  CGiustifDlg m_dlgGiust;  // one dialog object, reused for every day
  QString m_strNome;       // surname first, as the server writes it
  CHour m_totOreLavoro;
  CHour m_totAltreDiur;
  CHour m_totDeltTrasf;
  CHour m_totTrasf;
  CHour m_totDiurno;
  CHour m_totSaldo;
  CHour m_saldoPrec;      // carried in from the previous month
  CHour m_straordinario;  // overtime declared for the month
  CHour m_saldoSucc;      // carried to the next month
  platform::LPPROGRESS_ROUTINE m_pfnProgress = nullptr;
  void* m_pProgressData = nullptr;
  std::array<std::int32_t, GIUST_KINDS> m_nGiustDays{};  // uses counted as days, per kind
  std::array<CHour, GIUST_KINDS> m_giustHours{};         // hours given, per kind
  CMatch m_match;                                        // reused by the page readers for each of their searches
};

}  // namespace model
