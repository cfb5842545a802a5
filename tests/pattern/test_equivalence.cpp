#include <gtest/gtest.h>

#include "pattern/match.h"
#include "platform/exceptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <random>
#include <string>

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

}  // namespace
