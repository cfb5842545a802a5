#pragma once

#include <QStringView>
#include <QVarLengthArray>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <vector>

// The compiled form of a pattern: a tree of elements.
//
// The dialect, with worked examples (\" is a quote, \t a TAB):
//   x            a literal character; ] { } and - outside a class are literals too
//   .            any one character
//   ^  $         start of the subject or of a line (consumes nothing);
//                end of the subject (consumes nothing) or one line break (consumed)
//   [a-z0-9 \t]  a class of 38 members; [^<] any character but <;
//                [+\-0-9] a plus, a hyphen and the ten digits (\- never starts a range)
//   (DOM|LUN|)   a group of alternatives, tried in order; the empty one matches nothing
//   * + ?        repeat the element before: zero or more, one or more, optional
//   \c           a capture mark: "VALUE=\"\c[0-9]+\c\"" puts mark 1 after the quote
//                and mark 2 after the digits, so marks 1-2 enclose the number
//   \n \r \t \b \f, \065 (up to three decimal digits, "\0651" is A then 1),
//   \x for any other x (\\ \. \( \[ \")
//
// Matching never backtracks: "[0-9]*" followed by a digit never matches.
//
// Where the dialect leaves room: a quantifier after a group is recorded but has
// no effect (a group matches once); a pattern that ends in a lone backslash or
// inside a class fails to compile; a repeated ^ or $ stops at its first success
// that takes nothing.
class CExpList;

enum : int {
  EXP_EMPTY = 0,  // nothing to test: never matches
  EXP_CHAR = 1,   // one-character test (class, any, ^ or $)
  EXP_GROUP = 2,  // group of alternatives
};

enum : int {
  REP_ONCE = 0,
  REP_PLUS = 1,    // one or more
  REP_STAR = 2,    // zero or more
  REP_OPTION = 3,  // optional
};

namespace pattern {
namespace detail {
struct Engine;
}
// The single-byte upper-casing of the Italian ANSI code page (windows-1252): a-z,
// the accented letters E0-FE (but not the division sign F7), and the code page's
// own pairs s/S, oe/OE, z/Z with caron and y with diaeresis. Characters above
// 255 stay as they are.
extern const std::array<std::uint8_t, 256> kFoldTable;
inline char32_t FoldCase(char32_t c) { return c < 256 ? kFoldTable[c] : c; }
}  // namespace pattern

// One element of a compiled pattern. m_chars holds the members of an EXP_CHAR
// class (one for a literal); m_alts the alternatives of an EXP_GROUP, which the
// element owns. The compiler builds the member lookup from m_chars: read the
// compiled form, do not edit it. A compiled pattern never changes while it is
// searched: what a search finds (where each element matched, which alternative
// a group took) is kept by the CMatch that searched, at the element's index.
class CObjExp {
 public:
  // Provided, not defaulted (defined below CExpList, which its members need):
  // value-initializing a class whose constructor is defaulted zero-fills all of
  // it first, a block store that costs more than the rest of building an element,
  // and every element is built that way.
  CObjExp();

  // Back to the state of a freshly created element (no members, no alternatives).
  void Reset();

  int m_nType = EXP_EMPTY;
  int m_nRepeat = REP_ONCE;
  int m_bNot = 0;
  int m_bAny = 0;
  int m_bEol = 0;
  int m_bBol = 0;
  int m_bMarkAfter = 0;
  int m_bMarkBefore = 0;
  int m_bNoCase = 0;

  QVarLengthArray<char16_t, 16> m_chars;  // up to 16 members (digits, hex digits) allocate nothing
  std::vector<CExpList> m_alts;

  // The one-character test of an EXP_CHAR element at position p of a text or a
  // file: true when it passes; next is then the position after what it took.
  bool TestChar(QStringView text, qsizetype p, qsizetype& next) const;
  bool TestChar(class CByteFile& file, qint64 p, qint64& next) const;

  // Is c a member of the class (folding case when m_bNoCase)? Ignores m_bNot.
  bool IsMember(char32_t c) const {
    if (c < 256) {
      const unsigned k = m_bNoCase ? pattern::kFoldTable[c] : c;
      return (m_lowSet[k >> 6] >> (k & 63)) & 1;
    }
    return m_hasHigh && IsHighMember(c);
  }

 private:
  friend class CExpList;
  friend struct pattern::detail::Engine;

  // Builds the member lookup from m_chars; done once the element is complete.
  void Prepare();
  bool IsHighMember(char32_t c) const;

  // Members below 256 (case-folded when m_bNoCase) as a bit set, so a class of
  // 65 members costs one lookup; members above 255 stay in m_chars.
  std::array<std::uint64_t, 4> m_lowSet{};
  bool m_hasHigh = false;

  // Set when a pattern::CompiledPattern is built from the element: its index in
  // the walk, where a CMatch keeps its results.
  int m_nIndex = -1;
};

// A sequence of elements: a whole pattern, or one alternative of a group.
class CExpList {
 public:
  CExpList() = default;

  // Compiles the pattern text (which ends at its end or at a NUL character) into
  // this list, replacing what it held. consumed receives the index where this
  // level stopped: the end, or a | or ) of the outermost level. Returns 1, or 0 for
  // an unterminated class or group, a nesting deeper than kMaxDepth or a pattern
  // ending in a lone backslash; the elements built before the failure stay.
  // A quantifier with no element before it raises platform::InvalidArgumentException.
  int Compile(QStringView pattern, qsizetype& consumed, int noCase);

  // Decodes the escape whose first character is at index (just after the
  // backslash); index leaves at the last character consumed.
  static char16_t ReadEscape(QStringView pattern, qsizetype& index);

  void RemoveAll() { m_elems.clear(); }
  qsizetype GetSize() const { return static_cast<qsizetype>(m_elems.size()); }
  bool IsEmpty() const { return m_elems.empty(); }
  CObjExp& operator[](qsizetype i) { return m_elems[static_cast<std::size_t>(i)]; }
  const CObjExp& operator[](qsizetype i) const { return m_elems[static_cast<std::size_t>(i)]; }
  auto begin() const { return m_elems.begin(); }
  auto end() const { return m_elems.end(); }

  // Nesting of groups beyond this fails the compile instead of exhausting the stack.
  static constexpr int kMaxDepth = 200;

 private:
  friend struct pattern::detail::Engine;
  int CompileAt(QStringView pattern, qsizetype from, qsizetype& stop, int noCase, int depth);

  std::vector<CObjExp> m_elems;
};

// NOLINTNEXTLINE(modernize-use-equals-default): see the declaration
inline CObjExp::CObjExp() {}
