/*
 * Copies an app::SheetLayout into a grid::CGrid. The table is first reset to the layout's size,
 * then the spans are set, then every cell gets its fixed text, alignment, editor and choices.
 * After that every column gets its width, sizability and skip flag, and LayoutChanged is called
 * once at the end.
 */
#include "sheetgrid.h"

#include "app/sheetlayout.h"
#include "grid/cgrid.h"

namespace desktop {
namespace {

// Any alignment other than Center or Right, left included, is formatted as left.
int FormatOf(app::SheetAlign align) {
  switch (align) {
    case app::SheetAlign::Center: return grid::FORMAT_CENTER;
    case app::SheetAlign::Right: return grid::FORMAT_RIGHT;
    default: return grid::FORMAT_LEFT;
  }
}

// Any editor other than Edit or Choice gives a cell with no editor.
int EditorOf(app::SheetEditor editor) {
  switch (editor) {
    case app::SheetEditor::Edit: return grid::EDITOR_EDIT;
    case app::SheetEditor::Choice: return grid::EDITOR_CHOICE;
    default: return grid::EDITOR_NONE;
  }
}

}  // namespace

void ApplySheetLayout(grid::CGrid& sheet, const app::SheetLayout& layout) {
  // Reset first: the spans, cells and columns below are set on a table of the layout's new size.
  sheet.ResetTable(layout.Rows(), layout.Columns());
  grid::GridTable& table = sheet.Table();
  for (const app::SheetSpan& span : layout.Spans()) {
    if (span.vertical)
      table.SetVerticalSpan(span.row, span.column, span.count);
    else
      table.SetHorizontalSpan(span.row, span.column, span.count);
  }
  for (int r = 0; r < layout.Rows(); ++r) {
    for (int c = 0; c < layout.Columns(); ++c) {
      const app::SheetCellLayout& described = layout.Cell(r, c);
      grid::_GRIDDATA& cell = table.Cell(r, c);
      cell.text = described.text;
      cell.format = FormatOf(described.align);
      cell.editor = EditorOf(described.editor);
      cell.choices = described.choices;
    }
  }
  for (int c = 0; c < layout.Columns(); ++c) {
    sheet.SetColumnWidth(c, layout.Column(c).widthPx);
    sheet.SetColumnSizable(c, layout.Column(c).sizable);
    // The thin gaps only set groups apart: the cursor keys step over them.
    sheet.SetColumnSkipped(c, layout.Column(c).gap);
  }
  // Called once, after every span, cell and column has been set.
  sheet.LayoutChanged();
}

}  // namespace desktop
