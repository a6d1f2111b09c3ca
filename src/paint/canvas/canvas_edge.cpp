// Edge strips: saving and restoring the strips between two rectangles.
#include "paint/canvas/canvas_edge.h"

#include "paint/canvas/canvas.h"
#include "std/text/mem.h"

namespace canvas_edge {

namespace {

uint8_t* g_buf = nullptr;
uint64_t g_cap = 0;

// The outer rectangle lies inside the canvas and holds the inner one.
bool rects_ok(const canvas::Canvas* c, uint64_t X0, uint64_t X1, uint64_t Y0, uint64_t Y1,
              uint64_t a, uint64_t b, uint64_t cy, uint64_t d) {
  return c->pixels != nullptr && X1 <= c->width && Y1 <= c->height && X0 <= a && a <= b &&
         b <= X1 && Y0 <= cy && cy <= d && d <= Y1;
}

}  // namespace

uint64_t edge_capacity() {
  return g_cap;
}

bool edge_save(canvas::Canvas* c, uint64_t X0, uint64_t X1, uint64_t Y0, uint64_t Y1, uint64_t a,
               uint64_t b, uint64_t cy, uint64_t d) {
  if (X1 <= X0 || Y1 <= Y0) return false;
  if (!rects_ok(c, X0, X1, Y0, Y1, a, b, cy, d)) return false;
  uint64_t need = (X1 - X0) * (Y1 - Y0) * 4;
  if (need > g_cap) {
    if (g_cap > 0) {
      mem::heap_free(g_buf, g_cap);
      g_buf = nullptr;
      g_cap = 0;
    }
    g_buf = static_cast<uint8_t*>(mem::heap_alloc(need));
    if (g_buf == nullptr) return false;
    g_cap = need;
  }
  edge_copy(c, true, X0, X1, Y0, Y1, a, b, cy, d);
  return true;
}

void edge_restore(canvas::Canvas* c, uint64_t X0, uint64_t X1, uint64_t Y0, uint64_t Y1, uint64_t a,
                  uint64_t b, uint64_t cy, uint64_t d) {
  edge_copy(c, false, X0, X1, Y0, Y1, a, b, cy, d);
}

void edge_copy(canvas::Canvas* c, bool save, uint64_t X0, uint64_t X1, uint64_t Y0, uint64_t Y1,
               uint64_t a, uint64_t b, uint64_t cy, uint64_t d) {
  if (X1 <= X0 || Y1 <= Y0 || !rects_ok(c, X0, X1, Y0, Y1, a, b, cy, d)) return;
  // The strips of the rectangles must fit the buffer of the last save.
  if ((X1 - X0) * (Y1 - Y0) * 4 > g_cap) return;
  uint64_t off = 0;
  auto move = [&](uint64_t y, uint64_t x0, uint64_t x1) {
    if (x1 <= x0) return;
    uint8_t* px = reinterpret_cast<uint8_t*>(c->pixels + y * c->width + x0);
    uint64_t n = (x1 - x0) * 4;
    if (save) {
      __builtin_memcpy(g_buf + off, px, n);
    } else {
      __builtin_memcpy(px, g_buf + off, n);
    }
    off += n;
  };
  for (uint64_t y = Y0; y < Y1; y++) {
    if (cy <= y && y < d) {
      move(y, X0, a);
      move(y, b, X1);
    } else {
      move(y, X0, X1);
    }
  }
}

}  // namespace canvas_edge
