/*
 * Cells are stored column by column in one vector with every access bounds-checked; spans are
 * marks that ResolveAnchor walks back along to the first cell, whose data the whole span shares.
 */
#include "grid/gridtable.h"

#include "platform/exceptions.h"

#include <string>

namespace grid {

GridTable::GridTable(int rows, int columns) { Resize(rows, columns); }

void GridTable::Resize(int rows, int columns) {
  if (rows < 0 || columns < 0) {
    throw platform::InvalidArgumentException("grid table size " + std::to_string(rows) + " x " +
                                             std::to_string(columns));
  }
  m_cells.clear();
  // Multiplied in size_t, so large counts do not overflow int.
  m_cells.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
  m_rows = rows;
  m_columns = columns;
}

void GridTable::Check(int row, int column) const {
  if (!Contains(row, column)) {
    throw platform::InvalidArgumentException("grid cell (" + std::to_string(row) + ", " + std::to_string(column) +
                                             ") outside a table of " + std::to_string(m_rows) + " x " +
                                             std::to_string(m_columns));
  }
}

_GRIDDATA& GridTable::Cell(int row, int column) {
  Check(row, column);
  // In a 4-row table, (1, 2) is element 2 * 4 + 1 = 9.
  return m_cells[static_cast<std::size_t>(column) * m_rows + row];
}

const _GRIDDATA& GridTable::Cell(int row, int column) const {
  Check(row, column);
  return m_cells[static_cast<std::size_t>(column) * m_rows + row];
}

void GridTable::ResolveAnchor(int& row, int& column) const {
  // Cell checks the start, so an out-of-range position throws instead of resolving.
  const int span = Cell(row, column).span;
  // Any nonzero mark continues the run, whichever direction it names.
  if (span == SPAN_HORIZONTAL) {
    while (column > 0 && Cell(row, column - 1).span != SPAN_NONE) --column;
  } else if (span == SPAN_VERTICAL) {
    while (row > 0 && Cell(row - 1, column).span != SPAN_NONE) --row;
  }
}

_GRIDDATA& GridTable::Anchor(int row, int column) {
  ResolveAnchor(row, column);
  return Cell(row, column);
}

const _GRIDDATA& GridTable::Anchor(int row, int column) const {
  ResolveAnchor(row, column);
  return Cell(row, column);
}

void GridTable::SetHorizontalSpan(int row, int column, int count) {
  // Each cell is checked as it is marked, so a run past the edge throws after marking the cells
  // inside; a count of 0 or less marks nothing.
  for (int c = column; c < column + count; ++c) Cell(row, c).span = SPAN_HORIZONTAL;
}

void GridTable::SetVerticalSpan(int row, int column, int count) {
  for (int r = row; r < row + count; ++r) Cell(r, column).span = SPAN_VERTICAL;
}

}  // namespace grid
