/*
 * Checks GridTable cell access: fresh cells read blank, positions outside the table throw
 * platform::InvalidArgumentException, and span marks lead ResolveAnchor and Anchor from a covered
 * cell to its span's first cell.
 */
#include <gtest/gtest.h>

#include "grid/gridtable.h"
#include "platform/exceptions.h"

using namespace grid;

TEST(grid_table, cells_are_stored_column_by_column_and_start_blank) {
  GridTable table(3, 2);
  table.Cell(2, 0).text = QStringLiteral("a");
  table.Cell(0, 1).text = QStringLiteral("b");
  EXPECT_EQ(table.Cell(2, 0).text, "a");
  EXPECT_EQ(table.Cell(0, 1).text, "b");
  // Cell (1,1) was never written, so each of its fields must hold its default, in every one of the
  // kStateCount states.
  const _GRIDDATA& blank = table.Cell(1, 1);
  EXPECT_TRUE(blank.text.isEmpty());
  EXPECT_EQ(blank.span, SPAN_NONE);
  EXPECT_EQ(blank.editor, EDITOR_NONE);
  EXPECT_EQ(blank.format, FORMAT_LEFT);
  EXPECT_EQ(blank.selected, 0);
  for (int state = 0; state < kStateCount; ++state) {
    EXPECT_EQ(blank.backBrush[state].style(), Qt::NoBrush);
    EXPECT_FALSE(blank.textColor[state].isValid());
  }
}

TEST(grid_table, positions_outside_raise_invalid_argument) {
  GridTable table(3, 2);
  // Each pair leaves the 3-by-2 table by one step past a side, or past both at once.
  const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {3, 2}};
  for (const auto& [row, column] : outside) {
    EXPECT_THROW(table.Cell(row, column), platform::InvalidArgumentException) << row << "," << column;
    EXPECT_THROW(table.Anchor(row, column), platform::InvalidArgumentException) << row << "," << column;
  }
  // A default-built table has no cells, so even (0,0) is outside.
  GridTable empty;
  EXPECT_THROW(empty.Cell(0, 0), platform::InvalidArgumentException);
  EXPECT_THROW(table.Resize(-1, 2), platform::InvalidArgumentException);
}

TEST(grid_table, anchors_of_spans) {
  GridTable table(5, 6);
  table.SetHorizontalSpan(1, 1, 3);  // (1,1)-(1,3)
  table.SetVerticalSpan(2, 4, 3);    // (2,4)-(4,4)
  // A vertical mark right of a horizontal run continues the run: the test is
  // for any nonzero mark.
  table.Cell(1, 4).span = SPAN_VERTICAL;
  struct Case {
    int row, column, anchorRow, anchorColumn;
  };
  const Case cases[] = {
      {1, 1, 1, 1}, {1, 2, 1, 1}, {1, 3, 1, 1}, {1, 0, 1, 0}, {1, 5, 1, 5},
      {2, 4, 1, 4}, {3, 4, 1, 4}, {4, 4, 1, 4}, {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int row = c.row;
    int column = c.column;
    // ResolveAnchor rewrites its arguments in place, hence the copies; (2,4) climbs to (1,4)
    // through the mark set above.
    table.ResolveAnchor(row, column);
    EXPECT_EQ(row, c.anchorRow) << c.row << "," << c.column;
    EXPECT_EQ(column, c.anchorColumn) << c.row << "," << c.column;
  }
  // Writing through the anchor of (1,3) lands in (1,1) and leaves (1,3) itself empty.
  table.Anchor(1, 3).text = QStringLiteral("span");
  EXPECT_EQ(table.Cell(1, 1).text, "span");
  EXPECT_TRUE(table.Cell(1, 3).text.isEmpty());
}
