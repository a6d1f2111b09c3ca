// Tests of the painter record and its helpers, rounded rectangles, the
// switches and statistics, and the interpreter.
#include <gtest/gtest.h>

#include <cmath>

#include "layout/box/box.h"
#include "paint/canvas/layer.h"
#include "paint/painter/standin_effects.h"
#include "painter_support.h"

using namespace painter;
using painter_test::cmd;
using painter_test::list_of;
using painter_test::OwnedPainter;

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
const double kNoRadii[8] = {0, 0, 0, 0, 0, 0, 0, 0};

uint64_t count_painted(const OwnedPainter& op) {
  uint64_t n = 0;
  for (uint32_t v : op.pixels()) n += v != 0 ? 1 : 0;
  return n;
}

TEST(PainterRecord, SizingAndFree) {
  // Rows above the height size the cells for the height, below 64 for 64.
  struct Case {
    uint64_t w, h, rows, cells;
  } cases[] = {{100, 50, 1000, 102 * (64 + 320) * 8},
               {100, 500, 1000, 102 * (500 + 320) * 8},
               {100, 500, 128, 102 * (128 + 320) * 8},
               {100, 500, 0, 102 * (64 + 320) * 8}};
  for (const Case& c : cases) {
    OwnedPainter op(c.w, c.h, c.rows);
    ASSERT_TRUE(op.ok);
    EXPECT_EQ(op->cells_bytes, c.cells);
    EXPECT_EQ(op->line_bytes, (c.w + c.h + 8) * 8);
    EXPECT_TRUE(painter_ok(op.get()));
    EXPECT_EQ(painter_canvas(op.get()), &op->canvas);
    EXPECT_EQ(op->ras.cells, op->cells);
    EXPECT_TRUE(gcache::gcache_ok(&op->gcache));
  }
  OwnedPainter op(10, 10);
  painter_free(op.get());
  EXPECT_FALSE(painter_ok(op.get()));
  EXPECT_EQ(op->cells, nullptr);
  painter_free(op.get());  // a second free finds nothing
  EXPECT_TRUE(painter_init(op.get(), 20, 20));
  // A canvas of zero width cannot be made; the painter stays not ready.
  Painter z;
  painter_new(&z);
  EXPECT_FALSE(painter_init_ras(&z, 0, 10, 10));
  EXPECT_FALSE(painter_ok(&z));
  painter_free(&z);
}

TEST(PainterRecord, ScaleAndTransform) {
  OwnedPainter op(100, 100);
  Painter* p = op.get();
  for (double bad : {0.0, -1.0, static_cast<double>(NAN)}) {
    painter_set_scale(p, bad);
    EXPECT_EQ(painter_scale(p), 1.0);
  }
  painter_set_scale(p, 2);
  EXPECT_EQ(painter_scale(p), 2.0);
  Cmd* c = cmd(0);
  c->has_transform = 1;
  const double rot[6] = {0, 1, -1, 0, 10, 20};  // 90 degrees, then (10, 20)
  for (int i = 0; i < 6; ++i) c->transform[i] = rot[i];
  painter_set_transform(p, c);
  EXPECT_EQ(tpx(p, 3, 4), -4 + 10);
  EXPECT_EQ(tpy(p, 3, 4), 3 + 20);
  double x = 0, y = 0;
  ASSERT_TRUE(tinv(p, &x, &y, 6, 23));
  EXPECT_DOUBLE_EQ(x, 3);
  EXPECT_DOUBLE_EQ(y, 4);
  double b[4];
  tbounds(p, &b[0], &b[1], &b[2], &b[3], 0, 0, 10, 5);
  EXPECT_EQ(b[0], 5);
  EXPECT_EQ(b[1], 20);
  EXPECT_EQ(b[2], 10);
  EXPECT_EQ(b[3], 30);
  // A singular matrix: tinv fails and leaves the outputs alone.
  const double sing[6] = {2, 1, 4, 2, 0, 0};
  for (int i = 0; i < 6; ++i) c->transform[i] = sing[i];
  painter_set_transform(p, c);
  x = y = 7;
  EXPECT_FALSE(tinv(p, &x, &y, 1, 1));
  EXPECT_EQ(x, 7);
  c->has_transform = 0;
  painter_set_transform(p, c);
  tbounds(p, &b[0], &b[1], &b[2], &b[3], 9, 8, 1, 2);  // unchanged even when reversed
  EXPECT_EQ(b[0], 9);
  EXPECT_EQ(b[3], 2);
}

TEST(PainterRecord, Window) {
  OwnedPainter op(100, 100);
  int64_t ix, iy, iw, ih;
  ASSERT_TRUE(window(op.get(), &ix, &iy, &iw, &ih, 10.2, 10.2, 20.5, 20.5));
  EXPECT_EQ(ix, 9);
  EXPECT_EQ(iy, 9);
  EXPECT_EQ(iw, 13);
  EXPECT_EQ(ih, 13);
  ASSERT_TRUE(window(op.get(), &ix, &iy, &iw, &ih, -5, -5, 500, 500));
  EXPECT_EQ(ix, 0);
  EXPECT_EQ(iw, 100);
  EXPECT_EQ(ih, 100);
  EXPECT_FALSE(window(op.get(), &ix, &iy, &iw, &ih, 200, 0, 300, 10));
  ASSERT_TRUE(canvas::clip_push_rect(&op->canvas, 50, 50, 60, 60));
  EXPECT_FALSE(window(op.get(), &ix, &iy, &iw, &ih, 0, 0, 40, 40));
  canvas::clip_pop(&op->canvas);
}

TEST(PainterRecord, FloatHelpers) {
  EXPECT_EQ(ffloor(1e16), 0);
  EXPECT_EQ(fceil2(NAN), 0);
  EXPECT_EQ(ffloor(-1.5), -2);
  EXPECT_EQ(fceil2(-1.5), -1);
  EXPECT_EQ(fceil2(2.0), 2);
  EXPECT_EQ(clampi(0, 10, NAN), 0);
  EXPECT_EQ(clampi(0, 10, 11.5), 10);
  EXPECT_EQ(clampi(0, 10, 3.9), 3);
  EXPECT_EQ(fsqrt2(-4), 0);
  EXPECT_NEAR(fsqrt2(4), 2, 1e-12);
  EXPECT_NEAR(fsqrt2(1e10), 1e5, 1e-6);
  EXPECT_EQ(fmax4(NAN, 3), 3);
  EXPECT_EQ(fabs2(-2), 2);
}

TEST(RoundedRect, WithAlphaAndInnerRadii) {
  EXPECT_EQ(with_alpha(0x80112233u, 0.5), 0x40112233u);
  EXPECT_EQ(with_alpha(0x80112233u, 1.5), 0x80112233u);
  EXPECT_EQ(with_alpha(0x80112233u, -1), 0x00112233u);
  const double in[8] = {10, 10, 10, 10, 10, 10, 10, 10};
  double out[8];
  inner_radii(in, out, 4, 12, 2, 3);
  const double want[8] = {7, 6, 0, 6, 0, 8, 7, 8};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], want[i]) << i;
}

TEST(RoundedRect, PlainFillsAndNothing) {
  OwnedPainter op(40, 40);
  // Alpha 0, opacity 0 and reversed boxes paint nothing on every path.
  const double r5[8] = {5, 5, 5, 5, 5, 5, 5, 5};
  paint_rounded_rect(op.get(), kNoRadii, 0x00FF0000u, 0, 0, 40, 40, 1);
  paint_rounded_rect(op.get(), kNoRadii, kRed, 0, 0, 40, 40, 0);
  paint_rounded_rect(op.get(), r5, kRed, 30, 0, 10, 40, 1);
  paint_rounded_rect(op.get(), kNoRadii, kRed, 30, 0, 10, 40, 1);
  EXPECT_EQ(count_painted(op), 0u);
  // Whole pixels: exactly the box, opaque.
  paint_rounded_rect(op.get(), kNoRadii, kRed, 2, 3, 6, 5, 1);
  for (uint64_t y = 0; y < 8; ++y) {
    for (uint64_t x = 0; x < 8; ++x) {
      bool in = x >= 2 && x < 6 && y >= 3 && y < 5;
      EXPECT_EQ(op.at(x, y), in ? kRed : 0u) << x << "," << y;
    }
  }
  // A half-pixel edge is half covered.
  op.clear();
  paint_rounded_rect(op.get(), kNoRadii, 0xFF000000u, 0, 0, 2.5, 1, 1);
  EXPECT_NEAR(static_cast<double>(op.at(2, 0) >> 24), 128, 1);
}

TEST(RoundedRect, SplitPathsMatchWholeRaster) {
  // The untransformed split (five rectangles and four corners, or band and
  // caps) equals rasterising the whole shape under an identity-like
  // transform (a pure translation with the fold switched off).
  struct Case {
    double x0, y0, x1, y1, r;
  } cases[] = {{10, 10, 210, 50, 20}, {10, 10, 210, 50, 10}, {5.5, 7.25, 90.75, 60.5, 12.5}};
  for (const Case& k : cases) {
    const double r[8] = {k.r, k.r, k.r, k.r, k.r, k.r, k.r, k.r};
    OwnedPainter a(240, 80), b(240, 80);
    paint_rounded_rect(a.get(), r, kRed, k.x0, k.y0, k.x1, k.y1, 1);
    Cmd* c = cmd(0);
    c->has_transform = 1;
    const double shift[6] = {1, 0, 0, 1, 0, 0};
    for (int i = 0; i < 6; ++i) c->transform[i] = shift[i];
    painter_set_transform(b.get(), c);
    painter_tmfast_set(0);
    paint_rounded_rect(b.get(), r, kRed, k.x0, k.y0, k.x1, k.y1, 1);
    painter_tmfast_set(1);
    uint64_t differ = 0;
    for (uint64_t y = 0; y < 80; ++y) {
      for (uint64_t x = 0; x < 240; ++x) {
        int da = static_cast<int>(a.at(x, y) >> 24) - static_cast<int>(b.at(x, y) >> 24);
        if (da > 2 || da < -2) ++differ;
      }
    }
    EXPECT_EQ(differ, 0u) << k.r;
    // Symmetric about both axes of the box (whole-pixel boxes only).
    if (k.x0 == 10) {
      for (uint64_t y = 10; y < 30; ++y) {
        for (uint64_t x = 10; x < 110; ++x) {
          EXPECT_EQ(a.at(x, y), a.at(219 - x, y));
          EXPECT_EQ(a.at(x, y), a.at(x, 59 - y));
        }
      }
    }
  }
}

TEST(RoundedRect, TranslationFoldAndRotation) {
  const double r[8] = {8, 8, 8, 8, 8, 8, 8, 8};
  OwnedPainter a(100, 100), b(100, 100);
  paint_rounded_rect(a.get(), r, kRed, 13, 17, 53, 47, 1);
  Cmd* c = cmd(0);
  c->has_transform = 1;
  const double t[6] = {1, 0, 0, 1, 3, 7};
  for (int i = 0; i < 6; ++i) c->transform[i] = t[i];
  painter_set_transform(b.get(), c);
  paint_rounded_rect(b.get(), r, kRed, 10, 10, 50, 40, 1);
  EXPECT_EQ(a.pixels(), b.pixels());
  EXPECT_EQ(b->has_transform, 1);
  // A 90-degree rotation about (50, 50) of a 40 x 10 box gives a 10 x 40 one.
  OwnedPainter q(100, 100);
  const double rot[6] = {0, 1, -1, 0, 100, 0};
  for (int i = 0; i < 6; ++i) c->transform[i] = rot[i];
  painter_set_transform(q.get(), c);
  paint_rounded_rect(q.get(), kNoRadii, kRed, 30, 45, 70, 55, 1);
  EXPECT_EQ(q.at(50, 50), kRed);
  EXPECT_EQ(q.at(50, 32), kRed);
  EXPECT_EQ(q.at(50, 28), 0u);
  EXPECT_EQ(q.at(58, 50), 0u);
  EXPECT_EQ(count_painted(q), 400u);
}

TEST(RoundedRect, CapHeightLimit) {
  // A cap whose vertical radius exceeds half the box height uses the half.
  OwnedPainter a(60, 40), b(60, 40);
  cap_arc(a.get(), true, kRed, 0, 0, 20, 30, 0, 0, 60, 30, 15, 20);
  cap_arc(b.get(), true, kRed, 0, 0, 20, 30, 0, 0, 60, 30, 15, 15);
  EXPECT_EQ(a.pixels(), b.pixels());
  EXPECT_EQ(a.at(19, 15), kRed);
  EXPECT_EQ(a.at(0, 0), 0u);
}

TEST(Switches, OptionsAndReset) {
  struct Case {
    const char* arg;
    bool known;
    bool crop;
  } cases[] = {{"--zuschnitt=1", true, true},
               {"--zuschnitt=off", true, true},
               {"--zuschnitt=0", true, false},
               {"--zuschnitt=00", true, false},
               {"--other=0", false, true}};
  for (const Case& c : cases) {
    painter_crop_set(true);
    EXPECT_EQ(painter_option(c.arg), c.known) << c.arg;
    EXPECT_EQ(zuschnitt_an(), c.crop) << c.arg;
  }
  painter_crop_set(true);
  painter_core_store(false);
  EXPECT_TRUE(painter_kern_direct());
  painter_core_store(true);
  EXPECT_FALSE(painter_kern_direct());
  EXPECT_TRUE(painter_option("--imgfast=0"));
  EXPECT_EQ(painter_img_fast_on(), 0);
  painter_img_fast(true);
  EXPECT_TRUE(painter_option("--tmfast=0"));
  EXPECT_EQ(painter_tmfast_on(), 0);
  painter_tmfast_set(1);
  EXPECT_TRUE(painter_option("--imgcache=07"));
  EXPECT_EQ(painter_imgcache_on(), 0);
  painter_imgcache_set(1);
}

TEST(Interpreter, EmptyListAndBudget) {
  OwnedPainter op(20, 20);
  DisplayList* l = list_of({});
  painter_last_run_set(0);
  layer::lyr_blur_budget_set(5);
  EXPECT_EQ(painter_run(op.get(), l), 0u);
  EXPECT_EQ(layer::lyr_blur_budget_get(), layer::kBlurBudgetFull);
  EXPECT_EQ(painter_run(op.get(), nullptr), 0u);
  EXPECT_EQ(count_painted(op), 0u);
  // 100 ms after the last run: no refill; 200 ms: refill.
  layer::lyr_blur_budget_set(5);
  painter_last_run_set(pt_us() - 100000);
  painter_run(op.get(), l);
  EXPECT_EQ(layer::lyr_blur_budget_get(), 5);
  painter_last_run_set(pt_us() - 200000);
  painter_run(op.get(), l);
  EXPECT_EQ(layer::lyr_blur_budget_get(), layer::kBlurBudgetFull);
}

TEST(Interpreter, ScaleClipsAndCounts) {
  OwnedPainter op(40, 40);
  painter_set_scale(op.get(), 2);
  Cmd* a = cmd(display::kCmdRect, 1, 1, 10, 10, kRed);
  a->clip_x1 = 8;  // only the right side is clipped: (-1e9, -1e9, 16, 1e9)
  Cmd* b = cmd(display::kCmdRect, 0, 15, 5, 3, 0xFF00FF00u);
  b->clip_x0 = -1e8;  // exactly -1e8 is open
  b->opacity = 0.5;
  Cmd* border = cmd(display::kCmdBorder, 0, 0, 5, 5);
  border->opacity = 0;  // counted and timed, painted nothing
  painter_stats_reset();
  uint64_t depth = canvas::clip_depth(&op->canvas);
  EXPECT_EQ(painter_run(op.get(), list_of({a, b, border})), 3u);
  EXPECT_EQ(canvas::clip_depth(&op->canvas), depth);
  EXPECT_EQ(op.at(2, 2), kRed);
  EXPECT_EQ(op.at(15, 15), kRed);
  EXPECT_EQ(op.at(16, 15), 0u);
  EXPECT_EQ(op.at(9, 31) >> 24, 128u);  // opacity 0.5 at device (0..10, 30..36)
  EXPECT_EQ(painter_n_rect(), 2u);
  EXPECT_EQ(painter_n_bord(), 1u);
  EXPECT_GT(painter_pxs_rect() + painter_pxb_rect(), 0u);
  painter_stats_reset();
  EXPECT_EQ(painter_n_rect(), 0u);
  EXPECT_EQ(painter_t_rect(), 0u);
  EXPECT_EQ(canvas::px_store(), 0u);
}

TEST(Interpreter, ClipCommandsAndLayers) {
  OwnedPainter op(40, 40);
  Cmd* push = cmd(display::kCmdClipPush, 0, 0, 10, 10);
  Cmd* fill = cmd(display::kCmdRect, 0, 0, 40, 40, kRed);
  Cmd* pop = cmd(display::kCmdClipPop);
  Cmd* fill2 = cmd(display::kCmdRect, 30, 30, 10, 10, kRed);
  Cmd* layer = cmd(display::kCmdLayerPush, 0, 0, 40, 40);
  uint64_t before = painter_n_clip();
  uint64_t open = painter_open_layers();
  painter_run(op.get(), list_of({push, fill, pop, layer, fill2}));
  EXPECT_EQ(painter_n_clip(), before + 1);
  EXPECT_EQ(op.at(5, 5), kRed);
  EXPECT_EQ(op.at(20, 20), 0u);
  EXPECT_EQ(op.at(35, 35), kRed);
  // The layer left open by the list is closed at the end.
  EXPECT_EQ(painter_open_layers(), open);
  EXPECT_EQ(canvas::clip_depth(&op->canvas), 0u);
}

TEST(Interpreter, GradientVariantTwoKeepsRadii) {
  OwnedPainter op(40, 40);
  Cmd* g = cmd(display::kCmdGradient, 0, 0, 20, 20);
  const double r[8] = {4, 5, 6, 7, 1, 2, 18, 17};
  for (int i = 0; i < 8; ++i) g->radii[i] = r[i];
  g->variant = 2;
  painter_run(op.get(), list_of({g}));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(g->radii[i], r[i]);
}

TEST(Interpreter, SlowNotes) {
  Cmd* c = cmd(display::kCmdRect, 1.7, 2.2, 30.9, 4, kRed);
  c->opacity = 0.25;
  OwnedPainter op(4, 4);
  painter_run(op.get(), list_of({}));  // restarts the notes
  for (int i = 0; i < 70; ++i) slow_note(c, i == 0 ? 399 : 400, 77);
  EXPECT_EQ(painter_slow_n(), 64u);
  EXPECT_EQ(painter_slow_get(0, 0), 0u);
  EXPECT_EQ(painter_slow_get(0, 1), 400u);
  EXPECT_EQ(painter_slow_get(0, 2), 1u);
  EXPECT_EQ(painter_slow_get(0, 4), 30u);
  EXPECT_EQ(painter_slow_get(0, 6), 250u);
  EXPECT_EQ(painter_slow_get(0, 7), 77u);
  EXPECT_EQ(painter_slow_get(64, 0), 0u);
  EXPECT_EQ(painter_slow_get(0, 9), 0u);
}

}  // namespace
