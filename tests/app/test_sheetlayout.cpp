// The month sheet described once: what each cell is for, which cells take
// typing, the printed sheet's fields and the names `tempex set` knows.

#include <gtest/gtest.h>

#include <set>

#include "app/sheetlayout.h"

namespace {

using namespace app;
using namespace app::sheet;

// An editor on a cell the month cannot take, or a typed cell without one,
// would lose what the user types.
TEST(sheet_layout, a_cell_has_an_editor_exactly_when_its_role_takes_typing) {
  const SheetLayout& layout = SheetLayout::Month();
  std::set<std::pair<int, int>> spanMembers;
  for (const SheetSpan& s : layout.Spans())
    for (int i = 1; i < s.count; ++i)
      spanMembers.insert(s.vertical ? std::pair{s.row + i, s.column} : std::pair{s.row, s.column + i});
  for (int r = 0; r < layout.Rows(); ++r) {
    for (int c = 0; c < layout.Columns(); ++c) {
      if (spanMembers.count({r, c})) continue;
      const bool editor = layout.Cell(r, c).editor != SheetEditor::None;
      EXPECT_EQ(editor, RoleTakesTyping(RoleAt(r, c).role)) << "row " << r << " column " << c;
    }
  }
}

TEST(sheet_layout, roles_of_typical_cells) {
  struct Case {
    int row, column;
    SheetRole role;
    int day, index;
  };
  const Case cases[] = {
      {MONTH_ROW, COL_LABEL, SheetRole::MonthName, -1, 0},
      {YEAR_ROW, COL_LABEL, SheetRole::Year, -1, 0},
      {FIRST_DAY_ROW + 3, COL_STAMP_FIRST + 1, SheetRole::Stamp, 3, 1},
      {LAST_DAY_ROW, COL_GIUST_FIRST + 2, SheetRole::Giust, 30, 2},
      {FIRST_DAY_ROW, COL_TRIP_OUT, SheetRole::TripOut, 0, 0},
      {FIRST_DAY_ROW, COL_DIURNO, SheetRole::Computed, 0, 0},
      {FIRST_DAY_ROW, 7, SheetRole::Fixed, -1, 0},  // a gap
      {TOTALS_ROW, COL_SALDO, SheetRole::Total, -1, 0},
      {BALANCE_ROW, COL_NOME + 4, SheetRole::Name, -1, 0},  // inside the name's span
      {BALANCE_ROW, COL_SALDO, SheetRole::NextBalance, -1, 0},
      {ROWS, 0, SheetRole::Fixed, -1, 0},  // outside
  };
  for (const Case& c : cases) {
    const SheetCellRole got = RoleAt(c.row, c.column);
    EXPECT_EQ(got.role, c.role) << c.row << "," << c.column;
    EXPECT_EQ(got.day, c.day) << c.row << "," << c.column;
    EXPECT_EQ(got.index, c.index) << c.row << "," << c.column;
  }
}

// The month list and the calendar spell October alike, so a chosen name
// always finds its month.
TEST(sheet_layout, the_month_list_finds_every_month) {
  const QStringList& names = SheetMonthChoices();
  ASSERT_EQ(names.size(), 12);
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(SheetMonthNumber(names[m - 1]), m) << names[m - 1].toStdString();
  EXPECT_EQ(SheetMonthNumber(QStringLiteral("Ottoble")), 0);
  EXPECT_EQ(SheetMonthNumber(QStringLiteral("marzo")), 0) << "case-sensitive";
}

TEST(sheet_layout, every_printed_day_column_has_a_field_and_back) {
  const SheetLayout& layout = SheetLayout::Month();
  int printed = 0;
  for (int c = 0; c < layout.Columns(); ++c) {
    if (layout.Column(c).gap || c == COL_LABEL) {
      EXPECT_FALSE(DayPrintField(c).has_value()) << c;
      continue;
    }
    ASSERT_TRUE(DayPrintField(c).has_value()) << c;
    EXPECT_EQ(SheetColumnOfField(*DayPrintField(c)), c);
    ++printed;
  }
  EXPECT_EQ(printed + 1, 20) << "the printed sheet's twenty columns, the day's label first";
  EXPECT_EQ(SheetColumnOfField(PF_NAME), -1);
}

TEST(sheet_layout, set_columns_name_cells_that_take_typing) {
  std::set<QString> seen;
  for (const SetColumn& c : SetColumns()) {
    EXPECT_TRUE(seen.insert(QString::fromLatin1(c.name)).second) << c.name;
    const int row = c.row < 0 ? FIRST_DAY_ROW : c.row;
    EXPECT_TRUE(RoleTakesTyping(RoleAt(row, c.column).role)) << c.name;
    EXPECT_EQ(SetColumnByName(QString::fromLatin1(c.name)), &c);
  }
  EXPECT_EQ(SetColumnByName(QStringLiteral("saldo")), nullptr);
}

}  // namespace
