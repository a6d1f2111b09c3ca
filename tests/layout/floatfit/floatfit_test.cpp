// Fitting beside floats: the room beside left and right floats, moving
// down until a width fits, and the bound on the search.
#include "layout/floatfit/floatfit.h"

#include <gtest/gtest.h>

namespace {

TEST(FloatFit, NoFloats) {
  box::FloatCtx ctx = box::floatctx_new();
  double l = -1, r = -1;
  EXPECT_FALSE(floatfit::bfc_edges(&ctx, &l, &r, 0, 500, 7, 3));
  EXPECT_EQ(l, 7);
  EXPECT_EQ(r, 497);
  EXPECT_EQ(floatfit::bfc_fit_y(&ctx, 12, 500, 0, 0, 900), 12);
}

TEST(FloatFit, BesideAndBelowALeftFloat) {
  box::FloatCtx ctx = box::floatctx_new();
  ASSERT_EQ(box::floatctx_init(&ctx), 0u);
  ASSERT_EQ(box::float_add(&ctx, 1, 0, 0, 200, 100), 0u);
  double l = 0, r = 0;
  EXPECT_TRUE(floatfit::bfc_edges(&ctx, &l, &r, 0, 500, 0, 0));
  EXPECT_EQ(l, 200);
  EXPECT_EQ(r, 500);
  EXPECT_EQ(floatfit::bfc_fit_y(&ctx, 0, 500, 0, 0, 250), 0);
  EXPECT_EQ(floatfit::bfc_fit_y(&ctx, 0, 500, 0, 0, 300.0005), 0);  // within 0.001
  EXPECT_EQ(floatfit::bfc_fit_y(&ctx, 0, 500, 0, 0, 350), 100);
  EXPECT_FALSE(floatfit::bfc_edges(&ctx, &l, &r, 100, 500, 0, 0));
  // Wider than the container even without floats: below all of them.
  EXPECT_EQ(floatfit::bfc_fit_y(&ctx, 0, 500, 0, 0, 900), 100);
}

TEST(FloatFit, RightFloatWithRightTerm) {
  box::FloatCtx ctx = box::floatctx_new();
  ASSERT_EQ(box::floatctx_init(&ctx), 0u);
  ASSERT_EQ(box::float_add(&ctx, 2, 350, 0, 150, 40), 0u);
  double l = 0, r = 0;
  EXPECT_TRUE(floatfit::bfc_edges(&ctx, &l, &r, 10, 500, 5, 10));
  EXPECT_EQ(l, 5);
  EXPECT_EQ(r, 340);
}

TEST(FloatFit, SearchStopsAfterItsStepBound) {
  box::FloatCtx ctx = box::floatctx_new();
  ASSERT_EQ(box::floatctx_init(&ctx), 0u);
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(box::float_add(&ctx, 1, 0, i, 400, 1), 0u);
  double y = floatfit::bfc_fit_y(&ctx, 0, 500, 0, 0, 200);
  EXPECT_EQ(y, 4096);
}

}  // namespace
