/*
 * Table tests of CMatch searching a text, plus single tests of mark and group numbering, reset of
 * results between searches, iteration with the end index, argument errors, a malformed pattern,
 * and linear time on long subjects. Each table case runs twice, with the start filter on and with
 * every position attempted, and both runs must give the same result. Marks are read in pairs
 * through GetText, alternatives through GetAlt(1) and group text through GetGroupText.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "pattern/match.h"
#include "platform/exceptions.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace {

// Differs from -1 and from any alternative index, so it cannot clash with a real GetAlt result.
constexpr int kAny = -9;  // do not check

struct MatchCase {
  const char* name;
  const char16_t* pattern;
  int noCase;
  const char16_t* subject;
  qsizetype start;
  bool found;
  qsizetype end;                       // when found
  std::vector<const char16_t*> marks;  // texts of marks 1-2, 3-4, ...
  int alt = kAny;                      // GetAlt(1)
  const char16_t* group = nullptr;     // GetGroupText
};

// Alternative 0 is a bare number and alternative 1 a starred one whose number lies between marks 1
// and 2. The ^ and $ make it match a whole line only.
const char16_t* const kFlex = uR"(^[ \t]*([0-9]+[.:,;][0-9]+|\*[ \t]*\c[0-9]+[.:,;][0-9]+\c)[ \t]*$)";
const char16_t* const kTrip = uR"(^[ \t]*([0-9]+[.:,;][0-9]+|T[ \t]*\c[0-9]+[.:,;][0-9]+\c)[ \t]*$)";
// Alternative 0 is a time cell with hours at marks 1-2 and minutes at 3-4; alternative 1 is the
// name of the following checkbox.
const char16_t* const kCell = uR"((VALUE=\"\c[0-9]*\c:?\c[0-9]*\c\"|TIMBR_3_7))";
const char16_t* const kLink = uR"(<[ \t]*a[ \t]+href[ \t]*=[ \t]*\"\c[^\"]+\c\"[ \t]*>)";

// The case "number_letter_before_digits" is found from 1 because the pattern has no ^.
const MatchCase kMatchCases[] = {
    // The number check of the justification dialog, no-case off.
    {"number_plain", uR"([+\-0-9]+$)", 0, u"12", 0, true, 2, {}},
    {"number_negative", uR"([+\-0-9]+$)", 0, u"-3", 0, true, 2, {}},
    {"number_letter_after_digits", uR"([+\-0-9]+$)", 0, u"1a", 0, false, 0, {}},
    {"number_letter_before_digits", uR"([+\-0-9]+$)", 0, u"a1", 0, true, 2, {}},
    // Flexible time and trip cells of the month view.
    {"flex_starred", kFlex, 1, u"* 7.30", 0, true, 6, {u"7.30"}, 1},
    {"flex_bare", kFlex, 1, u"7.30", 0, true, 4, {}, 0, u"7.30"},
    {"flex_trailing_blanks_and_break", kFlex, 1, u" 8:05 \t\r\n", 0, true, 9, {}, 0, u"8:05"},
    {"flex_rejects_text_after", kFlex, 1, u"7.30x", 0, false, 0, {}},
    {"flex_anchored_tries_only_start", kFlex, 1, u"x\n7.30", 0, false, 0, {}},
    {"trip_lower_case_t", kTrip, 1, u"t 1:15", 0, true, 6, {u"1:15"}, 1},
    {"trip_without_no_case", kTrip, 0, u"t 1:15", 0, false, 0, {}},
    {"trip_plain", kTrip, 1, u"2,5", 0, true, 3, {}, 0, u"2,5"},
    // Page fields, as the page reader writes them (here in a text).
    {"year_lower_case_page",
     uR"(NAME=\"ANNO\"[ \t]+VALUE=\"\c[0-9]+\c\")",
     1,
     u"<input type=hidden name=\"anno\"  value=\"24\">",
     0,
     true,
     42,
     {u"24"}},
    {"name",
     uR"(NAME=\"NOME\"[ \t]+VALUE=\"\c[a-z0-9 \t]+\c\"[ \t]*)",
     1,
     u"NAME=\"NOME\" VALUE=\"ROSSI MARIO\" >",
     0,
     true,
     32,
     {u"ROSSI MARIO"}},
    {"cell_without_colon", kCell, 1, u"x VALUE=\"0830\" y", 0, true, 14, {u"0830", u""}, 0},
    {"cell_with_colon", kCell, 1, u"VALUE=\"8:05\"", 0, true, 12, {u"8", u"05"}, 0},
    {"cell_empty", kCell, 1, u"VALUE=\"\"", 0, true, 8, {u"", u""}, 0},
    {"cell_next_field_first", kCell, 1, u"NAME=\"TIMBR_3_7\" VALUE=\"1\"", 0, true, 15, {}, 1},
    {"holiday_without_quotes",
     uR"(NAME=\"FEST_4\"[ \t]+VALUE=\"?\c[a-z]*\c\"?)",
     1,
     u"NAME=\"FEST_4\" VALUE=On>",
     0,
     true,
     22,
     {u"On"}},
    {"update_link",
     kLink,
     1,
     u"see <A HREF = \"pkg/UpdatePgm.exe\" >UpdatePgm</a>",
     0,
     true,
     35,
     {u"pkg/UpdatePgm.exe"}},
    {"tag_marks", uR"(\c<[^>]+>\c)", 1, u"Up<b>date", 0, true, 5, {u"<b>"}},
    {"update_label_exact", u"^UpdatePgm$", 0, u"UpdatePgm", 0, true, 9, {}},
    {"update_label_case", u"^UpdatePgm$", 0, u"updatepgm", 0, false, 0, {}},
    {"error_page_any_case",
     u"Errore di impostazione nei dati",
     1,
     u"<h1>ERRORE DI IMPOSTAZIONE NEI DATI</h1>",
     0,
     true,
     35,
     {}},
    // Matching without backtracking.
    {"star_never_gives_back", u"[0-9]*5", 0, u"12345", 0, false, 0, {}},
    {"first_run_takes_all_digits", uR"(\c[0-9]*\c:?\c[0-9]*\c)", 0, u"0830", 0, true, 4, {u"0830", u""}},
    {"chosen_alternative_is_not_revisited", u"(a|ab)c", 0, u"abc", 0, false, 0, {}},
    {"group_matches_once_despite_quantifier", u"(a|b)*c", 0, u"aac", 0, true, 3, {}, 0, u"a"},
    {"empty_alternative_matches_nothing", u"x(|y)z", 0, u"xyz xz", 0, true, 6, {}, 0, u""},
    {"leftmost_match", u"ab", 0, u"xabab", 0, true, 3, {}},
    {"option", u"ab?c", 0, u"ac", 0, true, 2, {}},
    {"plus_needs_one", u"ab+c", 0, u"ac abbc", 0, true, 7, {}},
    {"any", u"a.c", 0, u"a\nc", 0, true, 3, {}},
    // Start index.
    {"from_start_index", uR"(\cab)", 0, u"abab", 1, true, 4, {}},
    {"never_before_start_index", u"ab", 0, u"abx", 1, false, 0, {}},
    {"start_beyond_end", u"a", 0, u"a", 5, false, 0, {}},
    {"anchored_at_start_index_after_break", u"^b", 0, u"a\nb", 2, true, 3, {}},
    {"anchored_at_start_index_mid_line", u"^b", 0, u"ab", 1, false, 0, {}},
    // Line tests.
    {"eol_consumes_crlf", u"x$^y", 0, u"x\r\ny", 0, true, 4, {}},
    {"eol_takes_cr_and_lf_together", u"x$\ny", 0, u"x\r\ny", 0, false, 0, {}},
    {"eol_lone_cr", u"x$y", 0, u"x\ry", 0, true, 3, {}},
    {"eol_at_end_consumes_nothing", u"x$", 0, u"ax", 0, true, 2, {}},
    {"negated_eol_takes_non_breaks", u"[^$]+", 0, u"ab\ncd", 0, true, 2, {}},
    {"class_with_dollar_ignores_members", u"x[a$]", 0, u"xa x", 0, true, 4, {}},
    {"repeated_eol_ends", u"x$*", 0, u"x\n\n\r\n", 0, true, 5, {}},
    {"repeated_eol_at_end_ends", u"x$+", 0, u"x", 0, true, 1, {}},
    {"repeated_bol_ends", u"b^*a", 0, u"ba", 0, true, 2, {}},
    {"anchored_repeated_bol", u"^*a", 0, u"ba", 0, false, 0, {}},
    // The end of the subject.
    {"negated_class_stops_at_end", u"[^<]*", 0, u"abc", 0, true, 3, {}},
    {"empty_subject_unanchored", u"a*", 0, u"", 0, false, 0, {}},
    {"empty_subject_anchored", u"^$", 0, u"", 0, true, 0, {}},
    {"negated_empty_class_not_at_end", u"a[^]+", 0, u"a", 0, false, 0, {}},
    {"negated_empty_class_takes_all", u"a[^]*", 0, u"axyz", 0, true, 4, {}},
    {"empty_class_never_matches", u"a[]b", 0, u"ab", 0, false, 0, {}},
    {"quantified_empty_class", u"a[]*b", 0, u"ab", 0, true, 2, {}},
    {"text_ends_at_nul", u"b", 0, u"a\0b", 0, false, 0, {}},
    // Case folding.
    {"ascii_fold", u"abc", 1, u"xABC", 0, true, 4, {}},
    {"ascii_fold_in_class", u"[a-c]+", 1, u"CAB", 0, true, 3, {}},
    {"latin1_fold", u"\u00e0\u00e9", 1, u"\u00c0\u00c9", 0, true, 2, {}},
    {"cp1252_fold", u"\u00ff\u009a", 1, u"\u009f\u008a", 0, true, 2, {}},
    {"division_sign_unfolded", u"\u00f7", 1, u"\u00d7", 0, false, 0, {}},
    {"above_255_unfolded", u"\u0101", 1, u"\u0100", 0, false, 0, {}},
    {"above_255_exact", u"\u20ac+", 1, u"x\u20ac\u20ac", 0, true, 3, {}},
    {"case_kept_without_flag", u"abc", 0, u"ABC", 0, false, 0, {}},
};

void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.name; }

class MatchTable : public testing::TestWithParam<MatchCase> {};

TEST_P(MatchTable, finds_what_the_rules_say) {
  const MatchCase& c = GetParam();
  // The length is passed explicitly because the subjects are raw literals.
  const QString subject = QString::fromUtf16(c.subject, std::char_traits<char16_t>::length(c.subject));
  // text_ends_at_nul needs the NUL inside the subject.
  const QStringView view =
      std::string_view(c.name) == "text_ends_at_nul" ? QStringView(c.subject, 3) : QStringView(subject);
  // The start filter must give the same results as attempting every position.
  for (bool skipping : {true, false}) {
    SCOPED_TRACE(skipping ? "with start filter" : "every position");
    CMatch m(c.pattern, c.noCase);
    m.SetSkipping(skipping);
    qsizetype end = -1;
    // The search result is turned into a bool with != 0 before it is compared.
    ASSERT_EQ(m.Find(view, c.start, &end) != 0, c.found);
    if (!c.found) continue;
    EXPECT_EQ(end, c.end);
    for (std::size_t i = 0; i < c.marks.size(); ++i) {
      // Entry i of marks is the text of pair 2i+1, 2i+2; for example, entry 1 is pair 3-4.
      EXPECT_EQ(m.GetText(2 * i + 1, view, 2 * i + 2), QString::fromUtf16(c.marks[i])) << "marks " << 2 * i + 1;
    }
    if (c.alt != kAny) {
      EXPECT_EQ(m.GetAlt(1), c.alt);
    }
    if (c.group) {
      EXPECT_EQ(m.GetGroupText(view), QString::fromUtf16(c.group));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(match, MatchTable, testing::ValuesIn(kMatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(match, mark_and_group_numbering_walk) {
  // Marks: a before (1), a after (2), group after (3), b before/after (4, 5),
  // c before/after (6, 7). The failed alternative's marks answer -1.
  CMatch m(uR"(\ca\c(\cb\c|\cc\c)\c)", 0);
  ASSERT_TRUE(m.Find(u"ac", 0));
  // The c marks are 1 and 2. The b pair and mark 8, beyond the pattern's seven, answer -1.
  const qint64 expected[] = {0, 1, 2, -1, -1, 1, 2, -1};
  for (int mark = 1; mark <= 8; ++mark) EXPECT_EQ(m.GetMarkPos(mark), expected[mark - 1]) << mark;
  EXPECT_EQ(m.GetAlt(1), 1);
  EXPECT_EQ(m.GetAlt(2), -1);
  EXPECT_EQ(m.GetMarkPos(0), -1);
  // The failed b pair gives a null QString.
  EXPECT_EQ(m.GetText(4, u"ac", 5), QString());
}

TEST(match, nested_groups_are_numbered_outer_first) {
  // Group 1 is the outer group, 2 is (a|b) and 3 is (c). On "c" the outer group takes alternative
  // 1, group 2 is never reached and reports -1, and group 3 takes its only alternative, 0.
  CMatch m(u"((a|b)|(c))", 0);
  ASSERT_TRUE(m.Find(u"c", 0));
  EXPECT_EQ(m.GetAlt(1), 1);
  EXPECT_EQ(m.GetAlt(2), -1);
  EXPECT_EQ(m.GetAlt(3), 0);
  EXPECT_EQ(m.GetGroupText(u"c"), QStringLiteral("c"));
}

TEST(match, each_search_starts_from_clean_results) {
  CMatch m(u"(xa\\cb|c)", 0);
  ASSERT_TRUE(m.Find(u"xab", 0));
  EXPECT_EQ(m.GetMarkPos(1), 2);
  // The attempt at 0 sets the mark after a; the winning attempt at 2 never
  // reaches that element.
  ASSERT_TRUE(m.Find(u"xac", 0));
  EXPECT_EQ(m.GetAlt(1), 1);
  EXPECT_EQ(m.GetMarkPos(1), -1) << "no result of an earlier attempt survives";
  EXPECT_FALSE(m.Find(u"q", 0));
  EXPECT_EQ(m.GetAlt(1), -1);

  // Nor of an earlier search, when the first attempt of the next one wins.
  ASSERT_TRUE(m.Find(u"xab", 0));
  ASSERT_TRUE(m.Find(u"c", 0));
  EXPECT_EQ(m.GetMarkPos(1), -1);
  EXPECT_EQ(m.GetAlt(1), 1);
}

TEST(match, iterating_with_the_end_index) {
  CMatch m(uR"(\c<[^>]+>\c)", 1);
  QString text = QStringLiteral("Up<b>date</b>Pgm");
  qsizetype end = 0;
  while (m.Find(text, 0, &end)) text.remove(m.GetMarkPos(1), m.GetMarkPos(2) - m.GetMarkPos(1));
  EXPECT_EQ(text, QStringLiteral("UpdatePgm"));

  CMatch digits(u"[0-9]+", 0);
  const QString numbers = QStringLiteral("1 22 333");
  QStringList found;
  // Each search starts at the previous end, so mid includes the separating blank, which trimmed
  // removes.
  for (qsizetype at = 0; digits.Find(numbers, at, &end); at = end) found << numbers.mid(at, end - at).trimmed();
  EXPECT_EQ(found, (QStringList{QStringLiteral("1"), QStringLiteral("22"), QStringLiteral("333")}));
}

TEST(match, invalid_arguments) {
  CMatch empty(u"", 0);
  // The empty pattern and the leading bar are rejected when Find runs, not when the matcher is
  // constructed.
  EXPECT_THROW(empty.Find(u"abc", 0), platform::InvalidArgumentException);
  CMatch bar(u"|abc", 0);
  EXPECT_THROW(bar.Find(u"abc", 0), platform::InvalidArgumentException);
  CMatch ok(u"a", 0);
  EXPECT_THROW(ok.Find(u"abc", -1), platform::InvalidArgumentException);
  CByteFile closed;
  // Searching a CByteFile that was never opened throws as well.
  EXPECT_THROW(ok.FindInFile(closed, 0), platform::InvalidArgumentException);
}

TEST(match, malformed_pattern_matches_with_its_leading_elements) {
  // The unclosed class leaves "ab" as the pattern: it matches at 1 and ends at 3.
  CMatch m(u"ab[cd", 0);
  qsizetype end = 0;
  ASSERT_TRUE(m.Find(u"xabc", 0, &end));
  EXPECT_EQ(end, 3);
}

TEST(match, run_memory_keeps_long_subjects_linear) {
  // Each pattern is attempted at every position of a text without x, and its
  // repetition runs to the end; each attempt enters the run the previous one
  // measured. A million characters would take 5 * 10^11 steps without that:
  // the test would not end in its time-out. "[^$]" (any character but a line
  // break) takes one character as a class does.
  const QString text(1000000, u'a');
  for (const char16_t* pattern : {u"[^<]*x", u"a[^<]*x", u".*x", u"[^$]*x", u"[^$<]+x", u"a[^$]*x"}) {
    SCOPED_TRACE(QString::fromUtf16(pattern).toStdString());
    CMatch m(pattern, 0);
    m.SetSkipping(false);
    EXPECT_FALSE(m.Find(text, 0));
    CMatch skipping(pattern, 0);
    EXPECT_FALSE(skipping.Find(text, 0));
  }
}

}  // namespace
