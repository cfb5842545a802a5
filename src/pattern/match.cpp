#include "pattern/match.h"

#include "platform/codepage.h"
#include "platform/exceptions.h"

#include <algorithm>
#include <bit>
#include <type_traits>
#include <utility>

namespace pattern::detail {

namespace {

using scan::ByteSet;
using scan::Probe;
using scan::Probes;
using scan::Scanner;

// A wide text; it ends at its size or at its first NUL.
struct TextSubject {
  const char16_t* data;
  qint64 size;
  int At(qint64 p) const {
    if (p < 0 || p >= size) return -1;
    const char16_t c = data[p];
    return c ? c : -1;
  }
};

// A file, read through a copy of its window's bounds that the matcher can keep
// in registers. Anything that may move the window (a scan) is followed by Take.
struct FileSubject {
  explicit FileSubject(CByteFile& f) : file(f) { Take(); }
  int At(qint64 p) {
    if (p >= lo && p < hi) return held[p - lo];
    const int c = file.ByteAt(p);
    Take();
    return c;
  }
  void Take() {
    qint64 count = 0;
    held = file.Held(lo, count);
    hi = lo + count;
  }
  CByteFile& file;
  const std::uint8_t* held = nullptr;
  qint64 lo = 0;
  qint64 hi = 0;
};

// What one character of a match can be, while it is being worked out.
struct CharSet {
  std::array<std::uint64_t, 4> low{};
  std::vector<char16_t> high;
  bool usable = true;   // false: any character, or too many to say
  bool mayEnd = false;  // a $ can match here at the end of the subject, taking nothing

  void AddLow(unsigned c) { low[c >> 6] |= std::uint64_t{1} << (c & 63); }
  void AddHigh(char16_t c) {
    if (std::find(high.begin(), high.end(), c) == high.end()) high.push_back(c);
  }
  void Merge(const CharSet& other) {
    for (int w = 0; w < 4; ++w) low[w] |= other.low[w];
    for (char16_t c : other.high) AddHigh(c);
    usable = usable && other.usable;
    mayEnd = mayEnd || other.mayEnd;
  }
  template <class F>
  void ForEachLow(F f) const {
    for (unsigned w = 0; w < 4; ++w) {
      for (std::uint64_t bits = low[w]; bits; bits &= bits - 1)
        f(static_cast<char16_t>(w * 64 + std::countr_zero(bits)));
    }
  }
};

// For each folded character, the set of characters that fold onto it.
const std::array<std::array<std::uint64_t, 4>, 256>& Unfold() {
  static const auto table = [] {
    std::array<std::array<std::uint64_t, 4>, 256> t{};
    for (unsigned c = 0; c < 256; ++c) t[pattern::kFoldTable[c]][c >> 6] |= std::uint64_t{1} << (c & 63);
    return t;
  }();
  return table;
}

// How often a character turns up in a page, roughly: letters in lower case
// most, the characters of markup next, then capitals, digits and line breaks,
// the rest seldom.
constexpr int WeightOf(unsigned c) {
  if (c >= u'a' && c <= u'z') return 16;
  if (c == u'<' || c == u'>' || c == u'"' || c == u'=' || c == u' ' || c == u'/') return 12;
  if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == 9 || c == 10 || c == 13) return 6;
  return 1;
}

constexpr auto kWeight = [] {
  std::array<std::uint8_t, 128> t{};
  for (unsigned c = 0; c < t.size(); ++c) t[c] = static_cast<std::uint8_t>(WeightOf(c));
  return t;
}();

int Weight(unsigned c) { return c < kWeight.size() ? kWeight[c] : 1; }

// A probe looks at no more than 16 characters for one position, or it finds
// too much to be worth its test.
constexpr int kMaxProbeBits = 4;

// Set bits, for the few words here (without a popcount instruction the
// compiler calls a library routine).
int BitCount(std::uint64_t bits) {
  int n = 0;
  for (; bits; bits &= bits - 1) ++n;
  return n;
}

// The probe for a position that holds one of the set's characters (only those
// below 256 for bytes), with the weight of what it lets through. False when the
// characters are too spread for one test, or (empty) when there are none.
bool MakeProbe(const CharSet& set, bool bytes, int offset, Probe& probe, int& weight, bool& empty) {
  bool have = false;
  char16_t first = 0;
  char16_t spread = 0;
  auto add = [&](char16_t c) {
    if (!have) {
      first = c;
      have = true;
    }
    spread = static_cast<char16_t>(spread | (c ^ first));
  };
  set.ForEachLow(add);
  if (!bytes) {
    for (char16_t c : set.high) add(c);
  }
  empty = !have;
  if (!have || BitCount(spread) > kMaxProbeBits) return false;
  probe.offset = offset;
  probe.orMask = spread;
  probe.value = static_cast<char16_t>(first | spread);
  weight = 0;
  // Every character the test lets through: the value with any of the mask's
  // bits cleared.
  for (unsigned sub = spread;; sub = (sub - 1) & spread) {
    weight += Weight(probe.value & ~sub);
    if (sub == 0) break;
  }
  return true;
}

// Up to kMaxProbes of the positions, those that let the least through, the
// rarest first, and the share of places they let through, roughly. False when
// no position makes a probe; never is then set when a position can hold no
// character at all, so that nothing can match.
bool ChooseProbes(const std::vector<CharSet>& positions, bool bytes, Probes& out, bool& never, double& rate) {
  struct Choice {
    Probe probe;
    int weight;
  };
  std::array<Choice, 64> choices{};
  std::size_t count = 0;
  never = false;
  for (std::size_t k = 0; k < positions.size() && k < choices.size(); ++k) {
    Choice c{};
    bool empty = false;
    if (MakeProbe(positions[k], bytes, static_cast<int>(k), c.probe, c.weight, empty)) choices[count++] = c;
    if (empty) {
      never = true;
      return false;
    }
  }
  if (count == 0) return false;
  std::stable_sort(choices.begin(), choices.begin() + static_cast<std::ptrdiff_t>(count),
                   [](const Choice& a, const Choice& b) { return a.weight < b.weight; });
  out = {};
  rate = 1.0;
  for (std::size_t k = 0; k < count && out.count < scan::kMaxProbes; ++k) {
    out.at[static_cast<std::size_t>(out.count++)] = choices[k].probe;
    out.span = std::max(out.span, choices[k].probe.offset + 1);
    rate *= choices[k].weight / 1024.0;
  }
  return true;
}

bool PlainOnce(const CObjExp& e) {
  return e.m_nType == EXP_CHAR && e.m_nRepeat == REP_ONCE && !e.m_bAny && !e.m_bNot && !e.m_bEol && !e.m_bBol;
}

// The fewest characters an element takes when it matches.
qint64 MinLength(const CObjExp& e);

qint64 MinLength(const CExpList& list) {
  qint64 n = 0;
  for (const CObjExp& e : list) n += MinLength(e);
  return n;
}

qint64 MinLength(const CObjExp& e) {
  if (e.m_nType == EXP_GROUP) {
    qint64 least = -1;
    for (const CExpList& alt : e.m_alts) {
      const qint64 n = MinLength(alt);
      least = least < 0 ? n : std::min(least, n);
    }
    return std::max<qint64>(least, 0);
  }
  if (e.m_nType != EXP_CHAR || e.m_bBol) return 0;
  if (e.m_nRepeat == REP_STAR || e.m_nRepeat == REP_OPTION) return 0;
  if (e.m_bEol) return e.m_bNot ? 1 : 0;  // $ takes nothing at the end of the subject
  return 1;
}

}  // namespace

bool StartFilter::InFirst(char32_t c) const {
  if (c < 256) return first.Has(c);
  return std::find(firstHigh.begin(), firstHigh.end(), c) != firstHigh.end();
}

bool StartFilter::InSecond(char32_t c) const {
  if (c < 256) return second.Has(c);
  return std::find(secondHigh.begin(), secondHigh.end(), c) != secondHigh.end();
}

struct Engine {
  // ---- Matching ------------------------------------------------------------

  // The state of one attempt: where results go and which runs still hold.
  struct Attempt {
    Slot* slots;
    std::uint64_t number;
    std::uint64_t searchStart;
  };

  // One character test at p; on success next is the position after what it took.
  template <class S>
  static bool Test(const CObjExp& e, S& s, qint64 p, qint64& next) {
    if (e.m_bBol) {
      next = p;
      if (p == 0) return true;
      const int before = s.At(p - 1);
      return before == 10 || before == 13;
    }
    const int c = s.At(p);
    if (e.m_bEol) {
      if (e.m_bNot) {
        if (c < 0 || c == 10 || c == 13) return false;
        next = p + 1;
        return true;
      }
      if (c < 0) {
        next = p;
        return true;
      }
      if (c == 10) {
        next = p + 1;
        return true;
      }
      if (c == 13) {
        next = s.At(p + 1) == 10 ? p + 2 : p + 1;
        return true;
      }
      return false;
    }
    if (c < 0) return false;  // the end is never consumed, negated classes included
    bool ok = e.m_bAny || e.IsMember(static_cast<char32_t>(c));
    if (e.m_bNot && !e.m_bAny) ok = !ok;
    if (ok) next = p + 1;
    return ok;
  }

  // The operations of the program (Op::kind).
  enum : std::uint8_t {
    kGeneral = 0,      // ^, $, ., an optional element, an empty class: the element's own test
    kLiteral = 1,      // one of two characters (a literal, in either case)
    kClassOnce = 2,    // one character of a class
    kClassRepeat = 3,  // a class repeated with + or *
    kGroup = 4,
  };

  // Whether a class accepts the character c (not the end).
  static bool Accepts(const OpSet& set, int c) {
    if (c < 256) return (set.accept[static_cast<unsigned>(c) >> 6] >> (c & 63)) & 1;
    const CObjExp& e = *set.elem;
    return (e.m_hasHigh && e.IsHighMember(static_cast<char32_t>(c))) != (e.m_bNot != 0);
  }

  static void Record(std::int32_t index, const Attempt& a, qint64 start, qint64 end, int alt = -1) {
    Slot& slot = a.slots[index];
    slot.start = start;
    slot.end = end;
    slot.alt = alt;
    slot.attempt = a.number;
  }

  // REP_PLUS and REP_STAR take all they can. ^ and $ may succeed without
  // consuming: a repetition ends at its first such success.
  //
  // The last run of the element in this search is remembered: every character
  // in [runFrom, runTo) passes the test and the one at runTo does not. A later
  // attempt that enters the run jumps to its end, so a search stays linear in
  // the subject length even for "[^<]*x" tried at every position.
  template <class TestAt>
  static bool Repeat(bool oneCharTest, bool plus, std::int32_t index, qint64 p, qint64& end, const Attempt& a,
                     TestAt test) {
    Slot& slot = a.slots[index];
    const bool runHolds = oneCharTest && slot.runAttempt > a.searchStart;
    const qint64 runFrom = runHolds ? slot.runFrom : -1;
    const qint64 runTo = runHolds ? slot.runTo : -1;
    qint64 q = p;
    bool jumped = false;
    for (;;) {
      if (q >= runFrom && q < runTo) {
        q = runTo;
        jumped = true;
        break;
      }
      qint64 next = q;
      if (!test(q, next)) break;
      if (next == q) {
        // A success that takes nothing ends the repetition; it still counts
        // as one for +.
        jumped = true;
        break;
      }
      q = next;
    }
    const bool any = q > p || jumped;
    if (oneCharTest && any) {
      slot.runFrom = jumped && runHolds ? std::min(p, runFrom) : p;
      slot.runTo = q;
      slot.runAttempt = a.number;
    }
    if (!any && plus) return false;
    end = q;
    return true;
  }

  // An element with a test of its own (kGeneral).
  template <class S>
  static bool MatchGeneral(const Op& op, S& s, qint64 p, qint64& end, const Attempt& a) {
    const CObjExp& e = *op.elem;
    if (e.m_nType != EXP_CHAR) return false;  // an empty class never matches
    qint64 next = p;
    switch (e.m_nRepeat) {
      case REP_ONCE:
        if (!Test(e, s, p, next)) return false;  // a failed element holds no result
        end = next;
        break;
      case REP_OPTION: end = Test(e, s, p, next) ? next : p; break;
      default:
        // A negated $ ("[^$]") takes exactly one character or fails, like a
        // class, so its runs can be remembered too; ^ and $ may take nothing.
        if (!Repeat(!e.m_bBol && (!e.m_bEol || e.m_bNot), e.m_nRepeat == REP_PLUS, op.slot, p, end, a,
                    [&](qint64 q, qint64& n) { return Test(e, s, q, n); })) {
          return false;
        }
        break;
    }
    if (op.observed) Record(op.slot, a, p, end);
    return true;
  }

  template <class S>
  static bool MatchSeq(const Program& prog, OpRange range, S& s, qint64 p, qint64& end, const Attempt& a) {
    qint64 q = p;
    for (std::int32_t i = range.begin; i < range.end; ++i) {
      const Op& op = prog.ops[static_cast<std::size_t>(i)];
      switch (op.kind) {
        case kLiteral: {
          const int c = s.At(q);  // the end (-1) is no character
          if (c != op.literal[0] && c != op.literal[1]) return false;
          if (op.observed) Record(op.slot, a, q, q + 1);
          ++q;
          break;
        }
        case kClassOnce: {
          const int c = s.At(q);
          if (c < 0 || !Accepts(prog.sets[static_cast<std::size_t>(op.first)], c)) return false;
          if (op.observed) Record(op.slot, a, q, q + 1);
          ++q;
          break;
        }
        case kClassRepeat: {
          const OpSet& set = prog.sets[static_cast<std::size_t>(op.first)];
          qint64 next = q;
          const bool ok = Repeat(true, op.plus, op.slot, q, next, a, [&](qint64 at, qint64& n) {
            const int c = s.At(at);
            if (c < 0 || !Accepts(set, c)) return false;
            n = at + 1;
            return true;
          });
          if (!ok) return false;
          if (op.observed) Record(op.slot, a, q, next);
          q = next;
          break;
        }
        case kGroup: {
          bool matched = false;
          for (std::int32_t k = 0; k < op.count && !matched; ++k) {
            qint64 altEnd = q;
            if (MatchSeq(prog, prog.alts[static_cast<std::size_t>(op.first + k)], s, q, altEnd, a)) {
              Record(op.slot, a, q, altEnd, k);
              q = altEnd;
              matched = true;
            }
          }
          if (!matched) return false;
          break;
        }
        default: {
          qint64 next = q;
          if (!MatchGeneral(op, s, q, next, a)) return false;
          q = next;
          break;
        }
      }
    }
    end = q;
    return true;
  }

  // ---- The start filter, worked out at compile time --------------------------

  // Adds what element e can start with; answers whether e can match nothing.
  static bool FirstOfElem(const CObjExp& e, CharSet& out) {
    if (e.m_nType == EXP_GROUP) {
      bool nullable = false;
      for (const CExpList& alt : e.m_alts) nullable = FirstOfSeq(alt, 0, out) || nullable;
      return nullable;
    }
    if (e.m_nType != EXP_CHAR) return false;  // never matches: adds nothing
    const bool optional = e.m_nRepeat == REP_STAR || e.m_nRepeat == REP_OPTION;
    if (e.m_bBol) return true;
    if (e.m_bEol) {
      // Away from the end, $ consumes a line break or fails.
      if (e.m_bNot) out.usable = false;
      out.mayEnd = true;
      out.AddLow(10);
      out.AddLow(13);
      return optional;
    }
    if (e.m_bAny || e.m_bNot) {
      out.usable = false;
      return optional;
    }
    for (int w = 0; w < 4; ++w) out.low[w] |= e.m_lowSet[w];
    if (e.m_bNoCase) {
      // The set holds folded members; add the characters that fold onto them.
      for (unsigned w = 0; w < 4; ++w) {
        for (std::uint64_t bits = e.m_lowSet[w]; bits; bits &= bits - 1) {
          const auto& same = Unfold()[w * 64 + std::countr_zero(bits)];
          for (unsigned x = 0; x < 4; ++x) out.low[x] |= same[x];
        }
      }
    }
    for (char16_t m : e.m_chars) {
      if (m >= 256) out.AddHigh(m);
    }
    return optional;
  }

  // Adds what the list from index from can start with; answers whether all of it
  // can match nothing.
  static bool FirstOfSeq(const CExpList& list, std::size_t from, CharSet& out) {
    for (std::size_t k = from; k < list.m_elems.size(); ++k) {
      if (!FirstOfElem(list.m_elems[k], out)) return false;
    }
    return true;
  }

  // What the second character of a match can be; false when unknown.
  static bool SecondOfSeq(const CExpList& list, CharSet& out) {
    if (list.m_elems.size() < 2 && !(list.m_elems.size() == 1 && list.m_elems[0].m_nType == EXP_GROUP)) {
      return false;
    }
    const CObjExp& head = list.m_elems.front();
    if (PlainOnce(head)) return !FirstOfSeq(list, 1, out) && out.usable;
    if (head.m_nType != EXP_GROUP || head.m_alts.empty()) return false;
    for (const CExpList& alt : head.m_alts) {
      if (alt.m_elems.size() < 2 || !PlainOnce(alt.m_elems.front())) return false;
      if (FirstOfSeq(alt, 1, out) || !out.usable) return false;
    }
    return true;
  }

  // The characters at the start of every match, one set per offset, for as long
  // as every way through the pattern takes exactly one character per element.
  struct Prefix {
    std::vector<CharSet> at;
    std::size_t elements = 0;  // the elements of the list it covers whole
    bool complete = true;      // it covers the whole list
  };

  static constexpr std::size_t kMaxPrefix = 32;

  static Prefix FixedPrefix(const CExpList& list, std::size_t limit) {
    Prefix out;
    out.at.reserve(std::min(limit, list.m_elems.size()));
    for (const CObjExp& e : list.m_elems) {
      if (out.at.size() >= limit) {
        out.complete = false;
        break;
      }
      if (PlainOnce(e)) {
        CharSet set;
        FirstOfElem(e, set);
        out.at.push_back(std::move(set));
        ++out.elements;
        continue;
      }
      if (e.m_nType == EXP_GROUP && !e.m_alts.empty()) {
        std::vector<Prefix> alts;
        std::size_t common = limit - out.at.size();
        for (const CExpList& alt : e.m_alts) {
          alts.push_back(FixedPrefix(alt, limit - out.at.size()));
          common = std::min(common, alts.back().at.size());
        }
        bool whole = true;
        for (std::size_t k = 0; k < common; ++k) {
          CharSet set;
          for (const Prefix& alt : alts) set.Merge(alt.at[k]);
          out.at.push_back(std::move(set));
        }
        for (const Prefix& alt : alts) whole = whole && alt.complete && alt.at.size() == common;
        if (!whole) {
          out.complete = false;
          break;
        }
        ++out.elements;
        continue;
      }
      out.complete = false;
      break;
    }
    return out;
  }

  static StartFilter BuildFilter(const CExpList& list) {
    StartFilter f;
    if (list.IsEmpty()) return f;
    const CObjExp& head = list.m_elems.front();
    if (head.m_nType == EXP_CHAR && head.m_bBol) return f;  // anchored: no skipping
    CharSet first;
    if (FirstOfSeq(list, 0, first) || !first.usable) return f;  // may match nothing, or start anywhere

    // Probes on the fixed start when there is one, else on the first two
    // characters' sets.
    const Prefix prefix = FixedPrefix(list, kMaxPrefix);
    std::vector<CharSet> positions = prefix.at;
    CharSet second;
    const bool hasSecond = SecondOfSeq(list, second);
    if (positions.empty()) {
      positions.push_back(first);
      if (hasSecond && !second.mayEnd) positions.push_back(second);
    }
    double startRate = 1.0;
    bool textNever = false;
    double fileRate = 1.0;
    if (ChooseProbes(positions, false, f.textProbes, textNever, startRate)) {
      f.mode = StartFilter::Mode::Probes;
      // The bytes' probes, from the values below 256; a position that has none
      // leaves no candidate in a file.
      ChooseProbes(positions, true, f.fileProbes, f.fileNever, fileRate);
    } else if (!textNever) {
      f.mode = StartFilter::Mode::Set;
      f.first.bits = first.low;
      f.firstHigh = first.high;
      f.first.aboveByte = !first.high.empty();
      if (hasSecond) {
        f.hasSecond = true;
        f.second.bits = second.low;
        f.secondHigh = second.high;
      }
      startRate = 0.5;
    }
    ChooseRequired(list, prefix, startRate, f);
    return f;
  }

  // A run of one-character elements further in, at a distance from the start
  // that varies, rarer than what the start filter looks for.
  static void ChooseRequired(const CExpList& list, const Prefix& prefix, double startRate, StartFilter& f) {
    if (prefix.complete) return;
    double best = startRate;
    qint64 before = 0;
    for (std::size_t k = 0; k < prefix.elements; ++k) before += MinLength(list.m_elems[k]);
    std::size_t k = prefix.elements;
    while (k < list.m_elems.size()) {
      if (!PlainOnce(list.m_elems[k])) {
        before += MinLength(list.m_elems[k]);
        ++k;
        continue;
      }
      std::size_t runEnd = k;
      std::vector<CharSet> positions;
      while (runEnd < list.m_elems.size() && PlainOnce(list.m_elems[runEnd]) && positions.size() < kMaxPrefix) {
        CharSet set;
        FirstOfElem(list.m_elems[runEnd], set);
        positions.push_back(std::move(set));
        ++runEnd;
      }
      Probes text;
      Probes file;
      bool never = false;
      bool fileNever = false;
      double rate = 1.0;
      double fileRate = 1.0;
      if (positions.size() >= 2 && ChooseProbes(positions, false, text, never, rate) && rate < best / 4) {
        best = rate;
        f.hasRequired = true;
        f.requiredFirst = k;
        f.requiredCount = positions.size();
        f.requiredMin = before;
        f.requiredTextProbes = text;
        ChooseProbes(positions, true, file, fileNever, fileRate);
        f.requiredFileNever = fileNever;
        f.requiredFileProbes = file;
      }
      for (; k < runEnd; ++k) before += MinLength(list.m_elems[k]);
    }
  }

  // ---- Candidates ------------------------------------------------------------

  // The first place from p where the probes pass, or -1.
  static qint64 NextProbed(const Scanner& scanner, const TextSubject& s, qint64 p, const Probes& probes) {
    const qint64 j = scanner.probes16(s.data, p, s.size, probes, true);
    if (j >= s.size || s.data[j] == 0) return -1;
    return j;
  }

  static qint64 NextProbed(const Scanner& scanner, FileSubject& s, qint64 p, const Probes& probes) {
    CByteFile& file = s.file;
    const qint64 length = file.GetLength();
    qint64 found = -1;
    while (p + probes.span <= length) {
      qint64 avail = 0;
      const std::uint8_t* w = file.Window(p, avail);
      if (!w) break;
      if (avail >= probes.span) {
        const qint64 off = scanner.probes8(w, 0, avail, probes);
        if (off < avail) {
          found = p + off;
          break;
        }
        p += avail - probes.span + 1;
        continue;
      }
      // A candidate that straddles the window's end: its probes one by one.
      bool all = true;
      for (int k = 0; k < probes.count && all; ++k) {
        const int c = file.ByteAt(p + probes.at[k].offset);
        all = c >= 0 && probes.at[k].Passes(static_cast<char32_t>(c));
      }
      if (all) {
        found = p;
        break;
      }
      ++p;
    }
    s.Take();
    return found;
  }

  static qint64 NextInSet(const Scanner& scanner, const StartFilter& f, const TextSubject& s, qint64 p) {
    while (p < s.size) {
      const qint64 i = scanner.set16(s.data, p, s.size, f.first, true);
      if (i >= s.size || s.data[i] == 0) return -1;
      if (s.data[i] >= 256 && !f.InFirst(s.data[i])) {
        p = i + 1;
        continue;
      }
      if (!f.hasSecond) return i;
      const int c2 = s.At(i + 1);
      if (c2 < 0 || f.InSecond(static_cast<char32_t>(c2))) return i;
      p = i + 1;
    }
    return -1;
  }

  static qint64 NextInSet(const Scanner& scanner, const StartFilter& f, FileSubject& s, qint64 p) {
    CByteFile& file = s.file;
    const qint64 length = file.GetLength();
    qint64 found = -1;
    while (p < length) {
      qint64 avail = 0;
      const std::uint8_t* w = file.Window(p, avail);
      if (!w) break;
      const qint64 off = scanner.set8(w, 0, avail, f.first);
      if (off >= avail) {
        p += avail;
        continue;
      }
      const qint64 i = p + off;
      const int c2 = off + 1 < avail ? w[off + 1] : file.ByteAt(i + 1);
      if (!f.hasSecond || c2 < 0 || f.second.Has(static_cast<unsigned>(c2))) {
        found = i;
        break;
      }
      p = i + 1;
    }
    s.Take();
    return found;
  }

  static qint64 NextCandidate(const Scanner& scanner, const StartFilter& f, TextSubject& s, qint64 p) {
    if (f.mode == StartFilter::Mode::Probes) return NextProbed(scanner, s, p, f.textProbes);
    return NextInSet(scanner, f, s, p);
  }

  static qint64 NextCandidate(const Scanner& scanner, const StartFilter& f, FileSubject& s, qint64 p) {
    if (f.mode == StartFilter::Mode::Probes) return f.fileNever ? -1 : NextProbed(scanner, s, p, f.fileProbes);
    return NextInSet(scanner, f, s, p);
  }

  // The first place from p where the required run stands whole, or -1.
  template <class S>
  static qint64 NextRequired(const Scanner& scanner, const CExpList& list, const StartFilter& f, S& s, qint64 p) {
    const Probes* probes = &f.requiredTextProbes;
    if constexpr (std::is_same_v<S, FileSubject>) {
      if (f.requiredFileNever) return -1;
      probes = &f.requiredFileProbes;
    }
    for (;; ++p) {
      p = NextProbed(scanner, s, p, *probes);
      if (p < 0) return -1;
      qint64 q = p;
      std::size_t k = 0;
      for (; k < f.requiredCount; ++k) {
        qint64 next = q;
        if (!Test(list.m_elems[f.requiredFirst + k], s, q, next)) break;
        q = next;
      }
      if (k == f.requiredCount) return p;
    }
  }

  // ---- The search ------------------------------------------------------------

  template <class T>
  static void Prefetch(const std::vector<T>& v) {
    const auto* bytes = reinterpret_cast<const char*>(v.data());
    const std::size_t size = v.size() * sizeof(T);
    for (std::size_t at = 0; at < size; at += 64) __builtin_prefetch(bytes + at);
  }

  template <class S>
  static bool Search(CMatch& m, S& s, qint64 start, qint64 limit, qint64& end) {
    const pattern::CompiledPattern& c = *m.m_pattern;
    const CExpList& list = c.m_list;
    const StartFilter& f = c.m_filter;
    m.m_searchStart = m.m_attempt;
    Attempt a{m.m_slots.data(), m.m_attempt, m.m_searchStart};
    // A pattern is most often cold when a search starts (a reader turns to
    // another one for each field): ask for all of its program at once, so the
    // misses overlap instead of coming one after the other.
    Prefetch(c.m_program.ops);
    Prefetch(c.m_program.sets);
    Prefetch(c.m_program.alts);
    // Each attempt has a number of its own: results of an earlier one are not
    // results of this one, so nothing needs resetting between attempts.
    auto attempt = [&](qint64 p) {
      a.number = ++m.m_attempt;
      return MatchSeq(c.m_program, c.m_program.top, s, p, end, a);
    };

    if (c.m_anchored) {
      if constexpr (std::is_same_v<S, TextSubject>) {
        return attempt(start);
      } else {
        // After a failed attempt, skip to the start of the next line. A NUL byte
        // is an ordinary byte here: it ends no line, and the search goes on past it.
        for (qint64 p = start;;) {
          if (attempt(p)) return true;
          qint64 q = p;
          int ch;
          do {
            ch = s.At(q);
            if (ch < 0) break;
            ++q;
            if (ch == 13 && s.At(q) == 10) ++q;
          } while (ch != 10 && ch != 13);
          if (ch < 0 || q >= limit - 1) return false;
          p = q;
        }
      }
    }

    const bool skip = m.m_skipping && f.mode != StartFilter::Mode::Every;
    const bool required = m.m_skipping && f.hasRequired;
    qint64 requiredAt = -1;  // where the required run was found last
    for (qint64 p = start; p < limit && s.At(p) >= 0; ++p) {
      if (skip) {
        p = NextCandidate(*m.m_scanner, f, s, p);
        if (p < 0) return false;
      }
      if (required && requiredAt < p + f.requiredMin) {
        requiredAt = NextRequired(*m.m_scanner, list, f, s, p + f.requiredMin);
        if (requiredAt < 0) return false;
      }
      if (attempt(p)) return true;
    }
    return false;
  }

  // ---- Numbering and the walk of marks and groups ----------------------------

  // Numbers the elements, the marks and the groups in the walk: per element its
  // before-mark, its after-mark, then (for a group) the group and what its
  // alternatives hold, in order.
  static void Number(CExpList& list, pattern::CompiledPattern& c) {
    for (CObjExp& e : list.m_elems) {
      e.m_nIndex = c.m_elements++;
      if (e.m_bMarkBefore) c.m_marks.push_back({e.m_nIndex, false});
      if (e.m_bMarkAfter) c.m_marks.push_back({e.m_nIndex, true});
      if (e.m_nType == EXP_GROUP) c.m_groups.push_back(e.m_nIndex);
      for (CExpList& alt : e.m_alts) Number(alt, c);
    }
  }

  // The program of a list: its operations side by side, then those of its
  // groups' alternatives.
  static OpRange Build(const CExpList& list, Program& prog) {
    const auto begin = static_cast<std::int32_t>(prog.ops.size());
    prog.ops.resize(prog.ops.size() + list.m_elems.size());
    for (std::size_t k = 0; k < list.m_elems.size(); ++k) {
      const CObjExp& e = list.m_elems[k];
      Op op;
      op.elem = &e;
      op.slot = e.m_nIndex;
      op.observed = e.m_nType == EXP_GROUP || e.m_bMarkBefore || e.m_bMarkAfter;
      op.plus = e.m_nRepeat == REP_PLUS;
      const bool isClass = e.m_nType == EXP_CHAR && !e.m_bAny && !e.m_bBol && !e.m_bEol;
      if (isClass && (e.m_nRepeat == REP_ONCE || e.m_nRepeat == REP_PLUS || e.m_nRepeat == REP_STAR)) {
        OpSet set{AcceptedBelow256(e), &e};
        int members = 0;  // counted up to 3: a literal has one or two
        for (std::uint64_t w : set.accept) {
          for (; w && members < 3; w &= w - 1) ++members;
        }
        if (e.m_nRepeat == REP_ONCE && !e.m_bNot && !e.m_hasHigh && members >= 1 && members <= 2) {
          op.kind = kLiteral;
          CharSet chars;
          chars.low = set.accept;
          std::size_t n = 0;
          chars.ForEachLow([&](char16_t c) { op.literal[n++] = c; });
          if (n == 1) op.literal[1] = op.literal[0];
        } else if (e.m_nRepeat == REP_ONCE && !e.m_bNot && members == 0 && e.m_chars.size() == 1) {
          op.kind = kLiteral;  // one character above 255
          op.literal = {e.m_chars[0], e.m_chars[0]};
        } else {
          op.kind = e.m_nRepeat == REP_ONCE ? kClassOnce : kClassRepeat;
          op.first = static_cast<std::int32_t>(prog.sets.size());
          prog.sets.push_back(set);
        }
      } else if (e.m_nType == EXP_GROUP) {
        op.kind = kGroup;
        op.count = static_cast<std::int32_t>(e.m_alts.size());
      } else {
        op.kind = kGeneral;
      }
      prog.ops[static_cast<std::size_t>(begin) + k] = op;
    }
    for (std::size_t k = 0; k < list.m_elems.size(); ++k) {
      const CObjExp& e = list.m_elems[k];
      if (e.m_nType != EXP_GROUP) continue;
      const auto first = static_cast<std::int32_t>(prog.alts.size());
      prog.alts.resize(prog.alts.size() + e.m_alts.size());
      prog.ops[static_cast<std::size_t>(begin) + k].first = first;
      for (std::size_t i = 0; i < e.m_alts.size(); ++i) {
        const OpRange range = Build(e.m_alts[i], prog);
        prog.alts[static_cast<std::size_t>(first) + i] = range;
      }
    }
    return {begin, begin + static_cast<std::int32_t>(list.m_elems.size())};
  }

  // The characters below 256 a class element accepts: those folding onto a
  // member without case, all the others when negated.
  static std::array<std::uint64_t, 4> AcceptedBelow256(const CObjExp& e) {
    std::array<std::uint64_t, 4> accept = e.m_lowSet;
    if (e.m_bNoCase) {
      for (unsigned w = 0; w < 4; ++w) {
        for (std::uint64_t bits = e.m_lowSet[w]; bits; bits &= bits - 1) {
          const auto& same = Unfold()[w * 64 + std::countr_zero(bits)];
          for (unsigned x = 0; x < 4; ++x) accept[x] |= same[x];
        }
      }
    }
    if (e.m_bNot) {
      for (std::uint64_t& word : accept) word = ~word;
    }
    return accept;
  }
};

}  // namespace pattern::detail

using pattern::detail::Engine;
using pattern::detail::FileSubject;
using pattern::detail::Slot;
using pattern::detail::TextSubject;

namespace pattern {

CompiledPattern::CompiledPattern(QStringView pattern, int noCase) {
  qsizetype consumed = 0;
  m_list.Compile(pattern, consumed, noCase);  // a malformed tail is dropped, by design
  Engine::Number(m_list, *this);
  m_program.ops.reserve(static_cast<std::size_t>(m_elements));
  m_program.top = Engine::Build(m_list, m_program);
  m_filter = Engine::BuildFilter(m_list);
  m_anchored = !m_list.IsEmpty() && m_list[0].m_nType == EXP_CHAR && m_list[0].m_bBol;
}

std::shared_ptr<const CompiledPattern> Compile(QStringView pattern, int noCase) {
  return std::make_shared<const CompiledPattern>(pattern, noCase);
}

}  // namespace pattern

bool CObjExp::TestChar(QStringView text, qsizetype p, qsizetype& next) const {
  TextSubject s{text.utf16(), text.size()};
  qint64 n = p;
  if (!Engine::Test(*this, s, p, n)) return false;
  next = static_cast<qsizetype>(n);
  return true;
}

bool CObjExp::TestChar(CByteFile& file, qint64 p, qint64& next) const {
  FileSubject s(file);
  return Engine::Test(*this, s, p, next);
}

CMatch::CMatch(QStringView pattern, int noCase) { Compile(pattern, noCase); }

CMatch::CMatch(std::shared_ptr<const pattern::CompiledPattern> compiled) { Use(std::move(compiled)); }

void CMatch::Compile(QStringView pattern, int noCase) {
  Use(nullptr);
  Use(pattern::Compile(pattern, noCase));
}

void CMatch::Use(std::shared_ptr<const pattern::CompiledPattern> compiled) {
  m_pattern = std::move(compiled);
  const std::size_t need = m_pattern ? static_cast<std::size_t>(m_pattern->m_elements) : 0;
  // Slots left by another pattern carry older attempt numbers: they hold nothing.
  if (m_slots.size() < need) m_slots.resize(need);
  m_found = false;
}

const CExpList& CMatch::GetList() const {
  static const CExpList kNone;
  return m_pattern ? m_pattern->m_list : kNone;
}

void CMatch::CheckSearchable(qint64 start) const {
  if (!m_pattern || m_pattern->m_list.IsEmpty()) {
    throw platform::InvalidArgumentException("CMatch: search with an empty pattern");
  }
  if (start < 0) throw platform::InvalidArgumentException("CMatch: negative start position");
}

int CMatch::Find(QStringView text, qsizetype start, qsizetype* end) {
  CheckSearchable(start);
  TextSubject s{text.utf16(), text.size()};
  qint64 e = 0;
  m_found = Engine::Search(*this, s, start, s.size, e);
  if (!m_found) return 0;
  if (end) *end = static_cast<qsizetype>(e);
  return 1;
}

int CMatch::FindInFile(CByteFile& file, qint64 start, qint64* end) {
  CheckSearchable(start);
  if (!file.IsOpen()) throw platform::InvalidArgumentException("CMatch: search in a file that is not open");
  FileSubject s(file);
  qint64 e = 0;
  m_found = Engine::Search(*this, s, start, file.GetLength(), e);
  if (!m_found) return 0;
  if (end) *end = e;
  return 1;
}

const Slot* CMatch::Result(std::int32_t element) const {
  if (!m_found) return nullptr;
  const Slot& slot = m_slots[static_cast<std::size_t>(element)];
  return slot.attempt == m_attempt ? &slot : nullptr;
}

qint64 CMatch::GetMarkPos(int mark) const {
  if (!m_pattern || mark < 1 || static_cast<std::size_t>(mark) > m_pattern->m_marks.size()) return -1;
  const auto& m = m_pattern->m_marks[static_cast<std::size_t>(mark - 1)];
  const Slot* r = Result(m.element);
  return r ? (m.after ? r->end : r->start) : -1;
}

int CMatch::GetAlt(int group) const {
  if (!m_pattern || group < 1 || static_cast<std::size_t>(group) > m_pattern->m_groups.size()) return -1;
  const Slot* r = Result(m_pattern->m_groups[static_cast<std::size_t>(group - 1)]);
  return r ? r->alt : -1;
}

bool CMatch::GroupSpan(int group, qint64& start, qint64& end) const {
  start = end = -1;
  if (!m_pattern || group < 1 || static_cast<std::size_t>(group) > m_pattern->m_groups.size()) return false;
  if (const Slot* r = Result(m_pattern->m_groups[static_cast<std::size_t>(group - 1)])) {
    start = r->start;
    end = r->end;
  }
  return true;
}

QString CMatch::GetText(int markA, QStringView text, int markB) const {
  const qint64 a = GetMarkPos(markA);
  const qint64 b = GetMarkPos(markB);
  if (a < 0 || b < 0 || b <= a || a >= text.size()) return {};
  return text.mid(a, std::min<qint64>(b, text.size()) - a).toString();
}

QString CMatch::GetGroupText(QStringView text) const {
  qint64 a = -1;
  qint64 b = -1;
  GroupSpan(1, a, b);
  if (a < 0 || b < 0 || b <= a || a >= text.size()) return {};
  return text.mid(a, std::min<qint64>(b, text.size()) - a).toString();
}

QString CMatch::GetFileText(CByteFile& file, int markA, int markB) const {
  const qint64 a = GetMarkPos(markA);
  const qint64 b = GetMarkPos(markB);
  if (a < 0 || b < 0 || b <= a) return {};
  // The match was just read through the window, which most often holds it still:
  // a field read back costs no system call then.
  qint64 first = 0;
  qint64 count = 0;
  const std::uint8_t* held = file.Held(first, count);
  std::vector<std::uint8_t> copy;
  const std::uint8_t* bytes = nullptr;
  qint64 n = b - a;
  if (a >= first && b <= first + count) {
    bytes = held + (a - first);
  } else {
    copy.resize(static_cast<std::size_t>(n));
    n = file.Read(a, copy.data(), n);
    bytes = copy.data();
  }
  return platform::DecodeWindows1252(QByteArrayView(bytes, static_cast<qsizetype>(n)));
}
