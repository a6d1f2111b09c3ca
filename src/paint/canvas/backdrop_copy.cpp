// Backdrop copies with mirrored edges.
#include "paint/canvas/backdrop_copy.h"

namespace backdrop_copy {

int64_t bd_mirror(int64_t i, int64_t n) {
  if (n <= 1) return 0;
  int64_t p = 2 * n;
  int64_t m = i % p;
  if (m < 0) m += p;
  return m < n ? m : p - 1 - m;
}

void backdrop_fill(const uint32_t* canvas, uint64_t stride, uint32_t* backdrop, int64_t x0,
                   int64_t y0, int64_t x1, int64_t y1, int64_t vx0, int64_t vy0, int64_t vx1,
                   int64_t vy1, bool mirror) {
  if (x1 <= x0 || y1 <= y0) return;
  auto bw = static_cast<uint64_t>(x1 - x0);
  int64_t bh = y1 - y0;
  if (!mirror) {
    for (int64_t r = 0; r < bh; r++) {
      const uint32_t* src = canvas + static_cast<uint64_t>(y0 + r) * stride + x0;
      __builtin_memcpy(backdrop + static_cast<uint64_t>(r) * bw, src, bw * 4);
    }
    return;
  }
  // Mirroring reads only the valid rectangle; an empty one gives nothing.
  int64_t vw = vx1 - vx0, vh = vy1 - vy0;
  if (vw <= 0 || vh <= 0) return;
  int64_t mx0 = x0 > vx0 ? x0 : vx0, mx1 = x1 < vx1 ? x1 : vx1;
  for (int64_t r = 0; r < bh; r++) {
    int64_t sy = vy0 + bd_mirror(y0 + r - vy0, vh);
    const uint32_t* srow = canvas + static_cast<uint64_t>(sy) * stride;
    uint32_t* drow = backdrop + static_cast<uint64_t>(r) * bw;
    if (mx1 > mx0) {
      __builtin_memcpy(drow + (mx0 - x0), srow + mx0, static_cast<uint64_t>(mx1 - mx0) * 4);
    }
    int64_t left_end = vx0 < x1 ? vx0 : x1;
    for (int64_t x = x0; x < left_end; x++) drow[x - x0] = srow[vx0 + bd_mirror(x - vx0, vw)];
    for (int64_t x = x0 > vx1 ? x0 : vx1; x < x1; x++) {
      drow[x - x0] = srow[vx0 + bd_mirror(x - vx0, vw)];
    }
  }
}

}  // namespace backdrop_copy
