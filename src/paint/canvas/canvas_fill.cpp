// Fills of the canvas: antialiased rectangles with exact area coverage and
// fast interior runs, colours through finished coverage rasters, shadows
// through a shape minus a cut-out, and the taking and composing back of
// saved regions.
#include "font/raster/raster.h"
#include "paint/canvas/canvas.h"
#include "paint/canvas/span_internal.h"

namespace canvas {

namespace {

uint64_t g_cfr[8] = {};

// A region of w x h pixels at (x, y) lies inside the canvas.
bool region_inside(const Canvas* c, uint64_t x, uint64_t y, uint64_t w, uint64_t h) {
  uint64_t xe = 0, ye = 0;
  if (c->ok == 0 || __builtin_add_overflow(x, w, &xe) || __builtin_add_overflow(y, h, &ye)) {
    return false;
  }
  return xe <= c->width && ye <= c->height;
}

inline double cell(const raster::Raster* r, uint64_t row, uint64_t col) {
  return r->cells[row * r->stride + col];
}

// A raster whose cells may be read: begun successfully with a cell buffer.
inline bool raster_readable(const raster::Raster* r) {
  return r != nullptr && r->ok != 0 && r->cells != nullptr;
}

}  // namespace

uint64_t cfr_stat(uint32_t i) {
  return i < 8 ? g_cfr[i] : 0;
}
void cfr_reset() {
  for (uint64_t& v : g_cfr) v = 0;
}

void canvas_fill_rect(Canvas* c, double x0, double y0, double x1, double y1, uint32_t colour) {
  // Also refuses edges that are not numbers.
  if (c->ok == 0 || !(x0 < x1) || !(y0 < y1)) return;
  uint64_t d = c->clip_depth;
  double ex0 = c->clip_x0[d] > x0 ? c->clip_x0[d] : x0;
  double ey0 = c->clip_y0[d] > y0 ? c->clip_y0[d] : y0;
  double ex1 = c->clip_x1[d] < x1 ? c->clip_x1[d] : x1;
  double ey1 = c->clip_y1[d] < y1 ? c->clip_y1[d] : y1;
  if (!(ex0 < ex1) || !(ey0 < ey1)) return;
  uint64_t w = c->width, h = c->height;
  uint64_t bx0 = ilo(ex0, w), by0 = ilo(ey0, h), bx1 = ihi(ex1, w), by1 = ihi(ey1, h);

  uint32_t a = color_a(colour);
  const uint8_t* mask = c->clip_mask[d];
  bool simple = mask == nullptr && c->blend_mode == 0;
  bool solid = simple && a == 255;
  bool translucent = simple && a > 0 && a < 255;

  uint64_t n = (bx1 - bx0) * (by1 - by0);
  g_cfr[0]++;
  g_cfr[6] += n;
  g_cfr[solid ? 1 : simple ? 2 : 3] += n;
  if (n < 64) {
    g_cfr[4]++;
  } else if (n < 4096) {
    g_cfr[5]++;
  }

  uint32_t pm = premul_word(colour);
  uint32_t opaque = opaque_word(colour);
  uint64_t ix0 = ihi(ex0, w), ix1 = ilo(ex1, w), iy0 = ihi(ey0, h), iy1 = ilo(ey1, h);
  bool inner = ix0 < ix1;

  // The last edge blend: a pixel word blended with the same weight gives the
  // same word again, so runs along a partly covered row or column cost one
  // comparison per pixel.
  bool memo_valid = false;
  uint32_t memo_in = 0, memo_out = 0;
  double memo_f = 0;
  double alpha_unit = a / 255.0;
  for (uint64_t y = by0; y < by1; y++) {
    double yd = static_cast<double>(y);
    double fy = overlap(yd, yd + 1, ey0, ey1);
    if (!(fy > 0)) continue;
    bool run_row = inner && iy0 <= y && y < iy1 && (solid || translucent);
    uint32_t* row = c->pixels + y * w;
    for (uint64_t x = bx0; x < bx1; x++) {
      if (run_row && x == ix0) {
        if (solid) {
          span_fill(row + ix0, ix1 - ix0, opaque);
        } else {
          g_px_blend += span_over_colour(row + ix0, ix1 - ix0, pm, a);
        }
        g_px_store += ix1 - ix0;
        x = ix1 - 1;
        continue;
      }
      double xd = static_cast<double>(x);
      double fx = overlap(xd, xd + 1, ex0, ex1);
      if (!(fx > 0)) continue;
      double f = fx * fy;
      if (mask != nullptr) f = (mask[y * w + x] / 255.0) * f;
      if (!(f > 0) || !(alpha_unit * f > 0)) continue;
      uint32_t in = row[x];
      if (memo_valid && in == memo_in && f == memo_f) {
        row[x] = memo_out;
        g_px_blend++;
        continue;
      }
      blend_raw(c, x, y, colour, f);
      memo_valid = true, memo_in = in, memo_f = f, memo_out = row[x];
    }
  }
}

void canvas_fill_raster(Canvas* c, const raster::Raster* r, uint64_t ox, uint64_t oy,
                        uint32_t colour) {
  uint32_t a = color_a(colour);
  if (c->ok == 0 || a == 0 || !raster_readable(r)) return;
  bool simple = clip_simple(c);
  int64_t ix0, iy0, ix1, iy1;
  clip_inner(c, &ix0, &iy0, &ix1, &iy1);
  bool opaque = a == 255;
  uint32_t ow = opaque_word(colour);
  uint64_t count = 0;
  for (uint64_t row = 0; row < r->height; row++) {
    uint64_t F = oy + row;
    if (F >= c->height || F < oy) continue;
    auto Fi = static_cast<int64_t>(F);
    bool inside_row = simple && iy0 <= Fi && Fi < iy1;
    uint32_t* prow = c->pixels + F * c->width;
    for (uint64_t col = 0; col < r->width; col++) {
      uint64_t S = ox + col;
      if (S >= c->width || S < ox) break;
      double v = cell(r, row, col);
      if (!(v > 0)) continue;
      auto Si = static_cast<int64_t>(S);
      if (inside_row && ix0 <= Si && Si < ix1) {
        if (v >= 1) {
          prow[S] = opaque ? ow : over_t(prow[S], colour, a);
          count++;
        } else {
          blend_inside(c, S, F, colour, v);
        }
      } else {
        canvas_blend(c, S, F, colour, v);
      }
    }
  }
  g_px_blend += count;
}

void canvas_shadow_compose(Canvas* c, const raster::Raster* shape, const raster::Raster* cut,
                           uint64_t ox, uint64_t oy, uint32_t colour) {
  uint32_t a = color_a(colour);
  if (c->ok == 0 || !raster_readable(shape) || !raster_readable(cut) || a == 0) return;
  bool simple = clip_simple(c);
  int64_t ix0, iy0, ix1, iy1;
  clip_inner(c, &ix0, &iy0, &ix1, &iy1);
  const double* f = c->frac255;
  bool opaque = colour >= 0xFF000000u;
  uint32_t ow = opaque_word(colour);
  double cr = f[color_r(colour)], cg = f[color_g(colour)], cb = f[color_b(colour)];
  bool memo_valid = false;
  uint32_t memo_px = 0, memo_out = 0;
  double memo_k = 0;
  auto byte = [](double v) -> uint32_t {
    double t = v * 255 + 0.5;
    if (!(t >= 0)) return 0;
    if (t > 255) return 255;
    return static_cast<uint32_t>(t);
  };
  for (uint64_t row = 0; row < shape->height; row++) {
    uint64_t F = oy + row;
    if (F >= c->height || F < oy) continue;
    auto Fi = static_cast<int64_t>(F);
    bool inside_row = simple && iy0 <= Fi && Fi < iy1;
    uint32_t* prow = c->pixels + F * c->width;
    for (uint64_t col = 0; col < shape->width; col++) {
      double s = cell(shape, row, col);
      if (!(s > 0)) continue;
      // The cut-out has the shape's size; a smaller one cuts nothing beyond it.
      double cv = row < cut->height && col < cut->width ? cell(cut, row, col) : 0;
      double k = s * (1 - cv);
      if (!(k > 0)) continue;
      uint64_t S = ox + col;
      if (S >= c->width || S < ox) continue;
      auto Si = static_cast<int64_t>(S);
      if (!(inside_row && ix0 <= Si && Si < ix1)) {
        canvas_blend(c, S, F, colour, k);
        continue;
      }
      g_px_blend++;
      uint32_t P = prow[S];
      if (memo_valid && P == memo_px && k == memo_k) {
        prow[S] = memo_out;
        continue;
      }
      uint32_t out;
      if (k >= 1) {
        out = opaque ? ow : over_t(P, colour, a);
      } else {
        double sa = f[a] * k;
        if (sa > 0) {
          double inv = 1 - sa;
          uint32_t r = byte(cr * sa + f[P & 255] * inv);
          uint32_t g = byte(cg * sa + f[(P >> 8) & 255] * inv);
          uint32_t b = byte(cb * sa + f[(P >> 16) & 255] * inv);
          uint32_t al = byte(sa + f[P >> 24] * inv);
          out = r | g << 8 | b << 16 | al << 24;
        } else {
          out = P;
        }
      }
      prow[S] = out;
      memo_valid = true, memo_px = P, memo_k = k, memo_out = out;
    }
  }
}

void canvas_region_take(Canvas* c, uint64_t x, uint64_t y, uint64_t w, uint64_t h, uint32_t* buf) {
  if (!region_inside(c, x, y, w, h)) return;
  for (uint64_t i = 0; i < h; i++) {
    uint32_t* p = c->pixels + (y + i) * c->width + x;
    __builtin_memcpy(buf + i * w, p, w * 4);
    __builtin_memset(p, 0, w * 4);
  }
}

void canvas_region_compose(Canvas* c, uint64_t x, uint64_t y, uint64_t w, uint64_t h,
                           const uint32_t* buf) {
  if (!region_inside(c, x, y, w, h)) return;
  for (uint64_t i = 0; i < h; i++) {
    uint32_t* p = c->pixels + (y + i) * c->width + x;
    const uint32_t* s = buf + i * w;
    for (uint64_t j = 0; j < w; j++) {
      uint32_t H = p[j] >> 24;
      uint32_t S = s[j];
      if (H == 0) {
        p[j] = S;
        continue;
      }
      uint32_t out = (H + (((S >> 24) * (256 - H)) >> 8)) << 24;
      for (int sh = 0; sh < 24; sh += 8) {
        uint32_t sc = (S >> sh) & 255;
        out |= (sc - ((sc * H) >> 8)) << sh;
      }
      p[j] = out;
    }
  }
}

}  // namespace canvas
