#include "layout/box/stamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <utility>

#include "css/cascade/winner.h"
#include "css/compute/compute.h"
#include "css/style/style.h"
#include "css/syntax/parser.h"
#include "support/css_text.h"

using namespace box;
using cascade::Style;

namespace {

Style* style() {
  return cascade::style_initial().value;
}

// The style the value computation makes of these declarations (property
// id, value text), each the winner of its property.
Style* computed(std::initializer_list<std::pair<uint32_t, const char*>> decls) {
  cascade::WinnerTable t;
  cascade::winner_new(&t);
  uint32_t order = 1;
  for (const auto& [id, text] : decls) {
    cv::Cv* value = css_text::parse(text, cv::parse_component_value_list).value;
    cascade::Decl* d = cascade::decl_new(id, value, 0).value;
    cascade::winner_offer(&t, id, d, 2u << 8, 0, order++);
  }
  cascade::Result<Style> r = cascade::compute_style(&t, nullptr);
  EXPECT_EQ(r.status, 0u);
  return r.value;
}

constexpr uint32_t kPropPosition = 35;
constexpr uint32_t kPropClipPath = 112;
constexpr uint32_t kPropClip = 113;

Box* make(Style* s, double x, double y, double w, double h, int32_t kind = kBlock) {
  Box* b = box_new(kind, s, nullptr).value;
  b->x = x;
  b->y = y;
  b->w = w;
  b->h = h;
  return b;
}

void rotate(Style* s, double radians) {
  cascade::TxSide* t = cascade::style_tx_fresh(s);
  t->kinds[0] = 3;
  t->args[0] = radians;
  s->transform_count = 1;
  s->has_transform = 1;
}

TEST(BoxStamp, Alpha) {
  Style* outer_s = style();
  outer_s->opacity = 0.5;
  Style* inner_s = style();
  inner_s->opacity = 0.5;
  Box* outer = make(outer_s, 0, 0, 1, 1);
  Box* inner = make(inner_s, 0, 0, 1, 1);
  box_add(outer, inner);
  box_stamp_alpha(outer, 1.0);
  EXPECT_DOUBLE_EQ(outer->alpha, 0.5);
  EXPECT_DOUBLE_EQ(inner->alpha, 0.25);

  outer_s->blend_mode = 1;  // needs a layer: its opacity goes to the layer
  box_stamp_alpha(outer, 0.8);
  EXPECT_DOUBLE_EQ(outer->alpha, 0.8);
  EXPECT_DOUBLE_EQ(inner->alpha, 0.4);
  box_stamp_alpha(nullptr, 1.0);
}

TEST(BoxStamp, LayerRule) {
  EXPECT_FALSE(cascade::style_needs_layer(nullptr));
  Style* s = style();
  EXPECT_FALSE(cascade::style_needs_layer(s));
  s->blend_mode = 2;
  EXPECT_TRUE(cascade::style_needs_layer(s));
  s->blend_mode = 0;
  cascade::style_fx_get(s)->filter_count = 1;
  EXPECT_TRUE(cascade::style_needs_layer(s));
  cascade::style_fx_get(s)->filter_count = 0;
  cascade::style_fx_get(s)->backdrop_count = 2;
  EXPECT_TRUE(cascade::style_needs_layer(s));
  cascade::style_fx_get(s)->backdrop_count = 0;
  EXPECT_FALSE(cascade::style_needs_layer(s));
  // Only the four basic shapes of clip-path ask for a layer.
  const struct {
    const char* clip_path;
    bool layer;
  } shapes[] = {
      {"inset(5px)", true},         {"circle(5px)", true},
      {"ellipse()", true},          {"polygon(0 0, 5px 0, 0 5px)", true},
      {"path('M0 0 L5 5')", false}, {"url(#shape)", false},
      {"padding-box", false},       {"none", false},
      {"xywh(0 0 5px 5px)", false}, {"rect(0 5px 5px 0)", false},
  };
  for (const auto& c : shapes) {
    Style* shaped = computed({{kPropClipPath, c.clip_path}});
    ASSERT_NE(shaped->clip_path.get(), nullptr) << c.clip_path;
    EXPECT_EQ(cascade::style_needs_layer(shaped), c.layer) << c.clip_path;
  }
}

TEST(BoxStamp, TransformAboutOrigin) {
  Style* s = style();
  rotate(s, M_PI / 2);
  Box* b = make(s, 0, 0, 100, 50);
  Box* kid = make(style(), 10, 10, 5, 5);
  box_add(b, kid);
  box_stamp_transform(b, kIdentity);
  EXPECT_EQ(b->has_xf, 1);
  EXPECT_NEAR(tmap_x(b, 50, 25), 50, 1e-9);
  EXPECT_NEAR(tmap_y(b, 50, 25), 25, 1e-9);
  // (100, 25) is 50 right of the centre; rotated by 90 degrees it lies 50 below.
  EXPECT_NEAR(tmap_x(b, 100, 25), 50, 1e-9);
  EXPECT_NEAR(tmap_y(b, 100, 25), 75, 1e-9);
  EXPECT_EQ(kid->has_xf, 1);
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(box_tm(kid, i), box_tm(b, i));
  double x = 0;
  double y = 0;
  ASSERT_TRUE(tunmap(b, 50, 75, &x, &y));
  EXPECT_NEAR(x, 100, 1e-9);
  EXPECT_NEAR(y, 25, 1e-9);

  // The transform goes away: the record stays, has_xf drops.
  BoxXf* rec = b->xf;
  s->has_transform = 0;
  box_stamp_transform(b, kIdentity);
  EXPECT_EQ(b->has_xf, 0);
  EXPECT_EQ(b->xf.get(), rec);
  EXPECT_EQ(kid->has_xf, 0);

  // A singular transform cannot be mapped back; outputs stay.
  Style* flat = style();
  cascade::TxSide* t = cascade::style_tx_fresh(flat);
  t->kinds[0] = 2;
  flat->transform_count = 1;
  flat->has_transform = 1;
  Box* f = make(flat, 0, 0, 10, 10);
  box_stamp_transform(f, kIdentity);
  x = 7;
  y = 8;
  EXPECT_FALSE(tunmap(f, 1, 1, &x, &y));
  EXPECT_EQ(x, 7.0);
  EXPECT_EQ(y, 8.0);
  EXPECT_EQ(mrd(kIdentity, 3), 1.0);
}

TEST(BoxStamp, ClipsForPositionedChildren) {
  Style* rel = style();
  rel->position = 1;
  rel->overflow = 1;
  Box* b = make(rel, 100, 100, 200, 100);
  b->border_left = b->border_top = b->border_right = b->border_bottom = 5;
  Style* abs_s = style();
  abs_s->position = 2;
  Style* fixed_s = style();
  fixed_s->position = 3;
  Box* abs = make(abs_s, 0, 0, 10, 10);
  Box* fixed = make(fixed_s, 0, 0, 10, 10);
  Box* flow = make(style(), 0, 0, 10, 10);
  box_add(b, abs);
  box_add(b, fixed);
  box_add(b, flow);
  box_stamp_clip(b, -1e9, -1e9, 1e9, 1e9);
  EXPECT_EQ(b->clip_x0, -1e9);
  EXPECT_EQ(b->kid_clip_x0, 105.0);
  EXPECT_EQ(b->kid_clip_y1, 195.0);
  EXPECT_EQ(abs->clip_x0, 105.0);
  EXPECT_EQ(abs->clip_x1, 295.0);
  EXPECT_EQ(flow->clip_y0, 105.0);
  EXPECT_EQ(fixed->clip_x0, -1e9);  // takes the fixed clip from above

  rotate(rel, 0.0);  // a transform makes it the containing block of fixed boxes too
  box_stamp_clip(b, -1e9, -1e9, 1e9, 1e9);
  EXPECT_EQ(fixed->clip_x0, 105.0);
}

TEST(BoxStamp, LegacyClipRect) {
  // The legacy clip as the value computation stores it; right and bottom
  // are offsets from the box's left and top edges, auto sides leave the clip
  // from above as it is. The box lies at (100, 200); the clip from above is
  // (0, 0, 1000, 1000).
  const struct {
    const char* position;
    const char* clip;
    ClipRect own;
  } cases[] = {
      {"absolute", "rect(10px, 50px, 40px, auto)", {0, 210, 150, 240}},
      {"fixed", "rect(10px 50px 40px 20px)", {120, 210, 150, 240}},
      {"absolute", "rect(auto, auto, auto, 5px)", {105, 0, 1000, 1000}},
      {"absolute", "rect(auto, auto, auto, auto)", {0, 0, 1000, 1000}},
      {"absolute", "auto", {0, 0, 1000, 1000}},
      // Not absolutely positioned or fixed: the legacy clip does not apply.
      {"relative", "rect(10px, 50px, 40px, 20px)", {0, 0, 1000, 1000}},
  };
  for (const auto& c : cases) {
    Style* s = computed({{kPropPosition, c.position}, {kPropClip, c.clip}});
    ASSERT_NE(s->clip_alt.get(), nullptr) << c.clip;
    Box* b = make(s, 100, 200, 80, 80);
    box_stamp_clip(b, 0, 0, 1000, 1000);
    EXPECT_EQ(b->clip_x0, c.own.x0) << c.position << " " << c.clip;
    EXPECT_EQ(b->clip_y0, c.own.y0) << c.position << " " << c.clip;
    EXPECT_EQ(b->clip_x1, c.own.x1) << c.position << " " << c.clip;
    EXPECT_EQ(b->clip_y1, c.own.y1) << c.position << " " << c.clip;
  }
}

TEST(BoxStamp, RoundedCorners) {
  Style* s = style();
  s->overflow = 1;
  for (int i = 0; i < 8; ++i) s->radii[i] = 10;
  Box* b = make(s, 0, 0, 100, 100);
  Box* corner = make(style(), 0.5, 0.2, 20, 20);
  Box* full = make(style(), 0, 0, 100, 100);
  Box* middle = make(style(), 30, 30, 20, 20);
  Box* text = make(style(), 0, 0, 100, 100, kTextBox);
  for (Box* k : {corner, full, middle, text}) box_add(b, k);
  Box* grandchild = make(style(), 0, 0, 10, 10);
  box_add(full, grandchild);
  box_stamp_clip(b, -1e9, -1e9, 1e9, 1e9);
  EXPECT_EQ(corner->corner_clip, 1000010.0);
  EXPECT_EQ(full->corner_clip, 15000010.0);
  EXPECT_EQ(middle->corner_clip, 0.0);
  EXPECT_EQ(text->corner_clip, 0.0);
  // A box flush with a rounded corner passes the rounding on.
  EXPECT_EQ(grandchild->corner_clip, 1000010.0);

  // Percentages are of the padding-box width, capped at half of each side.
  Style* p = style();
  p->radii[0] = 10;
  p->radius_units[0] = 1;
  p->radii[2] = 80;
  p->radius_units[2] = 1;
  p->radii[4] = 3;
  p->radius_units[4] = 7;
  EXPECT_DOUBLE_EQ(clip_corner(p, 0, 300, 100), 30.0);
  EXPECT_DOUBLE_EQ(clip_corner(p, 1, 300, 100), 50.0);
  EXPECT_DOUBLE_EQ(clip_corner(p, 2, 300, 100), 0.0);
  EXPECT_TRUE(near(1.0, 1.75));
  EXPECT_FALSE(near(1.0, 1.76));
}

TEST(BoxStamp, FontAndGeometryReset) {
  Box* b = make(style(), 1, 2, 3, 4);
  Box* k = make(style(), 5, 6, 7, 8);
  box_add(b, k);
  box_stamp_font(b, 0x1234);
  EXPECT_EQ(k->fonts, 0x1234u);

  k->margin_left = 3;
  k->min_content = 40;
  k->widths_ok = 1;
  k->alpha = 0.5;
  k->clip_x0 = 9;
  k->scroll_y = 12;
  k->lines = rt::gcvec_new().vec;
  k->flags = kFlagCollapseThrough | kFlagPlaced | kFlagStaticVp | kFlagBfc;
  reset_box_geometry(b);
  EXPECT_EQ(b->x, 0.0);
  EXPECT_EQ(k->h, 0.0);
  EXPECT_EQ(k->margin_left, 0.0);
  EXPECT_EQ(k->scroll_y, 0.0);
  EXPECT_EQ(k->lines.get(), nullptr);
  EXPECT_EQ(k->flags, kFlagBfc);
  EXPECT_EQ(k->min_content, 40.0);
  EXPECT_EQ(k->widths_ok, 1);
  EXPECT_EQ(k->alpha, 0.5);
  EXPECT_EQ(k->clip_x0, 9.0);
  EXPECT_EQ(k->fonts, 0x1234u);
}

}  // namespace
