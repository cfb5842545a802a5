/*
 * Provides test doubles for printing. FakeFields answers GetPrintField from a table keyed by row
 * and field. FillBusyMonth fills that table so every column of the forms has something to draw.
 * FakeDocument pairs a FakeFields with a model month, so print code can run without a real
 * document. ComputeForPrint only counts how often it is called, which lets a test check that
 * printing asked for a computation.
 */
#pragma once

#include <QString>

#include <map>
#include <utility>

#include "model/ctempex.h"
#include "print/printjob.h"

// Print fields from a table, for drawing the forms without a document: every
// field not set is empty, and so is every row past the month's last day.
class FakeFields : public print::IPrintFields {
 public:
  int days = 31;
  std::map<std::pair<int, int>, QString> texts;

  // Overwrites any earlier text for the same row and field. Set does no range check, so text
  // stored past days is kept but never read back.
  void Set(int row, app::PrintField field, const QString& text) { texts[{row, field}] = text; }
  QString GetPrintField(int row, app::PrintField field) override {
    // Rows at or past days and fields outside 0 to PF_COUNT - 1 read as empty, whatever is stored
    // for them.
    if (row < 0 || row >= days || field < 0 || field >= app::PF_COUNT) return QString();
    auto it = texts.find({row, field});
    return it == texts.end() ? QString() : it->second;
  }
};

// A busy month with something in every column of the three forms: a trip to the
// laboratory on the 12th, four missing stamps, four "Diversi", totals everywhere.
inline void FillBusyMonth(FakeFields& f) {
  static const char* const kWeekdays[] = {"DOM", "LUN", "MAR", "MER", "GIO", "VEN", "SAB"};
  f.days = 31;
  f.Set(0, app::PF_NAME, QStringLiteral("ROSSI MARIO"));
  f.Set(0, app::PF_MONTH_YEAR, QStringLiteral("Marzo 2024"));
  for (int r = 0; r < 31; ++r) {
    // Row r is day r + 1, and (r + 5) % 7 picks its name. Row 0 takes index 5, rows 1 and 2 land
    // on 6 and 0, which are the weekend, and row 3 is back at 1. Weekend rows get only their
    // weekday.
    f.Set(r, app::PF_WEEKDAY, QString::fromLatin1(kWeekdays[(r + 5) % 7]));
    const bool weekend = (r + 5) % 7 == 0 || (r + 5) % 7 == 6;
    if (weekend) continue;
    // r % 10 gives a one-digit tail that differs from day to day; row 3 gives "08:13".
    f.Set(r, app::PF_SHEET_STAMP_FIRST, QStringLiteral("08:1%1").arg(r % 10));
    f.Set(r, app::PF_SHEET_USC1, QStringLiteral("P 12:30"));
    f.Set(r, app::PF_SHEET_ENT2, QStringLiteral("13:15"));
    f.Set(r, app::PF_SHEET_USC2, QStringLiteral("17:0%1").arg(r % 10));
    f.Set(r, app::PF_SHEET_ORE_LAVORO, QStringLiteral("07:12"));
    f.Set(r, app::PF_SHEET_ALTRE_DIUR, QStringLiteral("00:10"));
    f.Set(r, app::PF_SHEET_ELAST, QStringLiteral("* 00:15"));
    f.Set(r, app::PF_SHEET_PRANZO, QStringLiteral("00:45"));
    // Row 3 gives "-00:13", and the last row, 30, gives "-00:40".
    f.Set(r, app::PF_SHEET_SALDO, QStringLiteral("-00:%1").arg(r + 10));
  }
  // Row 11 is a weekday, so the trip fields come on top of that day's stamp fields.
  f.Set(11, app::PF_TRIP_START, QStringLiteral("07:30"));
  f.Set(11, app::PF_TRIP_END, QStringLiteral("19:00"));
  f.Set(11, app::PF_TRIP_TIME, QStringLiteral("10:45"));
  f.Set(11, app::PF_TRIP_KM, QStringLiteral("20"));
  f.Set(11, app::PF_SHEET_PRANZO, QStringLiteral("T 00:45"));
  f.Set(11, app::PF_SHEET_DELT_TRASF, QStringLiteral("10:45"));
  f.Set(11, app::PF_SHEET_TRASF, QStringLiteral("07:12"));
  f.Set(11, app::PF_SHEET_DIURNO, QStringLiteral("03:33"));
  f.Set(11, app::PF_SHEET_GIUST_FIRST, QStringLiteral("KTB"));
  f.Set(11, app::PF_TRASFERTA, QStringLiteral("10:45"));
  f.Set(11, app::PF_TRIP_LUNCH, QStringLiteral("00:45"));
  f.Set(3, app::PF_FERIE, QStringLiteral("X"));
  f.Set(3, app::PF_SHEET_GIUST_FIRST, QStringLiteral("F"));
  f.Set(4, app::PF_TRASFERTA, QStringLiteral("X +01:30"));
  f.Set(4, app::PF_SHEET_GIUST_FIRST, QStringLiteral("T +01:30"));
  f.Set(6, app::PF_FESTIVITA_ABOLITE, QStringLiteral("02:00"));
  f.Set(7, app::PF_MALATTIA, QStringLiteral("X"));
  for (int r : {13, 14, 15})
    f.Set(r, app::PF_PERMESSO_RECUPERO, r == 15 ? QStringLiteral("X") : QStringLiteral("02:00"));
  f.Set(18, app::PF_RIPOSO_COMPENSATIVO, QStringLiteral("X"));
  f.Set(19, app::PF_STUDIO, QStringLiteral("03:00"));
  f.Set(20, app::PF_SINDACALE, QStringLiteral("01:00"));
  f.Set(21, app::PF_DIVERSI, QStringLiteral("Cod30"));
  f.Set(22, app::PF_DIVERSI, QStringLiteral("01:30"));
  for (int i = 0; i < 4; ++i) {
    // Rows 0 to 3 are the four entries of the missing-stamp and Diversi lists, each carrying its
    // day number as text: 21 to 24 and 22 to 25.
    f.Set(i, app::PF_MISSING_DAY, QString::number(21 + i));
    f.Set(i, app::PF_MISSING_TIME_FIRST, QStringLiteral("08:0%1").arg(i));
    f.Set(i, app::PF_MISSING_ENTRY2, QStringLiteral("13:1%1").arg(i));
    f.Set(i, app::PF_DIVERSI_DAY, QString::number(22 + i));
    f.Set(i, app::PF_DIVERSI_REASON, QStringLiteral("visita medica %1").arg(i + 1));
  }
  f.Set(0, app::PF_OVERTIME, QStringLiteral("05:00"));
  f.Set(0, app::PF_TOTAL_FERIE, QStringLiteral("1gg"));
  f.Set(0, app::PF_TOTAL_FESTIVITA_ABOLITE, QStringLiteral("02:00"));
  f.Set(0, app::PF_TOTAL_TRASFERTA, QStringLiteral("12:15\n2gg"));
  f.Set(0, app::PF_TOTAL_MALATTIA, QStringLiteral("1gg"));
  f.Set(0, app::PF_TOTAL_PERMESSO_RECUPERO, QStringLiteral("04:00\n1gg"));
  f.Set(0, app::PF_TOTAL_RIPOSO_COMPENSATIVO, QStringLiteral("1gg"));
  f.Set(0, app::PF_TOTAL_STUDIO, QStringLiteral("03:00"));
  f.Set(0, app::PF_TOTAL_SINDACALE, QStringLiteral("01:00"));
  f.Set(0, app::PF_TRIP_KM_TOTAL, QStringLiteral("20"));
  const char* totals[] = {"150:12", "03:20", "10:45", "07:12", "03:33", "-02:10", "04:30", "05:00", "-02:40"};
  // The nine totals go to nine consecutive field values starting at PF_TOT_ORE_LAVORO, which
  // requires those enumerators to be contiguous.
  for (int i = 0; i < 9; ++i) f.Set(0, app::PrintField(app::PF_TOT_ORE_LAVORO + i), QString::fromLatin1(totals[i]));
}

// A document for the print hooks: the fields above and a month whose counters
// the test sets; computing only counts the calls.
class FakeDocument : public print::IPrintDocument {
 public:
  FakeFields fields;
  model::CTempex month;
  // Incremented by each ComputeForPrint call and never reset, so a test reads the total since
  // construction.
  int computed = 0;

  QString GetPrintField(int row, app::PrintField field) override { return fields.GetPrintField(row, field); }
  void ComputeForPrint() override { ++computed; }
  const model::CTempex& GetMonth() const override { return month; }
};
