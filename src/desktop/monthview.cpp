#include "monthview.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <array>

#include "app/document.h"
#include "app/monthsheet.h"
#include "grid/monthlayout.h"

namespace desktop {
namespace {

namespace sheet = app::sheet;
namespace layout = grid::month;

// The grid lays the sheet out and the document fills it: both must number its
// rows and columns alike, or a refill writes into the wrong cells.
static_assert(layout::kMonthRow == 1 && layout::kYearRow == 2 && layout::kFirstDayRow == sheet::FIRST_DAY_ROW &&
              layout::kLastDayRow == sheet::LAST_DAY_ROW && layout::kTotalsRow == sheet::TOTALS_ROW &&
              layout::kOvertimeRow == sheet::OVERTIME_ROW && layout::kBalanceRow == sheet::BALANCE_ROW &&
              layout::kBalanceRow + 1 == sheet::ROWS);
static_assert(layout::kDateColumn == sheet::COL_LABEL && layout::kFirstStampColumn == sheet::COL_STAMP_FIRST &&
              layout::kLastStampColumn == sheet::COL_STAMP_LAST && layout::kTripInColumn == sheet::COL_TRIP_IN &&
              layout::kTripOutColumn == sheet::COL_TRIP_OUT && layout::kWorkColumn == sheet::COL_ORE_LAVORO &&
              layout::kOtherDaytimeColumn == sheet::COL_ALTRE_DIUR && layout::kFlexColumn == sheet::COL_ELAST &&
              layout::kLunchColumn == sheet::COL_PRANZO && layout::kTripDeltaColumn == sheet::COL_DELT_TRASF &&
              layout::kTripColumn == sheet::COL_TRASF && layout::kDaytimeColumn == sheet::COL_DIURNO &&
              layout::kFirstGiustColumn == sheet::COL_GIUST_FIRST && layout::kSaldoColumn == sheet::COL_SALDO &&
              layout::kSaldoColumn + 1 == sheet::COLS && layout::kPreviousBalanceColumn == sheet::COL_SALDO_PREC &&
              layout::kNameColumn == sheet::COL_NOME);

QColor ColorOf(app::SheetColor rgb) { return QColor::fromRgb(QRgb(rgb)); }

bool IsDayRow(int row) { return row >= sheet::FIRST_DAY_ROW && row <= sheet::LAST_DAY_ROW; }

}  // namespace

CMonthView::CMonthView(app::CTempex_ZUNKDoc& doc, QWidget* parent) : grid::CGrid(parent), m_doc(doc) {
  connect(this, &grid::CGrid::cellCommitted, this, &CMonthView::CommitCell);
  connect(this, &grid::CGrid::justificationRequested, this, [this](int day, int slot) {
    if (!m_doc.IsWorkerRunning()) m_doc.EditGiust(slot, day);
  });
  connect(&m_doc, &app::CTempex_ZUNKDoc::UpdateAllViews, this, &CMonthView::OnUpdate);
  connect(&m_doc, &app::CTempex_ZUNKDoc::MonthLayoutReset, this, &grid::CGrid::BuildMonthLayout);
  connect(&m_doc, &app::CTempex_ZUNKDoc::BusyChanged, this, [this](bool busy) { SetBusy(busy); });
}

void CMonthView::OnUpdate(int hint) {
  // The editor's own commit updates the views again; that inner update is the
  // one that counts, and this one goes on with the month it left.
  if (IsEditing() && !m_updating) EndEdit(CurrentLevel(), CurrentRow(), CurrentColumn());
  m_updating = true;
  const app::MonthSheet contents(m_doc.m_month, hint);
  for (int r = 0; r < sheet::ROWS && r < RowCount(); ++r) {
    for (int c = 0; c < sheet::COLS && c < ColumnCount(); ++c) {
      const app::SheetCell& cell = contents.At(r, c);
      if (cell.written) SetCellText(r, c, cell.text);
      if (cell.textColor) SetCellTextColor(r, c, ColorOf(*cell.textColor));
      if (cell.background) SetCellBackColor(r, c, ColorOf(*cell.background));
    }
  }
  m_updating = false;
  viewport()->update();
}

void CMonthView::SetErrorMark(int row, int column, bool error) {
  SetCellBackColor(row, column, ColorOf(error ? app::SHEET_RED : app::SHEET_WHITE));
}

void CMonthView::CommitCell(int row, int column) {
  // An import owns the month until it ends; its refresh puts the cell back.
  if (m_doc.IsWorkerRunning()) return;
  if (column == sheet::COL_LABEL && (row == 1 || row == 2)) {
    m_doc.CommitMonthYear(GetCellText(1, 0), GetCellText(2, 0));
  } else if (IsDayRow(row) && column >= sheet::COL_STAMP_FIRST && column <= sheet::COL_STAMP_LAST) {
    std::array<QString, 6> texts;
    std::array<bool, 6> errors{};
    for (int i = 0; i < 6; ++i) texts[i] = GetCellText(row, sheet::COL_STAMP_FIRST + i);
    m_doc.SetDayStamps(row - sheet::FIRST_DAY_ROW, texts, errors);
    for (int i = 0; i < 6; ++i) {
      SetCellText(row, sheet::COL_STAMP_FIRST + i, texts[i]);
      SetErrorMark(row, sheet::COL_STAMP_FIRST + i, errors[i]);
    }
  } else if (IsDayRow(row) && column == sheet::COL_ELAST) {
    SetErrorMark(row, column, m_doc.SetDayFlexTime(GetCellText(row, column), row - sheet::FIRST_DAY_ROW));
  } else if (IsDayRow(row) && (column == sheet::COL_TRIP_IN || column == sheet::COL_TRIP_OUT)) {
    std::array<QString, 2> texts{GetCellText(row, sheet::COL_TRIP_IN), GetCellText(row, sheet::COL_TRIP_OUT)};
    std::array<bool, 2> errors{};
    m_doc.SetDayTripTimes(row - sheet::FIRST_DAY_ROW, texts, errors);
    for (int i = 0; i < 2; ++i) {
      SetCellText(row, sheet::COL_TRIP_IN + i, texts[i]);
      SetErrorMark(row, sheet::COL_TRIP_IN + i, errors[i]);
    }
  } else if (IsDayRow(row) && column == sheet::COL_PRANZO) {
    if (m_doc.SetDayTripLunch(GetCellText(row, column), row - sheet::FIRST_DAY_ROW)) SetErrorMark(row, column, true);
  } else if (row == sheet::BALANCE_ROW && column == sheet::COL_SALDO_PREC) {
    QString text = GetCellText(row, column);
    const bool error = m_doc.SetPreviousBalance(text);
    SetCellText(row, column, text);
    if (error) SetCellTextColor(row, column, ColorOf(app::SHEET_BLACK));
    SetErrorMark(row, column, error);
  } else if (row == sheet::OVERTIME_ROW && column == sheet::COL_SALDO) {
    QString text = GetCellText(row, column);
    const bool error = m_doc.SetOvertime(text);
    SetCellText(row, column, text);
    SetErrorMark(row, column, error);
  } else if (row == sheet::BALANCE_ROW && column == sheet::COL_NOME) {
    m_doc.CommitName(GetCellText(row, column));
  }
  viewport()->update();
}

void CMonthView::contextMenuEvent(QContextMenuEvent* event) {
  if (m_contextActions.isEmpty() || IsBusy()) return;
  QMenu menu(tr("Edit"), this);
  menu.addActions(m_contextActions);
  menu.exec(event->globalPos());
}

}  // namespace desktop
