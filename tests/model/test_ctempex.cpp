/*
 * Tests CTempex, a month built by adding CDay values in order and then computing it. Compute turns
 * the days into monthly totals, justification counters and a balance carried to the next month.
 * NeedsReview and ReviewDays pick out the days that need a justification and drive a scripted host
 * through them. Further tests cover month names, GetMonth and GetYear, Clear, and the exceptions
 * thrown for an empty month or a bad index.
 */
#include <gtest/gtest.h>

#include "model/ctempex.h"
#include "platform/exceptions.h"
#include "support/daybuilder.h"

using namespace daytest;
using model::CTempex;

namespace {

// December 2026 has Monday 14 ... Friday 18, as the day builder names them.
CTempex MonthOf(std::initializer_list<CDay> days) {
  // Adds the days in the order given, so a day's position in the list becomes the index that
  // NeedsReview and operator[] take.
  CTempex m;
  for (const CDay& d : days) m.Add(d);
  return m;
}

}  // namespace

// The carried balance is the month total plus the previous balance minus overtime, and each unset
// term behaves as in CHour arithmetic. Previous 600 with overtime 240 gives 360, overtime alone
// gives -240, and with all three unset the result stays unset.
TEST(month_compute, carried_balance_follows_the_unset_rules) {
  struct Case {
    const char* name;
    std::int32_t saldoPrec, straordinario, saldoSucc;
  };
  // A Saturday without stamps: every day balance unset, so the total is unset.
  const Case cases[] = {
      {"previous and overtime", 600, 240, 360},
      {"overtime only", NONE, 240, -240},
      {"previous only", 600, NONE, 600},
      {"neither", NONE, NONE, NONE},
  };
  for (const auto& c : cases) {
    CTempex m = MonthOf({DayBuilder(kSat).Build(), DayBuilder(kSun).Build()});
    m.m_saldoPrec = CHour(c.saldoPrec);
    m.m_straordinario = CHour(c.straordinario);
    m.Compute();
    EXPECT_FALSE(m.m_totSaldo.IsSet()) << c.name;
    EXPECT_EQ(m.m_saldoSucc.GetMinutes(), c.saldoSucc) << c.name;
  }
}

// Compute returns false when a day is inconsistent, yet it still fills every total. The month
// totals are 480 worked and 60 other daytime minutes. Wednesday and Thursday each bring -480, so
// the total balance is 60 - 480 - 480 = -900, and adding the previous 100 gives -800.
TEST(month_compute, totals_and_validity) {
  CTempex m = MonthOf({
      DayBuilder(kTue).Stamps({In(u"8:00"), Out(u"17:30")}).Build(),  // saldo +60
      DayBuilder(kWed).Build(),                                       // saldo -480
      DayBuilder(kThu).Stamps({In(u"8:00"), Out(u"12:00"), In(u"13:00")}).Build(),
  });
  m.m_saldoPrec = CHour(100);
  EXPECT_FALSE(m.Compute()) << "three stamps make one day inconsistent";
  EXPECT_EQ(m.m_totOreLavoro.GetMinutes(), 480);
  EXPECT_EQ(m.m_totAltreDiur.GetMinutes(), 60);
  EXPECT_EQ(m.m_totSaldo.GetMinutes(), 60 - 480 - 480);
  EXPECT_EQ(m.m_saldoSucc.GetMinutes(), 60 - 480 - 480 + 100);
  // m_totDeltTrasf stays unset rather than 0 for these days.
  EXPECT_FALSE(m.m_totDeltTrasf.IsSet());
}

// m_nGiustDays counts days per kind and m_giustHours sums the times per kind. Each kind is counted
// differently: PERMESSO_RECUPERO gets one day and 120 minutes, FESTIVITA_ABOLITE only sums hours,
// FERIE counts a day with no hours, TRASFERTA counts both of its days with 90 minutes, and FESTIVO
// counts nothing.
TEST(month_compute, justification_counters_by_kind) {
  using namespace model;
  CTempex m = MonthOf({
      DayBuilder(kMon).Giust(0, GIUST_PERMESSO_RECUPERO, {T(u"2:00")}).Build(),
      DayBuilder(kTue).Giust(0, GIUST_PERMESSO_RECUPERO).Giust(1, GIUST_FESTIVITA_ABOLITE).Build(),
      DayBuilder(kWed).Giust(0, GIUST_FERIE).Giust(1, GIUST_TIMBRATURA_MANCANTE).Build(),
      DayBuilder(kThu)
          .Giust(0, GIUST_TRASFERTA, {T(u"1:30")})
          .Giust(1, GIUST_TIMBRATURA_MANCANTE, {CHour(), CHour(), T(u"14:00")})
          .Build(),
      DayBuilder(kFri)
          .Giust(0, GIUST_TRASFERTA)
          .Giust(1, GIUST_FESTIVITA_ABOLITE, {T(u"1:00")})
          .Giust(2, GIUST_FESTIVO)
          .Build(),
  });
  m.m_nGiustDays.fill(99);  // stale counters from an earlier Compute must go
  m.Compute();
  EXPECT_EQ(m.m_nGiustDays[GIUST_PERMESSO_RECUPERO], 1);
  EXPECT_EQ(m.m_giustHours[GIUST_PERMESSO_RECUPERO].GetMinutes(), 120);
  EXPECT_EQ(m.m_nGiustDays[GIUST_FESTIVITA_ABOLITE], 0) << "counted in hours only";
  EXPECT_EQ(m.m_giustHours[GIUST_FESTIVITA_ABOLITE].GetMinutes(), 60);
  EXPECT_EQ(m.m_nGiustDays[GIUST_FERIE], 1);
  EXPECT_EQ(m.m_nGiustDays[GIUST_TIMBRATURA_MANCANTE], 1) << "a slot without times is not counted";
  EXPECT_EQ(m.m_nGiustDays[GIUST_TRASFERTA], 2);
  EXPECT_EQ(m.m_giustHours[GIUST_TRASFERTA].GetMinutes(), 90);
  EXPECT_EQ(m.m_nGiustDays[GIUST_FESTIVO], 0);
  EXPECT_FALSE(m.m_giustHours[GIUST_FERIE].IsSet());
}

// A day needs review when the server reports an absence on a non-holiday or when either server
// flag is set. The Thursday with four stamps and no declared lunch also needs review, while the
// Friday with four stamps, a declared lunch, or just two stamps does not.
TEST(month_review, which_days_need_a_justification) {
  struct Case {
    const char* name;
    CDay day;
    bool review;
  };
  auto withAbsence = [](Weekday d, bool holiday) {
    CDay day = DayBuilder(d).Build();
    day.m_srvAssenze = CHour(240);
    day.m_bHoliday = holiday;
    return day;
  };
  // Sets any int32 flag field of a Wednesday to 1 through a pointer to member, so one lambda
  // serves both server flags.
  auto flagged = [](std::int32_t CDay::*flag) {
    CDay day = DayBuilder(kWed).Build();
    day.*flag = 1;
    return day;
  };
  const Case cases[] = {
      {"absence on a working day", withAbsence(kWed, false), true},
      {"absence on a holiday", withAbsence(kWed, true), false},
      {"server error", flagged(&CDay::m_bServerError), true},
      {"server justified", flagged(&CDay::m_bServerJustified), true},
      {"four stamps, Thursday, no lunch",
       DayBuilder(kThu).Stamps({In(u"8:00"), Out(u"12:00"), In(u"13:00"), Out(u"17:00")}).Build(), true},
      {"four stamps, Friday, no lunch",
       DayBuilder(kFri).Stamps({In(u"8:00"), Out(u"10:00"), In(u"10:30"), Out(u"12:30")}).Build(), false},
      {"four stamps with lunch declared",
       DayBuilder(kThu).Stamps({In(u"8:00"), Out(u"P12:00"), In(u"13:00"), Out(u"17:00")}).LunchDeclared().Build(),
       false},
      {"two stamps", DayBuilder(kThu).Stamps({In(u"8:00"), Out(u"17:00")}).Build(), false},
  };
  for (const auto& c : cases) {
    CTempex m = MonthOf({c.day});
    EXPECT_EQ(m.NeedsReview(0), c.review) << c.name;
  }
  CTempex empty;
  // An index outside the days throws InvalidArgumentException, 0 on an empty month as well as -1.
  EXPECT_THROW(empty.NeedsReview(0), platform::InvalidArgumentException);
  EXPECT_THROW(empty.HasGiust(-1), platform::InvalidArgumentException);
}

// The name comes from the day's month as capitalised Italian for each of the months 1 to 12. An
// empty month reports 0 for both month and year and throws when asked for a name.
TEST(month_names, italian_capitalised_without_touching_the_locale) {
  const char16_t* expected[] = {u"Gennaio", u"Febbraio", u"Marzo",     u"Aprile",  u"Maggio",   u"Giugno",
                                u"Luglio",  u"Agosto",   u"Settembre", u"Ottobre", u"Novembre", u"Dicembre"};
  for (int month = 1; month <= 12; ++month) {
    CTempex m = MonthOf({CDay(2009, month, 1)});
    EXPECT_EQ(m.GetMonthName(), QString::fromUtf16(expected[month - 1]));
    EXPECT_EQ(m.GetMonth(), month);
    EXPECT_EQ(m.GetYear(), 2009);
  }
  CTempex none;
  EXPECT_EQ(none.GetMonth(), 0);
  EXPECT_EQ(none.GetYear(), 0);
  EXPECT_THROW(none.GetMonthName(), platform::InvalidArgumentException);
}

// After Compute has filled everything, Clear must still drop the days and the name and set every
// total and input balance back to unset.
TEST(month_clear, leaves_a_new_month) {
  CTempex m = MonthOf({DayBuilder(kTue).Stamps({In(u"8:00"), Out(u"17:30")}).Build()});
  m.m_strNome = "ROSSI MARIO";
  m.m_saldoPrec = CHour(30);
  m.m_straordinario = CHour(60);
  m.Compute();
  m.Clear();
  EXPECT_EQ(m.GetSize(), 0);
  EXPECT_TRUE(m.m_strNome.isEmpty());
  for (CHour h : {m.m_totOreLavoro, m.m_totAltreDiur, m.m_totSaldo, m.m_saldoPrec, m.m_straordinario, m.m_saldoSucc})
    EXPECT_FALSE(h.IsSet());
}

#include "support/scriptedreview.h"

namespace {

// Monday 14 ... Friday 18 December 2026: Tuesday and Thursday need review (an
// absence reported by the server), the others do not.
CTempex ReviewMonth() {
  // Only Tuesday and Thursday get a 240-minute server absence, which by the review rules makes
  // them the only days to review.
  CTempex m;
  for (Weekday d : {kMon, kTue, kWed, kThu, kFri}) {
    CDay day = DayBuilder(d).Build();
    if (d == kTue || d == kThu) day.m_srvAssenze = CHour(240);
    m.Add(day);
  }
  return m;
}

}  // namespace

// Each script answers one shown day in turn. Ok writes the chosen kind into slot 0 of that day,
// and Ignora leaves the day unchanged and moves on. Termina or closing the window stops the pass,
// so the second day is never shown. Shown lists the labels of the days put up, here only the ones
// at positions 1 and 3.
TEST(month_review, review_pass_walks_only_the_days_that_need_it) {
  using namespace reviewtest;
  struct Case {
    const char* name;
    std::vector<std::vector<Step>> scripts;
    QStringList shown;
    std::array<std::int32_t, 5> kinds;  // slot 0 of each day afterwards
  };
  const Case cases[] = {
      {"ok on both",
       {{Kind(model::GIUST_FERIE), Ok()}, {Kind(model::GIUST_MALATTIA), Ok()}},
       {"MAR 15", "GIO 17"},
       {model::GIUST_NONE, model::GIUST_FERIE, model::GIUST_NONE, model::GIUST_MALATTIA, model::GIUST_NONE}},
      {"ignora leaves the day",
       {{Kind(model::GIUST_FERIE), Ignora()}, {Kind(model::GIUST_MALATTIA), Ok()}},
       {"MAR 15", "GIO 17"},
       {model::GIUST_NONE, model::GIUST_NONE, model::GIUST_NONE, model::GIUST_MALATTIA, model::GIUST_NONE}},
      {"termina ends the pass",
       {{Kind(model::GIUST_FERIE), Termina()}, {Kind(model::GIUST_MALATTIA), Ok()}},
       {"MAR 15"},
       {model::GIUST_NONE, model::GIUST_NONE, model::GIUST_NONE, model::GIUST_NONE, model::GIUST_NONE}},
      {"closing the window ends it too",
       {{Close()}},
       {"MAR 15"},
       {model::GIUST_NONE, model::GIUST_NONE, model::GIUST_NONE, model::GIUST_NONE, model::GIUST_NONE}},
  };
  for (const auto& c : cases) {
    // Each row gets a fresh UI and host, so queued scripts and shown labels do not carry over from
    // one row to the next.
    platform::ScriptedUi ui;
    ScriptedReviewHost host(ui);
    for (const auto& s : c.scripts) host.Queue(s);
    CTempex m = ReviewMonth();
    m.ReviewDays(host);
    EXPECT_EQ(host.Shown(), c.shown) << c.name;
    for (int d = 0; d < 5; ++d) EXPECT_EQ(m[d].m_giustKind[0], c.kinds[d]) << c.name << " day " << d;
  }

  // A month with no day needing review must show nothing at all.
  platform::ScriptedUi ui;
  ScriptedReviewHost host(ui);
  CTempex quiet;
  quiet.Add(DayBuilder(kWed).Build());
  quiet.ReviewDays(host);
  EXPECT_TRUE(host.Shown().isEmpty());
}
