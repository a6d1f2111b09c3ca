// The canvas record: life cycle, clears, row scrolling, direct pixel access,
// colour words and the pixel statistics counters.
#include "paint/canvas/canvas.h"

#include "paint/canvas/span_internal.h"
#include "std/text/mem.h"

namespace canvas {

uint64_t g_px_store = 0;
uint64_t g_px_blend = 0;

Canvas* canvas_new(Canvas* c) {
  __builtin_memset(static_cast<void*>(c), 0, sizeof(Canvas));
  return c;
}

bool canvas_init(Canvas* c, uint64_t width, uint64_t height) {
  c->width = width;
  c->height = height;
  uint64_t px = 0;
  uint64_t bytes = 0;
  bool fits = !__builtin_mul_overflow(width, height, &px) && !__builtin_mul_overflow(px, 4, &bytes);
  c->byte_size = fits ? bytes : 0;
  c->pixels = fits ? static_cast<uint32_t*>(mem::heap_alloc(bytes)) : nullptr;
  c->clip_depth = 0;
  c->blend_mode = 0;
  c->clip_x0[0] = 0;
  c->clip_y0[0] = 0;
  c->clip_x1[0] = static_cast<double>(width);
  c->clip_y1[0] = static_cast<double>(height);
  c->clip_mask[0] = nullptr;
  for (int i = 0; i < 256; i++) c->frac255[i] = i / 255.0;
  c->ok = c->pixels != nullptr ? 1 : 0;
  return c->ok != 0;
}

void canvas_free(Canvas* c) {
  uint64_t mask_bytes = c->width * c->height;
  for (uint64_t i = 0; i <= c->clip_depth && i < kClipEntries; i++) {
    if (c->clip_mask[i] != nullptr) {
      mem::heap_free(c->clip_mask[i], mask_bytes);
      c->clip_mask[i] = nullptr;
    }
  }
  mem::heap_free(c->pixels, c->byte_size);
  c->pixels = nullptr;
  c->ok = 0;
}

bool canvas_ok(const Canvas* c) {
  return c->ok != 0;
}
uint64_t canvas_width(const Canvas* c) {
  return c->width;
}
uint64_t canvas_height(const Canvas* c) {
  return c->height;
}
uint32_t* canvas_pixels(const Canvas* c) {
  return c->pixels;
}
uint32_t* canvas_row(const Canvas* c, uint64_t y) {
  return c->pixels + y * c->width;
}
void canvas_set_blend(Canvas* c, int32_t mode) {
  c->blend_mode = mode;
}
int32_t canvas_blend_mode(const Canvas* c) {
  return c->blend_mode;
}
bool canvas_mode_normal(const Canvas* c) {
  return c->blend_mode == 0;
}

uint32_t premul_word(uint32_t colour) {
  uint32_t a = color_a(colour);
  uint32_t r = (color_r(colour) * a + 127) / 255;
  uint32_t g = (color_g(colour) * a + 127) / 255;
  uint32_t b = (color_b(colour) * a + 127) / 255;
  return a << 24 | b << 16 | g << 8 | r;
}

void canvas_clear(Canvas* c, uint32_t colour) {
  if (c->ok == 0) return;
  span_fill(c->pixels, c->width * c->height, premul_word(colour));
}

void canvas_clear_band(Canvas* c, uint64_t y0, uint64_t y1, uint32_t colour) {
  if (c->ok == 0) return;
  if (y1 > c->height) y1 = c->height;
  if (y0 >= y1) return;
  span_fill(c->pixels + y0 * c->width, (y1 - y0) * c->width, premul_word(colour));
}

void canvas_clear_rect(Canvas* c, uint64_t x0, uint64_t x1, uint64_t y0, uint64_t y1,
                       uint32_t colour) {
  if (c->ok == 0) return;
  if (x1 > c->width) x1 = c->width;
  if (y1 > c->height) y1 = c->height;
  if (y0 >= y1 || x0 >= x1) return;
  uint32_t w = premul_word(colour);
  for (uint64_t y = y0; y < y1; y++) span_fill(c->pixels + y * c->width + x0, x1 - x0, w);
}

bool canvas_rollen(Canvas* c, int64_t dy) {
  if (c->ok == 0) return false;
  uint64_t g = dy < 0 ? 0 - static_cast<uint64_t>(dy) : static_cast<uint64_t>(dy);
  if (g == 0 || g >= c->height) return false;
  uint64_t row = c->width * 4;
  uint64_t n = (c->height - g) * row;
  auto* base = reinterpret_cast<uint8_t*>(c->pixels);
  if (dy > 0) {
    __builtin_memmove(base, base + g * row, n);
  } else {
    __builtin_memmove(base + g * row, base, n);
  }
  return true;
}

uint32_t canvas_get(const Canvas* c, uint64_t x, uint64_t y) {
  if (x >= c->width || y >= c->height || c->pixels == nullptr) return 0;
  uint32_t w = c->pixels[y * c->width + x];
  return (w & 0xFF000000u) | (w & 255) << 16 | (w & 0xFF00) | ((w >> 16) & 255);
}

void canvas_set_raw(Canvas* c, uint64_t x, uint64_t y, uint32_t word) {
  if (x >= c->width || y >= c->height || c->pixels == nullptr) return;
  c->pixels[y * c->width + x] =
      (word & 0xFF000000u) | (word & 255) << 16 | (word & 0xFF00) | ((word >> 16) & 255);
}

uint64_t px_store() {
  return g_px_store;
}
uint64_t px_blend() {
  return g_px_blend;
}
void px_reset() {
  g_px_store = 0, g_px_blend = 0;
}
void px_add_store(uint64_t n) {
  g_px_store += n;
}
void px_add_blend(uint64_t n) {
  g_px_blend += n;
}

}  // namespace canvas
