#include "monthview.h"

#include <QContextMenuEvent>
#include <QMenu>

#include "app/document.h"
#include "app/monthsheet.h"
#include "app/sheetlayout.h"
#include "sheetgrid.h"

namespace desktop {
namespace {

QColor ColorOf(app::SheetColor rgb) { return QColor::fromRgb(QRgb(rgb)); }

}  // namespace

CMonthView::CMonthView(app::CTempex_ZUNKDoc& doc, QWidget* parent) : grid::CGrid(parent), m_doc(doc) {
  setAccessibleName(tr("Month sheet"));
  BuildMonthLayout();
  // The sheet takes the keys when the window opens: the month is what one
  // works on, not the toolbar.
  setFocus(Qt::OtherFocusReason);
  connect(this, &grid::CGrid::cellCommitted, this, &CMonthView::CommitCell);
  connect(this, &grid::CGrid::cellActivated, this, &CMonthView::ActivateCell);
  connect(&m_doc, &app::CTempex_ZUNKDoc::updateAllViews, this, &CMonthView::OnUpdate);
  connect(&m_doc, &app::CTempex_ZUNKDoc::monthLayoutReset, this, &CMonthView::BuildMonthLayout);
  connect(&m_doc, &app::CTempex_ZUNKDoc::busyChanged, this, [this](bool busy) { SetBusy(busy); });
}

void CMonthView::BuildMonthLayout() {
  ApplySheetLayout(*this, app::SheetLayout::Month());
  // The headings, the month and the year, and the day labels stay in view
  // while a small window scrolls the sheet.
  SetFrozenRows(app::sheet::FIRST_DAY_ROW);
  SetFrozenColumns(app::sheet::COL_LABEL + 1);
}

void CMonthView::OnUpdate(int hint) {
  // The editor's own commit updates the views again; that inner update is the
  // one that counts, and this one goes on with the month it left.
  if (IsEditing() && !m_updating) EndEdit(CurrentLevel(), CurrentRow(), CurrentColumn());
  m_updating = true;
  const app::MonthSheet contents(m_doc.Month(), hint);
  for (int r = 0; r < app::sheet::ROWS && r < RowCount(); ++r) {
    for (int c = 0; c < app::sheet::COLS && c < ColumnCount(); ++c) {
      const app::SheetCell& cell = contents.At(r, c);
      if (cell.written) SetCellText(r, c, cell.text);
      if (cell.textColor) SetCellTextColor(r, c, ColorOf(*cell.textColor));
      if (cell.background) {
        SetCellBackColor(r, c, ColorOf(*cell.background));
        SetCellNote(r, c, app::SheetMarkNote(r, c, *cell.background, GetCellText(r, c)));
      }
    }
  }
  m_updating = false;
  viewport()->update();
}

void CMonthView::CommitCell(int row, int column) {
  // An import owns the month until it ends; its refresh puts the cell back.
  if (m_doc.IsWorkerRunning()) return;
  const auto writes = m_doc.CommitSheetCell(row, column, [this](int r, int c) { return GetCellText(r, c); });
  for (const app::CTempex_ZUNKDoc::CellWrite& w : writes) {
    if (w.text) SetCellText(w.row, w.column, *w.text);
    if (w.textColor) SetCellTextColor(w.row, w.column, ColorOf(*w.textColor));
    if (w.background) {
      SetCellBackColor(w.row, w.column, ColorOf(*w.background));
      SetCellNote(w.row, w.column, app::SheetMarkNote(w.row, w.column, *w.background, GetCellText(w.row, w.column)));
    }
  }
  viewport()->update();
}

void CMonthView::ActivateCell(int row, int column) {
  const app::SheetCellRole cell = app::RoleAt(row, column);
  if (cell.role == app::SheetRole::Giust && !m_doc.IsWorkerRunning()) m_doc.EditGiust(cell.index, cell.day);
}

void CMonthView::contextMenuEvent(QContextMenuEvent* event) {
  if (m_contextActions.isEmpty() || IsBusy()) return;
  QMenu menu(tr("Edit"), this);
  menu.addActions(m_contextActions);
  menu.exec(event->globalPos());
}

}  // namespace desktop
