// Commands, list operations, corner radii and command clips.
#include <gtest/gtest.h>

#include "css/style/style.h"
#include "layout/box/box.h"
#include "paint/display/display.h"

using namespace display;

namespace {

Cmd* mk(int32_t kind, double y = 0) {
  Cmd* c = cmd_new(kind).value;
  c->y = y;
  return c;
}

DisplayList* list_of(int n) {
  DisplayList* l = dl_new().value;
  for (int i = 0; i < n; ++i) dl_append(l, mk(0, i));
  return l;
}

Style* style_with_radii(double v, uint32_t unit) {
  Style* s = cascade::style_initial().value;
  for (int i = 0; i < 8; ++i) {
    s->radii[i] = v;
    s->radius_units[i] = unit;
  }
  return s;
}

TEST(DisplayCmd, NewCommandHasItsMadeValues) {
  Cmd* c = mk(kCmdText);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->kind, 3);
  EXPECT_EQ(c->opacity, 1.0);
  EXPECT_EQ(c->clip_x0, -1e9);
  EXPECT_EQ(c->clip_y0, -1e9);
  EXPECT_EQ(c->clip_x1, 1e9);
  EXPECT_EQ(c->clip_y1, 1e9);
  const double id[6] = {1, 0, 0, 1, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(c->transform[i], id[i]);
  EXPECT_EQ(c->has_transform, 0);
  EXPECT_EQ(c->pos_fixed, 0);
  EXPECT_EQ(c->color, 0u);
  EXPECT_EQ(c->variant, 0);
  EXPECT_EQ(c->style.get(), nullptr);
}

TEST(DisplayCmd, CountAndIndexing) {
  DisplayList* empty = dl_new().value;
  EXPECT_EQ(dl_count(empty), 0u);
  EXPECT_EQ(dl_at(empty, 0), nullptr);
  EXPECT_EQ(dl_count(nullptr), 0u);
  Cmd* c = mk(2);
  DisplayList* one = dl_single(c).value;
  EXPECT_EQ(dl_count(one), 1u);
  EXPECT_EQ(dl_at(one, 0), c);
  EXPECT_EQ(dl_at(one, 1), nullptr);
}

TEST(DisplayCmd, ShiftMovesYClipAndTransform) {
  DisplayList* l = dl_new().value;
  Cmd* a = mk(0, 100);
  a->x = 7;
  a->clip_y0 = 50;
  a->clip_y1 = 150;
  Cmd* b = mk(0, 0);
  Cmd* t = mk(0, 0);
  t->transform[0] = t->transform[3] = 2;
  t->has_transform = 1;
  dl_append(l, a);
  dl_append(l, b);
  dl_append(l, t);
  dl_shift(l, 10);
  EXPECT_EQ(a->y, 90);
  EXPECT_EQ(a->x, 7);
  EXPECT_EQ(a->clip_y0, 40);
  EXPECT_EQ(a->clip_y1, 140);
  EXPECT_EQ(b->clip_y0, -1e9 - 10);
  EXPECT_EQ(b->clip_y1, 1e9 - 10);
  EXPECT_EQ(t->transform[4], 0);
  EXPECT_EQ(t->transform[5], 10);
  // From the count on nothing moves; a negative shift moves down.
  shift_cmds(l->cmds, 3, 5);
  EXPECT_EQ(a->y, 90);
  shift_cmds(l->cmds, 1, -4);
  EXPECT_EQ(a->y, 90);
  EXPECT_EQ(b->y, -6);
}

TEST(DisplayCmd, ReverseBlocks) {
  DisplayList* l = list_of(6);
  cmds_reverse(l->cmds, 2, 5);
  std::string order;
  for (uint64_t i = 0; i < 6; ++i) order += std::to_string(static_cast<int>(dl_at(l, i)->y));
  EXPECT_EQ(order, "014325");
  cmds_reverse(l->cmds, 3, 4);
  cmds_reverse(l->cmds, 4, 2);
  cmds_reverse(l->cmds, 4, 99);  // the end is cut to the count
  order.clear();
  for (uint64_t i = 0; i < 6; ++i) order += std::to_string(static_cast<int>(dl_at(l, i)->y));
  EXPECT_EQ(order, "014352");
}

TEST(DisplayRadii, ResolveWithOverlapRule) {
  struct Case {
    double v;
    uint32_t unit;
    double w, h;
    double rx, ry;
  } cases[] = {
      {50, cascade::kUnitPercent, 200, 100, 100, 50},  // edges exactly full: f stays 1
      {80, cascade::kUnitPx, 100, 100, 50, 50},        // f = 100 / 160
      {10, cascade::kUnitAuto, 100, 100, 0, 0},        // other units resolve to 0
      {-5, cascade::kUnitPx, 100, 100, 0, 0},          // negative lengths too
  };
  for (const Case& k : cases) {
    double out[8];
    resolve_radii(style_with_radii(k.v, k.unit), out, k.w, k.h);
    for (int i = 0; i < 8; i += 2) {
      EXPECT_DOUBLE_EQ(out[i], k.rx) << k.v;
      EXPECT_DOUBLE_EQ(out[i + 1], k.ry) << k.v;
    }
  }
  double out[8];
  resolve_radii(nullptr, out, 10, 10);
  EXPECT_FALSE(radius_used(out));
}

TEST(DisplayRadii, ShrinkLessAndCorners) {
  double r[8] = {10, 10, 10, 10, 10, 10, 10, 10};
  shrink_radii(r, 4, 12, 0, 10);
  const double want[8] = {0, 6, 0, 6, 0, 10, 0, 10};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(r[i], want[i]) << i;
  EXPECT_EQ(shrink(1, 100, 0), 1);
  EXPECT_EQ(shrink(1, 0, 50), 1);
  EXPECT_EQ(shrink(0.5, 100, 400), 0.25);
  EXPECT_EQ(less(3, 5), 0);
  EXPECT_EQ(fabs_d(-2), 2);

  double z[8] = {};
  clip_corners(z, 5000008);
  const double c5[8] = {8, 8, 0, 0, 8, 8, 0, 0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(z[i], c5[i]) << i;
  double y[8] = {12, 12, 0, 0, 0, 0, 0, 0};
  clip_corners(y, 3000000);  // radius 0
  EXPECT_EQ(y[2], 0);
  clip_corners(y, 1000008);
  EXPECT_EQ(y[0], 12);
  // Damaged codes change nothing and do not fault.
  double d[8] = {};
  clip_corners(d, 1e300);
  clip_corners(d, -5);
  clip_corners(d, 0.0 / 0.0);
  EXPECT_FALSE(radius_used(d));
}

TEST(DisplayClip, SetClipFromBox) {
  box::Box* b = box::box_new(box::kBlock, nullptr, nullptr).value;
  b->clip_x0 = 1;
  b->clip_y0 = 2;
  b->clip_x1 = 3;
  b->clip_y1 = 4;
  b->kid_clip_y1 = 40;
  Cmd* c = mk(0);
  c->transform[4] = 99;
  set_clip(c, b);
  EXPECT_EQ(c->clip_x0, 1);
  EXPECT_EQ(c->clip_y1, 4);
  EXPECT_EQ(c->transform[4], 0);
  EXPECT_EQ(c->has_transform, 0);
  EXPECT_EQ(c->pos_fixed, 0);  // null style
  set_clip_inner(c, b);
  EXPECT_EQ(c->clip_y1, 40);
  EXPECT_EQ(c->clip_x0, -1e9);

  Style* s = cascade::style_initial().value;
  s->position = 3;
  b->style = s;
  b->xf = box::boxxf_new().value;
  b->xf->e = 5;
  b->has_xf = 1;
  set_clip(c, b);
  EXPECT_EQ(c->pos_fixed, 1);
  EXPECT_EQ(c->has_transform, 1);
  EXPECT_EQ(c->transform[4], 5);
  EXPECT_EQ(c->transform[0], 1);
}

}  // namespace
