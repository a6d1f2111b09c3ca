// Readers that write into a style: fonts, transforms, transitions,
// gradients, backgrounds, filters, shadows and mask gradients.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "css/style/style.h"
#include "css/values/effects.h"
#include "css/values/font.h"
#include "css/values/gradient.h"
#include "css/values/transform.h"
#include "support/values_support.h"

using namespace cascade;

namespace {

constexpr double kPi = 3.141592653589793;

Style* fresh() {
  Result<Style> s = style_new();
  return s.value;
}

uint32_t hash_of(const char* text) {
  uint32_t h = fam_hash_start();
  for (const char* p = text; *p != 0; ++p) h = fam_hash_step(h, static_cast<uint8_t>(*p));
  return fam_hash_end(h);
}

TEST(FontValues, Families) {
  Style* s = fresh();
  value_font_family(vt::parse("Arial, sans-serif"), s);
  EXPECT_EQ(s->families[0], hash_of("arial"));
  EXPECT_EQ(s->families[1], 2u);
  EXPECT_EQ(s->families[2], 0u);
  EXPECT_EQ(s->generic, 1u);
  value_font_family(vt::parse("sans-serif, monospace"), s);
  EXPECT_EQ(s->families[0], 2u);
  EXPECT_EQ(s->families[1], 3u);
  EXPECT_EQ(s->generic, 2u);
  value_font_family(vt::parse("'Times New Roman'"), s);
  uint32_t quoted = s->families[0];
  value_font_family(vt::parse("times   new  roman"), s);
  EXPECT_EQ(s->families[0], quoted);
  EXPECT_EQ(quoted, hash_of("times new roman"));
  value_font_family(vt::parse("ui-monospace, monospace"), s);
  EXPECT_EQ(s->families[0], hash_of("ui-monospace"));
  EXPECT_EQ(s->families[1], 3u);
  EXPECT_EQ(s->generic, 2u);
  value_font_family(vt::parse("12px, serif"), s);
  EXPECT_EQ(s->families[0], 1u);
  EXPECT_EQ(s->families[1], 0u);
  EXPECT_EQ(s->generic, 0u);
  std::string many;
  for (int i = 0; i < 17; ++i) many += "f" + std::to_string(i) + ", ";
  value_font_family(vt::parse(many + "cursive"), s);
  EXPECT_EQ(s->families[15], hash_of("f15"));
  EXPECT_EQ(s->generic, 3u);
  EXPECT_EQ(fam_hash_end(3), 19u);
  EXPECT_EQ(hash_chain(nullptr, 77), 77u);
  EXPECT_EQ(fam_hash_start(), 0x811C9DC5u);
  value_font_family(vt::parse(" monospace "), s);
  EXPECT_TRUE(style_family_is_mono(s));
  EXPECT_TRUE(family_value_is_mono(vt::parse(" monospace ")));
  EXPECT_FALSE(family_value_is_mono(vt::parse("monospace, serif")));
  EXPECT_FALSE(family_value_is_mono(vt::parse("'monospace'")));
  EXPECT_FALSE(family_value_is_mono(vt::parse("monospace, monospace")));
  EXPECT_EQ(generic_code(vt::one("system-ui")), 6u);
  EXPECT_EQ(generic_family(vt::one("system-ui")), 1u);
  EXPECT_EQ(generic_family(vt::one("arial")), 9u);
}

TEST(FontValues, SizesWeightsStyles) {
  EXPECT_EQ(font_kw_index(vt::one("XX-Small")), 1u);
  EXPECT_EQ(font_kw_index(vt::one("xxx-large")), 8u);
  EXPECT_EQ(font_kw_index(vt::one("larger")), 0u);
  EXPECT_EQ(font_kw_px(8, false), 48);
  EXPECT_EQ(font_kw_px(0, true), 39);
  EXPECT_EQ(font_kw_px(3, true), 12);
  EXPECT_TRUE(unit_font_relative(vt::one("2EM")));
  EXPECT_TRUE(unit_font_relative(vt::one("1lh")));
  EXPECT_FALSE(unit_font_relative(vt::one("2rem")));
  const struct {
    const char* text;
    uint32_t parent;
    bool ok;
    uint32_t weight;
  } weights[] = {
      {"bolder", 300, true, 400},  {"bolder", 500, true, 700},  {"bolder", 600, true, 900},
      {"lighter", 500, true, 100}, {"lighter", 700, true, 400}, {"lighter", 900, true, 700},
      {"0", 400, false, 0},        {"1001", 400, false, 0},     {"50%", 400, false, 0},
      {"1", 400, true, 100},       {"149", 400, true, 100},     {"150", 400, true, 200},
      {"449", 400, true, 400},     {"450", 400, true, 500},     {"950", 400, true, 900},
      {"1000", 400, true, 900},    {"Bold", 400, true, 700},    {"normal", 700, true, 400}};
  for (const auto& w : weights) {
    uint32_t out = 1;
    EXPECT_EQ(value_font_weight(vt::one(w.text), w.parent, &out), w.ok) << w.text;
    EXPECT_EQ(out, w.ok ? w.weight : 1u) << w.text;
  }
  uint32_t st = 9;
  EXPECT_TRUE(value_font_style(vt::one("Italic"), &st));
  EXPECT_EQ(st, 1u);
  EXPECT_FALSE(value_font_style(vt::value("oblique 10deg"), &st));
  EXPECT_EQ(st, 1u);
}

std::string ops(const Style* s) {
  std::string out;
  for (uint32_t k = 0; k < s->transform_count; ++k) {
    char buf[160];
    const double* a = s->tx_side->args + 6 * k;
    const uint32_t* u = s->tx_side->arg_units + 6 * k;
    snprintf(buf, sizeof buf, "%s%u(%.4g%s,%.4g%s)", k ? " " : "", s->tx_side->kinds[k], a[0],
             u[0] == 1 ? "%" : "", a[1], u[1] == 1 ? "%" : "");
    out += buf;
  }
  return out;
}

TEST(TransformValues, Lists) {
  const struct {
    const char* text;
    bool ok;
    const char* ops;
  } cases[] = {
      {"none", true, ""},
      {"none rotate(45deg)", true, ""},
      {"rotate(45deg) none", false, ""},
      {"translate(10px)", true, "1(10,0)"},
      {"translate(50%, 10px)", true, "1(50%,10)"},
      {"translateY(2em)", true, "1(0,32)"},
      {"scale(150%)", true, "2(1.5,1.5)"},
      {"scale(2, 3)", true, "2(2,3)"},
      {"scale(2, red)", false, ""},
      {"scaleX(2) scaleZ(5)", true, "2(2,1) 2(1,1)"},
      {"rotateX(60deg)", true, "2(1,0.5)"},
      {"rotate3d(0, 0, -1, 30deg)", true, "3(-0.5236,0)"},
      {"rotate3d(1, 1, 0, 90deg)", true, "2(1,1.225e-16)"},
      {"matrix3d(2,0,0,0, 0,2,0,0, 0,0,1,0, 10,20,0,2)", true, "5(1,0)"},
      {"translateZ(50px) perspective(100px)", true, "1(0,0) 1(0,0)"},
      {"skewX(10deg, 20deg)", true, "4(0.1745,0)"},
      {"skew(10deg, 20)", false, ""},
      {"matrix(1, 0, 0, 1, 10px, 0)", false, ""},
      {"matrix(1, 2, 3, 4, 5, 6)", true, "5(1,2)"},
      {"translate()", false, ""},
      {"bogus(1px)", false, ""},
  };
  for (const auto& c : cases) {
    Style* s = fresh();
    bool ok = value_transform(vt::parse(c.text), s, 16, 16);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (!ok) continue;
    EXPECT_EQ(ops(s), c.ops) << c.text;
    EXPECT_EQ(s->has_transform, s->transform_count > 0 ? 1u : 0u) << c.text;
  }
  Style* s = fresh();
  ASSERT_TRUE(
      value_transform(vt::parse("matrix3d(2,0,0,0, 0,2,0,0, 0,0,1,0, 10,20,0,2)"), s, 16, 16));
  EXPECT_EQ(s->tx_side->args[4], 5);
  EXPECT_EQ(s->tx_side->args[5], 10);
  ASSERT_TRUE(value_transform(vt::parse("none"), s, 16, 16));
  EXPECT_EQ(s->tx_side.get(), nullptr);
  std::string nine;
  for (int i = 0; i < 9; ++i) nine += "rotate(1deg) ";
  EXPECT_TRUE(value_transform(vt::parse(nine + "bogus()"), s, 16, 16));
  EXPECT_EQ(s->transform_count, 8u);
  std::string eight;
  for (int i = 0; i < 8; ++i) eight += "rotate(1deg) ";
  EXPECT_FALSE(value_transform(vt::parse(eight + "red"), s, 16, 16));
}

TEST(TransformValues, Origin) {
  const struct {
    const char* text;
    double x, y;
    uint32_t ux, uy;
  } cases[] = {{"right bottom", 100, 100, 1, 1}, {"bottom right", 100, 100, 1, 1},
               {"100% 100%", 100, 100, 1, 1},    {"10px", 10, 50, 0, 1},
               {"left 10px", 0, 10, 1, 0},       {"center top", 50, 0, 1, 1},
               {"top center", 50, 50, 1, 1},     {"1em 2em 3em", 16, 32, 0, 0}};
  for (const auto& c : cases) {
    Style* s = fresh();
    value_transform_origin(vt::parse(c.text), s, 16, 16);
    EXPECT_EQ(s->transform_origin[0], c.x) << c.text;
    EXPECT_EQ(s->transform_origin[1], c.y) << c.text;
    EXPECT_EQ(s->transform_origin_units[0], c.ux) << c.text;
    EXPECT_EQ(s->transform_origin_units[1], c.uy) << c.text;
  }
}

TEST(TimingValues, TimingTransitionEase) {
  Style* s = fresh();
  uint32_t code = 9;
  ASSERT_TRUE(value_timing(vt::one("EASE-OUT"), s, &code));
  EXPECT_EQ(code, 3u);
  EXPECT_EQ(s->transition_bezier[2], 0.58);
  ASSERT_TRUE(value_timing(vt::one("cubic-bezier(2, 0, -1, 1)"), s, &code));
  EXPECT_EQ(code, 5u);
  EXPECT_EQ(s->transition_bezier[0], 2);
  EXPECT_EQ(s->transition_bezier[2], -1);
  for (const char* bad :
       {"cubic-bezier(0, 0, 1)", "cubic-bezier(0, 0, 1, 1px)", "steps(4)", "step-end"}) {
    EXPECT_FALSE(value_timing(vt::one(bad), s, &code)) << bad;
    EXPECT_EQ(code, 5u);
  }
  value_transition(vt::parse("opacity 0.3s ease-in 1s"), s);
  EXPECT_EQ(s->transition_property, 58u + 2);
  EXPECT_DOUBLE_EQ(s->transition_duration, 0.3);
  EXPECT_EQ(s->transition_delay, 1);
  EXPECT_EQ(s->transition_timing, 2u);
  value_transition(vt::parse("2s"), s);
  EXPECT_EQ(s->transition_property, 1u);
  EXPECT_EQ(s->transition_duration, 2);
  EXPECT_EQ(s->transition_timing, 1u);
  value_transition(vt::parse("opacity 1s, transform 2s"), s);
  EXPECT_EQ(s->transition_duration, 1);
  value_transition(vt::parse("none"), s);
  EXPECT_EQ(s->transition_property, 0u);
  value_transition(vt::parse("foo 1s"), s);
  EXPECT_EQ(s->transition_property, 1u);
  value_transition(vt::parse("1s 2s 3s"), s);
  EXPECT_EQ(s->transition_delay, 2);
  EXPECT_EQ(ease_eval(s, -1), 0);
  EXPECT_EQ(ease_eval(s, 2), 1);
  s->transition_bezier[0] = 0, s->transition_bezier[1] = 0, s->transition_bezier[2] = 1,
  s->transition_bezier[3] = 1;
  EXPECT_NEAR(ease_eval(s, 0.3), 0.3, 1e-7);
  value_timing(vt::one("ease"), s, &code);
  EXPECT_NEAR(ease_eval(s, 0.5), 0.8024, 1e-4);
}

TEST(GradientValues, Gradients) {
  Style* s = fresh();
  parse_gradient(vt::one("linear-gradient(red, blue)"), s, 16, 16);
  EXPECT_EQ(s->gradient_kind, 1u);
  EXPECT_DOUBLE_EQ(s->gradient_angle, kPi);
  ASSERT_EQ(s->gradient_count, 2u);
  EXPECT_EQ(s->gradient_colors[0], 0xFFFF0000u);
  EXPECT_EQ(s->gradient_pos[1], -1.0);
  parse_gradient(vt::one("linear-gradient(to top right, red, blue)"), s, 16, 16);
  EXPECT_DOUBLE_EQ(s->gradient_angle, kPi / 4);
  EXPECT_EQ(s->gradient_corner, 3u);
  parse_gradient(vt::one("linear-gradient(0.25turn, red 10%, blue 20px)"), s, 16, 16);
  EXPECT_DOUBLE_EQ(s->gradient_angle, kPi / 2);
  EXPECT_DOUBLE_EQ(s->gradient_pos[0], 0.1);
  EXPECT_EQ(s->gradient_pos_pct[0], 1u);
  EXPECT_EQ(s->gradient_pos[1], 20);
  EXPECT_EQ(s->gradient_pos_pct[1], 0u);
  parse_gradient(vt::one("linear-gradient(1rad, red, blue)"), s, 16, 16);
  EXPECT_DOUBLE_EQ(s->gradient_angle, kPi);
  parse_gradient(vt::one("linear-gradient(red 10% 30%, blue)"), s, 16, 16);
  ASSERT_EQ(s->gradient_count, 3u);
  EXPECT_DOUBLE_EQ(s->gradient_pos[1], 0.3);
  EXPECT_EQ(s->gradient_colors[1], 0xFFFF0000u);
  parse_gradient(vt::one("linear-gradient(red calc(10px + 50%), blue)"), s, 16, 16);
  EXPECT_EQ(s->gradient_pos_pct[0], 2u);
  EXPECT_EQ(s->gradient_pos[0], 10);
  EXPECT_EQ(s->gradient_pos_calc[0], 0.5);
  parse_gradient(vt::one("repeating-radial-gradient(circle 20px at left 10px top, red, blue)"), s,
                 16, 16);
  EXPECT_EQ(s->gradient_kind, 2u);
  EXPECT_EQ(s->gradient_repeating, 1u);
  EXPECT_EQ(s->gradient_shape, 1u | (4u << 1));
  EXPECT_EQ(s->gradient_geo[0], 20);
  EXPECT_EQ(s->gradient_geo[1], 20);
  EXPECT_EQ(s->gradient_geo[2], 0);
  EXPECT_EQ(s->gradient_geo[3], 10);
  EXPECT_EQ(s->gradient_geo[4], 0);
  parse_gradient(vt::one("radial-gradient(closest-side, red, blue)"), s, 16, 16);
  EXPECT_EQ(s->gradient_shape, 2u);
  parse_gradient(vt::one("radial-gradient(50% 20px, red, blue)"), s, 16, 16);
  EXPECT_EQ(s->gradient_shape, (4u << 1) | 16u);
  parse_gradient(vt::one("conic-gradient(from 90deg at 25% 75%, red, blue 50%)"), s, 16, 16);
  EXPECT_EQ(s->gradient_kind, 3u);
  EXPECT_DOUBLE_EQ(s->gradient_angle, kPi / 2);
  EXPECT_EQ(s->gradient_geo[2], 0.25);
  EXPECT_EQ(s->gradient_geo[4], 0.75);
  EXPECT_EQ(s->gradient_pos[0], -1.0);
  EXPECT_EQ(s->gradient_pos[1], 0.5);
  parse_gradient(vt::one("conic-gradient(red, blue 90deg)"), s, 16, 16);
  EXPECT_DOUBLE_EQ(s->gradient_pos[1], 0.25);
  parse_gradient(vt::one("linear-gradient(red)"), s, 16, 16);
  EXPECT_EQ(s->gradient_kind, 0u);
  std::string thirteen = "linear-gradient(red";
  for (int i = 0; i < 12; ++i) thirteen += ", blue";
  parse_gradient(vt::one(thirteen + ")"), s, 16, 16);
  EXPECT_EQ(s->gradient_count, 12u);
  s->gradient_kind = 1;
  parse_gradient(vt::one("-webkit-linear-gradient(red, blue)"), s, 16, 16);
  EXPECT_EQ(s->gradient_kind, 1u);
  EXPECT_EQ(s->gradient_repeating, 0u);
  EXPECT_EQ(corner_code(-1, 1), 5u);
  EXPECT_DOUBLE_EQ(side_angle(-1, -1), 7 * kPi / 4);
  EXPECT_DOUBLE_EQ(side_angle(0, 0), kPi);
}

TEST(BackgroundValues, SizePositionRepeatLayers) {
  Style* s = fresh();
  parse_bg_size(vt::parse("50%"), s, 16, 16);
  EXPECT_EQ(s->bg_size[0], 50);
  EXPECT_EQ(s->bg_size_units[0], 1u);
  EXPECT_EQ(s->bg_size_units[1], 2u);
  parse_bg_size(vt::parse("cover auto"), s, 16, 16);
  EXPECT_EQ(s->bg_size_keyword, 1u);
  EXPECT_EQ(s->bg_size[0], 50);
  const struct {
    const char* text;
    double x, y;
    uint32_t ux, uy;
  } positions[] = {
      {"top", 50, 0, 1, 1},     {"10px", 10, 50, 0, 1},   {"right 10px bottom 5px", 10, 5, 0, 0},
      {"center", 50, 50, 1, 1}, {"left top", 0, 0, 1, 1}, {"20% 30px", 20, 30, 1, 0}};
  for (const auto& p : positions) {
    Style* t = fresh();
    parse_bg_position(vt::parse(p.text), t, 16, 16);
    EXPECT_EQ(t->bg_pos[0], p.x) << p.text;
    EXPECT_EQ(t->bg_pos[1], p.y) << p.text;
    EXPECT_EQ(t->bg_pos_units[0], p.ux) << p.text;
    EXPECT_EQ(t->bg_pos_units[1], p.uy) << p.text;
    EXPECT_EQ(t->bg_geo_set, 1u);
  }
  parse_bg_repeat(vt::parse("repeat no-repeat"), s);
  EXPECT_EQ(s->bg_repeat, 0u);
  parse_bg_repeat(vt::parse("repeat-y"), s);
  EXPECT_EQ(s->bg_repeat, 3u);
  EXPECT_TRUE(is_repeat_word(vt::one("round")));
  EXPECT_EQ(clamp01(-1), 0);
  EXPECT_EQ(clamp01(2), 1);

  // Image first, then a gradient into the style itself.
  Style* a = fresh();
  cv::Cv* v = vt::parse("url(a.png), linear-gradient(red, blue)");
  a->bg_image = vals_nws_at(v, 0);
  EXPECT_EQ(parse_bg_more_layers(v, a, 16, 16), 0u);
  EXPECT_EQ(a->gradient_kind, 1u);
  EXPECT_EQ(a->bg_img_above, 0u);
  EXPECT_EQ(a->bg_next.get(), nullptr);
  // Gradient first, image second, a radial gradient third.
  Style* b = fresh();
  v = vt::parse("linear-gradient(red, blue), url(a.png), radial-gradient(red, blue)");
  parse_gradient(vals_nws_at(v, 0), b, 16, 16);
  EXPECT_EQ(parse_bg_more_layers(v, b, 16, 16), 0u);
  EXPECT_EQ(style_bg_img_above(b), 1u);
  ASSERT_NE(b->bg_image.get(), nullptr);
  ASSERT_NE(style_bg_next(b), nullptr);
  EXPECT_EQ(style_bg_next(b)->gradient_kind, 2u);
  EXPECT_EQ(style_bg_next(nullptr), nullptr);
}

TEST(EffectValues, Filters) {
  Style* s = fresh();
  parse_filter_list(vt::parse("none"), s, false, 16, 16);
  EXPECT_EQ(s->flt_side.get(), nullptr);
  parse_filter_list(vt::parse("blur(2px) brightness(150%)"), s, false, 16, 16);
  ASSERT_EQ(style_filter_n(s), 2u);
  EXPECT_EQ(style_filter_kind(s, 0), 1u);
  EXPECT_EQ(style_filter_v(s, 0), 2);
  EXPECT_EQ(style_filter_v(s, 1), 1.5);
  for (const char* bad : {"brightness(-1)", "blur(10%)", "blur(1px) a b",
                          "opacity(1) opacity(1) opacity(1) "
                          "opacity(1) opacity(1) opacity(1) opacity(1)",
                          "drop-shadow(2px)", "hue-rotate(5)", "frob(1)"}) {
    parse_filter_list(vt::parse(bad), s, false, 16, 16);
    EXPECT_EQ(style_filter_n(s), 2u) << bad;
  }
  parse_filter_list(vt::parse("grayscale(300%) blur(1em) invert()"), s, false, 16, 16);
  EXPECT_EQ(style_filter_v(s, 0), 1.0);
  EXPECT_EQ(style_filter_v(s, 1), 16);
  EXPECT_EQ(style_filter_v(s, 2), 1.0);
  s->colors[0] = 0xFF00FF00;
  parse_filter_list(vt::parse("drop-shadow(2px 3px red)"), s, false, 16, 16);
  EXPECT_EQ(style_filter_kind(s, 0), 10u);
  EXPECT_EQ(style_filter_x(s, 0), 2);
  EXPECT_EQ(style_filter_y(s, 0), 3);
  EXPECT_EQ(style_filter_v(s, 0), 0);
  EXPECT_EQ(style_filter_c(s, 0), 0xFFFF0000u);
  parse_filter_list(vt::parse("drop-shadow(1px 1px 4px)"), s, false, 16, 16);
  EXPECT_EQ(style_filter_c(s, 0), 0xFF00FF00u);
  parse_filter_list(vt::parse("drop-shadow(1px 1px)"), s, true, 16, 16);
  EXPECT_EQ(style_bfilter_n(s), 0u);
  parse_filter_list(vt::parse("blur(3px) sepia(0.5)"), s, true, 16, 16);
  EXPECT_EQ(style_bfilter_n(s), 2u);
  EXPECT_EQ(style_bfilter_kind(s, 1), 9u);
  EXPECT_EQ(style_filter_n(s), 1u);
  EXPECT_EQ(value_blend_mode(vt::one("color-burn")), 0u);
  EXPECT_EQ(value_blend_mode(vt::one("Plus-Lighter")), 8u);
  EXPECT_EQ(style_filter_n(nullptr), 0u);
}

TEST(EffectValues, ShadowsAndMasks) {
  Style* s = fresh();
  s->colors[0] = 0xFF112233;
  cv::Cv* v = vt::parse("1px 2px, 3px 4px 5px red, inset 0 0 4px blue, 1px, 6px 6px, 7px 7px");
  parse_shadow(v, s, true, 16, 16);
  EXPECT_EQ(s->has_box_shadow, 1u);
  EXPECT_EQ(s->box_shadow[1], 2);
  EXPECT_EQ(s->box_shadow_color, 0xFF112233u);
  parse_shadow_more(v, s, 16, 16);
  ASSERT_EQ(s->more_shadow_count, 3u);
  EXPECT_EQ(s->more_shadows[2], 5);
  EXPECT_EQ(s->more_shadow_colors[0], 0xFFFF0000u);
  EXPECT_EQ(s->more_shadow_inset[1], 1u);
  EXPECT_EQ(s->more_shadows[8], 6);
  parse_shadow(vt::parse("1px 1px 2px 3px black"), s, false, 16, 16);
  EXPECT_EQ(s->has_text_shadow, 1u);
  EXPECT_EQ(s->text_shadow[2], 2);
  parse_shadow(vt::parse("5px red"), s, false, 16, 16);
  EXPECT_EQ(s->text_shadow[0], 1);
  parse_shadow(vt::parse("none"), s, true, 16, 16);
  EXPECT_EQ(s->has_box_shadow, 0u);

  double dir[2], pos[8], alpha[8];
  ASSERT_EQ(mask_grad_read(vt::one("linear-gradient(to right, black 50px, transparent)"), dir, pos,
                           alpha, 200, 100),
            2u);
  EXPECT_EQ(dir[0], 1);
  EXPECT_EQ(dir[1], 0);
  EXPECT_EQ(pos[0], 0.25);
  EXPECT_EQ(pos[1], 1.0);
  EXPECT_EQ(alpha[0], 1.0);
  EXPECT_EQ(alpha[1], 0);
  EXPECT_EQ(mask_grad_read(vt::one("linear-gradient(black)"), dir, pos, alpha, 200, 100), 0u);
  EXPECT_EQ(mask_grad_read(vt::one("linear-gradient(black, 10px)"), dir, pos, alpha, 200, 100), 0u);
  ASSERT_EQ(mask_grad_read(vt::one("linear-gradient(black, black, black, transparent 100%)"), dir,
                           pos, alpha, 10, 10),
            4u);
  EXPECT_EQ(dir[1], 1);
  EXPECT_NEAR(pos[1], 1.0 / 3, 1e-12);
  EXPECT_NEAR(pos[2], 2.0 / 3, 1e-12);
  // An angle turns the direction clockwise from upwards; the plain number 0
  // is an angle too, any other plain number is a colour stop that fails.
  struct {
    const char* text;
    uint32_t count;
    double dx, dy;
  } angles[] = {{"linear-gradient(90deg, black, white)", 2, 1, 0},
                {"linear-gradient(0, black, white)", 2, 0, -1},
                {"linear-gradient(0.5turn, black, white)", 2, 0, 1},
                {"linear-gradient(1, black, white)", 0, 0, 0}};
  for (const auto& c : angles) {
    ASSERT_EQ(mask_grad_read(vt::one(c.text), dir, pos, alpha, 10, 10), c.count) << c.text;
    if (c.count == 0) continue;
    EXPECT_NEAR(dir[0], c.dx, 1e-12) << c.text;
    EXPECT_NEAR(dir[1], c.dy, 1e-12) << c.text;
  }
  EXPECT_EQ(mask_grad_read(nullptr, dir, pos, alpha, 10, 10), 0u);
}

}  // namespace
