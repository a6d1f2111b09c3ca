// Helpers of the painter tests: a painter made and freed with the test's
// scope, commands and lists on the collected heap, pixel readers and a
// small image record with its own pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "paint/display/display.h"
#include "paint/painter/painter.h"

namespace painter_test {

using display::Cmd;
using display::DisplayList;

// A painter on the malloc heap (the record holds no collected reference).
struct OwnedPainter {
  std::unique_ptr<painter::Painter> p{new painter::Painter};
  OwnedPainter(uint64_t w, uint64_t h, uint64_t rows = UINT64_MAX) {
    painter::painter_new(p.get());
    ok = painter::painter_init_ras(p.get(), w, h, rows == UINT64_MAX ? h : rows);
  }
  ~OwnedPainter() { painter::painter_free(p.get()); }
  painter::Painter* get() { return p.get(); }
  painter::Painter* operator->() { return p.get(); }
  bool ok;
  // Stored word as 0xAARRGGBB (premultiplied).
  uint32_t at(uint64_t x, uint64_t y) const { return canvas::canvas_get(&p->canvas, x, y); }
  std::vector<uint32_t> pixels() const {
    return std::vector<uint32_t>(p->canvas.pixels,
                                 p->canvas.pixels + p->canvas.width * p->canvas.height);
  }
  void clear(uint32_t colour = 0) { canvas::canvas_clear(&p->canvas, colour); }
};

// A command of the kind with open clips and opacity 1.
inline Cmd* cmd(int32_t kind, double x = 0, double y = 0, double w = 0, double h = 0,
                uint32_t colour = 0) {
  Cmd* c = display::cmd_new(kind).value;
  c->x = x;
  c->y = y;
  c->w = w;
  c->h = h;
  c->color = colour;
  c->opacity = 1;
  c->clip_x0 = c->clip_y0 = -1e9;
  c->clip_x1 = c->clip_y1 = 1e9;
  return c;
}

inline DisplayList* list_of(std::initializer_list<Cmd*> cmds) {
  DisplayList* l = display::dl_new().value;
  for (Cmd* c : cmds) display::dl_append(l, c);
  return l;
}

// An image record with w x h straight RGBA pixels held by the test.
struct TestImage {
  std::vector<uint32_t> words;
  image::DecodedImage img{};
  TestImage(uint64_t w, uint64_t h, uint32_t fill = 0xFF0000FFu) : words(w * h, fill) {
    img.pixels = reinterpret_cast<uint8_t*>(words.data());
    img.width = w;
    img.height = h;
    img.byte_size = w * h * 4;
    img.ok = 1;
  }
  uint32_t& at(uint64_t x, uint64_t y) { return words[y * img.width + x]; }
  double handle() const { return static_cast<double>(image::image_handle(&img)); }
};

// Pixel word (R low) of a colour 0xAARRGGBB.
inline uint32_t word_of(uint32_t colour) {
  return painter::swap_rb(colour);
}

}  // namespace painter_test
