// The emitters on hand-made boxes: shadows, background geometry and tiles,
// snapping, fragments, masks, url images and their layer order, text runs
// with ellipsis and clamp runs, decorations, form text, select arrows,
// border images.
#include <gtest/gtest.h>

#include "css/style/style.h"
#include "layout/box/box.h"
#include "layout/box/font.h"
#include "page_fixture.h"
#include "paint/display/display.h"
#include "paint/image/decoded.h"

using namespace display;
using pagefix::show;

namespace {

Style* style() {
  Style* s = cascade::style_initial().value;
  s->bg_size_units[0] = s->bg_size_units[1] = cascade::kUnitAuto;
  return s;
}

Box* block(Style* s, double x, double y, double w, double h) {
  Box* b = box::box_new(box::kBlock, s, nullptr).value;
  b->x = x;
  b->y = y;
  b->w = w;
  b->h = h;
  return b;
}

std::string emitted(Box* b) {
  DisplayList* l = dl_new().value;
  EXPECT_EQ(emit_box(l, b), 0u);
  return show(l);
}

TEST(DisplayEmit, ShadowPassesAndOrder) {
  Style* s = style();
  s->has_box_shadow = 1;
  s->box_shadow[0] = 2;
  s->box_shadow[1] = 3;
  s->box_shadow[2] = 4;
  s->box_shadow[3] = 1;
  s->box_shadow_color = 0xFF000000;
  s->more_shadow_count = 1;
  s->more_shadows[2] = 5;
  s->more_shadow_colors[0] = 0xFF00FF00;
  s->more_shadow_inset[0] = 1;
  Box* b = block(s, 10, 20, 30, 40);
  double r[8] = {};
  DisplayList* l = dl_new().value;
  ASSERT_EQ(emit_box_shadows(l, b, s, r, false, 10, 20, 30, 40, 1), 0u);
  ASSERT_EQ(emit_box_shadows(l, b, s, r, true, 10, 20, 30, 40, 1), 0u);
  EXPECT_EQ(show(l), "shadow 12,23 30x40 #ff000000 b4 s1\nshadow/1 10,20 30x40 #ff00ff00 b5 s0");
  EXPECT_EQ(dl_at(l, 0)->params[1], 3);
  // Three outer shadows: the last written first.
  s->more_shadow_count = 2;
  s->more_shadow_inset[0] = 0;
  s->more_shadow_colors[1] = 0xFF0000FF;
  l = dl_new().value;
  emit_box_shadows(l, b, s, r, false, 10, 20, 30, 40, 1);
  ASSERT_EQ(dl_count(l), 3u);
  EXPECT_EQ(dl_at(l, 0)->color, 0xFF0000FFu);
  EXPECT_EQ(dl_at(l, 2)->color, 0xFF000000u);
  // Not visible: nothing.
  s->visibility = 1;
  l = dl_new().value;
  emit_box_shadows(l, b, s, r, false, 10, 20, 30, 40, 1);
  EXPECT_EQ(dl_count(l), 0u);
}

TEST(DisplayEmit, FixedBlackShadowsCollapse) {
  Style* s = style();
  s->position = 3;
  s->has_box_shadow = 1;
  s->box_shadow[2] = 4;  // reach 2*4 + 8 = 16
  s->box_shadow_color = 0x80000000;
  s->more_shadow_count = 1;
  s->more_shadows[0] = 3;
  s->more_shadows[2] = 6;  // reach 3 + 12 + 8 = 23
  s->more_shadow_colors[0] = 0xFF000000;
  Box* b = block(s, 0, 0, 10, 10);
  double r[8] = {};
  DisplayList* l = dl_new().value;
  Cmd* below = cmd_new(kCmdRect).value;
  below->pos_fixed = 1;
  dl_append(l, below);
  ASSERT_EQ(emit_box_shadows(l, b, s, r, false, 0, 0, 10, 10, 1), 0u);
  ASSERT_EQ(dl_count(l), 2u);
  EXPECT_EQ(dl_at(l, 1)->variant, 2);
  EXPECT_EQ(dl_at(l, 1)->p1, 23);
  EXPECT_EQ(dl_at(l, 1)->color, 0u);
  // A dark grey shadow keeps them apart; so does a list without fixed
  // content.
  s->more_shadow_colors[0] = 0xFF101010;
  l = dl_new().value;
  dl_append(l, below);
  emit_box_shadows(l, b, s, r, false, 0, 0, 10, 10, 1);
  EXPECT_EQ(dl_count(l), 3u);
  s->more_shadow_colors[0] = 0xFF000000;
  l = dl_new().value;
  emit_box_shadows(l, b, s, r, false, 0, 0, 10, 10, 1);
  EXPECT_EQ(dl_count(l), 2u);
  EXPECT_EQ(dl_at(l, 0)->variant, 0);
}

TEST(DisplayEmit, BackgroundGeometry) {
  Style* s = style();
  s->bg_size_keyword = 1;  // cover
  TileRect t = bg_geometrie(s, false, 0, 0, 200, 100, 50, 50);
  EXPECT_EQ(t.w, 200);
  EXPECT_EQ(t.h, 200);
  s->bg_size_keyword = 2;  // contain, 50% 50%
  s->bg_pos[0] = s->bg_pos[1] = 50;
  s->bg_pos_units[0] = s->bg_pos_units[1] = 1;
  t = bg_geometrie(s, false, 0, 0, 200, 100, 50, 50);
  EXPECT_EQ(t.w, 100);
  EXPECT_EQ(t.x, 50);
  EXPECT_EQ(t.y, 0);
  s->bg_size_keyword = 0;
  s->bg_pos[0] = s->bg_pos[1] = 0;
  s->bg_size[1] = 40;
  s->bg_size_units[1] = cascade::kUnitPx;
  t = bg_geometrie(s, false, 0, 0, 300, 300, 100, 50);
  EXPECT_EQ(t.w, 80);
  EXPECT_EQ(t.h, 40);
  s->bg_size_units[1] = cascade::kUnitAuto;
  t = bg_geometrie(s, true, 0, 0, 300, 300, 200, 100);
  EXPECT_EQ(t.w, 300);
  EXPECT_EQ(t.h, 150);
  t = bg_geometrie(s, false, 0, 0, 300, 300, 200, 100);
  EXPECT_EQ(t.w, 200);
  EXPECT_EQ(t.h, 100);
  // A gradient (no natural size) fills the area.
  t = bg_geometrie(s, false, 5, 6, 70, 80, 0, 0);
  EXPECT_EQ(t.w, 70);
  EXPECT_EQ(t.h, 80);
}

TEST(DisplayEmit, TilesAndSnapping) {
  Tiles t = bg_kacheln(0, TileRect{50, 0, 30, 30}, 0, 0, 100, 100);
  EXPECT_EQ(t.origin_x, -10);
  EXPECT_EQ(t.count_x, 4u);
  t = bg_kacheln(0, TileRect{0, 0, 0.2, 30}, 0, 0, 100, 100);
  EXPECT_EQ(t.count_x, 1u);
  EXPECT_EQ(t.origin_x, 0);
  t = bg_kacheln(2, TileRect{0, 7, 30, 30}, 0, 0, 100, 100);
  EXPECT_EQ(t.count_y, 1u);
  EXPECT_EQ(t.origin_y, 7);
  t = bg_kacheln(1, TileRect{50, 0, 30, 30}, 0, 0, 100, 100);
  EXPECT_EQ(t.count_x, 1u);
  EXPECT_EQ(snap_px(-2.5), -2);
  EXPECT_EQ(snap_px(2.5), 3);
  EXPECT_EQ(snap_px(2.4999), 2);
}

TEST(DisplayEmit, SnappingFragmentsAndEmptyBoxes) {
  Style* s = style();
  s->colors[5] = 0xFFFF0000;
  EXPECT_EQ(emitted(block(s, 10.5, 3.49, 20.2, 0.3)), "rect 11,3 20x1 #ffff0000");
  EXPECT_EQ(emitted(block(s, 10.6, 0, 0.3, 5)), "rect 11,0 1x5 #ffff0000");
  EXPECT_EQ(emitted(block(s, 0, 0, 0, 0)), "");
  // An inline box paints on each fragment with an extent.
  Box* in = block(s, 0, 0, 500, 50);
  in->kind = box::kInline;
  in->frags = rt::gcvec_new().vec;
  const double frags[3][4] = {{0, 0, 40, 10}, {40, 0, 0, 0}, {0, 20, 30, 10}};
  for (const auto& f : frags) {
    box::Frag* fr = box::frag_new(in).value;
    fr->x = f[0];
    fr->y = f[1];
    fr->w = f[2];
    fr->h = f[3];
    rt::gcvec_append_raw(in->frags, reinterpret_cast<uint64_t>(fr));
  }
  EXPECT_EQ(emitted(in), "rect 0,0 40x10 #ffff0000\nrect 0,20 30x10 #ffff0000");
}

TEST(DisplayEmit, MaskImagesAndLoadingMasks) {
  Style* s = style();
  s->colors[5] = 0xFFFF0000;
  s->mask_image = pagefix::url_value("m.png");
  Box* b = block(s, 0, 0, 10, 10);
  EXPECT_EQ(emitted(b), "");  // the mask is still loading
  image::DecodedImage mask = {};
  b->mask_image = image::image_handle(&mask);
  EXPECT_EQ(emitted(b), "img/1 0,0 10x10 #ffff0000");
}

TEST(DisplayEmit, UrlImageBetweenGradientLayers) {
  // background: gradient A, url(x), gradient B: B, then the image, then A.
  Style* s = style();
  s->gradient_kind = 1;
  Style* second = style();
  second->gradient_kind = 1;
  s->bg_next = second;
  s->bg_img_above = 1;
  Box* b = block(s, 0, 0, 40, 40);
  b->flags |= box::kFlagBgImage;
  image::DecodedImage img = {};
  img.width = img.height = 20;
  b->image = image::image_handle(&img);
  DisplayList* l = dl_new().value;
  ASSERT_EQ(emit_box(l, b), 0u);
  ASSERT_EQ(dl_count(l), 3u);
  EXPECT_EQ(dl_at(l, 0)->style.get(), second);
  EXPECT_EQ(dl_at(l, 1)->kind, kCmdImage);
  EXPECT_EQ(dl_at(l, 2)->style.get(), s);
  // With background geometry the image is tiled.
  s->bg_geo_set = 1;
  s->bg_size[0] = s->bg_size[1] = 20;
  s->bg_size_units[0] = s->bg_size_units[1] = cascade::kUnitPx;
  l = dl_new().value;
  ASSERT_EQ(emit_box(l, b), 0u);
  uint64_t images = 0;
  for (uint64_t i = 0; i < dl_count(l); ++i) images += dl_at(l, i)->kind == kCmdImage;
  EXPECT_EQ(images, 9u);  // n = 2 per axis, counted with the tile past the end
  EXPECT_EQ(dl_at(l, dl_count(l) - 1)->style.get(), s);
}

TEST(DisplayEmit, ObjectFitForms) {
  Style* s = style();
  Box* b = block(s, 0, 0, 100, 100);
  image::DecodedImage img = {};
  img.width = img.height = 50;
  b->image = image::image_handle(&img);
  s->object_fit = 4;  // scale-down keeps 50 x 50
  s->object_position[0] = s->object_position[1] = 50;
  s->object_position_units[0] = s->object_position_units[1] = 1;
  EXPECT_EQ(emitted(b), "img 25,25 50x50");
  s->object_fit = 2;  // cover
  EXPECT_EQ(emitted(b), "img 0,0 100x100");
  // Density: 301 pixels at density 2 is 151 CSS px.
  img.width = 301;
  img.density = 2;
  s->object_fit = 3;  // none
  s->object_position_units[0] = s->object_position_units[1] = 0;
  s->object_position[0] = s->object_position[1] = 0;
  EXPECT_EQ(emitted(b), "img 0,0 151x25");
}

TEST(DisplayEmit, BorderImageAndBorder) {
  Style* s = style();
  Style* gi = style();
  gi->gradient_kind = 1;
  s->border_image = gi;
  s->border_image_slice = 20;
  Box* b = block(s, 0, 0, 30, 100);
  b->border_top = b->border_right = b->border_bottom = b->border_left = 5;
  DisplayList* l = dl_new().value;
  ASSERT_EQ(emit_box(l, b), 0u);
  ASSERT_EQ(dl_count(l), 6u);  // the middle column has no source width
  const Cmd* corner = dl_at(l, 0);
  EXPECT_EQ(corner->variant, 4);
  EXPECT_EQ(corner->w, 5);
  EXPECT_EQ(corner->params[0], 3);  // 15-px source corner on 5 px
  EXPECT_EQ(corner->style.get(), gi);
  b->border_top = b->border_right = b->border_bottom = b->border_left = 0;
  EXPECT_EQ(emitted(b), "");
}

TEST(DisplayEmit, SelectArrowAndFormText) {
  Style* s = style();
  s->colors[0] = 0xFF000000;
  Box* sel = block(s, 0, 0, 100, 30);
  sel->flags |= box::kFlagSelect;
  EXPECT_EQ(emitted(sel),
            "rect 87,13 2x1 #ff000000\nrect 93,13 2x1 #ff000000\nrect 88,14 2x1 #ff000000\n"
            "rect 92,14 2x1 #ff000000\nrect 89,15 2x1 #ff000000\nrect 91,15 2x1 #ff000000\n"
            "rect 89,16 4x1 #ff000000\nrect 90,17 2x1 #ff000000");
  sel->w = 20;
  EXPECT_EQ(emitted(sel), "");

  // A centred value 4 characters wide in a 100-px content box.
  Box* in = block(s, 0, 0, 100, 20);
  s->text_align = 2;
  s->font_size = 10;
  node::Text* t = node::text_new(pagefix::chain("abcd")).value;
  in->form_text = t;
  DisplayList* l = dl_new().value;
  ASSERT_EQ(emit_box(l, in), 0u);
  ASSERT_EQ(dl_count(l), 1u);
  const Cmd* c = dl_at(l, 0);
  const box::TextRun* r = static_cast<const box::TextRun*>(c->payload.get());
  EXPECT_EQ(r->x, (100 - r->w) / 2);
  EXPECT_EQ(r->end, 4);
  EXPECT_EQ(c->clip_x1, 100);
  EXPECT_EQ(c->color, 0xFF000000u);
  // The placeholder in the default grey.
  in->placeholder_mark = 1;
  l = dl_new().value;
  emit_box(l, in);
  EXPECT_EQ(dl_at(l, 0)->color, kPlaceholderGrey);
}

// Text runs on one block with 10-px characters.
struct TextBlock {
  Box* blk;
  Box* text;
  Style* s;
  TextBlock(const std::string& word) {
    s = style();
    s->font_size = 16;
    s->colors[0] = 0xFF0000FF;
    blk = block(s, 0, 0, 100, 50);
    node::Text* t = node::text_new(pagefix::chain(word)).value;
    text = box::box_new(box::kTextBox, s, t).value;
    blk->runs = rt::gcvec_new().vec;
  }
  box::TextRun* run(double x, double w, double y = 20, int32_t start = 0, int32_t end = -1) {
    box::TextRun* r = box::textrun_new(text, s).value;
    r->x = x;
    r->w = w;
    r->y = y;
    r->start = start;
    r->end = end < 0 ? static_cast<int32_t>(
                           node::chain_len(static_cast<node::Text*>(text->node.get())->data))
                     : end;
    rt::gcvec_append_raw(blk->runs, reinterpret_cast<uint64_t>(r));
    return r;
  }
  std::string emit(double y0 = -1e9, double y1 = 1e9, const rt::GcVec* filter = nullptr) {
    DisplayList* l = dl_new().value;
    EXPECT_EQ(emit_text(l, blk, filter, y0, y1), 0u);
    return show(l);
  }
};

TEST(DisplayText, DecorationsMergeAcrossRuns) {
  TextBlock tb("aaaa");
  tb.s->decoration = 1 | 2 | 4;
  tb.run(0, 50);
  tb.run(53, 20);   // a 3-px gap at font size 16: one line
  tb.run(113, 10);  // 40 px: a new line
  std::string got = tb.emit();
  EXPECT_NE(got.find("rect 0,21.5 73x1"), std::string::npos) << got;
  EXPECT_NE(got.find("rect 113,21.5 10x1"), std::string::npos) << got;
  // Underline, line-through, overline in that order.
  EXPECT_LT(got.find("rect 0,21.5"), got.find("rect 0,15.84"));
  EXPECT_LT(got.find("rect 0,15.84"), got.find("rect 0,7 73x1")) << got;
  TextRun a = {}, b = {};
  a.box = tb.text;
  b.box = tb.text;
  a.style = b.style = tb.s;
  a.w = 50;
  a.y = b.y = 100;
  b.x = 49.6;
  EXPECT_TRUE(deko_verschmilzt(&a, &b));
  b.x = 50 + 32;
  EXPECT_TRUE(deko_verschmilzt(&a, &b));
  b.x = 49.4;
  EXPECT_FALSE(deko_verschmilzt(&a, &b));
  EXPECT_FALSE(deko_verschmilzt(&a, nullptr));
}

TEST(DisplayText, ThicknessBandFilterAndClamp) {
  TextBlock tb("word");
  tb.s->decoration = 1;
  tb.s->font_size = 40;
  tb.run(0, 40, 520);
  EXPECT_NE(tb.emit().find("x2 #"), std::string::npos);  // 40 / 20
  tb.s->font_size = 16;
  EXPECT_EQ(tb.emit(540, 900), "");
  // Deferred boxes: skipped without a filter, painted when in it.
  tb.text->flags |= box::kFlagDeferText;
  EXPECT_EQ(tb.emit(), "");
  rt::GcVec* filter = rt::gcvec_new().vec;
  rt::gcvec_append_raw(filter, reinterpret_cast<uint64_t>(tb.text));
  EXPECT_NE(tb.emit(-1e9, 1e9, filter), "");
  rt::GcVec* other = rt::gcvec_new().vec;
  EXPECT_EQ(tb.emit(-1e9, 1e9, other), "");
}

TEST(DisplayText, EllipsisRuns) {
  // 10-px characters in the fixture fonts, an ellipsis of 10 px.
  TextBlock tb("abcdefghijkl");
  tb.s->text_overflow = 1;
  tb.blk->kid_clip_x1 = 100;
  box::FontReq req = box::font_req(tb.s);
  double adv = box::font_advance_rq(nullptr, &req, tb.s, 'a', 16);
  double ell = box::font_advance_rq(nullptr, &req, tb.s, 0x2026, 16);
  TextRun* r = tb.run(0, 12 * adv);
  Result<TextRun> e = ellipsis_run(tb.blk, r);
  ASSERT_EQ(e.status, 0u);
  ASSERT_NE(e.value, nullptr);
  int32_t kept = 0;
  while ((kept + 1) * adv + ell <= 100) ++kept;
  EXPECT_EQ(e.value->end, kept + 1);
  EXPECT_DOUBLE_EQ(e.value->w, kept * adv + ell);
  node::Text* nt = static_cast<node::Text*>(e.value->box->node.get());
  EXPECT_EQ(node::chain_at(nt->data, static_cast<uint64_t>(kept)), 0x2026u);
  // A run that fits (within half a pixel) or starts past the edge: none.
  r->w = 100.4;
  EXPECT_EQ(ellipsis_run(tb.blk, r).value, nullptr);
  r->x = 100;
  r->w = 50;
  EXPECT_EQ(ellipsis_run(tb.blk, r).value, nullptr);
  // Clamp: only the first 3 of 7 runs paint; the third always ends in the
  // ellipsis.
  TextBlock cb("ab");
  for (int i = 0; i < 7; ++i) cb.run(0, 2 * adv, 20 + 20 * i);
  cb.blk->clamp_runs = 3;
  cb.blk->clamp_x = 500;
  DisplayList* l = dl_new().value;
  ASSERT_EQ(emit_text(l, cb.blk, nullptr, -1e9, 1e9), 0u);
  ASSERT_EQ(dl_count(l), 3u);
  const box::TextRun* last = static_cast<const box::TextRun*>(dl_at(l, 2)->payload.get());
  EXPECT_EQ(last->end, 3);
  EXPECT_EQ(dl_at(l, 1)->payload.get(), rt::gcvec_read<TextRun>(cb.blk->runs, 1));
}

TEST(DisplayText, ShadowBeforeTextAndGradientText) {
  TextBlock tb("x");
  tb.s->has_text_shadow = 1;
  tb.s->text_shadow[0] = 1;
  tb.s->text_shadow[1] = 2;
  tb.s->text_shadow_color = 0xFFFF0000;
  TextRun* r = tb.run(0, 10);
  DisplayList* l = dl_new().value;
  ASSERT_EQ(emit_text(l, tb.blk, nullptr, -1e9, 1e9), 0u);
  ASSERT_EQ(dl_count(l), 2u);
  EXPECT_EQ(dl_at(l, 0)->variant, 1);
  EXPECT_EQ(dl_at(l, 0)->payload.get(), r);
  EXPECT_EQ(dl_at(l, 1)->payload.get(), r);
  // Gradient text: the run's own style over the block's gradient box.
  Style* bs = style();
  bs->background_clip = 3;
  bs->gradient_kind = 1;
  tb.blk->style = bs;
  tb.blk->padding_left = 4;
  tb.s->background_clip = 3;
  tb.s->has_text_shadow = 0;
  l = dl_new().value;
  emit_text(l, tb.blk, nullptr, -1e9, 1e9);
  EXPECT_EQ(dl_at(l, 0)->p1, 4);
  EXPECT_EQ(dl_at(l, 0)->w, 96);
}

}  // namespace
