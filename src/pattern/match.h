#pragma once

#include "pattern/bytefile.h"
#include "pattern/objexp.h"
#include "pattern/scan.h"

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CMatch;

namespace pattern {

namespace detail {

struct Engine;

// How an unanchored search finds the places worth an attempt, worked out once
// from the compiled pattern.
struct StartFilter {
  enum class Mode {
    Every,   // every position is a candidate
    Probes,  // the probes of the characters every match begins with
    Set,     // the first character's set, then the second's
  };
  Mode mode = Mode::Every;

  // Mode::Probes. A probe no byte can pass leaves no candidate in a file.
  scan::Probes textProbes;
  scan::Probes fileProbes;
  bool fileNever = false;

  // Mode::Set.
  scan::ByteSet first;
  std::vector<char16_t> firstHigh;  // members above 255
  bool hasSecond = false;
  scan::ByteSet second;
  std::vector<char16_t> secondHigh;

  // A run of one-character elements every match holds, at least requiredMin
  // characters after its start: where the run is nowhere ahead, no match is.
  bool hasRequired = false;
  std::size_t requiredFirst = 0;  // the run's elements in the outermost list
  std::size_t requiredCount = 0;
  qint64 requiredMin = 0;
  scan::Probes requiredTextProbes;
  scan::Probes requiredFileProbes;
  bool requiredFileNever = false;

  bool InFirst(char32_t c) const;
  bool InSecond(char32_t c) const;
};

// The compiled pattern as the matcher walks it: each element one small
// operation, the elements of one list side by side, so that a search touches a
// few cache lines of a pattern instead of its whole tree.
struct Op {
  std::uint8_t kind = 0;
  bool observed = false;              // a caller reads its results: a mark, or a group
  bool plus = false;                  // a repeated class: + (else *)
  std::array<char16_t, 2> literal{};  // a literal: the one or two characters that pass
  std::int32_t slot = 0;              // the element's index in the walk
  std::int32_t first = 0;             // a class: its set; a group: its first alternative
  std::int32_t count = 0;             // a group: its number of alternatives
  const CObjExp* elem = nullptr;      // the element itself
};

struct OpRange {
  std::int32_t begin = 0;
  std::int32_t end = 0;
};

// The characters below 256 a class accepts, case and negation worked in.
struct OpSet {
  std::array<std::uint64_t, 4> accept{};
  const CObjExp* elem = nullptr;
};

struct Program {
  std::vector<Op> ops;
  std::vector<OpRange> alts;
  std::vector<OpSet> sets;
  OpRange top;
};

// What a search left in one element, and the last run a repeated element
// measured. Each is valid only for the attempt (results) or the search (run)
// whose number it carries.
struct Slot {
  qint64 start = -1;
  qint64 end = -1;
  int alt = -1;
  std::uint64_t attempt = 0;
  qint64 runFrom = -1;
  qint64 runTo = -1;
  std::uint64_t runAttempt = 0;
};

}  // namespace detail

// A compiled pattern that never changes once built: any number of CMatch
// objects, on any threads, search with one at the same time, each keeping its
// own results. Constant patterns are compiled once and shared this way.
class CompiledPattern {
 public:
  // Compiles as CExpList::Compile does; a malformed tail is dropped silently.
  // A quantifier with nothing before it raises platform::InvalidArgumentException.
  CompiledPattern(QStringView pattern, int noCase);
  // The program points into the list: neither moves.
  CompiledPattern(const CompiledPattern&) = delete;
  CompiledPattern& operator=(const CompiledPattern&) = delete;

  const CExpList& GetList() const { return m_list; }

 private:
  friend class ::CMatch;
  friend struct detail::Engine;

  CExpList m_list;
  detail::Program m_program;
  detail::StartFilter m_filter;
  int m_elements = 0;  // every element of the tree, numbered in the walk
  // Marks and groups in their numbering order: the element holding each, and
  // for a mark whether it stands after the element.
  struct Mark {
    std::int32_t element;
    bool after;
  };
  std::vector<Mark> m_marks;
  std::vector<std::int32_t> m_groups;
  bool m_anchored = false;
};

// Compiles a pattern to be shared.
std::shared_ptr<const CompiledPattern> Compile(QStringView pattern, int noCase);

}  // namespace pattern

// A compiled pattern and the results of its last search.
//
//   CMatch m("NAME=\"ANNO\"[ \t]+VALUE=\"\c[0-9]+\c\"", true);
//   if (m.Find(page, 0)) year = m.GetText(1, page, 2);   // "24"
//
// The results live in the object, beside its compiled pattern, which several
// objects may share (Use). One object serves one search at a time, on one
// thread at a time. After a failed search every query answers -1 or empty.
class CMatch {
 public:
  CMatch() = default;
  CMatch(QStringView pattern, int noCase);
  explicit CMatch(std::shared_ptr<const pattern::CompiledPattern> compiled);
  virtual ~CMatch() = default;
  CMatch(const CMatch&) = default;
  CMatch& operator=(const CMatch&) = default;
  CMatch(CMatch&&) noexcept = default;
  CMatch& operator=(CMatch&&) noexcept = default;

  // Replaces the compiled pattern; a malformed tail is dropped silently (the
  // elements before it still match). A quantifier with nothing before it raises
  // platform::InvalidArgumentException and leaves no pattern.
  void Compile(QStringView pattern, int noCase);

  // Searches with a pattern compiled elsewhere, from now on; drops the results.
  void Use(std::shared_ptr<const pattern::CompiledPattern> compiled);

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
  qint64 GetMarkPos(int mark) const;
  int GetAlt(int group) const;

  // The bytes between the two marks, read back from the file and decoded from
  // windows-1252; the text stops at a NUL byte.
  QString GetFileText(CByteFile& file, int markA, int markB) const;

  // The compiled elements (an empty list before any compile).
  const CExpList& GetList() const;

  // Off: every position is attempted, as the matcher's rules describe the
  // search; the reference the quicker searches are compared with in the tests.
  void SetSkipping(bool on) { m_skipping = on; }

  // The scanner that looks for candidates (pattern::scan::Fastest() unless set).
  void SetScanner(const pattern::scan::Scanner& scanner) { m_scanner = &scanner; }

 private:
  friend struct pattern::detail::Engine;

  void CheckSearchable(qint64 start) const;
  const pattern::detail::Slot* Result(std::int32_t element) const;
  bool GroupSpan(int group, qint64& start, qint64& end) const;

  std::shared_ptr<const pattern::CompiledPattern> m_pattern;
  std::vector<pattern::detail::Slot> m_slots;
  // Attempts are numbered across searches: results are those written by the
  // attempt numbered m_attempt, runs those measured after m_searchStart.
  std::uint64_t m_attempt = 1;
  std::uint64_t m_searchStart = 0;
  bool m_found = false;
  bool m_skipping = true;
  const pattern::scan::Scanner* m_scanner = &pattern::scan::Fastest();
};
