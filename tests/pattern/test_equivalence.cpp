#include <gtest/gtest.h>

#include "pattern/match.h"
#include "platform/exceptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Random patterns over a small alphabet, so that they often match random texts.
class PatternMaker {
 public:
  explicit PatternMaker(std::mt19937& rng) : m_rng(rng) {}

  std::string Sequence(int depth) {
    std::string out;
    const int n = Pick(0, 4);
    for (int i = 0; i < n; ++i) {
      if (Chance(15)) out += "\\c";
      out += Element(depth);
      if (Chance(30)) out += "*+?"[Pick(0, 2)];
      if (Chance(10)) out += "\\c";
    }
    return out;
  }

 private:
  std::string Element(int depth) {
    static const char* const kAtoms[] = {"a",  "b",        "A",    "<",     "\\n",   "\\r", ".",
                                         "^",  "$",        "[ab]", "[^a]",  "[a-c]", "[$]", "[^$]",
                                         "[]", "[\\r\\n]", "[^<]", "\\065", "a",     "b"};
    if (depth > 0 && Chance(20)) {
      std::string g = "(";
      const int alts = Pick(1, 3);
      for (int i = 0; i < alts; ++i) {
        if (i) g += '|';
        g += Sequence(depth - 1);
      }
      return g + ")";
    }
    return kAtoms[Pick(0, std::size(kAtoms) - 1)];
  }

  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
  bool Chance(int percent) { return Pick(0, 99) < percent; }

  std::mt19937& m_rng;
};

struct Outcome {
  bool found;
  qint64 end;
  std::vector<qint64> marks;
  std::vector<int> alts;
  bool operator==(const Outcome&) const = default;
};

Outcome Take(const CMatch& m, bool found, qint64 end) {
  Outcome o{found, found ? end : -1, {}, {}};
  if (found) {
    for (int i = 1; i <= 6; ++i) o.marks.push_back(m.GetMarkPos(i));
    for (int i = 1; i <= 3; ++i) o.alts.push_back(m.GetAlt(i));
  }
  return o;
}

// The start filter only skips positions where no attempt can succeed: with it
// and without it, every search (text and file) gives the same match, marks and
// alternatives; and an unanchored search gives the same on a text and on a file
// of the same characters.
TEST(start_filter, agrees_with_the_plain_search_on_random_patterns) {
  std::mt19937 rng(20240316);
  PatternMaker maker(rng);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("subject"));
  const std::string alphabet = "abcAB<\r\n";
  int matched = 0;

  for (int iteration = 0; iteration < 3000; ++iteration) {
    const std::string pattern = maker.Sequence(2);
    std::string subject(std::uniform_int_distribution<int>(0, 40)(rng), ' ');
    for (char& ch : subject) ch = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(rng)];
    const int noCase = iteration & 1;
    const qsizetype start = std::uniform_int_distribution<int>(0, 3)(rng);
    SCOPED_TRACE("pattern " + pattern + " subject " + subject + " start " + std::to_string(start));

    CMatch fast;
    CMatch plain;
    try {
      fast.Compile(QString::fromLatin1(pattern), noCase);
      plain.Compile(QString::fromLatin1(pattern), noCase);
    } catch (const platform::InvalidArgumentException&) {
      continue;
    }
    if (fast.GetList().IsEmpty()) continue;
    plain.SetSkipping(false);

    const QString text = QString::fromLatin1(subject);
    qsizetype endFast = 0;
    qsizetype endPlain = 0;
    const Outcome textFast = Take(fast, fast.Find(text, start, &endFast), endFast);
    const Outcome textPlain = Take(plain, plain.Find(text, start, &endPlain), endPlain);
    ASSERT_EQ(textFast, textPlain);
    matched += textFast.found;

    {
      // A new file each time: ext4 flushes a file that is truncated and rewritten.
      QFile::remove(path);
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(subject.data(), static_cast<qint64>(subject.size()));
    }
    CByteFile file;
    ASSERT_TRUE(file.Open(path));
    file.SetWindowSize(2 + iteration % 9);
    qint64 fileFastEnd = 0;
    qint64 filePlainEnd = 0;
    const Outcome fileFast = Take(fast, fast.FindInFile(file, start, &fileFastEnd), fileFastEnd);
    const Outcome filePlain = Take(plain, plain.FindInFile(file, start, &filePlainEnd), filePlainEnd);
    ASSERT_EQ(fileFast, filePlain);
    const bool anchored = fast.GetList()[0].m_nType == EXP_CHAR && fast.GetList()[0].m_bBol;
    if (!anchored) {
      ASSERT_EQ(fileFast, textFast);
    }
  }
  EXPECT_GT(matched, 300) << "the generator should give many matches, or the test proves little";
}

// Patterns shaped like the page's: led by a class, a '<', a group or a literal
// run, with literal runs further in after elements of varying length (what the
// quicker searches look for), in both cases and with characters above 255 and
// the code page's own case pairs.
class ShapedPatternMaker {
 public:
  explicit ShapedPatternMaker(std::mt19937& rng) : m_rng(rng) {}

  std::string Pattern() {
    static const char* const kLeads[] = {"[a-c]",     "[^<]",    "[<b]", "[ab]+",   "<",     "<a",   "aB<",
                                         "(ab|<a|c)", "(<b|b<)", ".",    "a",       "ab",    "\\c<", "[\\255\\159]",
                                         "\\300",     "[^a]*b",  "(a|)", "[ \\t]+", "\\255a"};
    static const char* const kPieces[] = {"a",     "b",     "<",   "ab<", "<a>", "b<b",    "[ab]",     "[^<]*",
                                          "[ab]+", "a*",    "b?",  ".",   "\\c", "(a|<b)", "(ab|b<|)", "[ \\t]+",
                                          "\\300", "\\255", "\\r", "$",   "[$]", "c",      "A<B",      "<>"};
    std::string out = kLeads[Pick(0, std::size(kLeads) - 1)];
    for (int n = Pick(0, 6); n > 0; --n) out += kPieces[Pick(0, std::size(kPieces) - 1)];
    return out;
  }

  // Text: fragments of the pieces and single characters, some above 255.
  std::u16string Subject() {
    static const char16_t* const kFragments[] = {u"ab",     u"<a",     u"aB<",    u"a\tb", u"\r\n", u"<b",
                                                 u"\u00ff", u"\u009f", u"\u012c", u"b<b",  u"<a>",  u"A<B",
                                                 u"c",      u" ",      u"ab<",    u"<>",   u"\n",   u"x"};
    std::u16string out;
    const int length = Pick(0, 120);
    while (static_cast<int>(out.size()) < length) out += kFragments[Pick(0, std::size(kFragments) - 1)];
    return out;
  }

  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

 private:
  std::mt19937& m_rng;
};

// Every way of searching gives the same result: every position attempted (the
// matcher's rules as they are written), the portable scanner, and the quickest
// one this build has; in a text and in a file of the same bytes, whatever the
// file's window.
TEST(start_filter, all_searches_agree_on_shaped_patterns) {
  std::mt19937 rng(20250107);
  ShapedPatternMaker maker(rng);
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("subject"));
  int cases = 0;
  int matched = 0;

  for (int iteration = 0; iteration < 12000; ++iteration) {
    const std::string pattern = maker.Pattern();
    const std::u16string subject = maker.Subject();
    const int noCase = iteration & 1;
    const qsizetype start = maker.Pick(0, 2) == 0 ? maker.Pick(0, 20) : 0;
    SCOPED_TRACE("pattern " + pattern + " start " + std::to_string(start) + " no-case " + std::to_string(noCase) +
                 " subject " + QString::fromStdU16String(subject).toStdString());

    std::shared_ptr<const pattern::CompiledPattern> compiled;
    try {
      compiled = pattern::Compile(QString::fromLatin1(pattern), noCase);
    } catch (const platform::InvalidArgumentException&) {
      continue;
    }
    if (compiled->GetList().IsEmpty()) continue;
    CMatch reference(compiled);
    reference.SetSkipping(false);
    CMatch portable(compiled);
    portable.SetScanner(pattern::scan::Portable());
    CMatch fastest(compiled);

    const QString text = QString::fromStdU16String(subject);
    auto inText = [&](CMatch& m) {
      qsizetype end = 0;
      const bool found = m.Find(text, start, &end);
      return Take(m, found, end);
    };
    const Outcome textReference = inText(reference);
    ASSERT_EQ(inText(portable), textReference);
    ASSERT_EQ(inText(fastest), textReference);
    matched += textReference.found;
    ++cases;

    // The file holds the text's characters cut to bytes.
    QByteArray bytes;
    for (char16_t c : subject) bytes.append(static_cast<char>(c & 0xFF));
    {
      QFile::remove(path);
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(bytes);
    }
    CByteFile file;
    ASSERT_TRUE(file.Open(path));
    if (iteration % 3 != 0) file.SetWindowSize(2 + iteration % 40);
    auto inFile = [&](CMatch& m) {
      qint64 end = 0;
      const bool found = m.FindInFile(file, start, &end);
      return Take(m, found, end);
    };
    const Outcome fileReference = inFile(reference);
    ASSERT_EQ(inFile(portable), fileReference);
    ASSERT_EQ(inFile(fastest), fileReference);
    matched += fileReference.found;
    ++cases;
  }
  RecordProperty("cases", cases);
  std::printf("%d searches compared, %d found\n", cases, matched);
  EXPECT_GT(matched, cases / 5) << "the generator should give many matches, or the test proves little";
}

// One compiled pattern searched by several threads at once, each with a CMatch
// of its own, finds what it finds alone.
TEST(compiled_pattern, serves_several_threads_at_once) {
  const auto compiled = pattern::Compile(uR"(<TR[ \t]+BGCOLOR=\"?#\c[0-9a-f]+\c\"?>[^<]*<(DOM|LUN) \c[0-9]+\c<)", 1);
  std::vector<QString> texts;
  for (int n = 0; n < 8; ++n) {
    texts.push_back(QString(n * 97, u'x') +
                    QStringLiteral("<tr bgcolor=\"#%1\">cell<DOM %2<").arg(n * 4111, 0, 16).arg(n));
  }
  struct Seen {
    qsizetype end = -1;
    QString colour;
    QString day;
    int alt = -1;
    bool operator==(const Seen&) const = default;
  };
  auto search = [&](CMatch& m, const QString& text) {
    Seen seen;
    if (m.Find(text, 0, &seen.end)) {
      seen.colour = m.GetText(1, text, 2);
      seen.day = m.GetText(3, text, 4);
      seen.alt = m.GetAlt(1);
    }
    return seen;
  };
  std::vector<Seen> alone;
  for (const QString& text : texts) {
    CMatch m(compiled);
    alone.push_back(search(m, text));
    ASSERT_EQ(alone.back().alt, 0);
  }

  std::vector<std::vector<Seen>> together(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < together.size(); ++t) {
    threads.emplace_back([&, t] {
      CMatch m(compiled);
      for (int round = 0; round < 500; ++round) {
        for (const QString& text : texts) together[t].push_back(search(m, text));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const std::vector<Seen>& seen : together) {
    ASSERT_EQ(seen.size(), 500 * texts.size());
    for (std::size_t i = 0; i < seen.size(); ++i) ASSERT_EQ(seen[i], alone[i % texts.size()]) << i;
  }
}

// A CMatch that turns from one shared pattern to another answers for the one
// it searched with last.
TEST(compiled_pattern, results_follow_the_pattern_in_use) {
  const auto digits = pattern::Compile(uR"(\c[0-9]+\c)", 0);
  const auto word = pattern::Compile(uR"(x(\c[a-z]+\c|y))", 0);
  CMatch m(word);
  ASSERT_TRUE(m.Find(u"xab 12", 0));
  EXPECT_EQ(m.GetText(1, u"xab 12", 2), QStringLiteral("ab"));
  m.Use(digits);
  EXPECT_EQ(m.GetMarkPos(1), -1) << "no result before a search with the new pattern";
  EXPECT_EQ(m.GetAlt(1), -1);
  ASSERT_TRUE(m.Find(u"xab 12", 0));
  EXPECT_EQ(m.GetText(1, u"xab 12", 2), QStringLiteral("12"));
  EXPECT_EQ(m.GetAlt(1), -1) << "the digits have no group";
  m.Use(word);
  ASSERT_FALSE(m.Find(u"12", 0));
  EXPECT_EQ(m.GetMarkPos(1), -1);
}

}  // namespace
