/*
 * Draws and edits a sheet of cells: a main table whose rows may each own a nested table that opens
 * beneath its row, with a strip on the left, frozen rows and columns, and an in-place editor.
 * Cells live in m_table and in the m_hierarchy records, one per main row, which hold the nested
 * table and its expanded flag. DisplayRows flattens main and expanded nested rows into display
 * indices, and PaneOf splits the viewport into four panes (frozen or scrolled rows by frozen or
 * scrolled columns), so geometry, hit tests, painting and scrolling all work from those two. The
 * current cell (m_curLevel, m_curRow, m_curCol) carries the selection flag and moves through
 * SetCurrentCell, MoveByKey and MoveTo. The editor is bound to one cell (m_editLevel, m_editRow,
 * m_editCol), and hiding it commits its text. ResetTable must size the sheet before the cell
 * accessors are used, and every change of sizes goes through LayoutChanged.
 */
#include "grid/cgrid.h"

#include "grid/gridaccessible.h"
#include "grid/grideditors.h"
#include "platform/exceptions.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <string>

namespace grid {

namespace {

// Maps a FORMAT_ value to a horizontal alignment; any other value, including an unknown one,
// aligns left.
int AlignmentOf(int format) {
  switch (format) {
    case FORMAT_CENTER: return Qt::AlignHCenter;
    case FORMAT_RIGHT: return Qt::AlignRight;
    default: return Qt::AlignLeft;
  }
}

// The keypad flag is masked off, so Shift+Insert on the numeric keypad matches Shift+Insert. Any
// other modifier must match exactly: Ctrl+Shift+C is not Ctrl+C.
bool IsKey(const QKeyEvent* event, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  return event->key() == key && (event->modifiers() & ~Qt::KeypadModifier) == modifiers;
}

}  // namespace

// The font is set and the row height measured before any hit test can run. m_built turns true only
// after the setup, so changeEvent ignores the FontChange that setFont sends during construction.
CGrid::CGrid(QWidget* parent) : QAbstractScrollArea(parent) {
  // The fixed family carries a SansSerif style hint, so a system without it falls back to a
  // sans-serif face.
  m_font = QFont(QStringLiteral("MS Sans Serif"));
  m_font.setPointSize(8);
  m_font.setStyleHint(QFont::SansSerif);
  setFont(m_font);
  // One colour gives the grid lines, the strip and the selection without focus; see SetGridColor.
  SetGridColor(DefaultGridColor());
  m_activeSelectionBrush = QBrush(ActiveSelectionColor());

  setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  setFocusPolicy(Qt::StrongFocus);
  // Scroll bars: the vertical one stays, disabled when there is nothing to scroll.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The horizontal bar counts pixels and steps by 10. The vertical bar counts display rows, which
  // PaneOf multiplies by m_rowHeight, so one step is one row.
  horizontalScrollBar()->setSingleStep(10);
  verticalScrollBar()->setSingleStep(1);

  QPalette palette = viewport()->palette();
  // The viewport fills itself with the paper colour, so any area past the last row or column shows
  // paper, not the window's background.
  palette.setColor(QPalette::Base, QColor::fromRgb(platform::kSheetPaper));
  viewport()->setPalette(palette);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  viewport()->setMouseTracking(true);  // the size cursor over a sizable border

  m_built = true;

  // Hit tests and editor placement may come before the first paint.
  MeasureRowHeight();
  // The function-local static runs the lambda once per process, when the first grid is built, so
  // the accessibility factory is installed a single time however many grids exist.
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(GridAccessibleFactory);
    return true;
  }();
  Q_UNUSED(factoryInstalled);
}

CGrid::~CGrid() {
  // The editor must not write into cells that are being destroyed.
  if (m_edit != nullptr) m_edit->Unbind();
}

// Creates the editor on first use, even through a const grid. It takes the grid's margin and font,
// and its choice list the font as well, so text typed into it lines up with the painted cell text.
CGridEdit& CGrid::Edit() const {
  if (m_edit == nullptr) {
    auto* self = const_cast<CGrid*>(this);
    m_edit = new CGridEdit(self, self->viewport());
    m_edit->SetMargin(m_margin);
    m_edit->setFont(m_font);
    m_edit->List()->setFont(m_font);
  }
  return *m_edit;
}

// ---- colours -------------------------------------------------------------

void CGrid::SetGridColor(const QColor& color) {
  // A one-pixel pen; SheetRect's extra pixel lets neighbouring cells share these border lines.
  m_gridPen = QPen(color, 1);
  m_stripBrush = QBrush(color);
  m_inactiveSelectionBrush = QBrush(color);
  // The selection without the focus is painted in the user's colour: its text
  // is black or white, whichever reads on it.
  m_inactiveSelectionTextColor = QColor::fromRgb(platform::TextOn(color.rgb() & 0xFFFFFF));
}

// ---- layout ----------------------------------------------------------------

void CGrid::DropEdit() {
  // Unbind comes before hide. Hiding commits the editor's text (see BeginEdit), and the callers
  // are about to clear or replace the cell it points into.
  if (m_edit == nullptr) return;
  m_edit->Unbind();
  m_edit->hide();
}

// Drops the editor first, so it holds no pointer into the cleared cells. It leaves a sheet with no
// rows and no columns.
void CGrid::ClearGrid() {
  DropEdit();
  m_hierarchy.clear();
  m_table.Clear();
  m_columns.clear();
  LayoutChanged();
}

// Zeroes the frozen panes. It gives every column a default _COLDATA and every main row an empty
// hierarchy record with no nested table.
void CGrid::ResetTable(int rows, int columns) {
  ClearGrid();
  m_frozenRows = m_frozenColumns = 0;
  m_table.Resize(rows, columns);
  m_columns.assign(static_cast<std::size_t>(columns), _COLDATA{});
  m_hierarchy.resize(static_cast<std::size_t>(rows));
  LayoutChanged();
}

// m_columnLefts holds the sheet x of each column's left edge, starting right of the strip. With a
// 16-pixel strip and widths 50 and 80 they are 16 and 66. The scroll bars, the editor and the
// picture then follow the new sizes.
void CGrid::LayoutChanged() {
  m_columnLefts.resize(m_columns.size());
  int left = m_stripWidth;
  for (std::size_t c = 0; c < m_columns.size(); ++c) {
    m_columnLefts[c] = left;
    left += m_columns[c].width;
  }
  UpdateScrollBars();
  PlaceEditor();
  viewport()->update();
  if (m_readerAttached) {
    // Spans and sizes may have changed: the readers' cells are made anew.
    QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&event);
  }
}

// kMainLevel is tested first and answers the main table. Any other level is a main row's index and
// answers that row's nested table. It throws for a level outside the main rows or for a row
// without a nested table.
GridTable& CGrid::Table(int level) {
  if (level == kMainLevel) return m_table;
  if (level < 0 || level >= m_table.RowCount() || !m_hierarchy[level].table) {
    throw platform::InvalidArgumentException("grid level " + std::to_string(level) + " has no table");
  }
  return *m_hierarchy[level].table;
}

// The same lookup and the same exception for a const grid.
const GridTable& CGrid::Table(int level) const { return const_cast<CGrid*>(this)->Table(level); }

// Throws for a column outside 0..ColumnCount()-1. The column accessors below call it only for this
// check.
int CGrid::ColumnWidth(int column) const {
  if (column < 0 || column >= ColumnCount()) {
    throw platform::InvalidArgumentException("grid column " + std::to_string(column));
  }
  return m_columns[column].width;
}

void CGrid::SetColumnWidth(int column, int width) {
  // Called only for its check, which throws before m_columns is indexed.
  ColumnWidth(column);
  // A negative width is stored as 0.
  m_columns[column].width = std::max(width, 0);
  LayoutChanged();
}

bool CGrid::IsColumnSizable(int column) const {
  ColumnWidth(column);
  return m_columns[column].sizable != 0;
}

void CGrid::SetColumnSizable(int column, bool sizable) {
  ColumnWidth(column);
  m_columns[column].sizable = sizable ? 1 : 0;
}

bool CGrid::IsColumnSkipped(int column) const {
  ColumnWidth(column);
  return m_columns[column].skipped != 0;
}

void CGrid::SetColumnSkipped(int column, bool skipped) {
  ColumnWidth(column);
  m_columns[column].skipped = skipped ? 1 : 0;
}

// The strip plus every column's width, which is where the last column ends. With the widths above
// it is 16 + 50 + 80 = 146.
int CGrid::SheetWidth() const {
  int width = m_stripWidth;
  for (const _COLDATA& column : m_columns) width += column.width;
  return width;
}

// Passing a null table removes the nested table; the old one is destroyed when the unique_ptr is
// replaced.
void CGrid::SetNestedTable(int mainRow, std::unique_ptr<GridTable> table) {
  // Called only for its range check of mainRow, before m_hierarchy is indexed.
  m_table.Cell(mainRow, 0);
  // A current cell inside the replaced table would point at rows that no longer exist. The editor
  // is dropped and the grid is left with no current cell.
  if (m_curLevel == mainRow) {
    DropEdit();
    m_curLevel = kMainLevel;
    m_curRow = m_curCol = -1;
  }
  m_hierarchy[mainRow].table = std::move(table);
  LayoutChanged();
}

// Null when the row has no nested table; the grid keeps ownership.
GridTable* CGrid::NestedTable(int mainRow) const {
  m_table.Cell(mainRow, 0);
  return m_hierarchy[mainRow].table.get();
}

// The flag is stored even for a row without a nested table, but NestedRowsBefore and DisplayRows
// count a row only when it has both.
void CGrid::SetExpanded(int mainRow, bool expanded) {
  m_table.Cell(mainRow, 0);
  m_hierarchy[mainRow].expanded = expanded ? 1 : 0;
  LayoutChanged();
}

bool CGrid::IsExpanded(int mainRow) const {
  m_table.Cell(mainRow, 0);
  return m_hierarchy[mainRow].expanded != 0;
}

// ---- cells -----------------------------------------------------------------

_GRIDDATA& CGrid::AnchorData(int level, int row, int column) { return Table(level).Anchor(row, column); }

const _GRIDDATA& CGrid::AnchorData(int level, int row, int column) const { return Table(level).Anchor(row, column); }

// Where Table throws, this answers false: for a level outside the main rows or a row without a
// nested table. Otherwise the table decides whether it contains the position.
bool CGrid::IsValidPosition(int level, int row, int column) const {
  if (level != kMainLevel && (level < 0 || level >= m_table.RowCount() || !m_hierarchy[level].table)) {
    return false;
  }
  return Table(level).Contains(row, column);
}

void CGrid::SetCellText(int row, int column, const QString& text) { SetCellText(kMainLevel, row, column, text); }

// An unchanged text returns early, with no repaint and no reader event. Only main-level cells are
// reported to readers.
void CGrid::SetCellText(int level, int row, int column, const QString& text) {
  _GRIDDATA& cell = AnchorData(level, row, column);
  if (cell.text == text) return;
  cell.text = text;
  InvalidateCell(level, row, column);
  if (level == kMainLevel) ReportCellChange(row, column);
}

QString CGrid::GetCellText(int level, int row, int column) const { return AnchorData(level, row, column).text; }

// The note is not painted, so only readers are told of the change.
void CGrid::SetCellNote(int row, int column, const QString& note) {
  _GRIDDATA& cell = AnchorData(kMainLevel, row, column);
  if (cell.note == note) return;
  cell.note = note;
  ReportCellChange(row, column);
}

QString CGrid::GetCellNote(int row, int column) const { return AnchorData(kMainLevel, row, column).note; }

// Sets the normal state only; the selected states keep their own colours.
void CGrid::SetCellTextColor(int row, int column, const QColor& color) {
  AnchorData(kMainLevel, row, column).textColor[kStateNormal] = color;
  InvalidateCell(kMainLevel, row, column);
}

void CGrid::SetCellBackColor(int row, int column, const QColor& color) {
  // An invalid colour stores an empty brush, so SelectCellColors falls back to the default cell
  // brush.
  AnchorData(kMainLevel, row, column).backBrush[kStateNormal] = color.isValid() ? QBrush(color) : QBrush();
  InvalidateCell(kMainLevel, row, column);
}

// state indexes the cell's per-state arrays, so it must lie in 0..kStateCount-1.
QBrush CGrid::GetCellBrush(int level, int row, int column, int state) const {
  if (state < 0 || state >= kStateCount) {
    throw platform::InvalidArgumentException("drawing state " + std::to_string(state));
  }
  return AnchorData(level, row, column).backBrush[state];
}

// Answers an invalid QColor for a state without a brush of its own, which keeps "none" apart from
// any real colour.
QColor CGrid::GetCellBrushColor(int level, int row, int column, int state) const {
  const QBrush brush = GetCellBrush(level, row, column, state);
  return brush.style() == Qt::NoBrush ? QColor() : brush.color();
}

QColor CGrid::GetCellTextColor(int level, int row, int column, int state) const {
  if (state < 0 || state >= kStateCount) {
    throw platform::InvalidArgumentException("drawing state " + std::to_string(state));
  }
  return AnchorData(level, row, column).textColor[state];
}

int CGrid::GetCellEditor(int level, int row, int column) const { return AnchorData(level, row, column).editor; }

QStringList CGrid::GetCellChoices(int level, int row, int column) const {
  return AnchorData(level, row, column).choices;
}

// Replaces the editor kind and its choices together; the editor receives the choices through Bind.
void CGrid::SetCellEditor(int level, int row, int column, int kind, const QStringList& choices) {
  _GRIDDATA& cell = AnchorData(level, row, column);
  cell.editor = kind;
  cell.choices = choices;
  InvalidateCell(level, row, column);
}

void CGrid::SetCellFormat(int level, int row, int column, int format) {
  AnchorData(level, row, column).format = format;
  InvalidateCell(level, row, column);
}

int CGrid::GetCellFormat(int level, int row, int column) const { return AnchorData(level, row, column).format; }

// Only the flag; the callers repaint, as SetCurrentCell does.
void CGrid::SetCellSelected(int level, int row, int column, bool selected) {
  AnchorData(level, row, column).selected = selected ? 1 : 0;
}

bool CGrid::IsCellSelected(int level, int row, int column) const {
  return AnchorData(level, row, column).selected != 0;
}

// ---- geometry ----------------------------------------------------------------

void CGrid::MeasureRowHeight() {
  // "Pp0" spans both ascender and descender. With a text height of 13 and a margin of 2 a row is
  // 13 + 4 = 17 pixels.
  const QFontMetrics metrics(m_font, viewport());
  m_rowHeight = metrics.size(Qt::TextSingleLine, QStringLiteral("Pp0")).height() + 2 * m_margin;
}

// Counts the rows of expanded nested tables under main rows 0..mainRow-1. If row 0 has an expanded
// 3-row table and row 1 a collapsed one, NestedRowsBefore(2) is 3.
int CGrid::NestedRowsBefore(int mainRow) const {
  int rows = 0;
  for (int r = 0; r < mainRow && r < static_cast<int>(m_hierarchy.size()); ++r) {
    const _GRIDHIERARCHIC& record = m_hierarchy[r];
    if (record.table && record.expanded) rows += record.table->RowCount();
  }
  return rows;
}

int CGrid::DisplayRowCount() const { return RowCount() + NestedRowsBefore(RowCount()); }

// A nested row follows its own main row. In the example above, nested row 1 under main row 0 is
// display row 0 + 1 + 1 + 0 = 2, and main row 1 is display row 1 + 3 = 4.
int CGrid::DisplayIndex(int level, int row) const {
  if (level == kMainLevel) return row + NestedRowsBefore(row);
  return level + 1 + row + NestedRowsBefore(level);
}

// Maps a display index to (level, row). A main row carries kMainLevel, and a nested row carries
// its main row as level. The list is rebuilt on every call, and HitTest and PaintCells call it
// once per event.
std::vector<CGrid::DisplayRow> CGrid::DisplayRows() const {
  std::vector<DisplayRow> rows;
  rows.reserve(static_cast<std::size_t>(DisplayRowCount()));
  for (int r = 0; r < RowCount(); ++r) {
    rows.push_back({kMainLevel, r});
    const _GRIDHIERARCHIC& record = m_hierarchy[r];
    if (record.table && record.expanded) {
      for (int k = 0; k < record.table->RowCount(); ++k) rows.push_back({r, k});
    }
  }
  return rows;
}

// ---- frozen panes ----------------------------------------------------------------

void CGrid::SetFrozenRows(int rows) {
  // A negative count is stored as 0. A count beyond the rows is cut down where it is used
  // (FrozenDisplayRows).
  m_frozenRows = std::max(rows, 0);
  LayoutChanged();
}

void CGrid::SetFrozenColumns(int columns) {
  m_frozenColumns = std::max(columns, 0);
  LayoutChanged();
}

// The nested rows expanded under frozen main rows freeze with them. With one frozen row whose
// 3-row table is open, 4 display rows stay.
int CGrid::FrozenDisplayRows() const {
  const int rows = std::min(m_frozenRows, RowCount());
  return rows + NestedRowsBefore(rows);
}

// In pixels from the viewport's left: the strip plus the frozen columns, which is the left edge of
// the first scrolled column, or the whole sheet when every column is frozen. With no frozen
// columns it is 0 and the strip scrolls with the sheet.
int CGrid::FrozenWidth() const {
  const int columns = std::min(m_frozenColumns, ColumnCount());
  if (columns == 0) return 0;
  return columns < ColumnCount() ? m_columnLefts[columns] : SheetWidth();
}

bool CGrid::IsFrozenColumn(int column) const {
  // The strip goes with the first columns when they stay.
  return column < std::min(m_frozenColumns, ColumnCount());
}

// The frozen extents are capped to the viewport. Scrolled directions are offset by the bars, and
// the vertical value counts rows. With fw 100, fh 34, a 400x300 viewport, h = 30, v = 2 and rows
// of 17, the scrolled pane is (100, 34, 300x266) with offset (-30, -34).
CGrid::Pane CGrid::PaneOf(bool frozenRows, bool frozenColumns) const {
  const QRect view = viewport()->rect();
  const int fw = std::min(FrozenWidth(), view.width());
  const int fh = std::min(FrozenDisplayRows() * m_rowHeight, view.height());
  Pane pane{frozenRows, frozenColumns, {}, {}};
  const int left = frozenColumns ? 0 : fw;
  const int right = frozenColumns ? fw : view.width();
  const int top = frozenRows ? 0 : fh;
  const int bottom = frozenRows ? fh : view.height();
  pane.area = QRect(left, top, right - left, bottom - top);
  pane.offset = QPoint(frozenColumns ? 0 : -horizontalScrollBar()->value(),
                       frozenRows ? 0 : -verticalScrollBar()->value() * m_rowHeight);
  return pane;
}

// ResolveAnchor rewrites row and column to the span's anchor, so a spanned cell takes its anchor's
// pane. The strip (column < 0) has no span and is not resolved.
CGrid::Pane CGrid::PaneOfCell(int level, int row, int column) const {
  if (column >= 0) Table(level).ResolveAnchor(row, column);
  return PaneOf(DisplayIndex(level, row) < FrozenDisplayRows(), IsFrozenColumn(column));
}

// The viewport x of a column's left edge. Frozen columns and the strip do not scroll.
int CGrid::ColumnLeft(int column) const {
  const int left = column < 0 ? 0 : m_columnLefts[column];
  return IsFrozenColumn(column) ? left : left - horizontalScrollBar()->value();
}

// Answers sheet coordinates, before any scrolling. A rectangle is one pixel wider and taller than
// its column and row, so it shares its borders with its neighbours.
QRect CGrid::SheetRect(int level, int row, int column) const {
  const GridTable& table = Table(level);
  if (column == kStripColumn) {
    // The strip has no cells of its own; only the row is checked, through column 0.
    table.Cell(row, 0);
  } else {
    table.Cell(row, column);
  }
  // A row under a collapsed main row is not shown. The null rectangle makes GetCellRect and
  // InvalidateCell skip it.
  if (level != kMainLevel && !m_hierarchy[level].expanded) return QRect();

  int top = DisplayIndex(level, row) * m_rowHeight;
  int bottom = top + m_rowHeight + 1;
  int left = column < 0 ? 0 : m_columnLefts[column];
  int right = left + (column < 0 ? m_stripWidth : m_columns[column].width + 1);
  if (column >= 0) {
    // A span grows over every neighbour in its direction whose span is set. Asked for column 3 of
    // a span over columns 2..4, the rectangle runs from column 2's left to column 4's right.
    const int span = table.Cell(row, column).span;
    if (span == SPAN_HORIZONTAL) {
      for (int c = column + 1; c < table.ColumnCount() && table.Cell(row, c).span; ++c) {
        right += m_columns[c].width;
      }
      for (int c = column - 1; c >= 0 && table.Cell(row, c).span; --c) {
        left -= m_columns[c].width;
      }
    } else if (span == SPAN_VERTICAL) {
      for (int r = row + 1; r < table.RowCount() && table.Cell(r, column).span; ++r) {
        bottom += m_rowHeight;
      }
      for (int r = row - 1; r >= 0 && table.Cell(r, column).span; --r) top -= m_rowHeight;
    }
  }
  // QRect's corner form is inclusive, hence the -1 on right and bottom.
  return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// Viewport coordinates, through the pane that shows the cell's anchor; null for a collapsed nested
// row.
QRect CGrid::GetCellRect(int level, int row, int column) const {
  const QRect sheet = SheetRect(level, row, column);
  if (sheet.isNull()) return sheet;
  return sheet.translated(PaneOfCell(level, row, column).offset);
}

// A point left of the frozen width is taken as is, and any other is shifted by the horizontal
// scroll. A point right of the last column gets ColumnCount(), which fails the table's column
// check below, so onCell stays false.
CGrid::Hit CGrid::HitTest(const QPoint& point) const {
  Hit hit;
  const int fw = FrozenWidth();
  const int fh = FrozenDisplayRows() * m_rowHeight;
  // Into sheet coordinates through the pane under the point.
  const int x = point.x() < fw ? point.x() : point.x() + horizontalScrollBar()->value();
  if (x >= 0 && x < m_stripWidth) {
    hit.column = kStripColumn;
  } else {
    hit.column = ColumnCount();
    for (int c = 0; c < ColumnCount() && x >= 0; ++c) {
      if (x >= m_columnLefts[c] && x < m_columnLefts[c] + m_columns[c].width) {
        hit.column = c;
        break;
      }
    }
  }
  if (m_rowHeight <= 0 || point.y() < 0) return hit;
  // Rows below the frozen band add the vertical value, which counts display rows.
  const int index = point.y() / m_rowHeight + (point.y() < fh ? 0 : verticalScrollBar()->value());
  const std::vector<DisplayRow> rows = DisplayRows();
  if (index >= static_cast<int>(rows.size())) return hit;
  hit.level = rows[index].level;
  hit.row = rows[index].row;
  const GridTable& table = Table(hit.level);
  // A nested table with fewer columns than the main one has no cell under the point.
  if (hit.column >= table.ColumnCount()) return hit;
  // A column other than 0 or the strip answers its span's anchor.
  if (hit.column > 0) table.ResolveAnchor(hit.row, hit.column);
  hit.onCell = true;
  return hit;
}

// Within two pixels on either side of a sizable column's right border. For a border at x 150, that
// is x 149 to 151. The first matching column wins, and non-sizable columns are passed over.
int CGrid::HitColumnBorder(const QPoint& point) const {
  const int fw = FrozenWidth();
  for (int c = 0; c < ColumnCount(); ++c) {
    const int border = ColumnLeft(c) + m_columns[c].width;
    // A border scrolled under the frozen columns cannot be reached.
    if (!IsFrozenColumn(c) && border < fw) continue;
    if (m_columns[c].sizable && border - 2 < point.x() && point.x() < border + 2) return c;
  }
  return -1;
}

void CGrid::UpdateScrollBars() {
  // The frozen rows take their share of every page, so the last scrolled row
  // still reaches the bottom: the range is the same as without them.
  const int page = m_rowHeight > 0 ? viewport()->height() / m_rowHeight : 0;
  QScrollBar* vertical = verticalScrollBar();
  vertical->setPageStep(std::max(page - FrozenDisplayRows(), 1));
  vertical->setRange(0, std::max(DisplayRowCount() - page, 0));
  QScrollBar* horizontal = horizontalScrollBar();
  const int width = viewport()->width();
  horizontal->setPageStep(std::max(width - FrozenWidth(), 1));
  // The last border pixel belongs to the sheet as well.
  horizontal->setRange(0, std::max(SheetWidth() + 1 - width, 0));
}

void CGrid::InvalidateCell(int level, int row, int column) {
  // A span across the frozen line shows in more than one pane.
  const QRect sheet = SheetRect(level, row, column);
  // Also returns for a collapsed nested row, whose rectangle is null.
  if (sheet.isEmpty()) return;
  for (const bool frozenRows : {true, false}) {
    for (const bool frozenColumns : {true, false}) {
      const Pane pane = PaneOf(frozenRows, frozenColumns);
      const QRect shown = sheet.translated(pane.offset) & pane.area;
      if (!shown.isEmpty()) viewport()->update(shown);
    }
  }
}

// ---- painting ------------------------------------------------------------------

CGrid::Colors CGrid::SelectCellColors(int level, int row, int column) const {
  if (column == kStripColumn) return {m_stripBrush, m_defaultTextColor};
  const _GRIDDATA& cell = AnchorData(level, row, column);
  const int state = !cell.selected ? kStateNormal : m_hasFocus ? kStateSelectedActive : kStateSelectedInactive;
  Colors colors{m_cellBrush, m_defaultTextColor};
  if (cell.backBrush[state].style() != Qt::NoBrush) {
    colors.brush = cell.backBrush[state];
  } else if (cell.selected) {
    colors.brush = state == kStateSelectedActive ? m_activeSelectionBrush : m_inactiveSelectionBrush;
  }
  if (cell.textColor[state].isValid()) {
    colors.text = cell.textColor[state];
  } else if (cell.selected) {
    colors.text = state == kStateSelectedActive ? m_activeSelectionTextColor : m_inactiveSelectionTextColor;
  }
  return colors;
}

void CGrid::DrawCell(QPainter& painter, const QRect& rect, int level, int row, int column) {
  const Colors colors = SelectCellColors(level, row, column);
  if (column == kStripColumn) {
    painter.fillRect(rect, colors.brush);
    const int cx = rect.left() + (rect.width()) / 2;
    const int cy = rect.top() + (rect.height()) / 2;
    painter.setPen(m_framePen);
    // A main row with a nested table gets a box with a minus sign, and a vertical bar turns it
    // into a plus while the row is collapsed.
    if (level == kMainLevel) {
      const _GRIDHIERARCHIC& record = m_hierarchy[row];
      if (record.table) {
        painter.setBrush(m_stripBrush);
        painter.drawRect(QRect(cx - 4, cy - 4, 8, 8));
        painter.drawLine(cx - 2, cy, cx + 2, cy);
        if (!record.expanded) painter.drawLine(cx, cy - 2, cx, cy + 2);
      }
    } else {
      // Later nested rows start their line half a row up, where the previous row's elbow is drawn
      // (its cy), so the lines join into one tree line.
      const int from = row == 0 ? rect.top() : rect.top() - m_rowHeight / 2;
      painter.drawLine(cx, from, cx, cy);
      painter.drawLine(cx, cy, rect.right(), cy);
    }
    return;
  }

  painter.setPen(m_gridPen);
  painter.setBrush(colors.brush);
  // Shrunk by a pixel so the one-pixel outline falls inside the rectangle.
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
  const _GRIDDATA& cell = AnchorData(level, row, column);
  if (cell.text.isEmpty()) return;
  painter.setPen(colors.text);
  // The text is inset by the margin on all sides, the same margin that MeasureRowHeight adds.
  DrawCellText(painter, rect.adjusted(m_margin, m_margin, -m_margin, -m_margin), cell);
}

// Single-line texts are laid out once and cached by their text, with their advance. Past 4096
// entries the whole cache is dropped rather than trimmed. The cached picture is used only when it
// fits the cell.
void CGrid::DrawCellText(QPainter& painter, const QRect& rect, const _GRIDDATA& cell) {
  const QString& text = cell.text;
  if (!text.contains(QLatin1Char('\n'))) {
    auto cached = m_textCache.constFind(text);
    if (cached == m_textCache.constEnd()) {
      if (m_textCache.size() > 4096) m_textCache.clear();
      QStaticText laidOut(text);
      laidOut.setTextFormat(Qt::PlainText);
      laidOut.prepare(QTransform(), m_font);
      // The advance keeps trailing blanks, which place right-aligned labels.
      cached = m_textCache.insert(text, {laidOut, QFontMetricsF(m_font).horizontalAdvance(text)});
    }
    const QSizeF size = cached->text.size();
    if (cached->width <= rect.width() && size.width() <= rect.width() && size.height() <= rect.height()) {
      qreal x = rect.left();
      // Only cells without an editor are aligned; cells with an editor always start at the left,
      // as the editor shows them.
      if (cell.editor == EDITOR_NONE && cell.format == FORMAT_CENTER) {
        x += (rect.width() - cached->width) / 2;
      } else if (cell.editor == EDITOR_NONE && cell.format == FORMAT_RIGHT) {
        x += rect.width() - cached->width;
      }
      painter.drawStaticText(QPointF(x, rect.top()), cached->text);
      return;
    }
  }
  // Several lines, or a text wider than its cell: laid out and clipped here.
  if (cell.editor != EDITOR_NONE) {
    // Cells with an editor show one line, dropping trailing blanks; the others keep their
    // alignment and their line breaks.
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
  } else {
    painter.drawText(rect, AlignmentOf(cell.format) | Qt::AlignTop | Qt::TextIncludeTrailingSpaces, text);
  }
}

void CGrid::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.setFont(m_font);
  // An exception must not unwind through Qt's event loop: a cell that cannot
  // be drawn leaves the rest of the picture as it is.
  try {
    PaintCells(painter, event->rect());
  } catch (const std::exception& e) {
    qWarning("grid: painting stopped: %s", e.what());
  }
}

// Panes are painted scrolled first, then frozen columns, frozen rows and the corner, each clipped
// to its own area.
void CGrid::PaintCells(QPainter& painter, const QRect& dirty) {
  const std::vector<DisplayRow> rows = DisplayRows();
  const int frozenRows = FrozenDisplayRows();
  const int v = verticalScrollBar()->value();
  const int lastFrozenColumn = std::min(m_frozenColumns, ColumnCount());
  // Pane by pane, each clipped to its area: the scrolled cells slide under the
  // frozen ones and never draw over them.
  for (const bool frozenRowPane : {false, true}) {
    for (const bool frozenColumnPane : {false, true}) {
      const Pane pane = PaneOf(frozenRowPane, frozenColumnPane);
      const QRect clip = pane.area & dirty;
      if (clip.isEmpty()) continue;
      painter.save();
      painter.setClipRect(clip);
      // A span is drawn once per pane, by the first of its members that the
      // pane reaches; its other members would paint the very same pixels again.
      struct Anchor {
        int level, row, column;
      };
      std::vector<Anchor> drawnSpans;
      // The scrolled pane starts at the first display row past the frozen band and the scroll.
      const int firstRow = frozenRowPane ? 0 : frozenRows + std::max(v, 0);
      const int endRow = frozenRowPane ? std::min(frozenRows, static_cast<int>(rows.size())) : int(rows.size());
      const int firstColumn = frozenColumnPane || lastFrozenColumn == 0 ? kStripColumn : lastFrozenColumn;
      for (int i = firstRow; i < endRow; ++i) {
        const int top = i * m_rowHeight + pane.offset.y();
        // Rows are in display order, so the first row below the clip ends the loop and rows above
        // it are skipped.
        if (top > clip.bottom()) break;
        if (top + m_rowHeight < clip.top()) continue;
        const DisplayRow& display = rows[i];
        const GridTable& table = Table(display.level);
        // A nested table may have fewer columns than the main one, and the frozen column pane
        // stops at the last frozen column.
        const int endColumn = frozenColumnPane ? std::min(lastFrozenColumn, table.ColumnCount()) : table.ColumnCount();
        for (int c = firstColumn; c < endColumn; ++c) {
          const int left = (c < 0 ? 0 : m_columnLefts[c]) + pane.offset.x();
          if (left > clip.right()) break;
          const int width = c < 0 ? m_stripWidth : m_columns[c].width + 1;
          if (left + width <= clip.left()) continue;
          // For a span over columns 2..4, the member reached first draws the whole span rectangle
          // and the rest are skipped. drawnSpans starts empty in each pane because each pane clips
          // its own part.
          if (c >= 0 && table.Cell(display.row, c).span != SPAN_NONE) {
            int ar = display.row;
            int ac = c;
            table.ResolveAnchor(ar, ac);
            const bool drawn = std::any_of(drawnSpans.begin(), drawnSpans.end(), [&](const Anchor& a) {
              return a.level == display.level && a.row == ar && a.column == ac;
            });
            if (drawn) continue;
            drawnSpans.push_back({display.level, ar, ac});
          }
          DrawCell(painter, SheetRect(display.level, display.row, c).translated(pane.offset), display.level,
                   display.row, c);
        }
      }
      painter.restore();
    }
  }
}

// dx comes in pixels and dy in rows, following the two bars' units. The scrolled pane moves both
// ways, the frozen rows only sideways and the frozen columns only up and down. The corner stays.
void CGrid::scrollContentsBy(int dx, int dy) {
  // Each pane moves along its free direction only; only the uncovered bands
  // are painted again. The open editor follows its cell.
  const int dyPixels = dy * m_rowHeight;
  const Pane main = PaneOf(false, false);
  const Pane top = PaneOf(true, false);
  const Pane left = PaneOf(false, true);
  if (!main.area.isEmpty()) viewport()->scroll(dx, dyPixels, main.area);
  if (dx != 0 && !top.area.isEmpty()) viewport()->scroll(dx, 0, top.area);
  if (dyPixels != 0 && !left.area.isEmpty()) viewport()->scroll(0, dyPixels, left.area);
  PlaceEditor();
}

// Does nothing without a shown editor on a valid cell.
void CGrid::PlaceEditor() {
  if (m_edit == nullptr || m_edit->isHidden() || !IsValidPosition(m_editLevel, m_editRow, m_editCol)) return;
  m_edit->Place(GetCellRect(m_editLevel, m_editRow, m_editCol));
  ClipEditor();
}

// Masks both the editor and its button to the area of the pane that holds the edited cell.
void CGrid::ClipEditor() {
  if (m_edit == nullptr || m_edit->isHidden() || !IsValidPosition(m_editLevel, m_editRow, m_editCol)) return;
  // Scrolled under a frozen pane, the editor shows only what its pane shows.
  const QRect area = PaneOfCell(m_editLevel, m_editRow, m_editCol).area;
  for (QWidget* part : {static_cast<QWidget*>(m_edit), static_cast<QWidget*>(m_edit->Button())}) {
    const QRect placed = part->geometry();
    const QRect shown = placed & area;
    if (shown == placed) {
      part->clearMask();
    } else if (shown.isEmpty()) {
      part->setMask(QRegion(-1, -1, 1, 1));  // an empty region would mean no mask at all
    } else {
      part->setMask(QRegion(shown.translated(-placed.topLeft())));
    }
  }
}

// ---- current cell ------------------------------------------------------------

void CGrid::OnCurrentCellChanged() {}

// The hook, then the signal, then the reader event. The signal comes before the new cell's
// selection flag is set.
void CGrid::CurrentChanged() {
  OnCurrentCellChanged();
  Q_EMIT currentCellChanged(m_curLevel, m_curRow, m_curCol);
  ReportCurrentCell();
}

// The reader's child index is the anchor's row times the columns plus its column: row 2, column 3
// of a five-column sheet is 13. Only main-level cells are reported.
void CGrid::ReportCurrentCell() {
  if (!m_readerAttached || m_curLevel != kMainLevel || !IsValidPosition(m_curLevel, m_curRow, m_curCol)) return;
  int row = m_curRow;
  int column = m_curCol;
  m_table.ResolveAnchor(row, column);
  QAccessibleEvent event(this, QAccessible::Focus);
  event.setChild(row * ColumnCount() + column);
  QAccessible::updateAccessibility(&event);
}

void CGrid::ReportCellChange(int row, int column) {
  // Refills write hundreds of cells; nobody listens until a reader has asked
  // for the grid.
  if (!m_readerAttached) return;
  m_table.ResolveAnchor(row, column);
  const _GRIDDATA& cell = m_table.Cell(row, column);
  // The event carries the anchor's text, which is what a span shows.
  QAccessibleValueChangeEvent event(this, cell.text);
  event.setChild(row * ColumnCount() + column);
  QAccessible::updateAccessibility(&event);
}

// Does not end an edit or scroll; GoToCell does both around it.
void CGrid::SetCurrentCell(int level, int row, int column) {
  // Called only for its range check, before the old cell is deselected.
  Table(level).Cell(row, column);
  if (IsValidPosition(m_curLevel, m_curRow, m_curCol)) {
    SetCellSelected(m_curLevel, m_curRow, m_curCol, false);
    InvalidateCell(m_curLevel, m_curRow, m_curCol);
  }
  m_curLevel = level;
  m_curRow = row;
  m_curCol = column;
  CurrentChanged();
  SetCellSelected(level, row, column, true);
  InvalidateCell(level, row, column);
}

void CGrid::GoToCell(int level, int row, int column) {
  if (IsEditing()) EndEdit();
  SetCurrentCell(level, row, column);
  EnsureCurrentVisible();
}

void CGrid::MoveCurrent(int drow, int dcol) {
  const GridTable& table = Table(m_curLevel);
  const int oldRow = m_curRow;
  const int oldCol = m_curCol;
  int row = oldRow;
  int col = oldCol;
  if (col >= 0 && col < table.ColumnCount()) col += dcol;
  if (row >= 0 && row < table.RowCount()) row += drow;
  const int span = table.Contains(oldRow, oldCol) ? table.Cell(oldRow, oldCol).span : SPAN_NONE;
  if (span == SPAN_HORIZONTAL && dcol != 0) {
    while (table.Contains(row, col) && table.Cell(row, col).span != SPAN_NONE) col += dcol;
  } else if (span == SPAN_VERTICAL && drow != 0) {
    while (table.Contains(row, col) && table.Cell(row, col).span != SPAN_NONE) row += drow;
  }
  if (dcol != 0 && table.Contains(row, col) && m_columns[col].skipped) {
    const int unskipped = UnskippedColumn(col, dcol);
    // Only skipped columns that way: the cursor stays where it was.
    col = unskipped >= 0 ? unskipped : oldCol;
  }
  m_curCol = std::clamp(col, 0, std::max(table.ColumnCount() - 1, 0));
  m_curRow = std::clamp(row, 0, std::max(table.RowCount() - 1, 0));
}

// The first column from column onward in step's direction that is not skipped, or -1. Callers pass
// a step of +1 or -1.
int CGrid::UnskippedColumn(int column, int step) const {
  for (int c = column; c >= 0 && c < ColumnCount(); c += step)
    if (!m_columns[c].skipped) return c;
  return -1;
}

// Ends the edit first, so the text typed is committed to the cell being left.
void CGrid::MoveByKey(int drow, int dcol) {
  EndEdit(m_curLevel, m_curRow, m_curCol);
  if (!IsValidPosition(m_curLevel, m_curRow, m_curCol)) return;
  SetCellSelected(m_curLevel, m_curRow, m_curCol, false);
  InvalidateCell(m_curLevel, m_curRow, m_curCol);
  MoveCurrent(drow, dcol);
  CurrentChanged();
  SetCellSelected(m_curLevel, m_curRow, m_curCol, true);
  InvalidateCell(m_curLevel, m_curRow, m_curCol);
  EnsureCurrentVisible();
}

// Rows and columns are clamped to the table, so PageDown from row 3 with an 8-row page lands on
// row 11 or on the last row.
void CGrid::MoveTo(int row, int column) {
  EndEdit(m_curLevel, m_curRow, m_curCol);
  if (!IsValidPosition(m_curLevel, m_curRow, m_curCol)) return;
  const GridTable& table = Table(m_curLevel);
  SetCellSelected(m_curLevel, m_curRow, m_curCol, false);
  InvalidateCell(m_curLevel, m_curRow, m_curCol);
  m_curRow = std::clamp(row, 0, table.RowCount() - 1);
  m_curCol = std::clamp(column, 0, table.ColumnCount() - 1);
  // Home and End stop on the nearest column the cursor may rest on.
  int unskipped = UnskippedColumn(m_curCol, m_curCol == 0 ? +1 : -1);
  if (unskipped < 0) unskipped = UnskippedColumn(m_curCol, m_curCol == 0 ? -1 : +1);
  if (unskipped >= 0) m_curCol = unskipped;
  CurrentChanged();
  SetCellSelected(m_curLevel, m_curRow, m_curCol, true);
  InvalidateCell(m_curLevel, m_curRow, m_curCol);
  EnsureCurrentVisible();
}

// Works in display rows and sheet pixels.
void CGrid::EnsureCurrentVisible() {
  if (!IsValidPosition(m_curLevel, m_curRow, m_curCol) || m_rowHeight <= 0) return;
  // A cell in a frozen pane is always in view along the frozen direction; any
  // other is brought out from under the frozen rows and columns.
  const Pane pane = PaneOfCell(m_curLevel, m_curRow, m_curCol);
  const QRect sheet = SheetRect(m_curLevel, m_curRow, m_curCol);
  if (!pane.frozenRows) {
    const int first = sheet.top() / m_rowHeight;
    // sheet.bottom() reaches into the next row by one pixel. With rows of 17, a cell in display
    // row 20 has top 340 and bottom 357, and (357 - 1) / 17 is 20.
    const int last = std::max(sheet.bottom() - 1, sheet.top()) / m_rowHeight;
    const int frozen = FrozenDisplayRows();
    const int rows = std::max(viewport()->height() / m_rowHeight - frozen, 1);
    QScrollBar* vertical = verticalScrollBar();
    const int v = vertical->value();
    if (first < frozen + v) {
      vertical->setValue(first - frozen);
    } else if (last >= frozen + v + rows) {
      // With 2 frozen rows, a page of 8 and v = 5, rows 7..14 are shown. Row 20 sets v to min(20 -
      // 2 - 8 + 1, 18) = 11, which shows rows 13..20.
      vertical->setValue(std::min(last - frozen - rows + 1, first - frozen));
    }
  }
  if (!pane.frozenColumns) {
    const int frozen = FrozenWidth();
    const int width = viewport()->width();
    QScrollBar* horizontal = horizontalScrollBar();
    const int h = horizontal->value();
    if (sheet.left() < frozen + h) {
      horizontal->setValue(sheet.left() - frozen);
    } else if (sheet.right() > h + width - 1) {
      // Its left edge wins when the cell is wider than the room for it.
      horizontal->setValue(std::min(sheet.right() - width + 1, sheet.left() - frozen));
    }
  }
}

// ---- editing -------------------------------------------------------------------

bool CGrid::IsEditing() const { return m_edit != nullptr && !m_edit->isHidden(); }

// Cells without an editor are ignored. The editor is bound to the anchor's text and choices, so a
// commit writes into the cell. It takes the cell's normal colours, not the selection's. The
// current cell does not change.
void CGrid::BeginEdit(int level, int row, int column) {
  _GRIDDATA& cell = AnchorData(level, row, column);
  if (cell.editor == EDITOR_NONE) return;
  CGridEdit& edit = Edit();
  if (!edit.isHidden()) edit.hide();  // commits the cell it was open on
  _GRIDDATA& anchor = AnchorData(level, row, column);
  const QBrush background =
      anchor.backBrush[kStateNormal].style() != Qt::NoBrush ? anchor.backBrush[kStateNormal] : m_cellBrush;
  const QColor text = anchor.textColor[kStateNormal].isValid() ? anchor.textColor[kStateNormal] : m_defaultTextColor;
  edit.Bind(&anchor.text, &anchor.choices, anchor.editor, background, text);
  // Recorded for PlaceEditor and ClipEditor, which keep the editor on this cell while scrolling
  // and resizing.
  m_editLevel = level;
  m_editRow = row;
  m_editCol = column;
  edit.Place(GetCellRect(level, row, column));
  edit.show();
  ClipEditor();
  edit.setFocus(Qt::OtherFocusReason);
}

// Returns for an invalid position or a cell without an editor, and gives the focus back to the
// grid so the keys reach keyPressEvent again.
void CGrid::EndEdit(int level, int row, int column) {
  if (row < 0 || !IsValidPosition(level, row, column)) return;
  if (AnchorData(level, row, column).editor == EDITOR_NONE) return;
  if (m_edit != nullptr) m_edit->hide();  // commits a changed text
  if (IsValidPosition(level, row, column)) InvalidateCell(level, row, column);
  setFocus(Qt::OtherFocusReason);
}

// cellCommitted carries no level, so a nested cell is told by its row and column alone.
void CGrid::NotifyCommit() {
  // A span is committed under its anchor's position, however the current cell
  // entered it (Left into the name span stops on its last member).
  int row = m_curRow;
  int column = m_curCol;
  if (IsValidPosition(m_curLevel, row, column)) Table(m_curLevel).ResolveAnchor(row, column);
  if (m_curLevel == kMainLevel && IsValidPosition(m_curLevel, row, column)) ReportCellChange(row, column);
  Q_EMIT cellCommitted(row, column);
}

// ---- clipboard -------------------------------------------------------------------

void CGrid::Copy() {
  if (IsEditing()) {
    m_edit->copy();
    return;
  }
  if (!IsValidPosition(m_curLevel, m_curRow, m_curCol)) return;
  const _GRIDDATA& cell = AnchorData(m_curLevel, m_curRow, m_curCol);
  if (cell.editor == EDITOR_NONE) return;
  QGuiApplication::clipboard()->setText(cell.text);
}

void CGrid::Cut() {
  if (IsEditing()) {
    m_edit->cut();
    return;
  }
  if (!IsValidPosition(m_curLevel, m_curRow, m_curCol)) return;
  _GRIDDATA& cell = AnchorData(m_curLevel, m_curRow, m_curCol);
  if (cell.editor == EDITOR_NONE) return;
  // The text is kept before it is cleared so the clipboard still gets it. The cell is then
  // committed as an edit would be.
  const QString kept = cell.text;
  cell.text.clear();
  InvalidateCell(m_curLevel, m_curRow, m_curCol);
  NotifyCommit();
  QGuiApplication::clipboard()->setText(kept);
}

void CGrid::Paste() {
  if (IsEditing()) {
    m_edit->paste();
    return;
  }
  if (!IsValidPosition(m_curLevel, m_curRow, m_curCol)) return;
  _GRIDDATA& cell = AnchorData(m_curLevel, m_curRow, m_curCol);
  if (cell.editor == EDITOR_NONE) return;
  // A clipboard without text leaves the cell alone. Otherwise its whole text is replaced and
  // committed.
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  if (data == nullptr || !data->hasText()) return;
  cell.text = data->text();
  InvalidateCell(m_curLevel, m_curRow, m_curCol);
  NotifyCommit();
}

// Ctrl+C and Ctrl+Insert copy, Ctrl+X and Shift+Delete cut, Ctrl+V and Shift+Insert paste. True
// when the key was one of these and was used.
bool CGrid::HandleClipboardKey(QKeyEvent* event) {
  if (IsKey(event, Qt::Key_C, Qt::ControlModifier) || IsKey(event, Qt::Key_Insert, Qt::ControlModifier)) {
    Copy();
  } else if (IsKey(event, Qt::Key_X, Qt::ControlModifier) || IsKey(event, Qt::Key_Delete, Qt::ShiftModifier)) {
    Cut();
  } else if (IsKey(event, Qt::Key_V, Qt::ControlModifier) || IsKey(event, Qt::Key_Insert, Qt::ShiftModifier)) {
    Paste();
  } else {
    return false;
  }
  event->accept();
  return true;
}

// ---- input -------------------------------------------------------------------------

bool CGrid::event(QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride) {
    // The grid's own keys win over menu shortcuts while it has the focus.
    auto* key = static_cast<QKeyEvent*>(event);
    // The same keys as HandleClipboardKey. Accepting the override makes them arrive as key presses
    // instead of firing a shortcut.
    const bool clipboard =
        IsKey(key, Qt::Key_C, Qt::ControlModifier) || IsKey(key, Qt::Key_Insert, Qt::ControlModifier) ||
        IsKey(key, Qt::Key_X, Qt::ControlModifier) || IsKey(key, Qt::Key_Delete, Qt::ShiftModifier) ||
        IsKey(key, Qt::Key_V, Qt::ControlModifier) || IsKey(key, Qt::Key_Insert, Qt::ShiftModifier);
    // Plain Delete, Return and Enter are kept from shortcuts too, with or without the keypad flag.
    const bool plain = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
    if (clipboard ||
        (plain && (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter))) {
      event->accept();
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

// A busy grid swallows clicks, and buttons other than the left go to the base class. The edit on
// the current cell is committed first.
void CGrid::mousePressEvent(QMouseEvent* event) {
  if (IsBusy()) {
    event->accept();
    return;
  }
  if (event->button() != Qt::LeftButton) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  const QPoint point = event->position().toPoint();
  EndEdit(m_curLevel, m_curRow, m_curCol);
  const int border = HitColumnBorder(point);
  // A press on a sizable border starts sizing; the current cell and the focus stay as they are.
  if (border >= 0) {
    viewport()->setCursor(Qt::SizeHorCursor);
    m_sizingColumn = border;
    return;
  }
  setFocus(Qt::MouseFocusReason);
  m_sizingColumn = -1;
  const Hit hit = HitTest(point);
  if (!hit.onCell) return;
  if (hit.column >= 0) {
    SetCurrentCell(hit.level, hit.row, hit.column);
  } else if (hit.level == kMainLevel && m_hierarchy[hit.row].table) {
    m_hierarchy[hit.row].expanded = !m_hierarchy[hit.row].expanded;
    LayoutChanged();
  }
}

void CGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (IsBusy()) {
    event->accept();
    return;
  }
  m_sizingColumn = -1;
}

void CGrid::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (m_sizingColumn >= 0 && m_sizingColumn < ColumnCount()) {
    // The width runs from the column's left edge to the mouse, at least twice the margin. With a
    // left of 66 and a margin of 2, a mouse at x 60 gives 4.
    const int width = std::max(point.x() - ColumnLeft(m_sizingColumn), 2 * m_margin);
    m_columns[m_sizingColumn].width = width;
    LayoutChanged();
    return;
  }
  // Reached without a button as well, through the viewport's mouse tracking, to show the size
  // cursor.
  if (HitColumnBorder(point) >= 0) {
    viewport()->setCursor(Qt::SizeHorCursor);
  } else {
    viewport()->unsetCursor();
  }
}

// The first press of the double-click has already made this cell current through SetCurrentCell,
// so only the position is set again. cellActivated is emitted even when the cell opens no editor.
void CGrid::mouseDoubleClickEvent(QMouseEvent* event) {
  if (IsBusy()) {
    event->accept();
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  const Hit hit = HitTest(event->position().toPoint());
  if (!hit.onCell || hit.column < 0) return;
  m_curLevel = hit.level;
  m_curRow = hit.row;
  m_curCol = hit.column;
  BeginEdit(hit.level, hit.row, hit.column);
  Q_EMIT cellActivated(hit.row, hit.column);
}

// Emits the anchor's position, as NotifyCommit does.
void CGrid::Activate() {
  int row = m_curRow;
  int column = m_curCol;
  Table(m_curLevel).ResolveAnchor(row, column);
  Q_EMIT cellActivated(row, column);
}

// Only for a cell whose editor is EDITOR_CHOICE; true when the list was opened.
bool CGrid::OpenChoices() {
  if (!IsValidPosition(m_curLevel, m_curRow, m_curCol)) return false;
  if (AnchorData(m_curLevel, m_curRow, m_curCol).editor != EDITOR_CHOICE) return false;
  BeginEdit(m_curLevel, m_curRow, m_curCol);
  Edit().ShowList();
  return true;
}

// The key is sent, as a copy, to the editor that BeginEdit opened, so the first keystroke becomes
// its first character. Nothing is sent when no editor is shown.
void CGrid::StartTyping(QKeyEvent* event) {
  if (!IsValidPosition(m_curLevel, m_curRow, m_curCol)) return;
  BeginEdit(m_curLevel, m_curRow, m_curCol);
  if (!IsEditing()) return;
  QKeyEvent forwarded(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                      static_cast<quint16>(event->count()));
  QCoreApplication::sendEvent(m_edit, &forwarded);
}

// Clipboard keys run even while busy; every other key is swallowed then.
void CGrid::keyPressEvent(QKeyEvent* event) {
  if (HandleClipboardKey(event)) return;
  if (IsBusy()) {
    event->accept();
    return;
  }
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const bool hasCurrent = m_curRow >= 0 && IsValidPosition(m_curLevel, m_curRow, m_curCol);
  const int rows = hasCurrent ? Table(m_curLevel).RowCount() : 0;
  const int columns = hasCurrent ? Table(m_curLevel).ColumnCount() : 0;
  // A page is the rows that scroll; the frozen ones stay.
  const int page = m_rowHeight > 0 ? std::max(viewport()->height() / m_rowHeight - FrozenDisplayRows(), 1) : 1;
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  const int editor = hasCurrent ? AnchorData(m_curLevel, m_curRow, m_curCol).editor : EDITOR_NONE;
  switch (event->key()) {
    case Qt::Key_Left:
      if (hasCurrent && m_curCol > 0) MoveByKey(0, -1);
      break;
    case Qt::Key_Up:
      if (hasCurrent && m_curRow > 0) MoveByKey(-1, 0);
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // On a cell that opens no editor Enter does what a double-click does;
      // after an edit it moves on to the next column.
      if (hasCurrent && editor == EDITOR_NONE) {
        Activate();
        break;
      }
      [[fallthrough]];
    case Qt::Key_Right:
      if (hasCurrent && m_curCol < columns - 1) MoveByKey(0, +1);
      break;
    case Qt::Key_Down:
      // Alt+Down opens the choice list as F4 does.
      if (event->modifiers() & Qt::AltModifier) {
        OpenChoices();
        break;
      }
      if (hasCurrent && m_curRow < rows - 1) MoveByKey(+1, 0);
      break;
    case Qt::Key_F2:
      // The edit key: the editor with the cell's text, or the double-click's
      // action on a cell without one.
      if (hasCurrent && editor != EDITOR_NONE) {
        BeginEdit(m_curLevel, m_curRow, m_curCol);
      } else if (hasCurrent) {
        Activate();
      }
      break;
    case Qt::Key_F4: OpenChoices(); break;
    // Space on a cell with an editor opens it with the blank typed.
    case Qt::Key_Space:
      if (hasCurrent && plain && editor == EDITOR_NONE) {
        Activate();
      } else {
        StartTyping(event);
      }
      break;
    case Qt::Key_PageUp:
      if (hasCurrent) MoveTo(m_curRow - page, m_curCol);
      break;
    case Qt::Key_PageDown:
      if (hasCurrent) MoveTo(m_curRow + page, m_curCol);
      break;
    case Qt::Key_Home:
      if (hasCurrent) MoveTo(ctrl ? 0 : m_curRow, 0);
      // The first cell may lie in the frozen panes, which keep any scroll:
      // the sheet's start is shown as well.
      if (hasCurrent && ctrl) {
        horizontalScrollBar()->setValue(0);
        verticalScrollBar()->setValue(0);
      }
      break;
    case Qt::Key_End:
      if (hasCurrent) MoveTo(ctrl ? rows - 1 : m_curRow, columns - 1);
      break;
    case Qt::Key_Delete: {
      // Delete empties the cell through its editor, as Backspace would.
      QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
      StartTyping(&backspace);
      break;
    }
    default:
      // Printable text without Ctrl, Alt or Meta starts an edit. Any other key goes to the base
      // class unaccepted, so it can scroll or reach the parent.
      if (!event->text().isEmpty() && (event->text().at(0).isPrint() || event->key() == Qt::Key_Backspace) &&
          !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        StartTyping(event);
        break;
      }
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  event->accept();
}

void CGrid::focusInEvent(QFocusEvent* event) {
  // No repaint: the selection turns active with the next paint that reaches it.
  m_hasFocus = 1;
  // Reached from the keyboard with no current cell, the keys need one to
  // start from: the first cell that scrolls (the sheet's first typed cell,
  // past the frozen headings and labels). A click chooses its own.
  if (event->reason() != Qt::MouseFocusReason && !IsValidPosition(m_curLevel, m_curRow, m_curCol) && RowCount() > 0 &&
      ColumnCount() > 0) {
    // With one frozen row and two frozen columns this is row 1, column 2, or the next column right
    // that is not skipped.
    const int row = std::min(m_frozenRows, RowCount() - 1);
    int column = std::min(m_frozenColumns, ColumnCount() - 1);
    if (const int unskipped = UnskippedColumn(column, +1); unskipped >= 0) column = unskipped;
    SetCurrentCell(kMainLevel, row, column);
  }
  event->accept();
}

// Unlike focusInEvent this repaints, so the selection turns to its inactive colours at once.
void CGrid::focusOutEvent(QFocusEvent* event) {
  m_hasFocus = 0;
  viewport()->update();
  event->accept();
}

// The page sizes and the pane areas depend on the viewport, so the bars and the editor follow it.
void CGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
  PlaceEditor();
}

void CGrid::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  // Only after construction and only for a font other than the grid's. The cached texts were laid
  // out with the old font and are dropped, and the row height and the layout are measured again.
  if (event->type() == QEvent::FontChange && m_built && font() != m_font) {
    m_font = font();
    if (m_edit != nullptr) {
      m_edit->setFont(m_font);
      m_edit->List()->setFont(m_font);
    }
    m_textCache.clear();
    MeasureRowHeight();
    LayoutChanged();
  }
}

}  // namespace grid
