// Helpers of the pixel surface tests: a canvas that frees itself, a raster
// of given cells, byte access to stored words and a small deterministic
// random source.
#pragma once

#include <cstdint>
#include <vector>

#include "font/raster/raster.h"
#include "paint/canvas/canvas.h"

namespace pixel_test {

// A canvas made and freed with the test's scope (plain memory, not collected).
struct OwnedCanvas {
  canvas::Canvas c;
  OwnedCanvas(uint64_t w, uint64_t h) {
    canvas::canvas_new(&c);
    canvas::canvas_init(&c, w, h);
  }
  ~OwnedCanvas() { canvas::canvas_free(&c); }
  canvas::Canvas* operator->() { return &c; }
  canvas::Canvas* get() { return &c; }
  uint32_t& at(uint64_t x, uint64_t y) { return c.pixels[y * c.width + x]; }
};

// A finished raster of w x h cells all holding v, with its own buffer.
struct CellRaster {
  std::vector<double> cells;
  raster::Raster r{};
  CellRaster(uint64_t w, uint64_t h, double v) : cells((w + 2) * h, 0.0) {
    for (uint64_t y = 0; y < h; y++)
      for (uint64_t x = 0; x < w; x++) cells[y * (w + 2) + x] = v;
    r.cells = cells.data();
    r.capacity = cells.size() * 8;
    r.width = w;
    r.height = h;
    r.stride = w + 2;
    r.ok = 1;
  }
  void set(uint64_t x, uint64_t y, double v) { cells[y * r.stride + x] = v; }
};

// Stored word from memory bytes R, G, B, A.
constexpr uint32_t word(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return r | g << 8 | b << 16 | a << 24;
}
inline uint32_t byte_of(uint32_t w, int i) {
  return (w >> (8 * i)) & 255;
}

// xorshift64*: the same sequence on every run.
struct Rng {
  uint64_t s;
  explicit Rng(uint64_t seed) : s(seed * 2 + 1) {}
  uint64_t next() {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return s * 0x2545F4914F6CDD1Dull;
  }
  uint32_t u32() { return static_cast<uint32_t>(next() >> 32); }
  // A valid premultiplied word (no colour byte above alpha).
  uint32_t premul() {
    uint32_t a = u32() & 255;
    uint32_t r = a ? u32() % (a + 1) : 0, g = a ? u32() % (a + 1) : 0;
    uint32_t b = a ? u32() % (a + 1) : 0;
    return word(r, g, b, a);
  }
};

}  // namespace pixel_test
