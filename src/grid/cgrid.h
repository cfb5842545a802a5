#pragma once

#include "grid/gridtable.h"
#include "platform/colours.h"

#include <QAbstractScrollArea>
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QPen>
#include <QRect>
#include <QStaticText>

#include <atomic>
#include <vector>

class QAccessibleInterface;
class QPainter;

namespace grid {

class CGridEdit;

// The program's spreadsheet-like view: a table of text cells with spans,
// per-cell colours, editor kinds and choice lists, painted by the control itself
// and edited in place through one editor (CGridEdit). It knows cells, nothing of
// what they mean: whoever owns the grid lays the table out (ResetTable, Table,
// the column setters), fills the texts and answers the commits.
//
// Coordinates. Rows and columns are 0-based; level -1 is the main table and
// level k the nested table under main row k. Every position outside a table
// raises platform::InvalidArgumentException; nothing is clamped. Every cell
// accessor works on the span's anchor, so all members of a span read and write
// the same data. Rectangles are in viewport coordinates and include the right
// and bottom border pixel that a cell shares with its neighbours.
//
// Frozen panes. The first FrozenRows() main rows (with the nested rows under
// them) stay at the top and the first FrozenColumns() columns (with the left
// strip) at the left while the rest scrolls, as in a spreadsheet: the viewport
// is cut into up to four panes, each scrolled only along its free direction. A
// span that crosses the line is painted in each pane it reaches, clipped there;
// its rectangle (GetCellRect) is the one of its anchor's pane. The cursor keys
// keep the current cell out from under the frozen panes, and an open editor is
// clipped where scrolling takes its cell under them.
//
// Thread use: everything on the GUI thread, except SetBusy/IsBusy.
//
// Signals:
//   cellCommitted(row, column)   an editor, Cut or Paste changed the text of the
//                                current cell (on CurrentLevel). The position is
//                                the anchor's when the current cell is a span
//                                member. The new text is already in the cell.
//                                Emitted synchronously; the receiver may rewrite
//                                any cell, and may even ClearGrid.
//   cellActivated(row, col)      a double-click on a cell of the current level
//                                (after the editor, if any, has opened on it),
//                                or Enter, F2 or Space on a current cell that
//                                has no editor. A span answers as its anchor.
//   currentCellChanged(level, row, column)
//                                a click or a key made another cell current.
class CGrid : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int kMainLevel = -1;
  static constexpr int kStripColumn = -1;
  // Drawing states of a cell.
  static constexpr int kStateNormal = 0;
  static constexpr int kStateSelectedInactive = 1;
  static constexpr int kStateSelectedActive = 2;

  static QColor DefaultGridColor() { return QColor::fromRgb(platform::kDefaultGridColour); }
  static QColor ActiveSelectionColor() { return QColor::fromRgb(platform::kSheetSelection.background); }

  // An empty table (0 x 0) with the default colours and font.
  explicit CGrid(QWidget* parent = nullptr);
  ~CGrid() override;

  // ---- colours and font --------------------------------------------------
  // The grid colour draws the cell borders, the left strip and the selected
  // cell while the grid lacks the focus. Does not repaint.
  void SetGridColor(const QColor& color);
  QColor GridColor() const { return m_gridPen.color(); }
  // The font of every cell and of the editors: 8-point "MS Sans Serif".
  const QFont& GridFont() const { return m_font; }

  // ---- layout ------------------------------------------------------------
  // Deletes every cell, nested table and column (0 x 0). An open editor is
  // closed without committing: the cell it was editing is gone.
  void ClearGrid();
  // ClearGrid, then rows x columns new cells, columns 50 pixels wide and not
  // sizable, one empty hierarchy record per row.
  void ResetTable(int rows, int columns);

  // The table of a level (-1 main, k nested under main row k); throws when the
  // level names no nested table. Use it to build a layout, then LayoutChanged().
  GridTable& Table(int level = kMainLevel);
  const GridTable& Table(int level = kMainLevel) const;
  int RowCount() const { return m_table.RowCount(); }
  int ColumnCount() const { return m_table.ColumnCount(); }

  int ColumnWidth(int column) const;
  void SetColumnWidth(int column, int width);
  bool IsColumnSizable(int column) const;
  void SetColumnSizable(int column, bool sizable);
  // strip + every column width: the sheet's width without the last border pixel.
  int SheetWidth() const;
  // A column the cursor keys step over, such as a thin gap between groups of
  // columns; a click still makes its cells current.
  bool IsColumnSkipped(int column) const;
  void SetColumnSkipped(int column, bool skipped);
  // Rows (of the main table, from the top) and columns (from the left) that stay
  // in view while the sheet scrolls; counts beyond the table freeze all of it.
  // ResetTable sets both to 0.
  void SetFrozenRows(int rows);
  void SetFrozenColumns(int columns);
  int FrozenRows() const { return m_frozenRows; }
  int FrozenColumns() const { return m_frozenColumns; }
  // After the table was changed in place through Table(): spans, widths and
  // scroll ranges taken again, everything repainted.
  void LayoutChanged();

  // Nested tables (the hierarchy): one optional table per main row, drawn
  // under the row while expanded, with an expander box in the left strip.
  void SetNestedTable(int mainRow, std::unique_ptr<GridTable> table);
  GridTable* NestedTable(int mainRow) const;
  void SetExpanded(int mainRow, bool expanded);
  bool IsExpanded(int mainRow) const;

  // ---- cells ---------------------------------------------------------------
  void SetCellText(int row, int column, const QString& text);
  void SetCellText(int level, int row, int column, const QString& text);
  QString GetCellText(int row, int column) const { return GetCellText(kMainLevel, row, column); }
  QString GetCellText(int level, int row, int column) const;
  // What a cell's colour means, for those who cannot see it ("refused", "needs
  // a justification"): assistive technology reads it as the cell's
  // description. Empty: the colours mean nothing worth saying.
  void SetCellNote(int row, int column, const QString& note);
  QString GetCellNote(int row, int column) const;
  // Normal-state (state 0) text colour and background of a main-table cell; an
  // invalid colour gives the cell back the grid's own.
  void SetCellTextColor(int row, int column, const QColor& color);
  void SetCellBackColor(int row, int column, const QColor& color);
  // The brush of a drawing state (Qt::NoBrush when the cell has none), the
  // brush's colour and the text colour of a state (invalid when none).
  QBrush GetCellBrush(int level, int row, int column, int state) const;
  QColor GetCellBrushColor(int level, int row, int column, int state) const;
  QColor GetCellTextColor(int level, int row, int column, int state) const;
  int GetCellEditor(int level, int row, int column) const;
  QStringList GetCellChoices(int level, int row, int column) const;
  void SetCellEditor(int level, int row, int column, int kind, const QStringList& choices = {});
  void SetCellFormat(int level, int row, int column, int format);
  int GetCellFormat(int level, int row, int column) const;
  void SetCellSelected(int level, int row, int column, bool selected);
  bool IsCellSelected(int level, int row, int column) const;

  // ---- geometry ------------------------------------------------------------
  int Margin() const { return m_margin; }
  int StripWidth() const { return m_stripWidth; }
  // Height of every row: the height of "Pp0" in the grid font plus twice the
  // margin. Measured at creation and whenever the font changes.
  int RowHeight() const { return m_rowHeight; }
  // A cell's rectangle (a span member: the whole span's). Column -1 is the left
  // strip. An empty rectangle for a nested row whose table is collapsed.
  QRect GetCellRect(int level, int row, int column) const;

  struct Hit {
    int level = kMainLevel;
    int row = -1;
    int column = -1;  // -1: the strip; ColumnCount(): past the last column
    bool onCell = false;
  };
  // The cell under a viewport point; a point inside a span gives the anchor.
  Hit HitTest(const QPoint& point) const;
  // The sizable column whose right border is within 2 pixels of the point, or -1.
  int HitColumnBorder(const QPoint& point) const;

  // ---- current cell ----------------------------------------------------------
  // None until a click, a key or SetCurrentCell makes one; the grid reached by
  // the keyboard without one starts on the first cell past the frozen panes.
  int CurrentLevel() const { return m_curLevel; }
  int CurrentRow() const { return m_curRow; }  // -1: none
  int CurrentColumn() const { return m_curCol; }
  // Makes a cell current and selected, as a click on it does.
  void SetCurrentCell(int level, int row, int column);
  // The same, and scrolls the cell into view: a cell the program points the
  // user to. An open editor commits first.
  void GoToCell(int level, int row, int column);
  // Moves the current cell one step (exactly one of drow, dcol is +-1) on its
  // level's table: out of a span onto the first cell past it, into a span onto
  // its first member, clamped to the table. Does not touch the selection mark.
  void MoveCurrent(int drow, int dcol);

  // ---- editing ----------------------------------------------------------------
  // Opens the editor over a cell with an editor kind; nothing for other cells.
  void BeginEdit(int level, int row, int column);
  // Closes the editor (which commits a changed text) and gives the focus back
  // to the grid; nothing when the cell has no editor. Without arguments: on the
  // current cell (what a refill of the sheet does first).
  void EndEdit(int level, int row, int column);
  void EndEdit() { EndEdit(m_curLevel, m_curRow, m_curCol); }
  bool IsEditing() const;
  // The in-place editor, made the first time it is asked for.
  CGridEdit* Editor() const { return &Edit(); }

  // ---- input lock -------------------------------------------------------------
  // While set, clicks and keys are dropped; scrolling, focus, resizing and the
  // clipboard keep working. Any thread may set it.
  void SetBusy(bool busy) { m_busy.store(busy ? 1 : 0); }
  bool IsBusy() const { return m_busy.load() != 0; }

 public Q_SLOTS:
  // One cell's text as plain text. Inside an open editor they act on the
  // editor. Otherwise: Copy only from an editable cell; Cut empties an editable
  // cell and commits; Paste sets an editable cell's text when the clipboard
  // holds text, and commits.
  void Copy();
  void Cut();
  void Paste();

 Q_SIGNALS:
  void cellCommitted(int row, int column);
  void cellActivated(int row, int column);
  void currentCellChanged(int level, int row, int column);

 protected:
  // Called each time a click or a key makes another cell current.
  virtual void OnCurrentCellChanged();

  // Paints one cell (column -1: the strip) with its state's colours into rect,
  // the cell's rectangle in the pane being painted.
  void DrawCell(QPainter& painter, const QRect& rect, int level, int row, int column);
  void UpdateScrollBars();

  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  friend class CGridEdit;
  friend QAccessibleInterface* GridAccessibleFactory(const QString& className, QObject* object);
  struct Colors {
    QBrush brush;
    QColor text;
  };
  struct DisplayRow {
    int level;
    int row;
  };
  // One of the up to four panes: what it shows and where.
  struct Pane {
    bool frozenRows;     // the rows that stay at the top
    bool frozenColumns;  // the strip and the columns that stay at the left
    QRect area;          // viewport coordinates
    QPoint offset;       // sheet to viewport
  };

  Colors SelectCellColors(int level, int row, int column) const;
  _GRIDDATA& AnchorData(int level, int row, int column);
  const _GRIDDATA& AnchorData(int level, int row, int column) const;
  int ColumnLeft(int column) const;
  int NestedRowsBefore(int mainRow) const;
  int DisplayRowCount() const;
  int DisplayIndex(int level, int row) const;
  std::vector<DisplayRow> DisplayRows() const;
  // Frozen geometry: the display rows and the width (strip included) that
  // stay in view; 0 when nothing is frozen that way.
  int FrozenDisplayRows() const;
  int FrozenWidth() const;
  bool IsFrozenColumn(int column) const;
  Pane PaneOf(bool frozenRows, bool frozenColumns) const;
  // The pane that holds a cell (a span: its anchor).
  Pane PaneOfCell(int level, int row, int column) const;
  // A cell's rectangle in the unscrolled sheet (a span member: the whole span).
  QRect SheetRect(int level, int row, int column) const;
  // The nearest column from `column` on, stepping by step (+-1), that the
  // cursor does not skip; -1 when there is none that way.
  int UnskippedColumn(int column, int step) const;
  CGridEdit& Edit() const;
  void PlaceEditor();
  void ClipEditor();
  void MeasureRowHeight();
  void PaintCells(QPainter& painter, const QRect& dirty);
  bool IsValidPosition(int level, int row, int column) const;
  void CurrentChanged();
  void InvalidateCell(int level, int row, int column);
  void MoveByKey(int drow, int dcol);
  void MoveTo(int row, int column);
  void Activate();
  bool OpenChoices();
  void EnsureCurrentVisible();
  bool HandleClipboardKey(QKeyEvent* event);
  void StartTyping(QKeyEvent* event);
  void DropEdit();
  void DrawCellText(QPainter& painter, const QRect& rect, const _GRIDDATA& cell);
  void NotifyCommit();
  void ReportCurrentCell();
  void ReportCellChange(int row, int column);

  int m_margin = 2;
  bool m_readerAttached = false;  // assistive technology asked for the grid: it hears the changes
  std::atomic<int> m_busy{0};
  GridTable m_table;
  std::vector<_COLDATA> m_columns;
  std::vector<int> m_columnLefts;  // sheet x of each column's left border, no scrolling
  std::vector<_GRIDHIERARCHIC> m_hierarchy;
  int m_rowHeight = 0;
  int m_stripWidth = 14;
  int m_frozenRows = 0;
  int m_frozenColumns = 0;
  int m_sizingColumn = -1;
  QFont m_font;
  QBrush m_cellBrush{QColor::fromRgb(platform::kSheetPaper)};
  QBrush m_inactiveSelectionBrush;
  QBrush m_activeSelectionBrush;
  QBrush m_stripBrush;
  QColor m_defaultTextColor{QColor::fromRgb(platform::kSheetText)};
  QColor m_inactiveSelectionTextColor{QColor::fromRgb(platform::kSheetText)};  // follows the grid colour
  QColor m_activeSelectionTextColor{QColor::fromRgb(platform::kSheetSelection.text)};
  QPen m_gridPen;
  QPen m_framePen{Qt::black};
  int m_hasFocus = 0;
  int m_curRow = -1;
  int m_curCol = -1;
  int m_curLevel = kMainLevel;
  // Made at the first edit, not with the grid: a line edit, its list and its
  // button cost the first paint a tenth of the work the grid's own paint does.
  mutable CGridEdit* m_edit = nullptr;  // child of the viewport
  bool m_built = false;                 // past the constructor's font set-up
  int m_editLevel = kMainLevel;         // the cell the editor was last opened on
  int m_editRow = -1;
  int m_editCol = -1;
  // Laid-out one-line texts: a sheet repeats the same few dozen texts, and
  // laying a text out costs more than drawing it.
  struct LaidOutText {
    QStaticText text;
    qreal width;
  };
  QHash<QString, LaidOutText> m_textCache;
};

}  // namespace grid
