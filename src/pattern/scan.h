#pragma once

#include <QtGlobal>

#include <array>
#include <cstdint>

// The part of a search that looks at every character of the subject: finding
// the next place where a match may start. The matcher decides from the compiled
// pattern what to look for; a scanner only runs over memory, so it can be
// vectorised without the matcher knowing how.
//
// Every scan answers an index in [from, to), or to when there is none. Scans
// find candidates, never proofs: a place they answer may still fail to match,
// but no place they skip can match.
namespace pattern::scan {

// One character of a match at a fixed offset from its start: the characters c
// with (c | orMask) == value pass. One test covers a letter in both cases
// ('T' and 't' differ in 0x20 only), at the price of letting through the other
// characters that differ in the mask's bits too.
struct Probe {
  int offset = 0;
  char16_t orMask = 0;
  char16_t value = 0;

  bool Passes(char32_t c) const { return (c | orMask) == value; }
};

inline constexpr int kMaxProbes = 3;

// The probes a candidate must pass, all of them.
struct Probes {
  std::array<Probe, kMaxProbes> at{};
  int count = 0;
  int span = 0;  // the largest offset + 1: a candidate needs that many characters
};

// Characters below 256, a bit each.
struct ByteSet {
  std::array<std::uint64_t, 4> bits{};
  bool aboveByte = false;  // characters above 255 pass too (text only)

  bool Has(char32_t c) const { return c < 256 ? (bits[c >> 6] >> (c & 63)) & 1 : aboveByte; }
  void Add(unsigned c) { bits[c >> 6] |= std::uint64_t{1} << (c & 63); }
};

struct Scanner {
  const char* name;

  // The first j with j + span <= to where every probe passes at j + offset.
  // With stopAtNul, also the first j holding a NUL, whichever comes first (a
  // text ends at its first NUL).
  qint64 (*probes16)(const char16_t* d, qint64 from, qint64 to, const Probes& probes, bool stopAtNul);
  qint64 (*probes8)(const std::uint8_t* d, qint64 from, qint64 to, const Probes& probes);

  // The first j whose character is in the set; with stopAtNul also the first
  // NUL, whichever comes first.
  qint64 (*set16)(const char16_t* d, qint64 from, qint64 to, const ByteSet& set, bool stopAtNul);
  qint64 (*set8)(const std::uint8_t* d, qint64 from, qint64 to, const ByteSet& set);
};

// Plain C++ (memchr where it fits): builds and gives the same answers everywhere.
const Scanner& Portable();

// The quickest scanner this build has for this processor: with TEMPEX_SIMD on
// an x86 machine, AVX2 when the processor has it and SSE2 otherwise; the
// portable one elsewhere.
const Scanner& Fastest();

}  // namespace pattern::scan
