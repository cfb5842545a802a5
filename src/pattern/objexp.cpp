#include "pattern/objexp.h"

#include "platform/exceptions.h"

#include <algorithm>

namespace pattern {

namespace {

constexpr std::array<std::uint8_t, 256> MakeFoldTable() {
  std::array<std::uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) t[c] = static_cast<std::uint8_t>(c);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<std::uint8_t>(c - 32);
  for (int c = 0xE0; c <= 0xFE; ++c) {
    if (c != 0xF7) t[c] = static_cast<std::uint8_t>(c - 32);
  }
  t[0x9A] = 0x8A;  // s caron
  t[0x9C] = 0x8C;  // oe
  t[0x9E] = 0x8E;  // z caron
  t[0xFF] = 0x9F;  // y diaeresis
  return t;
}

}  // namespace

const std::array<std::uint8_t, 256> kFoldTable = MakeFoldTable();

}  // namespace pattern

void CObjExp::Reset() { *this = CObjExp(); }

void CObjExp::Prepare() {
  if (m_chars.size() == 1 && m_chars[0] < 256) {  // a literal, most elements
    const unsigned k = m_bNoCase ? pattern::FoldCase(m_chars[0]) : m_chars[0];
    m_lowSet = {};
    m_lowSet[k >> 6] = std::uint64_t{1} << (k & 63);
    m_hasHigh = false;
    return;
  }
  // The four words stay in registers: indexing the member array instead would
  // make each member wait for the store of the one before.
  std::uint64_t w0 = 0, w1 = 0, w2 = 0, w3 = 0;
  m_hasHigh = false;
  for (char16_t m : m_chars) {
    if (m >= 256) {
      m_hasHigh = true;
      continue;
    }
    const unsigned k = m_bNoCase ? pattern::FoldCase(m) : m;
    const std::uint64_t bit = std::uint64_t{1} << (k & 63);
    const unsigned word = k >> 6;
    w0 |= word == 0 ? bit : 0;
    w1 |= word == 1 ? bit : 0;
    w2 |= word == 2 ? bit : 0;
    w3 |= word == 3 ? bit : 0;
  }
  m_lowSet = {w0, w1, w2, w3};
}

// Characters above 255 are not folded; members above 255 never equal a folded
// character below 256.
bool CObjExp::IsHighMember(char32_t c) const { return std::find(m_chars.begin(), m_chars.end(), c) != m_chars.end(); }

namespace {

char16_t At(QStringView s, qsizetype i) { return i < s.size() ? s[i].unicode() : char16_t{0}; }

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

char16_t CExpList::ReadEscape(QStringView pattern, qsizetype& index) {
  const char16_t c = At(pattern, index);
  switch (c) {
    case u'b': return 8;
    case u'f': return 12;
    case u'n': return 10;
    case u'r': return 13;
    case u't': return 9;
    default: break;
  }
  if (!IsDigit(c)) return c;
  unsigned value = 0;
  for (int n = 0; n < 3 && IsDigit(At(pattern, index)); ++n, ++index) {
    value = value * 10 + (At(pattern, index) - u'0');
  }
  --index;  // leave on the last digit taken
  return static_cast<char16_t>(value & 0xFFFF);
}

int CExpList::Compile(QStringView pattern, qsizetype& consumed, int noCase) {
  return CompileAt(pattern, 0, consumed, noCase, 0);
}

namespace {

// An upper bound on the elements of the level that starts at from: each element
// takes at least one character, and the level ends at the first | or ) outside
// any group (or at the end). A ) or | inside a class ends the count early, which
// only makes the reservation short.
std::size_t LevelLength(QStringView pattern, qsizetype from) {
  int nesting = 0;
  qsizetype i = from;
  for (char16_t c = At(pattern, i); c != 0; c = At(pattern, ++i)) {
    if (c == u'\\') {
      if (At(pattern, ++i) == 0) break;
    } else if (c == u'(') {
      ++nesting;
    } else if (c == u')' || c == u'|') {
      if (nesting == 0) break;
      if (c == u')') --nesting;
    }
  }
  return static_cast<std::size_t>(i - from);
}

}  // namespace

// Elements are built in place in the list: a compile runs for every field a
// reader looks for, and moving elements (or growing the list) is most of its cost.
int CExpList::CompileAt(QStringView pattern, qsizetype from, qsizetype& stop, int noCase, int depth) {
  RemoveAll();
  // A whole pattern is compiled again and again into the same list, whose room
  // is kept: counting pays only for a new list.
  if (m_elems.capacity() < static_cast<std::size_t>(std::min<qsizetype>(pattern.size() - from, 256)))
    m_elems.reserve(std::min<std::size_t>(LevelLength(pattern, from), 256));
  stop = from;
  bool markPending = false;
  qsizetype i = from;

  for (char16_t c = At(pattern, i); c != 0; c = At(pattern, i)) {
    // What builds no element of its own.
    switch (c) {
      case u'|':
      case u')':
        // End of this level; a before-mark with no element after it is dropped.
        stop = i;
        return 1;

      case u'*':
      case u'+':
      case u'?': {
        if (m_elems.empty()) {
          throw platform::InvalidArgumentException("pattern: quantifier with nothing before it at index " +
                                                   std::to_string(i));
        }
        CObjExp& last = m_elems.back();
        last.m_nRepeat = c == u'*' ? REP_STAR : c == u'+' ? REP_PLUS : REP_OPTION;
        // A group keeps its alternatives and is matched exactly once: the
        // quantifier is recorded but has no effect (its cells are no characters).
        if (last.m_nType != EXP_GROUP) last.m_nType = EXP_CHAR;
        ++i;
        continue;
      }

      case u'\\':
        if (At(pattern, i + 1) == 0) {
          // A lone backslash at the end: nothing to escape, the pattern is malformed.
          stop = i + 1;
          return 0;
        }
        if (At(pattern, i + 1) == u'c') {
          if (m_elems.empty()) {
            markPending = true;
          } else {
            m_elems.back().m_bMarkAfter = 1;
          }
          i += 2;
          continue;
        }
        break;

      default: break;
    }

    CObjExp& e = m_elems.emplace_back();
    e.m_bNoCase = noCase ? 1 : 0;
    if (markPending) {
      e.m_bMarkBefore = 1;
      markPending = false;
    }
    // A malformed tail drops the element it was building; those before it stay.
    auto fail = [&](qsizetype at) {
      m_elems.pop_back();
      stop = at;
      return 0;
    };

    switch (c) {
      case u'.':
        e.m_nType = EXP_CHAR;
        e.m_bAny = 1;
        break;

      case u'^':
        e.m_nType = EXP_CHAR;
        e.m_bBol = 1;
        break;

      case u'$':
        e.m_nType = EXP_CHAR;
        e.m_bEol = 1;
        break;

      case u'\\':
        ++i;
        e.m_nType = EXP_CHAR;
        e.m_chars.push_back(ReadEscape(pattern, i));
        break;

      case u'[': {
        ++i;
        if (At(pattern, i) == u'^') {
          e.m_bNot = 1;
          ++i;
        }
        char16_t lastMember = 0;
        bool closed = false;
        for (char16_t k = At(pattern, i); k != 0; k = At(pattern, ++i)) {
          if (k == u']') {
            closed = true;
            break;
          }
          if (k == u'$') {
            e.m_bEol = 1;
          } else if (k == u'-' && !e.m_chars.empty()) {
            ++i;
            char16_t endChar = At(pattern, i);
            if (endChar == 0) break;  // the pattern ends inside the class
            if (endChar == u'\\') {
              ++i;
              if (At(pattern, i) == 0) break;
              endChar = ReadEscape(pattern, i);
            }
            const unsigned first = (static_cast<unsigned>(lastMember) + 1) & 0xFF;
            const unsigned last = endChar & 0xFF;
            for (unsigned m = first; m <= last; ++m) e.m_chars.push_back(static_cast<char16_t>(m));
            lastMember = static_cast<char16_t>(last);
          } else if (k == u'\\') {
            ++i;
            if (At(pattern, i) == 0) break;
            lastMember = ReadEscape(pattern, i);
            e.m_chars.push_back(lastMember);
          } else {
            lastMember = k;
            e.m_chars.push_back(k);
          }
        }
        if (!closed) return fail(i);
        e.m_nType = (e.m_chars.empty() && !e.m_bEol) ? EXP_EMPTY : EXP_CHAR;
        break;
      }

      case u'(': {
        if (depth >= kMaxDepth) return fail(i);
        e.m_nType = EXP_GROUP;
        qsizetype at = i;
        for (;;) {
          CExpList& alt = e.m_alts.emplace_back();
          qsizetype altStop = at + 1;
          const int ok = alt.CompileAt(pattern, at + 1, altStop, noCase, depth + 1);
          if (!ok || At(pattern, altStop) == 0) return fail(altStop);
          at = altStop;
          if (At(pattern, altStop) == u')') break;
        }
        i = at;
        break;
      }

      default:
        e.m_nType = EXP_CHAR;
        e.m_chars.push_back(c);
        break;
    }

    e.Prepare();
    ++i;
  }
  stop = i;
  return 1;
}
