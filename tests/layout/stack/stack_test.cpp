#include "layout/stack/stack.h"

#include <gtest/gtest.h>

#include <string>

#include "layout/box/stamp.h"
#include "layout/build/build.h"
#include "support/layout_fixture.h"

using box::Box;
using cascade::Style;
using stack::PaintOp;

namespace {

Box* build_html(const std::string& html) {
  node::Document* doc = fixture::parse(html);
  rt::GcMap* map = fixture::styles_for(doc);
  return build::build_document(doc, map, cascade::style_initial().value, fixture::names_of()).value;
}

// The id attribute of a box's element, else its tag; text boxes "#", other
// boxes without an element "?".
std::string label(const Box* b) {
  if ((b->flags & box::kFlagBefore) != 0) return "^";
  if ((b->flags & box::kFlagAfter) != 0) return "$";
  const node::Node* n = b->node;
  if (n == nullptr) return "?";
  if (n->kind == node::kText) return "#";
  node::Chain* id = fixture::attr_text(n, "id");
  return id != nullptr ? fixture::text_of(id) : fixture::tag_of(n);
}

std::string flat(Box* root) {
  stack::Result<rt::GcVec> r = stack::paint_order(root);
  EXPECT_EQ(r.status, 0u);
  std::string s;
  for (uint64_t i = 0; i < rt::gcvec_length(r.value); ++i) {
    if (i > 0) s += " ";
    s += label(rt::gcvec_read<Box>(r.value, i));
  }
  return s;
}

std::string ops(Box* root) {
  stack::Result<rt::GcVec> r = stack::paint_order_ops(root);
  EXPECT_EQ(r.status, 0u);
  static const char* const kNames[] = {"box", "text", "begin", "end", "defer"};
  std::string s;
  for (uint64_t i = 0; i < rt::gcvec_length(r.value); ++i) {
    const PaintOp* op = rt::gcvec_read<PaintOp>(r.value, i);
    if (i > 0) s += " ";
    s += std::string(kNames[op->kind]) + ":" + label(op->box);
    if (op->kind == stack::kOpDeferred) {
      s += "/" + label(op->owner) + "[" + std::to_string(rt::gcvec_length(op->texts)) + "]";
    }
  }
  return s;
}

// Marks a box as owning lines, as inline layout does.
void own_lines(Box* b) {
  b->runs = rt::gcvec_new().vec;
}

Box* by_id(Box* b, const std::string& id) {
  if (b == nullptr) return nullptr;
  if (b->node != nullptr && b->node->kind == node::kElement && label(b) == id) return b;
  for (uint64_t i = 0; i < box::box_kids(b); ++i) {
    Box* r = by_id(box::box_kid(b, i), id);
    if (r != nullptr) return r;
  }
  return nullptr;
}

TEST(Stack, FlatOrderByStackingContext) {
  struct Case {
    const char* html;
    const char* order;
  } cases[] = {
      // Negative z paints above the context root's background but below its
      // blocks; equal positive z keeps tree order.
      {"<div id=r s=\"position:relative;z:0\"><div id=p1 s=\"position:relative;z:2\"></div>"
       "<p id=b1>x</p><div id=n s=\"position:relative;z:-1\"></div>"
       "<div id=p2 s=\"position:relative;z:2\"></div><div id=p0 "
       "s=\"position:relative;z:1\"></div></div>",
       "html body r n b1 p0 p1 p2"},
      // A static box with a z-index forms no context; as a flex item it does.
      {"<div id=s s=\"z:5\"></div><div id=a s=\"position:relative\"></div><p id=b>x</p>",
       "html body s b a"},
      {"<div id=f s=\"display:flex\"><div id=i s=\"z:5\"></div><div id=j></div></div>",
       "html body f j i"},
      // Opacity below 1 forms a context at level zero; with a z-index it is
      // filed by it.
      {"<div id=o1 s=\"opacity:1\"></div><div id=o2 s=\"opacity:0.99\"></div><div id=o3 "
       "s=\"opacity:0.5;z:3\"></div><p id=q>x</p>",
       "html body o1 q o2 o3"},
      // Floats paint after blocks and before inline content; a float's
      // positioned child joins the enclosing context's level zero.
      {"<div id=a><i id=fl s=\"float:left\"><b id=pos s=\"position:relative\">p</b><span "
       "id=in>t</span></i>"
       "<span id=sp>s</span><p id=blk>b</p></div>",
       "html body a blk fl in sp pos"},
      // An inline-block without a context is not painted as a unit: its block
      // child goes to the enclosing blocks and paints first.
      {"<div id=w><span id=ib s=\"display:inline-block\"><div id=inner>x</div></span></div>",
       "html body w inner ib"},
  };
  for (const Case& c : cases) {
    Box* root = build_html(c.html);
    EXPECT_EQ(flat(root), c.order) << c.html;
  }
}

TEST(Stack, StackingContextTest) {
  struct Case {
    const char* decls;
    bool inline_box;
    bool sc;
  } cases[] = {
      {"position:fixed", false, true},
      {"position:sticky", false, true},
      {"position:relative", false, false},
      {"position:absolute;z:0", false, true},
      {"z:5", false, false},
      {"opacity:1", false, false},
      {"opacity:0.99", false, true},
      {"contain:32", false, true},
      {"contain:8", false, true},
      {"contain:4", false, true},
      {"contain:8", true, false},
      {"contain:1", false, false},
      {"blend:1", false, true},
      {"scale:2", false, true},
  };
  for (const Case& c : cases) {
    Style* s = cascade::style_initial().value;
    fixture::apply_decls(s, c.decls);
    Box* b = box::box_new(c.inline_box ? box::kInline : box::kBlock, s, nullptr).value;
    EXPECT_EQ(stack::forms_stacking_context(b), c.sc) << c.decls;
  }
  // An inline box turned block keeps the inline rule for containment.
  Style* s = cascade::style_initial().value;
  s->contain = 8;
  Box* turned = box::box_new(box::kBlock, s, nullptr).value;
  turned->flags |= box::kFlagTurnedBlock;
  EXPECT_FALSE(stack::forms_stacking_context(turned));
}

TEST(Stack, OperationsWithDeferredTexts) {
  Box* root = build_html("<p id=p>a<span id=s s=\"position:relative\">b<i>c</i></span>d</p>");
  Box* p = by_id(root, "p");
  own_lines(p);
  // The span's background comes after the paragraph's texts, its own texts
  // right after it; the inline inside it is painted with it.
  EXPECT_EQ(ops(root), "box:html box:body box:p text:p box:s box:i defer:p/s[2]");
  Box* span = by_id(root, "s");
  EXPECT_NE(box::box_kid(span, 0)->flags & box::kFlagDeferText, 0u);
  // The marks are cleared and set again by every operation pass.
  EXPECT_EQ(ops(root), "box:html box:body box:p text:p box:s box:i defer:p/s[2]");

  // A layer brackets everything its context paints.
  Box* layered = build_html("<div id=l s=\"blend:2\"><p id=q>x</p></div>");
  own_lines(by_id(layered, "q"));
  EXPECT_EQ(ops(layered), "box:html box:body begin:l box:l box:q text:q end:l");

  // A float is painted as a piece with its own texts.
  Box* fl = build_html("<div id=c><b id=f s=\"float:left\">x</b><p id=t>y</p></div>");
  own_lines(by_id(fl, "f"));
  own_lines(by_id(fl, "t"));
  EXPECT_EQ(ops(fl), "box:html box:body box:c box:t box:f text:f text:t");
}

TEST(Stack, NullRootAndInsideFixedMarks) {
  stack::Result<rt::GcVec> r = stack::paint_order_ops(nullptr);
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(rt::gcvec_length(r.value), 0u);
  r = stack::paint_order(nullptr);
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(rt::gcvec_length(r.value), 0u);

  Box* root = build_html("<div id=f s=\"position:fixed\"><p id=in>x</p></div><p id=out>y</p>");
  stack::clear_defer(root, false);
  EXPECT_NE(by_id(root, "f")->flags & box::kFlagInFixed, 0u);
  EXPECT_NE(by_id(root, "in")->flags & box::kFlagInFixed, 0u);
  EXPECT_NE(box::box_kid(by_id(root, "in"), 0)->flags & box::kFlagInFixed, 0u);
  EXPECT_EQ(by_id(root, "out")->flags & box::kFlagInFixed, 0u);
  EXPECT_EQ(root->flags & box::kFlagInFixed, 0u);
}

TEST(Stack, HitTestFindsTopmostBox) {
  Box* root = build_html(
      "<div id=under s=\"position:relative\"></div><div id=over s=\"position:relative;z:1\"></div>"
      "<div id=flat0 s=\"scale:0\"></div>");
  Box* under = by_id(root, "under");
  Box* over = by_id(root, "over");
  Box* flat0 = by_id(root, "flat0");
  for (Box* b : {under, over}) {
    b->x = 10;
    b->y = 10;
    b->w = 100;
    b->h = 50;
  }
  over->x = 60;
  flat0->x = 0;
  flat0->y = 0;
  flat0->w = 500;
  flat0->h = 500;
  box::box_stamp_transform(root, box::kIdentity);
  rt::GcVec* order = stack::paint_order(root).value;
  struct Case {
    double x, y;
    const char* hit;
  } cases[] = {
      {60, 10, "over"},  // left and top edges are inside
      {59.9, 10, "under"}, {159.9, 59.9, "over"}, {160, 30, "null"},  // right edge is outside
      {100, 60, "null"},                                              // bottom edge is outside
      {5, 5, "null"},  // the box scaled to nothing is skipped
  };
  for (const Case& c : cases) {
    Box* hit = stack::hit_test(order, c.x, c.y);
    EXPECT_EQ(hit == nullptr ? std::string("null") : label(hit), c.hit) << c.x << "," << c.y;
  }
}

TEST(Stack, SortByZKeepsTreeOrderForEqualKeys) {
  rt::GcVec* v = rt::gcvec_new().vec;
  double zs[] = {3, 1, 2, 1, 3, -1};
  for (double z : zs) {
    Style* s = cascade::style_initial().value;
    s->z_index = z;
    s->z_index_auto = 0;
    rt::gcvec_append_raw(v, reinterpret_cast<uint64_t>(box::box_new(0, s, nullptr).value));
  }
  Box* before[6];
  for (int i = 0; i < 6; ++i) before[i] = rt::gcvec_read<Box>(v, i);
  stack::sort_by_z(v);
  Box* expect[] = {before[5], before[1], before[3], before[2], before[0], before[4]};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(rt::gcvec_read<Box>(v, i), expect[i]) << i;
}

}  // namespace
