// Canvas pixels (premultiplied RGBA, read as words 0xAABBGGRR) into BGRX
// rows of a byte buffer (words 0x00RRGGBB) for the window surface: whole
// rectangles, full-width rows, changed stripes in place, and the shift of
// converted rows after a scroll.
#pragma once

#include <cstdint>

#include "paint/canvas/canvas.h"
#include "std/text/mem.h"

namespace tavrel_app {

// Converts n pixels: red and blue change places, the alpha byte becomes 0.
void row_to_bgrx(const uint32_t* src, uint32_t* dst, uint64_t n);
// The width x height rectangle at (x0, y0) into the buffer (length set to
// width * height * 4); outside the canvas the fill colour (low 24 bits).
void to_bgrx_window(const canvas::Canvas* c, mem::MemBuf* buf, uint64_t x0, uint64_t y0,
                    uint64_t width, uint64_t height, uint32_t fill);
void to_bgrx_part(const canvas::Canvas* c, mem::MemBuf* buf, uint64_t width, uint64_t height,
                  uint32_t fill);
// Rows y0 .. y0 + rows - 1 at the canvas's width, pixel by pixel.
void to_bgrx(const canvas::Canvas* c, mem::MemBuf* buf, uint64_t y0, uint64_t rows, uint32_t fill);
// Reconverts rows y0 .. y1 - 1 in place into a buffer holding the whole
// canvas; nothing when the buffer is shorter than y1 rows.
void to_bgrx_stripes(const canvas::Canvas* c, mem::MemBuf* buf, uint64_t y0, uint64_t y1,
                     uint32_t fill);
// Moves the rows of a converted buffer by dy rows (positive: content up).
void bgrx_rollen(mem::MemBuf* buf, uint64_t width, uint64_t rows, int64_t dy);

}  // namespace tavrel_app
