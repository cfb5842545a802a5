/*
 * Header-only helper. One inline function writes texts and colours into a CGrid's cells at the
 * rows and columns named in app::sheet. It only writes values, so the grid must already carry the
 * month layout; the tests apply it first with ApplySheetLayout. The grid tests call it before
 * taking pictures, and for the frozen-pane and accessibility checks, which read these texts and
 * colours back.
 */
#pragma once

#include "app/sheetlayout.h"
#include "desktop/sheetgrid.h"
#include "grid/cgrid.h"

#include <QString>

// A typical month on the sheet, as the month view writes it: March 2026 with
// four stamps on working days, the computed columns, a few justifications, an
// error mark and negative balances in red.
inline void FillSampleMonth(grid::CGrid& sheet) {
  using namespace app::sheet;
  // Indexed by day % 7, not by the real weekday.
  static const char* const kWeekdays[] = {"DOM", "LUN", "MAR", "MER", "GIO", "VEN", "SAB"};
  sheet.SetCellText(MONTH_ROW, COL_LABEL, QStringLiteral("Marzo"));
  sheet.SetCellText(YEAR_ROW, COL_LABEL, QStringLiteral("2026"));
  for (int day = 1; day <= 31; ++day) {
    const int row = FIRST_DAY_ROW + day - 1;
    // For example, day 2 gives index 2 and the label "MAR 02". Index 0 is painted red, and indexes
    // 0 and 6 get no stamps.
    const int weekday = day % 7;  // 1 March 2026 is a Sunday
    sheet.SetCellText(row, COL_LABEL,
                      QStringLiteral("%1 %2").arg(QLatin1String(kWeekdays[weekday])).arg(day, 2, 10, QLatin1Char('0')));
    sheet.SetCellTextColor(row, COL_LABEL, weekday == 0 ? QColor(255, 0, 0) : QColor(0, 0, 0));
    // Every day row, including skipped ones, gets white backgrounds in these four columns before
    // any skip happens.
    for (int c : {COL_ELAST, COL_PRANZO, COL_GIUST_FIRST, COL_SALDO}) {
      sheet.SetCellBackColor(row, c, QColor(255, 255, 255));
    }
    if (weekday == 0 || weekday == 6) continue;
    // Day 17 carries a justification and a zero balance instead of stamps.
    if (day == 17) {
      sheet.SetCellText(row, COL_GIUST_FIRST, QStringLiteral("F"));
      sheet.SetCellText(row, COL_SALDO, QStringLiteral("00:00"));
      continue;
    }
    const QString stamps[] = {QStringLiteral("08:02"), QStringLiteral("P 12:31"), QStringLiteral("13:05"),
                              QStringLiteral("17:14")};
    for (int i = 0; i < 4; ++i) sheet.SetCellText(row, COL_STAMP_FIRST + i, stamps[i]);
    sheet.SetCellText(row, COL_ORE_LAVORO, QStringLiteral("07:38"));
    sheet.SetCellText(row, COL_ALTRE_DIUR, QStringLiteral("00:00"));
    // Days divisible by 5 (the 5th, 10th, 15th and so on) get the value marked with a star.
    sheet.SetCellText(row, COL_ELAST, day % 5 == 0 ? QStringLiteral("* 00:15") : QStringLiteral("00:02"));
    sheet.SetCellText(row, COL_PRANZO, QStringLiteral("00:34"));
    sheet.SetCellText(row, COL_DIURNO, QStringLiteral("07:12"));
    // The 4th, 8th, 12th and so on get a negative balance, drawn in red.
    const bool negative = day % 4 == 0;
    sheet.SetCellText(row, COL_SALDO, negative ? QStringLiteral("-00:18") : QStringLiteral("00:26"));
    sheet.SetCellTextColor(row, COL_SALDO, negative ? QColor(255, 0, 0) : QColor(0, 0, 0));
    if (day == 10) {
      sheet.SetCellText(row, COL_TRIP_IN, QStringLiteral("09:00"));
      sheet.SetCellText(row, COL_TRIP_OUT, QStringLiteral("16:30"));
      sheet.SetCellText(row, COL_GIUST_FIRST, QStringLiteral("KTB"));
      sheet.SetCellText(row, COL_DELT_TRASF, QStringLiteral("01:10"));
      sheet.SetCellText(row, COL_TRASF, QStringLiteral("07:30"));
    }
    if (day == 12) {
      sheet.SetCellText(row, COL_GIUST_FIRST, QStringLiteral("PR 01:00"));
      sheet.SetCellBackColor(row, COL_GIUST_FIRST, QColor(255, 255, 0));
    }
    // The red third stamp on day 24 is the error mark that the grab test looks for.
    if (day == 24) sheet.SetCellBackColor(row, COL_STAMP_FIRST + 2, QColor(255, 0, 0));
  }
  // The totals are fixed texts, not sums of the rows above.
  for (int c : {COL_ORE_LAVORO, COL_ALTRE_DIUR, COL_DELT_TRASF, COL_TRASF, COL_DIURNO}) {
    sheet.SetCellText(TOTALS_ROW, c, QStringLiteral("152:40"));
  }
  sheet.SetCellText(TOTALS_ROW, COL_SALDO, QStringLiteral("-01:12"));
  sheet.SetCellTextColor(TOTALS_ROW, COL_SALDO, QColor(255, 0, 0));
  sheet.SetCellText(OVERTIME_ROW, COL_SALDO, QStringLiteral("00:00"));
  sheet.SetCellText(BALANCE_ROW, COL_SALDO_PREC, QStringLiteral("03:20"));
  sheet.SetCellText(BALANCE_ROW, COL_NOME, QStringLiteral("Rossi Mario"));
  sheet.SetCellText(BALANCE_ROW, COL_SALDO, QStringLiteral("02:08"));
}
