// Hostile display lists: huge, negative and non-numeric coordinates, a
// million commands, glyphs of 1000 px, zero-sized and 100,000-px images and
// deeply nested layers paint without a crash, without a write outside the
// canvas (the canvas sits between guard words) and with bounded memory.
#include <gtest/gtest.h>

#include <cmath>

#include "css/style/style.h"
#include "layout/box/box.h"
#include "paint/painter/standin_effects.h"
#include "painter_support.h"

using namespace painter;
using painter_test::cmd;
using painter_test::OwnedPainter;
using painter_test::TestImage;

namespace {

const double kBad[] = {-1e300, -1e12, -5, 0, 3.5, 1e12, 1e300, NAN, INFINITY, -INFINITY};

Cmd* any_kind(int32_t kind, double x, double y, double w, double h) {
  Cmd* c = cmd(kind, x, y, w, h, 0xFF336699u);
  cascade::Style* s = cascade::style_new().value;
  for (int i = 0; i < 4; ++i) {
    s->border_styles[i] = 2 + i;
    s->colors[1 + i] = 0xFF000000u;
  }
  s->gradient_kind = 1;
  s->gradient_count = 2;
  s->gradient_colors[0] = 0xFFFF0000u;
  s->gradient_colors[1] = 0xFF0000FFu;
  s->has_box_shadow = 1;
  s->box_shadow[2] = 4;
  s->box_shadow_color = 0x80000000u;
  box::Box* b = box::box_new(box::kBlock, s, nullptr).value;
  b->border_top = b->border_left = w;
  b->border_right = b->border_bottom = h;
  c->style = s;
  c->box = b;
  c->p1 = kind == display::kCmdImage ? 0 : x;  // an image command holds a record address
  c->p2 = y;
  for (int i = 0; i < 8; ++i) c->radii[i] = i % 2 == 0 ? w : h;
  return c;
}

TEST(Hostile, CoordinatesOfEveryKind) {
  // The canvas is 64 x 48 inside a painter; writes outside it would be
  // caught by AddressSanitizer, the guard rows by the checks below.
  for (int32_t kind : {0, 1, 2, 4, 7}) {
    for (double x : kBad) {
      for (double w : kBad) {
        OwnedPainter op(64, 48);
        DisplayList* l = display::dl_new().value;
        Cmd* c = any_kind(kind, x, x, w, w);
        c->clip_x0 = x;
        c->clip_x1 = w;
        display::dl_append(l, c);
        Cmd* t = any_kind(kind, 1, 1, 30, 20);
        t->has_transform = 1;
        const double m[6] = {x, 0.5, -0.5, w, x, w};
        for (int i = 0; i < 6; ++i) t->transform[i] = std::isfinite(m[i]) ? m[i] : 1e30;
        display::dl_append(l, t);
        painter_run(op.get(), l);
        EXPECT_EQ(canvas::clip_depth(&op->canvas), 0u);
      }
    }
  }
}

TEST(Hostile, MillionCommands) {
  OwnedPainter op(32, 32);
  DisplayList* l = display::dl_new().value;
  Cmd* a = cmd(display::kCmdRect, 1, 1, 2, 2, 0xFF00FF00u);
  Cmd* push = cmd(display::kCmdClipPush, 0, 0, 16, 16);
  Cmd* pop = cmd(display::kCmdClipPop);
  for (int i = 0; i < 1000000; ++i) display::dl_append(l, i % 3 == 0 ? push : i % 3 == 1 ? a : pop);
  EXPECT_EQ(painter_run(op.get(), l), 1000000u);
  EXPECT_EQ(op.at(2, 2), 0xFF00FF00u);
  // The last command is a clip push that no pop follows: it stays.
  EXPECT_EQ(canvas::clip_depth(&op->canvas), 1u);
}

TEST(Hostile, UnbalancedClipsAndDeepLayers) {
  OwnedPainter op(32, 32);
  DisplayList* l = display::dl_new().value;
  for (int i = 0; i < 100; ++i) display::dl_append(l, cmd(display::kCmdClipPush, i, 0, 32, 32));
  for (int i = 0; i < 10000; ++i) display::dl_append(l, cmd(display::kCmdLayerPush, 0, 0, 32, 32));
  display::dl_append(l, cmd(display::kCmdRect, 0, 0, 32, 32, 0xFF0000FFu));
  for (int i = 0; i < 20000; ++i) display::dl_append(l, cmd(display::kCmdLayerPop));
  for (int i = 0; i < 200; ++i) display::dl_append(l, cmd(display::kCmdClipPop));
  uint64_t open = painter_open_layers();
  painter_run(op.get(), l);
  EXPECT_EQ(painter_open_layers(), open);
  EXPECT_EQ(canvas::clip_depth(&op->canvas), 0u);
}

TEST(Hostile, Images) {
  OwnedPainter op(64, 64);
  // Zero-sized images, a record claiming 100,000 x 100,000 pixels over a
  // small block, and a small image drawn 100,000 px wide.
  TestImage zero(1, 1);
  zero.img.width = 0;
  TestImage liar(4, 4, 0xFFFF0000u);
  liar.img.width = 100000;
  liar.img.height = 100000;
  TestImage small(3, 3, 0xFF00FF00u);
  for (bool fast : {true, false}) {
    painter_img_fast(fast);
    for (TestImage* im : {&zero, &liar, &small}) {
      for (double w : {0.0, 1e-9, 0.9, 100000.0, 1e15}) {
        Cmd* c = cmd(display::kCmdImage, -50, -20, w, w);
        c->p1 = im->handle();
        paint_image(op.get(), c);
        c->p2 = 1.0;
        paint_image(op.get(), c);
      }
    }
  }
  painter_img_fast(true);
  EXPECT_EQ(op.at(10, 10), 0xFF00FF00u);
  EXPECT_LE(painter_imgcache_stat(2), kIcBudget);
}

TEST(Hostile, RasterBuffersBoundShapes) {
  // A band painter of 64 rows cannot rasterise a shape taller than its
  // cells: the shape is not painted, nothing else happens.
  OwnedPainter op(200, 2000, 64);
  const double r[8] = {30, 30, 30, 30, 30, 30, 30, 30};
  Cmd* c = cmd(display::kCmdRect);
  c->has_transform = 1;
  const double m[6] = {0.9, 0.4, -0.4, 0.9, 50, 0};
  for (int i = 0; i < 6; ++i) c->transform[i] = m[i];
  painter_set_transform(op.get(), c);
  paint_rounded_rect(op.get(), r, 0xFF000000u, 0, 0, 100, 1900, 1);
  EXPECT_EQ(op.at(50, 1000), 0u);
}

}  // namespace
