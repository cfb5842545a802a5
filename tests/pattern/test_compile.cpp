/*
 * Checks how CExpList::Compile turns pattern text into an element tree. Each table row gives
 * Compile's return value, the index where compiling stopped, and the tree drawn by Describe.
 * Further tests check class member order, the fields of fresh elements and results, that the
 * no-case flag reaches nested alternatives, and escape reading. They also check the error paths: a
 * quantifier with nothing to repeat throws, and too-deep nesting fails. Last come a NUL ending the
 * pattern and recompiling through CMatch.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "describe.h"
#include "pattern/match.h"
#include "platform/exceptions.h"

#include <QString>

namespace {

// Result is 1 when Compile succeeds and 0 when it fails. A stop of -1 stands for the whole
// pattern's length.
struct CompileCase {
  const char* name;
  const char16_t* pattern;
  int result;      // Compile's answer
  qsizetype stop;  // consumed index (-1: the pattern's length)
  const char* tree;
};

// Patterns are written as raw strings: a backslash before a quote decodes to the
// quote and backslash-t to TAB, so they read exactly as the readers write them.
const CompileCase kCompileCases[] = {
    {"class_of_38_members", uR"([a-z0-9 \t]+)", 1, -1, "[38]+"},
    {"escaped_hyphen_is_a_member", uR"([a-zA-Z0-9._\-]+)", 1, -1, "[65]+"},
    {"hyphen_first_is_literal", uR"([-a])", 1, -1, "[2]"},
    {"hyphen_before_bracket_takes_it_as_range_end", uR"([a-]x])", 1, -1, "[2]"},
    {"range_ends_cut_to_8_bits", uR"([\300-\301])", 1, -1, "[2]"},
    {"ranges_chain", uR"([a-c-e])", 1, -1, "[5]"},
    {"range_below_start_adds_nothing", uR"([z-a])", 1, -1, "z"},
    {"class_with_dollar_tests_end_of_line", uR"([a$b])", 1, -1, "$[2]"},
    {"negated_dollar", uR"([^$])", 1, -1, "!$"},
    {"caret_inside_class_is_a_member", uR"([a^])", 1, -1, "[2]"},
    {"mark_letter_inside_class", uR"([\c])", 1, -1, "c"},
    {"empty_class", uR"(a[]b)", 1, -1, "a E b"},
    {"empty_negated_class", uR"([^])", 1, -1, "!E"},
    {"quantified_empty_class_has_no_members", uR"([]*[^]+)", 1, -1, "[0]* ![0]+"},
    {"specials", uR"(^.$)", 1, -1, "^ . $"},
    {"literals_outside_class", uR"(]{}-)", 1, -1, "] { } -"},
    {"escapes", uR"(\t\n\r\b\f\\\.\(\")", 1, -1, "\\t \\n \\r \\x{8} \\x{c} \\ . ( \""},
    {"three_digit_code_then_digit", uR"(\0651)", 1, -1, "A 1"},
    {"short_code", uR"(\9x)", 1, -1, "\\t x"},
    {"second_quantifier_replaces_first", uR"(a*+b?)", 1, -1, "a+ b?"},
    {"quantifier_on_line_tests", uR"(^*$+)", 1, -1, "^* $+"},
    {"quantifier_after_group_is_recorded_only", uR"((a|b)*)", 1, -1, "(a|b)*"},
    {"mark_at_start_marks_first_element", uR"(\cab)", 1, -1, "@a b"},
    {"mark_after_element", uR"(a\cb)", 1, -1, "a@ b"},
    {"double_mark_is_one_mark", uR"(\c\ca\c\c)", 1, -1, "@a@"},
    {"mark_at_start_of_alternative", uR"((\cab|c\c))", 1, -1, "(@a b|c@)"},
    {"mark_with_nothing_after_is_dropped", uR"((a|\c))", 1, -1, "(a|)"},
    {"mark_after_group", uR"((a)\c)", 1, -1, "(a)@"},
    {"empty_alternatives", uR"((a||))", 1, -1, "(a||)"},
    {"nested_groups", uR"(x((a|b)c|)y)", 1, -1, "x ((a|b) c|) y"},
    {"leading_bar_is_empty_pattern", uR"(|abc)", 1, 0, ""},
    {"outer_bar_ends_compile", uR"(ab|cd)", 1, 2, "a b"},
    {"outer_paren_ends_compile", uR"(ab)cd)", 1, 2, "a b"},
    {"unterminated_class_fails", uR"(ab[cd)", 0, 5, "a b"},
    {"dangling_range_fails", uR"([a-)", 0, 3, ""},
    {"unterminated_group_fails", uR"(a(b|c)", 0, -1, "a"},
    {"lone_backslash_fails", uR"(ab\)", 0, 3, "a b"},
    {"backslash_in_class_at_end_fails", uR"([a\)", 0, 3, ""},
    {"error_row",
     uR"(<TR[ \t]+BGCOLOR=\"?#\c[0-9a-f]+\c\"?>[^<]*<[^>]+><TT><[^>]+>(DOM|LUN|MAR|MER|GIO|VEN|SAB)[ \t]+5</FONT></TT>)",
     1, -1,
     "< T R [2]+ B G C O L O R = \"? #@ [16]+@ \"? > !<* < !>+ > < T T > < !>+ > "
     "(D O M|L U N|M A R|M E R|G I O|V E N|S A B) [2]+ 5 < / F O N T > < / T T >"},
    {"time_cell", uR"((VALUE=\"\c[0-9]*\c:?\c[0-9]*\c\"|TIMBR_5_7))", 1, -1,
     "(V A L U E = \"@ [10]*@ :?@ [10]*@ \"|T I M B R _ 5 _ 7)"},
    {"flex_time", uR"(^[ \t]*([0-9]+[.:,;][0-9]+|\*[ \t]*\c[0-9]+[.:,;][0-9]+\c)[ \t]*$)", 1, -1,
     "^ [2]* ([10]+ [4] [10]+|* [2]*@ [10]+ [4] [10]+@) [2]* $"},
    {"number_check", uR"([+\-0-9]+$)", 1, -1, "[12]+ $"},
    {"tag", uR"(\c<[^>]+>\c)", 1, -1, "@< !>+ >@"},
};

// Lets gtest print a failing row by its name instead of its raw bytes.
void PrintTo(const CompileCase& c, std::ostream* os) { *os << c.name; }

class CompileTable : public testing::TestWithParam<CompileCase> {};

TEST_P(CompileTable, builds_the_expected_tree) {
  const CompileCase& c = GetParam();
  const QStringView pattern(c.pattern);
  CExpList list;
  // -2 is a value Compile is never expected to report, so a row passes only if Compile wrote the
  // index.
  qsizetype consumed = -2;
  EXPECT_EQ(list.Compile(pattern, consumed, 0), c.result);
  // For "ab|cd" the expected stop is 2, the index of the outer bar, and only "a b" is compiled.
  EXPECT_EQ(consumed, c.stop < 0 ? pattern.size() : c.stop);
  EXPECT_EQ(Describe(list), c.tree);
}

// Each row's name becomes the test's suffix, so names must be unique and usable as identifiers.
INSTANTIATE_TEST_SUITE_P(compile, CompileTable, testing::ValuesIn(kCompileCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(compile, class_members_in_order) {
  CExpList list;
  qsizetype consumed = 0;
  // Members stay in written order: '+', the escaped '-', then the range 0 to 9, 12 in all.
  ASSERT_EQ(list.Compile(uR"([+\-0-9])", consumed, 0), 1);
  const std::vector<char16_t> expected = {u'+', u'-', u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9'};
  EXPECT_EQ(std::vector<char16_t>(list[0].m_chars.begin(), list[0].m_chars.end()), expected);
  // Cut to 8 bits: the start is (300 + 1) & 255 = 45, the end 301 & 255 = 45.
  ASSERT_EQ(list.Compile(uR"([\300-\301])", consumed, 0), 1);
  EXPECT_EQ(std::vector<char16_t>(list[0].m_chars.begin(), list[0].m_chars.end()), (std::vector<char16_t>{300, 45}));
}

TEST(compile, fields_of_a_fresh_element) {
  CExpList list;
  qsizetype consumed = 0;
  // With a no-case argument of 0, every top-level element has m_bNoCase 0. A group is EXP_GROUP,
  // and a literal is EXP_CHAR with repeat REP_ONCE.
  ASSERT_EQ(list.Compile(u"(a|b)x", consumed, 0), 1);
  for (const CObjExp& e : list) EXPECT_EQ(e.m_bNoCase, 0);
  EXPECT_EQ(list[0].m_nType, EXP_GROUP);
  EXPECT_EQ(list[1].m_nType, EXP_CHAR);
  EXPECT_EQ(list[1].m_nRepeat, REP_ONCE);

  // A pattern that has not searched yet holds no results.
  CMatch m(u"(\\ca|b)\\cx", 0);
  // Before any Find, alternatives and marks read -1 and the group text is an empty QString.
  EXPECT_EQ(m.GetAlt(1), -1);
  EXPECT_EQ(m.GetMarkPos(1), -1);
  EXPECT_EQ(m.GetMarkPos(2), -1);
  EXPECT_EQ(m.GetGroupText(u"ax"), QString());
}

TEST(compile, no_case_flag_reaches_nested_alternatives) {
  CExpList list;
  qsizetype consumed = 0;
  // list[1] is the outer group. Its m_alts[0][0] is the group (b), whose own m_alts[0][0] is b,
  // two levels down. Each must carry the flag.
  ASSERT_EQ(list.Compile(u"a((b)|c)", consumed, 1), 1);
  EXPECT_EQ(list[0].m_bNoCase, 1);
  EXPECT_EQ(list[1].m_bNoCase, 1);
  EXPECT_EQ(list[1].m_alts[0][0].m_bNoCase, 1);
  EXPECT_EQ(list[1].m_alts[0][0].m_alts[0][0].m_bNoCase, 1);
  EXPECT_EQ(list[1].m_alts[1][0].m_bNoCase, 1);
}

TEST(compile, read_escape_leaves_index_on_last_character) {
  struct Row {
    const char16_t* text;
    char16_t value;
    qsizetype index;
  };
  // ReadEscape reads at most three digits: "0651" gives 65 and leaves the index on the third
  // digit, so the '1' stays a literal. Unlike range ends in a class, "999" is not cut to 8 bits.
  const Row rows[] = {{u"n", 10, 0}, {u"0651", 65, 2}, {u"7x", 7, 0}, {u"999", 999, 2}, {u"\"", u'"', 0}};
  for (const Row& r : rows) {
    qsizetype i = 0;
    EXPECT_EQ(CExpList::ReadEscape(r.text, i), r.value) << QString::fromUtf16(r.text).toStdString();
    EXPECT_EQ(i, r.index);
  }
}

TEST(compile, quantifier_with_nothing_before_it_is_an_invalid_argument) {
  // The quantifier comes at the start, alone, right after '(', right after '|', or right after a
  // mark. A mark is not an element, so it gives nothing to repeat. The CMatch constructor must
  // throw the same exception.
  for (const char16_t* p : {u"*a", u"+", u"x(?a)", u"(a|*b)", u"\\c*"}) {
    CExpList list;
    qsizetype consumed = 0;
    EXPECT_THROW(list.Compile(p, consumed, 0), platform::InvalidArgumentException)
        << QString::fromUtf16(p).toStdString();
    EXPECT_THROW(CMatch(p, 0), platform::InvalidArgumentException);
  }
}

TEST(compile, nesting_beyond_the_limit_fails_instead_of_overflowing) {
  QString deep;
  for (int i = 0; i < 100000; ++i) deep += u'(';
  CExpList list;
  qsizetype consumed = 0;
  // Compile returns 0 and leaves the list empty instead of recursing 100000 levels deep.
  EXPECT_EQ(list.Compile(deep, consumed, 0), 0);
  EXPECT_TRUE(list.IsEmpty());

  // Nesting of exactly kMaxDepth levels still compiles, to one group element.
  QString fine = QString(CExpList::kMaxDepth, u'(') + u'a' + QString(CExpList::kMaxDepth, u')');
  EXPECT_EQ(list.Compile(fine, consumed, 0), 1);
  EXPECT_EQ(list.GetSize(), 1);
}

TEST(compile, pattern_stops_at_nul) {
  CExpList list;
  qsizetype consumed = 0;
  const char16_t text[] = {u'a', 0, u'b'};
  // The NUL at index 1 ends the pattern, so consumed is 1 although the view holds 3 characters.
  EXPECT_EQ(list.Compile(QStringView(text, 3), consumed, 0), 1);
  EXPECT_EQ(Describe(list), "a");
  EXPECT_EQ(consumed, 1);
}

TEST(compile, recompiling_replaces_the_old_tree) {
  CMatch m(u"(a|b)c", 0);
  // Compile on an existing CMatch drops the old "(a|b)c" tree instead of adding to it.
  m.Compile(u"x", 0);
  EXPECT_EQ(Describe(m.GetList()), "x");
}

}  // namespace
