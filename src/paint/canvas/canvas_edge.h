// Edge strips around a partial repaint: the pixels between an outer and an
// inner rectangle of the canvas are saved before the outer rectangle is
// repainted and written back afterwards, so that only the inner rectangle
// changes. One save buffer, kept and reused. Main thread only.
#pragma once

#include <cstdint>

namespace canvas {
struct Canvas;
}

namespace canvas_edge {

// Rectangles are given as both x bounds, then both y bounds: outer columns
// X0..X1-1, rows Y0..Y1-1; inner columns a..b-1, rows c..d-1 inside it.
bool edge_save(canvas::Canvas* c, uint64_t X0, uint64_t X1, uint64_t Y0, uint64_t Y1, uint64_t a,
               uint64_t b, uint64_t cy, uint64_t d);
void edge_restore(canvas::Canvas* c, uint64_t X0, uint64_t X1, uint64_t Y0, uint64_t Y1, uint64_t a,
                  uint64_t b, uint64_t cy, uint64_t d);
void edge_copy(canvas::Canvas* c, bool save, uint64_t X0, uint64_t X1, uint64_t Y0, uint64_t Y1,
               uint64_t a, uint64_t b, uint64_t cy, uint64_t d);
// Capacity of the save buffer in bytes.
uint64_t edge_capacity();

}  // namespace canvas_edge
