// The pixel canvas: a surface of 32-bit premultiplied RGBA pixels (bytes R,
// G, B, A in memory) with a stack of up to 16 clip entries and a blend mode;
// clearing and scrolling, per-pixel blending with the separable blend modes,
// the clip stack (fractional rectangles, rounded rectangles, coverage masks),
// antialiased rectangle fills and the composition of coverage rasters,
// shadows and saved regions. Every procedure runs on the painting thread.
#pragma once

#include <cstdint>

namespace raster {
struct Raster;
}

namespace canvas {

constexpr uint64_t kClipEntries = 16;

// The surface record, embedded by value in its owner. Pixel and mask buffers
// come from the page heap; nothing here is collected.
struct Canvas {
  uint32_t* pixels;     // width * height words, rows without padding; null until init
  uint64_t width;       // pixels per row
  uint64_t height;      // rows
  uint64_t byte_size;   // width * height * 4
  uint64_t ok;          // 1 after a successful canvas_init
  uint64_t clip_depth;  // index of the top clip entry, 0..15
  double clip_x0[kClipEntries];
  double clip_y0[kClipEntries];
  double clip_x1[kClipEntries];      // exclusive
  double clip_y1[kClipEntries];      // exclusive
  uint8_t* clip_mask[kClipEntries];  // null, or width * height coverage bytes
  int32_t blend_mode;                // BlendMode number
  double frac255[256];               // frac255[i] = i / 255.0
};

// Separable blend modes of the canvas; layer compositing adds plus-lighter.
enum BlendMode : int32_t {
  kBlendNormal = 0,
  kBlendMultiply = 1,
  kBlendScreen = 2,
  kBlendOverlay = 3,
  kBlendDarken = 4,
  kBlendLighten = 5,
  kBlendDifference = 6,
  kBlendExclusion = 7,
  kBlendPlusLighter = 8,
};

// ---------------------------------------------------------------------------
// Life cycle and whole-surface operations
// ---------------------------------------------------------------------------

Canvas* canvas_new(Canvas* c);
// Allocates zeroed pixels; false (ok = 0) when width * height is 0, when the
// byte size does not fit in 64 bits, or when the page heap gives nothing.
bool canvas_init(Canvas* c, uint64_t width, uint64_t height);
void canvas_free(Canvas* c);
bool canvas_ok(const Canvas* c);
uint64_t canvas_width(const Canvas* c);
uint64_t canvas_height(const Canvas* c);
uint32_t* canvas_pixels(const Canvas* c);
// Address of the first word of row y; no bounds check.
uint32_t* canvas_row(const Canvas* c, uint64_t y);
void canvas_set_blend(Canvas* c, int32_t mode);
int32_t canvas_blend_mode(const Canvas* c);
bool canvas_mode_normal(const Canvas* c);

// Clears ignore the clip stack and the blend mode; colours are straight
// 0xAARRGGBB and are stored premultiplied.
void canvas_clear(Canvas* c, uint32_t colour);
void canvas_clear_band(Canvas* c, uint64_t y0, uint64_t y1, uint32_t colour);
void canvas_clear_rect(Canvas* c, uint64_t x0, uint64_t x1, uint64_t y0, uint64_t y1,
                       uint32_t colour);
// Moves the pixels by whole rows (dy > 0: content moves up); true when pixels
// moved. The uncovered rows keep their old contents.
bool canvas_rollen(Canvas* c, int64_t dy);

// The stored pixel as 0xAARRGGBB with premultiplied channels; 0 outside.
uint32_t canvas_get(const Canvas* c, uint64_t x, uint64_t y);
// Stores a premultiplied 0xAARRGGBB word as it is; ignored outside.
void canvas_set_raw(Canvas* c, uint64_t x, uint64_t y, uint32_t word);

// ---------------------------------------------------------------------------
// Colour words
// ---------------------------------------------------------------------------

inline uint32_t color_a(uint32_t colour) {
  return colour >> 24;
}
inline uint32_t color_r(uint32_t colour) {
  return (colour >> 16) & 255;
}
inline uint32_t color_g(uint32_t colour) {
  return (colour >> 8) & 255;
}
inline uint32_t color_b(uint32_t colour) {
  return colour & 255;
}
inline uint32_t color_of(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return a << 24 | r << 16 | g << 8 | b;
}
// The stored word of the colour taken as opaque (its alpha is ignored).
inline uint32_t opaque_word(uint32_t colour) {
  return 0xFF000000u + ((colour & 255) << 16) + (colour & 0xFF00) + ((colour >> 16) & 255);
}
// The stored (premultiplied) word of a straight colour.
uint32_t premul_word(uint32_t colour);

inline uint8_t ld8(const uint8_t* p) {
  return *p;
}
inline void st8(uint8_t* p, uint8_t v) {
  *p = v;
}
inline double ldf(const uint8_t* p) {
  return *p / 255.0;
}

// Pixel statistics: words stored by the fill fast paths and pixels blended.
uint64_t px_store();
uint64_t px_blend();
void px_reset();
void px_add_store(uint64_t n);
void px_add_blend(uint64_t n);

// ---------------------------------------------------------------------------
// Blending
// ---------------------------------------------------------------------------

// Per-pixel entry points (x, y pixel indices, straight colour, weights f64).
void canvas_blend(Canvas* c, uint64_t x, uint64_t y, uint32_t colour, double alpha);
void canvas_blend_a8(Canvas* c, uint64_t x, uint64_t y, uint32_t colour, uint32_t coverage);
void blend_inside(Canvas* c, uint64_t x, uint64_t y, uint32_t colour, double f);
void blend_inside_m(Canvas* c, uint64_t x, uint64_t y, uint32_t colour, double f);
void blend_a8_inside(Canvas* c, uint64_t x, uint64_t y, uint32_t colour, uint32_t coverage);
void blend_raw(Canvas* c, uint64_t x, uint64_t y, uint32_t colour, double f);
void blend_raw_inner(Canvas* c, uint64_t x, uint64_t y, uint32_t colour, double f);
void canvas_blend_noclip_rect(Canvas* c, uint64_t x, uint64_t y, uint32_t colour, double f);
void blend_over(Canvas* c, uint64_t x, uint64_t y, uint32_t colour);
void a8_core(Canvas* c, uint64_t x, uint64_t y, uint32_t colour, uint32_t coverage);

// Word kernels.
uint32_t over_t(uint32_t d, uint32_t colour, uint32_t t);
uint32_t over_word(uint32_t d, uint32_t colour);
uint32_t blend_alpha_word(uint32_t d, uint32_t s, uint32_t coverage);
double blend_channel(int32_t mode, double s, double b);

// Small arithmetic.
uint32_t rnd255(uint32_t x);
uint32_t div255x2(uint32_t x);
uint32_t sk_muldiv255(uint32_t a, uint32_t b);
uint32_t alpha_inv256(uint32_t a, uint32_t k);
uint32_t to255(double v);
double f255(const Canvas* c, uint32_t i);
int64_t ceil_i64(double v);
int64_t floor_i64(double v);
void canvas_a8_trunc(bool on);

// ---------------------------------------------------------------------------
// Clip stack
// ---------------------------------------------------------------------------

bool clip_push_rect(Canvas* c, double x0, double y0, double x1, double y1);
bool clip_push_mask(Canvas* c, const raster::Raster* r, double x0, double y0, double x1, double y1);
// radii: top-left h, v, top-right h, v, bottom-right h, v, bottom-left h, v.
bool clip_push_round(Canvas* c, const double* radii, double x0, double y0, double x1, double y1);
void clip_pop(Canvas* c);
double clip_factor(const Canvas* c, int64_t x, int64_t y);
void clip_inner(const Canvas* c, int64_t* x0, int64_t* y0, int64_t* x1, int64_t* y1);
void clip_rect(const Canvas* c, double* x0, double* y0, double* x1, double* y1);
uint64_t clip_depth(const Canvas* c);
double clip_x0(const Canvas* c);
double clip_y0(const Canvas* c);
double clip_x1(const Canvas* c);
double clip_y1(const Canvas* c);
bool clip_has_mask(const Canvas* c);
bool clip_simple(const Canvas* c);
double overlap(double a0, double a1, double b0, double b1);
uint64_t ilo(double v, uint64_t limit);
uint64_t ihi(double v, uint64_t limit);
double rr_cov(const double* radii, double px, double py, double x0, double y0, double x1,
              double y1);
double rr_sqrt(double x);
double rr_rd(const double* radii, int i);
uint64_t clip_mask_copies();
uint64_t clip_mask_bytes();
void clip_mask_reset();

// ---------------------------------------------------------------------------
// Fills and composition
// ---------------------------------------------------------------------------

// Antialiased fill of [x0, x1) x [y0, y1) through the top clip entry.
void canvas_fill_rect(Canvas* c, double x0, double y0, double x1, double y1, uint32_t colour);
uint64_t cfr_stat(uint32_t i);
void cfr_reset();

// Colour through the coverage of a finished raster placed at (ox, oy).
void canvas_fill_raster(Canvas* c, const raster::Raster* r, uint64_t ox, uint64_t oy,
                        uint32_t colour);
// Colour through shape coverage times (1 - cut coverage).
void canvas_shadow_compose(Canvas* c, const raster::Raster* shape, const raster::Raster* cut,
                           uint64_t ox, uint64_t oy, uint32_t colour);
// Moves a region out into buf (w * h words) and clears it; the region must
// lie inside the canvas.
void canvas_region_take(Canvas* c, uint64_t x, uint64_t y, uint64_t w, uint64_t h, uint32_t* buf);
// Puts a taken region back under what was painted into it meanwhile.
void canvas_region_compose(Canvas* c, uint64_t x, uint64_t y, uint64_t w, uint64_t h,
                           const uint32_t* buf);

}  // namespace canvas
