// The clip stack of a canvas: entries of fractional rectangles, each already
// intersected with the entry beneath it, with optional coverage masks made
// from coverage rasters or rounded rectangles with elliptic corners.
#include "breath/breath.h"
#include "font/raster/raster.h"
#include "paint/canvas/canvas.h"
#include "paint/canvas/span_internal.h"
#include "std/text/mem.h"

namespace canvas {

namespace {

uint64_t g_mask_copies = 0;
uint64_t g_mask_bytes = 0;

// A zeroed mask of one byte per canvas pixel; none for a canvas without
// pixels (its size may not even fit in memory).
uint8_t* mask_alloc(const Canvas* c) {
  if (c->ok == 0) return nullptr;
  return static_cast<uint8_t*>(mem::heap_alloc(c->width * c->height));
}

void mask_free(const Canvas* c, uint8_t* m) {
  mem::heap_free(m, c->width * c->height);
}

// trunc(v) for a coverage product already scaled to bytes, saturated to
// 0..255; a value that is not a number counts as 0.
inline uint8_t sat_byte(double v) {
  if (!(v >= 0)) return 0;
  if (v > 255) return 255;
  return static_cast<uint8_t>(v);
}

// trunc(v) of a non-negative value clamped to [0, limit]; 0 for v <= 0 or
// a value that is not a number.
inline uint64_t trunc_clamp(double v, uint64_t limit) {
  if (!(v > 0)) return 0;
  if (v >= static_cast<double>(limit)) return limit;
  auto t = static_cast<uint64_t>(v);
  return t > limit ? limit : t;
}

}  // namespace

double overlap(double a0, double a1, double b0, double b1) {
  double lo = b0 > a0 ? b0 : a0;
  double hi = a1 > b1 ? b1 : a1;
  if (lo >= hi) return 0;
  return hi - lo;
}

uint64_t ilo(double v, uint64_t limit) {
  return trunc_clamp(v, limit);
}

uint64_t ihi(double v, uint64_t limit) {
  if (!(v > 0)) return 0;
  return trunc_clamp(v + 0.9999999, limit);
}

double clip_factor(const Canvas* c, int64_t x, int64_t y) {
  uint64_t d = c->clip_depth;
  double fx =
      overlap(static_cast<double>(x), static_cast<double>(x + 1), c->clip_x0[d], c->clip_x1[d]);
  if (fx <= 0) return 0;
  double fy =
      overlap(static_cast<double>(y), static_cast<double>(y + 1), c->clip_y0[d], c->clip_y1[d]);
  if (fy <= 0) return 0;
  double f = fx * fy;
  const uint8_t* m = c->clip_mask[d];
  if (m != nullptr) f = f * c->frac255[m[static_cast<uint64_t>(y) * c->width + x]];
  return f;
}

void clip_inner(const Canvas* c, int64_t* x0, int64_t* y0, int64_t* x1, int64_t* y1) {
  uint64_t d = c->clip_depth;
  auto w = static_cast<int64_t>(c->width > INT64_MAX ? INT64_MAX : c->width);
  auto h = static_cast<int64_t>(c->height > INT64_MAX ? INT64_MAX : c->height);
  int64_t a = ceil_i64(c->clip_x0[d]), b = ceil_i64(c->clip_y0[d]);
  int64_t e = floor_i64(c->clip_x1[d]), f = floor_i64(c->clip_y1[d]);
  *x0 = a < 0 ? 0 : a;
  *y0 = b < 0 ? 0 : b;
  *x1 = e > w ? w : e;
  *y1 = f > h ? h : f;
}

void clip_rect(const Canvas* c, double* x0, double* y0, double* x1, double* y1) {
  uint64_t d = c->clip_depth;
  *x0 = c->clip_x0[d];
  *y0 = c->clip_y0[d];
  *x1 = c->clip_x1[d];
  *y1 = c->clip_y1[d];
}

uint64_t clip_depth(const Canvas* c) {
  return c->clip_depth;
}
double clip_x0(const Canvas* c) {
  return c->clip_x0[c->clip_depth];
}
double clip_y0(const Canvas* c) {
  return c->clip_y0[c->clip_depth];
}
double clip_x1(const Canvas* c) {
  return c->clip_x1[c->clip_depth];
}
double clip_y1(const Canvas* c) {
  return c->clip_y1[c->clip_depth];
}
bool clip_has_mask(const Canvas* c) {
  return c->clip_mask[c->clip_depth] != nullptr;
}
bool clip_simple(const Canvas* c) {
  return c->clip_mask[c->clip_depth] == nullptr && c->blend_mode == 0;
}

bool clip_push_rect(Canvas* c, double x0, double y0, double x1, double y1) {
  uint64_t d = c->clip_depth;
  if (d + 1 >= kClipEntries) return false;
  uint64_t n = d + 1;
  c->clip_x0[n] = x0 > c->clip_x0[d] ? x0 : c->clip_x0[d];
  c->clip_y0[n] = y0 > c->clip_y0[d] ? y0 : c->clip_y0[d];
  c->clip_x1[n] = c->clip_x1[d] > x1 ? x1 : c->clip_x1[d];
  c->clip_y1[n] = c->clip_y1[d] > y1 ? y1 : c->clip_y1[d];
  c->clip_mask[n] = nullptr;
  if (c->clip_mask[d] != nullptr) {
    uint64_t bytes = c->width * c->height;
    g_mask_copies++;
    g_mask_bytes += bytes;
    uint8_t* m = mask_alloc(c);
    if (m != nullptr) {
      __builtin_memcpy(m, c->clip_mask[d], bytes);
      c->clip_mask[n] = m;
    }
  }
  c->clip_depth = n;
  return true;
}

bool clip_push_mask(Canvas* c, const raster::Raster* r, double x0, double y0, double x1,
                    double y1) {
  if (!clip_push_rect(c, x0, y0, x1, y1)) return false;
  uint64_t d = c->clip_depth;
  uint8_t* m = mask_alloc(c);
  if (m == nullptr) {
    clip_pop(c);
    return false;
  }
  const uint8_t* old = c->clip_mask[d];
  uint64_t w = c->width, h = c->height;
  uint64_t bx0 = trunc_clamp(c->clip_x0[d], w);
  uint64_t by0 = trunc_clamp(c->clip_y0[d], h);
  bool usable = r != nullptr && r->ok != 0 && r->cells != nullptr;
  for (uint64_t y = 0; y < h; y++) {
    uint8_t* row = m + y * w;
    const uint8_t* orow = old != nullptr ? old + y * w : nullptr;
    const double* cells = nullptr;
    if (usable && y >= by0 && y - by0 < r->height) cells = r->cells + (y - by0) * r->stride;
    for (uint64_t x = 0; x < w; x++) {
      double cov = 0;
      if (cells != nullptr && x >= bx0 && x - bx0 < r->width) cov = cells[x - bx0];
      double prev = orow != nullptr ? orow[x] / 255.0 : 1.0;
      row[x] = sat_byte((cov * prev) * 255 + 0.5);
    }
  }
  if (old != nullptr) mask_free(c, c->clip_mask[d]);
  c->clip_mask[d] = m;
  return true;
}

bool clip_push_round(Canvas* c, const double* radii, double x0, double y0, double x1, double y1) {
  if (!clip_push_rect(c, x0, y0, x1, y1)) return false;
  uint64_t d = c->clip_depth;
  uint8_t* m = mask_alloc(c);
  if (m == nullptr) return true;
  const uint8_t* old = c->clip_mask[d];
  uint64_t w = c->width, h = c->height;
  uint64_t bx0 = ilo(c->clip_x0[d] - 1, w), by0 = ilo(c->clip_y0[d] - 1, h);
  uint64_t bx1 = ilo(c->clip_x1[d] + 2, w), by1 = ilo(c->clip_y1[d] + 2, h);
  auto rad = [&](int i) {
    double v = radii[i];
    return v > 0 ? v : 0.0;
  };
  auto larger = [](double a, double b) { return a > b ? a : b; };
  double L = larger(rad(0), rad(6)), R = larger(rad(2), rad(4));
  double T = larger(rad(1), rad(3)), B = larger(rad(5), rad(7));
  double ix0 = x0 + L, ix1 = x1 - R, iy0 = y0 + T, iy1 = y1 - B;
  for (uint64_t y = by0; y < by1; y++) {
    breath::breath_row_s(43);
    double cy = static_cast<double>(y) + 0.5;
    uint64_t run0 = 0, run1 = 0;
    if (y0 <= cy && cy <= y1) {
      bool straight = iy0 <= cy && cy <= iy1;
      double left = straight ? x0 : ix0, right = straight ? x1 : ix1;
      uint64_t s = trunc_clamp(left + 1, bx1), e = trunc_clamp(right - 1, bx1);
      if (s < bx0) s = bx0;
      if (e > s) run0 = s, run1 = e;
    }
    uint8_t* row = m + y * w;
    const uint8_t* orow = old != nullptr ? old + y * w : nullptr;
    for (uint64_t x = bx0; x < bx1; x++) {
      if (x >= run0 && x < run1) {
        row[x] = orow != nullptr ? orow[x] : 255;
        continue;
      }
      double cov = rr_cov(radii, static_cast<double>(x) + 0.5, cy, x0, y0, x1, y1);
      if (orow != nullptr) cov = cov * (orow[x] / 255.0);
      row[x] = sat_byte(cov * 255 + 0.5);
    }
  }
  if (old != nullptr) mask_free(c, c->clip_mask[d]);
  c->clip_mask[d] = m;
  return true;
}

void clip_pop(Canvas* c) {
  uint64_t d = c->clip_depth;
  if (d == 0) return;
  if (c->clip_mask[d] != nullptr) {
    mask_free(c, c->clip_mask[d]);
    c->clip_mask[d] = nullptr;
  }
  c->clip_depth = d - 1;
}

double rr_rd(const double* radii, int i) {
  return radii[i];
}

double rr_sqrt(double x) {
  if (!(x > 0)) return 0;
  double r = 1;
  while (x > r * r) r *= 2;
  for (int i = 0; i < 8; i++) r = 0.5 * (r + x / r);
  return r;
}

double rr_cov(const double* radii, double px, double py, double x0, double y0, double x1,
              double y1) {
  if (x0 > px || px > x1 || y0 > py || py > y1) return 0;
  const double* r = radii;
  double cx, cy, rx, ry;
  if (x0 + r[0] > px && y0 + r[1] > py) {
    cx = x0 + r[0], cy = y0 + r[1], rx = r[0], ry = r[1];
  } else if (px > x1 - r[2] && y0 + r[3] > py) {
    cx = x1 - r[2], cy = y0 + r[3], rx = r[2], ry = r[3];
  } else if (px > x1 - r[4] && py > y1 - r[5]) {
    cx = x1 - r[4], cy = y1 - r[5], rx = r[4], ry = r[5];
  } else if (x0 + r[6] > px && py > y1 - r[7]) {
    cx = x0 + r[6], cy = y1 - r[7], rx = r[6], ry = r[7];
  } else {
    return 1;
  }
  if (rx <= 0 || ry <= 0) return 1;
  double nx = (px - cx) / rx, ny = (py - cy) / ry;
  double dist = rr_sqrt(nx * nx + ny * ny);
  double m = rx > ry ? ry : rx;
  double cov = 0.5 - (dist - 1) * m;
  if (!(cov > 0)) return 0;
  return cov > 1 ? 1 : cov;
}

uint64_t clip_mask_copies() {
  return g_mask_copies;
}
uint64_t clip_mask_bytes() {
  return g_mask_bytes;
}
void clip_mask_reset() {
  g_mask_copies = 0, g_mask_bytes = 0;
}

}  // namespace canvas
