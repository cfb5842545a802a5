// The texts of the printed forms, GetPrintField field by field.

#include <gtest/gtest.h>

#include "app/document.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "support/scriptedreview.h"
#include "support/tempsettings.h"

namespace {

using app::CTempex_ZUNKDoc;
using model::CHour;
using namespace model;
using namespace app;

// Each test edits the fixture's month copy, hands it over with Apply, and reads the printed texts
// through F.
class PrintFieldTest : public ::testing::Test {
 protected:
  // PATH points at the temporary settings before NewMonth, and the settings member is declared
  // before doc, so it exists first.
  void SetUp() override {
    platform::WriteSetting(platform::StringSetting::PATH, settings.Path());
    doc.NewMonth(2024, 4);  // 30 days; 1 April 2024 is a Monday
    month = doc.Month();
    month.m_strNome = "ROSSI MARIO";
    Apply();
  }
  // The month as the test builds it, handed to the document by Apply.
  CDay& Day(int dayOfMonth) { return month[dayOfMonth - 1]; }
  // Changes made through Day reach the document only here, replaced and then recomputed.
  void Apply() {
    doc.ReplaceMonth(month);
    doc.Recompute();
  }
  // Reads the document's recomputed day, unlike Day, which edits the test's copy.
  const CDay& Shown(int dayOfMonth) const { return doc.Month()[dayOfMonth - 1]; }
  void Giust(int dayOfMonth, int slot, std::int32_t kind, std::array<CHour, 4> times = {}) {
    Day(dayOfMonth).m_giustKind[slot] = kind;
    Day(dayOfMonth).m_giustTime[slot] = times;
  }
  // For day fields the row is the 0-based day: day 2 is row 1.
  QString F(int row, PrintField field) { return doc.GetPrintField(row, field); }

  testing_support::TempSettings settings;
  platform::ScriptedUi ui;
  reviewtest::ScriptedReviewHost review{ui};
  CTempex_ZUNKDoc doc{ui, review};
  CTempex month;
};

// Day 2's laboratory trip runs from 450 to 1080 with a 45-minute lunch, so it prints "07:30",
// "18:00" and "00:45". Day 3's trip has 90 minutes and prints "X +01:30". Day 4's has no time and
// prints "X".
TEST_F(PrintFieldTest, day_fields) {
  Giust(2, 0, GIUST_TRASFERTA_LAB, {CHour(450), CHour(1080), CHour(45)});
  Giust(3, 1, GIUST_TRASFERTA, {CHour(90)});
  Giust(4, 0, GIUST_TRASFERTA);
  Giust(5, 0, GIUST_FERIE);
  Giust(8, 2, GIUST_MALATTIA);
  Giust(9, 0, GIUST_FESTIVITA_ABOLITE, {CHour(120)});
  Giust(10, 1, GIUST_PERMESSO_RECUPERO, {CHour(60)});
  Giust(11, 0, GIUST_RIPOSO_COMPENSATIVO);
  Giust(12, 0, GIUST_TIMBRATURA_MANCANTE, {CHour(480)});
  Day(12).m_bLunchFromGiust = 1;
  Giust(15, 0, GIUST_DIVERSI, {CHour(30)});
  Apply();

  struct Case {
    int day;
    PrintField field;
    QString text;
  };
  const Case cases[] = {
      {2, PF_TRIP_LUNCH, "00:45"},  // the lunch of a laboratory trip
      {2, PF_TRASFERTA, Shown(2).m_deltTrasf.Format()},
      {2, PF_TRIP_START, "07:30"},
      {2, PF_TRIP_END, "18:00"},
      {2, PF_TRIP_TIME, Shown(2).m_deltTrasf.Format()},
      {2, PF_TRIP_KM, "20"},
      {3, PF_TRASFERTA, "X +01:30"},
      {4, PF_TRASFERTA, "X"},
      {3, PF_TRIP_START, ""},
      {3, PF_TRIP_KM, ""},  // no trip, no claim
      {5, PF_FERIE, "X"},
      {6, PF_FERIE, ""},
      {8, PF_MALATTIA, "X"},
      {9, PF_FESTIVITA_ABOLITE, "02:00"},
      {10, PF_PERMESSO_RECUPERO, "01:00"},
      {11, PF_RIPOSO_COMPENSATIVO, "X"},
      {12, PF_DIVERSI, "Cod30"},
      {15, PF_DIVERSI, "00:30"},
      {1, PF_WEEKDAY, "LUN"},
      {7, PF_WEEKDAY, "DOM"},
      {1, PF_NAME, "ROSSI MARIO"},
      {1, PF_MONTH_YEAR, "Aprile 2024"},
      {5, PF_SHEET_GIUST_FIRST, "F"},  // the sheet's first justification cell
      {2, PF_SHEET_GIUST_FIRST, "KTB"},
  };
  for (const auto& c : cases) EXPECT_EQ(F(c.day - 1, c.field), c.text) << "day " << c.day << " field " << c.field;
}

// Rows run from 0 to 29 in a 30-day month, so row 30 is past its end. PF_COUNT, row -1 and field
// -1 also fall outside the range.
TEST_F(PrintFieldTest, rows_and_fields_out_of_range_are_empty) {
  Apply();
  for (PrintField field : {PF_NAME, PF_MONTH_YEAR, PF_WEEKDAY, PF_SALDO_SUCC})
    EXPECT_EQ(F(30, field), "") << "row 31 of a 30-day month, field " << field;
  EXPECT_EQ(F(0, PF_COUNT), "");
  EXPECT_EQ(F(-1, PF_NAME), "");
  EXPECT_EQ(F(0, PrintField(-1)), "");
}

// Days 1 and 2 each carry 120 minutes of permesso recupero, and day 3 carries a day without a
// time. The total prints "04:00\n1gg". An overtime of 75 minutes prints "01:15".
TEST_F(PrintFieldTest, totals_of_the_statement) {
  Giust(1, 0, GIUST_PERMESSO_RECUPERO, {CHour(120)});
  Giust(2, 0, GIUST_PERMESSO_RECUPERO, {CHour(120)});
  Giust(3, 0, GIUST_PERMESSO_RECUPERO);
  Giust(4, 0, GIUST_RIPOSO_COMPENSATIVO);
  Giust(5, 0, GIUST_RIPOSO_COMPENSATIVO);
  Giust(8, 0, GIUST_FERIE);
  Giust(9, 0, GIUST_TRASFERTA_LAB, {CHour(450), CHour(1080)});
  month.m_straordinario = CHour(75);
  Apply();
  EXPECT_EQ(F(0, PF_TOTAL_PERMESSO_RECUPERO), "04:00\n1gg");
  EXPECT_EQ(F(0, PF_TOTAL_RIPOSO_COMPENSATIVO), "2gg");
  EXPECT_EQ(F(0, PF_TOTAL_FERIE), "1gg");
  EXPECT_EQ(F(0, PF_TOTAL_MALATTIA), "");
  EXPECT_EQ(F(0, PF_TRIP_KM_TOTAL), "20");
  EXPECT_EQ(F(0, PF_OVERTIME), "01:15");
  EXPECT_EQ(F(0, PF_STRAORDINARIO), "01:15");
  EXPECT_EQ(F(0, PF_TOTAL_TRASFERTA), doc.Month().m_totDeltTrasf.Format()) << "trip hours without trip days";
  EXPECT_EQ(F(0, PF_SALDO_SUCC), doc.Month().m_saldoSucc.Format());
  EXPECT_EQ(F(0, PF_TOT_ORE_LAVORO), doc.Month().m_totOreLavoro.Format());
}

// Missing stamps are listed in slot order within a day. Day 3's slot 0 (08:00) fills row 0, even
// though slot 1 was set first. Day 4, with no times, is skipped, so row 3 is empty.
TEST_F(PrintFieldTest, missing_stamps_and_diversi_are_listed_in_day_and_slot_order) {
  Giust(3, 1, GIUST_TIMBRATURA_MANCANTE, {CHour(), CHour(780)});
  Giust(3, 0, GIUST_TIMBRATURA_MANCANTE, {CHour(480)});
  Giust(4, 0, GIUST_TIMBRATURA_MANCANTE);  // no times: not listed
  Giust(9, 2, GIUST_TIMBRATURA_MANCANTE, {CHour(), CHour(), CHour(), CHour(1020)});
  for (int d : {10, 11, 12, 15, 16}) {
    Giust(d, 0, GIUST_DIVERSI, {CHour(60)});
    Day(d).m_strMotivo = QStringLiteral("visita %1").arg(d);
  }
  Apply();
  EXPECT_EQ(F(0, PF_MISSING_DAY), "3");
  EXPECT_EQ(F(0, PF_MISSING_TIME_FIRST), "08:00");
  EXPECT_EQ(F(1, PF_MISSING_DAY), "3");
  EXPECT_EQ(F(1, PF_MISSING_EXIT), "13:00");
  EXPECT_EQ(F(2, PF_MISSING_DAY), "9");
  EXPECT_EQ(F(2, PF_MISSING_TIME_LAST), "17:00");
  EXPECT_EQ(F(3, PF_MISSING_DAY), "");
  // Five Diversi days fill rows 0 to 4, so row 4 is the fifth, day 16, and row 5 is empty.
  EXPECT_EQ(F(4, PF_DIVERSI_DAY), "16") << "the fifth Diversi";
  EXPECT_EQ(F(4, PF_DIVERSI_REASON), "visita 16");
  EXPECT_EQ(F(5, PF_DIVERSI_DAY), "");
  EXPECT_EQ(doc.Month().m_nGiustDays[GIUST_DIVERSI], 5);
}

// The texts of row 0 go through SetDayStamps. "8:00" prints as "08:00", "P 12:30" keeps its
// prefix, and the two empty texts leave the last stamp cell empty.
TEST_F(PrintFieldTest, sheet_cells_follow_what_the_sheet_shows) {
  std::array<QString, 6> texts{"8:00", "P 12:30", "13:15", "17:00", "", ""};
  std::array<bool, 6> errors{};
  doc.SetDayStamps(0, texts, errors);
  EXPECT_EQ(F(0, PF_SHEET_STAMP_FIRST), "08:00");
  EXPECT_EQ(F(0, PF_SHEET_USC1), "P 12:30");
  EXPECT_EQ(F(0, PF_SHEET_USC2), "17:00");
  EXPECT_EQ(F(0, PF_SHEET_STAMP_LAST), "");
  EXPECT_EQ(F(0, PF_SHEET_ORE_LAVORO), doc.Month()[0].m_oreLavoro.Format());
  EXPECT_EQ(F(0, PF_SHEET_DIURNO), doc.Month()[0].m_diurno.Format());
  EXPECT_EQ(F(0, PF_SHEET_SALDO), doc.Month()[0].m_saldo.Format());
}

}  // namespace
