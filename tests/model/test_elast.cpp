/*
 * Tests how CDay::Compute derives m_elast, a day's flexible time, from its stamps, trips and any
 * typed value. Each row holds an unbuilt DayBuilder, and the one parameterised test builds it,
 * computes the day and compares the minutes. NONE means unset, which is also what a zero or
 * negative result becomes. The tables cover a late first entry, gaps between stamp pairs, marked
 * lunch breaks, trips merged into the intervals, and a typed value that replaces the computed one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "model/cday.h"
#include "support/daybuilder.h"

using namespace daytest;
using namespace model;

namespace {

// The builder is kept unbuilt, so each test run gets a freshly built CDay.
struct ElastCase {
  std::string name;
  DayBuilder day;
  std::int32_t elast;
};

void PrintTo(const ElastCase& c, std::ostream* os) { *os << c.name; }

class day_elast : public testing::TestWithParam<ElastCase> {};

TEST_P(day_elast, flexible_time) {
  CDay day = GetParam().day.Build();
  // Compute fills m_elast along with the day's other results; only that field is checked here.
  day.Compute();
  EXPECT_EQ(day.m_elast.GetMinutes(), GetParam().elast);
}

// Used as the name generator for every table, so each test is named after its row.
std::string ElastName(const testing::TestParamInfo<ElastCase>& info) { return info.param.name; }

// Lateness counts from 8:30 and is capped at 60 minutes: 9:29 gives 59, 9:30 and later give 60,
// and 8:30 or earlier gives unset. Friday counts the same way, so 9:00 gives 30. Weekends give
// unset whatever the stamps are.
INSTANTIATE_TEST_SUITE_P(
    late_arrival, day_elast,
    testing::Values(ElastCase{"at_8_45", DayBuilder(kTue).Stamps({In(u"8:45"), Out(u"17:00")}), 15},
                    ElastCase{"at_9_29", DayBuilder(kTue).Stamps({In(u"9:29"), Out(u"17:00")}), 59},
                    ElastCase{"at_9_30_band_is_full", DayBuilder(kTue).Stamps({In(u"9:30"), Out(u"17:00")}), 60},
                    ElastCase{"at_10_15_one_hour_at_most", DayBuilder(kTue).Stamps({In(u"10:15"), Out(u"17:00")}), 60},
                    ElastCase{"at_8_30", DayBuilder(kTue).Stamps({In(u"8:30"), Out(u"17:00")}), NONE},
                    ElastCase{"at_8_00", DayBuilder(kTue).Stamps({In(u"8:00"), Out(u"17:00")}), NONE},
                    ElastCase{"friday_at_9_00", DayBuilder(kFri).Stamps({In(u"9:00"), Out(u"12:30")}), 30},
                    ElastCase{"saturday_at_10_00", DayBuilder(kSat).Stamps({In(u"10:00"), Out(u"12:00")}), NONE},
                    ElastCase{"sunday_at_10_00", DayBuilder(kSun).Stamps({In(u"10:00"), Out(u"12:00")}), NONE},
                    // An early departure only lowers the worked time.
                    ElastCase{"early_departure_is_not_flexible_time",
                              DayBuilder(kTue).Stamps({In(u"8:30"), Out(u"15:00")}), NONE},
                    // The unpaired third stamp is never copied, so 12:00-13:00 is no gap.
                    ElastCase{"final_unpaired_stamp_ignored",
                              DayBuilder(kTue).Stamps({In(u"9:00"), Out(u"12:00"), In(u"13:00")}), 30}),
    ElastName);

// Gaps between pairs count up to 17:00, or up to 12:30 on a Friday. Out at 15:00 and back at 17:30
// counts only 15:00 to 17:00, which is 120. On a Friday, out at 10:00 and back at 13:00 counts
// 10:00 to 12:30, which is 150. Lateness and gaps add: 10 + 20 = 30.
INSTANTIATE_TEST_SUITE_P(
    gaps, day_elast,
    testing::Values(ElastCase{"twenty_minutes_out",
                              DayBuilder(kTue).Stamps({In(u"8:30"), Out(u"10:00"), In(u"10:20"), Out(u"17:00")}), 20},
                    ElastCase{"back_at_17_00",
                              DayBuilder(kTue).Stamps({In(u"8:30"), Out(u"15:00"), In(u"17:00"), Out(u"18:00")}), 120},
                    ElastCase{"back_after_17_00_counts_to_17_00",
                              DayBuilder(kTue).Stamps({In(u"8:30"), Out(u"15:00"), In(u"17:30"), Out(u"18:00")}), 120},
                    ElastCase{"gap_after_17_00_is_free",
                              DayBuilder(kTue).Stamps({In(u"8:30"), Out(u"17:10"), In(u"17:30"), Out(u"18:00")}), NONE},
                    ElastCase{"late_and_a_gap_add_up",
                              DayBuilder(kTue).Stamps({In(u"8:40"), Out(u"10:00"), In(u"10:20"), Out(u"17:00")}), 30},
                    // Out and back at the same minute joins the two intervals.
                    ElastCase{"touching_pairs_merge",
                              DayBuilder(kTue).Stamps({In(u"8:30"), Out(u"12:00"), In(u"12:00"), Out(u"17:00")}), NONE},
                    ElastCase{"friday_gap",
                              DayBuilder(kFri).Stamps({In(u"8:30"), Out(u"10:00"), In(u"10:30"), Out(u"12:30")}), 30},
                    ElastCase{"friday_back_after_12_30_counts_to_12_30",
                              DayBuilder(kFri).Stamps({In(u"8:30"), Out(u"10:00"), In(u"13:00"), Out(u"14:00")}), 150}),
    ElastName);

// An exit marked P is measured against a window from 12:00 to 12:30. Minutes out before 12:00 and
// minutes back after 12:30 each count, and either may be negative. Out at 11:30 and back at 13:00
// gives 30 + 30 = 60. Arriving at 9:00 and taking a lunch from 12:00 to 13:00 gives 30 late plus 0
// + 30.
INSTANTIATE_TEST_SUITE_P(
    lunch, day_elast,
    testing::Values(
        // (12:10, 12:00) = -10 and (12:30, 12:55) = 25: a 45-minute break less 30.
        ElastCase{"out_12_10_back_12_55",
                  DayBuilder(kTue).Stamps({In(u"8:30"), Out(u"P12:10"), In(u"12:55"), Out(u"17:00")}), 15},
        // -5 + -5 = -10: not positive, so unset.
        ElastCase{"out_12_05_back_12_25",
                  DayBuilder(kTue).Stamps({In(u"8:30"), Out(u"P12:05"), In(u"12:25"), Out(u"17:00")}), NONE},
        ElastCase{"out_11_30_back_13_00",
                  DayBuilder(kTue).Stamps({In(u"8:30"), Out(u"P11:30"), In(u"13:00"), Out(u"17:00")}), 60},
        ElastCase{"late_and_long_lunch",
                  DayBuilder(kTue).Stamps({In(u"9:00"), Out(u"P12:00"), In(u"13:00"), Out(u"17:00")}), 30 + 30},
        // The same break without the mark is an ordinary gap.
        ElastCase{"unmarked_break_is_a_gap",
                  DayBuilder(kTue).Stamps({In(u"8:30"), Out(u"12:10"), In(u"12:55"), Out(u"17:00")}), 45},
        // Friday lunch marks are not examined: (12:00, 12:30) is an ordinary gap to 12:30.
        ElastCase{"friday_lunch_mark_ignored",
                  DayBuilder(kFri).Stamps({In(u"8:30"), Out(u"P12:00"), In(u"12:45"), Out(u"14:00")}), 30}),
    ElastName);

// A trip joins the stamp intervals: one that ends where a pair starts extends that pair back to
// 7:00, so no lateness is left. On a Friday the gap after 11:30 counts only to 12:30, giving 60,
// and the trip's hours past 12:30 take nothing off.
INSTANTIATE_TEST_SUITE_P(
    trips, day_elast,
    testing::Values(
        // The trip ends as the first stamp begins: one interval from 7:00.
        ElastCase{"trip_ending_at_the_late_entry",
                  DayBuilder(kThu).Trip(T(u"7:00"), T(u"8:45")).Stamps({In(u"8:45"), Out(u"17:00")}), NONE},
        ElastCase{"same_entry_without_trip", DayBuilder(kThu).Stamps({In(u"8:45"), Out(u"17:00")}), 15},
        // Appended after the stamps: gap (12:00, 14:00) = 120, trip beyond 17:00 -90.
        ElastCase{"trip_appended_beyond_17_00",
                  DayBuilder(kWed).Trip(T(u"14:00"), T(u"18:30")).Stamps({In(u"8:20"), Out(u"12:00")}), 30},
        ElastCase{"trip_appended_touching_the_last_exit",
                  DayBuilder(kWed).Trip(T(u"13:00"), T(u"17:00")).Stamps({In(u"8:30"), Out(u"13:00")}), NONE},
        // Slotted before the 15:00 pair: (10:00, 11:00) + (14:00, 15:00); the pair
        // after it is left out, so (16:00, 16:30) is not counted.
        ElastCase{"trip_between_pairs_drops_later_pairs",
                  DayBuilder(kTue)
                      .Trip(T(u"11:00"), T(u"14:00"))
                      .Stamps({In(u"8:30"), Out(u"10:00"), In(u"15:00"), Out(u"16:00"), In(u"16:30"), Out(u"17:00")}),
                  120},
        ElastCase{"trip_only_beyond_17_00_is_not_positive", DayBuilder(kTue).Trip(T(u"9:00"), T(u"18:00")), NONE},
        ElastCase{"friday_trip_beyond_12_30_not_offset",
                  DayBuilder(kFri).Trip(T(u"14:00"), T(u"18:30")).Stamps({In(u"8:30"), Out(u"11:30")}), 60},
        // A trip without its end leaves an unset item; the range it would bound adds
        // nothing (unset minus 9:00 would otherwise count the whole morning).
        ElastCase{"trip_without_end_adds_nothing",
                  DayBuilder(kTue).Trip(T(u"7:00"), CHour()).Stamps({In(u"9:00"), Out(u"17:00")}), NONE}),
    ElastName);

// A typed value replaces the computed result, even when the typed value is empty. The 8:45 entry
// alone would give 15 but yields 75 or unset here, and a Saturday keeps its typed 10.
INSTANTIATE_TEST_SUITE_P(
    typed_value, day_elast,
    testing::Values(ElastCase{"typed_value_survives",
                              DayBuilder(kTue).ElastTyped(T(u"1:15")).Stamps({In(u"8:45"), Out(u"17:00")}), 75},
                    ElastCase{"typed_empty_survives",
                              DayBuilder(kTue).ElastTyped(CHour()).Stamps({In(u"8:45"), Out(u"17:00")}), NONE},
                    ElastCase{"typed_on_saturday_survives", DayBuilder(kSat).ElastTyped(T(u"0:10")), 10}),
    ElastName);

// The typed value, not the computed one, is what limits the trip credit.
TEST(day_elast_typed, feeds_the_trip_credit) {
  // The typed 2:00 takes the place of the 30-minute gap from 12:30 to 13:00 that the stamps and
  // trip would otherwise give.
  CDay day = DayBuilder(kTue)
                 .ElastTyped(T(u"2:00"))
                 .Trip(T(u"13:00"), T(u"17:00"))
                 .Stamps({In(u"8:30"), Out(u"12:30")})
                 .Build();
  day.Compute();
  ASSERT_EQ(day.m_elast.GetMinutes(), 120);
  ASSERT_EQ(day.m_oreLavoro.GetMinutes(), 240);
  // 240 + 120 + 240 > 480: the credit is 480 - 240 - 120.
  EXPECT_EQ(day.m_trasf.GetMinutes(), 120);
  // The daytime total comes out equal to the limited trip credit, 120.
  EXPECT_EQ(day.m_diurno.GetMinutes(), 120);
}

}  // namespace
