/*
 * Checks the text that the sheet functions produce for one day: justification codes per slot and
 * kind, the six stamp columns, flexible time, lunch, and the day label. Each case builds a
 * Wednesday through DayBuilder unless it says otherwise, then adjusts its fields directly.
 */
#include <gtest/gtest.h>

#include "model/sheettext.h"
#include "support/daybuilder.h"

using namespace daytest;
using namespace model;

TEST(sheet_text, justification_codes) {
  struct Case {
    std::int32_t kind;
    CHour t0;
    const char* text;
  };
  // Kinds without a code, including 13 and -1, give "?"; a zero time gives an empty part, which
  // leaves "FA " with its trailing space.
  const Case cases[] = {
      {GIUST_NONE, CHour(), ""},
      {GIUST_FERIE, CHour(), "F"},
      {GIUST_FESTIVITA_ABOLITE, CHour(120), "FA 02:00"},
      {GIUST_FESTIVITA_ABOLITE, CHour(), "FA "},
      {GIUST_TRASFERTA, CHour(90), "T +01:30"},
      {GIUST_TRASFERTA, CHour(), "T"},
      {GIUST_TRASFERTA_LAB, CHour(420), "KTB"},
      {GIUST_MALATTIA, CHour(), "M"},
      {GIUST_PERMESSO_RECUPERO, CHour(60), "PR 01:00"},
      {GIUST_RIPOSO_COMPENSATIVO, CHour(-30), "RC -00:30"},
      {GIUST_PERMESSO_STUDIO, CHour(15), "ST 00:15"},
      {GIUST_PERMESSO_SINDACALE, CHour(15), "SI 00:15"},
      {GIUST_DIVERSI, CHour(45), "DI 00:45"},
      {GIUST_TIMBRATURA_MANCANTE, CHour(480), "TM"},
      {GIUST_FESTIVO, CHour(), "?"},
      {13, CHour(), "?"},
      {-1, CHour(), "?"},
  };
  for (const auto& c : cases) {
    CDay day = DayBuilder(kWed).Build();
    // The case values go into slot 1 only, time position 0.
    day.m_giustKind[1] = c.kind;
    day.m_giustTime[1][0] = c.t0;
    EXPECT_EQ(SheetGiustText(day, 1), c.text) << c.kind;
  }
}

TEST(sheet_text, a_holiday_takes_the_third_code_except_on_sunday) {
  CDay wed = DayBuilder(kWed).Holiday().Giust(2, GIUST_FERIE).Build();
  // On a weekday holiday, slot 2 with GIUST_FERIE reads "FE", and slot 1 stays empty.
  EXPECT_EQ(SheetGiustText(wed, 2), "FE");
  EXPECT_EQ(SheetGiustText(wed, 1), "");
  CDay sun = DayBuilder(kSun).Holiday().Giust(2, GIUST_FERIE).Build();
  // On Sunday the same slot keeps the plain "F".
  EXPECT_EQ(SheetGiustText(sun, 2), "F");
}

TEST(sheet_text, stamps_find_their_columns) {
  struct Case {
    const char* name;
    std::initializer_list<CTimbratura> stamps;
    std::array<const char*, 6> columns;
  };
  // Entries and exits each keep their own column: a missing entry leaves a gap, and two entries in
  // a row skip the exit column between them.
  const Case cases[] = {
      {"pairs with lunch",
       {In(u"8:00"), Out(u"P12:30"), In(u"13:00"), Out(u"17:00")},
       {"08:00", "P 12:30", "13:00", "17:00", "", ""}},
      {"exit alone", {Out(u"12:00")}, {"", "12:00", "", "", "", ""}},
      {"missing entry in the middle",
       {In(u"8:00"), Out(u"12:30"), Out(u"17:00")},
       {"08:00", "12:30", "", "17:00", "", ""}},
      {"two entries", {In(u"8:00"), In(u"9:00")}, {"08:00", "", "09:00", "", "", ""}},
      {"seven stamps: only six shown",
       {In(u"8:00"), Out(u"9:00"), In(u"10:00"), Out(u"11:00"), In(u"12:00"), Out(u"13:00"), In(u"14:00")},
       {"08:00", "09:00", "10:00", "11:00", "12:00", "13:00"}},
  };
  for (const auto& c : cases) {
    CDay day = DayBuilder(kWed).Stamps(c.stamps).Build();
    const auto got = SheetStampColumns(day);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(got[i], c.columns[i]) << c.name << " column " << i;
  }
  CDay invalidFirst = DayBuilder(kWed).Stamps({CTimbratura(), Out(u"12:00")}).Build();
  // An invalid stamp prints nothing, but it still takes its place in the sequence, so the exit
  // after it lands in column 1.
  EXPECT_EQ(SheetStampColumns(invalidFirst)[1], "12:00") << "an unshown stamp keeps its position";
}

TEST(sheet_text, flex_lunch_and_label) {
  CDay day = DayBuilder(kWed).Build();
  day.m_elast = CHour(75);
  day.m_bElastManual = 1;
  day.m_pausaPranzo = CHour(30);
  // A manually set flexible time is marked with "* " before the 75 minutes, shown as 01:15.
  EXPECT_EQ(SheetFlexText(day), "* 01:15");
  EXPECT_EQ(SheetLunchText(day), "00:30");
  day.m_giustKind[0] = GIUST_TRASFERTA_LAB;
  day.m_giustTime[0][2] = CHour(45);
  // With GIUST_TRASFERTA_LAB in slot 0, the lunch text comes from that slot's time position 2 with
  // a "T " prefix instead of m_pausaPranzo.
  EXPECT_EQ(SheetLunchText(day), "T 00:45");
  EXPECT_EQ(SheetDayLabel(day), "MER 16");
}
