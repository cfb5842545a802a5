/*
 * Loop-based versions of the four scans, gathered into the scanner that Portable returns. Without
 * TEMPEX_PATTERN_SIMD, Fastest answers that same scanner. Each loop walks the subject in index
 * order and returns the first position it accepts, or to.
 */
#include "pattern/scan.h"

#include <cstring>

namespace pattern::scan {

namespace {

template <class Char>
bool AllPass(const Char* d, qint64 j, const Probes& probes) {
  for (int k = 0; k < probes.count; ++k) {
    const Probe& probe = probes.at[k];
    if (!probe.Passes(d[j + probe.offset])) return false;
  }
  return true;
}

qint64 Probes16(const char16_t* d, qint64 from, qint64 to, const Probes& probes, bool stopAtNul) {
  // Past last the probes would read beyond to, so only the NUL test runs there; with span 3 and to
  // 10, last is 7.
  const qint64 last = to - probes.span;  // the last j a whole candidate fits at
  for (qint64 j = from; j < to; ++j) {
    if (stopAtNul && d[j] == 0) return j;
    if (j <= last && AllPass(d, j, probes)) return j;
  }
  return to;
}

qint64 Probes8(const std::uint8_t* d, qint64 from, qint64 to, const Probes& probes) {
  const qint64 last = to - probes.span;
  // A probe that passes one byte only is looked for with memchr, the rest
  // checked where it hits.
  int exact = -1;
  for (int k = 0; k < probes.count && exact < 0; ++k) {
    if (probes.at[k].orMask == 0 && probes.at[k].value < 256) exact = k;
  }
  if (exact < 0) {
    for (qint64 j = from; j <= last; ++j) {
      if (AllPass(d, j, probes)) return j;
    }
    return to;
  }
  const Probe& key = probes.at[exact];
  for (qint64 j = from; j <= last;) {
    // The window covers the probed byte of every j from the current one up to last: for offset 2,
    // j 4 and last 9, that is bytes 6 through 11.
    const void* hit = std::memchr(d + j + key.offset, key.value, static_cast<std::size_t>(last - j + 1));
    if (!hit) break;
    // The hit is the key probe's byte, so its offset is taken off to get back to the candidate's
    // start; ++j after a failed check keeps the next memchr from finding the same byte again.
    j = static_cast<const std::uint8_t*>(hit) - d - key.offset;
    if (AllPass(d, j, probes)) return j;
    ++j;
  }
  return to;
}

qint64 Set16(const char16_t* d, qint64 from, qint64 to, const ByteSet& set, bool stopAtNul) {
  for (qint64 j = from; j < to; ++j) {
    if ((stopAtNul && d[j] == 0) || set.Has(d[j])) return j;
  }
  return to;
}

qint64 Set8(const std::uint8_t* d, qint64 from, qint64 to, const ByteSet& set) {
  for (qint64 j = from; j < to; ++j) {
    if (set.Has(d[j])) return j;
  }
  return to;
}

}  // namespace

const Scanner& Portable() {
  static constexpr Scanner kPortable{"portable", Probes16, Probes8, Set16, Set8};
  return kPortable;
}

#ifndef TEMPEX_PATTERN_SIMD
const Scanner& Fastest() { return Portable(); }
#endif

}  // namespace pattern::scan
