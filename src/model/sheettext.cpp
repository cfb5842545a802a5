/*
 * Turns one day's stored values into the short texts of the month sheet. Each function reads only
 * the CDay it is given and returns an empty text where there is nothing to show.
 */
#include "model/sheettext.h"

#include "model/calendar.h"
#include "model/cday.h"

namespace model {

QString SheetDayLabel(const CDay& day) {
  LocalDate date;
  if (!GetLocalDate(day.m_date, date)) return QString();
  // The day number is padded to two digits, so day 5 reads "05".
  return QStringLiteral("%1 %2").arg(GetWeekdayName(day)).arg(date.day, 2, 10, QLatin1Char('0'));
}

std::array<QString, 6> SheetStampColumns(const CDay& day) {
  std::array<QString, 6> columns;
  int shift = 0;
  // shift counts the gaps opened so far: a stamp whose direction does not match its column's
  // parity moves itself and every later stamp one column right. For example, an exit at i 0 finds
  // column 0 is an entry column, so shift becomes 1 and it lands in column 1; an entry at i 1 then
  // lands in column 2.
  for (int i = 0; i < 6 && i < day.GetSize(); ++i) {
    const CTimbratura& stamp = day.GetAt(i);
    // A skipped stamp still uses up its index, so the next shown stamp keeps the column its
    // position gives it.
    if (!stamp.IsValid() || !stamp.IsSet()) continue;
    const bool exitColumn = (i + shift) % 2 == 1;
    if (stamp.IsExit() != exitColumn) ++shift;
    const int column = i + shift;
    // Shifts can push a stamp past the sixth column; that stamp and any later ones are dropped.
    if (column >= 6) break;
    columns[column] = (stamp.IsLunch() ? QStringLiteral("P ") : QString()) + stamp.Format();
  }
  return columns;
}

std::array<QString, 2> SheetTripColumns(const CDay& day) {
  if (day.m_giustKind[0] != GIUST_TRASFERTA_LAB) return {};
  return {day.m_giustTime[0][0].Format(), day.m_giustTime[0][1].Format()};
}

QString SheetFlexText(const CDay& day) {
  const QString text = day.m_elast.Format();
  return day.m_bElastManual ? QStringLiteral("* ") + text : text;
}

QString SheetLunchText(const CDay& day) {
  // The trip lunch shows only when slot 0 holds a laboratory trip and its third time is set;
  // otherwise the computed m_pausaPranzo shows.
  if (day.m_giustKind[0] == GIUST_TRASFERTA_LAB && day.m_giustTime[0][2].IsSet())
    return QStringLiteral("T ") + day.m_giustTime[0][2].Format();
  return day.m_pausaPranzo.Format();
}

QString SheetGiustText(const CDay& day, int slot) {
  // The holiday mark overrides whatever kind slot 2 holds, on any day whose weekday number is not
  // 1.
  if (slot == 2 && day.m_bHoliday && GetWeekdayNumber(day) != 1) return QStringLiteral("FE");
  const CHour t0 = day.m_giustTime[slot][0];
  // The time is formatted once up front, and the kinds that show no time ignore it.
  const QString time = t0.Format();
  switch (day.m_giustKind[slot]) {
    case GIUST_NONE: return QString();
    case GIUST_FERIE: return QStringLiteral("F");
    case GIUST_FESTIVITA_ABOLITE: return QStringLiteral("FA ") + time;
    case GIUST_TRASFERTA: return t0.IsSet() ? QStringLiteral("T +") + time : QStringLiteral("T");
    case GIUST_TRASFERTA_LAB: return QStringLiteral("KTB");
    case GIUST_MALATTIA: return QStringLiteral("M");
    case GIUST_PERMESSO_RECUPERO: return QStringLiteral("PR ") + time;
    case GIUST_RIPOSO_COMPENSATIVO: return QStringLiteral("RC ") + time;
    case GIUST_PERMESSO_STUDIO: return QStringLiteral("ST ") + time;
    case GIUST_PERMESSO_SINDACALE: return QStringLiteral("SI ") + time;
    case GIUST_DIVERSI: return QStringLiteral("DI ") + time;
    case GIUST_TIMBRATURA_MANCANTE: return QStringLiteral("TM");
    // A kind value not listed above shows "?" rather than an empty cell.
    default: return QStringLiteral("?");
  }
}

}  // namespace model
