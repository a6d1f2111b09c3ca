// Tests of the clip stack: fractional rectangles, nesting and its limit,
// rounded-rectangle masks, raster masks and their combination.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "font/raster/raster.h"
#include "paint/canvas/canvas.h"
#include "pixel_support.h"

using namespace canvas;
using pixel_test::CellRaster;
using pixel_test::OwnedCanvas;

namespace {

uint8_t mask_at(const Canvas* c, uint64_t x, uint64_t y) {
  return c->clip_mask[c->clip_depth][y * c->width + x];
}

}  // namespace

TEST(Clip, FreshCanvasAndFractionalRectangle) {
  OwnedCanvas c(12, 12);
  for (int64_t y = 0; y < 12; y++)
    for (int64_t x = 0; x < 12; x++) EXPECT_EQ(clip_factor(c.get(), x, y), 1.0);
  ASSERT_TRUE(clip_push_rect(c.get(), 0.5, 0, 10, 10));
  EXPECT_EQ(clip_factor(c.get(), 0, 0), 0.5);
  EXPECT_EQ(clip_factor(c.get(), 9, 0), 1.0);
  EXPECT_EQ(clip_factor(c.get(), 10, 0), 0.0);
  ASSERT_TRUE(clip_push_rect(c.get(), 2, 3.25, 10.25, 20));
  EXPECT_EQ(clip_x0(c.get()), 2.0);
  EXPECT_EQ(clip_x1(c.get()), 10.0);
  EXPECT_EQ(clip_y0(c.get()), 3.25);
  EXPECT_EQ(clip_y1(c.get()), 10.0);
  EXPECT_EQ(clip_factor(c.get(), 5, 3), 0.75);
  EXPECT_EQ(clip_factor(c.get(), 1, 5), 0.0);
  clip_pop(c.get());
  clip_pop(c.get());
  EXPECT_EQ(clip_depth(c.get()), 0u);
  clip_pop(c.get());
  EXPECT_EQ(clip_depth(c.get()), 0u);
  EXPECT_EQ(clip_x1(c.get()), 12.0);
}

TEST(Clip, NestingLimitEmptyAndNotANumber) {
  OwnedCanvas c(20, 20);
  for (int i = 0; i < 15; i++) ASSERT_TRUE(clip_push_rect(c.get(), i * 0.5, 0, 20, 20));
  EXPECT_FALSE(clip_push_rect(c.get(), 0, 0, 5, 5));
  double radii[8] = {};
  EXPECT_FALSE(clip_push_round(c.get(), radii, 0, 0, 5, 5));
  EXPECT_EQ(clip_depth(c.get()), 15u);
  for (int i = 0; i < 15; i++) clip_pop(c.get());
  // A disjoint rectangle pushes and clips everything.
  ASSERT_TRUE(clip_push_rect(c.get(), 30, 30, 40, 40));
  EXPECT_EQ(clip_factor(c.get(), 19, 19), 0.0);
  canvas_fill_rect(c.get(), -1e300, -1e300, 1e300, 1e300, 0xFFFFFFFF);
  EXPECT_EQ(c.at(19, 19), 0u);
  clip_pop(c.get());
  // Edges that are not numbers keep the edges beneath.
  ASSERT_TRUE(clip_push_rect(c.get(), NAN, 2, NAN, 4));
  EXPECT_EQ(clip_x0(c.get()), 0.0);
  EXPECT_EQ(clip_x1(c.get()), 20.0);
  EXPECT_EQ(clip_y0(c.get()), 2.0);
  clip_pop(c.get());
}

TEST(Clip, InnerBoxAndHelpers) {
  OwnedCanvas c(20, 20);
  clip_push_rect(c.get(), 0.5, 0.5, 10.5, 10.5);
  int64_t x0, y0, x1, y1;
  clip_inner(c.get(), &x0, &y0, &x1, &y1);
  EXPECT_EQ(x0, 1);
  EXPECT_EQ(y0, 1);
  EXPECT_EQ(x1, 10);
  EXPECT_EQ(y1, 10);
  double a, b, e, f;
  clip_rect(c.get(), &a, &b, &e, &f);
  EXPECT_EQ(a, 0.5);
  EXPECT_EQ(f, 10.5);
  EXPECT_TRUE(clip_simple(c.get()));
  clip_pop(c.get());
  EXPECT_EQ(overlap(0, 1, 0.25, 5), 0.75);
  EXPECT_EQ(overlap(0, 1, 2, 5), 0.0);
  EXPECT_EQ(ilo(-3, 10), 0u);
  EXPECT_EQ(ilo(NAN, 10), 0u);
  EXPECT_EQ(ilo(7.9, 10), 7u);
  EXPECT_EQ(ilo(1e30, 10), 10u);
  EXPECT_EQ(ihi(10.00000005, 100), 10u);
  EXPECT_EQ(ihi(10.5, 100), 11u);
  EXPECT_EQ(ihi(INFINITY, 100), 100u);
  EXPECT_EQ(rr_sqrt(4), 2.0);
  EXPECT_EQ(rr_sqrt(0.25), 0.5);
  EXPECT_EQ(rr_sqrt(0), 0.0);
  EXPECT_EQ(rr_sqrt(-1), 0.0);
  EXPECT_EQ(rr_sqrt(NAN), 0.0);
  double radii[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(rr_rd(radii, 5), 6.0);
}

TEST(Clip, RoundedCoverage) {
  double r10[8] = {10, 10, 10, 10, 10, 10, 10, 10};
  EXPECT_EQ(rr_cov(r10, 0.5, 0.5, 0, 0, 100, 100), 0.0);
  EXPECT_EQ(rr_cov(r10, 3.5, 3.5, 0, 0, 100, 100), 1.0);
  EXPECT_EQ(rr_cov(r10, 50, 50, 0, 0, 100, 100), 1.0);
  double p = 10 - 10 / std::sqrt(2.0);
  EXPECT_NEAR(rr_cov(r10, p, p, 0, 0, 100, 100), 0.5, 1e-9);
  EXPECT_EQ(rr_cov(r10, 99.5, 99.5, 0, 0, 100, 100), 0.0);
  EXPECT_EQ(rr_cov(r10, 101, 50, 0, 0, 100, 100), 0.0);
  double square_tl[8] = {0, 0, 10, 10, 10, 10, 10, 10};
  EXPECT_EQ(rr_cov(square_tl, 0.5, 0.5, 0, 0, 100, 100), 1.0);
}

TEST(Clip, RoundedMaskAndNesting) {
  OwnedCanvas c(40, 30);
  double radii[8] = {8, 8, 8, 8, 8, 8, 8, 8};
  ASSERT_TRUE(clip_push_round(c.get(), radii, 4, 2, 36, 28));
  ASSERT_TRUE(clip_has_mask(c.get()));
  EXPECT_FALSE(clip_simple(c.get()));
  // Corners are cut, the middle and straight edges are whole.
  EXPECT_EQ(mask_at(c.get(), 4, 2), 0);
  EXPECT_EQ(mask_at(c.get(), 20, 15), 255);
  EXPECT_EQ(mask_at(c.get(), 4, 15), 255);
  EXPECT_EQ(mask_at(c.get(), 20, 2), 255);
  EXPECT_EQ(mask_at(c.get(), 0, 15), 0);
  // Every mask byte equals the rounded coverage at the pixel centre.
  for (uint64_t y = 0; y < 30; y++)
    for (uint64_t x = 0; x < 40; x++) {
      double cov = rr_cov(radii, x + 0.5, y + 0.5, 4, 2, 36, 28);
      ASSERT_EQ(mask_at(c.get(), x, y), to255(cov)) << x << "," << y;
    }
  // The clip factor combines rectangle and mask; a fill follows it.
  canvas_fill_rect(c.get(), 0, 0, 40, 30, 0xFFFFFFFF);
  EXPECT_EQ(c.at(4, 2), 0u);
  EXPECT_EQ(c.at(20, 15), 0xFFFFFFFFu);
  EXPECT_EQ(c.at(3, 15), 0u);

  // A nested rectangle inherits a copy of the mask; popping restores it.
  clip_mask_reset();
  ASSERT_TRUE(clip_push_rect(c.get(), 10, 0, 40, 30));
  EXPECT_EQ(clip_mask_copies(), 1u);
  EXPECT_EQ(clip_mask_bytes(), 40u * 30);
  EXPECT_EQ(clip_factor(c.get(), 5, 15), 0.0);
  EXPECT_EQ(clip_factor(c.get(), 35, 3), c->frac255[mask_at(c.get(), 35, 3)]);
  // A rounded clip inside the mask multiplies both coverages.
  std::vector<uint8_t> before(c->clip_mask[2], c->clip_mask[2] + 40 * 30);
  double small[8] = {4, 4, 4, 4, 4, 4, 4, 4};
  ASSERT_TRUE(clip_push_round(c.get(), small, 26, 14, 36, 28));
  for (uint64_t y = 12; y < 30; y++)
    for (uint64_t x = 24; x < 40; x++) {
      double cov = rr_cov(small, x + 0.5, y + 0.5, 26, 14, 36, 28) * (before[y * 40 + x] / 255.0);
      ASSERT_EQ(mask_at(c.get(), x, y), to255(cov)) << x << "," << y;
    }
  clip_pop(c.get());
  EXPECT_EQ(std::vector<uint8_t>(c->clip_mask[2], c->clip_mask[2] + 40 * 30), before);
  clip_pop(c.get());
  clip_pop(c.get());
  EXPECT_FALSE(clip_has_mask(c.get()));
}

TEST(Clip, RasterMask) {
  OwnedCanvas c(10, 8);
  CellRaster r(4, 3, 1.0);
  r.set(0, 0, 0.5);
  r.set(3, 2, 0.25);
  ASSERT_TRUE(clip_push_mask(c.get(), &r.r, 2.5, 3, 6, 6));
  // The raster starts at the integer corner of the pushed window.
  EXPECT_EQ(mask_at(c.get(), 2, 3), 128);
  EXPECT_EQ(mask_at(c.get(), 3, 3), 255);
  EXPECT_EQ(mask_at(c.get(), 5, 5), 64);
  EXPECT_EQ(mask_at(c.get(), 1, 3), 0);
  EXPECT_EQ(mask_at(c.get(), 6, 3), 0);  // beyond the raster's width
  EXPECT_EQ(mask_at(c.get(), 3, 6), 0);  // beyond its height
  EXPECT_EQ(clip_factor(c.get(), 2, 3), 0.5 * c->frac255[128]);
  // A second raster mask multiplies the first.
  CellRaster half(10, 8, 0.5);
  ASSERT_TRUE(clip_push_mask(c.get(), &half.r, 0, 0, 10, 8));
  EXPECT_EQ(mask_at(c.get(), 3, 3), 128);
  EXPECT_EQ(mask_at(c.get(), 2, 3), 64);
  clip_pop(c.get());
  clip_pop(c.get());
  // A raster that is not ok clips everything out.
  CellRaster bad(4, 4, 1.0);
  bad.r.ok = 0;
  ASSERT_TRUE(clip_push_mask(c.get(), &bad.r, 0, 0, 10, 8));
  EXPECT_EQ(clip_factor(c.get(), 1, 1), 0.0);
  clip_pop(c.get());
}
