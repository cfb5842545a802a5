/*
 * Checks that CMatch searches over a CByteFile give the same results as searches over a text of
 * the same characters, and covers behaviour only file search has. The FileSearch fixture writes
 * bytes to a new file in a temporary directory and reopens its single member CByteFile. A
 * reference returned by Open is therefore valid only until the next Open. Comparison tests repeat
 * each case with unbuffered reads and several window sizes, so matches cross window boundaries.
 * Outcome snapshots found, end, marks 1 to 6 and GetAlt(1) of the last search, so the two results
 * compare with one equality.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "pattern/match.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace {

// Builds a QString from a NUL-terminated UTF-16 literal, so expected values read the same as the
// patterns.
QString S(const char16_t* text) { return QString::fromUtf16(text); }

// The field lambda below returns this when a search fails, and tests compare against it with
// ASSERT_NE before reading marks.
const QString kNotFound = QStringLiteral("<not found>");

// In place of a window size: no window, one seek and one read for every byte.
constexpr qint64 kUnbuffered = 0;

// A window of zero selects unbuffered access; any other value becomes the window size. The fixture
// and the anchored table call this right after Open.
void SetAccess(CByteFile& file, qint64 window) {
  if (window == kUnbuffered) {
    file.SetUnbuffered(true);
  } else {
    file.SetWindowSize(window);
  }
}

class FileSearch : public testing::Test {
 protected:
  // Writes bytes to a fresh file and opens it with the given window size (or
  // kUnbuffered).
  CByteFile& Open(const QByteArray& bytes, qint64 window = 256 * 1024) {
    // The running counter names the files "0", "1", ..., so every call writes a new file and never
    // rewrites one a test still reads.
    const QString path = m_dir.filePath(QString::number(m_count++));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    // Reassigning replaces the previously opened file, so earlier references now see the new one;
    // unanchored_search_bounds uses each Open result before calling Open again.
    m_file = CByteFile();
    EXPECT_TRUE(m_file.Open(path));
    SetAccess(m_file, window);
    return m_file;
  }

  QTemporaryDir m_dir;
  int m_count = 0;
  CByteFile m_file;
};

// When nothing is found, end is -1, marks are empty and alt is -1, so two misses compare equal
// whatever end the search wrote.
struct Outcome {
  bool found;
  qint64 end;
  std::vector<qint64> marks;
  int alt;
  bool operator==(const Outcome&) const = default;
};

// Reads the matcher's state, so it must run right after the search whose result it records.
Outcome Take(const CMatch& m, bool found, qint64 end) {
  Outcome o{found, found ? end : -1, {}, -1};
  if (found) {
    // Six marks are the three pairs whose texts the comparison test also reads: 1-2, 3-4, 5-6.
    for (int i = 1; i <= 6; ++i) o.marks.push_back(m.GetMarkPos(i));
    o.alt = m.GetAlt(1);
  }
  return o;
}

struct SameBytesCase {
  const char16_t* pattern;
  int noCase;
  const char* bytes;
  qint64 start;
};

// Unanchored searches give the same result on a text and on a file of the same
// characters, whatever the window size.
const SameBytesCase kSameBytes[] = {
    {uR"(NAME=\"MESE\"[ \t]+VALUE=\"\c[0-9]+\c\")", 1, "<x name=\"mese\"\tvalue=\"03\">", 0},
    {uR"((VALUE=\"\c[0-9]*\c:?\c[0-9]*\c\"|TIMBR_2_7))", 1, "a VALUE=\"12:30\" NAME=\"TIMBR_2_7\"", 3},
    {uR"((VALUE=\"\c[0-9]*\c:?\c[0-9]*\c\"|TIMBR_2_7))", 1, "a NAME=\"TIMBR_2_7\" VALUE=\"1\"", 0},
    {u"[^<]*", 0, "no tag here", 0},
    {u"[^<]*", 0, "no tag here", 4},
    {u"x$", 0, "ax\r\nbx", 0},
    {u"x$*y", 0, "x\r\n\r\ny", 0},
    {u"b^a", 0, "b\nb\ra", 0},
    {u"[0-9]*5", 0, "12345 5", 0},
    {u"(a|ab)c", 0, "abc ac", 0},
    {u"\\c[a-z]+\\c$", 1, "ab1 CD", 0},
    {u"[\u00e0-\u00ff]+", 1, "x\xc0\xe9\xff", 0},
    {u".", 0, "", 0},
    {u"a", 0, "a", 1},
};

TEST_F(FileSearch, agrees_with_text_search_on_the_same_bytes) {
  for (const SameBytesCase& c : kSameBytes) {
    const QByteArray bytes(c.bytes);
    const QString text = QString::fromLatin1(bytes);
    // Windows of 2, 3 and 7 bytes are shorter than most patterns and subjects, so a match spans
    // several window loads; 256 KiB holds each subject whole.
    for (qint64 window : {kUnbuffered, qint64{2}, qint64{3}, qint64{7}, qint64{256 * 1024}}) {
      SCOPED_TRACE(QString::fromUtf16(c.pattern).toStdString() + " on " + c.bytes + " window " +
                   std::to_string(window));
      CMatch m(c.pattern, c.noCase);
      qsizetype textEnd = 0;
      const Outcome inText = Take(m, m.Find(text, c.start, &textEnd), textEnd);
      std::vector<QString> textMarks;
      for (int i = 1; i < 6; i += 2) textMarks.push_back(m.GetText(i, text, i + 1));

      // The only high bytes in the table are C0, E9 and FF. These lie outside 0x80-0x9F, the one
      // range where windows-1252 and Latin-1 differ, so fromLatin1 yields the same characters as
      // the file's decoding.
      CByteFile& file = Open(bytes, window);
      qint64 fileEnd = 0;
      const Outcome inFile = Take(m, m.FindInFile(file, c.start, &fileEnd), fileEnd);
      EXPECT_EQ(inFile, inText);
      // Mark texts are compared only after a hit, because GetFileText reads the positions of the
      // last search.
      for (int i = 1; i < 6 && inFile.found; i += 2) {
        EXPECT_EQ(m.GetFileText(file, i, i + 1), textMarks[(i - 1) / 2]);
      }
    }
  }
}

TEST_F(FileSearch, character_test_reads_the_same_in_text_and_file) {
  CExpList list;
  qsizetype consumed = 0;
  // The compiled elements used below are $ at index 1, [^$] at index 2 and . at index 3.
  ASSERT_EQ(list.Compile(u"^$[^$].", consumed, 0), 1);
  // The bytes hold a CR LF at 0, a lone CR at 4 and the end at 5. With a window of 2, the CR LF
  // pair fills one window exactly.
  const QByteArray bytes("\r\nab\r");
  CByteFile& file = Open(bytes, 2);
  const QString text = QString::fromLatin1(bytes);
  for (const CObjExp& e : list) {
    // p runs up to and including the size, so the end position is compared as well.
    for (qint64 p = 0; p <= bytes.size(); ++p) {
      qsizetype textNext = -1;
      qint64 fileNext = -1;
      const bool inText = e.TestChar(text, p, textNext);
      ASSERT_EQ(e.TestChar(file, p, fileNext), inText) << p;
      // The next position is compared only when the test succeeds.
      if (inText) {
        EXPECT_EQ(fileNext, textNext) << p;
      }
    }
  }
  qsizetype next = 0;
  EXPECT_TRUE(list[1].TestChar(text, 0, next));
  EXPECT_EQ(next, 2) << "CR LF is one line break";
  EXPECT_TRUE(list[1].TestChar(text, 4, next));
  EXPECT_EQ(next, 5) << "a lone CR at the end";
  EXPECT_TRUE(list[1].TestChar(text, 5, next));
  EXPECT_EQ(next, 5) << "the end takes nothing";
  EXPECT_FALSE(list[2].TestChar(text, 5, next)) << "a negated $ fails at the end";
  EXPECT_FALSE(list[3].TestChar(text, 5, next)) << "any character fails at the end";
}

TEST_F(FileSearch, negated_class_run_stops_at_the_file_length) {
  // From d at 4, the run meets no '<' and ends at the length, 7, across window loads of 2 bytes.
  CByteFile& file = Open("abc<def", 2);
  CMatch m(u"d[^<]*", 0);
  qint64 end = 0;
  ASSERT_TRUE(m.FindInFile(file, 0, &end));
  EXPECT_EQ(end, file.GetLength());
}

TEST_F(FileSearch, long_line_is_read_once_per_search) {
  // "[^$]*x" attempted at every position of a line without x: each attempt
  // enters the run the one before measured. Without that every attempt reads
  // on to the end, 8 * 10^8 window reads here, and the test would not end in
  // its time-out.
  CByteFile& file = Open(QByteArray(300000, 'a'), 64);
  CMatch plain(u"[^$]*x", 0);
  // With skipping off, every position is attempted. The second matcher keeps the default, so both
  // search modes are timed.
  plain.SetSkipping(false);
  EXPECT_FALSE(plain.FindInFile(file, 0));
  CMatch skipping(u"[^$]*x", 0);
  EXPECT_FALSE(skipping.FindInFile(file, 0));
}

TEST_F(FileSearch, nul_bytes_are_ordinary_characters) {
  // The explicit length keeps the embedded NULs: a, NUL, b, NUL, c, five bytes. A window of 3
  // splits them.
  CByteFile& file = Open(QByteArray("a\0b\0c", 5), 3);
  // The class takes a at 0 and the NUL at 1, then stops at b, so marks 1 and 2 sit at 0 and 2.
  CMatch m(u"\\c[a\\000]+\\c", 0);
  qint64 end = 0;
  ASSERT_TRUE(m.FindInFile(file, 0, &end));
  EXPECT_EQ(end, 2) << "the class takes a and the NUL byte";
  EXPECT_EQ(m.GetFileText(file, 1, 2), S(u"a")) << "the converted text stops at the NUL";
  CMatch c(u"c", 0);
  // c at 4 is found past two NULs, so a file search does not end at a NUL byte.
  EXPECT_TRUE(c.FindInFile(file, 0, &end));
  EXPECT_EQ(end, 5);
}

TEST_F(FileSearch, file_text_is_decoded_from_windows_1252) {
  // The default window holds the whole file.
  CByteFile& file = Open("VALUE=\"\x80 caf\xe9 \x93ok\x94\"");
  CMatch m(uR"(VALUE=\"\c[^\"]*\c\")", 1);
  ASSERT_TRUE(m.FindInFile(file, 0));
  EXPECT_EQ(m.GetFileText(file, 1, 2), QString::fromUtf8("\u20ac caf\u00e9 \u201cok\u201d"));
}

// A start at or beyond the length gives no match and no exception. From 2, the last a matches and
// ends at 3.
TEST_F(FileSearch, unanchored_search_bounds) {
  CMatch m(u"a*", 0);
  EXPECT_FALSE(m.FindInFile(Open(""), 0)) << "empty file";
  EXPECT_FALSE(m.FindInFile(Open("aaa"), 3)) << "start at the length";
  EXPECT_FALSE(m.FindInFile(Open("aaa"), 9)) << "start beyond the length";
  qint64 end = 0;
  EXPECT_TRUE(m.FindInFile(Open("aaa"), 2, &end));
  EXPECT_EQ(end, 3);
}

// The name field labels each instance through PrintTo and the name lambda of the instantiation.
struct AnchoredCase {
  const char* name;
  const char16_t* pattern;
  QByteArray bytes;
  qint64 start;
  bool found;
  qint64 end;
};

// After a failed attempt the anchored search reads to the end of the line and
// tries again there, while that position lies before the file's last byte.
const AnchoredCase kAnchored[] = {
    {"after_lf", u"^X", "a\nXY", 0, true, 3},
    {"after_crlf", u"^X", "a\r\nXY", 0, true, 4},
    {"after_lone_cr", u"^X", "a\rXY", 0, true, 3},
    {"line_of_last_byte_is_not_tried", u"^X", "a\nX", 0, false, 0},
    {"nul_does_not_end_a_line", u"^X", QByteArray("a\0XY", 4), 0, false, 0},
    {"nul_is_skipped_over", u"^X", QByteArray("a\0b\nXY", 6), 0, true, 5},
    {"end_of_file_while_skipping", u"^X", "abc", 0, false, 0},
    {"first_attempt_mid_line", u"^b", "ab\nbc", 1, true, 4},
    {"empty_line", u"^$", "a\n\nb", 0, true, 3},
    {"attempt_at_the_length", u"^$", "ab\n", 3, true, 3},
    {"several_lines", u"^[0-9]+$", "x\r\ny\n12\nz", 0, true, 8},
};

void PrintTo(const AnchoredCase& c, std::ostream* os) { *os << c.name; }

class AnchoredTable : public testing::TestWithParam<AnchoredCase> {};

TEST_P(AnchoredTable, skips_to_the_next_line) {
  const AnchoredCase& c = GetParam();
  // This suite has no fixture, so it makes its own directory. The file is written once and
  // reopened for each window, so each window size starts from a fresh CByteFile.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("page"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(c.bytes);
  f.close();
  for (qint64 window : {kUnbuffered, qint64{2}, qint64{5}, qint64{4096}}) {
    CByteFile file;
    ASSERT_TRUE(file.Open(path));
    SetAccess(file, window);
    CMatch m(c.pattern, 0);
    qint64 end = -1;
    // FindInFile's result is turned into a bool with != 0 before it is compared.
    ASSERT_EQ(m.FindInFile(file, c.start, &end) != 0, c.found) << "window " << window;
    if (c.found) {
      EXPECT_EQ(end, c.end);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(file, AnchoredTable, testing::ValuesIn(kAnchored),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileSearch, each_search_starts_from_clean_results) {
  CByteFile& file = Open("xab c");
  // The \c inside the first alternative is mark 1; the group reports alternative 0 for "xab" and 1
  // for "c".
  CMatch m(u"(xa\\cb|c)", 0);
  ASSERT_TRUE(m.FindInFile(file, 0));
  EXPECT_EQ(m.GetMarkPos(1), 2);
  // The first attempt from 4 wins; the mark of the search before must not show.
  ASSERT_TRUE(m.FindInFile(file, 4));
  EXPECT_EQ(m.GetMarkPos(1), -1);
  EXPECT_EQ(m.GetAlt(1), 1);
}

TEST_F(FileSearch, sees_a_rewritten_file_after_refresh) {
  const QString path = m_dir.filePath(QStringLiteral("changing"));
  // Truncate makes each write replace the whole content.
  auto write = [&](const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  };
  write("aaaa");
  CByteFile file;
  ASSERT_TRUE(file.Open(path));
  CMatch m(u"b", 0);
  EXPECT_FALSE(m.FindInFile(file, 0));
  write("aaaaab");
  // The file was opened while it held four bytes; Refresh comes before the search of the six-byte
  // content, where b at 5 ends at 6.
  file.Refresh();
  qint64 end = 0;
  EXPECT_TRUE(m.FindInFile(file, 0, &end));
  EXPECT_EQ(end, 6);
}

// The page reader's way of working: one open file, patterns recompiled for every
// field, each day's searches starting where the previous one ended.
TEST_F(FileSearch, reads_a_time_card_page_field_by_field) {
  const QByteArray page =
      "<FORM><INPUT TYPE=hidden NAME=\"NOME\" VALUE=\"ROSSI MARIO\">\n"
      "<input type=hidden name=\"anno\" value=\"24\"><INPUT NAME=\"MESE\" VALUE=\"3\">"
      "<INPUT NAME=\"MDAY\" VALUE=\"31\">\n"
      "<TR BGCOLOR=\"#FFAAAA\">\n<TD><TT><FONT SIZE=2>VEN 1</FONT></TT></TD>"
      "<TD><INPUT TYPE=checkbox NAME=\"FEST_1\" VALUE=\"\"></TD>"
      "<TD><INPUT NAME=\"TIMBR_1_1\" VALUE=\"8:05\"><INPUT NAME=\"TIMBR_1_2\" VALUE=\"0805\">"
      "<INPUT NAME=\"TIMBR_1_3\" VALUE=\"\"><INPUT NAME=\"TIMBR_1_4\" VALUE=\"8:\">"
      "<INPUT NAME=\"TIMBR_1_5\" VALUE=\"13:30\"><INPUT NAME=\"TIMBR_1_6\" VALUE=\"17:00\">"
      "<INPUT NAME=\"TIMBRMAGN_1_6\" VALUE=\"\">"
      "<INPUT VALUE=\"0:30\"><INPUT VALUE=\"1:00\"><INPUT VALUE=\"\">"
      "<input type=\"radio\" checked ><INPUT TYPE=checkbox NAME=\"TIMBR_1_7\" CHECKED></TR>\n"
      "<TR BGCOLOR=#ffffff><TD><TT><FONT SIZE=2>SAB 2</FONT></TT></TD>"
      "<INPUT NAME=\"FEST_2\" VALUE=ON><INPUT TYPE=radio><INPUT NAME=\"TIMBR_2_7\"></TR>\n";
  CByteFile& file = Open(page, 64);
  // One matcher is recompiled with no-case set for every field, as the page reader does.
  CMatch m;
  // On a hit, moves pos to the match end and returns the text between marks 1 and 2; on a miss,
  // pos is left unchanged.
  auto field = [&](const QString& pattern, qint64& pos) {
    m.Compile(pattern, 1);
    qint64 end = 0;
    if (!m.FindInFile(file, pos, &end)) return kNotFound;
    pos = end;
    return m.GetFileText(file, 1, 2);
  };
  // The header fields are searched from 0 each time, because field advances the position it is
  // given.
  qint64 zero = 0;
  EXPECT_EQ(field(S(uR"(NAME=\"NOME\"[ \t]+VALUE=\"\c[a-z0-9 \t]+\c\"[ \t]*)"), zero), S(u"ROSSI MARIO"));
  zero = 0;
  EXPECT_EQ(field(S(uR"(NAME=\"ANNO\"[ \t]+VALUE=\"\c[0-9]+\c\")"), zero), S(u"24"));
  zero = 0;
  EXPECT_EQ(field(S(uR"(NAME=\"MESE\"[ \t]+VALUE=\"\c[0-9]+\c\")"), zero), S(u"3"));
  zero = 0;
  EXPECT_EQ(field(S(uR"(NAME=\"MDAY\"[ \t]+VALUE=\"\c[0-9]+\c\")"), zero), S(u"31"));

  qint64 pos = 0;
  // %1 is the day number; the weekday group gives alternatives 0 to 6, so VEN is 5 and SAB is 6.
  const QString error = S(
      uR"(<TR[ \t]+BGCOLOR=\"?#\c[0-9a-f]+\c\"?>[^<]*<[^>]+><TT><[^>]+>(DOM|LUN|MAR|MER|GIO|VEN|SAB)[ \t]+%1</FONT></TT>)");
  EXPECT_EQ(field(error.arg(1), pos), S(u"FFAAAA"));
  EXPECT_EQ(m.GetAlt(1), 5);
  EXPECT_EQ(field(S(uR"(NAME=\"FEST_%1\"[ \t]+VALUE=\"?\c[a-z]*\c\"?)").arg(1), pos), S(u""));

  // Marks 1-2 hold the hours and 3-4 the minutes. "0805" has no colon, so the first run takes all
  // four digits and the minutes are empty.
  const QString timbr = S(uR"(NAME=\"TIMBR_%1_%2\"[ \t]+VALUE=\"\c[0-9]*\c:?\c[0-9]*\c\")");
  const char16_t* hours[] = {u"8", u"0805", u"", u"8", u"13", u"17"};
  const char16_t* minutes[] = {u"05", u"", u"", u"", u"30", u"00"};
  for (int col = 1; col <= 6; ++col) {
    ASSERT_NE(field(timbr.arg(1).arg(col), pos), kNotFound) << col;
    EXPECT_EQ(m.GetFileText(file, 1, 2), S(hours[col - 1])) << col;
    EXPECT_EQ(m.GetFileText(file, 3, 4), S(minutes[col - 1])) << col;
  }
  // Passing TIMBRMAGN puts pos after it, so the next loop reads the three unnamed VALUE cells.
  ASSERT_NE(field(S(uR"(NAME=\"TIMBRMAGN_%1_6\"[ \t]+VALUE=\"[0-9:]*\")").arg(1), pos), kNotFound);
  const QString next = S(uR"((VALUE=\"\c[0-9]*\c:?\c[0-9]*\c\"|TIMBR_%1_7))");
  // Alternative 0 must win each time; alternative 1, TIMBR_1_7, would mean the row's cells had run
  // out.
  for (const char16_t* expected : {u"0", u"1", u""}) {
    ASSERT_NE(field(next.arg(1), pos), kNotFound);
    EXPECT_EQ(m.GetAlt(1), 0);
    EXPECT_EQ(m.GetFileText(file, 1, 2), S(expected));
  }
  // Alternatives 0 to 5 in order. Day 1's `<input type="radio" checked >` is alternative 3, day
  // 2's `<INPUT TYPE=radio>` is 4, and 5 means no radio input came before the checkbox.
  const QString radio = S(
      uR"((<input[ \t]+checked=\"?checked\"?[ \t]+type=\"?radio\"?[ \t]*>|<input[ \t]+checked[ \t]+type=\"?radio\"?[ \t]*>|<input[ \t]+type=\"?radio\"?[ \t]+checked=\"?checked\"?[ \t]*>|<input[ \t]+type=\"?radio\"?[ \t]+checked[ \t]*>|<input[ \t]+type=\"?radio\"?[ \t]*>|TIMBR_%1_7))");
  // The longest form comes first, because the first alternative that matches is kept: a bare NAME
  // first would always win. Day 1 has CHECKED (alternative 1); day 2 has neither form (alternative
  // 2).
  const QString pranzo =
      S(uR"((NAME=\"TIMBR_%1_7\"[ \t]+CHECKED=\"CHECKED\"|NAME=\"TIMBR_%1_7\"[ \t]+CHECKED|NAME=\"TIMBR_%1_7\"))");
  ASSERT_NE(field(radio.arg(1), pos), kNotFound);
  EXPECT_EQ(m.GetAlt(1), 3);
  ASSERT_NE(field(pranzo.arg(1), pos), kNotFound);
  EXPECT_EQ(m.GetAlt(1), 1);

  // Day 2's BGCOLOR has no quotes, which the optional \"? allows; no-case lets [0-9a-f] take the
  // lower-case ffffff.
  EXPECT_EQ(field(error.arg(2), pos), S(u"ffffff"));
  EXPECT_EQ(m.GetAlt(1), 6);
  EXPECT_EQ(field(S(uR"(NAME=\"FEST_%1\"[ \t]+VALUE=\"?\c[a-z]*\c\"?)").arg(2), pos), S(u"ON"));
  ASSERT_NE(field(radio.arg(2), pos), kNotFound);
  EXPECT_EQ(m.GetAlt(1), 4);
  ASSERT_NE(field(pranzo.arg(2), pos), kNotFound);
  EXPECT_EQ(m.GetAlt(1), 2);
  EXPECT_EQ(field(error.arg(3), pos), kNotFound) << "no row for day 3";
}

}  // namespace
