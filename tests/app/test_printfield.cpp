// The texts of the printed forms, GetPrintField 0-59.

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

class PrintFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::WriteSetting(platform::StringSetting::PATH, settings.Path());
    doc.NewMonth(2024, 4);  // 30 days; 1 April 2024 is a Monday
    doc.m_month.m_strNome = "ROSSI MARIO";
  }
  CDay& Day(int dayOfMonth) { return doc.m_month[dayOfMonth - 1]; }
  void Giust(int dayOfMonth, int slot, std::int32_t kind, std::array<CHour, 4> times = {}) {
    Day(dayOfMonth).m_giustKind[slot] = kind;
    Day(dayOfMonth).m_giustTime[slot] = times;
  }
  QString F(int row, int field) { return doc.GetPrintField(row, field); }

  testing_support::TempSettings settings;
  platform::ScriptedUi ui;
  reviewtest::ScriptedReviewHost review{ui};
  CTempex_ZUNKDoc doc{ui, review};
};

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
  doc.m_month.Compute();

  struct Case {
    int day;
    int field;
    QString text;
  };
  const Case cases[] = {
      {2, 11, "00:45"},  // the lunch of a laboratory trip
      {2, 4, Day(2).m_deltTrasf.Format()},
      {2, 28, "07:30"},
      {2, 29, "18:00"},
      {2, 30, Day(2).m_deltTrasf.Format()},
      {2, 31, "20"},
      {3, 4, "X +01:30"},
      {4, 4, "X"},
      {3, 28, ""},
      {3, 31, ""},  // no trip, no claim
      {5, 2, "X"},
      {6, 2, ""},
      {8, 5, "X"},
      {9, 3, "02:00"},
      {10, 6, "01:00"},
      {11, 7, "X"},
      {12, 10, "Cod30"},
      {15, 10, "00:30"},
      {1, 33, "LUN"},
      {7, 33, "DOM"},
      {1, 0, "ROSSI MARIO"},
      {1, 1, "Aprile 2024"},
      {5, 47, "F"},  // the sheet's first justification cell
      {2, 47, "KTB"},
  };
  for (const auto& c : cases) EXPECT_EQ(F(c.day - 1, c.field), c.text) << "day " << c.day << " field " << c.field;
}

TEST_F(PrintFieldTest, rows_and_fields_out_of_range_are_empty) {
  doc.m_month.Compute();
  for (int field : {0, 1, 33, 59}) EXPECT_EQ(F(30, field), "") << "row 31 of a 30-day month, field " << field;
  EXPECT_EQ(F(0, 60), "");
  EXPECT_EQ(F(-1, 0), "");
  EXPECT_EQ(F(0, -1), "");
}

TEST_F(PrintFieldTest, totals_of_the_statement) {
  Giust(1, 0, GIUST_PERMESSO_RECUPERO, {CHour(120)});
  Giust(2, 0, GIUST_PERMESSO_RECUPERO, {CHour(120)});
  Giust(3, 0, GIUST_PERMESSO_RECUPERO);
  Giust(4, 0, GIUST_RIPOSO_COMPENSATIVO);
  Giust(5, 0, GIUST_RIPOSO_COMPENSATIVO);
  Giust(8, 0, GIUST_FERIE);
  Giust(9, 0, GIUST_TRASFERTA_LAB, {CHour(450), CHour(1080)});
  doc.m_month.m_straordinario = CHour(75);
  doc.m_month.Compute();
  EXPECT_EQ(F(0, 24), "04:00\n1gg");
  EXPECT_EQ(F(0, 25), "2gg");
  EXPECT_EQ(F(0, 20), "1gg");
  EXPECT_EQ(F(0, 23), "");
  EXPECT_EQ(F(0, 32), "20");
  EXPECT_EQ(F(0, 19), "01:15");
  EXPECT_EQ(F(0, 58), "01:15");
  EXPECT_EQ(F(0, 22), doc.m_month.m_totDeltTrasf.Format()) << "trip hours without trip days";
  EXPECT_EQ(F(0, 59), doc.m_month.m_saldoSucc.Format());
  EXPECT_EQ(F(0, 51), doc.m_month.m_totOreLavoro.Format());
}

TEST_F(PrintFieldTest, missing_stamps_and_diversi_are_listed_in_day_and_slot_order) {
  Giust(3, 1, GIUST_TIMBRATURA_MANCANTE, {CHour(), CHour(780)});
  Giust(3, 0, GIUST_TIMBRATURA_MANCANTE, {CHour(480)});
  Giust(4, 0, GIUST_TIMBRATURA_MANCANTE);  // no times: not listed
  Giust(9, 2, GIUST_TIMBRATURA_MANCANTE, {CHour(), CHour(), CHour(), CHour(1020)});
  for (int d : {10, 11, 12, 15, 16}) {
    Giust(d, 0, GIUST_DIVERSI, {CHour(60)});
    Day(d).m_strMotivo = QStringLiteral("visita %1").arg(d);
  }
  doc.m_month.Compute();
  EXPECT_EQ(F(0, 12), "3");
  EXPECT_EQ(F(0, 13), "08:00");
  EXPECT_EQ(F(1, 12), "3");
  EXPECT_EQ(F(1, 14), "13:00");
  EXPECT_EQ(F(2, 12), "9");
  EXPECT_EQ(F(2, 16), "17:00");
  EXPECT_EQ(F(3, 12), "");
  EXPECT_EQ(F(4, 17), "16") << "the fifth Diversi";
  EXPECT_EQ(F(4, 18), "visita 16");
  EXPECT_EQ(F(5, 17), "");
  EXPECT_EQ(doc.m_month.m_nGiustDays[GIUST_DIVERSI], 5);
}

TEST_F(PrintFieldTest, sheet_cells_follow_what_the_sheet_shows) {
  std::array<QString, 6> texts{"8:00", "P 12:30", "13:15", "17:00", "", ""};
  std::array<bool, 6> errors{};
  doc.SetDayStamps(0, texts, errors);
  EXPECT_EQ(F(0, 34), "08:00");
  EXPECT_EQ(F(0, 35), "P 12:30");
  EXPECT_EQ(F(0, 37), "17:00");
  EXPECT_EQ(F(0, 39), "");
  EXPECT_EQ(F(0, 40), doc.m_month[0].m_oreLavoro.Format());
  EXPECT_EQ(F(0, 46), doc.m_month[0].m_diurno.Format());
  EXPECT_EQ(F(0, 50), doc.m_month[0].m_saldo.Format());
}

}  // namespace
