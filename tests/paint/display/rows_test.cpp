// Fixed-position rows, layer sub-lists and layer-cache marks, backdrop
// rows, and the canvas and child-frame image registries.
#include <gtest/gtest.h>

#include <vector>

#include "css/style/style.h"
#include "page_fixture.h"
#include "paint/display/cvreg.h"
#include "paint/display/display.h"
#include "paint/display/frreg.h"

using namespace display;

namespace {

Box* fixed_box(double y, double h, uint32_t bg) {
  Style* s = cascade::style_initial().value;
  s->colors[5] = bg;
  Box* b = box::box_new(box::kBlock, s, nullptr).value;
  b->y = y;
  b->w = 100;
  b->h = h;
  b->flags |= box::kFlagInFixed;
  return b;
}

// Box operations; the boxes are passed one by one so that each is held by
// its operation before the next allocation.
rt::GcVec* add_op(rt::GcVec* v, Box* b) {
  PaintOp* op = rt::gc_new<PaintOp>(gc::kTypePaintOp);
  op->box = b;
  op->kind = stack::kOpBox;
  rt::gcvec_append_raw(v, reinterpret_cast<uint64_t>(op));
  return v;
}

rt::GcVec* ops_of() {
  return rt::gcvec_new().vec;
}
rt::GcVec* ops_of(Box* a) {
  return add_op(ops_of(), a);
}
rt::GcVec* ops_of(Box* a, Box* b) {
  return add_op(add_op(ops_of(), a), b);
}

std::string rows() {
  std::string s;
  for (uint64_t i = 0; i < fixed_n(); ++i)
    s += pagefix::num(fixed_y0(i)) + ".." + pagefix::num(fixed_y1(i)) + " ";
  return s;
}

TEST(DisplayFixedRows, RowsOfFixedPainting) {
  ASSERT_EQ(fixed_rows_build(ops_of()), 0u);
  EXPECT_EQ(rows(), "");
  EXPECT_EQ(fxd_n(), 0u);
  fixed_rows_build(ops_of(fixed_box(0, 60, 0xFF000000)));
  EXPECT_EQ(rows(), "-2..62 ");
  EXPECT_EQ(fxd_n(), 1u);
  EXPECT_EQ(fxd_get(0, 0), -2);
  EXPECT_EQ(fxd_get(0, 2), 1000 * 10);  // kind 0, opacity 1000 per mille, no transform
  EXPECT_EQ(fxd_get(0, 3), 100);
  fixed_rows_build(ops_of(fixed_box(0, 50, 0xFF000000), fixed_box(53, 47, 0xFF000000)));
  EXPECT_EQ(rows(), "-2..102 ");
  fixed_rows_build(ops_of(fixed_box(0, 50, 0xFF000000), fixed_box(60, 40, 0xFF000000)));
  EXPECT_EQ(rows(), "-2..52 58..102 ");
  // Transparent or fully faded boxes record nothing; the clip cuts.
  Box* faded = fixed_box(0, 50, 0xFF000000);
  faded->alpha = 0;
  fixed_rows_build(ops_of(fixed_box(0, 50, 0), faded));
  EXPECT_EQ(rows(), "");
  Box* clipped = fixed_box(0, 100, 0xFF000000);
  clipped->clip_y1 = 30;
  fixed_rows_build(ops_of(clipped));
  EXPECT_EQ(rows(), "-2..32 ");
  // A shadow grows by blur + spread + 4.
  Box* sh = fixed_box(10, 10, 0);
  sh->style->has_box_shadow = 1;
  sh->style->box_shadow[2] = 5;
  sh->style->box_shadow[3] = 3;
  sh->style->box_shadow_color = 0xFF000000;
  fixed_rows_build(ops_of(sh));
  EXPECT_EQ(rows(), "-4..34 ");
  // 65 pieces 20 px apart: the 65th is absorbed by the 64th row.
  rt::GcVec* many = ops_of();
  for (int i = 0; i < 65; ++i) add_op(many, fixed_box(20.0 * i, 1, 0xFF000000));
  fixed_rows_build(many);
  EXPECT_EQ(fixed_n(), 64u);
  EXPECT_EQ(fixed_y0(63), 20 * 63 - 2);
  EXPECT_EQ(fixed_y1(63), 20 * 64 + 1 + 2);
  EXPECT_EQ(fixed_y0(64), 0);
}

TEST(DisplayFixedRows, TextRowsFromTheRun) {
  pagefix::Page p = pagefix::page(
      "<!doctype html><html><body><p id=t style='position:fixed;top:0;height:60px;"
      "font-size:20px'>Hi</p></body></html>",
      "");
  Box* t = pagefix::by_id(p.root, "t");
  pagefix::add_run(t, pagefix::text_box(t), 0, 40, 20);
  ASSERT_EQ(paint_ops_build(p.root).status, 0u);
  EXPECT_EQ(rows(), "12..54 ");
}

Cmd* rect_at(DisplayList* l, Box* b, double y) {
  Cmd* c = cmd_new(kCmdRect).value;
  c->box = b;
  c->y = y;
  c->pos_fixed = 1;
  dl_append(l, c);
  return c;
}

TEST(DisplaySubList, CopiesWithClipsFromTheBoxes) {
  Style* s = cascade::style_initial().value;
  Box* layer = box::box_new(box::kBlock, s, nullptr).value;
  layer->y = 600;
  layer->clip_y0 = 550;
  layer->clip_y1 = 900;
  DisplayList* l = dl_new().value;
  Cmd* push = rect_at(l, layer, 100);  // a band list shifted by 500
  push->kind = kCmdLayerPush;
  Cmd* a = rect_at(l, layer, 120);
  a->clip_y0 = 100;  // clamped in the band list
  Cmd* b = rect_at(l, nullptr, 130);
  b->clip_y0 = 7;
  Cmd* pop = rect_at(l, layer, 100);
  pop->kind = kCmdLayerPop;
  Result<DisplayList> sub = layer_cache_list(l, 0, 3, 0);
  ASSERT_EQ(dl_count(sub.value), 2u);
  EXPECT_EQ(dl_at(sub.value, 0)->clip_y0, 50);
  EXPECT_EQ(dl_at(sub.value, 0)->clip_y1, 400);
  EXPECT_EQ(dl_at(sub.value, 1)->clip_y0, 7);
  EXPECT_EQ(dl_at(sub.value, 0)->pos_fixed, 0);
  EXPECT_NE(dl_at(sub.value, 0), a);
  EXPECT_EQ(dl_count(layer_cache_list(l, 1, 2, 0).value), 0u);
  sub = layer_pass_list(l, 0, 3);
  ASSERT_EQ(dl_count(sub.value), 4u);
  EXPECT_EQ(dl_at(sub.value, 3)->clip_y0, 50);
  // Edge lists move by (-dx, -dy) and keep transformed points in place.
  a->has_transform = 1;
  a->transform[4] = 5;
  a->transform[5] = 7;
  b->has_transform = 1;
  b->transform[0] = b->transform[3] = 2;
  sub = layer_edge_list(l, 1, 2, 10, 20);
  EXPECT_EQ(dl_at(sub.value, 0)->transform[4], 5);
  EXPECT_EQ(dl_at(sub.value, 0)->transform[5], 7);
  EXPECT_EQ(dl_at(sub.value, 0)->y, 100);
  EXPECT_EQ(dl_at(sub.value, 1)->transform[4], 10);
  EXPECT_EQ(dl_at(sub.value, 1)->transform[5], 20);
}

// The mark table is one for the program: marks, the 16-entry limit and the
// backdrop rows that read it are tested together.
TEST(DisplayLayerMarks, MarksAndBackdropRows) {
  Style* s = cascade::style_initial().value;
  cascade::FltSide* f = cascade::style_fx_get(s);
  f->filter_count = 1;
  f->filter_kinds[0] = 1;
  f->filter_values[0] = 2;  // spread 7
  Box* blur = box::box_new(box::kBlock, s, nullptr).value;
  blur->w = 400;
  blur->h = 100;
  Style* bs = cascade::style_initial().value;
  cascade::FltSide* bf = cascade::style_fx_get(bs);
  bf->backdrop_count = 1;
  bf->backdrop_kinds[0] = 1;
  bf->backdrop_values[0] = 4;
  Box* back = box::box_new(box::kBlock, bs, nullptr).value;
  back->y = 200;
  back->w = 50;
  back->h = 100;
  Box* plain = box::box_new(box::kBlock, cascade::style_initial().value, nullptr).value;
  rt::GcVec* ops = rt::gcvec_new().vec;
  for (Box* b : {plain, back, blur}) {
    PaintOp* op = rt::gc_new<PaintOp>(gc::kTypePaintOp);
    op->box = b;
    op->kind = stack::kOpBeginLayer;
    rt::gcvec_append_raw(ops, reinterpret_cast<uint64_t>(op));
  }
  double y0[16], y1[16];
  ASSERT_EQ(backdrop_rows(ops, y0, y1, 100), 2u);
  EXPECT_EQ(y0[0], 87);
  EXPECT_EQ(y1[0], 213);
  EXPECT_EQ(bdr_geom(0, 4), 13);
  EXPECT_EQ(y0[1], -107 - 100);
  EXPECT_EQ(y1[1], 207 - 100);
  EXPECT_EQ(bdr_x(1, 0), -107);
  EXPECT_EQ(bdr_dbg(1, 2), 1000000 + 1000);
  EXPECT_EQ(backdrop_rows(nullptr, y0, y1, 0), 0u);

  EXPECT_EQ(lcache_find(blur), kLcacheEntries);
  lcache_mark(blur, 5);
  EXPECT_EQ(lcache_cnt(blur), 5);
  ASSERT_EQ(backdrop_rows(ops, y0, y1, 100), 1u);  // the cached blur is skipped
  blur->x = 0.5;
  EXPECT_EQ(lcache_find(blur), kLcacheEntries);
  blur->x = 0;
  Box* other = box::box_new(box::kBlock, s, nullptr).value;
  for (int i = 0; i < 20; ++i) {
    other->x = 1000 + i;
    lcache_mark(other, 1);
  }
  other->x = 1014;
  EXPECT_EQ(lcache_cnt(other), 1);
  other->x = 1015;
  EXPECT_EQ(lcache_cnt(other), 0);  // the table holds 16
  lcache_mark(blur, 9);
  EXPECT_EQ(lcache_cnt(blur), 9);

  // Transform modes.
  Box* rot = box::box_new(box::kBlock, s, nullptr).value;
  rot->w = rot->h = 10;
  rot->has_xf = 1;
  rot->xf = box::boxxf_new().value;
  rot->xf->a = 0;
  rot->xf->b = 1;
  rot->xf->c = -1;
  rot->xf->d = 0;
  double r[4];
  bdr_screen_rect(rot, r);
  EXPECT_EQ(r[0], 0);
  bdr_scope_set(1);
  bdr_screen_rect(rot, r);
  EXPECT_EQ(r[0], -10);
  bdr_tm_set(0);
  bdr_screen_rect(rot, r);
  EXPECT_EQ(r[0], 0);
  bdr_tm_set(1);
  bdr_scope_set(0);
  bdr_screen_rect(rot, r);
  EXPECT_EQ(r[0], -10);
  bdr_tm_set(2);
}

TEST(DisplayCanvasRegistry, SlotsAndConversion) {
  cvreg::cvreg_reset();
  std::vector<uint32_t> px = {0x80000040u, 0x80000082u, 0u, 0xFF112233u};
  canvas::Canvas cv = {px.data(), 2, 2};
  node::Node* el = node::elem_new(1, 1).value;
  cvreg::cvreg_register(el, &cv);
  EXPECT_EQ(cvreg::cvreg_size_of(el).width, 2u);
  image::DecodedImage* img = cvreg::cvreg_image_of(el);
  ASSERT_NE(img, nullptr);
  const uint32_t* out = reinterpret_cast<const uint32_t*>(img->pixels);
  EXPECT_EQ(out[0], 0x80000080u);  // 64 at alpha 128 is 128
  EXPECT_EQ(out[1], 0x800000FFu);  // 130 above its alpha caps at 255
  EXPECT_EQ(out[2], 0u);
  EXPECT_EQ(out[3], 0xFF112233u);
  EXPECT_TRUE(cvreg::cvreg_is_canvas(img));
  EXPECT_FALSE(cvreg::cvreg_is_canvas(nullptr));
  // Lazy sync: only dirty canvases convert.
  px[3] = 0xFF000000u;
  cvreg::cvreg_sync(img);
  EXPECT_EQ(out[3], 0xFF112233u);
  cvreg::cvreg_dirty(&cv);
  cvreg::cvreg_sync(img);
  EXPECT_EQ(out[3], 0xFF000000u);
  // Re-registering keeps the slot and the image, resized at the next sync.
  std::vector<uint32_t> big(600 * 300, 0xFF0000FFu);
  canvas::Canvas cv2 = {big.data(), 600, 300};
  cvreg::cvreg_register(el, &cv2);
  EXPECT_EQ(cvreg::cvreg_count(), 1u);
  cvreg::cvreg_sync(img);
  EXPECT_EQ(img->byte_size, 720000u);
  EXPECT_EQ(cvreg::find_im(img), 0);
  // 32 slots; a 33rd element is not registered.
  for (int i = 0; i < 40; ++i) cvreg::cvreg_register(node::elem_new(1, 1).value, &cv);
  EXPECT_EQ(cvreg::cvreg_count(), 32u);
  cvreg::cvreg_reset();
  EXPECT_FALSE(cvreg::cvreg_is_canvas(img));
  EXPECT_FALSE(cvreg::cvreg_size_of(el).found);
}

TEST(DisplayFrameRegistry, PicturesFromTheRegion) {
  frreg::frreg_reset();
  EXPECT_EQ(frreg::frreg_image(16), nullptr);
  image::DecodedImage* img = frreg::frreg_image(3);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(frreg::frreg_image(3), img);
  EXPECT_EQ(frreg::frreg_count(), 4u);
  EXPECT_TRUE(frreg::frreg_is_frame(img));
  EXPECT_FALSE(frreg::frreg_is_frame(nullptr));
  std::vector<uint8_t> region(frreg::kOffPicture + 4 * 4);
  uint8_t* r = region.data();
  frreg::frreg_bind(3, r);
  frreg::st(r + frreg::kOffStamp, 5);
  frreg::st(r + frreg::kOffPicW, 2);
  frreg::st(r + frreg::kOffPicH, 2);
  const uint8_t bgra[4] = {10, 20, 30, 255};
  for (int i = 0; i < 4; ++i) std::copy(bgra, bgra + 4, r + frreg::kOffPicture + 4 * i);
  frreg::frreg_sync(img, 3000, 100);  // an oversized request is not written
  EXPECT_EQ(frreg::ld(r + frreg::kOffWantW), 0u);
  ASSERT_EQ(img->ok, 1u);
  EXPECT_EQ(img->pixels[0], 30);
  EXPECT_EQ(img->pixels[2], 10);
  EXPECT_EQ(img->pixels[3], 255);
  frreg::frreg_sync(img, 640, 480);
  EXPECT_EQ(frreg::ld(r + frreg::kOffWantW), 640u);
  // The same stamp copies nothing; a new one does.
  img->pixels[0] = 0;
  frreg::frreg_sync(img, 640, 480);
  EXPECT_EQ(img->pixels[0], 0);
  frreg::st(r + frreg::kOffStamp, 6);
  testing::internal::CaptureStderr();
  frreg::frreg_set_dbg(1);
  frreg::frreg_sync(img, 640, 480);
  frreg::frreg_set_dbg(0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "FRAME p c 6 4 20002\n");
  EXPECT_EQ(img->pixels[0], 30);
  // Oversized pictures are never copied; rebinding resets the stamp.
  frreg::st(r + frreg::kOffStamp, 7);
  frreg::st(r + frreg::kOffPicW, 2561);
  img->pixels[0] = 0;
  frreg::frreg_sync(img, 0, 0);
  EXPECT_EQ(img->pixels[0], 0);
  frreg::st(r + frreg::kOffPicW, 2);
  frreg::st(r + frreg::kOffStamp, 1);
  frreg::frreg_bind(3, r);
  frreg::frreg_sync(img, 0, 0);
  EXPECT_EQ(img->pixels[0], 30);
  frreg::frreg_reset();
  EXPECT_EQ(frreg::frreg_count(), 0u);
  EXPECT_FALSE(frreg::frreg_is_frame(img));
}

}  // namespace
