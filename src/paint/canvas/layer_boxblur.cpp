// The three-pass box-blur line kernel: one row or column of pixels blurred
// in place by three sliding box sums (the scheme the Filter Effects Module
// gives for approximating a Gaussian blur), all four channels summed side by
// side in 64-bit words, divided by a fixed-point reciprocal; and its ranged
// form, which computes only a part of the line's output.
#include "paint/canvas/layer.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace layer {

namespace {

// Windows of the three passes for a box size, and the product of their
// widths.
struct Windows {
  int64_t lo1, hi1, lo2, hi2, lo3, hi3;
  uint64_t D;
};

Windows windows_of(uint64_t d) {
  auto h = static_cast<int64_t>(d / 2);
  if (d % 2 == 1) return {-h, h, -h, h, -h, h, d * d * d};
  return {-h, h - 1, 1 - h, h, -h, h, d * d * (d + 1)};
}

// 2^32 / D rounded half up.
inline uint64_t reciprocal(uint64_t D) {
  return ((uint64_t{1} << 33) + D) / (2 * D);
}

inline uint32_t* at(uint32_t* line, uint64_t step, uint64_t i) {
  return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(line) + i * step);
}

#if !defined(__SSE2__)
inline uint64_t scale_lane(uint64_t s, uint64_t R) {
  return (s * R + (uint64_t{1} << 31)) >> 32;
}

// Pixel bytes spread into four 16-bit lanes.
inline uint64_t spread(uint32_t px) {
  uint64_t v = px;
  return (v & 0xFF) | (v & 0xFF00) << 8 | (v & 0xFF0000) << 16 | (v & 0xFF000000) << 24;
}

inline uint32_t pack(uint64_t l, uint64_t h, uint64_t R) {
  auto lo = static_cast<uint32_t>(scale_lane(l & 0xFFFFFFFF, R));
  auto b1 = static_cast<uint32_t>(scale_lane(l >> 32, R));
  auto b2 = static_cast<uint32_t>(scale_lane(h & 0xFFFFFFFF, R));
  auto b3 = static_cast<uint32_t>(scale_lane(h >> 32, R));
  return lo | b1 << 8 | b2 << 16 | b3 << 24;
}

#endif

inline void split(uint64_t s, uint64_t* l, uint64_t* h) {
  *l = (s & 0xFFFF) | ((s >> 16) & 0xFFFF) << 32;
  *h = ((s >> 32) & 0xFFFF) | (s >> 48) << 32;
}

#if defined(__SSE2__)
// The vector form of the lane path: the sums of a pixel's four channels sit
// side by side in one 128-bit word of 32-bit lanes (the L and H halves of
// the plain form, interleaved), so every pass adds and subtracts one word
// per sample. The results are those of the plain passes: the same sums,
// the same reciprocal.
using V = __m128i;

inline V load_p(const uint64_t* P, int64_t j) {
  return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const V*>(P + j)),
                            _mm_setzero_si128());
}
inline V load_v(const V* A, int64_t j) {
  return _mm_loadu_si128(A + j);
}

// One sliding pass producing outputs first..last of a window lo..hi over n
// samples read by `get`, handing each sum to `put`.
template <typename Get, typename Put>
inline void slide(int64_t n, int64_t lo, int64_t hi, int64_t first, int64_t last, Get get,
                  Put put) {
  V s = _mm_setzero_si128();
  int64_t a = first + lo < 0 ? 0 : first + lo;
  int64_t b = first + hi > n - 1 ? n - 1 : first + hi;
  for (int64_t j = a; j <= b; j++) s = _mm_add_epi32(s, get(j));
  int64_t i = first;
  // Head: the window's left end lies before the line.
  for (; i <= last && i + lo < 0; i++) {
    put(i, s);
    if (i + 1 + hi < n) s = _mm_add_epi32(s, get(i + 1 + hi));
  }
  // Middle: add on the right, take off on the left.
  int64_t mid_end = n - 1 - hi;  // i < mid_end: i + 1 + hi < n
  for (; i <= last && i < mid_end; i++) {
    put(i, s);
    s = _mm_sub_epi32(_mm_add_epi32(s, get(i + 1 + hi)), get(i + lo));
  }
  // Tail: the window's right end lies past the line.
  for (; i <= last; i++) {
    put(i, s);
    if (i + lo >= 0) s = _mm_sub_epi32(s, get(i + lo));
  }
}

// Blurs outputs lo..hi of the line (the whole line when the ranges span
// it), reading the pixels of the first range of `r`.
void line_vector(uint32_t* line, uint64_t step, uint64_t n, uint64_t d, uint64_t* scratch,
                 int64_t lo, int64_t hi, const BoxReach& r) {
  uint64_t* P = scratch;
  V* A = reinterpret_cast<V*>(scratch + n);
  V* B = reinterpret_cast<V*>(scratch + 3 * n);
  uint32_t any = 0;
  const V zero = _mm_setzero_si128();
  for (int64_t i = r.first_lo; i <= r.first_hi; i++) {
    uint32_t px = *at(line, step, static_cast<uint64_t>(i));
    any |= px;
    _mm_storel_epi64(reinterpret_cast<V*>(P + i),
                     _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(px)), zero));
  }
  if (any == 0) return;
  Windows w = windows_of(d);
  auto nn = static_cast<int64_t>(n);
  slide(
      nn, w.lo1, w.hi1, r.second_lo, r.second_hi, [&](int64_t j) { return load_p(P, j); },
      [&](int64_t i, V s) { _mm_storeu_si128(A + i, s); });
  slide(
      nn, w.lo2, w.hi2, r.third_lo, r.third_hi, [&](int64_t j) { return load_v(A, j); },
      [&](int64_t i, V s) { _mm_storeu_si128(B + i, s); });
  const V rv = _mm_set1_epi64x(static_cast<int64_t>(reciprocal(w.D)));
  const V half = _mm_set1_epi64x(int64_t{1} << 31);
  const V high = _mm_set_epi32(-1, 0, -1, 0);
  slide(
      nn, w.lo3, w.hi3, lo, hi, [&](int64_t j) { return load_v(B, j); },
      [&](int64_t i, V s) {
        // (S * R + 2^31) >> 32 per lane: lanes 0 and 2, then 1 and 3.
        V p02 = _mm_add_epi64(_mm_mul_epu32(s, rv), half);
        V p13 = _mm_add_epi64(_mm_mul_epu32(_mm_srli_epi64(s, 32), rv), half);
        V v = _mm_or_si128(_mm_srli_epi64(p02, 32), _mm_and_si128(p13, high));
        v = _mm_packs_epi32(v, v);
        v = _mm_packus_epi16(v, v);
        *at(line, step, static_cast<uint64_t>(i)) = static_cast<uint32_t>(_mm_cvtsi128_si32(v));
      });
}
#endif

}  // namespace

uint64_t bx_scratch_bytes(uint64_t n) {
  return n * 40 + 64;
}

namespace {

// One sliding pass over 64-bit words: the outputs first..last of the window
// lo..hi (samples outside the n words count as 0), each handed to `put`.
template <typename Put>
void slide_words(const uint64_t* src, uint64_t n, int64_t lo, int64_t hi, int64_t first,
                 int64_t last, Put put) {
  auto nn = static_cast<int64_t>(n);
  uint64_t s = 0;
  int64_t a = first + lo < 0 ? 0 : first + lo;
  int64_t b = first + hi > nn - 1 ? nn - 1 : first + hi;
  for (int64_t j = a; j <= b; j++) s += src[j];
  for (int64_t i = first; i <= last; i++) {
    put(i, s);
    if (i == last) break;
    if (i + 1 + hi < nn) s += src[i + 1 + hi];
    if (i + lo >= 0) s -= src[i + lo];
  }
}

}  // namespace

void bx_pass(const uint64_t* src, uint64_t* dst, uint64_t n, int64_t lo, int64_t hi) {
  bx_pass_r(src, dst, n, lo, hi, 0, static_cast<int64_t>(n) - 1);
}

void bx_pass1(const uint64_t* p, uint64_t* l, uint64_t* h, uint64_t n, int64_t lo, int64_t hi) {
  bx_pass1_r(p, l, h, n, lo, hi, 0, static_cast<int64_t>(n) - 1);
}

void bx_pass_r(const uint64_t* src, uint64_t* dst, uint64_t n, int64_t lo, int64_t hi,
               int64_t first, int64_t last) {
  slide_words(src, n, lo, hi, first, last, [dst](int64_t i, uint64_t s) { dst[i] = s; });
}

void bx_pass1_r(const uint64_t* p, uint64_t* l, uint64_t* h, uint64_t n, int64_t lo, int64_t hi,
                int64_t first, int64_t last) {
  slide_words(p, n, lo, hi, first, last, [l, h](int64_t i, uint64_t s) { split(s, l + i, h + i); });
}

void bx_reach(uint64_t n, uint64_t d, int64_t lo, int64_t hi, BoxReach* out) {
  auto h = static_cast<int64_t>(d / 2);
  int64_t last = static_cast<int64_t>(n) - 1;
  bool odd = d % 2 == 1;
  auto lo_clamp = [](int64_t v) { return v < 0 ? 0 : v; };
  auto hi_clamp = [last](int64_t v) { return v > last ? last : v; };
  out->third_lo = lo_clamp(lo - h);
  out->third_hi = hi_clamp(hi + h);
  out->second_lo = lo_clamp(out->third_lo + (odd ? -h : 1 - h));
  out->second_hi = hi_clamp(out->third_hi + h);
  out->first_lo = lo_clamp(out->second_lo - h);
  out->first_hi = hi_clamp(out->second_hi + (odd ? h : h - 1));
}

void bx_line(uint32_t* line, uint64_t step, uint64_t n, uint64_t d, uint64_t* scratch) {
  if (d > 254) {
    bx_line_slow(line, step, n, d, scratch);
    return;
  }
#if defined(__SSE2__)
  // Size 1 leaves every pixel as it is; its reciprocal is 2^32, beyond the
  // 32-bit factor of the vector multiply.
  if (d <= 1 || n == 0) return;
  auto last = static_cast<int64_t>(n) - 1;
  BoxReach whole = {0, last, 0, last, 0, last};
  line_vector(line, step, n, d, scratch, 0, last, whole);
#else
  uint64_t *P = scratch, *L = P + n, *H = L + n, *L2 = H + n, *H2 = L2 + n;
  uint32_t any = 0;
  for (uint64_t i = 0; i < n; i++) {
    uint32_t px = *at(line, step, i);
    any |= px;
    P[i] = spread(px);
  }
  if (any == 0) return;
  Windows w = windows_of(d);
  uint64_t R = reciprocal(w.D);
  bx_pass1(P, L, H, n, w.lo1, w.hi1);
  bx_pass(L, L2, n, w.lo2, w.hi2);
  bx_pass(H, H2, n, w.lo2, w.hi2);
  bx_pass(L2, L, n, w.lo3, w.hi3);
  bx_pass(H2, H, n, w.lo3, w.hi3);
  for (uint64_t i = 0; i < n; i++) *at(line, step, i) = pack(L[i], H[i], R);
#endif
}

void bx_line_slow(uint32_t* line, uint64_t step, uint64_t n, uint64_t d, uint64_t* scratch) {
  uint64_t *P = scratch, *L = P + n;
  uint32_t any = 0;
  for (uint64_t i = 0; i < n; i++) any |= *at(line, step, i);
  if (any == 0) return;
  Windows w = windows_of(d);
  for (int k = 0; k < 4; k++) {
    for (uint64_t i = 0; i < n; i++) P[i] = (*at(line, step, i) >> (8 * k)) & 255;
    bx_pass(P, L, n, w.lo1, w.hi1);
    bx_pass(L, P, n, w.lo2, w.hi2);
    bx_pass(P, L, n, w.lo3, w.hi3);
    for (uint64_t i = 0; i < n; i++) {
      uint32_t* px = at(line, step, i);
      auto v = static_cast<uint32_t>((2 * L[i] + w.D) / (2 * w.D));
      *px = (*px & ~(255u << (8 * k))) | v << (8 * k);
    }
  }
}

void bx_line_r(uint32_t* line, uint64_t step, uint64_t n, uint64_t d, uint64_t* scratch, int64_t lo,
               int64_t hi) {
  auto nn = static_cast<int64_t>(n);
  if (d < 1 || d > 254 || lo < 0 || hi < lo || hi >= nn) return;
  BoxReach r;
  bx_reach(n, d, lo, hi, &r);
#if defined(__SSE2__)
  if (d == 1) return;
  line_vector(line, step, n, d, scratch, lo, hi, r);
#else
  uint64_t *P = scratch, *L = P + n, *H = L + n, *L2 = H + n, *H2 = L2 + n;
  uint32_t any = 0;
  for (int64_t i = r.first_lo; i <= r.first_hi; i++) {
    uint32_t px = *at(line, step, static_cast<uint64_t>(i));
    any |= px;
    P[i] = spread(px);
  }
  if (any == 0) return;
  Windows w = windows_of(d);
  uint64_t R = reciprocal(w.D);
  bx_pass1_r(P, L, H, n, w.lo1, w.hi1, r.second_lo, r.second_hi);
  bx_pass_r(L, L2, n, w.lo2, w.hi2, r.third_lo, r.third_hi);
  bx_pass_r(H, H2, n, w.lo2, w.hi2, r.third_lo, r.third_hi);
  bx_pass_r(L2, L, n, w.lo3, w.hi3, lo, hi);
  bx_pass_r(H2, H, n, w.lo3, w.hi3, lo, hi);
  for (int64_t i = lo; i <= hi; i++)
    *at(line, step, static_cast<uint64_t>(i)) = pack(L[i], H[i], R);
#endif
}

}  // namespace layer
