#pragma once

#include "grid/cgrid.h"
#include "grid/monthlayout.h"

#include <QString>

// A typical month on the sheet, as the month view writes it: March 2026 with
// four stamps on working days, the computed columns, a few justifications, an
// error mark and negative balances in red.
inline void FillSampleMonth(grid::CGrid& sheet) {
  using namespace grid::month;
  static const char* const kWeekdays[] = {"DOM", "LUN", "MAR", "MER", "GIO", "VEN", "SAB"};
  sheet.SetCellText(kMonthRow, kDateColumn, QStringLiteral("Marzo"));
  sheet.SetCellText(kYearRow, kDateColumn, QStringLiteral("2026"));
  for (int day = 1; day <= 31; ++day) {
    const int row = kFirstDayRow + day - 1;
    const int weekday = day % 7;  // 1 March 2026 is a Sunday
    sheet.SetCellText(row, kDateColumn,
                      QStringLiteral("%1 %2").arg(QLatin1String(kWeekdays[weekday])).arg(day, 2, 10, QLatin1Char('0')));
    sheet.SetCellTextColor(row, kDateColumn, weekday == 0 ? QColor(255, 0, 0) : QColor(0, 0, 0));
    for (int c : {kFlexColumn, kLunchColumn, kFirstGiustColumn, kSaldoColumn}) {
      sheet.SetCellBackColor(row, c, QColor(255, 255, 255));
    }
    if (weekday == 0 || weekday == 6) continue;
    if (day == 17) {
      sheet.SetCellText(row, kFirstGiustColumn, QStringLiteral("F"));
      sheet.SetCellText(row, kSaldoColumn, QStringLiteral("00:00"));
      continue;
    }
    const QString stamps[] = {QStringLiteral("08:02"), QStringLiteral("P 12:31"), QStringLiteral("13:05"),
                              QStringLiteral("17:14")};
    for (int i = 0; i < 4; ++i) sheet.SetCellText(row, kFirstStampColumn + i, stamps[i]);
    sheet.SetCellText(row, kWorkColumn, QStringLiteral("07:38"));
    sheet.SetCellText(row, kOtherDaytimeColumn, QStringLiteral("00:00"));
    sheet.SetCellText(row, kFlexColumn, day % 5 == 0 ? QStringLiteral("* 00:15") : QStringLiteral("00:02"));
    sheet.SetCellText(row, kLunchColumn, QStringLiteral("00:34"));
    sheet.SetCellText(row, kDaytimeColumn, QStringLiteral("07:12"));
    const bool negative = day % 4 == 0;
    sheet.SetCellText(row, kSaldoColumn, negative ? QStringLiteral("-00:18") : QStringLiteral("00:26"));
    sheet.SetCellTextColor(row, kSaldoColumn, negative ? QColor(255, 0, 0) : QColor(0, 0, 0));
    if (day == 10) {
      sheet.SetCellText(row, kTripInColumn, QStringLiteral("09:00"));
      sheet.SetCellText(row, kTripOutColumn, QStringLiteral("16:30"));
      sheet.SetCellText(row, kFirstGiustColumn, QStringLiteral("KTB"));
      sheet.SetCellText(row, kTripDeltaColumn, QStringLiteral("01:10"));
      sheet.SetCellText(row, kTripColumn, QStringLiteral("07:30"));
    }
    if (day == 12) {
      sheet.SetCellText(row, kFirstGiustColumn, QStringLiteral("PR 01:00"));
      sheet.SetCellBackColor(row, kFirstGiustColumn, QColor(255, 255, 0));
    }
    if (day == 24) sheet.SetCellBackColor(row, kFirstStampColumn + 2, QColor(255, 0, 0));
  }
  for (int c : {kWorkColumn, kOtherDaytimeColumn, kTripDeltaColumn, kTripColumn, kDaytimeColumn}) {
    sheet.SetCellText(kTotalsRow, c, QStringLiteral("152:40"));
  }
  sheet.SetCellText(kTotalsRow, kSaldoColumn, QStringLiteral("-01:12"));
  sheet.SetCellTextColor(kTotalsRow, kSaldoColumn, QColor(255, 0, 0));
  sheet.SetCellText(kOvertimeRow, kSaldoColumn, QStringLiteral("00:00"));
  sheet.SetCellText(kBalanceRow, kPreviousBalanceColumn, QStringLiteral("03:20"));
  sheet.SetCellText(kBalanceRow, kNameColumn, QStringLiteral("Rossi Mario"));
  sheet.SetCellText(kBalanceRow, kSaldoColumn, QStringLiteral("02:08"));
}
