#pragma once

#include <QStringList>

namespace grid {

// The month sheet that CGrid::BuildMonthLayout makes: 37 rows by 24 columns.
//
//   row 0-2    column labels, each a three-row span from column 1 on; column 0
//              holds "Data", the month (a choice among MonthChoices) and the year
//   row 3-33   the days 1-31 (day number in column 0)
//   row 34     "Totali:" span over columns 0-10, totals in 11-23
//   row 35     "Straordinario" span over 0-22, the overtime (editable) in 23
//   row 36     previous balance (2, editable), name (span 11-17, editable),
//              next balance (23)
//
// Columns: 0 date (100 px), 1-6 stamps in/out, 8-9 trip in/out, 11 work time,
// 12 other daytime, 13 flexible time, 14 lunch break, 15-16 trip deltas, 17
// daytime, 19-21 the three justifications, 23 balance; 7, 10, 18 and 22 are
// 5-pixel gaps. The strip and the columns together are 1084 pixels wide.
namespace month {

inline constexpr int kLabelRow = 0;
inline constexpr int kMonthRow = 1;
inline constexpr int kYearRow = 2;
inline constexpr int kFirstDayRow = 3;
inline constexpr int kLastDayRow = 33;
inline constexpr int kTotalsRow = 34;
inline constexpr int kOvertimeRow = 35;
inline constexpr int kBalanceRow = 36;

inline constexpr int kDateColumn = 0;
inline constexpr int kFirstStampColumn = 1;
inline constexpr int kLastStampColumn = 6;
inline constexpr int kTripInColumn = 8;
inline constexpr int kTripOutColumn = 9;
inline constexpr int kWorkColumn = 11;
inline constexpr int kOtherDaytimeColumn = 12;
inline constexpr int kFlexColumn = 13;
inline constexpr int kLunchColumn = 14;
inline constexpr int kTripDeltaColumn = 15;
inline constexpr int kTripColumn = 16;
inline constexpr int kDaytimeColumn = 17;
inline constexpr int kFirstGiustColumn = 19;
inline constexpr int kLastGiustColumn = 21;
inline constexpr int kSaldoColumn = 23;
inline constexpr int kPreviousBalanceColumn = 2;  // in kBalanceRow
inline constexpr int kNameColumn = 11;            // in kBalanceRow, span 11-17

inline constexpr int kSheetWidth = 1084;

// The twelve entries of the month cell's list, "Gennaio" ... "Dicembre", in
// calendar order, spelt as the sheet has always shown them ("Ottoble").
const QStringList& MonthChoices();

}  // namespace month
}  // namespace grid
