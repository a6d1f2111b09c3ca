// Tests of layer buffers and layer effects: allocation, the content box,
// the blur reach, colour matrices, drop shadows and compositing with opacity
// and blend modes.
#include "paint/canvas/layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "paint/canvas/canvas.h"
#include "pixel_support.h"

using namespace layer;
using pixel_test::byte_of;
using pixel_test::word;

namespace {

// A layer buffer freed with the test's scope.
struct Buf {
  uint64_t w, h;
  uint32_t* p;
  Buf(uint64_t w_, uint64_t h_) : w(w_), h(h_), p(lyr_alloc(w_, h_)) {}
  ~Buf() { lyr_free(p, w, h); }
  uint32_t& at(uint64_t x, uint64_t y) { return p[y * w + x]; }
};

}  // namespace

TEST(LayerBuffer, AllocAndFree) {
  EXPECT_EQ(lyr_alloc(0, 5), nullptr);
  EXPECT_EQ(lyr_alloc(5, 0), nullptr);
  lyr_free(nullptr, 5, 5);
  Buf b(37, 11);
  ASSERT_NE(b.p, nullptr);
  for (uint64_t i = 0; i < 37 * 11; i++) ASSERT_EQ(b.p[i], 0u);
  // Too large for the page heap: null, not a crash.
  EXPECT_EQ(lyr_alloc(uint64_t{1} << 30, uint64_t{1} << 20), nullptr);
}

TEST(LayerBuffer, ContentBox) {
  Buf b(9, 10);
  int64_t x0 = -1, y0 = -1, x1 = -1, y1 = -1;
  EXPECT_FALSE(lyr_bbox(b.p, 9, 10, &x0, &y0, &x1, &y1));
  EXPECT_EQ(x0, -1);
  b.at(5, 7) = 1;  // alpha 0, colour set: still content
  ASSERT_TRUE(lyr_bbox(b.p, 9, 10, &x0, &y0, &x1, &y1));
  EXPECT_EQ(x0, 5);
  EXPECT_EQ(y0, 7);
  EXPECT_EQ(x1, 6);
  EXPECT_EQ(y1, 8);
  b.at(8, 2) = 0xFF000000;  // the last pixel of a row of odd length
  b.at(0, 9) = 0x01000000;
  ASSERT_TRUE(lyr_bbox(b.p, 9, 10, &x0, &y0, &x1, &y1));
  EXPECT_EQ(x0, 0);
  EXPECT_EQ(y0, 2);
  EXPECT_EQ(x1, 9);
  EXPECT_EQ(y1, 10);
  // Clipped to the buffer, and to the rectangle.
  ASSERT_TRUE(lyr_bbox_in(b.p, 9, 10, 3, -5, 100, 8, &x0, &y0, &x1, &y1));
  EXPECT_EQ(x0, 5);
  EXPECT_EQ(y0, 2);
  EXPECT_EQ(x1, 9);
  EXPECT_EQ(y1, 8);
  x0 = 42;
  EXPECT_FALSE(lyr_bbox_in(b.p, 9, 10, 20, 0, 30, 10, &x0, &y0, &x1, &y1));
  EXPECT_FALSE(lyr_bbox_in(b.p, 9, 10, 5, 5, 5, 9, &x0, &y0, &x1, &y1));
  EXPECT_FALSE(lyr_bbox_in(b.p, 9, 10, 0, 0, 5, 2, &x0, &y0, &x1, &y1));
  EXPECT_EQ(x0, 42);
}

TEST(LayerBuffer, BlurReach) {
  EXPECT_EQ(lyr_blur_sigma_extent(0), 0);
  EXPECT_EQ(lyr_blur_sigma_extent(-2), 0);
  EXPECT_EQ(lyr_blur_sigma_extent(0.1), 1);
  EXPECT_EQ(lyr_blur_sigma_extent(2.5), 8);
  EXPECT_EQ(lyr_blur_sigma_extent(10), 31);
  EXPECT_EQ(lyr_blur_sigma_extent(NAN), 0);
}

TEST(Composite, NormalModeExamples) {
  struct Case {
    uint32_t src, dst, opacity, want;
  } cases[] = {
      {word(16, 32, 64, 128), 0xFFFFFFFF, 255, word(143, 159, 191, 255)},
      {word(255, 0, 0, 255), 0xFFFFFFFF, 128, word(255, 126, 126, 255)},
      {word(255, 0, 0, 255), 0xFFFFFFFF, 0, 0xFFFFFFFF},
      {word(9, 9, 9, 0), word(1, 2, 3, 4), 255, word(1, 2, 3, 4)},
      {word(10, 20, 30, 255), word(1, 2, 3, 4), 255, word(10, 20, 30, 255)},
  };
  for (const Case& k : cases) {
    uint32_t d = k.dst;
    lyr_composite(&d, &k.src, 1, 0, 0, 1, 1, 0, k.opacity);
    EXPECT_EQ(d, k.want) << std::hex << k.src << " over " << k.dst << " at " << std::dec
                         << k.opacity;
  }
  EXPECT_EQ(lyr_inv256(255, 129), 127u);
  EXPECT_EQ(lyr_inv256(0, 200), 256u);
  EXPECT_EQ(lyr_inv256(255, 256), 0u);
  EXPECT_EQ(lyr_inv256(255, 255), 1u);
  EXPECT_EQ(lyr_scale_px(word(255, 128, 2, 255), 128), word(127, 64, 1, 127));
}

TEST(Composite, BlendModes) {
  uint32_t s = word(255, 128, 0, 255), d0 = word(128, 128, 128, 255);
  uint32_t d = d0;
  lyr_composite(&d, &s, 1, 0, 0, 1, 1, canvas::kBlendMultiply, 255);
  EXPECT_EQ(d, word(128, 64, 0, 255));
  d = d0;
  lyr_composite(&d, &s, 1, 0, 0, 1, 1, canvas::kBlendPlusLighter, 255);
  EXPECT_EQ(d, word(255, 255, 128, 255));
  // A mode number without a function composites as normal, in f64.
  uint32_t s2 = word(16, 32, 64, 128);
  d = 0xFFFFFFFF;
  lyr_composite(&d, &s2, 1, 0, 0, 1, 1, 9, 255);
  EXPECT_EQ(d, word(143, 159, 191, 255));
  // The layer's blend functions are the canvas's, bit for bit.
  for (uint32_t m = 1; m <= 7; m++)
    for (double a : {0.0, 0.2, 0.5, 0.7, 1.0})
      for (double b : {0.0, 0.3, 0.5, 0.9, 1.0})
        EXPECT_EQ(blend_fn(a, b, m), canvas::blend_channel(static_cast<int32_t>(m), a, b));
  EXPECT_EQ(blend_fn(0.25, 0.75, 12), 0.25);
  EXPECT_EQ(cl01(-1), 0.0);
  EXPECT_EQ(cl01(2), 1.0);
  EXPECT_EQ(min255(300), 255u);
  // Under a blend mode and an opacity, the source is scaled first.
  uint32_t s3 = word(200, 100, 50, 200), d3 = word(100, 100, 100, 255);
  d = d3;
  lyr_composite(&d, &s3, 1, 0, 0, 1, 1, canvas::kBlendScreen, 100);
  EXPECT_EQ(d, blend_px(d3, lyr_scale_px(s3, 101), canvas::kBlendScreen));
}

// The vector kernels of the normal mode give the words of the plain row
// walk (the fast switch turned off), for every opacity class and for rows of
// every length, over random premultiplied pixels with runs of transparent
// and opaque ones.
TEST(Composite, FastPathMatchesTheRowWalk) {
  pixel_test::Rng rng(5);
  for (uint32_t opacity : {255u, 254u, 128u, 1u}) {
    for (uint64_t w : {1u, 2u, 3u, 7u, 16u, 33u}) {
      std::vector<uint32_t> src(w * 3), dst(w * 3);
      for (uint64_t i = 0; i < w * 3; i++) {
        uint32_t r = rng.u32() % 4;
        src[i] = r == 0 ? 0 : r == 1 ? (rng.premul() | 0xFF000000u) : rng.premul();
        if (rng.u32() % 9 == 0) src[i] &= 0x00FFFFFF;
        dst[i] = rng.premul();
      }
      std::vector<uint32_t> fast = dst, walk = dst;
      lyr_composite(fast.data(), src.data(), w, 0, 0, static_cast<int64_t>(w), 3, 0, opacity);
      lyr_lycfast_set(0);
      lyr_composite(walk.data(), src.data(), w, 0, 0, static_cast<int64_t>(w), 3, 0, opacity);
      lyr_lycfast_set(1);
      ASSERT_EQ(fast, walk) << "opacity " << opacity << " width " << w;
      // And the walk applies the per-pixel rule of the normal mode.
      for (uint64_t i = 0; i < w * 3; i++) {
        uint32_t S = src[i], D = dst[i], want = D;
        if (opacity < 255 && S != 0) {
          want = lyr_mix_op(D, S, opacity + 1);
        } else if ((S >> 24) != 0) {
          uint32_t inv = 256 - (S >> 24);
          want = 0;
          for (int c = 0; c < 4; c++)
            want |= min255(byte_of(S, c) + ((byte_of(D, c) * inv) >> 8)) << (8 * c);
        }
        ASSERT_EQ(walk[i], want);
      }
    }
  }
}

TEST(Composite, OnlyTheRectangleChanges) {
  std::vector<uint32_t> src(6 * 4, 0xFFFFFFFFu), dst(6 * 4, 0);
  lyr_composite(dst.data(), src.data(), 6, 2, 1, 4, 3, 0, 255);
  for (uint64_t y = 0; y < 4; y++)
    for (uint64_t x = 0; x < 6; x++)
      EXPECT_EQ(dst[y * 6 + x], (x >= 2 && x < 4 && y >= 1 && y < 3) ? 0xFFFFFFFFu : 0u);
  std::vector<uint32_t> copy(6 * 4, 7);
  lyr_copy_region(copy.data(), src.data(), 6, 1, 0, 3, 1);
  EXPECT_EQ(copy[0], 7u);
  EXPECT_EQ(copy[1], 0xFFFFFFFFu);
  EXPECT_EQ(copy[3], 7u);
}

TEST(LayerColor, MatrixAndAlpha) {
  const double id[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double zero[3] = {0, 0, 0};
  pixel_test::Rng rng(9);
  std::vector<uint32_t> px(64);
  for (uint32_t& v : px) v = rng.premul();
  std::vector<uint32_t> before = px;
  lyr_color(px.data(), 8, 0, 0, 8, 8, 1.0, id, zero);
  EXPECT_EQ(px, before);
  uint32_t bad = word(0, 0, 255, 64);
  lyr_color(&bad, 1, 0, 0, 1, 1, 1.0, id, zero);
  EXPECT_EQ(bad, word(0, 0, 64, 64));
  // Alpha 0 is never changed, whatever the offsets.
  const double one[3] = {1, 1, 1};
  uint32_t clear = word(5, 6, 7, 0);
  lyr_color(&clear, 1, 0, 0, 1, 1, 1.0, id, one);
  EXPECT_EQ(clear, word(5, 6, 7, 0));
  // Grayscale by luminance weights, half alpha.
  const double gray[9] = {0.2126, 0.7152, 0.0722, 0.2126, 0.7152, 0.0722, 0.2126, 0.7152, 0.0722};
  uint32_t g = word(0, 255, 0, 255);
  lyr_color(&g, 1, 0, 0, 1, 1, 0.5, gray, zero);
  uint32_t v = static_cast<uint32_t>(0.7152 * 0.5 * 255 + 0.5);
  EXPECT_EQ(g, word(v, v, v, 128));
}

TEST(DropShadow, OffsetTintAndBehind) {
  Buf b(6, 5);
  b.at(2, 2) = 0xFFFFFFFF;
  lyr_drop_shadow(b.p, 6, 5, 0, 0, 6, 5, 1, 0, 0xFF000000, 0);
  EXPECT_EQ(b.at(3, 2), word(0, 0, 0, 255));
  EXPECT_EQ(b.at(2, 2), 0xFFFFFFFFu);
  EXPECT_EQ(b.at(1, 2), 0u);
  // A full-strength shadow of half-transparent red under a translucent pixel.
  Buf t(3, 1);
  t.at(0, 0) = 0xFF000000;
  t.at(1, 0) = word(128, 0, 0, 128);
  lyr_drop_shadow(t.p, 3, 1, 0, 0, 3, 1, 1, 0, 0x80FF0000, 0);
  EXPECT_EQ(t.at(1, 0), word(192, 0, 0, 192));
  EXPECT_EQ(t.at(0, 0), 0xFF000000u);
  // A blurred shadow spreads, within the rectangle only.
  Buf s(20, 20);
  s.at(10, 10) = 0xFF000000;
  lyr_drop_shadow(s.p, 20, 20, 5, 5, 16, 16, 0, 0, 0xFF0000FF, 1.5);
  EXPECT_GT(s.at(12, 10) >> 24, 0u);
  EXPECT_EQ(s.at(4, 10), 0u);
  EXPECT_EQ(byte_of(s.at(12, 10), 0), 0u);
  EXPECT_GT(byte_of(s.at(12, 10), 2), 0u);
}
