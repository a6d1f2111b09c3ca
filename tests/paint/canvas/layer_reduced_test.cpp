// Tests of the reduced-resolution blur compositing and of backdrop copies
// with mirrored edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "paint/canvas/backdrop_copy.h"
#include "paint/canvas/layer.h"
#include "paint/canvas/layer_internal.h"
#include "pixel_support.h"

using namespace layer;
using pixel_test::word;

TEST(ReducedBlur, FactorChoice) {
  int64_t saved = lyr_blur_budget_get();
  lyr_blur_budget_set(1);
  EXPECT_EQ(lyr_blur_k(50), 0);
  lyr_blur_budget_set(0);
  EXPECT_EQ(lyr_blur_k(8.0), 0);
  EXPECT_EQ(lyr_blur_k(8.01), 2);
  EXPECT_EQ(lyr_blur_k(11.9), 2);
  EXPECT_EQ(lyr_blur_k(12), 3);
  EXPECT_EQ(lyr_blur_k(200), 32);
  EXPECT_EQ(lyr_blur_k(NAN), 0);
  lyr_blur_budget_set(-5);
  EXPECT_EQ(lyr_blur_k(20), 5);
  lyr_blur_budget_set(saved);
}

// Sample positions of the enlargements, for both users of them.
TEST(ReducedBlur, SamplePositions) {
  struct Want {
    uint32_t i0, i1, f;
  };
  const Want by2[] = {{0, 1, 0}, {0, 1, 64}, {0, 1, 192}, {1, 2, 64}, {1, 2, 192}};
  for (int64_t c = 0; c < 5; c++) {
    Sample s = sample_at(c, 2, 3);
    EXPECT_EQ(s.i0, by2[c].i0);
    EXPECT_EQ(s.i1, by2[c].i1);
    EXPECT_EQ(s.f, by2[c].f);
  }
  const Want by4[] = {{0, 1, 0},   {0, 1, 0},  {0, 1, 32}, {0, 1, 96},  {0, 1, 160},
                      {0, 1, 224}, {1, 2, 32}, {1, 2, 96}, {1, 2, 160}, {1, 2, 224}};
  for (int64_t c = 0; c < 10; c++) {
    Sample s = sample_at(c, 4, 3);
    EXPECT_EQ(s.i0, by4[c].i0) << c;
    EXPECT_EQ(s.i1, by4[c].i1) << c;
    EXPECT_EQ(s.f, by4[c].f) << c;
  }
}

TEST(ReducedBlur, DownAndUpOfAUniformRectangle) {
  uint64_t w = 10, h = 6;
  std::vector<uint32_t> src(w * h, word(100, 150, 200, 255));
  std::vector<uint32_t> small(3 * 2, 0);
  ASSERT_TRUE(bc_down(src.data(), w, 0, 0, 10, 6, 4, small.data(), 3, 2));
  for (uint32_t v : small) EXPECT_EQ(v, word(100, 150, 200, 255));
  std::vector<uint32_t> dst(w * h, 0);
  ASSERT_TRUE(bc_up(dst.data(), w, 0, 0, 10, 6, 0, 0, 10, 6, 4, small.data(), 3, 2, 255));
  for (uint32_t v : dst) EXPECT_EQ(v, word(100, 150, 200, 255));
  // The mean of a block of three pixels with alpha 255, 255 and 0.
  std::vector<uint32_t> three = {0xFF000000u, 0xFF000000u, 0};
  uint32_t one = 0;
  ASSERT_TRUE(bc_down(three.data(), 3, 0, 0, 3, 1, 3, &one, 1, 1));
  EXPECT_EQ(one >> 24, 170u);
}

TEST(ReducedBlur, UpscaleInterpolatesAndClips) {
  std::vector<uint32_t> small = {0xFFFFFFFFu, 0};
  std::vector<uint32_t> dst(4 * 2, 0);
  ASSERT_TRUE(bc_up(dst.data(), 4, 0, 0, 4, 2, 0, 0, 4, 2, 2, small.data(), 2, 1, 255));
  for (int y = 0; y < 2; y++) {
    EXPECT_EQ(dst[y * 4 + 0], 0xFFFFFFFFu);
    EXPECT_EQ(dst[y * 4 + 1], word(191, 191, 191, 191));
    EXPECT_EQ(dst[y * 4 + 2], word(64, 64, 64, 64));
    EXPECT_EQ(dst[y * 4 + 3], 0u);
  }
  // A clip outside the rectangle writes nothing; a cutting clip keeps the
  // sample positions of the whole rectangle.
  std::vector<uint32_t> none(4 * 2, 7);
  EXPECT_TRUE(bc_up(none.data(), 4, 0, 0, 4, 2, 10, 0, 20, 2, 2, small.data(), 2, 1, 255));
  EXPECT_EQ(none, std::vector<uint32_t>(8, 7));
  std::vector<uint32_t> cut(4 * 2, 0);
  ASSERT_TRUE(bc_up(cut.data(), 4, 0, 0, 4, 2, 1, 1, 3, 2, 2, small.data(), 2, 1, 255));
  EXPECT_EQ(cut[0], 0u);
  EXPECT_EQ(cut[4], 0u);
  EXPECT_EQ(cut[5], word(191, 191, 191, 191));
  EXPECT_EQ(cut[6], word(64, 64, 64, 64));
  // With an opacity the opacity mix composites.
  std::vector<uint32_t> half(4, 0xFF000000u);
  ASSERT_TRUE(bc_up(half.data(), 4, 0, 0, 4, 1, 0, 0, 4, 1, 2, small.data(), 2, 1, 128));
  EXPECT_EQ(half[0], lyr_mix_op(0xFF000000u, 0xFFFFFFFFu, 129));
}

TEST(ReducedBlur, BlurComposite) {
  int64_t saved = lyr_blur_budget_get();
  uint64_t w = 80, h = 60;
  std::vector<uint32_t> src(w * h, 0), dst(w * h, 0xFF000000u);
  for (uint64_t y = 20; y < 40; y++)
    for (uint64_t x = 20; x < 60; x++) src[y * w + x] = 0xFFFFFFFFu;
  // With budget left the caller takes the ordinary path.
  lyr_blur_budget_set(100);
  std::vector<uint32_t> d0 = dst;
  EXPECT_FALSE(lyr_blur_composite(d0.data(), src.data(), w, 0, 0, 80, 60, 12, 0, 0, 80, 60, 255));
  EXPECT_EQ(d0, dst);
  lyr_blur_budget_set(0);
  EXPECT_TRUE(lyr_blur_composite(d0.data(), src.data(), w, 0, 0, 80, 60, 12, 0, 0, 80, 60, 0));
  EXPECT_EQ(d0, dst);
  EXPECT_TRUE(lyr_blur_composite(d0.data(), src.data(), w, 5, 5, 5, 50, 12, 0, 0, 80, 60, 255));
  EXPECT_FALSE(lyr_blur_composite(d0.data(), src.data(), w, 0, 0, 80, 60, 6, 0, 0, 80, 60, 255));
  // The reduced result is close to a whole exact blur composited normally
  // (within about 12% of full scale: with the budget spent the small image
  // is itself blurred the fast way, with wider boxes).
  ASSERT_TRUE(lyr_blur_composite(d0.data(), src.data(), w, 0, 0, 80, 60, 12, 0, 0, 80, 60, 255));
  std::vector<uint32_t> blurred = src, d1 = dst;
  lyr_blur_exact(blurred.data(), w, h, 0, 0, 80, 60, 12);
  lyr_composite(d1.data(), blurred.data(), w, 0, 0, 80, 60, 0, 255);
  int worst = 0;
  for (uint64_t i = 0; i < w * h; i++)
    worst = std::max(worst, std::abs(int(d0[i] & 255) - int(d1[i] & 255)));
  EXPECT_LE(worst, 32);
  EXPECT_EQ(d0[30 * w + 40] >> 24, 255u);
  lyr_blur_budget_set(saved);
}

TEST(Backdrop, MirrorIndex) {
  std::vector<int64_t> got;
  for (int64_t i = -6; i <= 9; i++) got.push_back(backdrop_copy::bd_mirror(i, 4));
  EXPECT_EQ(got, (std::vector<int64_t>{2, 3, 3, 2, 1, 0, 0, 1, 2, 3, 3, 2, 1, 0, 0, 1}));
  EXPECT_EQ(backdrop_copy::bd_mirror(5, 1), 0);
  EXPECT_EQ(backdrop_copy::bd_mirror(-5, 0), 0);
}

TEST(Backdrop, FillPlainAndMirrored) {
  uint64_t w = 8, h = 5;
  std::vector<uint32_t> canvas(w * h);
  for (uint64_t i = 0; i < w * h; i++) canvas[i] = static_cast<uint32_t>(i);
  std::vector<uint32_t> bd(3 * 2);
  backdrop_copy::backdrop_fill(canvas.data(), w, bd.data(), 2, 1, 5, 3, 0, 0, 8, 5, false);
  EXPECT_EQ(bd, (std::vector<uint32_t>{10, 11, 12, 18, 19, 20}));
  // Valid area columns 2..5, rows 1..3; the rectangle starts 2 columns left
  // of it and 1 row above.
  std::vector<uint32_t> m(6 * 4);
  backdrop_copy::backdrop_fill(canvas.data(), w, m.data(), 0, 0, 6, 4, 2, 1, 6, 4, true);
  // Row 0 mirrors to row 1; columns 0 and 1 to columns 3 and 2.
  EXPECT_EQ(m[0], canvas[1 * w + 3]);
  EXPECT_EQ(m[1], canvas[1 * w + 2]);
  EXPECT_EQ(m[2], canvas[1 * w + 2]);
  EXPECT_EQ(m[5], canvas[1 * w + 5]);
  EXPECT_EQ(m[6 + 0], canvas[1 * w + 3]);
  EXPECT_EQ(m[3 * 6 + 4], canvas[3 * w + 4]);
  // A valid area one pixel wide repeats that pixel.
  std::vector<uint32_t> one(4);
  backdrop_copy::backdrop_fill(canvas.data(), w, one.data(), 0, 2, 4, 3, 6, 2, 7, 3, true);
  EXPECT_EQ(one, std::vector<uint32_t>(4, canvas[2 * w + 6]));
}
