// Band and slice lists: the same commands as the whole-page list after
// translation, the band tests, lazily opened layers, clamped clips, and
// hostile operation lists.
#include <gtest/gtest.h>

#include <map>

#include "page_fixture.h"
#include "support/alloc_fail.h"

using namespace display;
using pagefix::show;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;

const char* const kMixedPage =
    "<div style='top:0;height:120px;background:#eee;border:2px solid red;border-radius:6px'></div>"
    "<div style='top:130px;height:60px;box-shadow:0 4px 3px black;background:#fff'></div>"
    "<div style='filter:blur(2px);top:220px;height:50px;background:green'>"
    "<div style='top:230px;height:20px;background:blue'></div></div>"
    "<div style='position:relative;z-index:3;top:300px;height:150px;background:red;outline:1px "
    "solid'></div>"
    "<div "
    "style='top:480px;width:100px;height:100px;background:linear-gradient(red,blue);background-"
    "size:25px 25px'></div>"
    "<div style='position:fixed;top:0;height:30px;background:#123'></div>"
    "<p id=t style='top:600px;height:60px;font-size:16px;text-decoration:underline'>Words here</p>";

pagefix::Page mixed() {
  pagefix::Page p =
      pagefix::page(std::string("<!doctype html><html><body>") + kMixedPage + "</body></html>", "");
  Box* t = pagefix::by_id(p.root, "t");
  pagefix::add_run(t, pagefix::text_box(t), 0, 620, 80);
  pagefix::add_run(t, pagefix::text_box(t), 0, 645, 80);
  return p;
}

// The commands of the range, moved back by dy, as a multiset of their text.
std::multiset<std::string> moved_back(const DisplayList* l, uint64_t from, double dy,
                                      bool fixed_too) {
  std::multiset<std::string> out;
  for (uint64_t i = from; i < dl_count(l); ++i) {
    Cmd* c = dl_at(l, i);
    double y = c->y;
    if (c->pos_fixed == 0 || fixed_too) c->y += dy;
    out.insert(show(c));
    c->y = y;
  }
  return out;
}

// The vertical extent a command paints (text by its run's line).
bool meets(const Cmd* c, double y0, double y1) {
  if (c->kind == kCmdLayerPush || c->kind == kCmdLayerPop) return false;
  double top = c->y, bottom = c->y + c->h;
  if (c->kind == kCmdText) {
    const box::TextRun* r = static_cast<const box::TextRun*>(c->payload.get());
    top = r->y - 2 * 16;
    bottom = r->y + 16;
  }
  if (c->kind == kCmdShadow) {
    top -= c->p1 + c->p2 + 4;
    bottom += c->p1 + c->p2 + 4;
  }
  return bottom > y0 && top < y1;
}

TEST(DisplayBand, BandsAndSlicesMatchTheWholePage) {
  pagefix::Page p = mixed();
  Result<DisplayList> all = build_display_list(p.root, kWhite, 800, 600);
  ASSERT_EQ(all.status, 0u);
  std::multiset<std::string> whole = moved_back(all.value, 1, 0, true);
  Result<rt::GcVec> ops = paint_ops_build(p.root);
  ASSERT_EQ(ops.status, 0u);
  for (double y0 = 0; y0 < 700; y0 += 64) {
    double y1 = y0 + 64;
    // A band at y0, and a slice scrolled so that y0 is the viewport's top
    // (fixed content then sits in the viewport, as in the whole list).
    Result<DisplayList> band = build_display_list_band(p.root, kWhite, 800, 64, y0, y1);
    Result<DisplayList> slice =
        build_display_list_slice(p.root, ops.value, kWhite, false, 800, 64, y0, y1, y0, 0);
    ASSERT_EQ(band.status, 0u);
    ASSERT_EQ(slice.status, 0u);
    std::multiset<std::string> b = moved_back(band.value, 1, y0, false);
    std::multiset<std::string> s = moved_back(slice.value, 0, y0, false);
    for (const std::string& c : b)
      EXPECT_EQ(whole.count(c) > 0, true) << "band " << y0 << ": " << c;
    for (const std::string& c : s)
      EXPECT_EQ(whole.count(c) > 0, true) << "slice " << y0 << ": " << c;
    // Everything of the page that paints into the band is in both.
    for (uint64_t i = 1; i < dl_count(all.value); ++i) {
      const Cmd* c = dl_at(all.value, i);
      if (c->pos_fixed != 0 || !meets(c, y0, y1)) continue;
      EXPECT_EQ(b.count(show(c)) > 0, true) << "band " << y0 << " lacks " << show(c);
      EXPECT_EQ(s.count(show(c)) > 0, true) << "slice " << y0 << " lacks " << show(c);
    }
    // Slices clamp every clip to the strip (widened by open blurs).
    for (uint64_t i = 0; i < dl_count(slice.value); ++i) {
      const Cmd* c = dl_at(slice.value, i);
      EXPECT_GE(c->clip_y0, -7.0 - 1e-9);
      EXPECT_LE(c->clip_y1, 64 + 7.0 + 1e-9);
    }
  }
  // A band that holds the whole page gives the whole list, shifted.
  Result<DisplayList> big = build_display_list_band(p.root, kWhite, 800, 600, -50, 5000);
  EXPECT_EQ(moved_back(big.value, 1, -50, false), moved_back(all.value, 1, 0, false));
}

TEST(DisplayBand, BandTests) {
  Style* s = cascade::style_initial().value;
  Box* b = box::box_new(box::kBlock, s, nullptr).value;
  b->y = 395;
  b->h = 100;
  EXPECT_EQ(paint_margin(b), 0);
  EXPECT_FALSE(in_band(b, 496, 600));
  EXPECT_TRUE(in_band(b, 495, 600));
  s->has_box_shadow = 1;
  s->box_shadow[1] = 4;
  s->box_shadow[2] = 3;
  EXPECT_EQ(paint_margin(b), 10);
  EXPECT_TRUE(in_band(b, 505, 600));
  EXPECT_FALSE(in_band(b, 506, 600));
  EXPECT_FALSE(in_band(nullptr, 0, 1));
  b->has_xf = 1;
  EXPECT_TRUE(in_band(b, 5000, 6000));
  // Text runs: a run with baseline 520 at font size 16 spans 488..536.
  s->font_size = 16;
  box::TextRun* r = box::textrun_new(b, s).value;
  r->y = 520;
  EXPECT_TRUE(line_in_band(r, 530, 900));
  EXPECT_FALSE(line_in_band(r, 540, 900));
  // An op whose runs spill out of its box is tested run by run.
  b->has_xf = 0;
  s->has_box_shadow = 0;
  b->runs = rt::gcvec_new().vec;
  rt::gcvec_append_raw(b->runs, reinterpret_cast<uint64_t>(r));
  PaintOp* op = rt::gc_new<PaintOp>(gc::kTypePaintOp);
  op->box = b;
  op->kind = stack::kOpText;
  EXPECT_TRUE(op_in_band(op, 500, 530));
  op->kind = stack::kOpBox;
  EXPECT_FALSE(op_in_band(op, 500, 530));
}

TEST(DisplayBand, FilterSpreads) {
  Style* s = cascade::style_initial().value;
  EXPECT_EQ(layer_spread(s), 0);
  EXPECT_EQ(layer_spread(nullptr), 0);
  cascade::FltSide* f = cascade::style_fx_get(s);
  ASSERT_NE(f, nullptr);
  f->filter_count = 2;
  f->filter_kinds[0] = 1;
  f->filter_values[0] = 4;
  f->filter_kinds[1] = 10;
  f->filter_values[1] = 2;
  f->filter_x[1] = 3;
  f->filter_y[1] = -2;
  EXPECT_EQ(layer_spread(s), 22);
  // More than 16 spreading begin layers make the band one slice.
  rt::GcVec* ops = rt::gcvec_new().vec;
  Box* b = box::box_new(box::kBlock, s, nullptr).value;
  Box* plain = box::box_new(box::kBlock, cascade::style_initial().value, nullptr).value;
  auto add = [&](Box* x, uint32_t kind) {
    PaintOp* op = rt::gc_new<PaintOp>(gc::kTypePaintOp);
    op->box = x;
    op->kind = kind;
    rt::gcvec_append_raw(ops, reinterpret_cast<uint64_t>(op));
  };
  for (int i = 0; i < 16; ++i) add(b, stack::kOpBeginLayer);
  add(plain, stack::kOpBeginLayer);
  add(b, stack::kOpEndLayer);
  EXPECT_FALSE(has_spread_layer(ops));
  add(b, stack::kOpBeginLayer);
  EXPECT_TRUE(has_spread_layer(ops));
  EXPECT_FALSE(has_spread_layer(nullptr));
}

// Operation lists made by hand for the slice builder.
struct Ops {
  rt::GcVec* v = rt::gcvec_new().vec;
  void add(Box* b, uint32_t kind) {
    PaintOp* op = rt::gc_new<PaintOp>(gc::kTypePaintOp);
    op->box = b;
    op->kind = kind;
    rt::gcvec_append_raw(v, reinterpret_cast<uint64_t>(op));
  }
};

Box* rect_box(double y, double h, uint32_t colour) {
  Style* s = cascade::style_initial().value;
  s->colors[5] = colour;
  Box* b = box::box_new(box::kBlock, s, nullptr).value;
  b->y = y;
  b->w = 100;
  b->h = h;
  return b;
}

std::string slice_of(Ops& ops, double y0, double y1, double v = 0) {
  Box* root = rect_box(0, 0, 0);
  Result<DisplayList> l =
      build_display_list_slice(root, ops.v, kWhite, false, 100, 100, y0, y1, v, 0);
  EXPECT_EQ(l.status, 0u);
  std::string s;
  for (uint64_t i = 0; i < dl_count(l.value); ++i) {
    const Cmd* c = dl_at(l.value, i);
    s += c->kind == kCmdLayerPush  ? "push "
         : c->kind == kCmdLayerPop ? "pop "
                                   : "box@" + pagefix::num(c->y) + " ";
  }
  return s;
}

TEST(DisplaySlice, LayersOpenOnlyForWhatPaints) {
  Box* a = rect_box(0, 10, 0);
  Box* in = rect_box(120, 10, 0xFFFF0000);
  Box* out = rect_box(500, 10, 0xFFFF0000);
  Ops o1;
  o1.add(a, stack::kOpBeginLayer);
  o1.add(out, stack::kOpBox);
  o1.add(a, stack::kOpEndLayer);
  EXPECT_EQ(slice_of(o1, 100, 200), "");
  Ops o2;
  o2.add(a, stack::kOpBeginLayer);
  o2.add(a, stack::kOpBeginLayer);
  o2.add(in, stack::kOpBox);
  o2.add(a, stack::kOpEndLayer);
  o2.add(a, stack::kOpEndLayer);
  o2.add(a, stack::kOpEndLayer);  // stray end: ignored
  EXPECT_EQ(slice_of(o2, 100, 200), "push push box@120 pop pop ");
  Ops o3;
  o3.add(a, stack::kOpBeginLayer);
  o3.add(in, stack::kOpBox);
  o3.add(a, stack::kOpEndLayer);
  o3.add(a, stack::kOpBeginLayer);
  o3.add(out, stack::kOpBox);
  o3.add(a, stack::kOpEndLayer);
  EXPECT_EQ(slice_of(o3, 100, 200, 100), "push box@20 pop ");
  // A backdrop-filter layer is pushed even with nothing inside the slice.
  Box* bd = rect_box(0, 10, 0);
  cascade::style_fx_get(bd->style)->backdrop_count = 1;
  Ops o4;
  o4.add(bd, stack::kOpBeginLayer);
  o4.add(bd, stack::kOpEndLayer);
  EXPECT_EQ(slice_of(o4, 100, 200), "push pop ");
}

TEST(DisplaySlice, BlurWidensTheTestAndTheClip) {
  Box* blur = rect_box(0, 10, 0);
  cascade::FltSide* f = cascade::style_fx_get(blur->style);
  f->filter_count = 1;
  f->filter_kinds[0] = 1;
  f->filter_values[0] = 2;                   // spread 7
  Box* near = rect_box(85, 10, 0xFF00FF00);  // ends at 95
  Ops inside;
  inside.add(blur, stack::kOpBeginLayer);
  inside.add(near, stack::kOpBox);
  inside.add(blur, stack::kOpEndLayer);
  EXPECT_EQ(slice_of(inside, 100, 200), "push box@85 pop ");
  Ops outside;
  outside.add(near, stack::kOpBox);
  EXPECT_EQ(slice_of(outside, 100, 200), "");

  // clamp_clip: the layer's own commands at the slice, its content widened.
  DisplayList* l = dl_new().value;
  Cmd* push = cmd_new(kCmdLayerPush).value;
  push->style = blur->style.get();
  Cmd* mid = cmd_new(kCmdRect).value;
  Cmd* pop = cmd_new(kCmdLayerPop).value;
  Cmd* after = cmd_new(kCmdRect).value;
  dl_append(l, push);
  dl_append(l, mid);
  dl_append(l, pop);
  dl_append(l, after);
  clamp_clip(l->cmds, 0, 100, 200);
  EXPECT_EQ(push->clip_y0, 100);
  EXPECT_EQ(push->clip_y1, 200);
  EXPECT_EQ(mid->clip_y0, 93);
  EXPECT_EQ(mid->clip_y1, 207);
  EXPECT_EQ(pop->clip_y0, 100);
  EXPECT_EQ(after->clip_y1, 200);
}

TEST(DisplaySlice, BackgroundAndFixedBoxes) {
  Box* root = rect_box(0, 0, 0);
  Result<DisplayList> l =
      build_display_list_slice(root, nullptr, kWhite, true, 800, 600, 0, 64, 0, 2400);
  EXPECT_EQ(show(l.value), "rect 0,0 800x2400 #ffffffff");
  Box* doc = rect_box(350, 10, 0xFF0000FF);
  Box* fixed = rect_box(20, 10, 0xFFFF0000);
  fixed->flags |= box::kFlagInFixed;
  Ops o;
  o.add(doc, stack::kOpBox);
  o.add(fixed, stack::kOpBox);
  EXPECT_EQ(slice_of(o, 300, 400, 300), "box@50 box@20 ");
}

TEST(DisplaySlice, DeepNestingOverflowsIntoEagerLayers) {
  Box* a = rect_box(0, 10, 0);
  Box* in = rect_box(120, 10, 0xFFFF0000);
  Ops o;
  for (int i = 0; i < 33; ++i) o.add(a, stack::kOpBeginLayer);
  for (int i = 0; i < 33; ++i) o.add(a, stack::kOpEndLayer);
  o.add(in, stack::kOpBox);
  // The 33rd layer is emitted at once, with all 32 pending ones.
  std::string want;
  for (int i = 0; i < 33; ++i) want += "push ";
  for (int i = 0; i < 33; ++i) want += "pop ";
  EXPECT_EQ(slice_of(o, 100, 200), want + "box@120 ");
}

// Hostile input: deep nesting, huge and broken coordinates, many commands.
TEST(DisplayHostile, SlowDeeplyNestedLayersStayBalanced) {
  Box* a = rect_box(0, 10, 0);
  cascade::FltSide* f = cascade::style_fx_get(a->style);
  f->filter_count = 1;
  f->filter_kinds[0] = 1;
  f->filter_values[0] = 1;
  Box* in = rect_box(120, 10, 0xFFFF0000);
  Ops o;
  const int depth = 20000;
  for (int i = 0; i < depth; ++i) o.add(a, stack::kOpBeginLayer);
  o.add(in, stack::kOpBox);
  for (int i = 0; i < depth; ++i) o.add(a, stack::kOpEndLayer);
  Box* root = rect_box(0, 0, 0);
  Result<DisplayList> l =
      build_display_list_slice(root, o.v, kWhite, false, 100, 100, 100, 200, 0, 0);
  ASSERT_EQ(l.status, 0u);
  ASSERT_EQ(dl_count(l.value), 2u * depth + 1);
  int64_t open = 0;
  for (uint64_t i = 0; i < dl_count(l.value); ++i) {
    const Cmd* c = dl_at(l.value, i);
    open += c->kind == kCmdLayerPush ? 1 : c->kind == kCmdLayerPop ? -1 : 0;
    EXPECT_GE(open, 0);
    // 32 recorded spreads of 4 px at most widen the clip.
    EXPECT_GE(c->clip_y0, 100 - 32 * 4);
  }
  EXPECT_EQ(open, 0);
  double y0[16], y1[16];
  EXPECT_EQ(backdrop_rows(o.v, y0, y1, 0), 16u);
  EXPECT_TRUE(has_spread_layer(o.v));
}

TEST(DisplayHostile, HugeAndBrokenCoordinates) {
  const double kValues[] = {1e300, -1e300, 1e18, -1e18, 0.0 / 0.0, 1.0 / 0.0, -1.0 / 0.0, 1e-300};
  pagefix::Page p = pagefix::page(
      "<!doctype html><html><body><div id=d style='background:linear-gradient(red,blue);"
      "background-size:0.001px 0.001px;border:1px solid;border-radius:50%;"
      "box-shadow:1px 1px 1px red;outline:1px solid'>x</div></body></html>",
      "");
  Box* d = pagefix::by_id(p.root, "d");
  ASSERT_NE(d, nullptr);
  for (double v : kValues) {
    for (int field = 0; field < 4; ++field) {
      d->x = 10;
      d->y = 10;
      d->w = 100;
      d->h = 100;
      (&d->x)[field] = v;
      Result<DisplayList> l = build_display_list(p.root, kWhite, 800, 600);
      ASSERT_EQ(l.status, 0u);
      // Tiny tiles stay one tile per layer; at most a few commands.
      EXPECT_LT(dl_count(l.value), 20u);
      Result<DisplayList> b = build_display_list_band(p.root, kWhite, 800, 600, v, v + 100);
      ASSERT_EQ(b.status, 0u);
      Result<rt::GcVec> ops = paint_ops_build(p.root);
      ASSERT_EQ(ops.status, 0u);
      Result<DisplayList> s =
          build_display_list_slice(p.root, ops.value, kWhite, true, 800, 600, v, v + 64, v, 0);
      ASSERT_EQ(s.status, 0u);
      double r0[16], r1[16];
      backdrop_rows(ops.value, r0, r1, v);
    }
  }
  // Tiling far from the area with a tiny tile ends at once.
  Tiles t = bg_kacheln(0, TileRect{1e300, 1e300, 1e-10, 1e-10}, 0, 0, 100, 100);
  EXPECT_EQ(t.count_x, 1u);
  EXPECT_EQ(t.count_y, 1u);
}

TEST(DisplayHostile, SlowAMillionCommands) {
  DisplayList* l = dl_new().value;
  const uint64_t n = 1000000;
  for (uint64_t i = 0; i < n; ++i) {
    Cmd* c = cmd_new(i % 2 == 0 ? kCmdRect : kCmdText).value;
    ASSERT_NE(c, nullptr);
    c->y = static_cast<double>(i);
    ASSERT_EQ(dl_append(l, c), 0u);
  }
  EXPECT_EQ(dl_count(l), n);
  dl_shift(l, 10);
  cmds_reverse(l->cmds, 0, n);
  EXPECT_EQ(dl_at(l, 0)->y, static_cast<double>(n - 1 - 10));
  clamp_clip(l->cmds, 0, 0, 100);
  EXPECT_EQ(dl_at(l, n - 1)->clip_y1, 100);
  Result<DisplayList> sub = layer_cache_list(l, 0, n - 1, 0);
  ASSERT_EQ(sub.status, 0u);
  EXPECT_EQ(dl_count(sub.value), n - 2);
  // Sub-lists with indices that do not describe a range are empty.
  EXPECT_EQ(dl_count(layer_pass_list(l, 5, n + 7).value), 0u);
  EXPECT_EQ(dl_count(layer_edge_list(l, 9, 3, 0, 0).value), 0u);
}

TEST(DisplayHostile, SlowOutOfMemoryGivesNoList) {
  pagefix::Page p = mixed();
  auto build = [&] { return build_display_list(p.root, kWhite, 800, 600); };
  ASSERT_EQ(build().status, 0u);
  // The builder fails at its first, a middle and its last allocation.
  uint64_t n = allocfail::count([&] { ASSERT_EQ(build().status, 0u); });
  allocfail::each_point(n, [&](uint64_t k) {
    Result<DisplayList> l = build();
    EXPECT_NE(l.status, 0u) << "allocation " << k << " of " << n;
    EXPECT_EQ(l.value, nullptr) << "allocation " << k << " of " << n;
  });
  EXPECT_EQ(build().status, 0u);
}

}  // namespace
