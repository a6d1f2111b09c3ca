// Flex items and lines: item collection in order with reuse, clamping,
// line breaking, flexible lengths (grow, shrink, freezing, factor sums
// below 1), line main sizes, line placement by align-content and the static
// alignment offsets.
#include "layout/flex/flex.h"

#include <gtest/gtest.h>

#include <vector>

#include "css/style/style.h"

namespace {

using box::Box;
using flex::FlexItem;
using flex::FlexLine;

Box* child(Box* parent, double order = 0, double grow = 0, double shrink = 1) {
  cascade::Style* s = cascade::style_initial().value;
  s->order = order;
  s->flex_grow = grow;
  s->flex_shrink = shrink;
  Box* b = box::box_new(box::kBlock, s, nullptr).value;
  box::box_add(parent, b);
  return b;
}

Box* container() {
  return box::box_new(box::kFlex, cascade::style_initial().value, nullptr).value;
}

// Items with base sizes (hypothetical = base) under a container.
rt::GcVec* items_of(Box* c, std::vector<double> bases, std::vector<double> grow,
                    std::vector<double> shrink) {
  for (size_t i = 0; i < bases.size(); ++i) child(c, 0, grow[i], shrink[i]);
  rt::GcVec* v = flex::flex_collect_axi(c).value;
  for (size_t i = 0; i < bases.size(); ++i) {
    FlexItem* it = flex::item_at(v, i);
    it->base = it->hypo = bases[i];
  }
  return v;
}

std::vector<double> targets(rt::GcVec* v) {
  std::vector<double> out;
  for (uint64_t i = 0; i < rt::gcvec_length(v); ++i) out.push_back(flex::item_at(v, i)->target);
  return out;
}

FlexLine whole(rt::GcVec* v) {
  return FlexLine{0, rt::gcvec_length(v), 0, 0, 0, 0};
}

TEST(FlexItems, CollectSortsStablyAndReuses) {
  Box* c = container();
  Box* a = child(c, 1);
  Box* b = child(c, 0);
  Box* x = child(c, -1);
  Box* d = child(c, 0);
  Box* abs = child(c, -5);
  abs->flags |= box::kFlagAbs;
  rt::GcVec* v = flex::flex_collect_axi(c).value;
  ASSERT_EQ(rt::gcvec_length(v), 4u);
  std::vector<Box*> got;
  for (uint64_t i = 0; i < 4; ++i) got.push_back(flex::item_at(v, i)->box);
  EXPECT_EQ(got, (std::vector<Box*>{x, b, d, a}));
}

TEST(FlexItems, ListIsReusedWhileChildOrderIsSorted) {
  Box* c = container();
  Box* a = child(c, 0);
  child(c, 0);
  Box* z = child(c, 1);
  rt::GcVec* v = flex::flex_collect_axi(c).value;
  // The list is kept and reused while the in-flow children and the sorted
  // order stay; its items are reset.
  flex::item_at(v, 0)->target = 99;
  EXPECT_EQ(flex::flex_collect_axi(c).value, v);
  EXPECT_EQ(flex::item_at(v, 0)->target, 0);
  EXPECT_EQ(flex::item_at(v, 0)->max_main, flex::kNoMax);
  // A change that keeps the sequence sorted reuses the list...
  z->style->order = 2;
  EXPECT_EQ(flex::flex_collect_axi(c).value, v);
  EXPECT_EQ(flex::item_at(v, 2)->order, 2);
  // ...one that breaks it builds a new sorted list.
  a->style->order = 7;
  rt::GcVec* w = flex::flex_collect_axi(c).value;
  EXPECT_NE(w, v);
  EXPECT_EQ(flex::item_at(w, 2)->box.get(), a);
  // So does a new child.
  child(c, 9);
  EXPECT_NE(flex::flex_collect_axi(c).value, w);
}

TEST(FlexItems, OrderSortMatchesAStableSort) {
  Box* c = container();
  const double orders[] = {3, 1, 2, 1, 3, 0, 2, 1, 0, 5, 4, 1};
  for (double o : orders) child(c, o);
  rt::GcVec* v = flex::flex_collect_axi(c).value;
  for (uint64_t i = 1; i < rt::gcvec_length(v); ++i) {
    const FlexItem* p = flex::item_at(v, i - 1);
    const FlexItem* q = flex::item_at(v, i);
    ASSERT_LE(p->order, q->order);
    if (p->order == q->order) {
      // Equal orders keep child order.
      uint64_t pi = 0, qi = 0;
      for (uint64_t k = 0; k < box::box_kids(c); ++k) {
        if (box::box_kid(c, k) == p->box.get()) pi = k;
        if (box::box_kid(c, k) == q->box.get()) qi = k;
      }
      EXPECT_LT(pi, qi);
    }
  }
}

TEST(FlexItems, ClampLetsTheMinimumWinAndNeverGoesNegative) {
  Box* c = container();
  FlexItem* it = flex::flexitem_new(child(c)).value;
  it->min_main = 300;
  it->max_main = 200;
  EXPECT_EQ(flex::flex_clamp(it, 250), 300);
  it->min_main = -10;
  EXPECT_EQ(flex::flex_clamp(it, -5), 0);
}

TEST(FlexLines, GrowShrinkAndFreeze) {
  struct Row {
    double avail, gap;
    std::vector<double> base, grow, shrink, want;
  };
  const Row rows[] = {
      {600, 0, {100, 100, 100}, {1, 1, 2}, {1, 1, 1}, {175, 175, 250}},
      // Factors summing below 1 take only that share of the free space.
      {300, 0, {100, 100}, {0.25, 0.25}, {1, 1}, {125, 125}},
      // Shrinking by scaled factors.
      {300, 0, {100, 300}, {0, 0}, {1, 1}, {75, 225}},
      {300, 0, {100, 300}, {0, 0}, {0, 1}, {100, 200}},
      {300, 0, {100, 300}, {0, 0}, {0, 0}, {100, 300}},
      // Equal sizes: shrinking with no free space keeps the sizes.
      {300, 0, {100, 200}, {1, 1}, {1, 1}, {100, 200}},
      // Gaps come off the available size first.
      {430, 10, {100, 100, 100, 100}, {1, 1, 1, 1}, {1, 1, 1, 1}, {100, 100, 100, 100}},
  };
  for (const Row& r : rows) {
    Box* c = container();
    rt::GcVec* v = items_of(c, r.base, r.grow, r.shrink);
    FlexLine l = whole(v);
    flex::flex_resolve_line_axi(v, &l, false, r.avail, r.gap);
    EXPECT_EQ(targets(v), r.want) << r.avail;
    EXPECT_EQ(flex::flex_line_main(v, &l, false, r.gap), [&] {
      double s = 0;
      for (double t : r.want) s += t;
      return s + (r.want.size() - 1) * r.gap;
    }());
  }
}

TEST(FlexLines, MaxViolationFreezesAndRedistributes) {
  Box* c = container();
  rt::GcVec* v = items_of(c, {0, 0, 0}, {1, 1, 1}, {1, 1, 1});
  flex::item_at(v, 0)->max_main = 50;
  flex::item_at(v, 1)->min_main = 300;
  FlexLine l = whole(v);
  flex::flex_resolve_line_axi(v, &l, false, 500, 0);
  EXPECT_EQ(targets(v), (std::vector<double>{50, 300, 150}));
}

TEST(FlexLines, BreakingReusesAndTrimsLineRecords) {
  Box* c = container();
  rt::GcVec* v = items_of(c, {100, 250, 100, 50}, {0, 0, 0, 0}, {1, 1, 1, 1});
  rt::GcVec* lines = flex::flex_make_lines_axi(c, v, false, true, 200, 0).value;
  ASSERT_EQ(rt::gcvec_length(lines), 3u);  // [100] [250] [100 50]
  EXPECT_EQ(flex::line_at(lines, 1)->start, 1u);
  EXPECT_EQ(flex::line_at(lines, 1)->end, 2u);
  EXPECT_EQ(flex::line_at(lines, 2)->end, 4u);
  // Within 0.0001 still fits.
  flex::item_at(v, 3)->hypo = 100.0001 - 0.00005;
  rt::GcVec* same = flex::flex_make_lines_axi(c, v, false, true, 200, 0).value;
  EXPECT_EQ(same, lines);
  EXPECT_EQ(rt::gcvec_length(lines), 3u);
  // Single line: the list is trimmed to one record.
  flex::flex_make_lines_axi(c, v, false, false, 200, 0);
  EXPECT_EQ(rt::gcvec_length(lines), 1u);
  EXPECT_EQ(flex::line_at(lines, 0)->end, 4u);
}

TEST(FlexLines, PlacementByAlignContent) {
  struct Row {
    uint32_t align;
    double free;
    std::vector<double> pos;
    double last_size;
  };
  // Three lines of 10 with a gap of 2.
  const Row rows[] = {
      {1, 30, {0, 12, 24}, 10}, {2, 30, {30, 42, 54}, 10}, {3, 30, {15, 27, 39}, 10},
      {4, 30, {0, 27, 54}, 10}, {5, 30, {5, 27, 49}, 10},  {6, 30, {7.5, 27, 46.5}, 10},
      {7, 30, {0, 22, 44}, 20}, {7, -6, {0, 12, 24}, 10},  {4, -6, {0, 12, 24}, 10},
      {5, -6, {-3, 9, 21}, 10}, {6, -6, {-3, 9, 21}, 10},
  };
  for (const Row& r : rows) {
    Box* c = container();
    rt::GcVec* v = items_of(c, {10, 10, 10}, {0, 0, 0}, {1, 1, 1});
    rt::GcVec* lines = flex::flex_make_lines_axi(c, v, false, true, 10, 0).value;
    ASSERT_EQ(rt::gcvec_length(lines), 3u);
    for (uint64_t i = 0; i < 3; ++i) flex::line_at(lines, i)->cross = 10;
    flex::flex_place_lines_axi(lines, r.align, 3, true, r.free, 2);
    std::vector<double> got;
    for (uint64_t i = 0; i < 3; ++i) got.push_back(flex::line_at(lines, i)->cross_pos);
    EXPECT_EQ(got, r.pos) << r.align << " " << r.free;
    EXPECT_EQ(flex::line_at(lines, 2)->cross, r.last_size);
  }
}

TEST(FlexAlign, StaticAlignment) {
  EXPECT_EQ(flex::flex_static_align(2, true, 100), 100);
  EXPECT_EQ(flex::flex_static_align(3, false, 100), 50);
  EXPECT_EQ(flex::flex_static_align(5, true, 100), 50);
  EXPECT_EQ(flex::flex_static_align(6, false, 100), 0);
  EXPECT_EQ(flex::flex_static_align(4, true, 100), 0);
  EXPECT_EQ(flex::flex_static_align(3, true, -40), -20);
}

}  // namespace
