// The scanners that find candidate places, against a plain loop that says what
// each scan must answer: every scanner this build has, at every start and end
// around the vector widths, so the vector loops and their tails are both met.

#include <gtest/gtest.h>

#include "pattern/scan.h"

#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using pattern::scan::ByteSet;
using pattern::scan::Probe;
using pattern::scan::Probes;
using pattern::scan::Scanner;

template <class Char>
qint64 ExpectedProbes(const Char* d, qint64 from, qint64 to, const Probes& probes, bool stopAtNul) {
  for (qint64 j = from; j < to; ++j) {
    if (stopAtNul && d[j] == 0) return j;
    if (j + probes.span > to) continue;
    bool all = true;
    for (int k = 0; k < probes.count; ++k) all = all && probes.at[k].Passes(d[j + probes.at[k].offset]);
    if (all) return j;
  }
  return to;
}

template <class Char>
qint64 ExpectedSet(const Char* d, qint64 from, qint64 to, const ByteSet& set, bool stopAtNul) {
  for (qint64 j = from; j < to; ++j) {
    if ((stopAtNul && d[j] == 0) || set.Has(d[j])) return j;
  }
  return to;
}

std::vector<const Scanner*> Scanners() {
  std::vector<const Scanner*> all{&pattern::scan::Portable()};
  if (&pattern::scan::Fastest() != all.front()) all.push_back(&pattern::scan::Fastest());
  return all;
}

// Subjects mostly of one filler, with the characters the probes and sets look
// for scattered thinly, so that hits fall anywhere in a vector and near its end.
class Subjects {
 public:
  explicit Subjects(unsigned seed) : m_rng(seed) {}

  std::vector<char16_t> Wide(std::size_t size, const std::u16string& rare) {
    std::vector<char16_t> d(size, u'x');
    for (char16_t& c : d) {
      if (Pick(0, 9) == 0) c = rare[static_cast<std::size_t>(Pick(0, static_cast<int>(rare.size()) - 1))];
    }
    return d;
  }

  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }

 private:
  std::mt19937 m_rng;
};

Probes MakeProbes(Subjects& r) {
  // Probes for a letter in both cases, a plain character, one above 255, and a
  // mask that lets a few neighbours through.
  static const Probe kKinds[] = {{0, 0x20, u't'}, {0, 0, u'<'}, {0, 0, u'\u20ac'}, {0, 0x03, u'3'}};
  Probes p;
  p.count = r.Pick(1, pattern::scan::kMaxProbes);
  for (int k = 0; k < p.count; ++k) {
    Probe probe = kKinds[r.Pick(0, 3)];
    probe.offset = r.Pick(0, 40);
    p.at[static_cast<std::size_t>(k)] = probe;
    p.span = std::max(p.span, probe.offset + 1);
  }
  return p;
}

TEST(scan, probes_find_what_a_plain_loop_finds) {
  Subjects r(31);
  int cases = 0;
  for (int round = 0; round < 400; ++round) {
    const Probes probes = MakeProbes(r);
    const std::vector<char16_t> wide = r.Wide(static_cast<std::size_t>(r.Pick(0, 300)), u"tT<\u20ac301\0"s);
    std::vector<std::uint8_t> bytes(wide.begin(), wide.end());  // the euro sign becomes 0xAC
    for (int n = 0; n < 12; ++n) {
      const auto size = static_cast<qint64>(wide.size());
      const qint64 from = size ? r.Pick(0, static_cast<int>(size)) : 0;
      const qint64 to = from + r.Pick(0, static_cast<int>(size - from));
      for (const Scanner* s : Scanners()) {
        SCOPED_TRACE(std::string(s->name) + " from " + std::to_string(from) + " to " + std::to_string(to));
        for (bool nul : {false, true}) {
          ASSERT_EQ(s->probes16(wide.data(), from, to, probes, nul),
                    ExpectedProbes(wide.data(), from, to, probes, nul));
        }
        ASSERT_EQ(s->probes8(bytes.data(), from, to, probes), ExpectedProbes(bytes.data(), from, to, probes, false));
        ++cases;
      }
    }
  }
  RecordProperty("cases", cases);
}

TEST(scan, sets_find_what_a_plain_loop_finds) {
  Subjects r(47);
  for (int round = 0; round < 400; ++round) {
    ByteSet set;
    // A few members anywhere in 0-255, both halves of the byte range included.
    for (int n = r.Pick(0, 6); n > 0; --n) set.Add(static_cast<unsigned>(r.Pick(0, 255)));
    set.aboveByte = r.Pick(0, 1) == 1;
    const std::vector<char16_t> wide =
        r.Wide(static_cast<std::size_t>(r.Pick(0, 300)), u"\u00ff\u0080\u0100\u20ac<aZ\u017f\0"s);
    std::vector<std::uint8_t> bytes(wide.begin(), wide.end());
    for (int n = 0; n < 12; ++n) {
      const auto size = static_cast<qint64>(wide.size());
      const qint64 from = size ? r.Pick(0, static_cast<int>(size)) : 0;
      const qint64 to = from + r.Pick(0, static_cast<int>(size - from));
      for (const Scanner* s : Scanners()) {
        SCOPED_TRACE(std::string(s->name) + " from " + std::to_string(from) + " to " + std::to_string(to));
        for (bool nul : {false, true}) {
          ASSERT_EQ(s->set16(wide.data(), from, to, set, nul), ExpectedSet(wide.data(), from, to, set, nul));
        }
        ASSERT_EQ(s->set8(bytes.data(), from, to, set), ExpectedSet(bytes.data(), from, to, set, false));
      }
    }
  }
}

TEST(scan, a_probe_lets_through_the_values_that_differ_in_its_mask) {
  const Probe letter{0, 0x20, u't'};
  EXPECT_TRUE(letter.Passes(u't'));
  EXPECT_TRUE(letter.Passes(u'T'));
  EXPECT_FALSE(letter.Passes(u'u'));
  EXPECT_FALSE(letter.Passes(u't' + 0x100));
  const Probe exact{0, 0, u'<'};
  EXPECT_TRUE(exact.Passes(u'<'));
  EXPECT_FALSE(exact.Passes(u'>'));
}

}  // namespace
