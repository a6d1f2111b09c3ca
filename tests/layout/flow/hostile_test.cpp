// Hostile inputs for document layout: very many flex items, a grid of
// ten thousand columns and items, a table of ten thousand rows by a hundred
// columns, nesting past the box tree's depth guard, and huge, negative and
// not-a-number sizes. Each lays out without a fault and leaves every box
// with finite geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "css/values/grid.h"
#include "support/doc_fixture.h"

namespace {

using box::Box;

// Counts the boxes whose geometry or static position is not finite.
uint64_t non_finite(const Box* b) {
  uint64_t bad = 0;
  for (double v : {b->x, b->y, b->w, b->h, b->static_x, b->static_y, b->margin_left, b->margin_top,
                   b->baseline}) {
    if (!std::isfinite(v)) ++bad;
  }
  for (uint64_t i = 0; i < box::box_kids(b); ++i) bad += non_finite(box::box_kid(b, i));
  return bad;
}

cascade::Style* style(uint32_t display) {
  cascade::Style* s = cascade::style_initial().value;
  s->display = display;
  s->flex_shrink = 1;
  s->justify_content = 13;
  s->align_content = 7;
  s->align_items = 7;
  s->justify_items = 7;
  return s;
}

void px(cascade::Style* s, uint32_t slot, double v) {
  s->units[slot] = cascade::kUnitPx;
  s->lengths[slot] = v;
}

Box* add(Box* parent, int32_t kind, cascade::Style* s, uint32_t flags) {
  Box* b = box::box_new(kind, s, nullptr).value;
  b->flags = flags;
  if (parent != nullptr) box::box_add(parent, b);
  return b;
}

constexpr uint32_t kBlockFlags = box::kFlagBlockKids;

Box* root() {
  return add(nullptr, box::kBlock, style(1), kBlockFlags | box::kFlagBfc);
}

TEST(HostileLayout, SlowHundredThousandFlexItems) {
  Box* r = root();
  cascade::Style* fs = style(5);
  fs->flex_wrap = 1;
  Box* f = add(r, box::kFlex, fs, box::kFlagFlexBox | box::kFlagBfc | kBlockFlags);
  cascade::Style* is = style(1);
  px(is, 12, 7);
  px(is, 13, 3);
  is->flex_grow = 1;
  for (int i = 0; i < 100000; ++i) add(f, box::kBlock, is, box::kFlagBfc | box::kFlagItem);
  ASSERT_EQ(flow::layout_document(r, 800, 600), 0u);
  EXPECT_EQ(non_finite(r), 0u);
  EXPECT_EQ(rt::gcvec_length(f->flex_lines), 878u);  // 114 items of 7 px per 800 px line
  EXPECT_EQ(f->h, 878 * 3);
  // Laid out again, the item and line lists are reused.
  rt::GcVec* items = f->flex_items;
  ASSERT_EQ(flow::relayout_document(r, 800, 600), 0u);
  EXPECT_EQ(f->flex_items.get(), items);
}

TEST(HostileLayout, SlowTenThousandGridColumnsAndItems) {
  Box* r = root();
  cascade::Style* gs = style(7);
  track::TrackList* cols = track::tracklist_new().value;
  for (int i = 0; i < 10000; ++i) {
    rt::gcvec_append_raw(cols->tracks,
                         reinterpret_cast<uint64_t>(track::track_fixed(track::kLength, 10).value));
  }
  cascade::style_set_grid_columns(gs, cols);
  Box* g = add(r, box::kGrid, gs, box::kFlagGridBox | box::kFlagBfc | kBlockFlags);
  cascade::Style* is = style(1);
  for (int i = 0; i < 10000; ++i) add(g, box::kBlock, is, box::kFlagBfc | box::kFlagGridItem);
  ASSERT_EQ(flow::layout_document(r, 800, 600), 0u);
  EXPECT_EQ(non_finite(r), 0u);
  EXPECT_EQ(rt::gcvec_length(g->grid_cols), 10000u);
  Box* last = box::box_kid(g, 9999);
  EXPECT_EQ(last->x, 99990);
  EXPECT_EQ(last->w, 10);
}

TEST(HostileLayout, SlowTableOfTenThousandRowsByHundredColumns) {
  Box* r = root();
  cascade::Style* ts = style(8);
  px(ts, 26, 1);
  px(ts, 27, 1);
  Box* t = add(r, box::kTable, ts, box::kFlagTableBox | box::kFlagBfc | kBlockFlags);
  cascade::Style* rs = style(9);
  cascade::Style* cs = style(10);
  px(cs, 13, 2);
  for (int i = 0; i < 10000; ++i) {
    Box* row = add(t, box::kBlock, rs, kBlockFlags);
    for (int j = 0; j < 100; ++j) add(row, box::kBlock, cs, box::kFlagBfc);
  }
  ASSERT_EQ(flow::layout_document(r, 800, 600), 0u);
  EXPECT_EQ(non_finite(r), 0u);
  EXPECT_EQ(t->h, 10000 * 3 + 1);
  Box* last_row = box::box_kid(t, 9999);
  EXPECT_EQ(box::box_kid(last_row, 99)->h, 2);
}

// Box trees deeper than the builder's guard of 1,024 elements (tables add
// anonymous boxes of their own, so a deep page nests boxes more deeply than
// elements): flex, grid, table, absolutely positioned and sticky boxes in
// turn, 3,000 deep.
TEST(HostileLayout, SlowNestingPastTheDepthGuard) {
  Box* r = root();
  cascade::Style* fs = style(5);
  cascade::Style* gs = style(7);
  cascade::Style* ts = style(8);
  cascade::Style* rs = style(9);
  cascade::Style* cs = style(10);
  cascade::Style* as = style(1);
  as->position = 2;
  px(as, 12, 5);
  cascade::Style* ss = style(1);
  ss->position = 4;
  px(ss, 18, 1);
  Box* at = r;
  for (int i = 0; i < 3000;) {
    switch (i % 5) {
      case 0:
        at = add(at, box::kFlex, fs, box::kFlagFlexBox | box::kFlagBfc | kBlockFlags);
        ++i;
        break;
      case 1:
        at = add(at, box::kGrid, gs, box::kFlagGridBox | box::kFlagBfc | kBlockFlags);
        ++i;
        break;
      case 2:
        at = add(at, box::kTable, ts, box::kFlagTableBox | box::kFlagBfc | kBlockFlags);
        at = add(at, box::kBlock, rs, kBlockFlags);
        at = add(at, box::kBlock, cs, box::kFlagBfc | kBlockFlags);
        i += 3;
        break;
      case 3:
        at = add(at, box::kBlock, as, box::kFlagAbs | box::kFlagBfc | kBlockFlags);
        ++i;
        break;
      default:
        at = add(at, box::kBlock, ss, kBlockFlags);
        ++i;
        break;
    }
  }
  ASSERT_EQ(flow::layout_document(r, 800, 600), 0u);
  EXPECT_EQ(non_finite(r), 0u);
}

// Nested tables whose cells get a second layout at another height: past the
// budget of repeated layouts the measuring layouts stay, so the work stays
// proportional to the boxes instead of doubling with every level.
TEST(HostileLayout, NestedSecondPassesStayWithinTheirBudget) {
  Box* r = root();
  cascade::Style* ts = style(8);
  cascade::Style* rs = style(9);
  cascade::Style* cs = style(10);
  cascade::Style* tall = style(10);
  px(tall, 13, 50);
  Box* at = r;
  for (int i = 0; i < 200; ++i) {
    Box* t = add(at, box::kTable, ts, box::kFlagTableBox | box::kFlagBfc | kBlockFlags);
    Box* row = add(t, box::kBlock, rs, kBlockFlags);
    add(row, box::kBlock, tall, box::kFlagBfc);
    at = add(row, box::kBlock, cs, box::kFlagBfc | kBlockFlags);
  }
  ASSERT_EQ(flow::layout_document(r, 800, 600), 0u);
  EXPECT_EQ(non_finite(r), 0u);
  EXPECT_FALSE(flow::fl_single_pass());  // the budget holds for one document only
  // A few levels: every second pass runs, and the cells fill their rows.
  Box* small = root();
  at = small;
  for (int i = 0; i < 3; ++i) {
    Box* t = add(at, box::kTable, ts, box::kFlagTableBox | box::kFlagBfc | kBlockFlags);
    Box* row = add(t, box::kBlock, rs, kBlockFlags);
    add(row, box::kBlock, tall, box::kFlagBfc);
    at = add(row, box::kBlock, cs, box::kFlagBfc | kBlockFlags);
  }
  ASSERT_EQ(flow::layout_document(small, 800, 600), 0u);
  EXPECT_EQ(at->h, 50);
}

TEST(HostileLayout, HugeNegativeAndNotANumberSizes) {
  NEED_AHEM();
  const char* html =
      "<div class=f><i class=h>x</i><i class=n>y</i><i class=c>z</i></div>"
      "<div class=g><i class=h>x</i><i class=n>y</i><i class=c>z</i></div>"
      "<table class=t><tr><td class=h>x</td><td class=c>y</td></tr></table>"
      "<div class=a>abs</div><div class=s>sticky</div><div class=h>block</div>";
  const char* css =
      "body{font:10px/1 Ahem}.f{display:flex;flex-wrap:wrap;gap:1e30px}"
      ".g{display:grid;grid-template-columns:1e30px 1fr minmax(-5px,1e30px);gap:1e30px}"
      ".t{border-spacing:1e30px}.h{width:1e30px;height:1e30px;margin:-1e30px;padding:1e30px;"
      "flex-basis:1e30px;flex-grow:1e30}.n{margin-left:-1e30px;flex-shrink:1e30;order:-1e30}"
      ".c{width:calc(1e308px * 10 - 1e308px * 10);height:calc(1e308px + 1e308px);"
      "top:calc(0px * 1e400);left:calc(1e308px * 10)}"
      ".a{position:absolute;left:1e30px;right:-1e30px;top:calc(1e308px*10)}"
      ".s{position:sticky;top:1e30px;bottom:-1e30px}";
  flowtest::Page p = doctest::doc_page(html, css);
  ASSERT_EQ(p.status, 0u);
  EXPECT_EQ(non_finite(p.root), 0u);
}

}  // namespace
