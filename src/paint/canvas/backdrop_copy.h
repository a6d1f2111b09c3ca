// Copying the canvas behind a layer into a backdrop buffer for a backdrop
// filter; pixels outside the valid area of the canvas are taken from inside
// it by mirroring, the edge pixel repeated at each fold.
#pragma once

#include <cstdint>

namespace backdrop_copy {

// i folded into [0, n) by mirroring; 0 when n <= 1.
int64_t bd_mirror(int64_t i, int64_t n);

// Fills the (x1 - x0) x (y1 - y0) backdrop buffer, rows contiguous, from the
// canvas rectangle. Without mirroring the rectangle lies inside the canvas;
// with it, pixels outside the valid rectangle vx0..vx1, vy0..vy1 are
// mirrored into it.
void backdrop_fill(const uint32_t* canvas, uint64_t stride, uint32_t* backdrop, int64_t x0,
                   int64_t y0, int64_t x1, int64_t y1, int64_t vx0, int64_t vy0, int64_t vx1,
                   int64_t vy1, bool mirror);

}  // namespace backdrop_copy
