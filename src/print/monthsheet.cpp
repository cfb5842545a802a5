// Page 1: the month sheet as the grid shows it, a landscape table of 20 columns
// for 31 days with the totals, the balances and the legend of the codes, turned
// across the portrait sheet.

#include <QString>

#include <array>
#include <optional>
#include <vector>

#include "app/sheetlayout.h"
#include "print/forms.h"
#include "print/printcontext.h"
#include "print/printfields.h"

namespace print {
namespace {

constexpr double kColumnWidth = 12.8;
constexpr double kHeadHeight = 13;
constexpr double kRowHeight = 4.4;
constexpr int kCentred = ML_HCENTER | ML_VCENTER;

// The printed table: the sheet's columns without its gaps, each 12.8 mm wide,
// with one more millimetre where the sheet has a gap, so the stamps, the trip,
// the computed values and the codes stand apart as on the screen.
struct PrintedColumn {
  int sheetColumn;
  double left;
};

std::vector<PrintedColumn> PrintedColumns() {
  const app::SheetLayout& layout = app::SheetLayout::Month();
  std::vector<PrintedColumn> columns;
  double at = 15;
  for (int c = 0; c < layout.Columns(); ++c) {
    if (layout.Column(c).gap) {
      if (!columns.empty()) at += 1;
      continue;
    }
    columns.push_back({c, at});
    at += kColumnWidth;
  }
  return columns;
}

const std::vector<PrintedColumn>& Columns() {
  static const std::vector<PrintedColumn> columns = PrintedColumns();
  return columns;
}

// The left edge of the printed column that shows a sheet column.
double LeftOf(int sheetColumn) {
  for (const PrintedColumn& c : Columns())
    if (c.sheetColumn == sheetColumn) return c.left;
  return 0;
}

QRectF Ltrb(double l, double t, double r, double b) { return QRectF(QPointF(l, t), QPointF(r, b)); }

void Cell(CPrintContext& pc, double x, double y, double h, const QString& text) {
  pc.RectBox(x, y, kColumnWidth, h);
  if (!text.isEmpty()) pc.DrawMultiline(text, Ltrb(x, y, x + kColumnWidth, y + h), kCentred);
}

QString DayLabel(IPrintFields& doc, int row) {
  return QStringLiteral("%1 %2").arg(doc.GetPrintField(row, app::PF_WEEKDAY)).arg(row + 1);
}

void DrawTable(CPrintContext& pc, IPrintFields& doc) {
  using namespace app::sheet;
  const app::SheetLayout& layout = app::SheetLayout::Month();
  pc.SetFont(9, QStringLiteral("ARIAL"), 0, 0);
  double y = 24;
  for (const PrintedColumn& c : Columns()) Cell(pc, c.left, y, kHeadHeight, layout.Column(c.sheetColumn).heading);
  y += kHeadHeight;

  for (int r = 0; r < DAY_ROWS; ++r, y += kRowHeight) {
    for (const PrintedColumn& c : Columns()) {
      const std::optional<app::PrintField> field = app::DayPrintField(c.sheetColumn);
      Cell(pc, c.left, y, kRowHeight, field ? doc.GetPrintField(r, *field) : DayLabel(doc, r));
    }
  }
  y += 0.5;

  // Totals under their columns: worked time, other daytime work, trip time
  // less lunch, trip credit, daytime beyond it, balance.
  constexpr std::array<std::pair<int, app::PrintField>, 6> kTotals = {{{COL_ORE_LAVORO, app::PF_TOT_ORE_LAVORO},
                                                                       {COL_ALTRE_DIUR, app::PF_TOT_ALTRE_DIUR},
                                                                       {COL_DELT_TRASF, app::PF_TOT_DELT_TRASF},
                                                                       {COL_TRASF, app::PF_TOT_TRASF},
                                                                       {COL_DIURNO, app::PF_TOT_DIURNO},
                                                                       {COL_SALDO, app::PF_TOT_SALDO}}};
  for (auto [column, field] : kTotals) Cell(pc, LeftOf(column), y, kRowHeight, doc.GetPrintField(0, field));
  const double totals = LeftOf(COL_TRIP_OUT);
  pc.DrawMultiline(QStringLiteral("Totali"), Ltrb(totals, y, totals + kColumnWidth, y + kRowHeight), kCentred);
  y += kRowHeight;

  // The form's own places for the balances, not the sheet's.
  const double first = LeftOf(COL_LABEL);
  Cell(pc, LeftOf(COL_STAMP_FIRST + 2), y, kRowHeight, doc.GetPrintField(0, app::PF_SALDO_PREC));
  Cell(pc, LeftOf(COL_SALDO), y, kRowHeight, doc.GetPrintField(0, app::PF_STRAORDINARIO));
  pc.DrawMultiline(QStringLiteral("Saldo mese precedente"), Ltrb(first, y, first + 38.4, y + kRowHeight), kCentred);
  const double overtime = LeftOf(COL_GIUST_FIRST + 1);
  pc.DrawMultiline(QStringLiteral("Straordinario"), Ltrb(overtime, y, overtime + 25.6, y + kRowHeight), ML_HCENTER);
  y += kRowHeight;

  Cell(pc, LeftOf(COL_SALDO), y, kRowHeight, doc.GetPrintField(0, app::PF_SALDO_SUCC));
  const double next = LeftOf(COL_DIURNO);
  pc.DrawMultiline(QStringLiteral("Saldo mese successivo"), Ltrb(next, y, next + 51.2, y + kRowHeight), ML_HCENTER);
}

void DrawLegend(CPrintContext& pc) {
  struct Box {
    double left, right;
    const char* text;
  };
  static constexpr Box kLegend[] = {
      {80, 124, "F=Ferie\nFA=Festività Abolite\nT=Trasfetra\nM=Malattia\nPR=Permesso da recuperare"},
      {124, 168, "RC=Riposo Compensativo\nST=Permessi per Studio\nSI=Permessi Sindacali\nDI=Diversi\nFE=Festivi"},
      {168, 210, "KTB=Trasferta Brusko\nTM=Timbrature Mancanti\nP=Codice 30"},
  };
  for (const Box& box : kLegend) {
    pc.RectCorners(box.left, 180, box.right, 200);
    pc.DrawMultiline(QString::fromUtf8(box.text), Ltrb(box.left + 1, 181, box.right + 1, 201), ML_BOTTOM);
  }
}

}  // namespace

void DrawMonthSheet(CPrintContext& pc, IPrintFields& doc) {
  pc.m_bRotate = 1;
  pc.SetPen(0.4, Qt::SolidLine);
  pc.RectCorners(15, 15, 84, 22.6);
  pc.SetFont(12, QStringLiteral("ARIAL"), FONT_BOLD, 0);
  pc.DrawMultiline(doc.GetPrintField(0, app::PF_MONTH_YEAR), Ltrb(15, 15, 84, 22.6), kCentred);
  pc.RectCorners(98, 15, 198, 22.6);
  pc.DrawMultiline(doc.GetPrintField(0, app::PF_NAME), Ltrb(98, 15, 198, 22.6), kCentred);
  DrawTable(pc, doc);
  DrawLegend(pc);
  pc.m_bRotate = 0;
}

}  // namespace print
