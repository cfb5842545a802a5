#pragma once

#include "pattern/bytefile.h"
#include "pattern/objexp.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>

namespace pattern::detail {

// The characters an unanchored match can start on, worked out at compile time,
// so the search skips to candidate positions instead of attempting at each one.
struct StartFilter {
  bool usable = false;                   // false: every position is a candidate
  std::array<std::uint64_t, 4> first{};  // first character, below 256
  std::vector<char16_t> firstHigh;       // first character, above 255
  std::array<char16_t, 4> firstList{};   // the same, when 4 values or fewer
  int firstCount = 0;                    // 0: use the bit set
  bool hasSecond = false;                // the second character is known too
  std::array<std::uint64_t, 4> second{};
  std::vector<char16_t> secondHigh;

  // A fixed prefix of one-character tests lets the search look for a rarer pair
  // of neighbours at pairOffset and pairOffset + 1 of the match, instead of its
  // first character. Each list holds 2 or 4 values (the first one repeated).
  int pairOffset = -1;
  std::array<char16_t, 4> pairA{};
  std::array<char16_t, 4> pairB{};
  int pairWidthA = 0;
  int pairWidthB = 0;

  bool InFirst(char32_t c) const;
  bool InSecond(char32_t c) const;
};

}  // namespace pattern::detail

// A compiled pattern and the results of its last search.
//
//   CMatch m("NAME=\"ANNO\"[ \t]+VALUE=\"\c[0-9]+\c\"", true);
//   if (m.Find(page, 0)) year = m.GetText(1, page, 2);   // "24"
//
// Results live in the elements, so one object serves one search at a time, on
// one thread at a time. After a failed search every query answers -1 or empty.
class CMatch {
 public:
  CMatch() = default;
  CMatch(QStringView pattern, int noCase);
  virtual ~CMatch() = default;

  // Replaces the compiled pattern; a malformed tail is dropped silently (the
  // elements before it still match). A quantifier with nothing before it raises
  // platform::InvalidArgumentException.
  void Compile(QStringView pattern, int noCase);

  // Searches the text (which ends at its end or at a NUL) from start. A pattern
  // beginning with ^ is tried at start only; any other at start and each later
  // index before the end. Non-zero when found; end receives the end of the match.
  // An empty compiled pattern or a negative start raises
  // platform::InvalidArgumentException.
  int Find(QStringView text, qsizetype start, qsizetype* end = nullptr);

  // The same over the bytes of an open file, each byte one character. A pattern
  // beginning with ^ is tried at start, then at the start of each following line
  // while that lies before the file's last byte.
  int FindInFile(CByteFile& file, qint64 start, qint64* end = nullptr);

  QString GetText(int markA, QStringView text, int markB) const;
  QString GetGroupText(QStringView text) const;
  qint64 GetMarkPos(int mark) const { return m_list.GetMarkPos(mark); }
  int GetAlt(int group) const { return m_list.GetAlt(group); }

  // The bytes between the two marks, read back from the file and decoded from
  // windows-1252; the text stops at a NUL byte.
  QString GetFileText(CByteFile& file, int markA, int markB) const;

  const CExpList& GetList() const { return m_list; }

  // Turns the start filter off, so every position is attempted; for tests that
  // compare the two searches.
  void SetSkipping(bool on) { m_skipping = on; }

 private:
  void CheckSearchable(qint64 start) const;
  void ResetAll();
  void BeginSearch();
  void EndSearch(bool found);

  CExpList m_list;
  pattern::detail::StartFilter m_filter;
  bool m_skipping = true;
  bool m_clean = true;  // no element holds a result: the tree is as compiled
};
