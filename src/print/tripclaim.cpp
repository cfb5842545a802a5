// Page 3: "TRASFERTE AI LABORATORI NAZIONALI DI BRUSKO", the claim for the month's
// trips to the laboratory, one numbered row per day of the month.

#include <QString>

#include <array>

#include "print/forms.h"
#include "print/printcontext.h"
#include "print/printfields.h"

namespace print {
namespace {

// One column of the trip table: its head, its width, its left x, and what each day row shows. The
// field is read only for a Field column; the other columns hold PF_NAME unused.
struct TripColumn {
  const char* head;
  double width;
  double x;
  enum class Content { DayNumber, Field, Empty } content;
  app::PrintField field;  // of a Field column
};

// Each column starts where the previous one ends: 17 + 15 = 32, and so on up to 166.5 + 27.5 =
// 194.
constexpr std::array<TripColumn, 8> kTripColumns = {{
    {"GIORNO", 15, 17, TripColumn::Content::DayNumber, app::PF_NAME},
    {"ORA\nINIZIO", 17.5, 32, TripColumn::Content::Field, app::PF_TRIP_START},
    {"ORA\nFINE", 17.5, 49.5, TripColumn::Content::Field, app::PF_TRIP_END},
    {"TOTALE\nORE", 25, 67, TripColumn::Content::Field, app::PF_TRIP_TIME},
    {"KM", 20, 92, TripColumn::Content::Field, app::PF_TRIP_KM},
    {"RIMBORSO\nSPESE VIAGGIO", 27, 112, TripColumn::Content::Empty, app::PF_NAME},
    {"RIMBORSO\nPASTI", 27.5, 139, TripColumn::Content::Empty, app::PF_NAME},
    {"TOTALE", 27.5, 166.5, TripColumn::Content::Empty, app::PF_NAME},
}};

constexpr int kDayRows = 31;
// Index of the KM column; the totals row has boxes from KM to the last column.
constexpr int kKmColumn = 4;

QRectF Ltrb(double l, double t, double r, double b) { return QRectF(QPointF(l, t), QPointF(r, b)); }

// Row 0 (the heads) is 7 high, every other row 5: row i >= 1 starts at 91 + 5 i.
double RowTop(int i) { return i == 0 ? 89 : 91 + 5 * i; }

// The runs of underscores are blanks to fill in by hand. The bold name at 626 is laid over the
// first one.
QString RequestText() {
  return QStringLiteral("IL SOTTOSCRITTO ") + QString(62, QLatin1Char('_')) +
         QStringLiteral(
             " RICHIEDE\n"
             "LA LIQUIDAZIONE DELL'INDENNITA' DI TRASFERTA RELATIVA AI SEGUENTI VIAGGI PRESSO I\n"
             "LABORATORI NAZIONALI DI BRUSKO.\n"
             "DETTI VIAGGI SONO STATI ESEGUITI NELL'INTERESSE DEL GRUPPO") +
         QString(25, QLatin1Char('_')) + QStringLiteral("\nESPERIMENTO / SERVIZIO ") + QString(65, QLatin1Char('_')) +
         QStringLiteral("\nAUTORIZZAZIONE N.") + QString(11, QLatin1Char('_'));
}

}  // namespace

void DrawTripClaim(CPrintContext& pc, IPrintFields& doc) {
  pc.SetFont(8, QStringLiteral("Times"), 0, 0);
  pc.TextOut(147, 4, QStringLiteral("Korvelia"));
  pc.TextOut(169, 7, QStringLiteral("Sez.di MALVESA"));
  pc.SetFont(14, QStringLiteral("Times"), FONT_BOLD, 0);
  pc.TextOut(38, 25, QStringLiteral("TRASFERTE AI LABORATORI NAZIONALI DI BRUSKO"));

  // Every box on the page uses this 0.4 mm pen.
  pc.SetPen(0.4, Qt::SolidLine);
  pc.RectBox(16, 34, 178, 42);
  pc.SetFont(10.8, QStringLiteral("Times"), 0, 0);
  pc.DrawText(Ltrb(20, 41.5, 198, 83.5), RequestText(), DT_LEFT);
  // The name goes over the first blank of the request.
  pc.SetFont(10.8, QStringLiteral("Times"), FONT_BOLD, 0);
  pc.DrawText(Ltrb(44, 41.5, 164, 45.5), doc.GetPrintField(0, app::PF_NAME), DT_CENTER);

  pc.SetFont(12, QStringLiteral("Times"), 0, 0);
  pc.TextOut(20, 81, QStringLiteral("MESE DI"));
  pc.MoveTo(38, 85);
  pc.LineTo(176, 85);
  pc.SetFont(12, QStringLiteral("Times"), FONT_BOLD, 0);
  // The month is centred above the line drawn at 85.
  pc.DrawText(Ltrb(38, 79.5, 176, 85), doc.GetPrintField(0, app::PF_MONTH_YEAR), DT_CENTER);

  pc.SetFont(8, QStringLiteral("Times"), FONT_BOLD, 0);
  for (const TripColumn& c : kTripColumns) {
    pc.RectBox(c.x, RowTop(0), c.width, 7);
    pc.DrawText(Ltrb(c.x, RowTop(0) + 0.5, c.x + c.width, RowTop(0) + 7.5), QString::fromLatin1(c.head), DT_CENTER);
  }

  pc.SetFont(11, QStringLiteral("Times"), FONT_BOLD, 0);
  // Day rows 1 to 31 read the fields of day row i - 1. Empty columns get a box only, to be filled
  // in by hand.
  for (int i = 1; i <= kDayRows; ++i) {
    const double y = RowTop(i);
    for (const TripColumn& c : kTripColumns) {
      pc.RectBox(c.x, y, c.width, 5);
      QString text;
      if (c.content == TripColumn::Content::DayNumber)
        text = QString::number(i);
      else if (c.content == TripColumn::Content::Field)
        text = doc.GetPrintField(i - 1, c.field);
      // Empty texts are skipped, so rows past the month's end and Empty columns stay blank.
      if (!text.isEmpty()) pc.DrawText(Ltrb(c.x, y, c.x + c.width, y + 5), text, DT_LINE_CENTERED);
    }
  }

  // Here totalTop is 251, right under day 31. The "TOTALE" label beside it is drawn half a
  // millimetre lower.
  const double totalTop = RowTop(kDayRows + 1);
  pc.SetFont(12, QStringLiteral("Times"), 0, 0);
  pc.DrawText(Ltrb(67, 251.5, 92, 256.5), QStringLiteral("TOTALE"), DT_CENTER);
  // Four total boxes: KM and the three reimbursement columns.
  for (int j = kKmColumn; j < int(kTripColumns.size()); ++j)
    pc.RectBox(kTripColumns[j].x, totalTop, kTripColumns[j].width, 5);
  pc.SetFont(11, QStringLiteral("Times"), FONT_BOLD, 0);
  const TripColumn& km = kTripColumns[kKmColumn];
  // Only the kilometre total is printed, read from row 0.
  pc.DrawText(Ltrb(km.x, totalTop, km.x + km.width, totalTop + 5), doc.GetPrintField(0, app::PF_TRIP_KM_TOTAL),
              DT_LINE_CENTERED);

  pc.SetFont(12, QStringLiteral("Times"), 0, 0);
  pc.TextOut(80, 269, QStringLiteral("FIRMA"));
  // The signature line starts right of "FIRMA", on the level of the text's lower part.
  pc.MoveTo(95, 273);
  pc.LineTo(188, 273);
}

}  // namespace print
