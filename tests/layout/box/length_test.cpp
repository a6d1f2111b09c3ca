#include "layout/box/length.h"

#include <gtest/gtest.h>

#include "css/style/style.h"

using namespace box;
using cascade::Style;

namespace {

Style* with_slot(uint32_t slot, double v, uint32_t unit, double pct = 0) {
  Style* s = cascade::style_initial().value;
  s->lengths[slot] = v;
  s->units[slot] = unit;
  s->pcts[slot] = pct;
  return s;
}

TEST(BoxLength, Resolve) {
  struct Case {
    double v;
    uint32_t unit;
    double pct;
    double ref;
    bool ok;
    double out;
  } cases[] = {
      {50, cascade::kUnitPercent, 0, 333, true, 166.5},
      {50, cascade::kUnitPercent, 0, 100.3, true, 50.140625},
      {10, cascade::kUnitCalc, 50, 200, true, 110},
      {-0.01, cascade::kUnitPx, 0, 0, true, -1.0 / 64},
      {1.5, cascade::kUnitNumber, 0, 0, true, 1.5},
      {3, cascade::kUnitNormal, 0, 0, true, 3},
      {5, cascade::kUnitAuto, 0, 100, false, 0},
      {5, cascade::kUnitNone, 0, 100, false, 0},
      {5, cascade::kUnitMinContent, 0, 100, false, 0},
      {5, cascade::kUnitFitContent, 0, 100, false, 0},
      {5, cascade::kUnitStretch, 0, 100, false, 0},
  };
  for (const Case& c : cases) {
    Style* s = with_slot(12, c.v, c.unit, c.pct);
    double out = 12345;
    EXPECT_EQ(resolve(s, 12, &out, c.ref), c.ok) << c.v << " unit " << c.unit;
    EXPECT_EQ(out, c.ok ? c.out : 12345) << c.v << " unit " << c.unit;
    EXPECT_EQ(resolve_or_zero(s, 12, c.ref), c.ok ? c.out : 0.0);
  }
  Style* s = with_slot(12, 0, cascade::kUnitAuto);
  EXPECT_TRUE(length_is_auto(s, 12));
  EXPECT_FALSE(length_is_none(s, 12));
  EXPECT_TRUE(length_is_none(s, 15));
  EXPECT_EQ(length_px(with_slot(3, 7.25, cascade::kUnitPercent), 3), 7.25);
  EXPECT_EQ(snap(1.999), 127.0 / 64);
}

TEST(BoxLength, ClampSize) {
  Style* s = cascade::style_initial().value;
  s->lengths[14] = 200;
  s->units[14] = cascade::kUnitPx;
  s->lengths[15] = 100;
  s->units[15] = cascade::kUnitPx;
  for (double size : {0.0, 150.0, 500.0}) EXPECT_EQ(clamp_size(s, 14, 15, true, size, 0), 200.0);

  Style* p = cascade::style_initial().value;
  p->lengths[15] = 50;
  p->units[15] = cascade::kUnitPercent;
  EXPECT_EQ(clamp_size(p, 14, 15, false, 300, 0), 300.0);
  EXPECT_EQ(clamp_size(p, 14, 15, true, 300, 400), 200.0);
  p->lengths[14] = 50;
  p->units[14] = cascade::kUnitPercent;
  p->units[15] = cascade::kUnitNone;
  EXPECT_EQ(clamp_size(p, 14, 15, false, 10, 1000), 10.0);
  EXPECT_EQ(clamp_size(p, 14, 15, true, 10, 1000), 500.0);
}

TEST(BoxLength, EdgesAndClassification) {
  Box* b = box_new(kBlock, nullptr, nullptr).value;
  b->margin_left = 1;
  b->border_left = 2;
  b->padding_left = 3;
  b->padding_right = 4;
  b->border_right = 5;
  b->margin_right = 6;
  b->margin_top = 10;
  b->padding_bottom = 20;
  EXPECT_EQ(sum_h_edges(b), 21.0);
  EXPECT_EQ(sum_v_edges(b), 30.0);
  for (int32_t k : {0, 4, 5, 7, 8}) {
    EXPECT_TRUE(is_block_level(k));
    EXPECT_FALSE(is_inline_level(k));
  }
  for (int32_t k : {1, 2, 3}) {
    EXPECT_TRUE(is_inline_level(k));
    EXPECT_FALSE(is_block_level(k));
  }
  EXPECT_FALSE(is_block_level(6));
  EXPECT_FALSE(is_inline_level(6));
  EXPECT_TRUE(establishes_ifc(b));
  b->flags = kFlagBlockKids | kFlagBfc;
  EXPECT_FALSE(establishes_ifc(b));
  EXPECT_TRUE(is_bfc_root(b));
}

TEST(BoxLength, EmptyFloatContext) {
  FloatCtx ctx = floatctx_new();
  ctx.origin_y = 30;
  EXPECT_EQ(float_left_edge(&ctx, 0, 10, 5), 5.0);
  EXPECT_EQ(float_right_edge(&ctx, 0, 10, 95), 95.0);
  EXPECT_EQ(float_next_y(&ctx, 12), 12.0);
  EXPECT_EQ(float_clear_y(&ctx, 3, 12), 12.0);
  EXPECT_EQ(float_lowest(&ctx), -30.0);
  EXPECT_EQ(float_mark(&ctx, 1), 0u);
  float_shift_from(&ctx, 0, 0, 5);
  EXPECT_EQ(floatctx_init(&ctx), 0u);
  EXPECT_EQ(ctx.origin_y, 0.0);
}

TEST(BoxLength, FloatEdges) {
  FloatCtx ctx = floatctx_new();
  ASSERT_EQ(float_add(&ctx, 1, 0, 0, 100, 50), 0u);
  EXPECT_EQ(float_left_edge(&ctx, 0, 20, 0), 100.0);
  EXPECT_EQ(float_left_edge(&ctx, 50, 20, 0), 0.0);  // the float ends where the band starts
  EXPECT_EQ(float_left_edge(&ctx, 0, 0, 0), 0.0);    // a band of height 0 at the float's top

  // A zero-height float narrows bands starting exactly at its y, and bands
  // that straddle it; the solid variants ignore it.
  FloatCtx z = floatctx_new();
  ASSERT_EQ(float_add(&z, 1, 0, 30, 40, 0), 0u);
  struct Case {
    double y, h, edge;
  } cases[] = {{30, 0, 40}, {30, 10, 40}, {20, 20, 40}, {20, 10, 0}, {31, 5, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(float_left_edge(&z, c.y, c.h, 0), c.edge) << c.y << "+" << c.h;
    EXPECT_EQ(float_left_edge_solid(&z, c.y, c.h, 0), 0.0);
  }

  FloatCtx r = floatctx_new();
  r.origin_x = 10;
  ASSERT_EQ(float_add(&r, 2, 80, 0, 20, 40), 0u);
  ASSERT_EQ(float_add(&r, 2, 60, 50, 40, 40), 0u);
  EXPECT_EQ(float_right_edge(&r, 0, 10, 100), 80.0);
  EXPECT_EQ(float_right_edge(&r, 45, 10, 100), 60.0);
  EXPECT_EQ(float_right_edge_solid(&r, 45, 10, 100), 60.0);
  EXPECT_EQ(float_next_y(&r, 10), 40.0);
  EXPECT_EQ(float_next_y(&r, 40), 90.0);
  EXPECT_EQ(float_next_y(&r, 90), 90.0);
  EXPECT_EQ(float_lowest(&r), 90.0);
  EXPECT_EQ(float_clear_y(&r, 1, 5), 5.0);
  EXPECT_EQ(float_clear_y(&r, 2, 5), 90.0);
  EXPECT_EQ(float_clear_y(&r, 7, 5), 5.0);
}

TEST(BoxLength, FloatMarksAndShift) {
  FloatCtx ctx = floatctx_new();
  float_add(&ctx, 1, 0, 0, 10, 10);
  float_add(&ctx, 1, 0, 20, 10, 30);
  float_add(&ctx, 1, 0, 60, 10, 40);
  float_add(&ctx, 2, 90, 0, 10, 15);
  EXPECT_EQ(float_mark(&ctx, 1), 3u);
  EXPECT_EQ(float_mark(&ctx, 2), 1u);
  EXPECT_EQ(float_clear_y_before(&ctx, 1, 1, 1, 0), 10.0);
  EXPECT_EQ(float_clear_y_before(&ctx, 3, 1, 1, 0), 15.0);
  EXPECT_EQ(float_clear_y_before(&ctx, 1, 99, 0, 0), 100.0);

  float_shift_from(&ctx, 2, 0, 15);
  EXPECT_EQ(float_clear_y_before(&ctx, 1, 2, 0, 0), 50.0);  // floats 0 and 1 unmoved
  EXPECT_EQ(float_clear_y(&ctx, 1, 0), 115.0);              // float 2 moved
  EXPECT_EQ(float_clear_y(&ctx, 2, 0), 30.0);               // right float moved
}

}  // namespace
