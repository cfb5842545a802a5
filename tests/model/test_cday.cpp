/*
 * Tests CDay. Compute turns a day's stamps, justifications and trip into worked time, time outside
 * the window, lateness, lunch charge, trip time, balance and expected time. The file also tests
 * the dated constructor and its limits, copying, bounds on the stamp list, and FindLunchExit under
 * its two rules. Most Compute cases are table rows: DayBuilder assembles the day, Build returns
 * the CDay, and ExpectComputed checks it against the row's wanted fields. The themed suites all
 * share this one parameterized test, and CaseName turns each row's label into the test name.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "model/calendar.h"
#include "model/cday.h"
#include "platform/exceptions.h"
#include "support/daybuilder.h"

using namespace daytest;
using namespace model;

namespace {

// Times below are minutes after midnight: 510 = 8:30, 750 = 12:30, 1020 = 17:00.

class day_compute : public testing::TestWithParam<ComputeCase> {};

// An empty want is not the same as explicit zeros: compare holiday_saturday_expects_nothing,
// written as {}, with the Wednesday holiday's saldo 0 and oreDovute 0.
TEST_P(day_compute, values) { ExpectComputed(GetParam().day.Build(), GetParam().want); }

// Worked time is what falls inside the weekday window (8:30-17:00, ending at 12:30 on Friday), and
// altreDiur is what falls outside it. Here saldo works out as oreLavoro + altreDiur − oreDovute;
// Tuesday 8:00-17:30 gives 480 + 60 − 480 = 60. Six hours of stamps is where the undeclared lunch
// charge starts: 8:30-14:30 is charged 30, while 8:30-14:29 is charged nothing. A declared
// 15-minute break is charged the missing 15 (495 − 15 = 480), and a half-hour break nothing.
INSTANTIATE_TEST_SUITE_P(
    windows_and_lunch, day_compute,
    testing::Values(
        // 8:30-17:00 inside (510 less the 30 of an undeclared lunch), 8:00-8:30 and
        // 17:00-17:30 outside.
        ComputeCase{"tuesday_8_00_to_17_30_no_lunch_declared",
                    DayBuilder(kTue).Stamps({In(u"8:00"), Out(u"17:30")}),
                    {.oreLavoro = 480, .altreDiur = 60, .pausaPranzo = 30, .saldo = 60, .oreDovute = 480}},
        // Friday's window ends at 12:30 and no lunch is charged on Friday.
        ComputeCase{"friday_8_30_to_14_00",
                    DayBuilder(kFri).Stamps({In(u"8:30"), Out(u"14:00")}),
                    {.oreLavoro = 240, .altreDiur = 90, .saldo = 90, .oreDovute = 240}},
        ComputeCase{"friday_7_30_to_16_00_before_and_after_the_window",
                    DayBuilder(kFri).Stamps({In(u"7:30"), Out(u"16:00")}),
                    {.oreLavoro = 240, .altreDiur = 60 + 210, .saldo = 270, .oreDovute = 240}},
        ComputeCase{"monday_9_00_to_14_00_below_six_hours_no_lunch_charge",
                    DayBuilder(kMon).Stamps({In(u"9:00"), Out(u"14:00")}),
                    {.oreLavoro = 300, .elast = 30, .saldo = -180, .oreDovute = 480}},
        ComputeCase{"monday_exactly_six_hours_lunch_charged",
                    DayBuilder(kMon).Stamps({In(u"8:30"), Out(u"14:30")}),
                    {.oreLavoro = 330, .pausaPranzo = 30, .saldo = -150, .oreDovute = 480}},
        ComputeCase{"monday_one_minute_short_of_six_hours",
                    DayBuilder(kMon).Stamps({In(u"8:30"), Out(u"14:29")}),
                    {.oreLavoro = 359, .saldo = -121, .oreDovute = 480}},
        // The 15-minute break is short by 15: charged as a half hour.
        ComputeCase{"monday_declared_lunch_break_too_short",
                    DayBuilder(kMon).LunchDeclared().Stamps({In(u"8:30"), Out(u"P12:30"), In(u"12:45"), Out(u"17:00")}),
                    {.oreLavoro = 495 - 15, .pausaPranzo = 15, .saldo = 0, .oreDovute = 480}},
        ComputeCase{"monday_declared_lunch_break_of_half_an_hour",
                    DayBuilder(kMon).LunchDeclared().Stamps({In(u"8:30"), Out(u"P12:30"), In(u"13:00"), Out(u"17:00")}),
                    {.oreLavoro = 480, .saldo = 0, .oreDovute = 480}},
        // Declared lunch without a marked exit: nothing is charged, not even the
        // half hour an undeclared long day pays.
        ComputeCase{"declared_lunch_without_marked_exit_charges_nothing",
                    DayBuilder(kTue).LunchDeclared().Stamps({In(u"8:00"), Out(u"17:30")}),
                    {.oreLavoro = 510, .altreDiur = 60, .saldo = 90, .oreDovute = 480}},
        // Lunch taken entirely outside the window: the short break still makes the
        // unset worked time negative. (Flexible time: 60 late, -360 + 340 of lunch.)
        ComputeCase{
            "declared_short_break_with_nothing_in_the_window",
            DayBuilder(kTue).LunchDeclared().Stamps({In(u"17:30"), Out(u"P18:00"), In(u"18:10"), Out(u"19:00")}),
            {.oreLavoro = -20, .altreDiur = 30 + 50, .elast = 40, .pausaPranzo = 20, .saldo = -420, .oreDovute = 480}},
        ComputeCase{"exit_at_8_30_is_all_outside",
                    DayBuilder(kWed).Stamps({In(u"8:00"), Out(u"8:30")}),
                    {.altreDiur = 30, .saldo = -450, .oreDovute = 480}},
        ComputeCase{"entry_at_17_00_is_all_outside",
                    DayBuilder(kWed).Stamps({In(u"17:00"), Out(u"18:00")}),
                    {.altreDiur = 60, .elast = 60, .saldo = -420, .oreDovute = 480}},
        ComputeCase{"saturday_work_counts_nowhere", DayBuilder(kSat).Stamps({In(u"9:00"), Out(u"13:00")}), {}},
        ComputeCase{"sunday_work_counts_nowhere", DayBuilder(kSun).Stamps({In(u"7:00"), Out(u"19:00")}), {}}),
    CaseName);

// A day whose stamps do not pair up gets valid = false and credits nothing from the fault on. With
// three stamps, saldo is simply −oreDovute. When a good pair comes first only that pair counts:
// 8:30-12:00 gives 210 − 480 = −270. A reversed pair yields no negative worked time. The Saturday
// row shows validity is judged even when nothing is expected.
INSTANTIATE_TEST_SUITE_P(
    inconsistent_stamps, day_compute,
    testing::Values(
        ComputeCase{"three_stamps_monday",
                    DayBuilder(kMon).Stamps({In(u"8:30"), Out(u"12:00"), In(u"13:00")}),
                    {.saldo = -480, .oreDovute = 480, .valid = false}},
        // An odd count stops the worked-time step before its lunch rules.
        ComputeCase{"three_stamps_with_declared_short_lunch",
                    DayBuilder(kMon).LunchDeclared().Stamps({In(u"8:30"), Out(u"P12:00"), In(u"12:10")}),
                    {.saldo = -480, .oreDovute = 480, .valid = false}},
        ComputeCase{"three_stamps_saturday",
                    DayBuilder(kSat).Stamps({In(u"8:30"), Out(u"12:00"), In(u"13:00")}),
                    {.valid = false}},
        // The first pair still counts; the walk ends at the two entries.
        ComputeCase{"two_entries_in_the_second_pair",
                    DayBuilder(kTue).Stamps({In(u"8:30"), Out(u"12:00"), In(u"13:00"), In(u"17:00")}),
                    {.oreLavoro = 210, .elast = 60, .saldo = -270, .oreDovute = 480, .valid = false}},
        ComputeCase{"exit_before_entry",
                    DayBuilder(kTue).Stamps({Out(u"8:30"), In(u"17:00")}),
                    {.saldo = -480, .oreDovute = 480, .valid = false}},
        ComputeCase{"two_exits",
                    DayBuilder(kTue).Stamps({Out(u"8:30"), Out(u"17:00")}),
                    {.saldo = -480, .oreDovute = 480, .valid = false}},
        // An exit typed earlier than its entry is a slip, not negative work:
        // the pair counts nothing and the day is inconsistent.
        ComputeCase{"exit_earlier_than_its_entry",
                    DayBuilder(kTue).Stamps({In(u"8:30"), Out(u"7:00")}),
                    {.saldo = -480, .oreDovute = 480, .valid = false}},
        // Inside the window it would have been -60 of worked time.
        ComputeCase{"exit_earlier_than_its_entry_inside_the_window",
                    DayBuilder(kTue).Stamps({In(u"10:00"), Out(u"9:00")}),
                    {.elast = 60, .saldo = -480, .oreDovute = 480, .valid = false}},
        // The morning still counts; the walk ends at the afternoon's slip.
        ComputeCase{"afternoon_exit_typed_before_its_entry",
                    DayBuilder(kTue).Stamps({In(u"8:30"), Out(u"12:30"), In(u"13:30"), Out(u"7:00")}),
                    {.oreLavoro = 240, .elast = 60, .saldo = -240, .oreDovute = 480, .valid = false}},
        // A bad stamp does not hide the trip: every step runs.
        ComputeCase{"bad_stamps_still_show_the_trip",
                    DayBuilder(kTue).Stamps({In(u"8:30"), In(u"12:00")}).Trip(T(u"13:00"), T(u"17:00")),
                    {.elast = 60, .deltTrasf = 240, .trasf = 240, .saldo = -240, .oreDovute = 480, .valid = false}}),
    CaseName);

// The time values keep their freedom: only the order within a pair is judged.
INSTANTIATE_TEST_SUITE_P(pairs_in_order, day_compute,
                         testing::Values(ComputeCase{"exit_at_the_entrys_own_minute",
                                                     DayBuilder(kTue).Stamps({In(u"9:00"), Out(u"9:00")}),
                                                     {.oreLavoro = 0, .saldo = -480, .oreDovute = 480}},
                                         ComputeCase{"exit_past_midnight",
                                                     DayBuilder(kTue).Stamps({In(u"22:00"), Out(u"25:30")}),
                                                     {.altreDiur = 210, .elast = 60, .saldo = -270, .oreDovute = 480}},
                                         // 8:70 is 9:10: after the entry, whatever it looks like.
                                         ComputeCase{"minute_part_past_59",
                                                     DayBuilder(kTue).Stamps({In(u"9:00"), Out(u"8:70")}),
                                                     {.oreLavoro = 10, .elast = 30, .saldo = -470, .oreDovute = 480}}),
                         CaseName);

// Expected time starts at 480, or 240 on Friday, and justifications move it. Ferie and a holiday
// bring it to 0. Reductions subtract their hours one slot after another (480 − 60 − 30 = 390).
// Trasferta sets it to minus its extra hours (−120 for 2:00). With no stamps saldo is −oreDovute,
// so a negative expectation becomes a credit.
INSTANTIATE_TEST_SUITE_P(
    expected_time, day_compute,
    testing::Values(
        ComputeCase{"wednesday_no_stamps", DayBuilder(kWed), {.saldo = -480, .oreDovute = 480}},
        ComputeCase{"friday_no_stamps", DayBuilder(kFri), {.saldo = -240, .oreDovute = 240}},
        // Unset minus 0 is 0.
        ComputeCase{"holiday_wednesday_no_stamps", DayBuilder(kWed).Holiday(), {.saldo = 0, .oreDovute = 0}},
        ComputeCase{"holiday_friday_no_stamps", DayBuilder(kFri).Holiday(), {.saldo = 0, .oreDovute = 0}},
        ComputeCase{"holiday_saturday_expects_nothing", DayBuilder(kSat).Holiday(), {}},
        ComputeCase{"ferie_wednesday_no_stamps", DayBuilder(kWed).Giust(0, GIUST_FERIE), {.saldo = 0, .oreDovute = 0}},
        ComputeCase{"holiday_wednesday_worked_is_all_balance",
                    DayBuilder(kWed).Holiday().Stamps({In(u"8:30"), Out(u"12:30")}),
                    {.oreLavoro = 240, .saldo = 240, .oreDovute = 0}},
        ComputeCase{"ferie_wednesday_worked_is_all_balance",
                    DayBuilder(kWed).Giust(0, GIUST_FERIE).Stamps({In(u"8:30"), Out(u"12:30")}),
                    {.oreLavoro = 240, .saldo = 240, .oreDovute = 0}},
        ComputeCase{"trasferta_two_extra_hours_no_stamps",
                    DayBuilder(kWed).Giust(0, GIUST_TRASFERTA, {T(u"2:00")}),
                    {.saldo = 120, .oreDovute = -120}},
        ComputeCase{
            "trasferta_without_extra_hours", DayBuilder(kWed).Giust(0, GIUST_TRASFERTA), {.saldo = 0, .oreDovute = 0}},
        // On a Saturday the extra hours of a Trasferta are the balance.
        ComputeCase{"trasferta_on_saturday_sets_an_expectation",
                    DayBuilder(kSat).Giust(0, GIUST_TRASFERTA, {T(u"1:00")}),
                    {.saldo = 60, .oreDovute = -60}},
        // Later slots: a reduction after a reduction adds up; Ferie or Trasferta
        // later discards the reductions before it.
        ComputeCase{
            "two_reductions_add_up",
            DayBuilder(kWed).Giust(0, GIUST_PERMESSO_RECUPERO, {T(u"1:00")}).Giust(2, GIUST_DIVERSI, {T(u"0:30")}),
            {.saldo = -390, .oreDovute = 390}},
        ComputeCase{"ferie_after_a_reduction_discards_it",
                    DayBuilder(kWed).Giust(0, GIUST_PERMESSO_STUDIO, {T(u"2:00")}).Giust(1, GIUST_FERIE),
                    {.saldo = 0, .oreDovute = 0}},
        ComputeCase{"reduction_after_ferie_goes_below_zero",
                    DayBuilder(kWed).Giust(0, GIUST_FERIE).Giust(1, GIUST_PERMESSO_SINDACALE, {T(u"1:00")}),
                    {.saldo = 60, .oreDovute = -60}},
        ComputeCase{"trasferta_after_a_reduction_discards_it",
                    DayBuilder(kWed).Giust(0, GIUST_DIVERSI, {T(u"3:00")}).Giust(1, GIUST_TRASFERTA, {T(u"1:00")}),
                    {.saldo = 60, .oreDovute = -60}},
        ComputeCase{"reduction_without_hours_changes_nothing",
                    DayBuilder(kWed).Giust(0, GIUST_PERMESSO_RECUPERO),
                    {.saldo = -480, .oreDovute = 480}}),
    CaseName);

// In these rows saldo also adds deltTrasf, the trip span less its lunch (Thursday 7:00-15:00 with
// 0:30: 450 − 480 = −30). trasf is deltTrasf capped at what oreLavoro and elast leave of the
// expected time (480 − 60 − 60 = 360). The two 8:00-15:00 rows show where the lunch charge lands:
// with a trip lunch it comes off the trip (150 − 30 = 120), without one off the worked time (390 −
// 30 = 360). A trip missing its start or end credits nothing and marks the day invalid.
INSTANTIATE_TEST_SUITE_P(
    trips, day_compute,
    testing::Values(
        ComputeCase{"thursday_trip_with_lunch_no_stamps",
                    DayBuilder(kThu).Trip(T(u"7:00"), T(u"15:00"), T(u"0:30")),
                    {.pausaPranzo = 30, .deltTrasf = 450, .trasf = 450, .saldo = -30, .oreDovute = 480}},
        ComputeCase{"trip_with_only_a_start",
                    DayBuilder(kThu).Trip(T(u"7:00"), CHour()),
                    {.saldo = -480, .oreDovute = 480, .valid = false}},
        ComputeCase{"trip_with_only_an_end",
                    DayBuilder(kThu).Trip(CHour(), T(u"15:00")),
                    {.saldo = -480, .oreDovute = 480, .valid = false}},
        // Lunch without times: the trip is -lunch.
        ComputeCase{
            "trip_with_only_a_lunch",
            DayBuilder(kThu).Trip(CHour(), CHour(), T(u"0:30")),
            {.pausaPranzo = 30, .deltTrasf = -30, .trasf = -30, .saldo = -510, .oreDovute = 480, .valid = false}},
        // Without a trip lunch nothing is taken from the trip; the gap between the
        // trip's end and the entry is flexible time, and the credit stops at the
        // expected time.
        ComputeCase{"trip_without_lunch_and_stamps_after_it",
                    DayBuilder(kTue).Trip(T(u"7:00"), T(u"15:00")).Stamps({In(u"16:00"), Out(u"17:00")}),
                    {.oreLavoro = 60,
                     .elast = 60,
                     .deltTrasf = 480,
                     .trasf = 480 - 60 - 60,
                     .diurno = 120,
                     .saldo = 60,
                     .oreDovute = 480}},
        // A trip lunch stands in for the undeclared lunch of a long day.
        ComputeCase{"trip_lunch_replaces_undeclared_lunch_charge",
                    DayBuilder(kTue).Stamps({In(u"8:00"), Out(u"15:00")}).Trip(T(u"15:30"), T(u"18:00"), T(u"0:30")),
                    {.oreLavoro = 390,
                     .altreDiur = 30,
                     .pausaPranzo = 30,
                     .deltTrasf = 120,
                     .trasf = 90,
                     .diurno = 30,
                     .saldo = 60,
                     .oreDovute = 480}},
        ComputeCase{"same_day_without_trip_lunch",
                    DayBuilder(kTue).Stamps({In(u"8:00"), Out(u"15:00")}).Trip(T(u"15:30"), T(u"18:00")),
                    {.oreLavoro = 360,
                     .altreDiur = 30,
                     .pausaPranzo = 30,
                     .deltTrasf = 150,
                     .trasf = 120,
                     .diurno = 30,
                     .saldo = 60,
                     .oreDovute = 480}},
        // The trip pays for the whole lunch of the day: its own 20 minutes and the
        // 15 charged for the short declared break.
        ComputeCase{
            "trip_lunch_takes_the_whole_lunch_charge",
            DayBuilder(kTue)
                .LunchDeclared()
                .Stamps({In(u"8:30"), Out(u"P12:30"), In(u"12:45"), Out(u"14:00")})
                .Trip(T(u"14:00"), T(u"17:00"), T(u"0:20")),
            {.oreLavoro = 300, .pausaPranzo = 35, .deltTrasf = 145, .trasf = 145, .saldo = -35, .oreDovute = 480}},
        ComputeCase{"saturday_trip_is_all_balance",
                    DayBuilder(kSat).Trip(T(u"8:00"), T(u"12:00")),
                    {.deltTrasf = 240, .trasf = 240, .saldo = 240}},
        // Only slot 0 holds a trip.
        ComputeCase{"trip_kind_in_slot_1_is_ignored",
                    DayBuilder(kThu).Giust(1, GIUST_TRASFERTA_LAB, {T(u"7:00"), T(u"15:00"), T(u"0:30")}),
                    {.saldo = -480, .oreDovute = 480}}),
    CaseName);

// Each kind in slot 0 with time 0 = 1:00, on a Wednesday without stamps.
TEST(day_compute_justification, each_kind_and_the_expected_time) {
  // Each kind goes into every slot in turn with 1:00 as its first time, and the expected time must
  // not depend on the slot. Reductions take the hour off (420), while Ferie and Malattia clear it.
  // Trasferta turns it into −60 in any slot, even though only slot 0 supplies a trip's times.
  const struct {
    std::int32_t kind;
    std::int32_t oreDovute;
  } cases[] = {
      {GIUST_NONE, 480},
      {GIUST_FERIE, 0},
      {GIUST_FESTIVITA_ABOLITE, 420},
      {GIUST_TRASFERTA, -60},
      {GIUST_MALATTIA, 0},
      {GIUST_PERMESSO_RECUPERO, 420},
      {GIUST_RIPOSO_COMPENSATIVO, 480},  // the deficit is taken from the balance
      {GIUST_PERMESSO_STUDIO, 420},
      {GIUST_PERMESSO_SINDACALE, 420},
      {GIUST_DIVERSI, 420},
      {GIUST_TIMBRATURA_MANCANTE, 480},
      {GIUST_FESTIVO, 480},  // the justification dialog sets the holiday flag, not Compute
  };
  for (const auto& c : cases) {
    for (int slot = 0; slot < GIUST_SLOTS; ++slot) {
      CDay day = DayBuilder(kWed).Giust(slot, c.kind, {T(u"1:00")}).Build();
      // A Wednesday without stamps, so only the justification decides the expected time and the
      // balance is its negation.
      day.Compute();
      EXPECT_EQ(day.m_oreDovute.GetMinutes(), c.oreDovute) << "kind " << c.kind << " slot " << slot;
      EXPECT_EQ(day.m_saldo.GetMinutes(), -c.oreDovute) << "kind " << c.kind << " slot " << slot;
      // No kind, GIUST_FESTIVO included, makes Compute set the holiday flag.
      EXPECT_EQ(day.m_bHoliday, 0);
    }
  }
}

// A date too large to convert has no weekday, so there is no window and no expected time. A full
// day of stamps and a holiday both end in the same empty result.
TEST(day_compute_date, unconvertible_date_has_no_window_and_no_expected_time) {
  CDay day;
  day.m_date = std::numeric_limits<std::int64_t>::max();
  ExpectComputed(DayBuilder(day).Stamps({In(u"8:30"), Out(u"17:00")}).Build(), {});
  ExpectComputed(DayBuilder(day).Holiday().Build(), {});
}

// Compute must start from scratch each run. A second run on a day with stamps and a trip must give
// the same balance, lateness, trip time and lunch charge.
TEST(day_compute_repeat, same_result_on_recomputation) {
  CDay day = DayBuilder(kTue).Stamps({In(u"8:45"), Out(u"17:30")}).Trip(T(u"18:00"), T(u"19:00")).Build();
  ASSERT_TRUE(day.Compute());
  // Copy taken between the two runs; it is the reference the second run is compared with.
  const CDay first = day;
  ASSERT_TRUE(day.Compute());
  EXPECT_EQ(day.m_saldo, first.m_saldo);
  EXPECT_EQ(day.m_elast, first.m_elast);
  EXPECT_EQ(day.m_trasf, first.m_trasf);
  EXPECT_EQ(day.m_pausaPranzo, first.m_pausaPranzo) << "a lunch charge must not accumulate";
}

// A default CDay has no stamps, no reason, no justification kinds or times, and date 0. Every
// computed value is unset and every flag is 0.
TEST(day_construct, default_day_is_empty) {
  const CDay day;
  EXPECT_EQ(day.GetSize(), 0);
  EXPECT_TRUE(day.m_strMotivo.isEmpty());
  for (const auto& slot : day.m_giustTime)
    for (CHour t : slot) EXPECT_FALSE(t.IsSet());
  for (auto kind : day.m_giustKind) EXPECT_EQ(kind, GIUST_NONE);
  EXPECT_EQ(day.m_date, 0);
  for (CHour v : {day.m_srvElast, day.m_srvAssenze, day.m_srvPresenza, day.m_oreLavoro, day.m_altreDiur, day.m_elast,
                  day.m_pausaPranzo, day.m_deltTrasf, day.m_trasf, day.m_diurno, day.m_saldo, day.m_oreDovute})
    EXPECT_FALSE(v.IsSet());
  for (auto flag : {day.m_bServerError, day.m_bLunchFromGiust, day.m_bHoliday, day.m_bLunchDeclared,
                    day.m_bServerJustified, day.m_bElastManual, day.m_bValid})
    EXPECT_EQ(flag, 0);
}

// The date is stored as the timestamp of local noon. 28 and 29 February 2024 are exactly one day
// apart because 2024 is a leap year and no clock change falls between them. 1900-01-01 is
// accepted, while 1899-12-31 below is not.
TEST(day_construct, dated_day_is_noon_local_time) {
  const CDay day(2026, 12, 16);
  EXPECT_EQ(day.m_date, 1797246000 + 2 * 86400);  // 2026-12-16 11:00 UTC = 12:00 CET
  EXPECT_EQ(day.GetSize(), 0);
  EXPECT_FALSE(day.m_saldo.IsSet());
  EXPECT_EQ(CDay(2024, 2, 29).m_date - CDay(2024, 2, 28).m_date, 86400);
  EXPECT_NO_THROW(CDay(1900, 1, 1));
}

// Each row breaks one rule. There is a year before 1900, a month outside 1-12, and a day outside
// the month's length, including 29 February in the non-leap years 2026 and 2100. The last two rows
// have negative parts.
TEST(day_construct, impossible_dates_raise_invalid_argument) {
  const struct {
    int y, m, d;
  } cases[] = {{1899, 12, 31}, {2026, 0, 1},  {2026, 13, 1}, {2026, 1, 0},  {2026, 1, 32},
               {2026, 2, 29},  {2026, 4, 31}, {2100, 2, 29}, {2026, -1, 1}, {2026, 6, -5}};
  for (const auto& c : cases)
    EXPECT_THROW(CDay(c.y, c.m, c.d), platform::InvalidArgumentException) << c.y << "-" << c.m << "-" << c.d;
}

// Europe/Rome moves its clocks on 2026-03-29 (02:00 CET becomes 03:00 CEST) and on
// 2026-10-25 (03:00 CEST falls back to 02:00 CET, so 02:00-02:59 happen twice).
// Noon on those Sundays is unambiguous: 10:00 UTC in March, 11:00 UTC in October.
// The day before and after are 23 and 24 hours away in March, 25 and 24 in October,
// and each noon still falls on its own local date and weekday.
TEST(day_construct, weekday_across_daylight_saving_changes) {
  const CDay sat(2026, 3, 28), sun(2026, 3, 29), mon(2026, 3, 30);
  EXPECT_EQ(sat.m_date, 1774695600);  // 2026-03-28 11:00 UTC = 12:00 CET
  EXPECT_EQ(sun.m_date, 1774778400);  // 2026-03-29 10:00 UTC = 12:00 CEST
  EXPECT_EQ(sun.m_date - sat.m_date, 23 * 3600);
  EXPECT_EQ(mon.m_date - sun.m_date, 24 * 3600);
  EXPECT_EQ(GetWeekdayNumber(sat), 7);
  EXPECT_EQ(GetWeekdayNumber(sun), 1);
  EXPECT_EQ(GetWeekdayNumber(mon), 2);

  const CDay octSat(2026, 10, 24), octSun(2026, 10, 25), octMon(2026, 10, 26);
  EXPECT_EQ(octSat.m_date, 1792836000);  // 2026-10-24 10:00 UTC = 12:00 CEST
  EXPECT_EQ(octSun.m_date, 1792926000);  // 2026-10-25 11:00 UTC = 12:00 CET
  EXPECT_EQ(octSun.m_date - octSat.m_date, 25 * 3600);
  EXPECT_EQ(octMon.m_date - octSun.m_date, 24 * 3600);
  EXPECT_EQ(GetWeekdayName(octSat), QStringLiteral("SAB"));
  EXPECT_EQ(GetWeekdayName(octSun), QStringLiteral("DOM"));
  EXPECT_EQ(GetWeekdayName(octMon), QStringLiteral("LUN"));

  // The Monday after the change is a full working day.
  CDay work = DayBuilder(mon).Stamps({In(u"8:30"), Out(u"17:00")}).Build();
  // Stamps 8:30-17:00 on the Monday after the March change still expect a full 480 minutes, so the
  // short Sunday does not spill into the next day.
  work.Compute();
  EXPECT_EQ(work.m_oreDovute.GetMinutes(), 480);
}

// Assignment must replace the four stamps of to with the two of from, not merge them. It must also
// carry every other member across, the computed balance included.
TEST(day_assign, copies_every_member_and_replaces_the_stamps) {
  CDay from = DayBuilder(kFri).Stamps({In(u"8:30"), Out(u"P12:00")}).Giust(2, GIUST_DIVERSI, {T(u"1:00")}).Build();
  from.m_strMotivo = QStringLiteral("visita");
  from.m_srvElast = CHour(15);
  from.m_bServerJustified = 1;
  CDay to = DayBuilder(kMon).Stamps({In(u"7:00"), Out(u"8:00"), In(u"9:00"), Out(u"10:00")}).Build();
  to = from;
  // Size 2 rather than 4 shows the old stamps were dropped.
  ASSERT_EQ(to.GetSize(), 2);
  EXPECT_EQ(to[1], Out(u"P12:00"));
  EXPECT_EQ(to.m_date, from.m_date);
  EXPECT_EQ(to.m_strMotivo, from.m_strMotivo);
  EXPECT_EQ(to.m_giustKind, from.m_giustKind);
  EXPECT_EQ(to.m_giustTime, from.m_giustTime);
  EXPECT_EQ(to.m_srvElast, from.m_srvElast);
  EXPECT_EQ(to.m_bServerJustified, 1);
  EXPECT_EQ(to.m_saldo, from.m_saldo);
}

// Indices run from 0 to size − 1 for reading and removing, and InsertAt also accepts size itself
// to append. A negative size is refused.
TEST(day_stamps, index_outside_the_list_raises_invalid_argument) {
  CDay day = DayBuilder(kMon).Stamps({In(u"8:30"), Out(u"12:00")}).Build();
  EXPECT_THROW(day.GetAt(2), platform::InvalidArgumentException);
  EXPECT_THROW(day[-1], platform::InvalidArgumentException);
  EXPECT_THROW(day.RemoveAt(2), platform::InvalidArgumentException);
  EXPECT_THROW(day.InsertAt(3, In(u"9:00")), platform::InvalidArgumentException);
  EXPECT_THROW(day.SetSize(-1), platform::InvalidArgumentException);
  // Inserting at index 2 of a two-stamp list appends. SetSize(4) then adds one blank stamp after
  // it.
  day.InsertAt(2, In(u"13:00"));
  day.SetSize(4);
  EXPECT_EQ(day[2], In(u"13:00"));
  EXPECT_EQ(day[3], CTimbratura()) << "grown stamps are blank";
}

// FindLunchExit returns the index of the stamp it takes as the lunch exit, or −1. The two rules
// part ways in several rows. With one pair the page rule takes the day's end (index 1) and the
// justification rule finds nothing. With the stray exit at 10:00 only the justification rule
// answers.
TEST(day_lunch_exit, page_box_and_justification_rules_side_by_side) {
  const struct {
    const char* name;
    std::initializer_list<CTimbratura> stamps;
    qsizetype page, justification;
  } cases[] = {
      {"no_stamps", {}, -1, -1},
      {"one_pair_the_day_end_only_for_the_page", {In(u"8:00"), Out(u"17:00")}, 1, -1},
      {"two_pairs", {In(u"8:00"), Out(u"12:30"), In(u"13:15"), Out(u"17:00")}, 1, 1},
      {"three_stamps_window_or_first_exit", {In(u"8:00"), Out(u"10:00"), Out(u"17:00")}, -1, 1},
      {"window_open_at_both_ends", {In(u"8:00"), Out(u"11:50"), In(u"12:30"), Out(u"14:00"), Out(u"15:00")}, -1, -1},
      {"three_pairs_break_in_the_window",
       {In(u"8:00"), Out(u"10:00"), In(u"10:30"), Out(u"12:40"), In(u"13:20"), Out(u"17:00")},
       3,
       3},
      {"last_stamp_in_the_window",
       {In(u"8:00"), Out(u"9:00"), In(u"9:30"), Out(u"10:00"), In(u"10:30"), Out(u"13:00")},
       5,
       -1},
      {"only_exit_ends_a_long_day", {In(u"8:00"), In(u"9:00"), In(u"10:00"), In(u"11:00"), Out(u"17:00")}, 4, -1},
  };
  for (const auto& c : cases) {
    const CDay day = DayBuilder(kMon).Stamps(c.stamps).Build();
    EXPECT_EQ(FindLunchExit(day, LunchExitRule::PageLunchBox), c.page) << c.name;
    EXPECT_EQ(FindLunchExit(day, LunchExitRule::Justification), c.justification) << c.name;
  }
}

}  // namespace
