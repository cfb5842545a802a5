// Page 1: the month sheet as the grid shows it, a landscape table of 20 columns
// for 31 days with the totals, the balances and the legend of the codes, turned
// across the portrait sheet.

#include <QString>

#include <array>

#include "print/forms.h"
#include "print/printcontext.h"
#include "print/printfields.h"

namespace print {
namespace {

constexpr int kColumns = 20;
constexpr double kColumnWidth = 12.8;
constexpr double kHeadHeight = 13;
constexpr double kRowHeight = 4.4;
constexpr int kDayRows = 31;
constexpr int kCentred = ML_HCENTER | ML_VCENTER;

// The columns as they stand on the sheet.
// clang-format off
constexpr std::array<const char*, kColumns> kHeads = {
    "Data",  "Ent",    "Usc",   "Ent",           "Usc",          "Ent",          "Usc",
    "Trasf.\nKTB\nEnt", "Trasf.\nKTB\nUsc", "Temp.\nLav", "Altre\nDiur.", "Elast.", "Pausa\nPranzo",
    "Delt.\nTrasf.\nKTB", "Trasf.\nKTB", "Diurno", "Giustif.", "Giustif.", "Giustif.", "Saldo"};
// clang-format on

// The print field shown in column j of a day row (column 0 is built apart).
constexpr std::array<int, kColumns> kDayFields = {-1, 34, 35, 36, 37, 38, 39, 28, 29, 40,
                                                  41, 42, 43, 44, 45, 46, 47, 48, 49, 50};

// Left edges: 12.8 apart, with one more millimetre after columns 6, 8, 15 and 18
// to set the stamps, the trip, the computed values and the codes apart.
constexpr std::array<double, kColumns> ColumnLefts() {
  std::array<double, kColumns> x{};
  double at = 15;
  for (int j = 0; j < kColumns; ++j) {
    x[j] = at;
    at += kColumnWidth;
    if (j == 6 || j == 8 || j == 15 || j == 18) at += 1;
  }
  return x;
}

constexpr std::array<double, kColumns> kX = ColumnLefts();

QRectF Ltrb(double l, double t, double r, double b) { return QRectF(QPointF(l, t), QPointF(r, b)); }

void Cell(CPrintContext& pc, int column, double y, double h, const QString& text) {
  pc.RectBox(kX[column], y, kColumnWidth, h);
  if (!text.isEmpty()) pc.DrawMultiline(text, Ltrb(kX[column], y, kX[column] + kColumnWidth, y + h), kCentred);
}

QString DayLabel(IPrintFields& doc, int row) {
  return QStringLiteral("%1 %2").arg(doc.GetPrintField(row, 33)).arg(row + 1);
}

void DrawTable(CPrintContext& pc, IPrintFields& doc) {
  pc.SetFont(9, QStringLiteral("ARIAL"), 0, 0);
  double y = 24;
  for (int j = 0; j < kColumns; ++j) Cell(pc, j, y, kHeadHeight, QString::fromLatin1(kHeads[j]));
  y += kHeadHeight;

  for (int r = 0; r < kDayRows; ++r, y += kRowHeight) {
    Cell(pc, 0, y, kRowHeight, DayLabel(doc, r));
    for (int j = 1; j < kColumns; ++j) Cell(pc, j, y, kRowHeight, doc.GetPrintField(r, kDayFields[j]));
  }
  y += 0.5;

  // Totals: worked time, other daytime work, trip time less lunch, trip credit,
  // daytime beyond it, balance.
  constexpr std::array<std::pair<int, int>, 6> kTotals = {{{9, 51}, {10, 52}, {13, 53}, {14, 54}, {15, 55}, {19, 56}}};
  for (auto [column, field] : kTotals) Cell(pc, column, y, kRowHeight, doc.GetPrintField(0, field));
  pc.DrawMultiline(QStringLiteral("Totali"), Ltrb(kX[8], y, kX[8] + kColumnWidth, y + kRowHeight), kCentred);
  y += kRowHeight;

  Cell(pc, 3, y, kRowHeight, doc.GetPrintField(0, 57));
  Cell(pc, 19, y, kRowHeight, doc.GetPrintField(0, 58));
  pc.DrawMultiline(QStringLiteral("Saldo mese precedente"), Ltrb(kX[0], y, kX[0] + 38.4, y + kRowHeight), kCentred);
  pc.DrawMultiline(QStringLiteral("Straordinario"), Ltrb(kX[17], y, kX[17] + 25.6, y + kRowHeight), ML_HCENTER);
  y += kRowHeight;

  Cell(pc, 19, y, kRowHeight, doc.GetPrintField(0, 59));
  pc.DrawMultiline(QStringLiteral("Saldo mese successivo"), Ltrb(kX[15], y, kX[15] + 51.2, y + kRowHeight), ML_HCENTER);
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
  pc.DrawMultiline(doc.GetPrintField(0, 1), Ltrb(15, 15, 84, 22.6), kCentred);
  pc.RectCorners(98, 15, 198, 22.6);
  pc.DrawMultiline(doc.GetPrintField(0, 0), Ltrb(98, 15, 198, 22.6), kCentred);
  DrawTable(pc, doc);
  DrawLegend(pc);
  pc.m_bRotate = 0;
}

}  // namespace print
