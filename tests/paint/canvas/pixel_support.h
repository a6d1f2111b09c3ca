// Helpers of the pixel surface tests: a canvas that frees itself, byte
// access to stored words and a small deterministic random source.
#pragma once

#include <cstdint>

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
