#pragma once

#include <QBrush>
#include <QColor>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <vector>

namespace grid {

// Drawing states of a cell: 0 normal, 1 selected while the grid lacks the focus,
// 2 selected while it has it. Each state may carry its own background and text
// colour; a cell without them is painted with the grid's own objects.
inline constexpr int kStateCount = 3;

// Span marks: a run of adjacent cells of one row (horizontal) or one column
// (vertical) shows and edits the data of its first cell, the anchor.
inline constexpr int SPAN_NONE = 0;
inline constexpr int SPAN_HORIZONTAL = 1;
inline constexpr int SPAN_VERTICAL = 2;

// Editor kinds.
inline constexpr int EDITOR_NONE = 0;
inline constexpr int EDITOR_EDIT = 1;    // a line edit over the cell
inline constexpr int EDITOR_CHOICE = 2;  // a read-only edit with a drop-down list of choices

// Text layout of a cell without an editor (an editor cell is always one line,
// left and top aligned). Line feeds break lines; text starts at the top.
inline constexpr int FORMAT_LEFT = 0;
inline constexpr int FORMAT_CENTER = 1;
inline constexpr int FORMAT_RIGHT = 2;

// One cell. A new cell is empty, stand-alone, not editable, left aligned and
// painted with the grid's own colours.
struct _GRIDDATA {
  QString text;
  std::array<QBrush, kStateCount> backBrush;  // Qt::NoBrush: the grid's own brush
  std::array<QColor, kStateCount> textColor;  // invalid: the grid's own colour
  int span = SPAN_NONE;
  int editor = EDITOR_NONE;
  QStringList choices;  // offered by an EDITOR_CHOICE cell
  int selected = 0;     // 1 on the anchor of the current cell: drawn highlighted
  int format = FORMAT_LEFT;
  QString note;  // what the cell's colours mean, for assistive technology
};

// One column of the main table; nested tables use the same records.
struct _COLDATA {
  int width = 50;   // pixels, without the border pixel shared with the neighbour
  int sizable = 0;  // nonzero: the right border may be dragged
  int skipped = 0;  // nonzero: the cursor keys step over the column (a thin gap)
};

// A table of cells stored column by column (cell (r, c) is element c * rows + r).
// Every position outside the table raises platform::InvalidArgumentException;
// nothing is clamped. Cell() gives the cell itself, Anchor() the cell whose data
// the position shows (its span's anchor).
class GridTable {
 public:
  GridTable() = default;
  GridTable(int rows, int columns);

  int RowCount() const { return m_rows; }
  int ColumnCount() const { return m_columns; }
  bool Contains(int row, int column) const { return row >= 0 && row < m_rows && column >= 0 && column < m_columns; }

  // Every cell new; counts may be 0.
  void Resize(int rows, int columns);
  void Clear() { Resize(0, 0); }

  _GRIDDATA& Cell(int row, int column);
  const _GRIDDATA& Cell(int row, int column) const;

  // Moves (row, column) to the first cell of its span: left along the row for a
  // horizontal member, up the column for a vertical one, while the neighbour has
  // any nonzero span mark. A stand-alone position is left as it is.
  void ResolveAnchor(int& row, int& column) const;
  _GRIDDATA& Anchor(int row, int column);
  const _GRIDDATA& Anchor(int row, int column) const;

  // Marks cells [column, column + count) of a row, or [row, row + count) of a
  // column, as one span. The anchor keeps its data.
  void SetHorizontalSpan(int row, int column, int count);
  void SetVerticalSpan(int row, int column, int count);

 private:
  void Check(int row, int column) const;

  int m_rows = 0;
  int m_columns = 0;
  std::vector<_GRIDDATA> m_cells;
};

// One record per main row: an optional nested table drawn under the row when
// expanded, with an expander box in the left strip.
struct _GRIDHIERARCHIC {
  std::unique_ptr<GridTable> table;
  int expanded = 0;
};

}  // namespace grid
