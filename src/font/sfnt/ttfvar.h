// Fixed-point arithmetic of font variations (16.16 values and F2Dot14
// coordinates held in signed 64-bit integers, rounding halves away from
// zero) and the interpolation of untouched points of glyph variations.
#pragma once

#include <cstdint>

namespace ttfvar {

int64_t vf_mulfix(int64_t a, int64_t b);
int64_t vf_muldiv(int64_t a, int64_t b, int64_t c);
int64_t vf_divfix(int64_t a, int64_t b);
int64_t vf_round(int64_t x);
inline int64_t ld64(const int64_t* words, uint64_t i) {
  return words[i];
}
inline void st64(int64_t* words, uint64_t i, int64_t v) {
  words[i] = v;
}

// Infers the deltas (16.16, in place) of the points that `touched` does not
// mark, contour by contour; `ends` holds each contour's last point index,
// rising (the callers check that before they vary a glyph).
void gv_iup(const int64_t* base, int64_t* deltas, const uint8_t* touched, const uint32_t* ends,
            int64_t contours);
// Sets the deltas of points first..last from the reference points r1 and r2.
void gv_interp(const int64_t* base, int64_t* deltas, int64_t first, int64_t last, int64_t r1,
               int64_t r2);

}  // namespace ttfvar
