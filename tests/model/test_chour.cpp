/*
 * Tests CHour, a signed minute count that can be unset, and CTimbratura, a CHour plus a flags word
 * read from stamp text. Parameterised tables run Parse and ParseStamp over accepted texts,
 * rejected texts and texts that overflow 32 bits, and each row supplies its own test name. Plain
 * tests then cover Format and reading its output back, SetHourMinute, the arithmetic and
 * comparison operators, the default state and stamp equality. In the tables NONE marks a row whose
 * expected result is the unset value.
 */
#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <ostream>

#include "model/chour.h"
#include "model/ctimbratura.h"

using model::CHour;
using model::CTimbratura;
using model::HOUR_NONE;

namespace {

// Rows use NONE to expect the unset value. GetMinutes returns this marker for an unset CHour, so
// one column states both the expected minutes and whether Parse should succeed.
constexpr std::int32_t NONE = HOUR_NONE;

// One row of the hour_parse tables. The name becomes the test name, and the text is UTF-16 so that
// non-ASCII digits and colons can be written in it.
struct ParseCase {
  const char* name;
  const char16_t* text;
  std::int32_t minutes;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failure prints the row name
// instead of the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class hour_parse : public testing::TestWithParam<ParseCase> {};

// Checks three things: the boolean result, the stored minutes, and that the QStringView
// constructor reads the text the same way. A true result is expected exactly when the row's
// minutes are set.
TEST_P(hour_parse, gives_minutes_or_no_value) {
  const ParseCase& c = GetParam();
  CHour h;
  EXPECT_EQ(h.Parse(QStringView(c.text)), c.minutes != NONE);
  EXPECT_EQ(h.GetMinutes(), c.minutes);
  EXPECT_EQ(CHour(QStringView(c.text)).GetMinutes(), c.minutes);
}

// Accepted form: optional blanks and + or - signs, then hour digits, then a run of one or more of
// . , : ; then minute digits. A minus anywhere in the sign run makes the value negative, so
// "+-+1:00" and "--1:00" both give -60. Minutes above 59 simply add on: "12:75" is 12*60+75 = 795.
// "-0:00" gives a set 0.
INSTANTIATE_TEST_SUITE_P(
    separators_and_signs, hour_parse,
    testing::Values(ParseCase{"dot", u"8.30", 510}, ParseCase{"comma", u"8,30", 510}, ParseCase{"colon", u"8:30", 510},
                    ParseCase{"semicolon", u"8;30", 510}, ParseCase{"blank_then_plus", u" +7:05", 425},
                    ParseCase{"single_minute_digit", u"7:5", 425}, ParseCase{"tab_before", u"\t8:30", 510},
                    ParseCase{"minute_part_over_59", u"12:75", 795}, ParseCase{"doubled_separator", u"1::30", 90},
                    ParseCase{"mixed_separators_in_one_run", u"1:.30", 90}, ParseCase{"minus_blank", u"- 1:30", -90},
                    ParseCase{"two_minus", u"--1:00", -60}, ParseCase{"plus_minus_plus", u"+-+1:00", -60},
                    ParseCase{"negative_minutes_only", u"-0:30", -30}, ParseCase{"zero", u"0:00", 0},
                    ParseCase{"negative_zero", u"-0:00", 0},
                    ParseCase{"leading_zeros", u"00000000000000000008:30", 510}),
    [](const auto& info) { return std::string(info.param.name); });

// Rejected: a sign or blank after the first digit, a missing hour or minute part, a second
// separator run, anything after the minutes, and digits or colons outside ASCII.
INSTANTIATE_TEST_SUITE_P(
    invalid_texts, hour_parse,
    testing::Values(ParseCase{"minus_after_digits", u"1-:00", NONE}, ParseCase{"no_separator", u"12", NONE},
                    ParseCase{"no_minutes", u"12:", NONE}, ParseCase{"no_hours", u":30", NONE},
                    ParseCase{"empty", u"", NONE}, ParseCase{"blank_only", u"  ", NONE},
                    ParseCase{"two_separator_runs", u"1:3:0", NONE}, ParseCase{"trailing_blank", u"8:30 ", NONE},
                    ParseCase{"blank_after_hours", u"8 :30", NONE}, ParseCase{"blank_after_separator", u"8: 30", NONE},
                    ParseCase{"plus_after_digits", u"8+:30", NONE}, ParseCase{"letter", u"8h30", NONE},
                    ParseCase{"trailing_letter", u"8:30a", NONE},
                    ParseCase{"arabic_indic_digits", u"\u0663:\u0660\u0660", NONE},
                    ParseCase{"fullwidth_colon", u"8\uff1a30", NONE}),
    [](const auto& info) { return std::string(info.param.name); });

// The digits are read as 32-bit values and the minute count must fit the 32-bit
// stored form (whose most negative value is the unset marker).
INSTANTIATE_TEST_SUITE_P(beyond_32_bits, hour_parse,
                         testing::Values(ParseCase{"largest_value", u"35791394:07", INT32_MAX},
                                         ParseCase{"one_past_largest", u"35791394:08", NONE},
                                         ParseCase{"most_negative_set_value", u"-35791394:07", -INT32_MAX},
                                         ParseCase{"would_be_unset_marker", u"-35791394:08", NONE},
                                         ParseCase{"hours_fit_but_minutes_overflow", u"2147483647:00", NONE},
                                         ParseCase{"minute_digits_past_32_bits", u"0:2147483648", NONE},
                                         ParseCase{"twenty_hour_digits", u"99999999999999999999:00", NONE},
                                         ParseCase{"wraps_to_small_in_32_bits", u"0:4294967306", NONE}),
                         [](const auto& info) { return std::string(info.param.name); });

// A null view fails just as empty text does, and it also clears the earlier value: h starts at 60
// and ends unset. The QString constructor also gives unset for a null string.
TEST(hour_parse_null, null_text_gives_no_value) {
  CHour h(60);
  EXPECT_FALSE(h.Parse(QStringView()));
  EXPECT_FALSE(h.IsSet());
  EXPECT_FALSE(CHour(QString()).IsSet());
}

// Format writes the magnitude as hours padded to at least two digits, then two minute digits, with
// a minus in front when negative: -90 gives "-01:30" and 6000 gives "100:00". The largest row
// traces as 35791394*60 + 7 = 2147483647. Unset formats as empty text.
TEST(hour_format, magnitude_with_sign_in_front) {
  const struct {
    std::int32_t minutes;
    const char* text;
  } cases[] = {{5, "00:05"},
               {0, "00:00"},
               {-30, "-00:30"},
               {-90, "-01:30"},
               {1500, "25:00"},
               {6000, "100:00"},
               {510, "08:30"},
               {INT32_MAX, "35791394:07"},
               {-INT32_MAX, "-35791394:07"},
               {NONE, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(CHour(c.minutes).Format(), QString::fromLatin1(c.text)) << c.minutes;
    if (c.minutes != NONE) {
      // Each set value must parse back from its own formatted text to the same minutes.
      EXPECT_EQ(CHour(QString::fromLatin1(c.text)).GetMinutes(), c.minutes) << "reads back";
    }
  }
  EXPECT_TRUE(CHour().Format().isEmpty());
}

// SetHourMinute takes its sign from the hours and applies it to the minute part too, so (-1, 30)
// gives -(60+30) = -90. A zero hour keeps the minutes' own sign: (0, -30) gives -30. Each row
// starts from CHour(1), so the NONE rows show that an out-of-range pair replaces the old value
// with unset instead of leaving 1.
TEST(hour_set_hour_minute, sign_of_hours_applies_to_minutes) {
  const struct {
    int h, m;
    std::int32_t minutes;
  } cases[] = {{8, 30, 510},        {-1, 30, -90},        {0, 75, 75},
               {0, -30, -30},       {-2, 0, -120},        {35791394, 7, INT32_MAX},
               {35791394, 8, NONE}, {-35791394, 8, NONE}, {INT32_MAX, 0, NONE},
               {INT32_MIN, 0, NONE}};
  for (const auto& c : cases) {
    CHour h(1);
    h.SetHourMinute(c.h, c.m);
    EXPECT_EQ(h.GetMinutes(), c.minutes) << c.h << ":" << c.m;
  }
}

// An unset operand counts as 0 when the other side is set, so 90 - NONE is 90; only two unset
// operands keep the result unset. The compound forms must match the binary ones. Results past 32
// bits wrap: INT32_MAX + 2 lands on INT32_MIN + 1, and -INT32_MAX - 3 wraps to INT32_MAX - 1.
TEST(hour_arithmetic, unset_operands) {
  const struct {
    std::int32_t a, b, sum, difference;
  } cases[] = {
      {NONE, 90, 90, -90},  // an expected time with nothing worked is a deficit
      {90, NONE, 90, 90},
      {NONE, NONE, NONE, NONE},
      {90, 30, 120, 60},
      {-30, 30, 0, -60},
      {NONE, 0, 0, 0},                               // unset minus 0 is a set 0, not unset
      {INT32_MAX, 2, INT32_MIN + 1, INT32_MAX - 2},  // wraps, defined
      {-INT32_MAX, 3, -INT32_MAX + 3, INT32_MAX - 1},
  };
  for (const auto& c : cases) {
    const CHour a(c.a), b(c.b);
    EXPECT_EQ((a + b).GetMinutes(), c.sum) << c.a << " + " << c.b;
    EXPECT_EQ((a - b).GetMinutes(), c.difference) << c.a << " - " << c.b;
    CHour acc(c.a);
    acc += b;
    EXPECT_EQ(acc.GetMinutes(), c.sum) << c.a << " += " << c.b;
    CHour dec(c.a);
    dec -= b;
    EXPECT_EQ(dec.GetMinutes(), c.difference) << c.a << " -= " << c.b;
  }
}

// Every ordering operator returns false when either side is unset, including <= and >= on two
// unset values, so !(a < b) does not imply a >= b. SameTime keeps the same rule. Set values
// compare by their signed minutes.
TEST(hour_comparison, false_whenever_a_side_is_unset) {
  const struct {
    std::int32_t a, b;
    bool lt, gt, le, ge;
  } cases[] = {
      {510, NONE, false, false, false, false},  {NONE, 510, false, false, false, false},
      {NONE, NONE, false, false, false, false}, {510, 510, false, false, true, true},
      {-5, 5, true, false, true, false},        {5, -5, false, true, false, true},
  };
  for (const auto& c : cases) {
    const CHour a(c.a), b(c.b);
    EXPECT_EQ(a < b, c.lt) << c.a << " < " << c.b;
    EXPECT_EQ(a > b, c.gt) << c.a << " > " << c.b;
    EXPECT_EQ(a <= b, c.le) << c.a << " <= " << c.b;
    EXPECT_EQ(a >= b, c.ge) << c.a << " >= " << c.b;
  }
  EXPECT_FALSE(model::SameTime(CHour(), CHour())) << "two unset times never meet";
  EXPECT_TRUE(model::SameTime(CHour(720), CHour(720)));
}

// The cast turns the bit pattern 0x80000000 into INT32_MIN, the stored marker that no set time may
// take. A default CTimbratura is unset and has every flag bit clear.
TEST(hour_default, has_no_value_stored_as_marker) {
  EXPECT_FALSE(CHour().IsSet());
  EXPECT_EQ(CHour().GetMinutes(), static_cast<std::int32_t>(0x80000000u));
  const CTimbratura s;
  EXPECT_FALSE(s.IsSet());
  EXPECT_EQ(s.GetFlags(), 0u);
}

// One ParseStamp row. The exit value is passed on to ParseStamp, and flags 0 marks a row that must
// fail, so the test derives the expected return value from it.
struct StampCase {
  const char* name;
  const char16_t* text;
  bool exit;
  std::int32_t minutes;
  std::uint32_t flags;
};

void PrintTo(const StampCase& c, std::ostream* os) { *os << c.name; }

class stamp_parse : public testing::TestWithParam<StampCase> {};

TEST_P(stamp_parse, gives_stamp_or_invalid_stamp) {
  const StampCase& c = GetParam();
  // The stamp starts with time 1 and flags 0x7, so every row, failing ones included, shows that
  // ParseStamp overwrites both fields.
  CTimbratura s(CHour(1), 0x7);
  EXPECT_EQ(s.ParseStamp(QStringView(c.text), c.exit), c.flags != 0);
  EXPECT_EQ(s.GetMinutes(), c.minutes);
  EXPECT_EQ(s.GetFlags(), c.flags);
}

// In these rows a successful parse sets the top flag bit, bit 0 follows the exit argument, and a
// leading P or p sets bit 1, so "P8:30" as an entry gives 0x80000002. Blanks may come before and
// after the P. The time accepts the same separators, leading zeros and minutes over 59 as CHour
// text.
INSTANTIATE_TEST_SUITE_P(valid, stamp_parse,
                         testing::Values(StampCase{"entry", u"8:30", false, 510, 0x80000000},
                                         StampCase{"exit", u"8:30", true, 510, 0x80000001},
                                         StampCase{"lunch_exit", u"P12:00", true, 720, 0x80000003},
                                         StampCase{"lowercase_p", u"p12:00", true, 720, 0x80000003},
                                         StampCase{"p_then_blank", u"P 13:00", true, 780, 0x80000003},
                                         StampCase{"blank_tab_then_p", u" \tP12:00", true, 720, 0x80000003},
                                         StampCase{"lunch_mark_on_entry_kept", u"P8:30", false, 510, 0x80000002},
                                         StampCase{"dot", u"8.30", false, 510, 0x80000000},
                                         StampCase{"comma", u"8,30", false, 510, 0x80000000},
                                         StampCase{"semicolon", u"8;30", false, 510, 0x80000000},
                                         StampCase{"doubled_separator", u"1::30", false, 90, 0x80000000},
                                         StampCase{"mixed_separators_in_one_run", u"1:.30", false, 90, 0x80000000},
                                         StampCase{"leading_zeros", u"00000000000000000008:30", false, 510, 0x80000000},
                                         StampCase{"minute_part_over_59", u"7:75", true, 495, 0x80000001}),
                         [](const auto& info) { return std::string(info.param.name); });

// Unlike CHour text, a stamp takes no sign, at most one P and only before the digits, and nothing
// after the minutes. Each failure leaves the time unset and the flags 0.
INSTANTIATE_TEST_SUITE_P(
    invalid, stamp_parse,
    testing::Values(StampCase{"two_p", u"PP12:00", true, NONE, 0}, StampCase{"p_blank_p", u"P P12:00", true, NONE, 0},
                    StampCase{"trailing_blank", u"12:00 ", true, NONE, 0},
                    StampCase{"p_after_digits", u"12P:00", true, NONE, 0},
                    StampCase{"p_after_separator", u"12:P00", true, NONE, 0},
                    StampCase{"blank_after_hours", u"8 :30", false, NONE, 0},
                    StampCase{"blank_after_separator", u"8: 30", false, NONE, 0},
                    StampCase{"arabic_indic_digits", u"\u0663:\u0660\u0660", false, NONE, 0},
                    StampCase{"plus", u"+8:30", false, NONE, 0}, StampCase{"minus", u"-8:30", false, NONE, 0},
                    StampCase{"star", u"*8:30", false, NONE, 0}, StampCase{"letter", u"T8:30", false, NONE, 0},
                    StampCase{"no_separator", u"8", false, NONE, 0}, StampCase{"no_minutes", u"8:", false, NONE, 0},
                    StampCase{"no_hours", u":30", false, NONE, 0}, StampCase{"lunch_mark_only", u"P", true, NONE, 0},
                    StampCase{"empty", u"", false, NONE, 0}, StampCase{"two_separator_runs", u"1:3:0", false, NONE, 0},
                    StampCase{"beyond_32_bits", u"99999999:00", false, NONE, 0},
                    StampCase{"minute_digits_past_32_bits", u"0:99999999999", false, NONE, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A null view fails and resets the stamp to exactly the default value, time and flags both.
TEST(stamp_parse_null, null_text_gives_invalid_stamp) {
  CTimbratura s(CHour(60), 0x80000000);
  EXPECT_FALSE(s.ParseStamp(QStringView(), true));
  EXPECT_EQ(s, CTimbratura());
}

// Format prints only the time, so the P recorded in the flags is lost when the text is written
// out.
TEST(stamp_format, lunch_mark_is_not_part_of_the_text) {
  CTimbratura s;
  ASSERT_TRUE(s.ParseStamp(u"P12:05", true));
  EXPECT_EQ(s.Format(), QStringLiteral("12:05"));
}

// Equality needs both the minutes and the whole flags word to match; one differing minute or flag
// bit makes two stamps unequal.
TEST(stamp_equality, compares_time_and_flags) {
  EXPECT_EQ(CTimbratura(CHour(720), 0x80000001), CTimbratura(CHour(720), 0x80000001));
  EXPECT_NE(CTimbratura(CHour(720), 0x80000001), CTimbratura(CHour(720), 0x80000003));
  EXPECT_NE(CTimbratura(CHour(720), 0x80000001), CTimbratura(CHour(721), 0x80000001));
}

}  // namespace
