// Tests of borders and outlines: a table of styles, widths and colours with
// exact pixels of small cases, symmetry and edge coverage, the side
// decision, dashes, dots and shading.
#include <gtest/gtest.h>

#include <cmath>

#include "css/style/style.h"
#include "layout/box/box.h"
#include "painter_support.h"

using namespace painter;
using painter_test::cmd;
using painter_test::OwnedPainter;

namespace {

constexpr uint32_t kGrey = 0xFF808080u;

// A border command over (x, y, w, h) with equal sides of the style.
Cmd* border_cmd(double x, double y, double w, double h, uint32_t style, double width,
                uint32_t colour, double radius = 0) {
  cascade::Style* s = cascade::style_new().value;
  box::Box* b = box::box_new(box::kBlock, s, nullptr).value;
  b->border_top = b->border_right = b->border_bottom = b->border_left = width;
  for (int i = 0; i < 4; ++i) {
    s->border_styles[i] = style;
    s->colors[1 + i] = colour;
  }
  Cmd* c = cmd(display::kCmdBorder, x, y, w, h);
  c->style = s;
  c->box = b;
  for (double& r : c->radii) r = radius;
  return c;
}

TEST(Border, SolidOnePixelRingExact) {
  OwnedPainter op(120, 70);
  paint_border(op.get(), border_cmd(10, 10, 100, 50, 4, 1, 0xFF0000FFu));
  for (uint64_t y = 0; y < 70; ++y) {
    for (uint64_t x = 0; x < 120; ++x) {
      bool in_box = x >= 10 && x < 110 && y >= 10 && y < 60;
      bool ring = in_box && (x == 10 || x == 109 || y == 10 || y == 59);
      ASSERT_EQ(op.at(x, y), ring ? 0xFF0000FFu : 0u) << x << "," << y;
    }
  }
}

TEST(Border, StyleTableSymmetryAndCoverage) {
  // Every style at widths 3 and 6, square and rounded: nothing outside the
  // border box, the interior untouched, and symmetric wherever the style is
  // (solid, double, inset-free styles are symmetric about both axes).
  for (uint32_t style = 0; style <= 9; ++style) {
    for (double w : {3.0, 6.0}) {
      for (double r : {0.0, 9.0}) {
        OwnedPainter op(80, 60);
        paint_border(op.get(), border_cmd(10, 10, 60, 40, style, w, kGrey, r));
        uint64_t painted = 0;
        for (uint64_t y = 0; y < 60; ++y) {
          for (uint64_t x = 0; x < 80; ++x) {
            uint32_t v = op.at(x, y);
            bool in_box = x >= 10 && x < 70 && y >= 10 && y < 50;
            bool interior = x >= 10 + w + r && x < 70 - w - r && y >= 10 + w + r && y < 50 - w - r;
            if (!in_box || interior) {
              ASSERT_EQ(v, 0u) << style << " " << x << "," << y;
            }
            painted += v != 0 ? 1 : 0;
          }
        }
        EXPECT_EQ(painted == 0, style <= 1) << style;
        if (style == 4 || style == 5) {
          for (uint64_t y = 10; y < 50; ++y) {
            for (uint64_t x = 10; x < 70; ++x) {
              ASSERT_EQ(op.at(x, y), op.at(79 - x, y)) << style << " " << x << "," << y;
              ASSERT_EQ(op.at(x, y), op.at(x, 59 - y)) << style << " " << x << "," << y;
            }
          }
        }
      }
    }
  }
}

TEST(Border, FractionalEdgeCoverage) {
  // A solid border whose outer edge lies at x = 10.5: half coverage there.
  OwnedPainter op(60, 40);
  paint_border(op.get(), border_cmd(10.5, 10, 30, 20, 4, 4, 0xFF000000u));
  EXPECT_NEAR(static_cast<double>(op.at(10, 20) >> 24), 128, 1);
  EXPECT_EQ(op.at(11, 20) >> 24, 255u);
  EXPECT_NEAR(static_cast<double>(op.at(14, 20) >> 24), 128, 1);  // inner edge at 14.5
  EXPECT_EQ(op.at(15, 20), 0u);
}

TEST(Border, WhichSide) {
  // Top 10, left 20: the join runs where (py - y0) / 10 = (px - x0) / 20;
  // points on it belong to the top.
  EXPECT_EQ(which_side(20, 5, 0, 0, 100, 100, 10, 0, 0, 20), 0);
  EXPECT_EQ(which_side(10, 5, 0, 0, 100, 100, 10, 0, 0, 20), 0);  // on the join
  EXPECT_EQ(which_side(9.99, 5, 0, 0, 100, 100, 10, 0, 0, 20), 3);
  // A side of width 0 is never chosen, even next to its corner.
  EXPECT_EQ(which_side(0.1, 50, 0, 0, 100, 100, 10, 10, 10, 0), 0);
  EXPECT_NE(which_side(0.1, 0.1, 0, 0, 100, 100, 10, 10, 10, 0), 3);
}

TEST(Border, DashesAndDots) {
  // Dashed width 2: period 6, on for 4, in absolute device x.
  for (double x = 0.5; x < 30; x += 1) {
    EXPECT_EQ(dash_on(3, 0, x, 0, 2), std::fmod(x, 6.0) < 4) << x;
  }
  EXPECT_TRUE(dash_on(4, 0, 5, 0, 2));
  EXPECT_TRUE(dash_on(3, 0, 5, 0, 0));
  // A dashed top border of width 2 starting at x = 1: painted pixels have
  // centres whose x mod 6 is below 4, whatever the box's x.
  OwnedPainter op(60, 20);
  paint_border(op.get(), border_cmd(1, 0, 50, 10, 3, 2, 0xFF000000u));
  for (uint64_t x = 4; x < 45; ++x) {
    bool on = std::fmod(x + 0.5, 6.0) < 4;
    EXPECT_EQ(op.at(x, 0) != 0, on) << x;
  }
  // Dotted width 4: discs of diameter 4 every 8 px, the first centred 2 px
  // from the box's left edge.
  OwnedPainter d(60, 20);
  paint_border(d.get(), border_cmd(0, 0, 60, 20, 2, 4, 0xFF000000u));
  EXPECT_EQ(d.at(17, 1) >> 24, 255u);  // centre (18, 2)
  EXPECT_EQ(d.at(13, 1), 0u);          // gap between dots
  EXPECT_EQ(d.at(21, 1), 0u);
}

TEST(Border, DoubleGrooveInsetShading) {
  // Double of width 9: bands 0-3 and 6-9 from the outer edge, 3-6 empty.
  OwnedPainter op(60, 60);
  paint_border(op.get(), border_cmd(0, 0, 60, 60, 5, 9, 0xFF000000u));
  for (uint64_t y = 0; y < 9; ++y) EXPECT_EQ(op.at(30, y) != 0, y < 3 || y >= 6) << y;
  // Groove of width 4: the outer half darkened on top and left, the inner
  // half on bottom and right; ridge the reverse.
  struct Case {
    uint32_t style;
    uint32_t top_outer, top_inner, bottom_outer, bottom_inner;
  } cases[] = {{6, 0x40, 0x80, 0x80, 0x40},
               {7, 0x80, 0x40, 0x40, 0x80},
               {8, 0x40, 0x40, 0x80, 0x80},
               {9, 0x80, 0x80, 0x40, 0x40}};
  for (const Case& c : cases) {
    OwnedPainter g(40, 40);
    paint_border(g.get(), border_cmd(0, 0, 40, 40, c.style, 4, kGrey));
    EXPECT_EQ(g.at(20, 0) & 0xFF, c.top_outer) << c.style;
    EXPECT_EQ(g.at(20, 3) & 0xFF, c.top_inner) << c.style;
    EXPECT_EQ(g.at(20, 39) & 0xFF, c.bottom_outer) << c.style;
    EXPECT_EQ(g.at(20, 36) & 0xFF, c.bottom_inner) << c.style;
    EXPECT_EQ(g.at(20, 0) >> 24, 255u);
  }
  EXPECT_EQ(shade(0xFF808080u, 0.5), 0xFF404040u);
  EXPECT_EQ(scale8(200, 2), 255u);
  EXPECT_EQ(split_a(5, 1, 0), 2.0 / 3.0);
}

TEST(Border, OutlinesAndOpacity) {
  cascade::Style* s = cascade::style_new().value;
  s->outline_color = 0xFF00FF00u;
  for (uint32_t style : {0u, 1u, 5u, 6u}) {
    s->outline_style = style;
    OwnedPainter op(40, 40);
    Cmd* c = cmd(display::kCmdBorder, 5, 5, 30, 30);
    c->variant = 1;
    c->style = s;
    paint_border(op.get(), c);
    uint32_t v = op.at(20, 5);
    double w = cascade::style_outline_width(s);
    if (style <= 1 || !(w > 0)) {
      EXPECT_EQ(v, 0u) << style;
    } else {
      EXPECT_EQ(v, 0xFF00FF00u) << style;  // double and groove paint solid
    }
  }
  OwnedPainter op(40, 40);
  Cmd* c = border_cmd(0, 0, 40, 40, 4, 3, 0xFF0000FFu);
  c->opacity = 0.5;
  paint_border(op.get(), c);
  EXPECT_EQ(op.at(20, 1) >> 24, 128u);
}

TEST(Border, RotatedRing) {
  // Under a 90-degree rotation the top side (red) lands on the right.
  cascade::Style* s = cascade::style_new().value;
  box::Box* b = box::box_new(box::kBlock, s, nullptr).value;
  b->border_top = b->border_right = b->border_bottom = b->border_left = 4;
  for (int i = 0; i < 4; ++i) s->border_styles[i] = 4;
  s->colors[1] = 0xFFFF0000u;
  s->colors[2] = s->colors[3] = s->colors[4] = 0xFF0000FFu;
  Cmd* c = cmd(display::kCmdBorder, 0, 0, 40, 20);
  c->style = s;
  c->box = b;
  c->has_transform = 1;
  const double rot[6] = {0, 1, -1, 0, 50, 0};
  for (int i = 0; i < 6; ++i) c->transform[i] = rot[i];
  OwnedPainter op(60, 60);
  painter_set_transform(op.get(), c);
  paint_border(op.get(), c);
  EXPECT_EQ(op.at(48, 20), 0xFFFF0000u);
  EXPECT_EQ(op.at(31, 20), 0xFF0000FFu);
  EXPECT_EQ(op.at(40, 20), 0u);
}

}  // namespace
