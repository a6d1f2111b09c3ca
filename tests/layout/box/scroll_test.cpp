#include "layout/box/scroll.h"

#include <gtest/gtest.h>

#include "css/style/style.h"
#include "layout/box/stamp.h"

using namespace box;
using cascade::Style;

namespace {

// A node to key the table with.
node::Node* new_node() {
  return node::elem_new(1, node::kNsHtml).value;
}

Style* style_with(uint32_t overflow, uint32_t position = 0) {
  Style* s = cascade::style_initial().value;
  s->overflow = overflow;
  s->position = position;
  return s;
}

Box* make(int32_t kind, Style* s, node::Node* n, double x, double y, double w, double h) {
  Box* b = box_new(kind, s, n).value;
  b->x = x;
  b->y = y;
  b->w = w;
  b->h = h;
  return b;
}

// A 100 x 100 scroll container at (0, 0) holding a block of the given height.
struct Scroller {
  Box* box;
  Box* child;
};
Scroller scroller(double content_h, uint32_t overflow = 3) {
  Box* b = make(kBlock, style_with(overflow), new_node(), 0, 0, 100, 100);
  Box* c = make(kBlock, style_with(0), new_node(), 0, 0, 100, content_h);
  box_add(b, c);
  return {b, c};
}

TEST(BoxScroll, TableGenerationAndEviction) {
  scroll_clear();
  node::Node* a = new_node();
  uint64_t g = scroll_gen();
  scroll_set(a, 10);
  EXPECT_EQ(scroll_gen(), g + 1);
  scroll_set(a, 10);
  EXPECT_EQ(scroll_gen(), g + 1);
  scroll_set(a, 11);
  EXPECT_EQ(scroll_gen(), g + 2);
  EXPECT_EQ(scroll_get(a), 11.0);
  EXPECT_EQ(scroll_get(nullptr), 0.0);
  scroll_set(nullptr, 5);
  EXPECT_EQ(scroll_gen(), g + 2);

  scroll_clear();
  EXPECT_EQ(scroll_gen(), g + 3);
  EXPECT_EQ(scroll_get(a), 0.0);
  node::Node* nodes[65];
  for (int i = 0; i < 65; ++i) {
    nodes[i] = new_node();
    scroll_set(nodes[i], i + 1);
  }
  EXPECT_EQ(scroll_count(), 33u);
  EXPECT_EQ(scroll_get(nodes[0]), 0.0);
  EXPECT_EQ(scroll_get(nodes[31]), 0.0);
  EXPECT_EQ(scroll_get(nodes[32]), 33.0);
  EXPECT_EQ(scroll_get(nodes[63]), 64.0);
  EXPECT_EQ(scroll_get(nodes[64]), 65.0);
  scroll_clear();
}

TEST(BoxScroll, ScrollBoxTest) {
  EXPECT_FALSE(is_scroll_box(nullptr));
  for (uint32_t ov : {0u, 1u, 2u, 3u}) {
    Box* b = make(kBlock, style_with(ov), new_node(), 0, 0, 1, 1);
    EXPECT_EQ(is_scroll_box(b), ov == 2 || ov == 3);
  }
  EXPECT_FALSE(is_scroll_box(make(kInline, style_with(2), new_node(), 0, 0, 1, 1)));
  EXPECT_FALSE(is_scroll_box(make(kBlock, style_with(2), nullptr, 0, 0, 1, 1)));
}

TEST(BoxScroll, ContentBottomAndHeights) {
  Box* lonely = make(kBlock, style_with(0), new_node(), 0, 0, 50, 50);
  EXPECT_EQ(content_bottom(lonely, -1e9), -1e9);
  EXPECT_EQ(scroll_max(lonely), 0.0);

  Scroller s = scroller(300);
  s.child->margin_bottom = 10;
  s.box->padding_bottom = 5;
  s.box->border_bottom = 2;
  // A clipping grandchild counts only with its own margin box.
  Box* clip = make(kBlock, style_with(1), new_node(), 0, 0, 10, 20);
  box_add(s.child, clip);
  box_add(clip, make(kBlock, style_with(0), new_node(), 0, 0, 10, 900));
  // A fixed child counts for nothing.
  box_add(s.box, make(kBlock, style_with(0, 3), new_node(), 0, 0, 10, 5000));
  EXPECT_EQ(content_bottom(s.box, -1e9), 310.0);
  EXPECT_EQ(scroll_max(s.box), 310.0 + 5 - 98);
  EXPECT_EQ(scroll_height_of(s.box), 315.0);
}

TEST(BoxScroll, ApplyClampsAndMoves) {
  scroll_clear();
  // Content that fits: a stored 50 becomes 0 and the entry is rewritten.
  Scroller fit = scroller(40);
  scroll_set(fit.box->node, 50);
  box_scroll_apply(fit.box);
  EXPECT_EQ(scroll_get(fit.box->node), 0.0);
  EXPECT_EQ(fit.child->y, 0.0);

  Scroller s = scroller(300);
  Box* fixed = make(kBlock, style_with(0, 3), new_node(), 0, 0, 10, 10);
  box_add(s.box, fixed);
  Frag* line = frag_new(s.box).value;
  line->y = 20;
  line->h = 10;
  s.box->lines = rt::gcvec_new().vec;
  rt::gcvec_append_raw(s.box->lines, reinterpret_cast<uint64_t>(line));
  scroll_set(s.box->node, 1000);
  box_scroll_apply(s.box);
  EXPECT_EQ(scroll_get(s.box->node), 200.0);  // clamped to the maximum
  EXPECT_EQ(s.box->scroll_y, 200.0);
  EXPECT_EQ(s.child->y, -200.0);
  EXPECT_EQ(line->y, -180.0);
  EXPECT_EQ(fixed->y, 0.0);  // fixed content stays
  EXPECT_EQ(s.box->y, 0.0);

  // Nothing stored and nothing applied: no change. Stored 0 with 30
  // applied: the content moves back down by 30.
  Scroller idle = scroller(300);
  uint64_t g = scroll_gen();
  box_scroll_apply(idle.box);
  EXPECT_EQ(idle.child->y, 0.0);
  EXPECT_EQ(scroll_gen(), g);
  scroll_set(s.box->node, 170);
  box_scroll_apply(s.box);
  EXPECT_EQ(s.child->y, -170.0);
  scroll_set(s.box->node, 0);
  box_scroll_apply(s.box);
  EXPECT_EQ(s.child->y, 0.0);
  EXPECT_EQ(s.box->scroll_y, 0.0);

  // The transform stamp applies stored offsets.
  scroll_set(s.box->node, 30);
  box_stamp_transform(s.box, kIdentity);
  EXPECT_EQ(s.child->y, -30.0);
  scroll_clear();
}

TEST(BoxScroll, WheelTargets) {
  scroll_clear();
  // An outer scroller holding an inner one; both overflow.
  Box* outer = make(kBlock, style_with(3), new_node(), 0, 0, 200, 200);
  Box* tall = make(kBlock, style_with(0), new_node(), 0, 0, 200, 1000);
  Box* inner = make(kBlock, style_with(3), new_node(), 0, 0, 100, 100);
  Box* inner_content = make(kBlock, style_with(0), new_node(), 0, 0, 100, 300);
  box_add(outer, tall);
  box_add(tall, inner);
  box_add(inner, inner_content);
  const node::Node* out = nullptr;

  EXPECT_TRUE(scroll_target(outer, 50, 50, 10, &out));
  EXPECT_EQ(out, inner->node.get());
  // Inner at its end (within half a pixel): the turn goes to the outer one.
  scroll_set(inner->node, 199.6);
  EXPECT_TRUE(scroll_target(outer, 50, 50, 10, &out));
  EXPECT_EQ(out, outer->node.get());
  // Upwards at offset 0: nothing scrolls inside; outer at 0 too.
  scroll_set(inner->node, 0.2);
  EXPECT_FALSE(scroll_target(outer, 50, 50, -10, &out));
  EXPECT_FALSE(scroll_target(outer, 50, 50, 0, &out));
  // Outside the inner box the outer one takes it.
  EXPECT_TRUE(scroll_target(outer, 150, 50, 10, &out));
  EXPECT_EQ(out, outer->node.get());

  // A point over a child that overflows a clipping ancestor finds nothing.
  Box* clip = make(kBlock, style_with(1), new_node(), 0, 0, 50, 50);
  Box* sticking_out = make(kBlock, style_with(3), new_node(), 0, 0, 200, 200);
  box_add(sticking_out, make(kBlock, style_with(0), new_node(), 0, 0, 200, 900));
  box_add(clip, sticking_out);
  EXPECT_TRUE(scroll_target(clip, 10, 10, 10, &out));
  EXPECT_FALSE(scroll_target(clip, 100, 100, 10, &out));
  EXPECT_FALSE(scroll_target(nullptr, 0, 0, 1, &out));
  scroll_clear();
}

}  // namespace
