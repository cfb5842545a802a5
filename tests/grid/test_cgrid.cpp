/*
 * Checks CGrid laid out as the month sheet. A fixture builds the grid with
 * desktop::ApplySheetLayout, shows and activates it, and spies on cellCommitted. Tests drive it
 * with real clicks and keys through QTest, then read back the current cell, the editor, commit
 * counts, pixels of grabbed pictures and the accessibility interfaces. Positions follow the layout
 * these tests assert: a 14-pixel strip, column 0 100 pixels wide, the first data columns 50, and
 * cell rectangles one pixel larger so neighbours share a border. FrozenGridTest adds the sample
 * month with frozen headings and day column in a small window.
 */
#include <gtest/gtest.h>

#include "app/sheetlayout.h"
#include "desktop/sheetgrid.h"
#include "grid/cgrid.h"
#include "grid/grideditors.h"
#include "platform/exceptions.h"
#include "samplemonth.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace grid;
using namespace app::sheet;

namespace {

class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_grid = std::make_unique<CGrid>();
    desktop::ApplySheetLayout(*m_grid, app::SheetLayout::Month());
    // Wider than the sheet's 1084 pixels, so nothing scrolls until a test shrinks the window.
    m_grid->resize(1120, 720);
    m_grid->show();
    m_grid->activateWindow();
    // Key events go to the focus widget, which needs the window to be active, so every test starts
    // from an active grid.
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_grid.get()));
    // Created last, after the layout is applied, so the counts cover only what the test itself
    // does.
    m_commits = std::make_unique<QSignalSpy>(m_grid.get(), &CGrid::cellCommitted);
  }

  CGrid& Grid() { return *m_grid; }
  QWidget* View() { return m_grid->viewport(); }
  // Level -1 is the top-level table in every call here. The centre point keeps clear of the shared
  // border pixels.
  QPoint CenterOf(int row, int column) { return m_grid->GetCellRect(-1, row, column).center(); }
  void Click(int row, int column) { QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, CenterOf(row, column)); }
  std::pair<int, int> Current() const { return {m_grid->CurrentRow(), m_grid->CurrentColumn()}; }
  QColor PixelAt(const QImage& image, const QPoint& point) const {
    // Grabs hold device pixels. Scaling the logical point by the picture's ratio reads the same
    // spot on any screen.
    return image.pixelColor(point * image.devicePixelRatio());
  }
  QImage Grab() { return View()->grab().toImage(); }
  // Keys go where the user's keys go: to the widget with the focus.
  void Type(const QString& text) {
    // One key at a time, each sent to the current focus widget. The first key opens the editor and
    // moves the focus into it, so the following keys must follow the focus.
    for (const QChar ch : text) QTest::keyClicks(QApplication::focusWidget(), QString(ch));
  }

  std::unique_ptr<CGrid> m_grid;
  std::unique_ptr<QSignalSpy> m_commits;
};

}  // namespace

TEST_F(GridTest, month_sheet_widths_and_rows) {
  EXPECT_EQ(Grid().RowCount(), 37);
  EXPECT_EQ(Grid().ColumnCount(), 24);
  // The sheet's width as the grid measures it must match the width the layout reports.
  EXPECT_EQ(Grid().SheetWidth(), 1084);
  EXPECT_EQ(app::SheetLayout::Month().WidthPx(), 1084);
  // The last column's rectangle ends at pixel 1084, the border pixel it shares with nothing.
  EXPECT_EQ(Grid().GetCellRect(-1, 5, 23).right(), 1084);  // the last border pixel
  EXPECT_EQ(Grid().ColumnWidth(0), 100);
  // The gap columns between groups are 5 pixels wide.
  for (int c : {7, 10, 18, 22}) EXPECT_EQ(Grid().ColumnWidth(c), 5) << c;
  // Days 29-31 exist whatever the month: the month view decides what they show.
  for (int row = 31; row <= 33; ++row) {
    // Day rows begin at row 3, so rows 31 to 33 are days 29 to 31, and each keeps its label and an
    // editor.
    EXPECT_EQ(Grid().GetCellText(row, 0), QString::number(row - 2));
    EXPECT_EQ(Grid().GetCellEditor(-1, row, 1), EDITOR_EDIT);
  }
  EXPECT_EQ(Grid().GetCellChoices(-1, MONTH_ROW, 0), app::SheetMonthChoices());
  EXPECT_EQ(app::SheetMonthChoices().at(9), "Ottobre") << "the calendar's name, which the document looks up";
  EXPECT_EQ(Grid().GetCellEditor(-1, MONTH_ROW, 0), EDITOR_CHOICE);
  EXPECT_EQ(Grid().GetCellEditor(-1, YEAR_ROW, 0), EDITOR_EDIT);
  // A heading may hold several lines separated by newlines.
  EXPECT_EQ(Grid().GetCellText(0, 8), "Trasf.\nKTB\nEnt");
}

TEST_F(GridTest, editors_of_a_day_row) {
  // The columns a user types into in a day row. Every other column there has no editor and is
  // centred.
  const int editable[] = {1, 2, 3, 4, 5, 6, 8, 9, 13, 14};
  for (int c = 0; c < 24; ++c) {
    const bool expected = std::find(std::begin(editable), std::end(editable), c) != std::end(editable);
    EXPECT_EQ(Grid().GetCellEditor(-1, 10, c), expected ? EDITOR_EDIT : EDITOR_NONE) << c;
    EXPECT_EQ(Grid().GetCellFormat(-1, 10, c), expected ? FORMAT_LEFT : FORMAT_CENTER) << c;
  }
  EXPECT_EQ(Grid().GetCellEditor(-1, OVERTIME_ROW, 23), EDITOR_EDIT);
  EXPECT_EQ(Grid().GetCellEditor(-1, BALANCE_ROW, 2), EDITOR_EDIT);
  EXPECT_EQ(Grid().GetCellEditor(-1, BALANCE_ROW, 14), EDITOR_EDIT);  // the name span
  EXPECT_EQ(Grid().GetCellEditor(-1, BALANCE_ROW, 23), EDITOR_NONE);
  EXPECT_EQ(Grid().GetCellEditor(-1, TOTALS_ROW, 11), EDITOR_NONE);
}

TEST_F(GridTest, every_span_member_shows_the_whole_span) {
  // A span from (row, firstColumn) to (lastRow, lastColumn), and the text every member must
  // report.
  struct Span {
    int row, firstColumn, lastColumn, lastRow;
    const char* text;
  };
  const Span spans[] = {
      {0, 5, 5, 2, "Ent"},
      {0, 15, 15, 2, "Delt.\nTrasf.\nKTB"},
      {TOTALS_ROW, 0, 10, TOTALS_ROW, "Totali:   "},
      {OVERTIME_ROW, 0, 22, OVERTIME_ROW, "Straordinario   "},
      {BALANCE_ROW, 0, 1, BALANCE_ROW, "Saldo mese precedente"},
      {BALANCE_ROW, 3, 9, BALANCE_ROW, "Nome"},
      {BALANCE_ROW, 19, 22, BALANCE_ROW, "Saldo mese sucessivo   "},
  };
  for (const Span& span : spans) {
    // The expected rectangle joins the first member's rectangle and the last member's.
    const QRect whole = Grid()
                            .GetCellRect(-1, span.row, span.firstColumn)
                            .united(Grid().GetCellRect(-1, span.lastRow, span.lastColumn));
    for (int r = span.row; r <= span.lastRow; ++r) {
      for (int c = span.firstColumn; c <= span.lastColumn; ++c) {
        EXPECT_EQ(Grid().GetCellRect(-1, r, c), whole) << r << "," << c;
        EXPECT_EQ(Grid().GetCellText(r, c), span.text) << r << "," << c;
      }
    }
  }
  // Writing through a member changes the anchor.
  Grid().SetCellText(BALANCE_ROW, 15, QStringLiteral("Rossi"));
  // Text written through a member lands in the anchor, column 11 of the name span, while the
  // member's own cell stays empty.
  EXPECT_EQ(Grid().Table().Cell(BALANCE_ROW, 11).text, "Rossi");
  EXPECT_TRUE(Grid().Table().Cell(BALANCE_ROW, 15).text.isEmpty());
}

TEST_F(GridTest, cell_rectangles_overlap_by_one_border_pixel) {
  const int h = Grid().RowHeight();
  ASSERT_GT(h, 0);
  const QRect a = Grid().GetCellRect(-1, 5, 1);
  const QRect b = Grid().GetCellRect(-1, 5, 2);
  const QRect below = Grid().GetCellRect(-1, 6, 1);
  // Column 1 starts after the strip and column 0. Its width of 51 is its 50 pixels plus the border
  // pixel it shares with column 2.
  EXPECT_EQ(a.left(), 14 + 100);
  EXPECT_EQ(a.width(), 51);
  EXPECT_EQ(a.height(), h + 1);
  // Each neighbour starts on the previous cell's last pixel, so every border is drawn once.
  EXPECT_EQ(b.left(), a.right());
  EXPECT_EQ(below.top(), a.bottom());
  // Column -1 is the strip: 14 pixels wide, starting at the row's top.
  EXPECT_EQ(Grid().GetCellRect(-1, 5, -1), QRect(0, 5 * h, 14, h + 1));
}

TEST_F(GridTest, row_height_is_measured_before_the_first_paint) {
  CGrid hidden;
  desktop::ApplySheetLayout(hidden, app::SheetLayout::Month());
  // RowHeight comes from the font's metrics and the margins alone, so it is known on a grid that
  // was never shown or painted.
  EXPECT_EQ(hidden.RowHeight(), QFontMetrics(hidden.GridFont()).height() + 2 * hidden.Margin());
  EXPECT_EQ(hidden.GridFont().family(), "MS Sans Serif");
  EXPECT_EQ(hidden.GridFont().pointSize(), 8);
  // x 119 lies 5 pixels into column 1, and y lies 2 pixels into row 4.
  const CGrid::Hit hit = hidden.HitTest(QPoint(14 + 100 + 5, 4 * hidden.RowHeight() + 2));
  EXPECT_TRUE(hit.onCell);
  EXPECT_EQ(hit.row, 4);
  EXPECT_EQ(hit.column, 1);
}

TEST_F(GridTest, accessors_outside_the_table_raise_invalid_argument) {
  // Every index out of range throws InvalidArgumentException instead of being clamped: row 37 and
  // column 24 are one past the end, -1 is no row, level 3 has no nested table, and brush state 3
  // is past the states used here.
  EXPECT_THROW(Grid().GetCellText(37, 0), platform::InvalidArgumentException);
  EXPECT_THROW(Grid().SetCellText(0, 24, QString()), platform::InvalidArgumentException);
  EXPECT_THROW(Grid().GetCellRect(-1, -1, 0), platform::InvalidArgumentException);
  EXPECT_THROW(Grid().GetCellText(3, 0, 0), platform::InvalidArgumentException);  // no nested table
  EXPECT_THROW(Grid().GetCellBrush(-1, 0, 0, 3), platform::InvalidArgumentException);
  EXPECT_THROW(Grid().ColumnWidth(24), platform::InvalidArgumentException);
}

TEST_F(GridTest, hit_tests_snap_to_anchors_and_follow_scrolling) {
  const int h = Grid().RowHeight();
  struct Case {
    QPoint point;
    bool onCell;
    int row, column;
  };
  // x 324 is 10 pixels into column 5, and a y in row 2 snaps to the label span's anchor on row 0.
  // x 374 falls in column 6, inside the span of columns 3 to 9, so its anchor column 3 is
  // reported. x 1100 is past 1084: not on a cell, and the column is one past the last.
  const Case cases[] = {
      {QPoint(5, 3), true, 0, -1},                                                  // the strip
      {QPoint(14 + 100 + 50 * 4 + 10, 2 * h + 3), true, 0, 5},                      // row 2 of a label span
      {QPoint(14 + 100 + 50 * 5 + 10, BALANCE_ROW * h + 3), true, BALANCE_ROW, 3},  // "Nome"
      {QPoint(1100, 3 * h + 3), false, 3, 24},                                      // past the last column
  };
  for (const Case& c : cases) {
    const CGrid::Hit hit = Grid().HitTest(c.point);
    EXPECT_EQ(hit.onCell, c.onCell) << c.point.x() << "," << c.point.y();
    EXPECT_EQ(hit.row, c.row) << c.point.x() << "," << c.point.y();
    EXPECT_EQ(hit.column, c.column) << c.point.x() << "," << c.point.y();
  }
  // A smaller window, so both scroll bars get a range.
  Grid().resize(600, 300);
  QApplication::processEvents();
  Grid().verticalScrollBar()->setValue(1);
  Grid().horizontalScrollBar()->setValue(10);
  // The vertical value counts rows and the horizontal one counts pixels. With one row and 10
  // pixels scrolled, viewport x 106 is sheet x 116 (column 1), and viewport row 3 shows row 4.
  const CGrid::Hit hit = Grid().HitTest(QPoint(14 + 100 - 10 + 2, 3 * h + 3));
  EXPECT_EQ(hit.row, 4);
  EXPECT_EQ(hit.column, 1);
}

TEST_F(GridTest, scrolling_moves_rectangles_by_a_row_and_ten_pixels) {
  Grid().resize(600, 300);
  QApplication::processEvents();
  const QRect before = Grid().GetCellRect(-1, 10, 4);
  // The scroll bars' arrow buttons.
  Grid().verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  Grid().horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(Grid().verticalScrollBar()->value(), 1);
  EXPECT_EQ(Grid().horizontalScrollBar()->value(), 10);
  // An arrow step scrolls one row down and ten pixels sideways, so every rectangle moves by (-10,
  // -RowHeight).
  EXPECT_EQ(Grid().GetCellRect(-1, 10, 4), before.translated(-10, -Grid().RowHeight()));
  // Ranges: the last page of rows, the sheet's width with its last border pixel.
  const int page = Grid().viewport()->height() / Grid().RowHeight();
  EXPECT_EQ(Grid().verticalScrollBar()->maximum(), 37 - page);
  // The +1 keeps the last border pixel reachable. For example, a viewport 580 pixels wide gives a
  // maximum of 505.
  EXPECT_EQ(Grid().horizontalScrollBar()->maximum(),
            app::SheetLayout::Month().WidthPx() + 1 - Grid().viewport()->width());
}

TEST_F(GridTest, arrow_keys_across_spans_and_edges) {
  struct Case {
    const char* name;
    int row, column;
    Qt::Key key;
    int toRow, toColumn;
  };
  // Left, Right and Enter skip the gap columns 7, 10, 18 and 22, while Up and Down stay in a gap
  // column. A span is left in one step. Up from row 2 of the label span ends on its row 0.
  // Entering a span stops on the first member met, not on its anchor. At the sheet's edges the
  // cursor stays put.
  const Case cases[] = {
      {"right into the last gap column", 10, 22, Qt::Key_Right, 10, 23},
      {"right at the last column stays", 10, 23, Qt::Key_Right, 10, 23},
      {"left at column 0 stays", 10, 0, Qt::Key_Left, 10, 0},
      {"up from the first day lands in the label span", 3, 5, Qt::Key_Up, 2, 5},
      {"up inside the label span skips to its top", 2, 5, Qt::Key_Up, 0, 5},
      {"down from a label span row 0", 0, 5, Qt::Key_Down, 3, 5},
      {"down from a label span row 1", 1, 5, Qt::Key_Down, 3, 5},
      {"right inside the Nome span jumps past it and the gap", BALANCE_ROW, 3, Qt::Key_Right, BALANCE_ROW, 11},
      {"left into a span lands on its first member met", BALANCE_ROW, 10, Qt::Key_Left, BALANCE_ROW, 9},
      {"down at the last row stays", BALANCE_ROW, 23, Qt::Key_Down, BALANCE_ROW, 23},
      {"up at row 0 stays", 0, 0, Qt::Key_Up, 0, 0},
      {"enter moves right", 10, 4, Qt::Key_Return, 10, 5},
      {"right over the gap after the stamps", 10, 6, Qt::Key_Right, 10, 8},
      {"left over the gap before the trip", 10, 8, Qt::Key_Left, 10, 6},
      {"right over the gap after the trip", 10, 9, Qt::Key_Right, 10, 11},
      {"right over the gap before the justifications", 10, 17, Qt::Key_Right, 10, 19},
      {"right over the gap before the balance", 10, 21, Qt::Key_Right, 10, 23},
      {"left over the gap before the balance", 10, 23, Qt::Key_Left, 10, 21},
      {"right from a heading over a gap heading", 0, 6, Qt::Key_Right, 0, 8},
      {"enter after the stamps skips the gap", 10, 6, Qt::Key_Enter, 10, 8},
      {"up and down stay in a gap column", 10, 7, Qt::Key_Down, 11, 7},
  };
  for (const Case& c : cases) {
    Grid().SetCurrentCell(-1, c.row, c.column);
    Grid().setFocus();
    QTest::keyClick(&Grid(), c.key);
    EXPECT_EQ(Current(), std::make_pair(c.toRow, c.toColumn)) << c.name;
    EXPECT_TRUE(Grid().IsCellSelected(-1, c.toRow, c.toColumn)) << c.name;
    // Enter only moves the cursor here; it opens no editor.
    EXPECT_FALSE(Grid().IsEditing()) << c.name;
  }
  // The label span is highlighted through its anchor, and only once.
  Grid().SetCurrentCell(-1, 3, 5);
  QTest::keyClick(&Grid(), Qt::Key_Up);
  // The selection mark sits on the anchor at (0, 5), even though the cursor stands on row 2.
  EXPECT_TRUE(Grid().Table().Cell(0, 5).selected);
  EXPECT_FALSE(Grid().Table().Cell(3, 5).selected);
}

TEST_F(GridTest, page_and_home_end_keys_move_like_a_spreadsheet) {
  Grid().resize(600, 300);
  QApplication::processEvents();
  // The number of whole rows that fit; PageDown moves the cursor by that count.
  const int page = Grid().viewport()->height() / Grid().RowHeight();
  Grid().SetCurrentCell(-1, 4, 4);
  Grid().setFocus();
  QTest::keyClick(&Grid(), Qt::Key_PageDown);
  EXPECT_EQ(Current(), std::make_pair(4 + page, 4));
  QTest::keyClick(&Grid(), Qt::Key_End);
  EXPECT_EQ(Current(), std::make_pair(4 + page, 23));
  QTest::keyClick(&Grid(), Qt::Key_End, Qt::ControlModifier);
  // Ctrl+End goes to the last row and the last column.
  EXPECT_EQ(Current(), std::make_pair(36, 23));
  // The current cell is scrolled into view.
  EXPECT_TRUE(Grid().viewport()->rect().contains(Grid().GetCellRect(-1, 36, 23).topLeft()));
  QTest::keyClick(&Grid(), Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(Current(), std::make_pair(0, 0));
  // Ctrl+Home also scrolls the sheet back to the top.
  EXPECT_EQ(Grid().verticalScrollBar()->value(), 0);
}

TEST_F(GridTest, typing_opens_the_editor_and_enter_commits_and_moves_right) {
  Grid().SetCellText(6, 1, QStringLiteral("08:00"));
  Click(6, 1);
  Type(QStringLiteral("9.15"));
  ASSERT_TRUE(Grid().IsEditing());
  EXPECT_EQ(Grid().Editor()->text(), "9.15");  // the first key replaced the old text
  EXPECT_EQ(m_commits->count(), 0);
  // Return in the editor commits exactly once, reporting the row and the column.
  QTest::keyClick(Grid().Editor(), Qt::Key_Return);
  EXPECT_FALSE(Grid().IsEditing());
  EXPECT_EQ(Grid().GetCellText(6, 1), "9.15");
  ASSERT_EQ(m_commits->count(), 1);
  EXPECT_EQ(m_commits->at(0).at(0).toInt(), 6);
  EXPECT_EQ(m_commits->at(0).at(1).toInt(), 1);
  // After the commit the cursor moves right, the selection follows it, and the focus returns to
  // the grid.
  EXPECT_EQ(Current(), std::make_pair(6, 2));
  EXPECT_TRUE(Grid().IsCellSelected(-1, 6, 2));
  EXPECT_FALSE(Grid().IsCellSelected(-1, 6, 1));
  EXPECT_TRUE(Grid().hasFocus());
}

TEST_F(GridTest, escape_restores_the_text_without_a_commit) {
  Grid().SetCellText(6, 1, QStringLiteral("08:00"));
  Click(6, 1);
  Type(QStringLiteral("17"));
  QTest::keyClick(Grid().Editor(), Qt::Key_Escape);
  EXPECT_FALSE(Grid().IsEditing());
  // Escape puts the old text back, with no commit and no move.
  EXPECT_EQ(Grid().GetCellText(6, 1), "08:00");
  EXPECT_EQ(m_commits->count(), 0);
  EXPECT_EQ(Current(), std::make_pair(6, 1));
}

TEST_F(GridTest, an_unchanged_edit_and_a_click_elsewhere) {
  Grid().SetCellText(6, 1, QStringLiteral("08:00"));
  QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, CenterOf(6, 1));
  ASSERT_TRUE(Grid().IsEditing());
  // A double-click opens the editor with its whole text selected.
  EXPECT_EQ(Grid().Editor()->selectedText(), "08:00");
  Click(8, 4);  // hides the editor: same text, no commit
  EXPECT_FALSE(Grid().IsEditing());
  EXPECT_EQ(m_commits->count(), 0);
  Grid().SetCurrentCell(-1, 6, 2);
  QTest::keyClick(&Grid(), Qt::Key_Delete);  // empties through the editor
  ASSERT_TRUE(Grid().IsEditing());
  EXPECT_TRUE(Grid().Editor()->text().isEmpty());
  Click(8, 4);
  EXPECT_EQ(m_commits->count(), 0);  // the cell was empty already
  Grid().SetCurrentCell(-1, 6, 1);
  QTest::keyClick(&Grid(), Qt::Key_Delete);
  QTest::keyClick(&Grid(), Qt::Key_Down);  // the editor has the focus: nothing moves
  QTest::keyClick(Grid().Editor(), Qt::Key_Return);
  EXPECT_TRUE(Grid().GetCellText(6, 1).isEmpty());
  // Return commits the emptied cell, the only change in this test.
  EXPECT_EQ(m_commits->count(), 1);
}

TEST_F(GridTest, typing_on_a_cell_without_an_editor_does_nothing) {
  // Column 11 is computed and has no editor, so typed keys are dropped.
  Grid().SetCellText(10, 11, QStringLiteral("07:12"));
  Click(10, 11);
  Type(QStringLiteral("5"));
  EXPECT_FALSE(Grid().IsEditing());
  EXPECT_EQ(Grid().GetCellText(10, 11), "07:12");
}

TEST_F(GridTest, month_list_picks_marzo_with_one_commit) {
  Grid().SetCellText(MONTH_ROW, 0, QStringLiteral("gennaio"));
  Click(MONTH_ROW, 0);
  QTest::keyClick(&Grid(), Qt::Key_F2);  // the edit key opens the editor
  ASSERT_TRUE(Grid().IsEditing());
  // F2 opens the editor but leaves the list closed.
  EXPECT_FALSE(Grid().Editor()->List()->isVisible());
  Type(QStringLiteral("x"));
  ASSERT_TRUE(Grid().IsEditing());
  CGridEdit* edit = Grid().Editor();
  // A choice cell's editor is read-only, so its text changes only through the list.
  EXPECT_TRUE(edit->isReadOnly());
  EXPECT_EQ(edit->text(), "gennaio");  // typing cannot change a choice cell
  ASSERT_TRUE(edit->Button()->isVisible());
  // The editor ends where the button begins, so the two sit side by side.
  EXPECT_LE(edit->geometry().right(), edit->Button()->geometry().left());

  QWidget* button = edit->Button();
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
  CGridList* list = edit->List();
  ASSERT_TRUE(list->isVisible());
  EXPECT_EQ(list->count(), 12);
  // All twelve in view: nothing to scroll.
  EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
  // The last of the twelve entries lies fully inside the list.
  EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(list->item(11))));
  ASSERT_NE(list->currentItem(), nullptr);
  EXPECT_EQ(list->currentItem()->text(), "Gennaio");  // any case preselects
  // The list opens right under the cell, one pixel below its rectangle.
  EXPECT_EQ(list->geometry().top(), Grid().GetCellRect(-1, MONTH_ROW, 0).bottom() + 1);

  QListWidgetItem* marzo = list->item(2);
  // One click both chooses the entry and commits it.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(marzo).center());
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(edit->text(), "Marzo");
  EXPECT_EQ(Grid().GetCellText(MONTH_ROW, 0), "Marzo");
  EXPECT_EQ(m_commits->count(), 1);
  Click(10, 10);  // closing the editor: the text is the cell's already
  EXPECT_EQ(m_commits->count(), 1);
  // The commit reports the month's row.
  EXPECT_EQ(m_commits->at(0).at(0).toInt(), MONTH_ROW);
}

TEST_F(GridTest, button_twice_closes_the_list_without_a_change) {
  Grid().SetCellText(MONTH_ROW, 0, QStringLiteral("Aprile"));
  QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, CenterOf(MONTH_ROW, 0));
  CGridEdit* edit = Grid().Editor();
  QWidget* button = edit->Button();
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
  ASSERT_TRUE(edit->List()->isVisible());
  // A second click on the button closes the list without a commit, since the selection did not
  // change.
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
  EXPECT_FALSE(edit->List()->isVisible());
  EXPECT_EQ(m_commits->count(), 0);
  // Moving the selection with the keys before closing takes the new entry.
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
  QTest::keyClick(edit->List(), Qt::Key_Down);
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
  // Down moved the selection from Aprile to Maggio, and closing with the button takes and commits
  // it.
  EXPECT_EQ(Grid().GetCellText(MONTH_ROW, 0), "Maggio");
  EXPECT_EQ(m_commits->count(), 1);
}

TEST_F(GridTest, list_opens_above_the_cell_near_the_bottom) {
  // A small table of 30 rows and 3 columns gives control over the room left below a cell.
  Grid().ResetTable(30, 3);
  Grid().SetCellEditor(-1, 0, 1, EDITOR_CHOICE, app::SheetMonthChoices());
  Grid().SetCellEditor(-1, 20, 1, EDITOR_CHOICE, app::SheetMonthChoices());
  // A window 25 rows tall: row 0 has room below it, and row 20 lies near the bottom.
  Grid().resize(400, 25 * Grid().RowHeight());
  QApplication::processEvents();
  struct Case {
    int row;
    bool above;
  };
  for (const Case c : {Case{0, false}, Case{20, true}}) {
    const QRect cell = Grid().GetCellRect(-1, c.row, 1);
    QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QWidget* button = Grid().Editor()->Button();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    const QRect list = Grid().Editor()->List()->geometry();
    if (c.above) {
      // The list opens above instead, its bottom edge touching the cell's top.
      EXPECT_EQ(list.bottom() + 1, cell.top()) << c.row;
    } else {
      EXPECT_EQ(list.top(), cell.bottom() + 1) << c.row;
    }
    // Either way, the list has the cell's left edge and width.
    EXPECT_EQ(list.left(), cell.left());
    EXPECT_EQ(list.width(), cell.width());
    // A click on another cell closes the editor before the next case.
    Click(c.row, 0);
  }
}

TEST_F(GridTest, a_short_choice_list_shrinks_to_its_entries) {
  Grid().SetCellEditor(-1, 10, 1, EDITOR_CHOICE, {QStringLiteral("A"), QStringLiteral("B")});
  QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, CenterOf(10, 1));
  QWidget* button = Grid().Editor()->Button();
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
  CGridList* list = Grid().Editor()->List();
  // The list's height fits exactly its two entries plus the frame at the top and bottom.
  EXPECT_EQ(list->height(), 2 * list->sizeHintForRow(0) + 2 * list->frameWidth());
  EXPECT_TRUE(list->selectedItems().isEmpty());  // an empty cell matches no entry
  // Return with no entry selected commits nothing.
  QTest::keyClick(list, Qt::Key_Return);
  EXPECT_EQ(m_commits->count(), 0);
}

TEST_F(GridTest, clipboard_on_one_cell) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  Grid().SetCellText(10, 11, QStringLiteral("07:38"));
  Grid().SetCellText(10, 1, QStringLiteral("08:02"));

  clipboard->setText(QStringLiteral("untouched"));
  Click(10, 11);  // computed: never copied, never cut
  // Copy and cut on a cell without an editor leave both the clipboard and the cell unchanged.
  QTest::keyClick(&Grid(), Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(&Grid(), Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), "untouched");
  EXPECT_EQ(Grid().GetCellText(10, 11), "07:38");
  EXPECT_EQ(m_commits->count(), 0);

  Click(10, 1);
  // Ctrl+Insert copies, like Ctrl+C.
  QTest::keyClick(&Grid(), Qt::Key_Insert, Qt::ControlModifier);
  EXPECT_EQ(clipboard->text(), "08:02");
  QTest::keyClick(&Grid(), Qt::Key_Delete, Qt::ShiftModifier);  // Cut commits
  EXPECT_TRUE(Grid().GetCellText(10, 1).isEmpty());
  // Cut leaves the text on the clipboard.
  EXPECT_EQ(clipboard->text(), "08:02");
  EXPECT_EQ(m_commits->count(), 1);

  Click(11, 2);
  QTest::keyClick(&Grid(), Qt::Key_Insert, Qt::ShiftModifier);  // Paste commits
  EXPECT_EQ(Grid().GetCellText(11, 2), "08:02");
  EXPECT_EQ(m_commits->count(), 2);

  clipboard->clear();
  Click(12, 2);
  QTest::keyClick(&Grid(), Qt::Key_V, Qt::ControlModifier);  // no text: nothing
  EXPECT_TRUE(Grid().GetCellText(12, 2).isEmpty());
  EXPECT_EQ(m_commits->count(), 2);
  // An empty clipboard does not open the editor either.
  EXPECT_FALSE(Grid().IsEditing());
}

TEST_F(GridTest, clipboard_inside_the_editor_stays_in_the_editor) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(QStringLiteral("12:00"));
  Grid().SetCellText(10, 2, QStringLiteral("17:00"));
  QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, CenterOf(10, 2));
  ASSERT_TRUE(Grid().IsEditing());
  // While editing, Paste goes into the editor. The cell and the commit count change only when the
  // edit is committed.
  Grid().Paste();
  EXPECT_EQ(Grid().Editor()->text(), "12:00");
  EXPECT_EQ(Grid().GetCellText(10, 2), "17:00");
  EXPECT_TRUE(Grid().IsEditing());
  EXPECT_EQ(m_commits->count(), 0);
}

TEST_F(GridTest, busy_drops_clicks_and_keys_but_not_scrolling_or_the_clipboard) {
  Grid().resize(600, 300);
  QApplication::processEvents();
  Grid().SetCellText(10, 1, QStringLiteral("08:02"));
  Click(10, 1);
  // While busy, clicks, double-clicks, arrow keys and typing are all dropped.
  Grid().SetBusy(true);
  Click(12, 3);
  QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, CenterOf(12, 3));
  QTest::keyClick(&Grid(), Qt::Key_Right);
  Type(QStringLiteral("9"));
  EXPECT_EQ(Current(), std::make_pair(10, 1));
  EXPECT_FALSE(Grid().IsEditing());
  EXPECT_EQ(Grid().GetCellText(10, 1), "08:02");

  QTest::keyClick(&Grid(), Qt::Key_C, Qt::ControlModifier);
  // Copy still works while busy.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "08:02");
  Grid().verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(Grid().verticalScrollBar()->value(), 1);
  // One notch down (-120 in eighths of a degree). Wheel scrolling is expected to work while busy.
  QWheelEvent wheel(QPointF(50, 50), Grid().viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Grid().viewport(), &wheel);
  EXPECT_GT(Grid().verticalScrollBar()->value(), 1);

  Grid().SetBusy(false);
  // Leaving busy brings the keys back.
  QTest::keyClick(&Grid(), Qt::Key_Right);
  EXPECT_EQ(Current(), std::make_pair(10, 2));
}

TEST_F(GridTest, a_double_click_activates_the_cell_and_opens_its_editor) {
  QSignalSpy activated(&Grid(), &CGrid::cellActivated);
  const int dayFiveRow = FIRST_DAY_ROW + 4;
  // Column 20 has no editor, so a double-click only activates the cell.
  QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, CenterOf(dayFiveRow, 20));
  ASSERT_EQ(activated.count(), 1);
  EXPECT_EQ(activated.at(0).at(0).toInt(), dayFiveRow);
  EXPECT_EQ(activated.at(0).at(1).toInt(), 20);
  EXPECT_FALSE(Grid().IsEditing());  // not an editable cell
  // An editable cell: activated once its editor is open.
  QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, CenterOf(dayFiveRow, 3));
  EXPECT_EQ(activated.count(), 2);
  EXPECT_TRUE(Grid().IsEditing());
  // A span answers under its anchor.
  QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, CenterOf(TOTALS_ROW, 5));
  ASSERT_EQ(activated.count(), 3);
  EXPECT_EQ(activated.at(2).at(1).toInt(), 0);
}

TEST_F(GridTest, focus_colours_read_from_the_picture) {
  Click(10, 4);
  ASSERT_TRUE(Grid().hasFocus());
  // Repaints, so the grab shows the cell's current state.
  Grid().viewport()->repaint();
  const QPoint inside = Grid().GetCellRect(-1, 10, 4).topLeft() + QPoint(3, 3);
  // A selected cell in the focused grid fills with the active selection colour.
  EXPECT_EQ(PixelAt(Grab(), inside), CGrid::ActiveSelectionColor());

  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_FALSE(Grid().hasFocus());
  // Once another window is active, the selected cell is painted in the grid colour.
  EXPECT_EQ(PixelAt(Grab(), inside), CGrid::DefaultGridColor());
  // A cell that is not selected keeps white; borders take the grid colour.
  EXPECT_EQ(PixelAt(Grab(), Grid().GetCellRect(-1, 11, 4).topLeft() + QPoint(3, 3)), QColor(Qt::white));
  // An offset of 0 in y is the cell's top border pixel.
  EXPECT_EQ(PixelAt(Grab(), Grid().GetCellRect(-1, 11, 4).topLeft() + QPoint(3, 0)), CGrid::DefaultGridColor());
  Grid().SetGridColor(QColor(200, 200, 200));
  // SetGridColor also changes the colour of the unfocused selection.
  EXPECT_EQ(PixelAt(Grab(), inside), QColor(200, 200, 200));
}

TEST_F(GridTest, own_cell_colours_win_over_the_selection) {
  Grid().SetCellBackColor(10, 4, QColor(255, 0, 0));
  const QPoint inside = Grid().GetCellRect(-1, 10, 4).topLeft() + QPoint(3, 3);
  // A cell's own background shows while the cell is not selected.
  EXPECT_EQ(PixelAt(Grab(), inside), QColor(255, 0, 0));
  // Brush state 0 carries the red; state 2 was given no colour and reports an invalid one.
  EXPECT_EQ(Grid().GetCellBrushColor(-1, 10, 4, 0), QColor(255, 0, 0));
  EXPECT_FALSE(Grid().GetCellBrushColor(-1, 10, 4, 2).isValid());
  // Only the normal state was given a colour: selected, the cell turns blue.
  Click(10, 4);
  Grid().viewport()->repaint();
  // Only the normal state was given a colour, so when selected the cell shows the selection colour
  // instead.
  EXPECT_EQ(PixelAt(Grab(), inside), CGrid::ActiveSelectionColor());
  // The editor shows the cell's own colours.
  Type(QStringLiteral("1"));
  // The editor opened by the typed key takes the cell's own background.
  EXPECT_EQ(Grid().Editor()->palette().color(QPalette::Base), QColor(255, 0, 0));
}

TEST_F(GridTest, the_current_cell_is_reported_to_accessibility) {
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&Grid());
  ASSERT_NE(accessible, nullptr);
  EXPECT_EQ(accessible->role(), QAccessible::Table);
  // Reached by the keyboard, the grid starts on its first cell.
  EXPECT_EQ(accessible->text(QAccessible::Value), "Data");
  Grid().SetCellText(10, 1, QStringLiteral("08:02"));
  Grid().SetCellText(10, 2, QStringLiteral("P 12:31"));
  Click(10, 1);
  // The value follows the current cell's text.
  EXPECT_EQ(accessible->text(QAccessible::Value), "08:02");
  QTest::keyClick(&Grid(), Qt::Key_Right);
  EXPECT_EQ(accessible->text(QAccessible::Value), "P 12:31");
  // The description counts from one: cell (10, 2) reads as row 11, column 3.
  EXPECT_EQ(accessible->text(QAccessible::Description), "Row 11, column 3");
}

TEST_F(GridTest, relayout_while_editing_drops_the_edit) {
  Grid().SetCellText(10, 1, QStringLiteral("08:02"));
  QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, CenterOf(10, 1));
  Type(QStringLiteral("9"));
  // The sheet is cleared and laid out afresh while the editor is open.
  Grid().ClearGrid();
  desktop::ApplySheetLayout(Grid(), app::SheetLayout::Month());
  EXPECT_FALSE(Grid().IsEditing());
  EXPECT_EQ(m_commits->count(), 0);
  EXPECT_TRUE(Grid().GetCellText(10, 1).isEmpty());
  // The current position survives; its selection mark went with the old cells.
  EXPECT_EQ(Current(), std::make_pair(10, 1));
  EXPECT_FALSE(Grid().IsCellSelected(-1, 10, 1));
}

TEST_F(GridTest, a_commit_handler_may_rebuild_the_sheet) {
  QObject receiver;
  // The handler rebuilds the sheet from inside the commit signal. The grid must finish the commit
  // without touching the cells it held before.
  QObject::connect(&Grid(), &CGrid::cellCommitted, &receiver, [this](int, int) {
    Grid().ClearGrid();
    desktop::ApplySheetLayout(Grid(), app::SheetLayout::Month());
    Grid().SetCellText(MONTH_ROW, 0, QStringLiteral("Rebuilt"));
  });
  QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, CenterOf(MONTH_ROW, 0));
  QWidget* button = Grid().Editor()->Button();
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
  CGridList* list = Grid().Editor()->List();
  // Choosing item 4 commits. The handler then overwrites the month cell's text.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(4)).center());
  EXPECT_EQ(m_commits->count(), 1);
  EXPECT_EQ(Grid().GetCellText(MONTH_ROW, 0), "Rebuilt");
  EXPECT_FALSE(Grid().IsEditing());
}

TEST_F(GridTest, nested_tables_expand_under_their_row) {
  Grid().ResetTable(4, 3);
  // A nested table of 2 rows by 3 columns, placed under row 1 of a 4-row table.
  auto nested = std::make_unique<GridTable>(2, 3);
  nested->Cell(1, 2).text = QStringLiteral("inner");
  Grid().SetNestedTable(1, std::move(nested));
  const int h = Grid().RowHeight();
  EXPECT_TRUE(Grid().GetCellRect(1, 0, 0).isEmpty());  // collapsed
  // While collapsed, row 2 follows row 1 directly.
  EXPECT_EQ(Grid().GetCellRect(-1, 2, 0).top(), 2 * h);
  // A click on the expander box opens the table and pushes the rows below down.
  QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(7, h + h / 2));
  EXPECT_TRUE(Grid().IsExpanded(1));
  // The nested rows take positions 2h and 3h, and the main row 2 moves down to 4h.
  EXPECT_EQ(Grid().GetCellRect(1, 1, 2).top(), 3 * h);
  EXPECT_EQ(Grid().GetCellRect(-1, 2, 0).top(), 4 * h);
  const CGrid::Hit hit = Grid().HitTest(QPoint(14 + 110, 3 * h + 2));
  // HitTest reports level 1 for a point on the nested table.
  EXPECT_EQ(hit.level, 1);
  EXPECT_EQ(hit.row, 1);
  EXPECT_EQ(hit.column, 2);
  EXPECT_EQ(Grid().GetCellText(1, 1, 2), "inner");
  // There are six rows in view now, four of the main table and two nested ones; the bar's maximum
  // follows them and never drops below 0.
  EXPECT_EQ(Grid().verticalScrollBar()->maximum(), std::max(6 - Grid().viewport()->height() / h, 0));
  // The picture: expander with a minus, then a tree connector in the strip.
  Grid().viewport()->repaint();
  const QImage image = Grab();
  // (h + 1) / 2 is the middle of a rectangle that is h + 1 pixels tall.
  const QPoint centre(7, h + (h + 1) / 2);
  EXPECT_EQ(PixelAt(image, centre), QColor(Qt::black));                          // the minus
  EXPECT_EQ(PixelAt(image, centre + QPoint(0, -2)), CGrid::DefaultGridColor());  // no plus
  EXPECT_EQ(PixelAt(image, QPoint(7, 2 * h + 1)), QColor(Qt::black));            // the connector
  Click(1, 0);
  QTest::mouseClick(View(), Qt::LeftButton, Qt::NoModifier, QPoint(7, h + h / 2));
  // Selecting row 1 and clicking the expander again collapses the table.
  EXPECT_FALSE(Grid().IsExpanded(1));
}

TEST_F(GridTest, sizable_columns_follow_the_mouse) {
  Grid().SetColumnSizable(2, true);
  const int border = 14 + 100 + 50 + 50;  // right border of column 2
  const int y = 10 * Grid().RowHeight() + 3;
  // A sizable border can be grabbed on its own pixel and on the pixel to its right; two pixels
  // away is too far.
  EXPECT_EQ(Grid().HitColumnBorder(QPoint(border + 1, y)), 2);
  EXPECT_EQ(Grid().HitColumnBorder(QPoint(border + 2, y)), -1);
  EXPECT_EQ(Grid().HitColumnBorder(QPoint(border - 50, y)), -1);  // column 1 is not sizable
  QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, QPoint(border, y));
  QTest::mouseMove(View(), QPoint(border + 30, y));
  QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, QPoint(border + 30, y));
  // A drag of 30 pixels widens the column from 50 to 80.
  EXPECT_EQ(Grid().ColumnWidth(2), 80);
  QTest::mousePress(View(), Qt::LeftButton, Qt::NoModifier, QPoint(border + 30, y));
  QTest::mouseMove(View(), QPoint(border - 200, y));
  QTest::mouseRelease(View(), Qt::LeftButton, Qt::NoModifier, QPoint(border - 200, y));
  // A drag of 230 pixels to the left from 80 would give a negative width, so the width stops at
  // its lower limit.
  EXPECT_EQ(Grid().ColumnWidth(2), 4);  // twice the margin at least
}

TEST_F(GridTest, grab_a_month) {
  FillSampleMonth(Grid());
  // Large enough to show the whole sheet without scrolling.
  Grid().resize(app::SheetLayout::Month().WidthPx() + 40, 37 * Grid().RowHeight() + 40);
  Click(12, 3);
  Grid().viewport()->repaint();
  const QImage image = Grab();
  // When this environment variable names a folder, the pictures are saved there for viewing.
  const QByteArray folder = qgetenv("TEMPEX_GRID_GRAB");
  if (!folder.isEmpty()) image.save(QString::fromLocal8Bit(folder) + QStringLiteral("/grid_month.png"));
  // The error mark, the yellow justification and a red Sunday label.
  const auto inside = [this](int row, int column) {
    return Grid().GetCellRect(-1, row, column).topLeft() + QPoint(2, 2);
  };
  EXPECT_EQ(PixelAt(image, inside(FIRST_DAY_ROW + 23, 3)), QColor(255, 0, 0));
  EXPECT_EQ(PixelAt(image, inside(FIRST_DAY_ROW + 11, 19)), QColor(255, 255, 0));
  EXPECT_EQ(PixelAt(image, inside(12, 3)), CGrid::ActiveSelectionColor());

  // On a screen with twice the pixels: the same picture, text drawn at full
  // resolution rather than scaled up.
  QImage crisp(View()->size() * 2, QImage::Format_ARGB32_Premultiplied);
  // At a ratio of 2, every logical coordinate maps to twice its value in device pixels.
  crisp.setDevicePixelRatio(2);
  crisp.fill(Qt::white);
  View()->render(&crisp);
  if (!folder.isEmpty()) crisp.save(QString::fromLocal8Bit(folder) + QStringLiteral("/grid_month@2x.png"));
  EXPECT_EQ(PixelAt(crisp, inside(FIRST_DAY_ROW + 23, 3)), QColor(255, 0, 0));
  EXPECT_EQ(PixelAt(crisp, inside(12, 3)), CGrid::ActiveSelectionColor());
  const QRect border = Grid().GetCellRect(-1, 20, 4);
  // The border is one logical pixel, which is two device pixels. The third device pixel is already
  // inside the cell and white. rgb() leaves alpha out of the comparison.
  EXPECT_EQ(crisp.pixelColor(border.left() * 2, border.center().y() * 2), CGrid::DefaultGridColor());
  EXPECT_EQ(crisp.pixelColor(border.left() * 2 + 2, border.center().y() * 2 + 1).rgb(), QColor(Qt::white).rgb());

  // The month's editor with its list open.
  QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, CenterOf(MONTH_ROW, 0));
  QWidget* button = Grid().Editor()->Button();
  QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
  ASSERT_TRUE(Grid().Editor()->List()->isVisible());
  const QImage open = Grab();
  if (!folder.isEmpty()) open.save(QString::fromLocal8Bit(folder) + QStringLiteral("/grid_month_list.png"));
  // The open list's centre shows its white background.
  EXPECT_EQ(PixelAt(open, Grid().Editor()->List()->geometry().center()), QColor(Qt::white));
}

TEST_F(GridTest, drop_down_button_states_and_chevron) {
  QTest::mouseDClick(View(), Qt::LeftButton, Qt::NoModifier, CenterOf(MONTH_ROW, 0));
  CGridButton* button = Grid().Editor()->Button();
  ASSERT_TRUE(button->isVisible());
  // The button is square and as tall as the cell's rectangle (RowHeight + 1), less one margin at
  // each side.
  const int side = Grid().RowHeight() + 1 - 2 * Grid().Margin();
  EXPECT_EQ(button->size(), QSize(side, side));
  const QPoint corner(1, 1);
  const QPoint centre = button->rect().center();
  // At rest, the corner shows state 0's colour and the chevron at the centre is black.
  EXPECT_EQ(PixelAt(button->grab().toImage(), corner), CGridButton::StateColor(0));
  EXPECT_EQ(PixelAt(button->grab().toImage(), QPoint((side + 1) / 2, (side + 1) / 2)), QColor(Qt::black));
  QMouseEvent hover(QEvent::MouseMove, centre, button->mapToGlobal(centre), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  // A move with no button held is a hover, which sets state 2.
  QApplication::sendEvent(button, &hover);
  EXPECT_EQ(button->State(), 2);
  EXPECT_EQ(PixelAt(button->grab().toImage(), corner), QColor(221, 240, 254));
  QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, centre);
  // The pressed colour shows while the button is held.
  EXPECT_EQ(PixelAt(button->grab().toImage(), corner), QColor(110, 142, 241));
  QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, centre);
  // Releasing the button opens the list.
  EXPECT_TRUE(Grid().Editor()->List()->isVisible());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(button, &leave);
  // Leave brings the button back to state 0.
  EXPECT_EQ(button->State(), 0);
}

TEST_F(GridTest, a_span_commits_under_its_anchor) {
  // Column 18 is the gap after the name span, so Left lands on the span's last member, column 17.
  Grid().SetCurrentCell(-1, BALANCE_ROW, 18);
  QTest::keyClick(&Grid(), Qt::Key_Left);  // onto the last member of the name span
  EXPECT_EQ(Current(), std::make_pair(BALANCE_ROW, 17));
  Type(QStringLiteral("Bianchi"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_EQ(m_commits->count(), 1);
  // The commit is reported at the anchor, COL_NOME, not at the member that was typed into.
  EXPECT_EQ(m_commits->at(0).at(0).toInt(), BALANCE_ROW);
  EXPECT_EQ(m_commits->at(0).at(1).toInt(), COL_NOME);
  EXPECT_EQ(Grid().GetCellText(BALANCE_ROW, COL_NOME), "Bianchi");
  EXPECT_EQ(Current(), std::make_pair(BALANCE_ROW, 19));  // Enter left the span and the gap after it
}

// Enter, F2 and Space on a cell without an editor do what a double-click
// does; on a cell with one, F2 opens it, Space types and Enter moves on.
TEST_F(GridTest, keys_that_activate_a_cell_without_an_editor) {
  QSignalSpy activated(&Grid(), &CGrid::cellActivated);
  const int dayFiveRow = FIRST_DAY_ROW + 4;
  struct Case {
    Qt::Key key;
    int row, column;
    bool activates;
    bool edits;
    std::pair<int, int> after;
  };
  const Case cases[] = {
      {Qt::Key_Return, dayFiveRow, 20, true, false, {dayFiveRow, 20}},
      {Qt::Key_Enter, dayFiveRow, 19, true, false, {dayFiveRow, 19}},
      {Qt::Key_F2, dayFiveRow, 21, true, false, {dayFiveRow, 21}},
      {Qt::Key_Space, dayFiveRow, 11, true, false, {dayFiveRow, 11}},
      {Qt::Key_F2, dayFiveRow, 3, false, true, {dayFiveRow, 3}},
      {Qt::Key_Space, dayFiveRow, 3, false, true, {dayFiveRow, 3}},
      {Qt::Key_Return, dayFiveRow, 3, false, false, {dayFiveRow, 4}},
      // A span answers under its anchor.
      {Qt::Key_Return, TOTALS_ROW, 5, true, false, {TOTALS_ROW, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key).toString().toStdString());
    SCOPED_TRACE(c.column);
    Grid().SetCurrentCell(-1, c.row, c.column);
    Grid().setFocus();
    activated.clear();
    QTest::keyClick(&Grid(), c.key);
    // ASSERT stops the loop at the first case that goes wrong.
    ASSERT_EQ(activated.count(), c.activates ? 1 : 0);
    if (c.activates) {
      int row = c.row;
      int column = c.column;
      // ResolveAnchor rewrites a member's coordinates in place to its anchor's; a cell outside any
      // span keeps its own.
      Grid().Table().ResolveAnchor(row, column);
      EXPECT_EQ(activated.at(0).at(0).toInt(), row);
      EXPECT_EQ(activated.at(0).at(1).toInt(), column);
    }
    EXPECT_EQ(Grid().IsEditing(), c.edits);
    EXPECT_EQ(Current(), c.after);
    // Escape closes an open editor, so every case starts without one.
    if (Grid().IsEditing()) QTest::keyClick(Grid().Editor(), Qt::Key_Escape);
  }
  // None of these keys commits anything.
  EXPECT_EQ(m_commits->count(), 0);
  // While busy the keys activate nothing.
  Grid().SetCurrentCell(-1, dayFiveRow, 20);
  activated.clear();
  Grid().SetBusy(true);
  QTest::keyClick(&Grid(), Qt::Key_Return);
  EXPECT_EQ(activated.count(), 0);
  Grid().SetBusy(false);
}

// The month's list from the keyboard: Alt+Down or F4 opens it, the arrows
// choose, Enter (or F4 again) commits once; Escape keeps the month.
TEST_F(GridTest, month_list_from_the_keyboard) {
  struct Case {
    const char* name;
    QKeyCombination open;
    int downs;
    QKeyCombination close;
    const char* month;  // what the cell holds afterwards
    int commits;
  };
  const Case cases[] = {
      {"F4, two down, Enter", Qt::Key_F4, 2, Qt::Key_Return, "Maggio", 1},
      {"Alt+Down, one down, keypad Enter", Qt::AltModifier | Qt::Key_Down, 1, Qt::Key_Enter, "Aprile", 1},
      {"F4, down, F4", Qt::Key_F4, 1, Qt::Key_F4, "Aprile", 1},
      {"F4, down, Alt+Up", Qt::Key_F4, 1, Qt::AltModifier | Qt::Key_Up, "Aprile", 1},
      {"F4, down, Escape", Qt::Key_F4, 1, Qt::Key_Escape, "Marzo", 0},
      {"F4 and Enter on the same month", Qt::Key_F4, 0, Qt::Key_Return, "Marzo", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid().SetCellText(MONTH_ROW, 0, QStringLiteral("Marzo"));
    Grid().SetCurrentCell(-1, MONTH_ROW, 0);
    Grid().setFocus();
    m_commits->clear();
    // A QKeyCombination is split into its key and its modifiers for keyClick.
    QTest::keyClick(&Grid(), c.open.key(), c.open.keyboardModifiers());
    CGridList* list = Grid().Editor()->List();
    ASSERT_TRUE(list->isVisible());
    // Opening the list moves the focus into it.
    ASSERT_EQ(QApplication::focusWidget(), list);
    // The list opens with the cell's month as the current entry.
    EXPECT_EQ(list->currentItem()->text(), "Marzo");
    for (int i = 0; i < c.downs; ++i) QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, c.close.key(), c.close.keyboardModifiers());
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(Grid().GetCellText(MONTH_ROW, 0), c.month);
    EXPECT_EQ(m_commits->count(), c.commits);
    // The arrows go on moving the cursor once the list is closed.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClick(&Grid(), Qt::Key_Down);
    // Down moves the cursor to YEAR_ROW, the row below the month.
    EXPECT_EQ(Current(), std::make_pair(YEAR_ROW, 0));
    EXPECT_FALSE(Grid().IsEditing());
  }
  // Alt+Down and F4 inside the open (read-only) editor open the list too;
  // on a cell without choices they do nothing.
  Grid().SetCurrentCell(-1, MONTH_ROW, 0);
  QTest::keyClick(&Grid(), Qt::Key_F2);
  ASSERT_TRUE(Grid().IsEditing());
  // Alt+Down reaches the open, read-only editor and opens its list.
  QTest::keyClick(Grid().Editor(), Qt::Key_Down, Qt::AltModifier);
  EXPECT_TRUE(Grid().Editor()->List()->isVisible());
  QTest::keyClick(Grid().Editor()->List(), Qt::Key_Escape);
  // The first Escape closes the list and the second closes the editor.
  QTest::keyClick(Grid().Editor(), Qt::Key_Escape);
  Grid().SetCurrentCell(-1, 10, 1);
  QTest::keyClick(&Grid(), Qt::Key_F4);
  QTest::keyClick(&Grid(), Qt::Key_Down, Qt::AltModifier);
  EXPECT_FALSE(Grid().IsEditing());
  // On a cell without choices, F4 and Alt+Down open nothing and move nothing.
  EXPECT_EQ(Current(), std::make_pair(10, 1));
}

// The headings (rows 0-2) and the day column frozen in a small window: they
// stay put while the rest scrolls under them, clicks and keys find the cells
// where they are painted, and the current cell is kept in view both ways.
class FrozenGridTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    FillSampleMonth(Grid());
    // The heading rows above FIRST_DAY_ROW and the columns up to COL_LABEL stay in place while the
    // rest scrolls.
    Grid().SetFrozenRows(FIRST_DAY_ROW);
    Grid().SetFrozenColumns(COL_LABEL + 1);
    Grid().resize(600, 300);
    QApplication::processEvents();
  }
  int H() { return Grid().horizontalScrollBar()->value(); }
  int V() { return Grid().verticalScrollBar()->value(); }
  // The frozen width is the strip plus column 0.
  int FrozenWidth() { return 14 + Grid().ColumnWidth(0); }
  int FrozenHeight() { return FIRST_DAY_ROW * Grid().RowHeight(); }
  void ScrollTo(int h, int v) {
    Grid().horizontalScrollBar()->setValue(h);
    Grid().verticalScrollBar()->setValue(v);
    // Processing events lets the scroll take effect before rectangles are read.
    QApplication::processEvents();
  }
};

TEST_F(FrozenGridTest, frozen_cells_keep_their_place_and_the_rest_scrolls_under_them) {
  const QRect month = Grid().GetCellRect(-1, MONTH_ROW, 0);
  const QRect heading = Grid().GetCellRect(-1, 0, 5);
  const QRect dayLabel = Grid().GetCellRect(-1, 20, 0);
  const QRect stamp = Grid().GetCellRect(-1, 20, 5);
  Grid().viewport()->repaint();
  const QImage before = Grab();
  ScrollTo(150, 5);
  // The window is small enough that both values are reachable.
  ASSERT_EQ(H(), 150);
  ASSERT_EQ(V(), 5);
  const int rh = Grid().RowHeight();
  EXPECT_EQ(Grid().GetCellRect(-1, MONTH_ROW, 0), month);                     // both ways frozen
  EXPECT_EQ(Grid().GetCellRect(-1, 0, 5), heading.translated(-150, 0));       // only sideways
  EXPECT_EQ(Grid().GetCellRect(-1, 20, 0), dayLabel.translated(0, -5 * rh));  // only up and down
  EXPECT_EQ(Grid().GetCellRect(-1, 20, 5), stamp.translated(-150, -5 * rh));  // both
  // The picture: the corner is as it was, row 8 is painted where row 3 was.
  Grid().viewport()->repaint();
  const QImage after = Grab();
  const QRect corner(0, 0, FrozenWidth(), FrozenHeight());
  // The corner is compared in device pixels, scaled by each picture's ratio.
  EXPECT_EQ(
      after.copy(QRect(corner.topLeft() * after.devicePixelRatio(), corner.size() * after.devicePixelRatio())),
      before.copy(QRect(corner.topLeft() * before.devicePixelRatio(), corner.size() * before.devicePixelRatio())));
  // A row scrolled up under the headings is not painted over them: the
  // heading covers its red cell, which shows again once scrolled back.
  Grid().SetCellBackColor(FIRST_DAY_ROW + 4, 5, QColor(255, 0, 0));
  const QRect covered = Grid().GetCellRect(-1, FIRST_DAY_ROW + 4, 5);
  ASSERT_LE(covered.bottom(), FrozenHeight());  // the bottom border pixel is the next row's top
  Grid().viewport()->repaint();
  // The red cell lies under the headings, so it is not painted there.
  EXPECT_NE(PixelAt(Grab(), covered.center()), QColor(255, 0, 0));
  ScrollTo(150, 0);
  Grid().viewport()->repaint();
  EXPECT_EQ(PixelAt(Grab(), Grid().GetCellRect(-1, FIRST_DAY_ROW + 4, 5).center()), QColor(255, 0, 0));
  ScrollTo(150, 5);

  // Clicks land on the cells painted under the mouse.
  const CGrid::Hit corner1 = Grid().HitTest(month.center());
  EXPECT_EQ(std::make_pair(corner1.row, corner1.column), std::make_pair(MONTH_ROW, 0));
  // x 50 is in column 0, and a y just below the frozen rows hits the first scrolled row,
  // FIRST_DAY_ROW + 5 with 5 rows scrolled.
  const CGrid::Hit label = Grid().HitTest(QPoint(50, FrozenHeight() + 2));
  EXPECT_EQ(std::make_pair(label.row, label.column), std::make_pair(FIRST_DAY_ROW + 5, 0));
  const CGrid::Hit head = Grid().HitTest(QPoint(FrozenWidth() + 2, 2));
  EXPECT_EQ(head.row, 0);
  // A heading scrolls sideways together with the columns under it, so both points hit the same
  // column.
  EXPECT_EQ(head.column, Grid().HitTest(QPoint(FrozenWidth() + 2, FrozenHeight() + 2)).column);
  // With 150 pixels scrolled, that column is past column 1.
  EXPECT_GT(head.column, 1);
  Click(MONTH_ROW, 0);
  EXPECT_EQ(Current(), std::make_pair(MONTH_ROW, 0));
}

TEST_F(FrozenGridTest, the_current_cell_is_kept_out_from_under_the_frozen_panes) {
  Grid().SetCurrentCell(-1, FIRST_DAY_ROW, 1);
  Grid().setFocus();
  const QRect view = Grid().viewport()->rect();
  // The part of the viewport that the frozen panes do not cover.
  const QRect free(FrozenWidth(), FrozenHeight(), view.width() - FrozenWidth(), view.height() - FrozenHeight());
  // Right to the end, down to the end, up and left back: every step in view.
  auto walk = [&](Qt::Key key, int steps) {
    for (int i = 0; i < steps; ++i) {
      QTest::keyClick(&Grid(), key);
      const QRect cell = Grid().GetCellRect(-1, Grid().CurrentRow(), Grid().CurrentColumn());
      if (Grid().CurrentRow() >= FIRST_DAY_ROW && Grid().CurrentColumn() > 0) {
        // Dropping the right and bottom pixels leaves out the border shared with the next cell.
        EXPECT_TRUE(free.contains(cell.adjusted(0, 0, -1, -1))) << QKeySequence(key).toString().toStdString() << " to "
                                                                << Grid().CurrentRow() << "," << Grid().CurrentColumn();
      }
    }
  };
  walk(Qt::Key_Right, 23);
  EXPECT_EQ(Grid().CurrentColumn(), 23);
  EXPECT_GT(H(), 0);
  walk(Qt::Key_Down, 33);
  EXPECT_EQ(Grid().CurrentRow(), BALANCE_ROW);
  EXPECT_GT(V(), 0);
  walk(Qt::Key_Up, 33);
  walk(Qt::Key_Left, 23);
  EXPECT_EQ(Current(), std::make_pair(FIRST_DAY_ROW, 0));
  EXPECT_EQ(H(), 0);
  EXPECT_EQ(V(), 0);
  // Up into the headings and left into the day column: frozen, nothing scrolls.
  ScrollTo(200, 10);
  Grid().SetCurrentCell(-1, FIRST_DAY_ROW + 12, 12);
  QTest::keyClick(&Grid(), Qt::Key_Home);
  EXPECT_EQ(Current(), std::make_pair(FIRST_DAY_ROW + 12, 0));
  // Home lands in the frozen column 0, so the horizontal scroll is left alone.
  EXPECT_EQ(H(), 200);
  // Ctrl+Home: the first cell, frozen too, and the sheet back at its start.
  QTest::keyClick(&Grid(), Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(Current(), std::make_pair(0, 0));
  EXPECT_EQ(std::make_pair(H(), V()), std::make_pair(0, 0));
  // Page Down moves by the rows that scroll, not the frozen ones.
  const int page = Grid().viewport()->height() / Grid().RowHeight() - FIRST_DAY_ROW;
  Grid().SetCurrentCell(-1, FIRST_DAY_ROW, 3);
  QTest::keyClick(&Grid(), Qt::Key_PageDown);
  EXPECT_EQ(Current(), std::make_pair(FIRST_DAY_ROW + page, 3));
  EXPECT_EQ(Grid().verticalScrollBar()->pageStep(), page);
}

TEST_F(FrozenGridTest, an_editor_follows_its_cell_and_is_cut_by_the_frozen_panes) {
  // A frozen cell's editor stays where the cell is, however far the sheet scrolled.
  ScrollTo(300, 12);
  Grid().SetCurrentCell(-1, YEAR_ROW, 0);
  QTest::keyClick(&Grid(), Qt::Key_F2);
  ASSERT_TRUE(Grid().IsEditing());
  // A frozen cell's editor keeps the cell's place, however far the sheet has scrolled.
  EXPECT_EQ(Grid().Editor()->CellRect(), Grid().GetCellRect(-1, YEAR_ROW, 0));
  EXPECT_TRUE(Grid().Editor()->mask().isEmpty());
  QTest::keyClick(Grid().Editor(), Qt::Key_Escape);

  // A scrolled cell's editor moves with the scroll; where the frozen panes
  // cover its cell, they cover the editor too.
  ScrollTo(0, 0);
  const int row = FIRST_DAY_ROW + 4;
  Grid().SetCurrentCell(-1, row, 2);
  QTest::keyClick(&Grid(), Qt::Key_F2);
  ASSERT_TRUE(Grid().IsEditing());
  CGridEdit* edit = Grid().Editor();
  // Before any scrolling, the editor has no mask.
  EXPECT_TRUE(edit->mask().isEmpty());
  ScrollTo(0, 5);  // the row lies under the last heading row now
  EXPECT_EQ(edit->CellRect(), Grid().GetCellRect(-1, row, 2));
  EXPECT_LE(edit->CellRect().bottom(), FrozenHeight());
  EXPECT_FALSE(edit->mask().isEmpty());
  // The mask leaves no part of the editor showing.
  EXPECT_FALSE(edit->mask().intersects(edit->rect())) << "nothing of it shows";
  ScrollTo(70, 0);  // half under the day column
  const QRect placed = edit->geometry();
  ASSERT_LT(placed.left(), FrozenWidth());
  // The mask starts where the day column ends. For an editor that starts at x 94, with a frozen
  // width of 114, the shown part begins 20 pixels into it and runs to its right edge.
  EXPECT_EQ(edit->mask().boundingRect(),
            QRect(FrozenWidth() - placed.left(), 0, placed.right() + 1 - FrozenWidth(), placed.height()));
  ScrollTo(0, 0);
  // Scrolling back clears the mask, and the edit goes on.
  EXPECT_TRUE(edit->mask().isEmpty());
  EXPECT_TRUE(Grid().IsEditing());
  EXPECT_EQ(m_commits->count(), 0) << "scrolling does not end the edit";
}

// A screen reader reads the sheet as a table: every cell with its text, the
// day label as its row header and the heading above it as its column header;
// a span is one cell as wide as the span.
TEST_F(FrozenGridTest, the_sheet_reads_as_a_table_with_headers) {
  QAccessibleInterface* sheet = QAccessible::queryAccessibleInterface(&Grid());
  ASSERT_NE(sheet, nullptr);
  QAccessibleTableInterface* table = sheet->tableInterface();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->rowCount(), 37);
  EXPECT_EQ(table->columnCount(), 24);
  // One child for each cell, span members included.
  EXPECT_EQ(sheet->childCount(), 37 * 24);

  const int row = FIRST_DAY_ROW + 1;  // LUN 02
  Grid().SetCellText(row, 1, QStringLiteral("08:02"));
  QAccessibleInterface* stamp = table->cellAt(row, 1);
  ASSERT_NE(stamp, nullptr);
  EXPECT_EQ(stamp->role(), QAccessible::Cell);
  EXPECT_EQ(stamp->text(QAccessible::Name), "08:02");
  QAccessibleTableCellInterface* cell = stamp->tableCellInterface();
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->rowIndex(), row);
  EXPECT_EQ(cell->columnIndex(), 1);
  ASSERT_EQ(cell->rowHeaderCells().size(), 1);
  // The row header is the day label of the same row; day 2 is labelled "MAR 02".
  EXPECT_EQ(cell->rowHeaderCells()[0]->text(QAccessible::Name), "MAR 02");
  ASSERT_EQ(cell->columnHeaderCells().size(), 1);
  EXPECT_EQ(cell->columnHeaderCells()[0]->text(QAccessible::Name), "Ent");
  EXPECT_EQ(table->rowDescription(row), "MAR 02");
  EXPECT_EQ(table->columnDescription(COL_ALTRE_DIUR), "Altre Diur.");
  // The same interface each time, and the table knows its place.
  EXPECT_EQ(table->cellAt(row, 1), stamp);
  EXPECT_EQ(sheet->child(sheet->indexOfChild(stamp)), stamp);
  EXPECT_EQ(cell->table(), sheet);

  // Spans: any member gives the anchor, which is as wide as the span.
  QAccessibleInterface* name = table->cellAt(BALANCE_ROW, COL_NOME + 3);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->tableCellInterface()->columnIndex(), COL_NOME);
  EXPECT_EQ(name->tableCellInterface()->columnExtent(), COL_DIURNO - COL_NOME + 1);
  // A cell on row 2 of a heading span leads to its anchor on row 0, three rows tall.
  QAccessibleInterface* heading = table->cellAt(2, 1);
  EXPECT_EQ(heading->tableCellInterface()->rowIndex(), 0);
  EXPECT_EQ(heading->tableCellInterface()->rowExtent(), 3);
  // Indexes one past the end give nullptr.
  EXPECT_EQ(table->cellAt(37, 0), nullptr);
  EXPECT_EQ(table->cellAt(0, 24), nullptr);

  // Where the cell is painted is where the reader finds it.
  const QRect rect = stamp->rect();
  // childAt finds the cell by its painted position.
  EXPECT_EQ(sheet->childAt(rect.center().x(), rect.center().y()), stamp);
}

TEST_F(FrozenGridTest, cell_states_and_the_note_behind_a_colour) {
  QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(&Grid())->tableInterface();
  const int row = FIRST_DAY_ROW + 1;
  // The click makes the stamp both selected and focused.
  Click(row, 1);
  QAccessibleInterface* stamp = table->cellAt(row, 1);
  EXPECT_TRUE(stamp->state().editable);
  EXPECT_FALSE(stamp->state().readOnly);
  EXPECT_TRUE(stamp->state().selected);
  EXPECT_TRUE(stamp->state().focused);
  // Only that one cell is selected.
  EXPECT_EQ(table->selectedCells(), QList<QAccessibleInterface*>{stamp});
  QAccessibleInterface* label = table->cellAt(row, COL_LABEL);
  EXPECT_TRUE(label->state().readOnly);
  EXPECT_FALSE(label->state().selected);
  EXPECT_FALSE(label->state().focused);

  // Red alone would tell a blind user nothing.
  EXPECT_EQ(stamp->text(QAccessible::Description), "");
  Grid().SetCellBackColor(row, 1, QColor(255, 0, 0));
  // A note becomes the cell's Description, and clearing the note empties it again.
  Grid().SetCellNote(row, 1, QStringLiteral("Refused: not a valid entry"));
  EXPECT_EQ(stamp->text(QAccessible::Description), "Refused: not a valid entry");
  Grid().SetCellNote(row, 1, QString());
  EXPECT_EQ(stamp->text(QAccessible::Description), "");
}

// Closing the editor hands the keys straight back to the grid: they never pass
// through the next widget of the window, which a screen reader would announce.
TEST(GridFocusTest, closing_the_editor_keeps_the_focus_off_the_next_widget) {
  std::vector<QWidget*> focused;
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* grid = new CGrid;
  auto* next = new QLineEdit;
  layout->addWidget(grid);
  layout->addWidget(next);
  desktop::ApplySheetLayout(*grid, app::SheetLayout::Month());
  window.resize(1120, 760);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // Records every widget that gains the focus. The grid is the context object, so the connection
  // ends when the grid is destroyed.
  QObject::connect(qApp, &QApplication::focusChanged, grid, [&](QWidget*, QWidget* now) { focused.push_back(now); });
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    grid->SetCurrentCell(CGrid::kMainLevel, FIRST_DAY_ROW, 1);
    grid->setFocus();
    // Typing a digit opens the editor and moves the focus into it.
    QTest::keyClicks(grid, QStringLiteral("8"));
    ASSERT_TRUE(grid->IsEditing());
    // Return commits and Escape cancels; both close the editor.
    QTest::keyClick(QApplication::focusWidget(), key);
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(QApplication::focusWidget(), grid);
    // The other widget never appears in the record of focus changes.
    EXPECT_EQ(std::count(focused.begin(), focused.end(), next), 0) << "key " << key;
  }
}
