// Tests of blending: the integer over, every blend mode against the W3C
// compositing formula over a table of colours, the 8-bit coverage kernel, the
// straight-pixel kernel and the checks of the entry points.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "font/raster/raster.h"
#include "paint/canvas/canvas.h"
#include "pixel_support.h"

using namespace canvas;
using pixel_test::byte_of;
using pixel_test::OwnedCanvas;
using pixel_test::word;

namespace {

// B(Cb, Cs) of W3C Compositing and Blending Level 1, section 5.
double w3c_blend(int mode, double cs, double cb) {
  switch (mode) {
    case 1:
      return cs * cb;
    case 2:
      return cb + cs - cb * cs;
    case 3:  // overlay = hard-light with the arguments swapped
      return cb <= 0.5 ? cs * 2 * cb : 1 - 2 * (1 - cs) * (1 - cb);
    case 4:
      return std::min(cb, cs);
    case 5:
      return std::max(cb, cs);
    case 6:
      return std::fabs(cb - cs);
    case 7:
      return cb + cs - 2 * cb * cs;
    default:
      return cs;
  }
}

// Source-over with blending: co = cs (1 - ab) + cb (1 - as) + as ab B,
// premultiplied destination d, straight colour, weight f; bytes rounded.
uint32_t reference(int mode, uint32_t d, uint32_t colour, double f) {
  double as = color_a(colour) / 255.0 * f;
  double ab = byte_of(d, 3) / 255.0;
  uint32_t src[3] = {color_r(colour), color_g(colour), color_b(colour)};
  uint32_t out = 0;
  for (int i = 0; i < 3; i++) {
    double Cs = src[i] / 255.0;
    double cb = byte_of(d, i) / 255.0;
    double Cb = ab > 0 ? cb / ab : 0;
    double co = as * Cs * (1 - ab) + cb * (1 - as) + as * ab * w3c_blend(mode, Cs, Cb);
    out |= static_cast<uint32_t>(std::floor(std::clamp(co, 0.0, 1.0) * 255 + 0.5)) << (8 * i);
  }
  double ao = as + ab * (1 - as);
  return out | static_cast<uint32_t>(std::floor(ao * 255 + 0.5)) << 24;
}

int max_diff(uint32_t a, uint32_t b) {
  int m = 0;
  for (int i = 0; i < 4; i++) m = std::max(m, std::abs(int(byte_of(a, i)) - int(byte_of(b, i))));
  return m;
}

}  // namespace

TEST(Blend, ExamplesOfTheIntegerAndFloatPaths) {
  OwnedCanvas c(4, 1);
  canvas_blend(c.get(), 0, 0, 0xFFFF0000, 0.5);
  EXPECT_EQ(c.at(0, 0), word(128, 0, 0, 128));
  c.at(1, 0) = 0xFFFFFFFF;
  canvas_blend(c.get(), 1, 0, 0x80FF0000, 1.0);
  EXPECT_EQ(c.at(1, 0), word(255, 127, 127, 255));
  EXPECT_EQ(over_t(0, 0x80FF0000, 128), word(128, 0, 0, 128));
  c.at(2, 0) = 0xFFFFFFFF;
  canvas_set_blend(c.get(), kBlendMultiply);
  canvas_blend(c.get(), 2, 0, 0x80FF0000, 1.0);
  EXPECT_EQ(c.at(2, 0), word(255, 127, 127, 255));
  // A mode without a function blends as normal, through the float path.
  c.at(3, 0) = 0xFFFFFFFF;
  canvas_set_blend(c.get(), 9);
  canvas_blend(c.get(), 3, 0, 0x80FF0000, 1.0);
  EXPECT_EQ(c.at(3, 0), word(255, 127, 127, 255));
  EXPECT_EQ(blend_channel(kBlendOverlay, 0.3, 0.5), 0.3);
}

// Every mode over a table of straight source colours, premultiplied
// destinations and weights, against the W3C formula: the canvas computes
// the same expression in a different order, so a byte may differ by one
// where the exact value lies on a rounding boundary, never more.
TEST(Blend, EveryModeMatchesTheCompositingFormula) {
  const uint32_t sources[] = {0xFFFF0000, 0xFF00FF00, 0x80FF8000, 0x4020A0F0, 0xFF000000,
                              0xFFFFFFFF, 0x01FFFFFF, 0xC0336699, 0x7F7F7F7F, 0xFE010203};
  const uint32_t dests[] = {0,
                            word(255, 255, 255, 255),
                            word(0, 0, 0, 255),
                            word(128, 64, 32, 255),
                            word(64, 64, 64, 128),
                            word(10, 100, 200, 200),
                            word(1, 0, 1, 1),
                            word(120, 60, 0, 120),
                            word(0, 0, 77, 77)};
  const double weights[] = {1.0, 0.5, 0.25, 0.999, 0.003};
  int checked = 0, exact = 0;
  for (int mode = 0; mode <= 9; mode++) {
    OwnedCanvas c(1, 1);
    canvas_set_blend(c.get(), mode);
    for (uint32_t s : sources)
      for (uint32_t d : dests)
        for (double f : weights) {
          c.at(0, 0) = d;
          canvas_blend(c.get(), 0, 0, s, f);
          uint32_t want = reference(mode >= 8 ? 0 : mode, d, s, f);
          uint32_t got = c.at(0, 0);
          ASSERT_LE(max_diff(got, want), 1)
              << "mode " << mode << std::hex << " s " << s << " d " << d << " f " << f << " got "
              << got << " want " << want;
          checked++;
          exact += got == want;
        }
  }
  // Rounding boundaries are rare: almost every result is exact.
  EXPECT_GT(exact, checked * 9 / 10);
}

TEST(Blend, BlendModesOnOpaqueColoursAreExact) {
  // Opaque source onto an opaque destination: the result is B itself.
  struct Case {
    int mode;
    uint32_t s, d, want;
  } cases[] = {
      {1, 0xFF808080, word(255, 128, 0, 255), word(128, 64, 0, 255)},
      {2, 0xFF808080, word(255, 128, 0, 255), word(255, 192, 128, 255)},
      {3, 0xFF808080, word(255, 64, 0, 255), word(255, 64, 0, 255)},
      {4, 0xFF808080, word(255, 64, 0, 255), word(128, 64, 0, 255)},
      {5, 0xFF808080, word(255, 64, 0, 255), word(255, 128, 128, 255)},
      {6, 0xFF808080, word(255, 64, 0, 255), word(127, 64, 128, 255)},
      {7, 0xFF808080, word(255, 64, 0, 255), word(127, 128, 128, 255)},
  };
  for (const Case& k : cases) {
    OwnedCanvas c(1, 1);
    canvas_set_blend(c.get(), k.mode);
    c.at(0, 0) = k.d;
    canvas_blend(c.get(), 0, 0, k.s, 1.0);
    EXPECT_EQ(c.at(0, 0), k.want) << "mode " << k.mode << std::hex << " got " << c.at(0, 0);
  }
}

TEST(Blend, IntegerOverMatchesExactRounding) {
  // over_t: round(c t / 255) + floor(d (256 - t) / 256) per channel, for
  // every weight, colour byte and destination byte on a coarse grid.
  for (uint32_t t = 0; t < 256; t++)
    for (uint32_t v = 0; v < 256; v += 5)
      for (uint32_t dv = 0; dv < 256; dv += 17) {
        uint32_t colour = color_of(0, v, 255 - v, v ^ 0x5A);
        uint32_t d = word(dv, 255 - dv, dv / 3, dv);
        uint32_t got = over_t(d, colour, t);
        uint32_t src[4] = {v, 255 - v, v ^ 0x5A, 255};
        for (int i = 0; i < 4; i++) {
          uint32_t want = static_cast<uint32_t>(std::lround(src[i] * t / 255.0)) +
                          byte_of(d, i) * (256 - t) / 256;
          ASSERT_EQ(byte_of(got, i), want) << t << " " << v << " " << dv << " ch " << i;
        }
      }
  // Over an opaque pixel the result stays opaque.
  for (uint32_t t = 0; t < 256; t++) EXPECT_EQ(over_t(0xFF000000, 0x123456, t) >> 24, 255u);
  EXPECT_EQ(over_word(0x12345678, 0xFF0000FF), word(0, 0, 255, 255));
}

TEST(Blend, A8Kernel) {
  OwnedCanvas c(4, 1);
  c.at(0, 0) = 0xFFFFFFFF;
  a8_core(c.get(), 0, 0, 0xFF000000, 128);
  EXPECT_EQ(c.at(0, 0), word(127, 127, 127, 255));
  a8_core(c.get(), 1, 0, 0xFFFF0000, 255);
  EXPECT_EQ(c.at(1, 0), word(255, 0, 0, 255));
  // Coverage above 255 counts as 255.
  canvas_blend_a8(c.get(), 2, 0, 0xFFFF0000, 300);
  EXPECT_EQ(c.at(2, 0), word(255, 0, 0, 255));
  // The truncating alpha term.
  c.at(3, 0) = word(0, 0, 0, 200);
  canvas_a8_trunc(true);
  a8_core(c.get(), 3, 0, 0x80000000, 100);
  canvas_a8_trunc(false);
  uint32_t sa = (128 * 101) >> 8;
  EXPECT_EQ(c.at(3, 0) >> 24, sa + 200 * (255 - sa) / 255);
  // Under a clip edge the coverage is scaled and rounded.
  OwnedCanvas e(2, 1);
  clip_push_rect(e.get(), 0.5, 0, 2, 1);
  canvas_blend_a8(e.get(), 0, 0, 0xFFFFFFFF, 255);
  EXPECT_EQ(e.at(0, 0), word(128, 128, 128, 128));
  clip_pop(e.get());
  // Under a blend mode the float path takes over.
  canvas_set_blend(e.get(), kBlendScreen);
  canvas_blend_a8(e.get(), 1, 0, 0xFFFF0000, 255);
  EXPECT_EQ(e.at(1, 0), word(255, 0, 0, 255));
}

TEST(Blend, StraightPixelKernel) {
  // Opaque source at full coverage replaces the pixel; zero alpha keeps it.
  EXPECT_EQ(blend_alpha_word(0x80402010, word(1, 2, 3, 255), 255), word(1, 2, 3, 255));
  EXPECT_EQ(blend_alpha_word(0x80402010, word(9, 9, 9, 0), 255), 0x80402010u);
  // Half-transparent straight red at full coverage over opaque white.
  uint32_t got = blend_alpha_word(0xFFFFFFFF, word(255, 0, 0, 128), 255);
  uint32_t inv = alpha_inv256(128, 256);
  EXPECT_EQ(inv, 128u);
  EXPECT_EQ(byte_of(got, 0), ((128u * 256) >> 8) + ((255 * inv) >> 8));
  EXPECT_EQ(byte_of(got, 1), (255 * inv) >> 8);
  EXPECT_EQ(byte_of(got, 3), (128 * 256 + 255 * inv) >> 8);
  // Never a byte above 255, whatever the straight pixel.
  pixel_test::Rng rng(3);
  for (int i = 0; i < 20000; i++) {
    uint32_t d = rng.premul(), s = rng.u32(), cov = rng.u32() & 255;
    uint32_t w = blend_alpha_word(d, s, cov);
    uint32_t a = s >> 24, k = cov + 1, iv = alpha_inv256(a, k);
    ASSERT_EQ(w >> 24, (a * k + (d >> 24) * iv) >> 8);
  }
}

TEST(Blend, SmallArithmetic) {
  for (uint32_t x = 0; x <= 65025; x++) {
    ASSERT_EQ(rnd255(x), static_cast<uint32_t>(std::lround(x / 255.0)) & 255);
    uint32_t lanes = div255x2(x | x << 16);
    ASSERT_EQ(lanes & 0xFFFF, static_cast<uint32_t>(std::lround(x / 255.0)));
    ASSERT_EQ(lanes >> 16, lanes & 0xFFFF);
  }
  EXPECT_EQ(sk_muldiv255(255, 255), 255u);
  EXPECT_EQ(sk_muldiv255(128, 255), 128u);
  EXPECT_EQ(alpha_inv256(0, 256), 256u);
  EXPECT_EQ(alpha_inv256(255, 256), 0u);
  EXPECT_EQ(to255(0.5), 128u);
  EXPECT_EQ(to255(-3), 0u);
  EXPECT_EQ(to255(7), 255u);
  EXPECT_EQ(to255(NAN), 0u);
  EXPECT_EQ(ceil_i64(2.1), 3);
  EXPECT_EQ(ceil_i64(-2.1), -2);
  EXPECT_EQ(floor_i64(-2.1), -3);
  EXPECT_EQ(floor_i64(2.0), 2);
}

TEST(Blend, EntryPointChecksAndCounters) {
  OwnedCanvas c(3, 2);
  px_reset();
  canvas_blend(c.get(), 3, 0, 0xFFFFFFFF, 1.0);
  canvas_blend(c.get(), 0, 2, 0xFFFFFFFF, 1.0);
  canvas_blend(c.get(), 0, 0, 0xFFFFFFFF, 0.0);
  canvas_blend(c.get(), 0, 0, 0xFFFFFFFF, -1.0);
  canvas_blend(c.get(), 0, 0, 0xFFFFFFFF, NAN);
  EXPECT_EQ(px_blend(), 0u);
  EXPECT_EQ(c.at(0, 0), 0u);
  // A weight above 1 is capped.
  canvas_blend(c.get(), 0, 0, 0x80FF0000, 7.0);
  EXPECT_EQ(c.at(0, 0), word(128, 0, 0, 128));
  EXPECT_EQ(px_blend(), 1u);
  // blend_inside counts even a weight of 0, and ignores the blend mode at 1.
  blend_inside(c.get(), 1, 0, 0xFFFF0000, 0.0);
  EXPECT_EQ(px_blend(), 2u);
  EXPECT_EQ(c.at(1, 0), 0u);
  canvas_set_blend(c.get(), kBlendMultiply);
  blend_inside(c.get(), 1, 0, 0xFFFF0000, 1.0);
  EXPECT_EQ(c.at(1, 0), word(255, 0, 0, 255));
  canvas_set_blend(c.get(), 0);
  blend_raw(c.get(), 2, 0, 0x00FFFFFF, 1.0);
  blend_over(c.get(), 2, 0, 0x00FFFFFF);
  blend_a8_inside(c.get(), 2, 0, 0xFFFFFFFF, 0);
  EXPECT_EQ(c.at(2, 0), 0u);
  EXPECT_EQ(px_blend(), 3u);
  blend_over(c.get(), 2, 1, 0x80FFFFFF);
  EXPECT_EQ(c.at(2, 1), word(128, 128, 128, 128));
  blend_a8_inside(c.get(), 1, 1, 0xFF0000FF, 255);
  EXPECT_EQ(c.at(1, 1), word(0, 0, 255, 255));
}

TEST(Blend, MaskedEntryPoints) {
  OwnedCanvas c(4, 1);
  std::vector<double> cells(6 * 1, 0.0);
  raster::Raster r{};
  // A one-row raster: half coverage at x = 1, full at x = 2.
  cells[1] = 0.5;
  cells[2] = 1.0;
  r.cells = cells.data();
  r.capacity = cells.size() * 8;
  r.width = 4;
  r.height = 1;
  r.stride = 6;
  r.ok = 1;
  ASSERT_TRUE(clip_push_mask(c.get(), &r, 0, 0, 4, 1));
  blend_inside_m(c.get(), 0, 0, 0xFFFFFFFF, 1.0);
  blend_inside_m(c.get(), 1, 0, 0xFFFFFFFF, 1.0);
  blend_inside_m(c.get(), 2, 0, 0xFFFFFFFF, 1.0);
  canvas_blend_noclip_rect(c.get(), 3, 0, 0xFFFFFFFF, 1.0);
  EXPECT_EQ(c.at(0, 0), 0u);
  EXPECT_EQ(c.at(1, 0), word(128, 128, 128, 128));
  EXPECT_EQ(c.at(2, 0), 0xFFFFFFFFu);
  EXPECT_EQ(c.at(3, 0), 0u);
  clip_pop(c.get());
}
