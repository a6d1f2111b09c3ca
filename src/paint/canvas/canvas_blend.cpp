// Blending of one straight colour into one premultiplied canvas pixel: the
// packed integer over, the floating-point over with the separable blend
// modes (W3C Compositing and Blending Level 1), the 8-bit coverage kernel and
// the straight-pixel kernel of decoded images, with the entry points that
// check bounds, clip coverage or the clip mask before blending.
#include "paint/canvas/canvas.h"
#include "paint/canvas/span_internal.h"

namespace canvas {

int32_t g_a8_trunc = 0;

namespace {

inline uint32_t* pixel_at(Canvas* c, uint64_t x, uint64_t y) {
  return c->pixels + y * c->width + x;
}

// Rounded x / 255 of a product x <= 65025, as the integer over computes it.
inline uint32_t round_div255(uint32_t v) {
  return (v + 128 + ((v + 128) >> 8)) >> 8;
}

// A result in units of 0..1 as a byte: trunc(v * 255 + 0.5) saturated (a
// value that is not a number counts as 0).
inline uint32_t unit_byte(double r) {
  double v = r * 255 + 0.5;
  if (!(v >= 0)) return 0;
  if (v > 255) return 255;
  return static_cast<uint32_t>(v);
}

// Integer over at full weight in the normal mode.
inline void int_over(uint32_t* p, uint32_t colour) {
  *p = over_word(*p, colour);
}

// The floating-point over with the canvas blend mode; sa = alpha x weight,
// already known to be above 0.
void float_over(const Canvas* c, uint32_t* p, uint32_t colour, double sa) {
  const double* f = c->frac255;
  uint32_t d = *p;
  double dr = f[d & 255], dg = f[(d >> 8) & 255], db = f[(d >> 16) & 255], da = f[d >> 24];
  double sr = f[color_r(colour)], sg = f[color_g(colour)], sb = f[color_b(colour)];
  if (c->blend_mode != 0 && da > 0) {
    double w = 1 - da;
    int32_t m = c->blend_mode;
    sr = da * blend_channel(m, sr, dr / da) + w * sr;
    sg = da * blend_channel(m, sg, dg / da) + w * sg;
    sb = da * blend_channel(m, sb, db / da) + w * sb;
  }
  double inv = 1 - sa;
  uint32_t r = unit_byte(sr * sa + dr * inv);
  uint32_t g = unit_byte(sg * sa + dg * inv);
  uint32_t b = unit_byte(sb * sa + db * inv);
  uint32_t a = unit_byte(sa + da * inv);
  *p = r | g << 8 | b << 16 | a << 24;
}

}  // namespace

// ---------------------------------------------------------------------------
// Word kernels
// ---------------------------------------------------------------------------

uint32_t over_t(uint32_t d, uint32_t colour, uint32_t t) {
  // Red and blue share one word (red in the low lane), green and the opaque
  // alpha the other; each lane is a 16-bit channel.
  uint32_t src_rb = color_r(colour) | color_b(colour) << 16;
  uint32_t src_ga = color_g(colour) | 255u << 16;
  uint32_t inv = 256 - t;
  uint32_t rb = div255x2(src_rb * t) + ((((d & 0x00FF00FFu) * inv) >> 8) & 0x00FF00FFu);
  uint32_t ga = div255x2(src_ga * t) + (((((d >> 8) & 0x00FF00FFu) * inv) >> 8) & 0x00FF00FFu);
  return rb | ga << 8;
}

uint32_t over_word(uint32_t d, uint32_t colour) {
  uint32_t a = color_a(colour);
  return a == 255 ? opaque_word(colour) : over_t(d, colour, a);
}

uint32_t blend_alpha_word(uint32_t d, uint32_t s, uint32_t coverage) {
  uint32_t a = s >> 24;
  uint32_t k = coverage + 1;
  uint32_t inv = alpha_inv256(a, k);
  uint32_t s0 = s & 255, s1 = (s >> 8) & 255, s2 = (s >> 16) & 255;
  if (a != 255) {
    s0 = round_div255(s0 * a);
    s1 = round_div255(s1 * a);
    s2 = round_div255(s2 * a);
  }
  uint32_t o0 = ((s0 * k) >> 8) + (((d & 255) * inv) >> 8);
  uint32_t o1 = ((s1 * k) >> 8) + ((((d >> 8) & 255) * inv) >> 8);
  uint32_t o2 = ((s2 * k) >> 8) + ((((d >> 16) & 255) * inv) >> 8);
  uint32_t o3 = (a * k + (d >> 24) * inv) >> 8;
  return o0 | o1 << 8 | o2 << 16 | o3 << 24;
}

double blend_channel(int32_t mode, double s, double b) {
  switch (mode) {
    case kBlendMultiply:
      return s * b;
    case kBlendScreen:
      return s + b - s * b;
    case kBlendOverlay:
      if (b <= 0.5) return (2 * s) * b;
      return 1 - (2 * (1 - s)) * (1 - b);
    case kBlendDarken:
      return b > s ? s : b;
    case kBlendLighten:
      return s > b ? s : b;
    case kBlendDifference: {
      double t = s - b;
      return t < 0 ? 0 - t : t;
    }
    case kBlendExclusion:
      return (s + b) - (2 * s) * b;
    default:
      return s;
  }
}

// ---------------------------------------------------------------------------
// Small arithmetic
// ---------------------------------------------------------------------------

uint32_t rnd255(uint32_t x) {
  return ((2 * x + 255) / 510) & 255;
}

uint32_t div255x2(uint32_t x) {
  uint32_t t = x + 0x00800080u;
  return ((t + ((t >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

uint32_t sk_muldiv255(uint32_t a, uint32_t b) {
  uint32_t p = a * b + 128;
  return (p + (p >> 8)) >> 8;
}

uint32_t alpha_inv256(uint32_t a, uint32_t k) {
  uint32_t q = 65535 - a * k;
  return (q + (q >> 8)) >> 8;
}

uint32_t to255(double v) {
  double t = v * 255 + 0.5;
  if (!(t >= 0)) return 0;
  if (t > 255) return 255;
  return static_cast<uint32_t>(t);
}

double f255(const Canvas* c, uint32_t i) {
  return c->frac255[i & 255];
}

int64_t ceil_i64(double v) {
  if (!(v == v)) return 0;
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  auto t = static_cast<int64_t>(v);
  return static_cast<double>(t) < v ? t + 1 : t;
}

int64_t floor_i64(double v) {
  if (!(v == v)) return 0;
  if (v >= 9.2e18) return INT64_MAX;
  if (v <= -9.2e18) return INT64_MIN;
  auto t = static_cast<int64_t>(v);
  return static_cast<double>(t) > v ? t - 1 : t;
}

void canvas_a8_trunc(bool on) {
  g_a8_trunc = on ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Per-pixel entry points
// ---------------------------------------------------------------------------

void canvas_blend(Canvas* c, uint64_t x, uint64_t y, uint32_t colour, double alpha) {
  if (c->ok == 0 || x >= c->width || y >= c->height) return;
  double k = alpha * clip_factor(c, static_cast<int64_t>(x), static_cast<int64_t>(y));
  if (!(k > 0)) return;
  if (k > 1) k = 1;
  uint32_t* p = pixel_at(c, x, y);
  if (k == 1 && c->blend_mode == 0) {
    g_px_blend++;
    int_over(p, colour);
    return;
  }
  double sa = c->frac255[color_a(colour)] * k;
  if (!(sa > 0)) return;
  g_px_blend++;
  float_over(c, p, colour, sa);
}

void canvas_blend_a8(Canvas* c, uint64_t x, uint64_t y, uint32_t colour, uint32_t coverage) {
  if (c->ok == 0 || x >= c->width || y >= c->height) return;
  if (coverage > 255) coverage = 255;
  if (c->blend_mode != 0) {
    canvas_blend(c, x, y, colour, coverage / 255.0);
    return;
  }
  double k = clip_factor(c, static_cast<int64_t>(x), static_cast<int64_t>(y));
  if (!(k > 0)) return;
  if (k < 1) coverage = static_cast<uint32_t>(coverage * k + 0.5);
  if (coverage == 0 || color_a(colour) == 0) return;
  a8_core(c, x, y, colour, coverage);
}

void blend_inside(Canvas* c, uint64_t x, uint64_t y, uint32_t colour, double f) {
  if (color_a(colour) == 0) return;
  g_px_blend++;
  if (!(f > 0)) return;
  if (f >= 1) {
    int_over(pixel_at(c, x, y), colour);
    return;
  }
  blend_raw_inner(c, x, y, colour, f);
}

void blend_inside_m(Canvas* c, uint64_t x, uint64_t y, uint32_t colour, double f) {
  const uint8_t* mask = c->clip_mask[c->clip_depth];
  if (mask != nullptr) f *= c->frac255[mask[y * c->width + x]];
  if (!(f > 0)) return;
  if (f > 1) f = 1;
  g_px_blend++;
  if (f == 1 && c->blend_mode == 0) {
    int_over(pixel_at(c, x, y), colour);
    return;
  }
  blend_raw_inner(c, x, y, colour, f);
}

void blend_a8_inside(Canvas* c, uint64_t x, uint64_t y, uint32_t colour, uint32_t coverage) {
  if (coverage == 0 || color_a(colour) == 0) return;
  if (coverage > 255) coverage = 255;
  if (c->blend_mode == 0) {
    a8_core(c, x, y, colour, coverage);
  } else {
    blend_inside(c, x, y, colour, coverage / 255.0);
  }
}

void blend_raw(Canvas* c, uint64_t x, uint64_t y, uint32_t colour, double f) {
  if (!((color_a(colour) / 255.0) * f > 0)) return;
  g_px_blend++;
  if (f >= 1 && c->blend_mode == 0) {
    int_over(pixel_at(c, x, y), colour);
    return;
  }
  blend_raw_inner(c, x, y, colour, f);
}

void blend_raw_inner(Canvas* c, uint64_t x, uint64_t y, uint32_t colour, double f) {
  double sa = c->frac255[color_a(colour)] * f;
  if (!(sa > 0)) return;
  float_over(c, pixel_at(c, x, y), colour, sa);
}

void canvas_blend_noclip_rect(Canvas* c, uint64_t x, uint64_t y, uint32_t colour, double f) {
  const uint8_t* mask = c->clip_mask[c->clip_depth];
  if (mask != nullptr) f *= mask[y * c->width + x] / 255.0;
  if (!(f > 0)) return;
  blend_raw(c, x, y, colour, f);
}

void blend_over(Canvas* c, uint64_t x, uint64_t y, uint32_t colour) {
  if (color_a(colour) == 0) return;
  g_px_blend++;
  int_over(pixel_at(c, x, y), colour);
}

void a8_core(Canvas* c, uint64_t x, uint64_t y, uint32_t colour, uint32_t coverage) {
  uint32_t a = color_a(colour), r = color_r(colour), g = color_g(colour), b = color_b(colour);
  if (a != 255) {
    r = (r * a + 127) / 255;
    g = (g * a + 127) / 255;
    b = (b * a + 127) / 255;
  }
  uint32_t k = coverage + 1;
  uint32_t sr = (r * k) >> 8, sg = (g * k) >> 8, sb = (b * k) >> 8, sa = (a * k) >> 8;
  uint32_t inv = 255 - sa;
  uint32_t* p = pixel_at(c, x, y);
  uint32_t d = *p;
  uint32_t o0 = sr + (((d & 255) * (inv + 1)) >> 8);
  uint32_t o1 = sg + ((((d >> 8) & 255) * (inv + 1)) >> 8);
  uint32_t o2 = sb + ((((d >> 16) & 255) * (inv + 1)) >> 8);
  uint32_t d3 = d >> 24;
  uint32_t o3 = g_a8_trunc != 0 ? sa + d3 * inv / 255 : sa + ((d3 * (inv + 1)) >> 8);
  g_px_blend++;
  *p = o0 | o1 << 8 | o2 << 16 | o3 << 24;
}

}  // namespace canvas
