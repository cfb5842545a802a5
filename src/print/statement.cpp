// Page 2: "DISTINTA ASSENZE / STRAORDINARI", the absences of the month by day and
// kind, the missing stamps, the "Diversi" reasons and the overtime declaration.

#include <QString>

#include <array>

#include "print/forms.h"
#include "print/printcontext.h"
#include "print/printfields.h"

namespace print {
namespace {

// One column of the absence table: its head, a downward nudge for the head, the field for each
// day, and the field for its total.
struct AbsenceColumn {
  const char* head;
  double headOffset;  // lowers the shorter heads towards the middle of the box
  app::PrintField dayField;
  // Only "Diversi" has -1; DrawColumnsAndTotals skips its total box.
  int totalField;  // a PrintField, or -1: no total
};

// x of column i is 25 + 14.4 i.
constexpr std::array<AbsenceColumn, 9> kAbsenceColumns = {{
    {"Ferie", 3.0, app::PF_FERIE, app::PF_TOTAL_FERIE},
    {"Festività\nabolite", 1.5, app::PF_FESTIVITA_ABOLITE, app::PF_TOTAL_FESTIVITA_ABOLITE},
    {"Servizio\nTrasferta", 1.5, app::PF_TRASFERTA, app::PF_TOTAL_TRASFERTA},
    {"Malattia", 3.0, app::PF_MALATTIA, app::PF_TOTAL_MALATTIA},
    {"Permessi\nda\nrecuperare", 0.0, app::PF_PERMESSO_RECUPERO, app::PF_TOTAL_PERMESSO_RECUPERO},
    {"Riposi\nCompensa-\ntivi", 0.0, app::PF_RIPOSO_COMPENSATIVO, app::PF_TOTAL_RIPOSO_COMPENSATIVO},
    {"Permessi\nper studio", 1.5, app::PF_STUDIO, app::PF_TOTAL_STUDIO},
    {"Permessi\nsindacali", 1.5, app::PF_SINDACALE, app::PF_TOTAL_SINDACALE},
    {"Diversi", 3.0, app::PF_DIVERSI, -1},
}};

// Nine columns of 14.4 give 129.6, the width of the "ASSENZE" boxes; the table runs from 25 to
// 154.6.
constexpr double kColumnWidth = 14.4;
// Thirty-one rows of 4.7 give 145.7, the height of the body boxes, so the last day row ends at
// 57.9 + 145.7 = 203.6, where the totals row starts.
constexpr double kRowHeight = 4.7;
constexpr int kDayRows = 31;
// Each list draws kListRows + 1 rows, because row 0 holds the heads.
constexpr int kListRows = app::STATEMENT_LIST_ROWS;  // missing stamps and "Diversi" shown, below their head row

double ColumnX(int i) { return 25 + kColumnWidth * i; }

// A box with its text centred on one line.
void Cell(CPrintContext& pc, double x, double y, double w, double h, const QString& text) {
  // The box is always drawn; an empty text leaves it blank.
  pc.RectBox(x, y, w, h);
  if (!text.isEmpty()) pc.DrawText(QRectF(QPointF(x, y), QPointF(x + w, y + h)), text, DT_LINE_CENTERED);
}

QRectF Ltrb(double l, double t, double r, double b) { return QRectF(QPointF(l, t), QPointF(r, b)); }

void DrawHeader(CPrintContext& pc, IPrintFields& doc) {
  pc.DrawBitmap(Emblem(), 46, 6, 16.29, 18);
  pc.SetFont(9, QStringLiteral("Arial"), FONT_BOLD, 0);
  pc.TextOut(23.5, 25, QStringLiteral("KORVELIA"));
  pc.SetFont(9, QStringLiteral("Arial"), 0, 0);
  pc.TextOut(39, 29.5, QStringLiteral("SEZIONE DI MALVESA"));
  pc.TextOut(98, 13, QStringLiteral("cognome e nome"));
  pc.TextOut(98, 24, QStringLiteral("mese"));
  pc.SetFont(14, QStringLiteral("Arial"), FONT_BOLD, 0);
  pc.TextOut(99, 5.5, QStringLiteral("DISTINTA ASSENZE / STRAORDINARI"));

  // Thinnest dotted pen for the name and month boxes.
  pc.SetPen(0, Qt::DotLine);
  pc.RectCorners(97, 13, 194, 23);
  pc.SetFont(14, QStringLiteral("Arial"), FONT_BOLD, 0);
  // The name's rectangle is its box moved down 2 mm, so the centred name sits low in the box.
  pc.DrawText(Ltrb(97, 15, 194, 25), doc.GetPrintField(0, app::PF_NAME), DT_LINE_CENTERED);
  pc.RectCorners(97, 24, 194, 31);
  pc.DrawText(Ltrb(97, 24, 194, 31), doc.GetPrintField(0, app::PF_MONTH_YEAR), DT_LINE_CENTERED);
}

void DrawTableHeads(CPrintContext& pc) {
  pc.SetPen(0.4, Qt::SolidLine);
  pc.RectBox(16, 37, 9, 20);
  // The 90-degree font makes "GIORNI" run up the sheet. The rectangle is shifted 2.5 mm right of
  // its box at 424 because the turned text starts where the unturned line would.
  pc.SetFont(10, QStringLiteral("ARIAL"), 0, 90);
  pc.DrawText(Ltrb(18.5, 37, 27.5, 57), QStringLiteral("GIORNI"), DT_LINE_BOTTOM);
  pc.RectBox(25, 37, 129.6, 10);
  pc.SetFont(18, QStringLiteral("ARIAL"), FONT_BOLD | FONT_ITALIC, 0);
  pc.DrawText(Ltrb(25, 37, 154.6, 47), QStringLiteral("ASSENZE"), DT_LINE_CENTERED);
  pc.RectBox(25, 47, 129.6, 10);
  pc.RectBox(154.6, 37, 15, 20);
  pc.SetFont(7, QStringLiteral("ARIAL"), 0, 0);
  pc.DrawText(Ltrb(154.6, 44, 169.6, 64), QStringLiteral("Intervallo\npranzo"), DT_CENTER);
  pc.SetFont(12, QStringLiteral("ARIAL"), 0, 90);
  // This note runs up the strip from 164.3 to 170.1. DrawDayRows keeps the lunch cells 9.2 wide so
  // that the strip stays free.
  pc.DrawText(Ltrb(164.3, 49.675, 170.1, 195.375),
              QStringLiteral("In caso di missione a KTB indicare la durata dell'intervallo pranzo"), DT_LINE_BOTTOM);
  pc.RectBox(169.6, 37, 25, 20);
  pc.SetFont(7, QStringLiteral("ARIAL"), 0, 0);
  pc.DrawText(Ltrb(169.6, 41, 194.6, 61), QStringLiteral("Visto e/o\nautorizzato dal\nresponsabile"), DT_CENTER);

  // A 0.9 mm box under the heads draws a double rule.
  pc.RectBox(16, 57, 178.6, 0.9);
  pc.RectBox(16, 57.9, 9, 145.7);
  pc.RectBox(25, 57.9, 129.6, 145.7);
  pc.RectBox(154.6, 57.9, 15, 145.7);
  pc.RectBox(169.6, 57.9, 25, 145.7);

  pc.RectBox(16, 203.6, 9, 6.5);
  pc.SetFont(9, QStringLiteral("ARIAL"), FONT_BOLD, 0);
  pc.DrawText(Ltrb(16, 203.6, 25, 210.1), QStringLiteral("TOT"), DT_LINE_CENTERED);
  // 115.2 is eight columns of 14.4: the totals row covers every column but "Diversi".
  pc.RectBox(25, 203.6, 115.2, 6.5);

  pc.RectBox(16, 216.1, 66.6, 4.7);
  pc.SetFont(9, QStringLiteral("ARIAL"), 0, 0);
  pc.DrawText(Ltrb(16, 211.1, 82.6, 215.8), QStringLiteral("EVENTUALI TIMBRATURE MANCANTI"), DT_LINE_CENTERED);
  // 18.8 is four rows of 4.7 below the heads row, which starts at 216.1.
  pc.RectBox(16, 220.8, 66.6, 18.8);
  pc.RectBox(16, 246.1, 81, 4.7);
  pc.DrawText(Ltrb(16, 240.6, 97, 245.3), QStringLiteral("DIVERSI"), DT_LINE_CENTERED);

  pc.SetFont(10, QStringLiteral("Times"), FONT_ITALIC, 0);
  pc.DrawText(Ltrb(16, 281.6, 97, 286.3), QStringLiteral("firma del Dipendente"), DT_CENTER);
  pc.SetPen(0, Qt::DotLine);
  pc.MoveTo(16, 281.6);
  pc.LineTo(97, 281.6);
  // The pen goes back to solid for the "Diversi" frame, because the signature line above set it
  // dotted.
  pc.SetPen(0.4, Qt::SolidLine);
  pc.RectBox(16, 250.8, 81, 18.8);
}

void DrawColumnsAndTotals(CPrintContext& pc, IPrintFields& doc) {
  pc.SetPen(0, Qt::SolidLine);
  // The thinnest solid pen set here is also used by the day rows and both lists, which set none.
  pc.SetFont(7, QStringLiteral("ARIAL"), FONT_BOLD, 0);
  for (int i = 0; i < int(kAbsenceColumns.size()); ++i) {
    const AbsenceColumn& column = kAbsenceColumns[i];
    const double x = ColumnX(i);
    pc.RectBox(x, 47, kColumnWidth, 10);
    // For example, the one-line "Ferie" starts at 47 + 3 + 0.7 = 50.7, and the three-line heads
    // start at 47.7.
    const double top = 47 + column.headOffset + 0.7;
    pc.DrawText(Ltrb(x, top, x + kColumnWidth, top + 10), QString::fromUtf8(column.head), DT_CENTER);
    if (column.totalField < 0) continue;
    pc.RectBox(x, 203.6, kColumnWidth, 6.5);
    // The total is centred both ways, with flags 5.
    pc.DrawMultiline(doc.GetPrintField(0, app::PrintField(column.totalField)), Ltrb(x, 203.6, x + kColumnWidth, 210.1),
                     ML_HCENTER | ML_VCENTER);
  }
}

// All 31 rows are drawn for every month; rows past the last day get empty fields and so stay
// blank.
void DrawDayRows(CPrintContext& pc, IPrintFields& doc) {
  pc.SetFont(9, QStringLiteral("ARIAL"), FONT_BOLD, 0);
  for (int o = 0; o < kDayRows; ++o) {
    const double y = 57.9 + kRowHeight * o;
    Cell(pc, 16, y, 9, kRowHeight, QString::number(o + 1));
    // The lunch cell is 9.2 wide, not 15, leaving 163.8 to 169.6 for the turned note.
    Cell(pc, 154.6, y, 9.2, kRowHeight, doc.GetPrintField(o, app::PF_TRIP_LUNCH));
    // The authorisation box is left empty, for signing by hand.
    pc.RectBox(169.6, y, 25, kRowHeight);
    for (int i = 0; i < int(kAbsenceColumns.size()); ++i)
      Cell(pc, ColumnX(i), y, kColumnWidth, kRowHeight, doc.GetPrintField(o, kAbsenceColumns[i].dayField));
  }
}

void DrawMissingStamps(CPrintContext& pc, IPrintFields& doc) {
  static const char* const kHeads[5] = {"giorno", "entrata", "uscita", "entrata", "uscita"};
  pc.SetFont(8, QStringLiteral("ARIAL"), 0, 0);
  // List row o reads entry o - 1, so row 1 shows entry 0.
  for (int o = 0; o <= kListRows; ++o) {
    const double y = 216.1 + kRowHeight * o;
    for (int j = 0; j < 5; ++j) {
      // Column 0 is the 9 mm day cell; time columns 1 to 4 start at 25, 39.4, 53.8 and 68.2 and
      // end at 82.6, the right side of the title box.
      const double x = j == 0 ? 16 : 25 + kColumnWidth * (j - 1);
      const double w = j == 0 ? 9 : kColumnWidth;
      Cell(
          pc, x, y, w, kRowHeight,
          o == 0 ? QString::fromLatin1(kHeads[j]) : doc.GetPrintField(o - 1, app::PrintField(app::PF_MISSING_DAY + j)));
    }
  }
}

// No font is set here, so this list uses the 8-point font from DrawMissingStamps and must be drawn
// after it.
void DrawDiversi(CPrintContext& pc, IPrintFields& doc) {
  for (int o = 0; o <= kListRows; ++o) {
    const double y = 246.1 + kRowHeight * o;
    if (o == 0) {
      Cell(pc, 16, y, 9, kRowHeight, QStringLiteral("giorno"));
      Cell(pc, 25, y, 72, kRowHeight, QStringLiteral("motivo"));
      continue;
    }
    Cell(pc, 16, y, 9, kRowHeight, doc.GetPrintField(o - 1, app::PF_DIVERSI_DAY));
    pc.RectBox(25, y, 72, kRowHeight);
    // The reason reads from the left, clear of the box's edge.
    pc.DrawText(Ltrb(26, y, 98, y + kRowHeight), doc.GetPrintField(o - 1, app::PF_DIVERSI_REASON), DT_LINE_LEFT);
  }
}

void DrawDeclaration(CPrintContext& pc, IPrintFields& doc) {
  pc.SetFont(10, QStringLiteral("ARIAL"), 0, 0);
  pc.DrawText(Ltrb(107, 220, 197, 245),
              QStringLiteral("Si dichiara che il lavoro straordinario, per un totale di\n"
                             "n.                           ore, è stato preventivamente\n"
                             "autorizzato e che si è reso assolutamente necessario\n"
                             "per esigenze di servizio effettivamente indifferibili."),
              DT_LEFT);
  pc.SetPen(0, Qt::DotLine);
  // The dotted box covers the blank after "n." on the second line of the declaration, where the
  // overtime hours go.
  pc.RectCorners(114, 223.7, 135, 228.5);
  pc.DrawText(Ltrb(114, 223.7, 135, 228.5), doc.GetPrintField(0, app::PF_OVERTIME), DT_LINE_CENTERED);
  pc.SetFont(10, QStringLiteral("Times"), FONT_ITALIC, 0);
  pc.DrawText(Ltrb(107, 254, 197, 279), QStringLiteral("firma del Responsabile"), DT_CENTER);
  // The pen is still dotted from 534, so this line and both frames below are dotted. The signature
  // text hangs from the line because DT_CENTER puts it at the top.
  pc.MoveTo(107, 254);
  pc.LineTo(197, 254);
  pc.RectCorners(107, 263, 197, 285.5);
  pc.RectCorners(107.5, 263.5, 196.5, 285);
}

}  // namespace

// The order matters: the day rows and lists use the pen set in DrawColumnsAndTotals, and "Diversi"
// uses the font set for the missing stamps.
void DrawStatement(CPrintContext& pc, IPrintFields& doc) {
  DrawHeader(pc, doc);
  DrawTableHeads(pc);
  DrawColumnsAndTotals(pc, doc);
  DrawDayRows(pc, doc);
  DrawMissingStamps(pc, doc);
  DrawDiversi(pc, doc);
  DrawDeclaration(pc, doc);
}

}  // namespace print
