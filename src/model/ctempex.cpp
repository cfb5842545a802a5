/*
 * Keeps a month's days in a list with range-checked access and rebuilds the month from them.
 * Compute recomputes every day, then adds up the day totals and the per-kind justification
 * counters and derives the balance carried on. ReviewDays walks the days that need attention
 * through the one shared justification dialog by way of the host's modal run. It does not
 * recompute, so Compute must follow any change to the days before the totals are read.
 */
#include "model/ctempex.h"

#include <string>
#include <vector>

#include "model/calendar.h"
#include "model/reviewhost.h"
#include "platform/exceptions.h"

namespace model {
namespace {

// Shared by GetAt and ElementAt: the valid indices are 0 to size - 1, so index 3 in a month of 3
// days throws.
void CheckIndex(qsizetype i, qsizetype size) {
  if (i < 0 || i >= size)
    throw platform::InvalidArgumentException("day index " + std::to_string(i) + " outside a month of " +
                                             std::to_string(size) + " days");
}

}  // namespace

const CDay& CTempex::GetAt(qsizetype i) const {
  CheckIndex(i, m_days.size());
  return m_days[i];
}

CDay& CTempex::ElementAt(qsizetype i) {
  CheckIndex(i, m_days.size());
  return m_days[i];
}

qsizetype CTempex::Add(const CDay& day) {
  m_days.append(day);
  return m_days.size() - 1;
}

void CTempex::SetSize(qsizetype count) {
  if (count < 0) throw platform::InvalidArgumentException("negative day count");
  m_days.resize(count);
}

bool CTempex::Compute() {
  // Counters restart from zero and unset hours on every call, so nothing from an earlier Compute
  // is counted twice.
  m_nGiustDays.fill(0);
  m_giustHours.fill(CHour());

  bool allValid = true;
  // The day's Compute is on the left of && so that every day is recomputed even after an
  // inconsistent one; the other order would skip the rest.
  for (CDay& day : m_days) allValid = day.Compute() && allValid;

  // Totals start unset, so a column that is unset on every day stays unset instead of becoming
  // 00:00.
  m_totOreLavoro = m_totAltreDiur = m_totDeltTrasf = m_totSaldo = m_totTrasf = m_totDiurno = CHour();
  for (const CDay& day : m_days) {
    m_totOreLavoro += day.m_oreLavoro;
    m_totAltreDiur += day.m_altreDiur;
    m_totDeltTrasf += day.m_deltTrasf;
    m_totSaldo += day.m_saldo;
    m_totTrasf += day.m_trasf;
    m_totDiurno += day.m_diurno;
    for (int slot = 0; slot < GIUST_SLOTS; ++slot) {
      const std::int32_t kind = day.m_giustKind[slot];
      const auto& times = day.m_giustTime[slot];
      const CHour t0 = times[0];
      switch (kind) {
        case GIUST_FERIE:
        case GIUST_TRASFERTA_LAB:
        case GIUST_MALATTIA:
        // Whole-day kinds count one use per slot, so two slots of Ferie on one day add 2.
        case GIUST_DIVERSI: ++m_nGiustDays[kind]; break;
        case GIUST_FESTIVITA_ABOLITE: m_giustHours[kind] += t0; break;
        case GIUST_TRASFERTA:
          ++m_nGiustDays[kind];
          if (t0.IsSet()) m_giustHours[kind] += t0;
          break;
        case GIUST_PERMESSO_RECUPERO:
        case GIUST_RIPOSO_COMPENSATIVO:
        case GIUST_PERMESSO_STUDIO:
        case GIUST_PERMESSO_SINDACALE:
          // After ApplyToDay these hours stay unset only when a day with stamps had no server
          // absence; that use is then counted as a day.
          if (t0.IsSet())
            m_giustHours[kind] += t0;
          else
            ++m_nGiustDays[kind];
          break;
        case GIUST_TIMBRATURA_MANCANTE:
          // Counted once for each slot that puts back at least one time; the break stops at the
          // first set time.
          for (const CHour& t : times) {
            if (t.IsSet()) {
              ++m_nGiustDays[kind];
              break;
            }
          }
          break;
        default:  // none, holiday, or a kind no dialog writes
          break;
      }
    }
  }
  // With totSaldo 120, saldoPrec 30 and straordinario 60 this gives 90; with only straordinario 60
  // typed, it gives -60.
  m_saldoSucc = (m_totSaldo + m_saldoPrec) - m_straordinario;
  return allValid;
}

void CTempex::Clear() {
  m_days.clear();
  m_strNome.clear();
  for (CHour* h : {&m_totOreLavoro, &m_totAltreDiur, &m_totDeltTrasf, &m_totTrasf, &m_totDiurno, &m_totSaldo,
                   &m_saldoPrec, &m_straordinario, &m_saldoSucc})
    *h = CHour();
  m_nGiustDays.fill(0);
  m_giustHours.fill(CHour());
}

int CTempex::GetMonth() const noexcept {
  LocalDate date;
  if (m_days.isEmpty() || !GetLocalDate(m_days.first().m_date, date)) return 0;
  return date.month;
}

int CTempex::GetYear() const noexcept {
  LocalDate date;
  if (m_days.isEmpty() || !GetLocalDate(m_days.first().m_date, date)) return 0;
  return date.year;
}

QString CTempex::GetMonthName() const {
  if (m_days.isEmpty()) throw platform::InvalidArgumentException("a month without days has no name");
  const int month = GetMonth();
  // Checked again because GetMonth reports a date it cannot convert as 0.
  if (month < 1 || month > 12)
    throw platform::InvalidArgumentException("the first day's date cannot be converted to a month name");
  return MonthName(month);
}

bool CTempex::NeedsReview(qsizetype d) const {
  const CDay& day = GetAt(d);
  if (day.m_srvAssenze.IsSet() && !day.m_bHoliday) return true;
  if (day.m_bServerError) return true;
  if (day.m_bServerJustified) return true;
  // Two stamp pairs or more without a declared lunch suggest a missing code 30;
  // Fridays end at 12:30 and have no lunch to declare.
  return !day.m_bLunchDeclared && day.GetSize() >= 4 && GetWeekdayNumber(day) != 6;
}

bool CTempex::HasGiust(qsizetype d) const {
  const CDay& day = GetAt(d);
  for (std::int32_t kind : day.m_giustKind)
    if (kind != GIUST_NONE) return true;
  return false;
}

void CTempex::ReviewDays(IReviewHost& host) {
  // A day's review changes only that day, so the days still to come can be
  // counted before each one.
  std::vector<qsizetype> pass;
  for (qsizetype d = 0; d < m_days.size(); ++d)
    if (NeedsReview(d)) pass.push_back(d);
  for (std::size_t i = 0; i < pass.size(); ++i) {
    // pass holds indices taken before the loop; ApplyToDay changes only that day's stamps and
    // slots, never the number of days, so the indices stay valid.
    CDay& day = m_days[pass[i]];
    // The pass always fills the first slot, whichever slot the user last
    // opened by hand with the same dialog object.
    m_dlgGiust.m_nSlot = 0;
    // Zero means LoadFromDay keeps no copy and takes nothing out of the day, and OnSelchangeKind
    // may fill in its suggested defaults.
    m_dlgGiust.m_bEditSlot = 0;
    m_dlgGiust.m_nKind = GIUST_NONE;
    m_dlgGiust.m_nReviewLeft = static_cast<int>(pass.size() - i - 1);
    m_dlgGiust.LoadFromDay(day);
    // NoReviewHost answers Termina at once, so a pass run through it ends on its first day and
    // changes nothing.
    const int result = host.RunModal(m_dlgGiust);
    if (result == CGiustifDlg::RESULT_OK) {
      m_dlgGiust.ApplyToDay(day);
    } else if (result == CGiustifDlg::RESULT_TERMINA) {
      break;
    }
  }
  // The same dialog object later edits single slots, outside any pass.
  m_dlgGiust.m_nReviewLeft = -1;
}

}  // namespace model
