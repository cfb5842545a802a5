#pragma once

// The year at a glance: every month file of a year side by side, and the chain of
// carried balances checked month to month. A balance carried in that differs from
// the previous month's balance carried out is the mistake that silently costs an
// employee hours, so it is flagged with both values.

#include <QJsonObject>
#include <QString>

#include <QList>

#include <array>

#include "model/chour.h"
#include "model/ctempex.h"

namespace app {

struct MonthSummary {
  enum class Status { Ok, Missing, Damaged };

  int month = 0;  // 1..12
  QString file;   // the month file's path; empty when there is none
  Status status = Status::Missing;
  QString message;  // why a damaged file could not be read

  // Figures as stored in the file (what the user saw and printed); unset for a
  // missing or damaged month.
  model::CHour totOreLavoro, totAltreDiur, totTrasf, totSaldo;
  model::CHour saldoPrec, straordinario, saldoSucc;
  int toJustify = 0;  // days that still need a justification
  int findings = 0;   // of the month check (app/monthcheck.h), the days to justify among them
  std::array<int, model::GIUST_KINDS> giustDays{};
  std::array<model::CHour, model::GIUST_KINDS> giustHours{};

  // The balance carried out of the nearest earlier month that could be read
  // (December of the year before for January), and whether this month's
  // balance carried in differs from it.
  model::CHour previousSaldoSucc;
  bool chainBreak = false;
};

struct YearSummary {
  int year = 0;
  std::array<MonthSummary, 12> months;
};

// Reads "<year>_<mm>.tpx" for the twelve months from `folder` (relative names when
// the folder is empty). Each file is read once; nothing is written.
YearSummary ReadYear(const QString& folder, int year);

// Times are minutes or null, as `tempex show --json` writes them.
QJsonObject YearJson(const YearSummary& year);
// One line a month, a header first; times as "hh:mm", empty when unset.
QString YearCsv(const YearSummary& year);
// Aligned columns for a terminal; negative balances marked with "!" and chain
// breaks explained below the table.
QString YearTable(const YearSummary& year);
// The carried balance month by month as bars (negative ones red), as SVG. Every
// bar is a <rect> of class "bar positive" or "bar negative" carrying its month and
// minutes, so the file can be read back as data too.
QString YearChartSvg(const YearSummary& year);

QString StatusName(MonthSummary::Status status);

// One day of the open month as its balance bar shows it. The texts are the
// month sheet's own, so a bar's figures read as the grid's row does.
struct DayBalance {
  int day = 0;             // of the month, 1..31
  QString label;           // "LUN 05"
  QString worked;          // worked time
  QString flex;            // flexible time, "* 01:15" when typed
  QString balance;         // the day's balance
  model::CHour saldo;      // the same balance as a value; unset before the month is computed
  bool consistent = true;  // false where the grid marks the balance yellow
};

// Every day of the month in order; empty for a month without days.
QList<DayBalance> DailyBalances(const model::CTempex& month);
// Whether no day has a balance yet: a new month before its first computation.
bool NoDailyBalance(const QList<DayBalance>& days);

}  // namespace app
