/*
 * Builds the month-close findings from a computed copy of the month. The month's own checks come
 * first (name, balance chain against the previous month's file, overflow of the statement's two
 * lists), then each day's checks in day order. Each finding carries a day index or -1, a kind, a
 * translated sentence and the sheet cell that puts it right. PastTheList places an overflow
 * finding on the first justification slot that no longer fits, counting slots the way
 * ListedMissingStamp or ListedDiversi select them. FindingsQuestion and GoOnDespiteFindings turn
 * the number of findings into the yes/no question asked before printing or mailing.
 */
#include "app/monthcheck.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "app/monthimport.h"
#include "app/printfield.h"
#include "app/sheetlayout.h"
#include "model/cday.h"
#include "model/ctempex.h"
#include "platform/ui.h"

namespace app {
namespace {

using model::CDay;
using model::CHour;
using model::CTempex;

// Formats a set hour, else the translated word "none", so an unset balance still reads in the
// sentence.
QString HourOrNone(CHour h) { return h.IsSet() ? h.Format() : QCoreApplication::translate("app::MonthCheck", "none"); }

// Sheet row of a 0-based day index: day 0 sits on FIRST_DAY_ROW, day 4 four rows below it.
int DayRow(qsizetype day) { return sheet::FIRST_DAY_ROW + static_cast<int>(day); }

// The justification cell of the first slot past the statement's list, found as
// the statement counts them: day by day, slot by slot.
template <typename Listed>
Finding PastTheList(const CTempex& month, FindingKind kind, const QString& message, Listed listed) {
  // Falls back to the first day's first justification cell when no slot past the list is found.
  Finding f{-1, kind, message, sheet::FIRST_DAY_ROW, sheet::COL_GIUST_FIRST};
  int seen = 0;
  for (qsizetype d = 0; d < month.GetSize(); ++d)
    for (int s = 0; s < model::GIUST_SLOTS; ++s)
      if (listed(month[d], s) && seen++ == STATEMENT_LIST_ROWS) {
        f.row = DayRow(d);
        f.column = sheet::COL_GIUST_FIRST + s;
        return f;
      }
  return f;
}

// The balance-chain finding, when the previous month's file carried out
// something else than this month carries in.
void CheckChain(const CTempex& month, const QString& monthFile, std::vector<Finding>& out) {
  // No chain check without the month's own file path, nor for a month whose number is zero.
  if (monthFile.isEmpty() || month.GetMonth() == 0) return;
  // The import's own reading of the previous file: the same file, the same
  // person rule, the same balance.
  CTempex carried;
  // The import step gets this small copy holding the first day and the name, and its m_saldoPrec
  // is then read as the previous file's balance, leaving the month's own carried-in balance
  // untouched; front() needs at least one day.
  carried.m_days = {month.m_days.front()};
  carried.m_strNome = month.m_strNome;
  platform::QuietUi quiet;
  const CarriedBalance previous = CarryPreviousBalance(carried, QFileInfo(monthFile).path(), quiet);
  // Any result but Carried (per the header: previous file missing, unreadable or another person's)
  // gives no finding.
  if (previous.result != CarriedBalance::Result::Carried) return;
  if (!BalanceChainBreaks(month.m_saldoPrec, carried.m_saldoPrec)) return;
  out.push_back(
      {-1, FindingKind::BalanceChain,
       QCoreApplication::translate("app::MonthCheck",
                                   "the balance carried in (%1) differs from the balance %2 carried out (%3)")
           .arg(HourOrNone(month.m_saldoPrec), QFileInfo(previous.path).fileName(), HourOrNone(carried.m_saldoPrec)),
       sheet::BALANCE_ROW, sheet::COL_SALDO_PREC});
}

// Whether the model finds the day's stamps consistent. A trip without its
// times makes a day inconsistent too; that one is told apart, so the stamps
// are judged again without the trip.
bool StampsConsistent(const CDay& computed) {
  // m_bValid is the verdict that the month's Compute left on this day.
  if (computed.m_bValid) return true;
  // Only a laboratory trip in the first slot earns a second look; any other invalid day counts as
  // inconsistent.
  if (computed.m_giustKind[0] != model::GIUST_TRASFERTA_LAB) return false;
  CDay withoutTrip = computed;
  withoutTrip.m_giustKind[0] = model::GIUST_NONE;
  // The copy is recomputed with the trip cleared, so its result judges the stamps alone; a trip
  // missing its times is reported separately as TripUnset.
  return withoutTrip.Compute();
}

void CheckDay(const CTempex& month, qsizetype d, std::vector<Finding>& out) {
  const CDay& day = month[d];
  const int row = DayRow(d);
  const int index = static_cast<int>(d);
  // A day the review rule marks is reported only while it holds no justification.
  if (month.NeedsReview(d) && !month.HasGiust(d)) {
    QStringList why = DayServerNotes(day);
    // The review rule's last reason: two pairs or more and no lunch declared.
    if (why.isEmpty())
      why << QCoreApplication::translate("app::MonthCheck", "%1 stamps and no lunch break declared").arg(day.GetSize());
    out.push_back(
        {index, FindingKind::ToJustify,
         QCoreApplication::translate("app::MonthCheck", "no justification yet: ") + why.join(QStringLiteral(", ")), row,
         sheet::COL_GIUST_FIRST});
  }
  if (!StampsConsistent(day)) {
    // The stamps are quoted in the sentence when there are any, the word "none" otherwise.
    const QString stamps =
        day.GetSize() > 0 ? DayStampsText(day) : QCoreApplication::translate("app::MonthCheck", "none");
    out.push_back(
        {index, FindingKind::UnpairedStamps,
         QCoreApplication::translate("app::MonthCheck", "the stamps do not pair up into entries and exits: ") + stamps,
         row, sheet::COL_STAMP_FIRST});
  }
  // The trip is looked for in slot 0 only, with m_giustTime[0][0] as its start and
  // m_giustTime[0][1] as its end.
  if (day.m_giustKind[0] == model::GIUST_TRASFERTA_LAB) {
    const bool start = day.m_giustTime[0][0].IsSet();
    const bool end = day.m_giustTime[0][1].IsSet();
    if (!start || !end) {
      // Example: start set and end unset gives "its end time" and points at COL_TRIP_OUT; a
      // missing start, with or without the end, points at COL_TRIP_IN.
      const QString missing = !start && !end ? QCoreApplication::translate("app::MonthCheck", "its start and end times")
                              : !start       ? QCoreApplication::translate("app::MonthCheck", "its start time")
                                             : QCoreApplication::translate("app::MonthCheck", "its end time");
      out.push_back({index, FindingKind::TripUnset,
                     QCoreApplication::translate("app::MonthCheck", "laboratory trip without ") + missing, row,
                     start ? sheet::COL_TRIP_OUT : sheet::COL_TRIP_IN});
    }
  }
}

bool ListedMissingStamp(const CDay& day, int slot) {
  // A missing-stamp slot counts toward the statement's list only when at least one of its times is
  // set.
  if (day.m_giustKind[slot] != model::GIUST_TIMBRATURA_MANCANTE) return false;
  for (CHour t : day.m_giustTime[slot])
    if (t.IsSet()) return true;
  return false;
}

// Every Diversi slot counts, with or without times.
bool ListedDiversi(const CDay& day, int slot) { return day.m_giustKind[slot] == model::GIUST_DIVERSI; }

}  // namespace

QString FindingKindName(FindingKind kind) {
  switch (kind) {
    case FindingKind::NoName: return QStringLiteral("no-name");
    case FindingKind::BalanceChain: return QStringLiteral("balance-chain");
    case FindingKind::TooManyMissingStamps: return QStringLiteral("too-many-missing-stamps");
    case FindingKind::TooManyDiversi: return QStringLiteral("too-many-diversi");
    case FindingKind::ToJustify: return QStringLiteral("to-justify");
    case FindingKind::UnpairedStamps: return QStringLiteral("unpaired-stamps");
    case FindingKind::TripUnset: return QStringLiteral("trip-unset");
  }
  // Reached only for a value outside the enumerators; gives an empty name.
  return QString();
}

bool TooManyMissingStamps(const model::CTempex& computed) {
  // Compares the computed per-kind day counter: exactly STATEMENT_LIST_ROWS still fits, one more
  // is too many.
  return computed.m_nGiustDays[model::GIUST_TIMBRATURA_MANCANTE] > STATEMENT_LIST_ROWS;
}

bool TooManyDiversi(const model::CTempex& computed) {
  return computed.m_nGiustDays[model::GIUST_DIVERSI] > STATEMENT_LIST_ROWS;
}

std::vector<Finding> CheckMonth(const model::CTempex& month, const QString& monthFile) {
  // Only the days and what the counters need: the month's dialog and pattern
  // objects have nothing to do with the check.
  CTempex computed;
  computed.m_days = month.m_days;
  // Compute fills m_nGiustDays and each day's m_bValid, which the counters and the day checks
  // below read.
  computed.Compute();

  std::vector<Finding> out;
  if (month.m_strNome.trimmed().isEmpty())
    out.push_back(
        {-1, FindingKind::NoName,
         QCoreApplication::translate("app::MonthCheck", "the month has no name: the forms and the mail need it"),
         sheet::BALANCE_ROW, sheet::COL_NOME});
  // The chain check takes the given month, because the computed copy holds neither the name nor
  // the balance carried in.
  CheckChain(month, monthFile, out);
  if (TooManyMissingStamps(computed)) {
    // n - STATEMENT_LIST_ROWS is the overflow: with n one above the limit, the sentence says "the
    // other 1".
    const int n = computed.m_nGiustDays[model::GIUST_TIMBRATURA_MANCANTE];
    out.push_back(
        PastTheList(computed, FindingKind::TooManyMissingStamps,
                    QCoreApplication::translate("app::MonthCheck",
                                                "%1 missing-stamp justifications: the statement lists %2, the other %3 "
                                                "will not be on it")
                        .arg(n)
                        .arg(STATEMENT_LIST_ROWS)
                        .arg(n - STATEMENT_LIST_ROWS),
                    ListedMissingStamp));
  }
  if (TooManyDiversi(computed)) {
    const int n = computed.m_nGiustDays[model::GIUST_DIVERSI];
    out.push_back(
        PastTheList(computed, FindingKind::TooManyDiversi,
                    QCoreApplication::translate("app::MonthCheck",
                                                "%1 \"Diversi\" justifications: the statement gives the reason of %2, "
                                                "not of the other %3")
                        .arg(n)
                        .arg(STATEMENT_LIST_ROWS)
                        .arg(n - STATEMENT_LIST_ROWS),
                    ListedDiversi));
  }
  // Day findings follow all of the month's findings, in day order, keeping the order the header
  // states.
  for (qsizetype d = 0; d < computed.GetSize(); ++d) CheckDay(computed, d, out);
  return out;
}

QString FindingsQuestion(std::size_t count, CloseStep step) {
  // Empty means no question, and the caller goes on without asking.
  if (count == 0) return QString();
  const bool one = count == 1;
  switch (step) {
    case CloseStep::Print:
      // One finding gets its own sentence, so the singular reads right in translation.
      return one ? QCoreApplication::translate(
                       "app::MonthCheck",
                       "The month check still has 1 finding.\n\nPrint anyway? (No: look at it first.)")
                 : QCoreApplication::translate(
                       "app::MonthCheck",
                       "The month check still has %1 findings.\n\nPrint anyway? (No: look at them first.)")
                       .arg(count);
    case CloseStep::Mail:
      return one ? QCoreApplication::translate(
                       "app::MonthCheck",
                       "The month check still has 1 finding.\n\nMail the pages anyway? (No: look at it "
                       "first.)")
                 : QCoreApplication::translate(
                       "app::MonthCheck",
                       "The month check still has %1 findings.\n\nMail the pages anyway? (No: look at them "
                       "first.)")
                       .arg(count);
  }
  // Reached only for a value outside the enumerators.
  return QString();
}

bool GoOnDespiteFindings(const model::CTempex& month, const QString& monthFile, CloseStep step,
                         platform::UserInterface& ui) {
  // Runs the whole check again on each call, previous file included; only the number of findings
  // is used.
  const QString question = FindingsQuestion(CheckMonth(month, monthFile).size(), step);
  // Short-circuits: with no findings the user is never asked.
  return question.isEmpty() ||
         ui.MessageBox(question, platform::MsgIcon::Question, platform::MsgButtons::YesNo) == platform::IDYES;
}

}  // namespace app
