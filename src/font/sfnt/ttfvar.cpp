// Fixed-point arithmetic of font variations and the interpolation of
// untouched points (IUP) of glyph variations, as OpenType `gvar` defines it.
#include "font/sfnt/ttfvar.h"

#include "lib/gc/rt.h"

namespace ttfvar {

static int64_t mul(int64_t a, int64_t b) {
  int64_t p;
  if (__builtin_mul_overflow(a, b, &p)) rt::panic("fixed-point product out of range");
  return p;
}

static int64_t add(int64_t a, int64_t b) {
  int64_t p;
  if (__builtin_add_overflow(a, b, &p)) rt::panic("fixed-point sum out of range");
  return p;
}

static int64_t mag(int64_t a) {
  if (a == INT64_MIN) rt::panic("fixed-point value out of range");
  return a < 0 ? -a : a;
}

int64_t vf_mulfix(int64_t a, int64_t b) {
  int64_t p = mul(a, b);
  return p >= 0 ? add(p, 32768) >> 16 : -(add(mag(p), 32768) >> 16);
}

int64_t vf_muldiv(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  bool neg = (a < 0) != (b < 0);
  if (c < 0) neg = !neg;
  int64_t ac = mag(c);
  int64_t q = add(mul(mag(a), mag(b)), ac >> 1) / ac;
  return neg ? -q : q;
}

int64_t vf_divfix(int64_t a, int64_t b) {
  return vf_muldiv(a, 65536, b);
}

int64_t vf_round(int64_t x) {
  return x >= 0 ? add(x, 32768) >> 16 : -(add(mag(x), 32768) >> 16);
}

void gv_interp(const int64_t* base, int64_t* deltas, int64_t first, int64_t last, int64_t r1,
               int64_t r2) {
  if (first > last) return;
  // References at the same coordinate: OpenType `gvar` infers their common
  // delta when they agree, and no delta at all when they differ.
  int64_t lo = base[r1], hi = base[r2], dlo = deltas[r1], dhi = deltas[r2];
  if (lo > hi) {
    int64_t t = lo;
    lo = hi, hi = t;
    t = dlo;
    dlo = dhi, dhi = t;
  }
  int64_t scale = 0;
  if (lo != hi) {
    int64_t span = mul(hi - lo, 65536);
    scale = vf_muldiv(add(span, dhi - dlo), 65536, span);
  }
  for (int64_t i = first; i <= last; i++) {
    int64_t x = base[i];
    if (lo == hi)
      deltas[i] = dlo == dhi ? dlo : 0;
    else if (x <= lo)
      deltas[i] = dlo;
    else if (x >= hi)
      deltas[i] = dhi;
    else
      deltas[i] = add(dlo, mul(x - lo, scale - 65536));
  }
}

void gv_iup(const int64_t* base, int64_t* deltas, const uint8_t* touched, const uint32_t* ends,
            int64_t contours) {
  int64_t start = 0;
  for (int64_t c = 0; c < contours; c++) {
    int64_t end = ends[c];
    int64_t first = -1;
    for (int64_t i = start; i <= end; i++)
      if (touched[i]) {
        first = i;
        break;
      }
    if (first >= 0) {
      int64_t prev = first;
      for (int64_t i = first + 1; i <= end; i++) {
        if (!touched[i]) continue;
        gv_interp(base, deltas, prev + 1, i - 1, prev, i);
        prev = i;
      }
      if (prev == first) {
        for (int64_t i = start; i <= end; i++) deltas[i] = deltas[first];
      } else {
        gv_interp(base, deltas, prev + 1, end, prev, first);
        if (first != start) gv_interp(base, deltas, start, first - 1, prev, first);
      }
    }
    start = end + 1;
  }
}

}  // namespace ttfvar
