// Span kernels shared by the canvas fills and the layer compositing: runs of
// one stored word, the integer source-over of one colour over a run, and the
// source-over of a run of premultiplied pixels. Each has an SSE2 body and a
// plain body that give the same bits; the module state they count into lives
// here too.
#pragma once

#include <cstdint>

#include "lib/gc/rt.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace canvas {

// Module counters of canvas.cpp and the A8 truncation flag of the blending.
extern uint64_t g_px_store;
extern uint64_t g_px_blend;
extern int32_t g_a8_trunc;

// a * b for sizes, ending the process when the product does not fit.
inline uint64_t mul_checked(uint64_t a, uint64_t b) {
  uint64_t r;
  if (__builtin_mul_overflow(a, b, &r)) rt::panic("size overflow");
  return r;
}

// Stores word w into p[0 .. n-1].
inline void span_fill(uint32_t* p, uint64_t n, uint32_t w) {
#if defined(__x86_64__)
  // Long runs: the string store of the doubled word, which the processor
  // performs in whole cache lines.
  if (n >= 1024) {
    if ((reinterpret_cast<uintptr_t>(p) & 7) != 0) {
      *p++ = w;
      n--;
    }
    uint64_t w2 = uint64_t{w} << 32 | w;
    uint64_t count = n / 2;
    void* dst = p;
    __asm__ volatile("rep stosq" : "+D"(dst), "+c"(count) : "a"(w2) : "memory");
    if (n & 1) p[n - 1] = w;
    return;
  }
#endif
#if defined(__SSE2__)
  uint64_t i = 0;
  // Reach 16-byte alignment word by word (pixel rows are 4-byte aligned).
  while (i < n && (reinterpret_cast<uintptr_t>(p + i) & 15) != 0) p[i++] = w;
  __m128i v = _mm_set1_epi32(static_cast<int>(w));
  for (; i + 16 <= n; i += 16) {
    _mm_store_si128(reinterpret_cast<__m128i*>(p + i), v);
    _mm_store_si128(reinterpret_cast<__m128i*>(p + i + 4), v);
    _mm_store_si128(reinterpret_cast<__m128i*>(p + i + 8), v);
    _mm_store_si128(reinterpret_cast<__m128i*>(p + i + 12), v);
  }
  for (; i + 4 <= n; i += 4) _mm_store_si128(reinterpret_cast<__m128i*>(p + i), v);
  for (; i < n; i++) p[i] = w;
#else
  uint64_t i = 0;
  uint64_t w2 = uint64_t{w} << 32 | w;
  for (; i + 2 <= n; i += 2) __builtin_memcpy(p + i, &w2, 8);
  if (i < n) p[i] = w;
#endif
}

#if defined(__SSE2__)
// (b * w) >> 8 for every byte b of v, w being the 16-bit lanes of `w`
// (each 0..256, the same in both lanes of a pixel): the even and the odd
// bytes of each lane are moved to the lane's high byte, where
// (b << 8) * w >> 16 = (b * w) >> 8.
inline __m128i scale_bytes(__m128i v, __m128i w) {
  const __m128i odd = _mm_set1_epi16(static_cast<short>(0xFF00));
  __m128i even = _mm_mulhi_epu16(_mm_slli_epi16(v, 8), w);
  __m128i high = _mm_mulhi_epu16(_mm_and_si128(v, odd), w);
  return _mm_or_si128(even, _mm_slli_epi16(high, 8));
}
#endif

// Integer source-over of one colour over p[0 .. n-1]: a pixel whose alpha
// byte is 0 becomes pm (the premultiplied colour), any other pixel becomes
// pm + ((d_c * (256 - t)) >> 8) per channel, which is over_t of the pixel
// with weight t when pm is the colour premultiplied by t. Returns how many
// pixels had a nonzero alpha (those are counted as blends).
inline uint64_t span_over_colour(uint32_t* p, uint64_t n, uint32_t pm, uint32_t t) {
  uint64_t blended = 0;
  uint64_t i = 0;
  const uint32_t inv = 256 - t;
#if defined(__SSE2__)
  const __m128i c = _mm_set1_epi32(static_cast<int>(pm));
  const __m128i invv = _mm_set1_epi16(static_cast<short>(inv));
  const __m128i zero = _mm_setzero_si128();
  const __m128i amask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  // One step over four pixels: (d << 8) * inv >> 16 = (d * inv) >> 8 per
  // 16-bit lane, nothing added where the alpha byte is 0; each such pixel
  // adds 1 to its lane of `clear_count` (the mask is -1 there).
  __m128i clear_count = zero;
  auto step = [&](uint32_t* q) {
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
    __m128i clear = _mm_cmpeq_epi32(_mm_and_si128(d, amask), zero);
    __m128i add = _mm_andnot_si128(clear, scale_bytes(d, invv));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(q), _mm_add_epi8(c, add));
    clear_count = _mm_sub_epi32(clear_count, clear);
  };
  for (; i + 8 <= n; i += 8) {
    step(p + i);
    step(p + i + 4);
  }
  for (; i + 4 <= n; i += 4) step(p + i);
  uint32_t lanes[4];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), clear_count);
  blended = i - (uint64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3]);
#endif
  for (; i < n; i++) {
    uint32_t d = p[i];
    if ((d >> 24) == 0) {
      p[i] = pm;
      continue;
    }
    uint32_t rb = (((d & 0x00FF00FFu) * inv) >> 8) & 0x00FF00FFu;
    uint32_t ga = ((((d >> 8) & 0x00FF00FFu) * inv) >> 8) & 0x00FF00FFu;
    p[i] = pm + (rb | ga << 8);
    blended++;
  }
  return blended;
}

// Source-over of premultiplied pixels s onto d at full opacity: a source
// pixel with alpha 0 leaves d; otherwise each channel becomes
// min(255, s_c + ((d_c * (256 - s_a)) >> 8)).
inline void span_over_pixels(uint32_t* d, const uint32_t* s, uint64_t n) {
  uint64_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i k256 = _mm_set1_epi32(256);
  const __m128i k255 = _mm_set1_epi32(255);
  auto step = [&](uint64_t j) {
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + j));
    __m128i sa = _mm_srli_epi32(sv, 24);
    __m128i clear = _mm_cmpeq_epi32(sa, zero);
    int m = _mm_movemask_ps(_mm_castsi128_ps(clear));
    if (m == 15) return;
    if (m == 0 && _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(sa, k255))) == 15) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), sv);
      return;
    }
    __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j));
    __m128i inv = _mm_sub_epi32(k256, sa);
    inv = _mm_or_si128(inv, _mm_slli_epi32(inv, 16));
    // A source pixel of alpha 0 has inv 256, which gives d back, and adds
    // nothing.
    __m128i out = _mm_adds_epu8(_mm_andnot_si128(clear, sv), scale_bytes(dv, inv));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), out);
  };
  for (; i + 8 <= n; i += 8) {
    step(i);
    step(i + 4);
  }
  for (; i + 4 <= n; i += 4) step(i);
#endif
  for (; i < n; i++) {
    uint32_t sw = s[i];
    uint32_t sa = sw >> 24;
    if (sa == 0) continue;
    if (sa == 255) {
      d[i] = sw;
      continue;
    }
    uint32_t dw = d[i];
    uint32_t inv = 256 - sa;
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
      uint32_t v = ((sw >> sh) & 255) + ((((dw >> sh) & 255) * inv) >> 8);
      out |= (v > 255 ? 255 : v) << sh;
    }
    d[i] = out;
  }
}

// Opacity mix of premultiplied pixels s onto d with k = opacity + 1 (1..256):
// a source word 0 leaves d; otherwise each channel becomes
// min(255, (s_c * k + d_c * inv) >> 8) with inv = (t + (t >> 8)) >> 8,
// t = 65535 - s_a * k.
inline void span_mix_pixels(uint32_t* d, const uint32_t* s, uint64_t n, uint32_t k) {
  uint64_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i kv = _mm_set1_epi32(static_cast<int>(k));
  const __m128i all = _mm_set1_epi32(65535);
  for (; i + 4 <= n; i += 4) {
    __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    __m128i clear = _mm_cmpeq_epi32(sv, zero);
    if (_mm_movemask_epi8(clear) == 0xFFFF) continue;
    __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    __m128i t = _mm_sub_epi32(all, _mm_mullo_epi16(_mm_srli_epi32(sv, 24), kv));
    __m128i inv = _mm_srli_epi32(_mm_add_epi32(t, _mm_srli_epi32(t, 8)), 8);
    __m128i w = _mm_or_si128(kv, _mm_slli_epi32(inv, 16));
    __m128i sd_lo = _mm_unpacklo_epi8(sv, dv);
    __m128i sd_hi = _mm_unpackhi_epi8(sv, dv);
    __m128i r0 = _mm_madd_epi16(_mm_unpacklo_epi8(sd_lo, zero), _mm_shuffle_epi32(w, 0x00));
    __m128i r1 = _mm_madd_epi16(_mm_unpackhi_epi8(sd_lo, zero), _mm_shuffle_epi32(w, 0x55));
    __m128i r2 = _mm_madd_epi16(_mm_unpacklo_epi8(sd_hi, zero), _mm_shuffle_epi32(w, 0xAA));
    __m128i r3 = _mm_madd_epi16(_mm_unpackhi_epi8(sd_hi, zero), _mm_shuffle_epi32(w, 0xFF));
    __m128i p01 = _mm_packs_epi32(_mm_srli_epi32(r0, 8), _mm_srli_epi32(r1, 8));
    __m128i p23 = _mm_packs_epi32(_mm_srli_epi32(r2, 8), _mm_srli_epi32(r3, 8));
    // A source word 0 has inv 256 and gives d back unchanged.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(p01, p23));
  }
#endif
  for (; i < n; i++) {
    uint32_t sw = s[i];
    if (sw == 0) continue;
    uint32_t t = 65535 - (sw >> 24) * k;
    uint32_t inv = (t + (t >> 8)) >> 8;
    uint32_t dw = d[i];
    uint32_t out = 0;
    for (int sh = 0; sh < 32; sh += 8) {
      uint32_t v = (((sw >> sh) & 255) * k + ((dw >> sh) & 255) * inv) >> 8;
      out |= (v > 255 ? 255 : v) << sh;
    }
    d[i] = out;
  }
}

}  // namespace canvas
