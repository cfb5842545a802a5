/*
 * Exposes a grid's main table to Qt accessibility as a table whose children are its cells in
 * row-major order. The factory gives Qt one GridAccessible per grid, which builds a
 * GridCellAccessible for a span anchor on demand in cellAt, registers it with Qt and keeps its id
 * in m_cells, so every position inside a span yields the anchor's single interface. Cells read
 * text, notes, selection, editability and geometry live from the grid through a guarded pointer,
 * and reach their headers through the grid's table interface. A model change event, or the table's
 * destruction, deletes the cached cells.
 */
#include "grid/gridaccessible.h"

#include "grid/cgrid.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollBar>
#include <QWindow>

#include <unordered_map>

namespace grid {
namespace {

class GridAccessible;

// One cell of the main table, named by its position; a span answers as its
// anchor, which is the only member a screen reader is given.
class GridCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
 public:
  // cellAt passes an anchor position, so m_row and m_column name the span's first cell and never a
  // member.
  GridCellAccessible(CGrid* grid, int row, int column) : m_grid(grid), m_row(row), m_column(column) {}

  // Turns false once the grid is destroyed (the guarded pointer goes null) or the table shrinks
  // past this position; the text, state, rect and extent queries test it first.
  bool isValid() const override { return m_grid && m_grid->Table().Contains(m_row, m_column); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return m_grid ? m_grid->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_grid.data()); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessible::Role role() const override { return QAccessible::Cell; }

  QString text(QAccessible::Text t) const override {
    if (!isValid()) return {};
    switch (t) {
      case QAccessible::Name:
      // Name and Value both give the cell's text from the main level; the cell's note serves as
      // its description.
      case QAccessible::Value: return m_grid->GetCellText(CGrid::kMainLevel, m_row, m_column);
      case QAccessible::Description: return m_grid->GetCellNote(m_row, m_column);
      default: return {};
    }
  }
  void setText(QAccessible::Text, const QString&) override {}

  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) {
      state.invalid = true;
      return state;
    }
    state.focusable = true;
    state.selectable = true;
    // Only counts while the cursor is in the main table, so a current position inside a nested
    // table never marks a main cell as active or focused.
    const bool current = m_grid->CurrentLevel() == CGrid::kMainLevel && IsCurrent();
    state.selected = m_grid->IsCellSelected(CGrid::kMainLevel, m_row, m_column);
    state.focused = current && m_grid->hasFocus();
    state.active = current;
    state.editable = m_grid->GetCellEditor(CGrid::kMainLevel, m_row, m_column) != EDITOR_NONE;
    state.readOnly = !state.editable;
    const QRect rect = m_grid->GetCellRect(CGrid::kMainLevel, m_row, m_column);
    state.invisible = rect.isNull() || !m_grid->viewport()->rect().intersects(rect);
    state.offscreen = state.invisible;
    return state;
  }

  QRect rect() const override {
    if (!isValid()) return {};
    const QRect rect = m_grid->GetCellRect(CGrid::kMainLevel, m_row, m_column);
    // GetCellRect is in viewport coordinates and Qt wants screen coordinates, so the corner is
    // mapped and the size kept.
    return QRect(m_grid->viewport()->mapToGlobal(rect.topLeft()), rect.size());
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
  }

  // --- the cell in its table ----------------------------------------------------
  bool isSelected() const override { return isValid() && m_grid->IsCellSelected(CGrid::kMainLevel, m_row, m_column); }
  QList<QAccessibleInterface*> columnHeaderCells() const override;
  QList<QAccessibleInterface*> rowHeaderCells() const override;
  int columnIndex() const override { return m_column; }
  int rowIndex() const override { return m_row; }
  int columnExtent() const override;
  int rowExtent() const override;
  QAccessibleInterface* table() const override { return parent(); }

 private:
  // The cursor is resolved to its anchor before comparing, so the anchor reports itself current
  // while the cursor sits on any member; the bounds test comes first because ResolveAnchor throws
  // outside the table.
  bool IsCurrent() const {
    int row = m_grid->CurrentRow();
    int column = m_grid->CurrentColumn();
    if (!m_grid->Table().Contains(row, column)) return false;
    m_grid->Table().ResolveAnchor(row, column);
    return row == m_row && column == m_column;
  }

  QPointer<CGrid> m_grid;
  int m_row;
  int m_column;
};

// The grid itself: a widget with the table interface. Cell interfaces are made
// on demand and kept (Qt owns them once registered) until the layout changes.
class GridAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
 public:
  explicit GridAccessible(CGrid* grid) : QAccessibleWidget(grid, QAccessible::Table) {}
  ~GridAccessible() override { DropCells(); }

  CGrid* Grid() const { return static_cast<CGrid*>(widget()); }

  // What the grid's own interface says besides its cells: the current cell's
  // text as the value and its position as the description, for readers that
  // do not walk tables.
  QString text(QAccessible::Text t) const override {
    const CGrid* grid = Grid();
    const int row = grid->CurrentRow();
    const int column = grid->CurrentColumn();
    const int level = grid->CurrentLevel();
    // A nested level is read only when NestedTable gives it a table, and the bounds test then
    // keeps GetCellText off positions outside that table.
    const bool inside = row >= 0 && (level == CGrid::kMainLevel || grid->NestedTable(level) != nullptr) &&
                        grid->Table(level).Contains(row, column);
    if (t == QAccessible::Value) return inside ? grid->GetCellText(level, row, column) : QString();
    if (t == QAccessible::Description && inside) {
      // One-based for the listener: row 0, column 2 reads "Row 1, column 3".
      return CGrid::tr("Row %1, column %2").arg(row + 1).arg(column + 1);
    }
    return QAccessibleWidget::text(t);
  }

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  // Children are the cells, row by row; the scroll bars and the editor are
  // reached through the focus, as in Qt's own item views.
  int childCount() const override { return rowCount() * columnCount(); }
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= childCount()) return nullptr;
    // With 5 columns, index 12 is row 2, column 2; a position inside a span returns its anchor's
    // interface, so one cell answers several indexes.
    return cellAt(index / columnCount(), index % columnCount());
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const QAccessibleTableCellInterface* cell =
        child ? const_cast<QAccessibleInterface*>(child)->tableCellInterface() : nullptr;
    // Rejects interfaces without the table-cell interface and cells of another grid, whose parent
    // is a different interface.
    if (!cell || child->parent() != this) return -1;
    return cell->rowIndex() * columnCount() + cell->columnIndex();
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    // HitTest wants viewport coordinates; hits in a nested table or off any cell give no child.
    const CGrid::Hit hit = Grid()->HitTest(Grid()->viewport()->mapFromGlobal(QPoint(x, y)));
    if (!hit.onCell || hit.level != CGrid::kMainLevel) return nullptr;
    return cellAt(hit.row, hit.column);
  }

  // --- the table ------------------------------------------------------------------
  QAccessibleInterface* caption() const override { return nullptr; }
  QAccessibleInterface* summary() const override { return nullptr; }
  QString columnDescription(int column) const override {
    // With the cell itself kept, the row only has to pass HeaderCells' bounds test, which the last
    // row does whenever the table has rows; rowDescription uses the last column the same way.
    return HeaderText(HeaderCells(rowCount() - 1, column, true, false));
  }
  QString rowDescription(int row) const override {
    return HeaderText(HeaderCells(row, columnCount() - 1, false, false));
  }
  int rowCount() const override { return Grid()->RowCount(); }
  int columnCount() const override { return Grid()->ColumnCount(); }

  QAccessibleInterface* cellAt(int row, int column) const override {
    const GridTable& table = Grid()->Table();
    if (!table.Contains(row, column)) return nullptr;
    table.ResolveAnchor(row, column);
    // Keyed by the anchor, so all members of a span share one cache entry and one interface.
    const int index = row * columnCount() + column;
    if (const auto it = m_cells.find(index); it != m_cells.end()) return QAccessible::accessibleInterface(it->second);
    // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): the accessibility cache owns it once registered
    auto* cell = new GridCellAccessible(Grid(), row, column);
    // The id is kept so the next lookup reuses the interface and DropCells can delete it.
    m_cells.emplace(index, QAccessible::registerAccessibleInterface(cell));
    return cell;
  }

  // One cell at a time is selected: the current one.
  int selectedCellCount() const override { return static_cast<int>(selectedCells().size()); }
  QList<QAccessibleInterface*> selectedCells() const override {
    const CGrid* grid = Grid();
    // No selection is reported while the cursor is in a nested table or off the table.
    if (grid->CurrentLevel() != CGrid::kMainLevel || !grid->Table().Contains(grid->CurrentRow(), grid->CurrentColumn()))
      return {};
    if (!grid->IsCellSelected(CGrid::kMainLevel, grid->CurrentRow(), grid->CurrentColumn())) return {};
    // cellAt resolves the cursor to its anchor, so a cursor inside a span reports the anchor as
    // selected.
    return {cellAt(grid->CurrentRow(), grid->CurrentColumn())};
  }
  int selectedColumnCount() const override { return 0; }
  int selectedRowCount() const override { return 0; }
  QList<int> selectedColumns() const override { return {}; }
  QList<int> selectedRows() const override { return {}; }
  bool isColumnSelected(int) const override { return false; }
  bool isRowSelected(int) const override { return false; }
  bool selectRow(int) override { return false; }
  bool selectColumn(int) override { return false; }
  bool unselectRow(int) override { return false; }
  bool unselectColumn(int) override { return false; }

  // Every cached cell is deleted whatever the change, and cellAt builds fresh ones at the new
  // anchors.
  void modelChange(QAccessibleTableModelChangeEvent*) override { DropCells(); }

  // The headers of a cell: along its column in the frozen rows, or along its
  // row in the frozen columns; each span once, only those with text, and
  // without the cell itself unless asked.
  QList<QAccessibleInterface*> HeaderCells(int row, int column, bool ofColumn, bool withoutSelf = true) const {
    const CGrid* grid = Grid();
    const GridTable& table = grid->Table();
    QList<QAccessibleInterface*> cells;
    if (!table.Contains(row, column)) return cells;
    // Only frozen rows (for a column) or frozen columns (for a row) are scanned, clamped to the
    // table so extra frozen lines never leave it.
    const int count =
        ofColumn ? std::min(grid->FrozenRows(), rowCount()) : std::min(grid->FrozenColumns(), columnCount());
    for (int i = 0; i < count; ++i) {
      int r = ofColumn ? i : row;
      int c = ofColumn ? column : i;
      table.ResolveAnchor(r, c);
      // Self-exclusion compares the resolved header with the position asked for, which for a cell
      // interface is its own anchor; text of spaces only counts as blank.
      if ((withoutSelf && r == row && c == column) || table.Cell(r, c).text.trimmed().isEmpty()) continue;
      QAccessibleInterface* header = cellAt(r, c);
      // Frozen positions inside one span resolve to the same anchor, which is listed once: frozen
      // rows 0 and 1 under a vertical span anchored at (0, 3) give only (0, 3).
      if (!cells.contains(header)) cells.append(header);
    }
    return cells;
  }

 private:
  // Joins the names, white space collapsed, by single spaces: "Sales" and "Q1" give "Sales Q1".
  static QString HeaderText(const QList<QAccessibleInterface*>& cells) {
    QStringList texts;
    for (const QAccessibleInterface* cell : cells) texts.append(cell->text(QAccessible::Name).simplified());
    return texts.join(QLatin1Char(' '));
  }

  void DropCells() {
    for (const auto& [index, id] : m_cells) QAccessible::deleteAccessibleInterface(id);
    m_cells.clear();
  }

  // Anchor index (row * columns + column) to registry id; filled by the const cellAt, hence
  // mutable.
  mutable std::unordered_map<int, QAccessible::Id> m_cells;
};

const GridAccessible* TableOf(const CGrid* grid) {
  // Null when Qt's interface for the grid is not a GridAccessible; the header queries then return
  // empty lists.
  return dynamic_cast<const GridAccessible*>(QAccessible::queryAccessibleInterface(const_cast<CGrid*>(grid)));
}

QList<QAccessibleInterface*> GridCellAccessible::columnHeaderCells() const {
  const GridAccessible* table = isValid() ? TableOf(m_grid) : nullptr;
  return table ? table->HeaderCells(m_row, m_column, true) : QList<QAccessibleInterface*>{};
}

QList<QAccessibleInterface*> GridCellAccessible::rowHeaderCells() const {
  const GridAccessible* table = isValid() ? TableOf(m_grid) : nullptr;
  return table ? table->HeaderCells(m_row, m_column, false) : QList<QAccessibleInterface*>{};
}

int GridCellAccessible::columnExtent() const {
  if (!isValid()) return 0;
  const GridTable& table = m_grid->Table();
  // Only a horizontal mark stretches over columns; a stand-alone or vertical anchor spans one.
  if (table.Cell(m_row, m_column).span != SPAN_HORIZONTAL) return 1;
  int extent = 1;
  // With columns 2 to 4 of a row marked and the anchor at 2, columns 3 and 4 add to give 3; the
  // scan stops at the first unmarked column or one resolving to another anchor.
  for (int c = m_column + 1; c < table.ColumnCount() && table.Cell(m_row, c).span == SPAN_HORIZONTAL; ++c) {
    int r = m_row;
    int anchor = c;
    table.ResolveAnchor(r, anchor);
    if (anchor != m_column) break;
    ++extent;
  }
  return extent;
}

int GridCellAccessible::rowExtent() const {
  if (!isValid()) return 0;
  const GridTable& table = m_grid->Table();
  if (table.Cell(m_row, m_column).span != SPAN_VERTICAL) return 1;
  int extent = 1;
  for (int r = m_row + 1; r < table.RowCount() && table.Cell(r, m_column).span == SPAN_VERTICAL; ++r) {
    int anchor = r;
    int c = m_column;
    table.ResolveAnchor(anchor, c);
    if (anchor != m_row) break;
    ++extent;
  }
  return extent;
}

}  // namespace

QAccessibleInterface* GridAccessibleFactory(const QString& className, QObject* object) {
  // Only a widget of class grid::CGrid is served; returning null leaves the object to Qt's other
  // factories.
  if (className == QLatin1String("grid::CGrid") && object->isWidgetType()) {
    auto* grid = static_cast<CGrid*>(object);
    grid->m_readerAttached = true;
    // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): Qt's accessibility cache owns it
    return new GridAccessible(grid);
  }
  return nullptr;
}

}  // namespace grid
