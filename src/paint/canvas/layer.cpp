// Layer buffers (allocation, content box, blur reach) and the layer effects:
// colour matrices, drop shadows and compositing with opacity and the
// separable blend modes of W3C Compositing and Blending Level 1.
#include "paint/canvas/layer.h"

#include "breath/breath.h"
#include "paint/canvas/canvas.h"
#include "paint/canvas/span_internal.h"
#include "std/text/mem.h"

namespace layer {

namespace {

uint32_t g_lycfast = 1;

inline int64_t as_i64(uint64_t v) {
  return v > INT64_MAX ? INT64_MAX : static_cast<int64_t>(v);
}

// Byte of a unit value already clamped to [0, 1]: trunc(v * 255 + 0.5).
inline uint32_t unit_byte(double v) {
  return static_cast<uint32_t>(v * 255 + 0.5);
}

inline uint32_t ch(uint32_t w, int i) {
  return (w >> (8 * i)) & 255;
}

}  // namespace

// ---------------------------------------------------------------------------
// Buffers
// ---------------------------------------------------------------------------

uint32_t* lyr_alloc(uint64_t width, uint64_t height) {
  uint64_t bytes = canvas::mul_checked(canvas::mul_checked(width, height), 4);
  // The page heap hands out zero-filled blocks, so the buffer is clear.
  return static_cast<uint32_t*>(mem::heap_alloc(bytes));
}

void lyr_free(uint32_t* buf, uint64_t width, uint64_t height) {
  if (buf == nullptr) return;
  mem::heap_free(buf, canvas::mul_checked(canvas::mul_checked(width, height), 4));
}

bool lyr_bbox_in(const uint32_t* buf, uint64_t width, uint64_t height, int64_t x0, int64_t y0,
                 int64_t x1, int64_t y1, int64_t* ox0, int64_t* oy0, int64_t* ox1, int64_t* oy1) {
  int64_t w = as_i64(width), h = as_i64(height);
  int64_t lx = x0 > 0 ? x0 : 0, hx = x1 < w ? x1 : w;
  int64_t ly = y0 > 0 ? y0 : 0, hy = y1 < h ? y1 : h;
  if (hx <= lx || hy <= ly) return false;
  int64_t min_x = w, min_y = h, end_x = 0, end_y = 0;
  for (int64_t y = ly; y < hy; y++) {
    breath::breath_row_s(50);
    const uint32_t* row = buf + static_cast<uint64_t>(y) * width;
    bool content = false;
    int64_t x = lx;
    for (; x + 1 < hx; x += 2) {
      uint64_t pair;
      __builtin_memcpy(&pair, row + x, 8);
      if (pair == 0) continue;
      content = true;
      if (row[x] != 0) {
        if (x < min_x) min_x = x;
        if (x + 1 > end_x) end_x = x + 1;
      }
      if (row[x + 1] != 0) {
        if (x + 1 < min_x) min_x = x + 1;
        if (x + 2 > end_x) end_x = x + 2;
      }
    }
    if (x < hx && row[x] != 0) {
      content = true;
      if (x < min_x) min_x = x;
      if (x + 1 > end_x) end_x = x + 1;
    }
    if (content) {
      if (y < min_y) min_y = y;
      end_y = y + 1;
    }
  }
  if (end_x <= min_x || end_y <= min_y) return false;
  *ox0 = min_x, *oy0 = min_y, *ox1 = end_x, *oy1 = end_y;
  return true;
}

bool lyr_bbox(const uint32_t* buf, uint64_t width, uint64_t height, int64_t* ox0, int64_t* oy0,
              int64_t* ox1, int64_t* oy1) {
  return lyr_bbox_in(buf, width, height, 0, 0, as_i64(width), as_i64(height), ox0, oy0, ox1, oy1);
}

int64_t lyr_blur_sigma_extent(double sigma) {
  if (!(sigma > 0)) return 0;
  double v = 3 * sigma + 1;
  return v >= 9.2e18 ? INT64_MAX : static_cast<int64_t>(v);
}

// ---------------------------------------------------------------------------
// Colour matrix and drop shadow
// ---------------------------------------------------------------------------

double cl01(double x) {
  if (x < 0) return 0;
  if (x > 1) return 1;
  return x;
}

uint32_t min255(uint32_t v) {
  return v < 255 ? v : 255;
}

void lyr_color(uint32_t* px, uint64_t stride, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
               double alpha_factor, const double* m, const double* o) {
  for (int64_t y = y0; y < y1; y++) {
    breath::breath_row_s(35);
    uint32_t* row = px + static_cast<uint64_t>(y) * stride;
    for (int64_t x = x0; x < x1; x++) {
      uint32_t w = row[x];
      uint32_t A = w >> 24;
      if (A == 0) continue;
      double a = A / 255.0;
      double r = (ch(w, 0) / 255.0) / a, g = (ch(w, 1) / 255.0) / a, b = (ch(w, 2) / 255.0) / a;
      double r2 = cl01(m[0] * r + m[1] * g + m[2] * b + o[0]);
      double g2 = cl01(m[3] * r + m[4] * g + m[5] * b + o[1]);
      double b2 = cl01(m[6] * r + m[7] * g + m[8] * b + o[2]);
      double a2 = cl01(a * alpha_factor);
      // A matrix or factor that is not a number leaves a NaN through cl01:
      // such a channel is written as 0.
      auto byte = [](double v) -> uint32_t {
        double t = v * 255 + 0.5;
        return t >= 0 ? static_cast<uint32_t>(t) : 0;
      };
      row[x] = byte(r2 * a2) | byte(g2 * a2) << 8 | byte(b2 * a2) << 16 | byte(a2) << 24;
    }
  }
}

void lyr_drop_shadow(uint32_t* px, uint64_t width, uint64_t height, int64_t x0, int64_t y0,
                     int64_t x1, int64_t y1, int64_t dx, int64_t dy, uint32_t colour,
                     double sigma) {
  if (x1 <= x0 || y1 <= y0) return;
  auto w = static_cast<uint64_t>(x1 - x0), h = static_cast<uint64_t>(y1 - y0);
  uint32_t* sh = lyr_alloc(w, h);
  if (sh == nullptr) return;
  int64_t W = as_i64(width), H = as_i64(height);
  for (uint64_t i = 0; i < h; i++) {
    breath::breath_row_s(36);
    int64_t sy = y0 + static_cast<int64_t>(i) - dy;
    if (sy < 0 || sy >= H) continue;
    const uint32_t* srow = px + static_cast<uint64_t>(sy) * width;
    for (uint64_t j = 0; j < w; j++) {
      int64_t sx = x0 + static_cast<int64_t>(j) - dx;
      if (sx < 0 || sx >= W) continue;
      sh[i * w + j] = srow[sx] & 0xFF000000u;
    }
  }
  lyr_blur(sh, w, h, 0, 0, as_i64(w), as_i64(h), sigma);
  double ca = ch(colour, 3) / 255.0, cr = ch(colour, 2) / 255.0, cg = ch(colour, 1) / 255.0,
         cb = ch(colour, 0) / 255.0;
  for (uint64_t j = 0; j < h; j++) {
    uint32_t* drow = px + static_cast<uint64_t>(y0) * width + j * width + x0;
    for (uint64_t k = 0; k < w; k++) {
      uint32_t t = sh[j * w + k] >> 24;
      uint32_t D = drow[k];
      if (t == 0 || (D >> 24) == 255) continue;
      double sa = (t / 255.0) * ca;
      double da = (D >> 24) / 255.0;
      double inv = 1 - da;
      double R = ch(D, 0) / 255.0 + (cr * sa) * inv;
      double G = ch(D, 1) / 255.0 + (cg * sa) * inv;
      double B = ch(D, 2) / 255.0 + (cb * sa) * inv;
      double A = da + sa * inv;
      drow[k] = unit_byte(cl01(R)) | unit_byte(cl01(G)) << 8 | unit_byte(cl01(B)) << 16 |
                unit_byte(cl01(A)) << 24;
    }
  }
  mem::heap_free(sh, w * h * 4);
}

// ---------------------------------------------------------------------------
// Compositing
// ---------------------------------------------------------------------------

uint32_t lyr_inv256(uint32_t a, uint32_t b) {
  uint32_t t = 65535 - a * b;
  return (t + (t >> 8)) >> 8;
}

uint32_t lyr_mix_op(uint32_t d, uint32_t s, uint32_t k) {
  uint32_t inv = lyr_inv256(s >> 24, k);
  uint32_t out = 0;
  for (int i = 0; i < 4; i++) out |= min255((ch(s, i) * k + ch(d, i) * inv) >> 8) << (8 * i);
  return out;
}

uint32_t lyr_scale_px(uint32_t w, uint32_t k) {
  uint32_t out = 0;
  for (int i = 0; i < 4; i++) out |= ((ch(w, i) * k) >> 8) << (8 * i);
  return out;
}

double blend_fn(double s, double b, uint32_t mode) {
  if (mode >= 1 && mode <= 7) return canvas::blend_channel(static_cast<int32_t>(mode), s, b);
  return s;
}

uint32_t blend_px(uint32_t d, uint32_t s, uint32_t mode) {
  double as = ch(s, 3) / 255.0, ab = ch(d, 3) / 255.0;
  uint32_t out = 0;
  for (int i = 0; i < 3; i++) {
    double cs = ch(s, i) / 255.0, cb = ch(d, i) / 255.0;
    double sv = as > 0 ? cs / as : 0;
    double bv = ab > 0 ? cb / ab : 0;
    double f = blend_fn(sv, bv, mode);
    double co = cs * (1 - ab) + cb * (1 - as) + (as * ab) * f;
    out |= unit_byte(cl01(co)) << (8 * i);
  }
  return out | unit_byte(cl01(as + ab - as * ab)) << 24;
}

void lyr_lycfast_set(uint32_t value) {
  g_lycfast = value;
}

namespace {

// The row walk of compositing: transparent source pairs are skipped with one
// 64-bit test and, when pair_copy is set, opaque pairs in the normal mode at
// full opacity are copied with one 64-bit store; k = opacity + 1.
void composite_walk(uint32_t* d, const uint32_t* s, uint64_t n, uint32_t mode, uint32_t opacity,
                    uint32_t k, bool pair_copy) {
  uint64_t x = 0;
  while (x < n) {
    if (x + 1 < n) {
      uint64_t pair;
      __builtin_memcpy(&pair, s + x, 8);
      if (pair == 0) {
        x += 2;
        continue;
      }
      if (pair_copy && mode == 0 && opacity == 255 &&
          (pair & 0xFF000000FF000000ull) == 0xFF000000FF000000ull) {
        __builtin_memcpy(d + x, &pair, 8);
        x += 2;
        continue;
      }
    }
    uint32_t S = s[x];
    if (opacity < 255 && S != 0) {
      if (mode == 0) {
        d[x] = lyr_mix_op(d[x], S, k);
        x++;
        continue;
      }
      S = lyr_scale_px(S, k);
    }
    uint32_t sa = S >> 24;
    if (sa == 0) {
      x++;
      continue;
    }
    uint32_t D = d[x];
    if (mode == 0) {
      if (sa == 255) {
        d[x] = S;
      } else {
        uint32_t inv = 256 - sa, out = 0;
        for (int i = 0; i < 4; i++) out |= min255(ch(S, i) + ((ch(D, i) * inv) >> 8)) << (8 * i);
        d[x] = out;
      }
    } else if (mode == canvas::kBlendPlusLighter) {
      uint32_t out = 0;
      for (int i = 0; i < 4; i++) out |= min255(ch(S, i) + ch(D, i)) << (8 * i);
      d[x] = out;
    } else {
      d[x] = blend_px(D, S, mode);
    }
    x++;
  }
}

}  // namespace

void lyr_composite(uint32_t* dst, const uint32_t* src, uint64_t stride, int64_t x0, int64_t y0,
                   int64_t x1, int64_t y1, uint32_t mode, uint32_t opacity) {
  if (opacity == 0 || x1 <= x0) return;
  if (opacity > 255) opacity = 255;
  uint32_t k = opacity + 1;
  auto n = static_cast<uint64_t>(x1 - x0);
  for (int64_t y = y0; y < y1; y++) {
    breath::breath_row_s(37);
    uint64_t off = static_cast<uint64_t>(y) * stride + static_cast<uint64_t>(x0);
    uint32_t* d = dst + off;
    const uint32_t* s = src + off;
    if (mode != 0 || g_lycfast == 0) {
      composite_walk(d, s, n, mode, opacity, k, g_lycfast != 0);
    } else if (opacity == 255) {
      // The vector kernels give the words of the walk above, four at a time.
      canvas::span_over_pixels(d, s, n);
    } else {
      canvas::span_mix_pixels(d, s, n, k);
    }
  }
}

void lyr_copy_region(uint32_t* dst, const uint32_t* src, uint64_t stride, int64_t x0, int64_t y0,
                     int64_t x1, int64_t y1) {
  if (x1 <= x0) return;
  for (int64_t y = y0; y < y1; y++) {
    breath::breath_row_s(38);
    uint64_t off = static_cast<uint64_t>(y) * stride + static_cast<uint64_t>(x0);
    __builtin_memcpy(dst + off, src + off, static_cast<uint64_t>(x1 - x0) * 4);
  }
}

}  // namespace layer
