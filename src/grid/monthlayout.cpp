/*
 * Builds the month sheet of a CGrid in one pass. It resets the table to the month size, then
 * writes the labels and the gap columns. It sets up the date column's month and year cells, then
 * numbers each day row and marks each day cell as typed-into or centered for a computed value. It
 * lays out the totals, overtime and balance rows last. m_monthLayout is set and LayoutChanged is
 * called only once every cell is in place.
 */
#include "grid/monthlayout.h"
#include "grid/cgrid.h"

#include <algorithm>
#include <array>

namespace grid {
namespace month {

// Built on the first call and returned by reference after that, so every month cell shares one
// list of twelve entries in calendar order.
const QStringList& MonthChoices() {
  static const QStringList choices = {
      QStringLiteral("Gennaio"),   QStringLiteral("Febbraio"), QStringLiteral("Marzo"),    QStringLiteral("Aprile"),
      QStringLiteral("Maggio"),    QStringLiteral("Giugno"),   QStringLiteral("Luglio"),   QStringLiteral("Agosto"),
      QStringLiteral("Settembre"), QStringLiteral("Ottoble"),  QStringLiteral("Novembre"), QStringLiteral("Dicembre")};
  return choices;
}

}  // namespace month

namespace {

// The columns as they stand on the sheet.
// clang-format off
constexpr std::array<const char*, CGrid::kMonthColumns> kLabels = {
    "Data",     "Ent",      "Usc",          "Ent",           "Usc",
    "Ent",      "Usc",      "",             "Trasf.\nKTB\nEnt", "Trasf.\nKTB\nUsc",
    "",         "Temp.\nLav", "Altre\nDiur.", "Elast.",       "Pausa\nPranzo",
    "Delt.\nTrasf.\nKTB", "Trasf.\nKTB", "Diurno", "",          "Giustif.",
    "Giustif.", "Giustif.", "",             "Saldo"};
// clang-format on

// Day-row columns that show computed values: never typed into.
constexpr std::array<int, 9> kComputedColumns = {11, 12, 15, 16, 17, 19, 20, 21, 23};

constexpr int kGapWidth = 5;
constexpr int kDateWidth = 100;

}  // namespace

void CGrid::BuildMonthLayout() {
  using namespace month;
  ResetTable(kMonthRows, kMonthColumns);
  GridTable& t = m_table;

  // Column 0 is left unspanned, so its rows 1 and 2 stay free for the month choice and the year.
  for (int c = 1; c < kMonthColumns; ++c) t.SetVerticalSpan(kLabelRow, c, 3);
  for (int c = 0; c < kMonthColumns; ++c) {
    _GRIDDATA& label = t.Cell(kLabelRow, c);
    label.text = QString::fromUtf8(kLabels[c]);
    label.format = FORMAT_CENTER;
    // An empty label marks a gap column (7, 10, 18 and 22), which is fixed at 5 pixels and cannot
    // be resized.
    if (label.text.isEmpty()) {
      m_columns[c].width = kGapWidth;
      m_columns[c].sizable = 0;
    }
  }

  t.Cell(kMonthRow, kDateColumn).editor = EDITOR_CHOICE;
  t.Cell(kMonthRow, kDateColumn).choices = MonthChoices();
  t.Cell(kYearRow, kDateColumn).editor = EDITOR_EDIT;
  m_columns[kDateColumn].width = kDateWidth;
  m_columns[kDateColumn].sizable = 0;

  for (int r = kFirstDayRow; r <= kLastDayRow; ++r) {
    _GRIDDATA& day = t.Cell(r, kDateColumn);
    // Day rows start at row 3, so r - 2 numbers them from 1: row 3 shows 1 and row 33 shows 31.
    day.text = QString::number(r - 2);
    day.format = FORMAT_CENTER;
    for (int c = 1; c < kMonthColumns; ++c) {
      _GRIDDATA& cell = t.Cell(r, c);
      const bool computed = std::find(kComputedColumns.begin(), kComputedColumns.end(), c) != kComputedColumns.end();
      // Only a labelled column that is not computed takes typing. For example, column 13
      // ("Elast.") is editable, while column 11 (computed) and column 7 (gap) are only centered.
      if (kLabels[c][0] != '\0' && !computed) {
        cell.editor = EDITOR_EDIT;
      } else {
        cell.format = FORMAT_CENTER;
      }
    }
  }

  // The span of 11 covers columns 0-10, which leaves columns 11-23 free for the totals.
  t.SetHorizontalSpan(kTotalsRow, 0, 11);
  t.Cell(kTotalsRow, 0).text = QStringLiteral("Totali:   ");
  t.Cell(kTotalsRow, 0).format = FORMAT_RIGHT;

  // The span of 23 covers columns 0-22, so the overtime cell in column 23 stays separate and
  // editable.
  t.SetHorizontalSpan(kOvertimeRow, 0, 23);
  t.Cell(kOvertimeRow, 0).text = QStringLiteral("Straordinario   ");
  t.Cell(kOvertimeRow, 0).format = FORMAT_RIGHT;
  t.Cell(kOvertimeRow, kSaldoColumn).editor = EDITOR_EDIT;

  t.SetHorizontalSpan(kBalanceRow, 0, 2);
  t.Cell(kBalanceRow, 0).text = QStringLiteral("Saldo mese precedente");
  t.Cell(kBalanceRow, kPreviousBalanceColumn).editor = EDITOR_EDIT;
  t.SetHorizontalSpan(kBalanceRow, 3, 7);
  t.Cell(kBalanceRow, 3).text = QStringLiteral("Nome");
  t.SetHorizontalSpan(kBalanceRow, kNameColumn, 7);
  t.Cell(kBalanceRow, kNameColumn).editor = EDITOR_EDIT;
  t.SetHorizontalSpan(kBalanceRow, 19, 4);
  t.Cell(kBalanceRow, 19).text = QStringLiteral("Saldo mese sucessivo   ");
  t.Cell(kBalanceRow, 19).format = FORMAT_RIGHT;

  m_monthLayout = true;
  LayoutChanged();
}

}  // namespace grid
