// The scans with SSE2 (every x86-64 processor has it) and AVX2 (chosen when the
// processor has it). Built only with TEMPEX_SIMD on x86.

#include "pattern/scan.h"

#include <immintrin.h>

namespace pattern::scan {

namespace {

namespace sse2 {

#define TEMPEX_KERNEL
using Vec = __m128i;
constexpr qint64 kVecBytes = 16;

inline Vec Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline Vec Splat8(char v) { return _mm_set1_epi8(v); }
inline Vec Splat16(char16_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
inline Vec Or(Vec a, Vec b) { return _mm_or_si128(a, b); }
inline Vec And(Vec a, Vec b) { return _mm_and_si128(a, b); }
inline Vec Eq8(Vec a, Vec b) { return _mm_cmpeq_epi8(a, b); }
inline Vec Eq16(Vec a, Vec b) { return _mm_cmpeq_epi16(a, b); }
inline Vec Zero() { return _mm_setzero_si128(); }
inline unsigned MoveMask(Vec v) { return static_cast<unsigned>(_mm_movemask_epi8(v)); }

#include "scan_x86_kernels.inc"
#undef TEMPEX_KERNEL

}  // namespace sse2

namespace avx2 {

#define TEMPEX_KERNEL __attribute__((target("avx2")))
#define TEMPEX_HAS_BYTE_SHUFFLE
using Vec = __m256i;
constexpr qint64 kVecBytes = 32;

TEMPEX_KERNEL inline Vec Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
TEMPEX_KERNEL inline Vec Splat8(char v) { return _mm256_set1_epi8(v); }
TEMPEX_KERNEL inline Vec Splat16(char16_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }
TEMPEX_KERNEL inline Vec Or(Vec a, Vec b) { return _mm256_or_si256(a, b); }
TEMPEX_KERNEL inline Vec And(Vec a, Vec b) { return _mm256_and_si256(a, b); }
TEMPEX_KERNEL inline Vec Xor(Vec a, Vec b) { return _mm256_xor_si256(a, b); }
TEMPEX_KERNEL inline Vec Not(Vec a) { return _mm256_xor_si256(a, _mm256_set1_epi8(-1)); }
TEMPEX_KERNEL inline Vec Eq8(Vec a, Vec b) { return _mm256_cmpeq_epi8(a, b); }
TEMPEX_KERNEL inline Vec Eq16(Vec a, Vec b) { return _mm256_cmpeq_epi16(a, b); }
TEMPEX_KERNEL inline Vec Zero() { return _mm256_setzero_si256(); }
TEMPEX_KERNEL inline unsigned MoveMask(Vec v) { return static_cast<unsigned>(_mm256_movemask_epi8(v)); }
// Per 128-bit half, as the tables are laid out twice.
TEMPEX_KERNEL inline Vec Shuffle(Vec table, Vec index) { return _mm256_shuffle_epi8(table, index); }
TEMPEX_KERNEL inline Vec ShiftRight4(Vec v) { return _mm256_srli_epi16(v, 4); }

#include "scan_x86_kernels.inc"
#undef TEMPEX_HAS_BYTE_SHUFFLE
#undef TEMPEX_KERNEL

}  // namespace avx2

}  // namespace

const Scanner& Fastest() {
  // SSE2 has no byte lookup: its set scans are the portable ones.
  static const Scanner kSse2{"sse2", sse2::Probes16, sse2::Probes8, Portable().set16, Portable().set8};
  static constexpr Scanner kAvx2{"avx2", avx2::Probes16, avx2::Probes8, avx2::Set16, avx2::Set8};
  static const Scanner& fastest = __builtin_cpu_supports("avx2") ? kAvx2 : kSse2;
  return fastest;
}

}  // namespace pattern::scan
