// Pieces shared by the reduced-copy blurs of the layer module: the sample
// positions of an enlargement and the box-filter reduction of a rectangle.
#pragma once

#include <cstdint>

namespace layer {

// Sample of destination offset c when enlarging by k onto n small pixels:
// the centre of pixel c in small-pixel units less a half, in 1/256 steps.
struct Sample {
  uint32_t i0, i1;  // left (upper) and right (lower) small index
  uint32_t f;       // fraction 0..255 towards i1
};

inline Sample sample_at(int64_t c, int64_t k, uint64_t n) {
  int64_t t = (2 * c + 1) * 128 / k - 128;
  if (t < 0) t = 0;
  auto i0 = static_cast<uint64_t>(t >> 8);
  if (i0 > n - 1) i0 = n - 1;
  uint64_t i1 = i0 + 1 > n - 1 ? n - 1 : i0 + 1;
  return {static_cast<uint32_t>(i0), static_cast<uint32_t>(i1), static_cast<uint32_t>(t & 255)};
}

// Fills the sw x sh small buffer with the means (to nearest, halves up) of
// the k x k blocks of the rectangle, the last ones clipped at its right and
// bottom edges. Calls the row checkpoint with `site` per small row unless it
// is 0. False when the accumulator cannot be allocated.
bool reduce_blocks(const uint32_t* src, uint64_t stride, int64_t x0, int64_t y0, int64_t x1,
                   int64_t y1, int64_t k, uint32_t* small, uint64_t sw, uint64_t sh, uint32_t site);

}  // namespace layer
