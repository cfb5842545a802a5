#include "pattern/match.h"

#include "platform/codepage.h"
#include "platform/exceptions.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <utility>

namespace pattern::detail {

namespace {

bool InBits(const std::array<std::uint64_t, 4>& bits, unsigned c) { return (bits[c >> 6] >> (c & 63)) & 1; }

void SetBit(std::array<std::uint64_t, 4>& bits, unsigned c) { bits[c >> 6] |= std::uint64_t{1} << (c & 63); }

// The set of characters a match can start with, while it is being worked out.
struct FirstSet {
  std::array<std::uint64_t, 4> low{};
  std::vector<char16_t> high;
  bool usable = true;
  bool mayEnd = false;  // a $ can match here at the end of the subject, taking nothing
};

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
// in registers.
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

// Index of the first element of d[from, to) equal to one of the N values, or to.
template <int N, class Char>
qint64 ScanValues(const Char* d, qint64 from, qint64 to, const char16_t* values) {
  constexpr bool kWide = sizeof(Char) == 2;
  constexpr int kPerVector = 16 / sizeof(Char);
  __m128i key[N];
  for (int n = 0; n < N; ++n) {
    key[n] = kWide ? _mm_set1_epi16(static_cast<short>(values[n])) : _mm_set1_epi8(static_cast<char>(values[n]));
  }
  auto hits = [&](__m128i v) {
    __m128i m = kWide ? _mm_cmpeq_epi16(v, key[0]) : _mm_cmpeq_epi8(v, key[0]);
    for (int n = 1; n < N; ++n) {
      m = _mm_or_si128(m, kWide ? _mm_cmpeq_epi16(v, key[n]) : _mm_cmpeq_epi8(v, key[n]));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(m));
  };
  qint64 i = from;
  for (; i + 2 * kPerVector <= to; i += 2 * kPerVector) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i + kPerVector));
    const unsigned mask = hits(a) | (hits(b) << 16);
    if (mask) return i + std::countr_zero(mask) / static_cast<int>(sizeof(Char));
  }
  for (; i < to; ++i) {
    for (int n = 0; n < N; ++n) {
      if (d[i] == static_cast<Char>(values[n])) return i;
    }
  }
  return to;
}

template <class Char>
qint64 ScanList(const Char* d, qint64 from, qint64 to, const char16_t* values, int count) {
  switch (count) {
    case 1: return ScanValues<1>(d, from, to, values);
    case 2: return ScanValues<2>(d, from, to, values);
    case 3: return ScanValues<3>(d, from, to, values);
    case 4: return ScanValues<4>(d, from, to, values);
    case 5: return ScanValues<5>(d, from, to, values);
    default: return to;
  }
}

// Index j of the first place in d[from, to) where d[j] is one of the A values and
// d[j + 1] one of the B values (or, with Nul, where d[j] is 0); to when none.
template <int NA, int NB, bool Nul, class Char>
qint64 ScanPairValues(const Char* d, qint64 from, qint64 to, const char16_t* a, const char16_t* b) {
  constexpr bool kWide = sizeof(Char) == 2;
  constexpr int kPerVector = 16 / sizeof(Char);
  auto splat = [](char16_t v) {
    return kWide ? _mm_set1_epi16(static_cast<short>(v)) : _mm_set1_epi8(static_cast<char>(v));
  };
  auto eq = [](__m128i x, __m128i y) { return kWide ? _mm_cmpeq_epi16(x, y) : _mm_cmpeq_epi8(x, y); };
  __m128i ka[NA];
  __m128i kb[NB];
  for (int n = 0; n < NA; ++n) ka[n] = splat(a[n]);
  for (int n = 0; n < NB; ++n) kb[n] = splat(b[n]);
  const __m128i zero = _mm_setzero_si128();
  qint64 i = from;
  for (; i + kPerVector + 1 <= to; i += kPerVector) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i + 1));
    __m128i ma = eq(va, ka[0]);
    for (int n = 1; n < NA; ++n) ma = _mm_or_si128(ma, eq(va, ka[n]));
    __m128i mb = eq(vb, kb[0]);
    for (int n = 1; n < NB; ++n) mb = _mm_or_si128(mb, eq(vb, kb[n]));
    __m128i m = _mm_and_si128(ma, mb);
    if constexpr (Nul) m = _mm_or_si128(m, eq(va, zero));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(m));
    if (mask) return i + std::countr_zero(mask) / static_cast<int>(sizeof(Char));
  }
  auto in = [](Char c, const char16_t* values, int count) {
    for (int n = 0; n < count; ++n) {
      if (c == static_cast<Char>(values[n])) return true;
    }
    return false;
  };
  for (; i < to; ++i) {
    if (Nul && d[i] == 0) return i;
    if (i + 1 < to && in(d[i], a, NA) && in(d[i + 1], b, NB)) return i;
  }
  return to;
}

template <bool Nul, class Char>
qint64 ScanPair(const Char* d, qint64 from, qint64 to, const StartFilter& f) {
  const char16_t* a = f.pairA.data();
  const char16_t* b = f.pairB.data();
  switch (f.pairWidthA * 8 + f.pairWidthB) {
    case 2 * 8 + 2: return ScanPairValues<2, 2, Nul>(d, from, to, a, b);
    case 2 * 8 + 4: return ScanPairValues<2, 4, Nul>(d, from, to, a, b);
    case 4 * 8 + 2: return ScanPairValues<4, 2, Nul>(d, from, to, a, b);
    default: return ScanPairValues<4, 4, Nul>(d, from, to, a, b);
  }
}

// For each folded character, the set of characters that fold onto it.
const std::array<std::array<std::uint64_t, 4>, 256>& Unfold() {
  static const auto table = [] {
    std::array<std::array<std::uint64_t, 4>, 256> t{};
    for (unsigned c = 0; c < 256; ++c) SetBit(t[pattern::kFoldTable[c]], c);
    return t;
  }();
  return table;
}

// How often a character turns up in a page, roughly: the pair of neighbours
// with the lowest product is looked for.
constexpr int CommonnessOf(unsigned c) {
  if (c >= u'a' && c <= u'z') return 4;
  if (c == u'<' || c == u'>' || c == u'"' || c == u'=' || c == u' ' || c == u'/') return 3;
  if ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == 9 || c == 10 || c == 13) return 2;
  return 1;
}

constexpr auto kCommonness = [] {
  std::array<std::uint8_t, 128> t{};
  for (unsigned c = 0; c < t.size(); ++c) t[c] = static_cast<std::uint8_t>(CommonnessOf(c));
  return t;
}();

int Commonness(char16_t c) { return c < kCommonness.size() ? kCommonness[c] : 1; }

}  // namespace

bool StartFilter::InFirst(char32_t c) const {
  if (c < 256) return InBits(first, c);
  return std::find(firstHigh.begin(), firstHigh.end(), c) != firstHigh.end();
}

bool StartFilter::InSecond(char32_t c) const {
  if (c < 256) return InBits(second, c);
  return std::find(secondHigh.begin(), secondHigh.end(), c) != secondHigh.end();
}

struct Engine {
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

  template <class S>
  static bool MatchElem(CObjExp& e, S& s, qint64 p, qint64& end) {
    switch (e.m_nType) {
      case EXP_GROUP:
        for (std::size_t i = 0; i < e.m_alts.size(); ++i) {
          qint64 altEnd = p;
          if (MatchSeq(e.m_alts[i], s, p, altEnd)) {
            e.m_nAlt = static_cast<int>(i);
            e.m_nStart = p;
            e.m_nEnd = altEnd;
            end = altEnd;
            return true;
          }
        }
        return false;
      case EXP_CHAR: break;
      default: return false;
    }

    qint64 next = p;
    switch (e.m_nRepeat) {
      case REP_ONCE:
        if (Test(e, s, p, next)) {
          e.m_nStart = p;
          e.m_nEnd = end = next;
          return true;
        }
        e.m_nStart = e.m_nEnd = -1;
        return false;
      case REP_OPTION:
        e.m_nStart = p;
        e.m_nEnd = end = Test(e, s, p, next) ? next : p;
        return true;
      default: break;
    }

    // REP_PLUS and REP_STAR take all they can. ^ and $ may succeed without
    // consuming: a repetition ends at its first such success.
    const bool oneCharTest = !e.m_bBol && !e.m_bEol;
    qint64 q = p;
    bool any = false;
    bool jumped = false;
    for (;;) {
      if (oneCharTest && q >= e.m_runFrom && q < e.m_runTo) {
        q = e.m_runTo;
        any = jumped = true;
        break;
      }
      if (!Test(e, s, q, next)) break;
      any = true;
      if (next == q) break;
      q = next;
    }
    if (oneCharTest && any) {
      e.m_runFrom = jumped ? std::min(p, e.m_runFrom) : p;
      e.m_runTo = q;
    }
    if (!any && e.m_nRepeat == REP_PLUS) {
      e.m_nStart = e.m_nEnd = -1;
      return false;
    }
    e.m_nStart = p;
    e.m_nEnd = end = q;
    return true;
  }

  template <class S>
  static bool MatchSeq(CExpList& list, S& s, qint64 p, qint64& end) {
    qint64 q = p;
    for (CObjExp& e : list.m_elems) {
      qint64 next = q;
      if (!MatchElem(e, s, q, next)) return false;
      q = next;
    }
    end = q;
    return true;
  }

  static void ClearRuns(CExpList& list) {
    for (CObjExp& e : list.m_elems) {
      e.m_runFrom = e.m_runTo = -1;
      for (CExpList& alt : e.m_alts) ClearRuns(alt);
    }
  }

  // Adds what element e can start with; answers whether e can match nothing.
  static bool FirstOfElem(const CObjExp& e, FirstSet& out) {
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
      SetBit(out.low, 10);
      SetBit(out.low, 13);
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
      if (m >= 256 && std::find(out.high.begin(), out.high.end(), m) == out.high.end()) {
        out.high.push_back(m);
      }
    }
    return optional;
  }

  // Adds what the list from index from can start with; answers whether all of it
  // can match nothing.
  static bool FirstOfSeq(const CExpList& list, std::size_t from, FirstSet& out) {
    for (std::size_t k = from; k < list.m_elems.size(); ++k) {
      if (!FirstOfElem(list.m_elems[k], out)) return false;
    }
    return true;
  }

  static StartFilter BuildFilter(const CExpList& list) {
    StartFilter f;
    if (list.IsEmpty()) return f;
    const CObjExp& head = list.m_elems.front();
    if (head.m_nType == EXP_CHAR && head.m_bBol) return f;  // anchored: no skipping
    FirstSet first;
    if (FirstOfSeq(list, 0, first) || !first.usable) return f;
    f.usable = true;
    f.first = first.low;
    f.firstHigh = first.high;
    if (SmallSet few; few.Take(first)) {
      f.firstList = few.values;
      f.firstCount = few.count;
    }
    // The second character is known when the first element takes exactly one,
    // or is a group whose alternatives all begin so and go on.
    FirstSet second;
    if (SecondOfSeq(list, second)) {
      f.hasSecond = true;
      f.second = second.low;
      f.secondHigh = second.high;
    }
    ChoosePair(list, f);
    if (f.pairOffset < 0 && f.hasSecond && !second.mayEnd && f.firstCount > 0) {
      SmallSet a;
      for (int n = 0; n < f.firstCount; ++n) a.Add(f.firstList[n]);
      SmallSet b;
      if (b.Take(second)) {
        f.pairOffset = 0;
        FillPair(a, f.pairA, f.pairWidthA);
        FillPair(b, f.pairB, f.pairWidthB);
      }
    }
    return f;
  }

  static bool PlainOnce(const CObjExp& e) {
    return e.m_nType == EXP_CHAR && e.m_nRepeat == REP_ONCE && !e.m_bAny && !e.m_bNot && !e.m_bEol && !e.m_bBol;
  }

  // What the second character of a match can be; false when unknown.
  static bool SecondOfSeq(const CExpList& list, FirstSet& out) {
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

  // Up to four characters; what a start filter's pair is made of.
  struct SmallSet {
    std::array<char16_t, 4> values{};
    int count = 0;
    void Add(char16_t c) { values[static_cast<std::size_t>(count++)] = c; }
    // Takes the members of the set when there are one to four of them.
    bool Take(const FirstSet& set) {
      if (set.high.size() > 4) return false;
      count = 0;
      for (unsigned w = 0; w < 4; ++w) {
        for (std::uint64_t bits = set.low[w]; bits; bits &= bits - 1) {
          if (count == 4) return false;
          Add(static_cast<char16_t>(w * 64 + std::countr_zero(bits)));
        }
      }
      for (char16_t c : set.high) {
        if (count == 4) return false;
        Add(c);
      }
      return count > 0;
    }
  };

  static void FillPair(const SmallSet& set, std::array<char16_t, 4>& out, int& width) {
    width = set.count <= 2 ? 2 : 4;
    for (int n = 0; n < 4; ++n) out[static_cast<std::size_t>(n)] = set.values[n < set.count ? n : 0];
  }

  // The values an element of the fixed prefix accepts, when 4 or fewer.
  static bool PrefixValues(const CObjExp& e, SmallSet& out) {
    if (!PlainOnce(e)) return false;
    if (e.m_chars.size() == 1 && e.m_chars[0] < 256) {
      // One literal, by far the most common element: itself, and without case
      // whatever folds onto it as well.
      out.count = 0;
      if (!e.m_bNoCase) {
        out.Add(e.m_chars[0]);
        return true;
      }
      const auto& same = Unfold()[pattern::FoldCase(e.m_chars[0])];
      for (unsigned w = 0; w < 4; ++w) {
        for (std::uint64_t bits = same[w]; bits; bits &= bits - 1) {
          out.Add(static_cast<char16_t>(w * 64 + std::countr_zero(bits)));
        }
      }
      return true;
    }
    FirstSet set;
    FirstOfElem(e, set);
    return out.Take(set);
  }

  static constexpr std::size_t kMaxPrefix = 24;

  // Walks the fixed prefix keeping only the neighbour before, so nothing is
  // stored for the elements that lose.
  static void ChoosePair(const CExpList& list, StartFilter& f) {
    auto score = [](const SmallSet& set) {
      int sum = 0;
      for (int n = 0; n < set.count; ++n) sum += Commonness(set.values[static_cast<std::size_t>(n)]);
      return sum;
    };
    SmallSet before;
    SmallSet current;
    int beforeScore = 0;
    int bestScore = 0;
    std::size_t k = 0;
    for (; k < list.m_elems.size() && k < kMaxPrefix; ++k) {
      if (!PrefixValues(list.m_elems[k], current)) break;
      const int currentScore = score(current);
      if (k > 0 && (k == 1 || beforeScore * currentScore < bestScore)) {
        bestScore = beforeScore * currentScore;
        f.pairOffset = static_cast<int>(k - 1);
        FillPair(before, f.pairA, f.pairWidthA);
        FillPair(current, f.pairB, f.pairWidthB);
      }
      std::swap(before, current);
      beforeScore = currentScore;
    }
  }

  // The next position from p where a match can start, or -1.
  static qint64 NextCandidate(const StartFilter& f, const TextSubject& s, qint64 p) {
    if (f.pairOffset >= 0) {
      const qint64 k = f.pairOffset;
      for (qint64 q = p; q < p + k; ++q) {
        if (s.At(q) < 0) return -1;  // the text ends before the pair could
      }
      const qint64 j = ScanPair<true>(s.data, p + k, s.size, f);
      if (j >= s.size || s.data[j] == 0) return -1;
      return j - k;
    }
    char16_t values[5];
    int count = f.firstCount;
    std::copy_n(f.firstList.begin(), count, values);
    if (count > 0) values[count++] = 0;  // the text's terminating NUL stops the scan
    while (p < s.size) {
      qint64 i = p;
      if (count > 0) {
        i = ScanList(s.data, p, s.size, values, count);
      } else {
        while (i < s.size && s.data[i] != 0 && !f.InFirst(s.data[i])) ++i;
      }
      if (i >= s.size || s.data[i] == 0) return -1;
      if (!f.hasSecond) return i;
      const int c2 = s.At(i + 1);
      if (c2 < 0 || f.InSecond(static_cast<char32_t>(c2))) return i;
      p = i + 1;
    }
    return -1;
  }

  static qint64 NextCandidate(const StartFilter& f, CByteFile& file, qint64 p) {
    if (f.pairOffset >= 0) {
      const qint64 k = f.pairOffset;
      const qint64 length = file.GetLength();
      qint64 j = p + k;
      auto in = [](int c, const std::array<char16_t, 4>& values) {
        return std::find(values.begin(), values.end(), static_cast<char16_t>(c)) != values.end();
      };
      while (j + 1 < length) {
        qint64 avail = 0;
        const std::uint8_t* w = file.Window(j, avail);
        if (!w) return -1;
        const qint64 off = ScanPair<false>(w, 0, avail, f);
        if (off < avail) return j + off - k;
        // The pair may straddle the window's end.
        const qint64 last = j + avail - 1;
        const int c1 = w[avail - 1];
        const int c2 = file.ByteAt(last + 1);
        if (c2 >= 0 && in(c1, f.pairA) && in(c2, f.pairB)) return last - k;
        j = last + 1;
      }
      return -1;
    }
    char16_t values[5];
    int count = 0;
    for (int n = 0; n < f.firstCount; ++n) {
      if (f.firstList[n] < 256) values[count++] = f.firstList[n];
    }
    const bool useList = f.firstCount > 0;
    if (useList && count == 0) return -1;  // only characters no byte can be
    const qint64 length = file.GetLength();
    while (p < length) {
      qint64 avail = 0;
      const std::uint8_t* w = file.Window(p, avail);
      if (!w) return -1;
      qint64 off = 0;
      if (useList) {
        off = ScanList(w, 0, avail, values, count);
      } else {
        while (off < avail && !InBits(f.first, w[off])) ++off;
      }
      if (off >= avail) {
        p += avail;
        continue;
      }
      const qint64 i = p + off;
      if (!f.hasSecond) return i;
      const int c2 = off + 1 < avail ? w[off + 1] : file.ByteAt(i + 1);
      if (c2 < 0 || InBits(f.second, static_cast<unsigned>(c2))) return i;
      p = i + 1;
    }
    return -1;
  }
};

}  // namespace pattern::detail

using pattern::detail::Engine;
using pattern::detail::FileSubject;
using pattern::detail::TextSubject;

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

bool CExpList::Match(QStringView text, qsizetype p, qsizetype& end) {
  Engine::ClearRuns(*this);  // runs remembered from another subject mean nothing here
  TextSubject s{text.utf16(), text.size()};
  qint64 e = p;
  if (!Engine::MatchSeq(*this, s, p, e)) return false;
  end = static_cast<qsizetype>(e);
  return true;
}

bool CExpList::MatchFile(CByteFile& file, qint64 p, qint64& end) {
  Engine::ClearRuns(*this);
  FileSubject s(file);
  return Engine::MatchSeq(*this, s, p, end);
}

CMatch::CMatch(QStringView pattern, int noCase) { Compile(pattern, noCase); }

void CMatch::Compile(QStringView pattern, int noCase) {
  m_filter = {};
  qsizetype consumed = 0;
  m_list.Compile(pattern, consumed, noCase);  // a malformed tail is dropped, by design
  m_filter = Engine::BuildFilter(m_list);
  m_clean = true;  // new elements hold no results
}

void CMatch::CheckSearchable(qint64 start) const {
  if (m_list.IsEmpty()) throw platform::InvalidArgumentException("CMatch: search with an empty pattern");
  if (start < 0) throw platform::InvalidArgumentException("CMatch: negative start position");
}

void CMatch::ResetAll() { m_list.ResetAll(); }

void CMatch::BeginSearch() {
  if (!m_clean) ResetAll();
  m_clean = false;
  Engine::ClearRuns(m_list);
}

void CMatch::EndSearch(bool found) {
  if (!found) ResetAll();
  m_clean = !found;
}

namespace {

// The match attempts of one search. They run without resetting the tree each
// time: no attempt reads the results. A winning attempt that is not the first of
// the search is run once more on a clean tree, so the results are exactly those
// of that attempt alone (the first one ran on a clean tree already).
template <class S>
struct Attempts {
  CExpList& list;
  S& subject;
  qint64 end = 0;
  int count = 0;

  bool At(qint64 p) {
    ++count;
    return Engine::MatchSeq(list, subject, p, end);
  }
  // The end of the winning attempt at p, with its results in the tree.
  qint64 Win(qint64 p) {
    if (count > 1) {
      list.ResetAll();
      Engine::MatchSeq(list, subject, p, end);
    }
    return end;
  }
};

}  // namespace

int CMatch::Find(QStringView text, qsizetype start, qsizetype* end) {
  CheckSearchable(start);
  BeginSearch();
  TextSubject s{text.utf16(), text.size()};
  const bool anchored = m_list[0].m_nType == EXP_CHAR && m_list[0].m_bBol;
  const bool skip = m_skipping && m_filter.usable;
  Attempts<TextSubject> attempt{m_list, s};
  auto win = [&](qint64 p) {
    const qint64 e = attempt.Win(p);
    EndSearch(true);
    if (end) *end = static_cast<qsizetype>(e);
    return 1;
  };

  if (anchored) {
    if (attempt.At(start)) return win(start);
  } else {
    for (qint64 p = start; s.At(p) >= 0; ++p) {
      if (skip) {
        p = Engine::NextCandidate(m_filter, s, p);
        if (p < 0) break;
      }
      if (attempt.At(p)) return win(p);
    }
  }
  EndSearch(false);
  return 0;
}

int CMatch::FindInFile(CByteFile& file, qint64 start, qint64* end) {
  CheckSearchable(start);
  if (!file.IsOpen()) throw platform::InvalidArgumentException("CMatch: search in a file that is not open");
  BeginSearch();
  FileSubject s(file);
  const qint64 length = file.GetLength();
  const bool anchored = m_list[0].m_nType == EXP_CHAR && m_list[0].m_bBol;
  const bool skip = m_skipping && m_filter.usable;
  Attempts<FileSubject> attempt{m_list, s};
  auto win = [&](qint64 p) {
    const qint64 e = attempt.Win(p);
    EndSearch(true);
    if (end) *end = e;
    return 1;
  };

  if (anchored) {
    // After a failed attempt, skip to the start of the next line. A NUL byte is an
    // ordinary byte here: it ends no line, and the search goes on past it.
    qint64 p = start;
    for (;;) {
      if (attempt.At(p)) return win(p);
      qint64 q = p;
      int c;
      do {
        c = s.At(q);
        if (c < 0) break;
        ++q;
        if (c == 13 && s.At(q) == 10) ++q;
      } while (c != 10 && c != 13);
      if (c < 0 || q >= length - 1) break;
      p = q;
    }
  } else {
    for (qint64 p = start; p < length; ++p) {
      if (skip) {
        p = Engine::NextCandidate(m_filter, file, p);
        if (p < 0) break;
        s.Take();  // the scan may have moved the window
      }
      if (attempt.At(p)) return win(p);
    }
  }
  EndSearch(false);
  return 0;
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
  m_list.GetGroupSpan(1, a, b);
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
