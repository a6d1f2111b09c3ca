// Tests of box edges, sizes under box-sizing, min/max clamping with the
// sizing keywords, shrink-to-fit, the 1/64 px rounding, the predicates and
// axis helpers, over boxes with hand-made styles.
#include <gtest/gtest.h>

#include <cmath>

#include "layout/flow/flow.h"

using box::Box;
using cascade::Style;

namespace {

Style* style() {
  return cascade::style_initial().value;
}

void set(Style* s, uint32_t slot, double v, uint32_t unit = cascade::kUnitPx) {
  s->lengths[slot] = v;
  s->units[slot] = unit;
}

Box* block(Style* s) {
  return box::box_new(box::kBlock, s, nullptr).value;
}

TEST(FlowEdges, BorderWidths) {
  Style* s = style();
  struct Case {
    uint32_t border_style;
    double width;
    double used;
  } cases[] = {{4, 0.3, 1}, {4, 2.7, 2}, {4, 0, 0}, {4, -3, 0}, {0, 5, 0}, {1, 5, 0}, {5, 3, 3}};
  for (const Case& c : cases) {
    s->border_styles[1] = c.border_style;
    s->lengths[9] = c.width;
    EXPECT_EQ(flow::border_width(s, 9, 1), c.used) << c.border_style << " " << c.width;
  }
}

TEST(FlowEdges, EdgesAndFormPadding) {
  Style* s = style();
  for (uint32_t i = 4; i < 8; ++i) set(s, i, 2);
  set(s, 0, 10, cascade::kUnitPercent);  // margin-top: 10% of the containing width
  set(s, 1, 0, cascade::kUnitAuto);
  set(s, 3, 1.3);
  s->border_styles[2] = 4;
  s->lengths[10] = 3;
  Box* b = block(s);
  b->flags |= 0x20000000;
  flow::resolve_edges(b, 333);
  EXPECT_EQ(b->padding_top, 3);
  EXPECT_EQ(b->padding_right, 18);
  EXPECT_EQ(b->padding_bottom, 3);
  EXPECT_EQ(b->padding_left, 6);
  EXPECT_EQ(b->margin_top, std::floor(33.3 * 64) / 64);
  EXPECT_EQ(b->margin_right, 0);
  EXPECT_EQ(b->margin_left, std::floor(1.3 * 64) / 64);
  EXPECT_EQ(b->border_bottom, 3);
  EXPECT_EQ(b->border_top, 0);
  EXPECT_EQ(flow::h_extra(b), 24);
  EXPECT_EQ(flow::v_extra(b), 9);
  // A NaN or infinite length counts as unresolved.
  set(s, 0, NAN);
  set(s, 4, INFINITY);
  flow::resolve_edges(b, 100);
  EXPECT_EQ(b->margin_top, 0);
  EXPECT_EQ(b->padding_top, 1);
}

TEST(FlowEdges, SizesAndClamps) {
  Style* s = style();
  Box* b = block(s);
  s->box_sizing = 1;
  EXPECT_EQ(flow::content_from_specified(b, 10, 30), 0);
  EXPECT_EQ(flow::content_from_specified(b, 50, 30), 20);
  EXPECT_EQ(flow::specified_to_border(b, 50, 30), 50);
  s->box_sizing = 0;
  EXPECT_EQ(flow::content_from_specified(b, 10, 30), 10);
  EXPECT_EQ(flow::specified_to_border(b, 50, 30), 80);

  // The minimum is applied last: min 300 beats max 200.
  set(s, 14, 300);
  set(s, 15, 200);
  EXPECT_EQ(flow::clamp_width(b, true, 250, 1000), 300);
  EXPECT_EQ(flow::clamp_width(b, true, 100, 1000), 300);
  set(s, 14, 0, cascade::kUnitAuto);
  EXPECT_EQ(flow::clamp_width(b, true, 250, 1000), 200);
  // A percentage maximum needs a definite reference; none never clamps.
  set(s, 15, 50, cascade::kUnitPercent);
  EXPECT_EQ(flow::clamp_width(b, false, 900, 1000), 900);
  EXPECT_EQ(flow::clamp_width(b, true, 900, 1000), 500);
  set(s, 15, 0, cascade::kUnitNone);
  EXPECT_EQ(flow::clamp_width(b, true, 1e6, 1000), 1e6);

  // stretch: the available size, 0 when negative, on both axes.
  double out = -1;
  set(s, 12, 0, cascade::kUnitStretch);
  EXPECT_TRUE(flow::keyword_size_axis(b, 12, false, &out, -20));
  EXPECT_EQ(out, 0);
  set(s, 13, 0, cascade::kUnitStretch);
  EXPECT_TRUE(flow::keyword_size_axis(b, 13, true, &out, 70));
  EXPECT_EQ(out, 70);
  set(s, 13, 0, cascade::kUnitMinContent);
  EXPECT_FALSE(flow::keyword_size_axis(b, 13, true, &out, 70));
  set(s, 12, 10);
  EXPECT_FALSE(flow::keyword_size_axis(b, 12, false, &out, 70));

  // fit-content with min-content 120 and max-content 300 (cached pair).
  b->min_content = 120;
  b->max_content = 300;
  b->widths_ok = 1;
  set(s, 12, 0, cascade::kUnitFitContent);
  EXPECT_TRUE(flow::keyword_size_axis(b, 12, false, &out, 500));
  EXPECT_EQ(out, 300);
  EXPECT_NE(b->flags & 0x100000, 0u);
  EXPECT_TRUE(flow::keyword_size_axis(b, 12, false, &out, 80));
  EXPECT_EQ(out, 120);
  set(s, 12, 0, cascade::kUnitMaxContent);
  EXPECT_TRUE(flow::keyword_size_axis(b, 12, false, &out, 80));
  EXPECT_EQ(out, 300);
  set(s, 12, 0, cascade::kUnitAuto);
  EXPECT_EQ(flow::auto_or_keyword_width(b, 200), 200);

  // Intrinsic clamp: lengths only.
  set(s, 14, 50);
  set(s, 15, 30, cascade::kUnitPercent);
  EXPECT_EQ(flow::clamp_intrinsic(b, 10), 50);
  EXPECT_EQ(flow::clamp_intrinsic(b, 1000), 1000);
}

TEST(FlowEdges, ShrinkToFit) {
  Box* b = block(style());
  b->widths_ok = 1;
  struct Case {
    double min, max, available, width;
  } cases[] = {{50, 200, 100, 100}, {50, 200, 20, 50}, {50, 200, 300, 200}, {80, 60, 100, 60}};
  for (const Case& c : cases) {
    b->min_content = c.min;
    b->max_content = c.max;
    b->flags = 0;
    EXPECT_EQ(flow::shrink_to_fit(b, c.available), c.width);
    EXPECT_EQ(b->flags, 0x100000u);
  }
}

TEST(FlowEdges, RoundingAndLetterClasses) {
  struct Case {
    double x, up;
  } cases[] = {
      {10.0000001, 10}, {10.001, 10.015625}, {-0.5, -0.5}, {3.0 / 64, 3.0 / 64}, {0.01, 0.015625}};
  for (const Case& c : cases) EXPECT_EQ(flow::ceil64(c.x), c.up) << c.x;
  for (uint32_t cp : {0xD7u, 0xF7u, 0x2000u, 0x30u, 0x2Du, 0xBFu}) {
    EXPECT_FALSE(flow::is_break_letter(cp)) << cp;
  }
  for (uint32_t cp : {0x41u, 0x7Au, 0xC0u, 0x1FFFu, 0x3B1u})
    EXPECT_TRUE(flow::is_break_letter(cp)) << cp;
  EXPECT_TRUE(flow::is_break_alnum('7'));
  EXPECT_FALSE(flow::is_break_alnum('-'));
}

TEST(FlowEdges, PredicatesAndAxisHelpers) {
  Style* s = style();
  Box* b = block(s);
  EXPECT_FALSE(flow::positioned(b));
  s->contain = 4;
  EXPECT_TRUE(flow::contains_abs(b));
  EXPECT_TRUE(flow::positioned(b));
  b->flags |= 0x40000000;
  EXPECT_FALSE(flow::contains_abs(b));
  s->contain = 2;
  EXPECT_TRUE(flow::contains_inline_size(b));
  EXPECT_FALSE(flow::contains_size(b));
  s->display = 10;
  EXPECT_FALSE(flow::contains_inline_size(b));
  s->display = 1;
  s->contain = 1;
  EXPECT_TRUE(flow::contains_size(b));
  b->kind = box::kInline;
  EXPECT_FALSE(flow::contains_size(b));
  s->position = 3;
  EXPECT_TRUE(flow::is_fixed(b));
  EXPECT_TRUE(flow::positioned(b));
  s->position = 4;
  EXPECT_TRUE(flow::is_sticky(b));
  b->flags = 0x2;
  EXPECT_TRUE(flow::is_float(b));
  EXPECT_TRUE(flow::is_out_of_flow(b));
  EXPECT_FALSE(flow::is_abs(b));
  b->flags = 0x400;
  EXPECT_TRUE(flow::is_flex_box(b));

  b->margin_top = 1;
  b->margin_left = 2;
  b->margin_bottom = 3;
  b->margin_right = 4;
  EXPECT_EQ(flow::ax_margin_start(b, true), 1);
  EXPECT_EQ(flow::ax_margin_start(b, false), 2);
  EXPECT_EQ(flow::ax_margin_end(b, true), 3);
  EXPECT_EQ(flow::ax_margin_end(b, false), 4);
  EXPECT_EQ(flow::ax_size_slot(true), 13u);
  EXPECT_EQ(flow::ax_min_slot(false), 14u);
  EXPECT_EQ(flow::ax_max_slot(true), 17u);
  EXPECT_EQ(flow::ax_margin_start_slot(false), 3u);
  EXPECT_EQ(flow::ax_margin_end_slot(true), 2u);
  EXPECT_EQ(flow::flex_no_limit(), 1e9);
  EXPECT_EQ(flow::fabs2(-3), 3);
  EXPECT_EQ(flow::align_phys(11, true), 9u);
  EXPECT_EQ(flow::align_phys(12, true), 10u);
  EXPECT_EQ(flow::align_phys(12, false), 9u);
  EXPECT_EQ(flow::align_phys(3, false), 3u);
  EXPECT_EQ(flow::align_norm(9, false), 1u);
  EXPECT_EQ(flow::align_norm(9, true), 2u);
  EXPECT_EQ(flow::align_norm(10, false), 2u);
  EXPECT_EQ(flow::align_norm(10, true), 1u);
  EXPECT_EQ(flow::align_norm(7, true), 7u);

  uint64_t seven = flow::fl_gl_stat(7);
  flow::fl_gl_count(12);
  EXPECT_EQ(flow::fl_gl_stat(99), seven + 1);
  flow::fl_gskip_off(1);
  EXPECT_EQ(flow::fl_gskip(), 1u);
  flow::fl_gskip_off(0);
}

}  // namespace
