#include "layout/box/box.h"

#include <gtest/gtest.h>

#include "css/style/style.h"

using namespace box;

namespace {

TEST(Box, NewBoxDefaults) {
  cascade::Style* s = cascade::style_initial().value;
  uint64_t before = box_alloc_n();
  Result<Box> r = box_new(kBlock, s, nullptr);
  ASSERT_EQ(r.status, 0u);
  Box* b = r.value;
  EXPECT_EQ(box_alloc_n(), before + 1);
  EXPECT_EQ(b->style.get(), s);
  EXPECT_EQ(b->alpha, 1.0);
  for (double v : {b->clip_x0, b->clip_y0, b->kid_clip_x0, b->kid_clip_y0}) EXPECT_EQ(v, -1e9);
  for (double v : {b->clip_x1, b->clip_y1, b->kid_clip_x1, b->kid_clip_y1}) EXPECT_EQ(v, 1e9);
  EXPECT_EQ(b->xf.get(), nullptr);
  ASSERT_NE(b->kids.get(), nullptr);
  EXPECT_EQ(box_kids(b), 0u);
  for (double v : {b->x, b->y, b->w, b->h, b->baseline, b->scroll_y}) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(b->flags, 0u);
  EXPECT_EQ(box_colspan(b), 1u);
  EXPECT_EQ(box_rowspan(b), 1u);
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(box_tm(b, i), (i == 0 || i == 3) ? 1.0 : 0.0) << i;
}

TEST(Box, ChildListAndSpan) {
  Box* p = box_new(kBlock, nullptr, nullptr).value;
  Box* a = box_new(kTextBox, nullptr, nullptr).value;
  Box* c = box_new(kInline, nullptr, nullptr).value;
  EXPECT_EQ(box_add(p, a), 0u);
  EXPECT_EQ(box_add(p, c), 0u);
  EXPECT_EQ(box_kids(p), 2u);
  EXPECT_EQ(box_kid(p, 0), a);
  EXPECT_EQ(box_kid(p, 1), c);
  EXPECT_EQ(box_kid(p, 2), nullptr);

  box_set_span(p, 70000, 3);
  EXPECT_EQ(box_colspan(p), 65535u);
  EXPECT_EQ(box_rowspan(p), 3u);
  box_set_span(p, 0, 4);
  EXPECT_EQ(box_colspan(p), 1u);
  EXPECT_EQ(box_rowspan(p), 4u);

  Result<BoxXf> x = boxxf_new();
  ASSERT_EQ(x.status, 0u);
  x.value->e = 7;
  p->xf = x.value;
  EXPECT_EQ(box_tm(p, 0), 1.0);
  EXPECT_EQ(box_tm(p, 4), 7.0);
}

TEST(Box, CompanionConstructors) {
  Box* b = box_new(kTextBox, nullptr, nullptr).value;
  IfcMemo* m = ifc_memo_new(42, 1.5, 2.5, 3.5).value;
  EXPECT_EQ(m->key, 42u);
  EXPECT_EQ(m->out0, 1.5);
  EXPECT_EQ(m->out1, 2.5);
  EXPECT_EQ(m->baseline, 3.5);
  EXPECT_EQ(m->valid, 0);
  EXPECT_EQ(m->saved0.get(), nullptr);
  EXPECT_EQ(gsize_new(12.5).value->size, 12.5);
  TextRun* t = textrun_new(b, nullptr).value;
  EXPECT_EQ(t->box.get(), b);
  EXPECT_EQ(t->start, 0);
  EXPECT_EQ(t->end, 0);
  Frag* f = frag_new(b).value;
  EXPECT_EQ(f->box.get(), b);
  EXPECT_EQ(f->w, 0.0);
}

TEST(Box, MarginPairs) {
  MarginPair p = margin_add(margin_empty(), -4);
  EXPECT_EQ(p.pos, 0.0);
  EXPECT_EQ(p.neg, -4.0);
  p = margin_add(p, 6);
  EXPECT_EQ(p.pos, 6.0);
  EXPECT_EQ(p.neg, -4.0);
  EXPECT_EQ(margin_value(p), 2.0);
  MarginPair j = margin_join({5, -3}, {2, -7});
  EXPECT_EQ(j.pos, 5.0);
  EXPECT_EQ(j.neg, -7.0);
  EXPECT_EQ(fmax2(1, 2), 2.0);
  EXPECT_EQ(fmin2(1, 2), 1.0);
}

TEST(Box, ItemPoolReusesByMark) {
  cascade::Style* s = cascade::style_initial().value;
  Box* b = box_new(kTextBox, s, nullptr).value;
  uint64_t mark = item_pool_top();
  Item* first = item_new(0, s, b).value;
  Item* second = item_new(4, s, b).value;
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(item_pool_top(), mark + 2);
  second->w = 9;
  second->start = 3;

  // A mark at or above the count changes nothing.
  item_pool_release(mark + 2);
  item_pool_release(mark + 5);
  EXPECT_EQ(item_pool_top(), mark + 2);

  // Releasing clears the references; the next item reuses index `mark + 1`.
  item_pool_release(mark + 1);
  EXPECT_EQ(item_pool_top(), mark + 1);
  EXPECT_EQ(second->box.get(), nullptr);
  EXPECT_EQ(second->style.get(), nullptr);
  EXPECT_EQ(first->box.get(), b);
  Item* again = item_new(2, s, b).value;
  EXPECT_EQ(again, second);
  EXPECT_EQ(again->kind, 2);
  EXPECT_EQ(again->w, 0.0);
  EXPECT_EQ(again->start, 0);
  EXPECT_EQ(again->box.get(), b);
  item_pool_release(mark);

  // Fresh items are not pooled.
  Item* loose = item_alloc(1, s, nullptr).value;
  EXPECT_EQ(loose->kind, 1);
  EXPECT_EQ(item_pool_top(), mark);
}

TEST(Box, ItemPoolCapSlow) {
  uint64_t mark = item_pool_top();
  for (uint64_t i = mark; i < 1048576; ++i) ASSERT_EQ(item_new(0, nullptr, nullptr).status, 0u);
  EXPECT_EQ(item_pool_top(), 1048576u);
  Result<Item> extra = item_new(5, nullptr, nullptr);
  EXPECT_EQ(extra.status, 0u);
  EXPECT_NE(extra.value, nullptr);
  EXPECT_EQ(item_pool_top(), 1048576u);
  item_pool_release(mark);
  EXPECT_EQ(item_pool_top(), mark);
}

}  // namespace
