#include "css/compute/compute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "css/style/style.h"
#include "css/compute/clip.h"
#include "css/values/effects.h"
#include "css/queries/container.h"
#include "css/syntax/parser.h"
#include "css/syntax/tokenizer.h"
#include "css/values/track.h"
#include "lib/gc/heap.h"
#include "lib/gc/vec.h"
#include "support/alloc_fail.h"
#include "support/css_text.h"
#include "css/style/containers.h"
#include "css/style/decl.h"
#include "css/values/font.h"
#include "css/values/values.h"

using namespace cascade;

namespace {

// ---------------------------------------------------------------------------
// Fixtures: declarations offered to a winner table, and styles computed
// from them. Tables and styles live in locals, where the collector sees them.
// ---------------------------------------------------------------------------

cv::Cv* parse(const std::string& text) { return css_text::parse(text, cv::parse_component_value_list).value; }

// Cascade levels: 0 user-agent normal, 2 author normal, 3 author important.
constexpr uint32_t kUa = 0;
constexpr uint32_t kAuthor = 2;

struct D {
  uint32_t id;
  const char* css;
  uint32_t level = kAuthor;
};

// Writes one declaration into the table as the winner of its property and
// the best of its level.
void put(WinnerTable* t, const D& d, uint32_t order) {
  Decl* decl = decl_new(d.id, parse(d.css), 0).value;
  ASSERT_NE(decl, nullptr);
  t->win_decl[d.id] = decl;
  t->win_level[d.id] = d.level << 8;
  t->win_order[d.id] = order;
  t->win_set[d.id] = 1;
  t->best_decl[d.id * 6 + d.level] = decl;
  t->best_level[d.id * 6 + d.level] = d.level << 8;
  t->best_order[d.id * 6 + d.level] = order;
  t->best_set[d.id * 6 + d.level] = 1;
}

// The style of an element with these winning declarations. Later entries
// of the same property win over earlier ones; every entry stays the best
// declaration of its level.
Style* style_of(const Style* parent, const std::vector<D>& decls) {
  WinnerTable t;
  winner_new(&t);
  uint32_t order = 1;
  for (const D& d : decls) put(&t, d, order++);
  Result<Style> r = compute_style(&t, parent);
  EXPECT_EQ(r.status, 0u);
  return r.value;
}

// The document element's style: computed with the root flag set over the
// root context style.
Style* root_of(const std::vector<D>& decls) {
  Style* ctx = style_root().value;
  computing_root = 1;
  Style* s = style_of(ctx, decls);
  computing_root = 0;
  return s;
}

Style* plain() { return root_of({}); }

// ---------------------------------------------------------------------------
// Inheritance and initial values
// ---------------------------------------------------------------------------

TEST(ComputeStyle, InitialValuesWithoutDeclarations) {
  Style* s = plain();
  EXPECT_EQ(s->display, 0u);
  EXPECT_EQ(s->font_size, 16);
  EXPECT_EQ(s->font_size_keyword, 4u);
  EXPECT_EQ(s->units[12], kUnitAuto);
  EXPECT_EQ(s->units[15], kUnitNone);
  EXPECT_EQ(s->units[22], kUnitNormal);
  EXPECT_EQ(s->units[23], kUnitAuto);
  EXPECT_EQ(s->colors[0], 0xFF000000u);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(s->colors[i], 0xFF000000u);
  EXPECT_EQ(s->colors[5], 0u);
  EXPECT_EQ(s->weight, 400u);
  EXPECT_EQ(s->generic, 9u);
  EXPECT_EQ(s->list_style, 1u);
  EXPECT_EQ(s->z_index_auto, 1u);
  EXPECT_EQ(s->justify_content, 13u);
  EXPECT_EQ(s->align_items, 7u);
  EXPECT_EQ(s->opacity, 1);
  EXPECT_EQ(s->anim_decls.get(), nullptr);
  EXPECT_EQ(s->grid_place.get(), nullptr);
  EXPECT_EQ(s->content.get(), nullptr);
  EXPECT_EQ(s->root_parent, 0u);
}

TEST(ComputeStyle, InheritedFieldsComeFromTheParentOthersDoNot) {
  Style* parent = root_of({{1, "#102030"},
                           {2, "20px"},
                           {25, "1.5"},
                           {40, "center"},
                           {42, "pre"},
                           {63, "hidden"},
                           {116, "uppercase"},
                           {117, "2px"},
                           {128, "balance"},
                           {131, "pointer"},
                           {132, "none"},
                           {67, "monospace"},
                           {68, "bold"},
                           {69, "italic"},
                           {70, "underline"},
                           {71, "square"},
                           {93, "collapse"},
                           {96, "bottom"},
                           {97, "hide"},
                           {94, "4px"},
                           {95, "5px"},
                           {0, "block"},
                           {3, "7px"},
                           {53, "red"},
                           {11, "3px"},
                           {27, "solid"},
                           {58, "0.5"},
                           {35, "relative"},
                           {38, "border-box"},
                           {41, "middle"}});
  Style* child = style_of(parent, {});
  EXPECT_EQ(child->colors[0], 0xFF102030u);
  EXPECT_EQ(child->font_size, 20);
  EXPECT_EQ(child->lengths[22], 1.5);
  EXPECT_EQ(child->units[22], kUnitNumber);
  EXPECT_EQ(child->text_align, 2u);
  EXPECT_EQ(child->white_space, 1u);
  EXPECT_EQ(child->visibility, 1u);
  EXPECT_EQ(child->text_transform, 1u);
  EXPECT_EQ(child->letter_spacing, 2);
  EXPECT_EQ(child->text_wrap, 1u);
  EXPECT_EQ(child->cursor, parent->cursor);
  EXPECT_NE(parent->cursor, 0u);
  EXPECT_EQ(child->pointer_events, 1u);
  EXPECT_EQ(child->families[0], 3u);
  EXPECT_EQ(child->weight, 700u);
  EXPECT_EQ(child->font_style, 1u);
  EXPECT_EQ(child->decoration, 1u);
  EXPECT_EQ(child->list_style, 3u);
  EXPECT_EQ(child->border_collapse, 1u);
  EXPECT_EQ(child->caption_side, 1u);
  EXPECT_EQ(child->empty_cells, 1u);
  EXPECT_EQ(child->lengths[26], 4);
  EXPECT_EQ(child->lengths[27], 5);
  // Not inherited.
  EXPECT_EQ(child->display, 0u);
  EXPECT_EQ(child->lengths[0], 0);
  EXPECT_EQ(child->colors[5], 0u);
  EXPECT_EQ(child->lengths[8], 0);
  EXPECT_EQ(child->border_styles[0], 0u);
  EXPECT_EQ(child->opacity, 1);
  EXPECT_EQ(child->position, 0u);
  EXPECT_EQ(child->box_sizing, 0u);
  EXPECT_EQ(child->vertical_align, 0u);
}

TEST(ComputeStyle, InheritAndInitialKeywords) {
  Style* parent = root_of({{0, "flex"}, {35, "absolute"}, {53, "red"}, {3, "12px"}, {1, "blue"}, {47, "5"}});
  Style* s = style_of(parent, {{0, "inherit"}, {35, "INHERIT"}, {53, "inherit"}, {3, "inherit"}, {47, "inherit"}});
  EXPECT_EQ(s->display, 5u);
  EXPECT_EQ(s->position, 2u);
  EXPECT_EQ(s->colors[5], 0xFFFF0000u);
  EXPECT_EQ(s->lengths[0], 12);
  EXPECT_EQ(s->z_index, 5);
  EXPECT_EQ(s->z_index_auto, 0u);
  Style* t = style_of(parent, {{1, "initial"}, {35, "initial"}, {47, "initial"}, {2, "initial"}});
  EXPECT_EQ(t->colors[0], 0xFF000000u);
  EXPECT_EQ(t->position, 0u);
  EXPECT_EQ(t->z_index_auto, 1u);
  EXPECT_EQ(t->font_size, 16);
  // A rejected value behaves as no declaration: the parent's value for an
  // inherited property, the initial value otherwise.
  Style* u = style_of(parent, {{1, "notacolour"}, {35, "sideways"}, {3, "wide"}});
  EXPECT_EQ(u->colors[0], 0xFF0000FFu);
  EXPECT_EQ(u->position, 0u);
  EXPECT_EQ(u->lengths[0], 0);
}

TEST(ComputeStyle, NullParentReadsAsInitialValues) {
  WinnerTable t;
  winner_new(&t);
  put(&t, {2, "2em"}, 1);
  Result<Style> r = compute_style(&t, nullptr);
  ASSERT_EQ(r.status, 0u);
  EXPECT_EQ(r.value->font_size, 32);
}

TEST(ComputeStyle, InterfaceHelpers) {
  const struct {
    const char* css;
    bool ok;
    double px;
  } keywords[] = {{"xx-small", true, 9}, {"X-Small", true, 10}, {"small", true, 13},  {"medium", true, 16},
                  {"large", true, 18},   {"x-large", true, 24}, {"xx-large", true, 32}, {"xxx-large", false, 0},
                  {"smaller", false, 0}, {"'medium'", false, 0}, {"mediums", false, 0}};
  for (const auto& k : keywords) {
    double px = -1;
    EXPECT_EQ(font_size_keyword(non_ws_at(parse(k.css), 0), &px), k.ok) << k.css;
    EXPECT_EQ(px, k.ok ? k.px : -1) << k.css;
  }
  EXPECT_FALSE(is_ident_word_any_unit_em(nullptr));
  EXPECT_TRUE(is_ident_word_any_unit_em(non_ws_at(parse("2em"), 0)));
  EXPECT_TRUE(is_ident_word_any_unit_em(non_ws_at(parse("calc(1px + 2px)"), 0)));
  EXPECT_FALSE(is_ident_word_any_unit_em(non_ws_at(parse("2"), 0)));
  EXPECT_FALSE(is_ident_word_any_unit_em(non_ws_at(parse("foo(2em)"), 0)));
  Decl* d = decl_new(kPropMarginTop, parse("  auto  10px"), 0).value;
  EXPECT_TRUE(is_ident_word(first_value(d), "auto", 4));
  EXPECT_EQ(first_value(nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// Font size
// ---------------------------------------------------------------------------

TEST(ComputeStyle, FontSizeForms) {
  Style* parent = root_of({{2, "20px"}});
  const struct {
    const char* css;
    double px;
    uint32_t fixed;
    uint32_t keyword;
  } cases[] = {
      {"xx-small", 9, 0, 1},  {"x-small", 10, 0, 2}, {"SMALL", 13, 0, 3},    {"medium", 16, 0, 4},
      {"large", 18, 0, 5},    {"x-large", 24, 0, 6}, {"xx-large", 32, 0, 7}, {"xxx-large", 48, 0, 8},
      {"initial", 16, 0, 4},  {"inherit", 20, 1, 0}, {"unset", 20, 1, 0},    {"revert", 20, 1, 0},
      {"smaller", 20 / 1.2, 1, 0}, {"larger", 24, 1, 0}, {"150%", 30, 1, 0}, {"12px", 12, 1, 0},
      {"9pt", 12, 1, 0},      {"2em", 40, 1, 0},     {"1ex", 10, 1, 0},      {"2rem", 40, 1, 0},
      {"calc(10px + 50%)", 20, 1, 0}, {"calc(50%)", 10, 1, 0}, {"-5px", 0, 1, 0}, {"bogus", 20, 1, 0},
      {"5", 20, 1, 0},        {"0", 0, 1, 0},
  };
  for (const auto& c : cases) {
    Style* s = style_of(parent, {{2, c.css}});
    EXPECT_NEAR(s->font_size, c.px, 1e-9) << c.css;
    EXPECT_EQ(s->font_size_fixed, c.fixed) << c.css;
    EXPECT_EQ(s->font_size_keyword, c.keyword) << c.css;
  }
  // Font-relative units and a zero length part keep the parent's flag.
  Style* kw_parent = root_of({{2, "medium"}});
  EXPECT_EQ(style_of(kw_parent, {{2, "2em"}})->font_size_fixed, 0u);
  EXPECT_EQ(style_of(kw_parent, {{2, "calc(0px + 150%)"}})->font_size_fixed, 0u);
  EXPECT_EQ(style_of(kw_parent, {{2, "calc(1px + 150%)"}})->font_size_fixed, 1u);
  EXPECT_EQ(style_of(kw_parent, {{2, "2rem"}})->font_size_fixed, 1u);
}

TEST(ComputeStyle, NegativePercentageFontSizeIsZero) {
  Style* s = style_of(plain(), {{2, "-50%"}});
  EXPECT_EQ(s->font_size, 0);
}

TEST(ComputeStyle, RemResolvesAgainstTheDocumentElement) {
  double saved = root_font_size;
  Style* root = root_of({{2, "2rem"}});
  EXPECT_EQ(root->font_size, 32);  // against 16 px, not the previous root
  EXPECT_EQ(root_font_size, 32);
  Style* child = style_of(root, {{2, "2rem"}, {3, "1rem"}});
  EXPECT_EQ(child->font_size, 64);
  EXPECT_EQ(child->lengths[0], 32);
  // A second document element starts from 16 px again.
  Style* other = root_of({{2, "3rem"}, {3, "1rem"}});
  EXPECT_EQ(other->font_size, 48);
  EXPECT_EQ(other->lengths[0], 48);
  root_fs_set(saved);
}

TEST(ComputeStyle, MonospaceFontSizeAdjustment) {
  Style* root = plain();
  Style* mono = style_of(root, {{2, "medium"}, {67, "monospace"}});
  EXPECT_EQ(mono->font_size, 13);
  // Back to a proportional family: the inherited keyword from the plain column.
  EXPECT_EQ(style_of(mono, {{67, "serif"}})->font_size, 16);
  // Monospace without a declared size rescales the inherited keyword size.
  EXPECT_EQ(style_of(root, {{67, "monospace"}})->font_size, 13);
  // A size from 2em on monospace text: 32 x 13 / 16.
  Style* em_mono = style_of(root, {{67, "monospace"}, {2, "2em"}});
  EXPECT_EQ(em_mono->font_size, 26);
  EXPECT_EQ(style_of(em_mono, {{67, "serif"}})->font_size, 32);
  // Absolute lengths are never rescaled, nor below them.
  Style* px_mono = style_of(root, {{67, "monospace"}, {2, "20px"}});
  EXPECT_EQ(px_mono->font_size, 20);
  EXPECT_EQ(style_of(px_mono, {{67, "serif"}})->font_size, 20);
  Style* em_child = style_of(px_mono, {{2, "2em"}});
  EXPECT_EQ(em_child->font_size, 40);
  EXPECT_EQ(em_child->font_size_fixed, 1u);
  // xxx-large has a monospace size of its own.
  EXPECT_EQ(style_of(root, {{67, "monospace"}, {2, "xxx-large"}})->font_size, 39);
  // font-family initial ends monospace; "monospace, serif" is no monospace list.
  EXPECT_EQ(style_of(mono, {{67, "initial"}})->font_size, 16);
  EXPECT_EQ(style_of(root, {{67, "monospace, serif"}})->font_size, 16);
  // A keyword on monospace text under monospace text takes the monospace column.
  EXPECT_EQ(style_of(mono, {{2, "large"}})->font_size, 16);
}

// ---------------------------------------------------------------------------
// Display
// ---------------------------------------------------------------------------

TEST(ComputeStyle, DisplayValues) {
  Style* root = plain();
  // Every case also declares -webkit-line-clamp: 3; only a legacy vertical
  // box (variant 1) answers it.
  const struct {
    std::vector<D> decls;
    uint32_t display;
    uint32_t variant;
  } cases[] = {
      {{{0, "block"}}, 1, 0},
      {{{0, "inline-grid"}}, 18, 0},
      {{{0, "table-row-group"}}, 12, 0},
      {{{0, "-webkit-box"}}, 5, 0},
      {{{0, "-webkit-inline-box"}}, 6, 0},
      {{{0, "-webkit-box"}, {126, "horizontal"}}, 5, 0},
      {{{0, "-webkit-box"}, {126, "vertical"}}, 1, 1},
      {{{0, "-webkit-inline-box"}, {126, "block-axis"}}, 2, 1},
      {{{0, "flow-root"}}, 1, 2},
      {{{0, "initial"}}, 0, 0},
      {{{0, "blok"}}, 0, 0},
      {{{0, "unset"}}, 0, 0},
      // The user-agent stylesheet's display stands in for one left unresolved.
      {{{0, "list-item", kUa}, {0, "unset"}}, 4, 0},
      {{{0, "list-item", kUa}, {0, "revert"}}, 4, 0},
      {{{0, "table", kUa}, {0, "nonsense"}}, 8, 0},
      {{{0, "bogus", kUa}, {0, "unset"}}, 0, 0},
  };
  for (const auto& c : cases) {
    std::vector<D> decls = c.decls;
    decls.insert(decls.begin(), D{125, "3"});
    Style* s = style_of(root, decls);
    const char* what = c.decls.back().css;
    EXPECT_EQ(s->display, c.display) << what;
    EXPECT_EQ(s->display_variant, c.variant) << what;
    EXPECT_EQ(s->line_clamp, 3u) << what;
    EXPECT_EQ(style_line_clamp(s), c.variant == 1 ? 3u : 0u) << what;
  }
}

TEST(ComputeStyle, DisplayIsNotBlockifiedHere) {
  // Floats, positioned boxes and the root keep their declared display; box
  // construction decides how they are built.
  Style* root = root_of({{0, "inline"}});
  EXPECT_EQ(root->display, 0u);
  EXPECT_EQ(style_of(root, {{36, "left"}})->display, 0u);
  EXPECT_EQ(style_of(root, {{35, "absolute"}, {0, "inline-block"}})->display, 2u);
  Style* flex = style_of(root, {{0, "flex"}});
  EXPECT_EQ(style_of(flex, {})->display, 0u);
}

TEST(ComputeStyle, DisplayDefaultOfSkipsTheWinnerItself) {
  WinnerTable t;
  winner_new(&t);
  EXPECT_EQ(display_default_of(&t), 0u);
  put(&t, {0, "block", kUa}, 1);
  // The only declaration is the winner: no fallback.
  EXPECT_EQ(display_default_of(&t), 0u);
  put(&t, {0, "unset", 3}, 2);
  EXPECT_EQ(display_default_of(&t), 1u);
  put(&t, {0, "grid", kAuthor}, 3);
  t.win_decl[kPropDisplay] = t.best_decl[3];
  EXPECT_EQ(display_default_of(&t), 7u);
}

// ---------------------------------------------------------------------------
// Colours, currentColor, fill and stroke
// ---------------------------------------------------------------------------

TEST(ComputeStyle, CurrentColorFollowsTheElementsColour) {
  Style* root = root_of({{1, "#00ff00"}});
  Style* s = style_of(root, {{1, "#0000ff"},
                             {31, "currentcolor"},
                             {32, "red"},
                             {33, "inherit"},
                             {53, "currentColor"},
                             {108, "currentcolor"},
                             {138, "currentcolor"},
                             {120, "solid"},
                             {121, "currentcolor"}});
  EXPECT_EQ(s->colors[1], 0xFF0000FFu);
  EXPECT_EQ(s->colors[2], 0xFFFF0000u);
  EXPECT_EQ(s->colors[3], root->colors[3]);
  EXPECT_EQ(s->colors[4], 0xFF0000FFu);  // no declaration: the element's colour
  EXPECT_EQ(s->colors[5], 0xFF0000FFu);
  EXPECT_EQ(s->colors[6], 0xFF0000FFu);
  EXPECT_EQ(s->fill_kind, 1u);
  EXPECT_EQ(s->stroke_color, 0xFF0000FFu);
  EXPECT_EQ(s->stroke_kind, 1u);
  EXPECT_EQ(s->outline_color, 0xFF0000FFu);
  // "currentcolor" as the colour itself is no colour: the inherited one stays.
  EXPECT_EQ(style_of(root, {{1, "currentcolor"}})->colors[0], 0xFF00FF00u);
}

TEST(ComputeStyle, FillAndStroke) {
  Style* root = plain();
  Style* svg = style_of(root, {{108, "red"}, {138, "blue"}, {139, "2.5"}, {140, "150%"}});
  EXPECT_EQ(svg->fill_kind, 1u);
  EXPECT_EQ(svg->fill_own, 1u);
  EXPECT_EQ(svg->colors[6], 0xFFFF0000u);
  EXPECT_EQ(svg->stroke_kind, 1u);
  EXPECT_EQ(svg->stroke_own, 1u);
  EXPECT_EQ(svg->stroke_width, 2.5);
  EXPECT_EQ(svg->stroke_width_set, 2u);
  EXPECT_EQ(svg->stroke_opacity, 1);
  EXPECT_EQ(svg->stroke_opacity_set, 2u);
  Style* kid = style_of(svg, {});
  EXPECT_EQ(kid->fill_kind, 1u);
  EXPECT_EQ(kid->fill_own, 0u);
  EXPECT_EQ(kid->stroke_own, 0u);
  EXPECT_EQ(kid->stroke_width_set, 1u);
  EXPECT_EQ(kid->stroke_opacity_set, 1u);
  EXPECT_EQ(kid->stroke_width, 2.5);
  Style* none = style_of(svg, {{108, "none"}, {138, "initial"}, {139, "-1"}, {140, "0.25"}});
  EXPECT_EQ(none->fill_kind, 2u);
  EXPECT_EQ(none->stroke_kind, 2u);
  EXPECT_EQ(none->stroke_width, 2.5);
  EXPECT_EQ(none->stroke_width_set, 1u);
  EXPECT_EQ(none->stroke_opacity, 0.25);
  Style* init = style_of(svg, {{108, "initial"}, {139, "1em"}, {140, "-3"}});
  EXPECT_EQ(init->fill_kind, 1u);
  EXPECT_EQ(init->colors[6], 0xFF000000u);
  EXPECT_EQ(init->stroke_width, 16);
  EXPECT_EQ(init->stroke_opacity, 0);
  EXPECT_EQ(style_of(svg, {{108, "inherit"}})->colors[6], 0xFFFF0000u);
  EXPECT_EQ(style_of(svg, {{139, "10%"}})->stroke_width_set, 1u);
}

// ---------------------------------------------------------------------------
// Keyword properties
// ---------------------------------------------------------------------------

TEST(ComputeStyle, KeywordProperties) {
  Style* root = plain();
  Style* s = style_of(root, {{35, "sticky"},
                             {36, "right"},
                             {37, "both"},
                             {38, "border-box"},
                             {40, "justify"},
                             {41, "text-bottom"},
                             {42, "pre-line"},
                             {43, "column-reverse"},
                             {44, "wrap-reverse"},
                             {45, "2"},
                             {46, "0"},
                             {48, "-3.9"},
                             {49, "space-between"},
                             {50, "baseline"},
                             {51, "auto"},
                             {52, "center"}});
  EXPECT_EQ(s->position, 4u);
  EXPECT_EQ(s->float_, 2u);
  EXPECT_EQ(s->clear, 3u);
  EXPECT_EQ(s->box_sizing, 1u);
  EXPECT_EQ(s->text_align, 3u);
  EXPECT_EQ(s->vertical_align, 5u);
  EXPECT_EQ(s->white_space, 4u);
  EXPECT_EQ(s->flex_direction, 3u);
  EXPECT_EQ(s->flex_wrap, 2u);
  EXPECT_EQ(s->flex_grow, 2);
  EXPECT_EQ(s->flex_shrink, 0);
  EXPECT_EQ(s->order, -3);
  EXPECT_EQ(s->justify_content, 4u);
  EXPECT_EQ(s->align_items, 8u);
  EXPECT_EQ(s->align_self, 0u);
  EXPECT_EQ(s->align_content, 3u);
  Style* t = style_of(root, {{45, "-1"}, {46, "-2"}, {47, "2.7"}, {51, "flex-end"}, {49, "stretch"}});
  EXPECT_EQ(t->flex_grow, 0);
  EXPECT_EQ(t->flex_shrink, 1);
  EXPECT_EQ(t->z_index, 2);
  EXPECT_EQ(t->z_index_auto, 0u);
  EXPECT_EQ(t->align_self, 2u);
  EXPECT_EQ(t->justify_content, 13u);
  EXPECT_EQ(style_of(root, {{47, "-3e10"}})->z_index, -1e9);
  EXPECT_EQ(style_of(root, {{48, "5e12"}})->order, 1e9);
  EXPECT_EQ(style_of(root, {{47, "auto"}})->z_index_auto, 1u);
  EXPECT_EQ(style_of(root, {{47, "1px"}})->z_index_auto, 1u);
}

TEST(ComputeStyle, OverflowAndContainment) {
  Style* root = plain();
  const struct {
    std::vector<D> decls;
    uint32_t x, y, summary, contain;
  } cases[] = {
      {{{39, "hidden"}}, 1, 3, 3, 0},
      {{{39, "clip"}, {133, "scroll"}}, 1, 2, 2, 0},
      {{{39, "clip"}, {133, "clip"}}, 4, 4, 1, 0},
      {{{0, "block"}, {136, "paint"}}, 4, 4, 1, 8},
      {{{0, "inline"}, {136, "paint"}}, 0, 0, 0, 8},
      {{{0, "block"}, {136, "paint"}, {39, "auto"}}, 3, 3, 3, 8},
      {{{0, "table-row"}, {136, "strict"}}, 0, 0, 0, 0},
      {{{0, "table-column-group"}, {141, "isolate"}}, 0, 0, 0, 0},
      {{{0, "table-cell"}, {136, "layout"}}, 0, 0, 0, 4},
  };
  for (const auto& c : cases) {
    Style* s = style_of(root, c.decls);
    EXPECT_EQ(s->overflow_x, c.x) << c.decls.back().css;
    EXPECT_EQ(s->overflow_y, c.y) << c.decls.back().css;
    EXPECT_EQ(s->overflow, c.summary) << c.decls.back().css;
    EXPECT_EQ(s->contain, c.contain) << c.decls.back().css;
  }
}

TEST(ComputeStyle, AspectRatioAndMarginTrim) {
  Style* root = plain();
  const struct {
    const char* css;
    double ratio;
    uint32_t is_auto;
  } ratios[] = {{"16 / 9", 16.0 / 9, 0}, {"16 9", 16.0 / 9, 0}, {"auto 2", 2, 1}, {"0 / 5", 0, 0},
                {"1 / 2 / 3", 0, 0},     {"/ 2", 0, 0},        {"2 px", 0, 0},   {"auto", 0, 1},
                {"3", 3, 0},             {"-2", 0, 0},          {"2 / 0", 0, 0}};
  for (const auto& r : ratios) {
    Style* s = style_of(root, {{65, r.css}});
    EXPECT_NEAR(s->aspect_ratio, r.ratio, 1e-12) << r.css;
    EXPECT_EQ(s->aspect_ratio_auto, r.is_auto) << r.css;
  }
  const struct {
    const char* css;
    uint32_t bits;
  } trims[] = {{"block inline-end", 11}, {"inline", 12}, {"block-start none inline-start", 4},
               {"block bogus", 0},      {"none", 0},   {"block-end", 2}};
  for (const auto& t : trims) EXPECT_EQ(style_of(root, {{66, t.css}})->margin_trim, t.bits) << t.css;
  Style* parent = style_of(root, {{66, "block"}, {65, "4 / 2"}});
  Style* kid = style_of(parent, {{66, "inherit"}, {65, "inherit"}});
  EXPECT_EQ(kid->margin_trim, 3u);
  EXPECT_EQ(kid->aspect_ratio, 2);
}

// ---------------------------------------------------------------------------
// Box lengths
// ---------------------------------------------------------------------------

TEST(ComputeStyle, BoxLengths) {
  Style* root = plain();
  Style* parent = style_of(root, {{16, "50%"}});
  const struct {
    uint32_t id;
    const char* css;
    double length;
    double pct;
    uint32_t unit;
  } cases[] = {
      {6, "-10px", -10, 0, kUnitPx},
      {10, "-10px", 0, 0, kUnitPx},
      {15, "-10px", 0, 0, kUnitAuto},
      {15, "calc(100% - 20px)", -20, 100, kUnitCalc},
      {21, "-5%", -5, 0, kUnitPercent},
      {7, "1.5em", 24, 0, kUnitPx},
      {7, "10%", 10, 0, kUnitPercent},
      {3, "auto", 0, 0, kUnitAuto},
      {7, "auto", 0, 0, kUnitPx},
      {18, "none", 0, 0, kUnitNone},
      {17, "none", 0, 0, kUnitAuto},
      {17, "auto", 0, 0, kUnitAuto},
      {15, "min-content", 0, 0, 7},
      {15, "max-content", 0, 0, 8},
      {18, "fit-content", 0, 0, 9},
      {15, "-webkit-fill-available", 0, 0, 10},
      {3, "min-content", 0, 0, kUnitPx},
      {26, "content", 0, 0, kUnitAuto},
      {26, "stretch", 0, 0, 10},
      {16, "inherit", 50, 0, kUnitPercent},
      {15, "initial", 0, 0, kUnitAuto},
      {18, "initial", 0, 0, kUnitNone},
      {21, "0", 0, 0, kUnitPx},
      {21, "5", 0, 0, kUnitAuto},
  };
  for (const auto& c : cases) {
    Style* s = style_of(parent, {{c.id, c.css}});
    const uint32_t slot = c.id - 3;
    EXPECT_EQ(s->lengths[slot], c.length) << c.id << " " << c.css;
    EXPECT_EQ(s->pcts[slot], c.pct) << c.id << " " << c.css;
    EXPECT_EQ(s->units[slot], c.unit) << c.id << " " << c.css;
  }
}

TEST(ComputeStyle, LineHeightForms) {
  Style* root = plain();
  Style* parent = style_of(root, {{25, "3"}});
  const struct {
    const char* css;
    double length;
    uint32_t unit;
  } cases[] = {{"150%", 30, kUnitPx},         {"1.5", 1.5, kUnitNumber}, {"2em", 40, kUnitPx},
               {"calc(1 + 0.5)", 1.5, kUnitNumber}, {"-2", 3, kUnitNumber},  {"normal", 0, kUnitNormal},
               {"calc(-1)", 3, kUnitNumber},   {"calc(1em + 2px)", 22, kUnitPx}, {"-1px", 3, kUnitNumber},
               {"inherit", 3, kUnitNumber},    {"initial", 0, kUnitNormal}, {"10vw", 3, kUnitNumber}};
  for (const auto& c : cases) {
    Style* s = style_of(parent, {{2, "20px"}, {25, c.css}});
    EXPECT_EQ(s->lengths[22], c.length) << c.css;
    EXPECT_EQ(s->units[22], c.unit) << c.css;
  }
}

TEST(ComputeStyle, BorderWidthsAndStyles) {
  Style* root = plain();
  const struct {
    std::vector<D> decls;
    double top;
    uint32_t style;
  } cases[] = {
      {{{2, "10px"}, {11, "2em"}, {27, "solid"}}, 20, 4},
      {{{2, "10px"}, {11, "calc(2em)"}, {27, "solid"}}, 32, 4},
      {{{11, "thick"}, {27, "dashed"}}, 5, 3},
      {{{11, "thin"}, {27, "double"}}, 1, 5},
      {{{27, "solid"}}, 0, 4},
      {{{11, "5px"}, {27, "none"}}, 0, 0},
      {{{11, "5px"}}, 0, 0},
      {{{11, "5px"}, {27, "hidden"}}, 5, 1},
      {{{11, "5px"}, {27, "wavy"}}, 0, 0},
      {{{11, "-3px"}, {27, "solid"}}, 0, 4},
      {{{11, "2rem"}, {27, "solid"}}, 32, 4},
  };
  for (const auto& c : cases) {
    Style* s = style_of(root, c.decls);
    EXPECT_EQ(s->lengths[8], c.top) << c.decls[0].css;
    EXPECT_EQ(s->units[8], kUnitPx) << c.decls[0].css;
    EXPECT_EQ(s->border_styles[0], c.style) << c.decls[0].css;
  }
  Style* parent = style_of(root, {{28, "groove"}, {12, "4px"}});
  Style* kid = style_of(parent, {{28, "inherit"}, {12, "inherit"}});
  EXPECT_EQ(kid->border_styles[1], 6u);
  EXPECT_EQ(kid->lengths[9], 4);
  // Without a declared colour every side takes the element's colour.
  Style* coloured = style_of(root, {{1, "#010203"}, {34, "initial"}});
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(coloured->colors[i], 0xFF010203u);
}

// ---------------------------------------------------------------------------
// Paint stage
// ---------------------------------------------------------------------------

TEST(ComputePaint, OpacityVisibilityClampAndFit) {
  Style* root = plain();
  const struct {
    const char* css;
    double opacity;
  } opacities[] = {{"1.5", 1}, {"-1", 0}, {"50%", 0.5}, {"0.25", 0.25}, {"half", 1}};
  for (const auto& o : opacities) EXPECT_EQ(style_of(root, {{58, o.css}})->opacity, o.opacity) << o.css;
  Style* half = style_of(root, {{58, "0.5"}, {63, "collapse"}});
  EXPECT_EQ(style_of(half, {{58, "inherit"}})->opacity, 0.5);
  EXPECT_EQ(style_of(half, {})->opacity, 1);
  EXPECT_EQ(style_of(half, {})->visibility, 2u);
  EXPECT_EQ(style_of(half, {{63, "inherit"}})->visibility, 2u);
  EXPECT_EQ(style_of(half, {{63, "visible"}})->visibility, 0u);
  const struct {
    const char* css;
    uint32_t lines;
  } clamps[] = {{"3", 3}, {"0.5", 0}, {"none", 0}, {"3.9", 3}, {"100000", 0}, {"99999", 99999}};
  for (const auto& c : clamps) EXPECT_EQ(style_of(root, {{125, c.css}})->line_clamp, c.lines) << c.css;
  const struct {
    const char* css;
    uint32_t fit;
  } fits[] = {{"contain", 1}, {"cover", 2}, {"none", 3}, {"scale-down", 4}, {"fill", 0}, {"bogus", 0}};
  for (const auto& f : fits) EXPECT_EQ(style_of(root, {{127, f.css}})->object_fit, f.fit) << f.css;
  EXPECT_EQ(style_of(root, {{64, "text"}})->background_clip, 3u);
  EXPECT_EQ(style_of(root, {{64, "padding-box"}})->background_clip, 1u);
}

TEST(ComputePaint, CornerRadii) {
  Style* root = plain();
  Style* s = style_of(root, {{54, "10px 20px"}, {55, "5%"}, {56, "1em"}, {57, "-4px"}});
  EXPECT_EQ(s->radii[0], 10);
  EXPECT_EQ(s->radii[1], 20);
  EXPECT_EQ(s->radii[2], 5);
  EXPECT_EQ(s->radius_units[2], kUnitPercent);
  EXPECT_EQ(s->radii[3], 5);
  EXPECT_EQ(s->radii[4], 16);
  EXPECT_EQ(s->radii[5], 16);
  EXPECT_EQ(s->radii[6], 0);
}

TEST(ComputePaint, NativeRoundingGivesWayToAuthorBoxStyling) {
  Style* root = plain();
  std::vector<D> button = {{54, "4px", kUa}, {55, "4px", kUa}, {56, "4px", kUa}, {57, "4px", kUa}};
  EXPECT_EQ(style_of(root, button)->radii[0], 4);
  std::vector<D> painted = button;
  painted.push_back({53, "red"});
  Style* s = style_of(root, painted);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(s->radii[i], 0) << i;
  std::vector<D> bordered = button;
  bordered.push_back({29, "solid"});
  bordered.push_back({55, "9px"});  // an author radius of its own on another corner
  Style* b = style_of(root, bordered);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(b->radii[i], 0) << i;
  // A user-agent background keeps the rounding.
  std::vector<D> ua_bg = button;
  ua_bg.push_back({53, "gray", kUa});
  EXPECT_EQ(style_of(root, ua_bg)->radii[0], 4);
  // An author radius on the top-left corner is the author's own.
  EXPECT_EQ(style_of(root, {{54, "6px"}, {53, "red"}})->radii[0], 6);
}

TEST(ComputePaint, BackgroundColourForms) {
  Style* root = root_of({{53, "#123456"}});
  EXPECT_EQ(style_of(root, {{53, "inherit"}})->colors[5], 0xFF123456u);
  EXPECT_EQ(style_of(root, {{53, "initial"}})->colors[5], 0u);
  EXPECT_EQ(style_of(root, {{53, "transparent"}})->colors[5], 0u);
  EXPECT_EQ(style_of(root, {{53, "#0f0"}})->colors[5], 0xFF00FF00u);
  EXPECT_EQ(style_of(root, {{53, "mauvish"}})->colors[5], 0u);
}

TEST(ComputePaint, ObjectPositionLeavesTheBackgroundPosition) {
  Style* root = plain();
  Style* s = style_of(root, {{142, "25% 75%"}});
  EXPECT_EQ(s->object_position[0], 25);
  EXPECT_EQ(s->object_position[1], 75);
  EXPECT_EQ(s->object_position_units[0], kUnitPercent);
  EXPECT_EQ(s->bg_pos[0], 0);
  EXPECT_EQ(s->bg_geo_set, 0u);
  Style* both = style_of(root, {{110, "10px 20px"}, {142, "30% 40%"}});
  EXPECT_EQ(both->bg_pos[0], 10);
  EXPECT_EQ(both->bg_pos_units[0], kUnitPx);
  EXPECT_EQ(both->object_position[1], 40);
  EXPECT_EQ(style_of(root, {})->object_position[0], 50);
}

TEST(ComputePaint, MaskImages) {
  Style* root = plain();
  Style* radial = style_of(root, {{107, "radial-gradient(red, blue)"}});
  ASSERT_NE(radial->mask_grad.get(), nullptr);
  ASSERT_NE(radial->mask_rad.get(), nullptr);
  EXPECT_EQ(radial->mask_rad->gradient_kind, 2u);
  Style* linear = style_of(root, {{107, "-WEBKIT-linear-gradient(red, blue)"}});
  EXPECT_NE(linear->mask_grad.get(), nullptr);
  EXPECT_EQ(linear->mask_rad.get(), nullptr);
  Style* repeating = style_of(root, {{107, "repeating-linear-gradient(red, blue 10px)"}});
  EXPECT_EQ(repeating->mask_grad.get(), nullptr);
  EXPECT_EQ(repeating->mask_rad.get(), nullptr);
  Style* token = style_of(root, {{107, "url(a.png)"}});
  ASSERT_NE(token->mask_image.get(), nullptr);
  EXPECT_EQ(token->mask_image->kind, tok::kUrl);
  Style* quoted = style_of(root, {{107, "url('b.png')"}});
  ASSERT_NE(quoted->mask_image.get(), nullptr);
  EXPECT_EQ(quoted->mask_image->kind, tok::kString);
  EXPECT_EQ(style_of(root, {{107, "none"}})->mask_image.get(), nullptr);
}

TEST(ComputePaint, BackgroundImages) {
  Style* root = plain();
  Style* token = style_of(root, {{61, "url(a.png)"}});
  ASSERT_NE(token->bg_image.get(), nullptr);
  EXPECT_EQ(token->bg_image->kind, tok::kUrl);
  Style* quoted = style_of(root, {{61, "url(\"b.png\")"}});
  ASSERT_NE(quoted->bg_image.get(), nullptr);
  EXPECT_EQ(quoted->bg_image->kind, tok::kString);
  Style* grad = style_of(root, {{61, "linear-gradient(red, blue)"}});
  EXPECT_EQ(grad->gradient_kind, 1u);
  EXPECT_EQ(grad->bg_image.get(), nullptr);
  Style* none = style_of(root, {{61, "none"}});
  EXPECT_EQ(none->gradient_kind, 0u);
  EXPECT_EQ(none->bg_image.get(), nullptr);
}

TEST(ComputePaint, TextClipFlowsIntoChildrenWithoutBackground) {
  Style* root = plain();
  Style* heading = style_of(root, {{61, "linear-gradient(red, blue)"}, {64, "text"}});
  ASSERT_EQ(heading->gradient_kind, 1u);
  Style* span = style_of(heading, {});
  EXPECT_EQ(span->background_clip, 3u);
  EXPECT_EQ(span->gradient_kind, heading->gradient_kind);
  EXPECT_EQ(span->gradient_count, heading->gradient_count);
  Style* red = style_of(heading, {{53, "red"}});
  EXPECT_EQ(red->background_clip, 0u);
  EXPECT_EQ(red->gradient_kind, 0u);
  EXPECT_EQ(style_of(heading, {{64, "border-box"}})->gradient_kind, 0u);
  EXPECT_EQ(style_of(heading, {{53, "#00000000"}})->background_clip, 3u);
}

TEST(ComputePaint, ClipPathClipAndRule) {
  Style* root = plain();
  Style* s = style_of(root, {{112, "circle() border-box"}, {113, "rect(1px, 2px, 3px, auto)"}, {114, "EVENODD"}});
  auto* path = static_cast<clip::Form*>(s->clip_path.get());
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(path->kind, 2);
  EXPECT_EQ(path->box, 1);
  auto* rect = static_cast<clip::Form*>(s->clip_alt.get());
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(rect->kind, 7);
  EXPECT_EQ(rect->rect[2], 3);
  EXPECT_EQ(rect->rect_auto[3], 1);
  EXPECT_EQ(s->clip_rule, 1u);
  Style* bad = style_of(root, {{112, "circle() circle()"}, {113, "rect(10%, 0, 0, 0)"}, {114, "nonzero evenodd"}});
  EXPECT_EQ(bad->clip_path.get(), nullptr);
  EXPECT_EQ(bad->clip_alt.get(), nullptr);
  EXPECT_EQ(bad->clip_rule, 0u);
}

TEST(ComputePaint, Outline) {
  Style* root = root_of({{2, "10px"}, {1, "#010203"}});
  Style* none = style_of(root, {{120, "none"}, {119, "7px"}, {121, "red"}, {122, "3px"}});
  EXPECT_EQ(none->outline_style, 0u);
  EXPECT_EQ(none->outline_width, 3);
  EXPECT_EQ(none->outline_color, 0xFF000000u);
  EXPECT_EQ(none->outline_offset, 0);
  Style* s = style_of(root, {{120, "auto"}, {119, "2rem"}, {122, "1em"}});
  EXPECT_EQ(s->outline_style, 4u);
  EXPECT_EQ(s->outline_width, 32);  // rem is 16 px for outlines
  EXPECT_EQ(s->outline_color, 0xFF010203u);
  EXPECT_EQ(s->outline_offset, 10);
  Style* t = style_of(root, {{120, "dotted"}, {119, "thick"}, {121, "red"}});
  EXPECT_EQ(t->outline_style, 2u);
  EXPECT_EQ(t->outline_width, 5);
  EXPECT_EQ(t->outline_color, 0xFFFF0000u);
  EXPECT_EQ(style_of(root, {{120, "solid"}, {119, "10%"}})->outline_width, 3);
  EXPECT_EQ(style_of(root, {{120, "solid"}, {119, "-2px"}})->outline_width, 3);
  EXPECT_EQ(style_of(root, {{118, "clip"}})->text_overflow, 0u);
  EXPECT_EQ(style_of(root, {{118, "ellipsis ellipsis"}})->text_overflow, 1u);
}

// ---------------------------------------------------------------------------
// Text stage
// ---------------------------------------------------------------------------

TEST(ComputeText, TransformSpacingWrap) {
  Style* root = plain();
  Style* upper = style_of(root, {{116, "uppercase"}, {117, "3px"}, {128, "pretty"}});
  const struct {
    const char* css;
    uint32_t code;
  } transforms[] = {{"unset", 1},     {"revert", 1},    {"inherit", 1},    {"initial", 0}, {"none", 0},
                    {"lowercase", 2}, {"capitalize", 3}, {"sideways", 1}};
  for (const auto& t : transforms)
    EXPECT_EQ(style_of(upper, {{116, t.css}})->text_transform, t.code) << t.css;
  const struct {
    const char* css;
    double px;
  } spacings[] = {{"10%", 2}, {"0.1em", 2}, {"normal", 0}, {"revert", 3}, {"initial", 0}, {"auto", 3},
                  {"calc(1px + 10%)", 3}};
  for (const auto& sp : spacings)
    EXPECT_NEAR(style_of(upper, {{2, "20px"}, {117, sp.css}})->letter_spacing, sp.px, 1e-12) << sp.css;
  const struct {
    const char* css;
    uint32_t code;
  } wraps[] = {{"balance", 1}, {"nowrap", 3}, {"stable", 0}, {"auto", 0}, {"bogus", 2}};
  for (const auto& w : wraps) EXPECT_EQ(style_of(upper, {{128, w.css}})->text_wrap, w.code) << w.css;
}

TEST(ComputeText, BorderImage) {
  Style* root = plain();
  Style* s = style_of(root, {{130, "linear-gradient(red, blue) 30"}});
  auto* holder = static_cast<Style*>(s->border_image.get());
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->gradient_kind, 1u);
  EXPECT_EQ(s->border_image_slice, 30);
  Style* alone = style_of(root, {{130, "linear-gradient(red, blue)"}});
  EXPECT_NE(alone->border_image.get(), nullptr);
  EXPECT_EQ(alone->border_image_slice, 0);
  Style* url = style_of(root, {{130, "url(x.png) 30"}});
  EXPECT_EQ(url->border_image.get(), nullptr);
  EXPECT_EQ(url->border_image_slice, 0);
  // Only the first slice counts; a number before the gradient counts nothing.
  Style* two = style_of(root, {{130, "7 linear-gradient(red, blue) 30 40"}});
  EXPECT_EQ(two->border_image_slice, 30);
}

TEST(ComputeText, ContainmentAndContainers) {
  Style* root = plain();
  const struct {
    std::vector<D> decls;
    uint32_t contain;
    uint32_t ctype;
    uint32_t gutter;
  } cases[] = {
      {{{0, "block"}, {134, "inline-size"}}, 18, 1, 0},
      {{{0, "block"}, {134, "size"}}, 17, 2, 0},
      {{{0, "block"}, {136, "paint"}, {141, "isolate"}}, 40, 0, 0},
      {{{0, "block"}, {137, "hidden"}, {136, "none"}}, 29, 0, 0},
      {{{0, "block"}, {137, "auto"}}, 28, 0, 0},
      {{{0, "block"}, {129, "stable both-edges"}}, 0, 0, 2},
      {{{0, "block"}, {129, "both-edges stable"}}, 0, 0, 0},
      {{{0, "block"}, {129, "stable"}}, 0, 0, 1},
  };
  for (const auto& c : cases) {
    Style* s = style_of(root, c.decls);
    EXPECT_EQ(s->contain, c.contain) << c.decls.back().css;
    EXPECT_EQ(s->container_type, c.ctype) << c.decls.back().css;
    EXPECT_EQ(s->scrollbar_gutter, c.gutter) << c.decls.back().css;
  }
  container::cq_dbg_set(container::kDbgNoContain);
  EXPECT_EQ(style_of(root, {{0, "block"}, {134, "inline-size"}})->contain, 0u);
  container::cq_dbg_set(0);

  Style* none = style_of(root, {{135, "none"}});
  EXPECT_EQ(none->container_name0, 0u);
  EXPECT_EQ(none->container_name1, 0u);
  Style* abc = style_of(root, {{135, "a b c"}});
  EXPECT_EQ(abc->container_name0, container::cq_name_hash(cv::chain_from_ascii("a", 1).value));
  EXPECT_EQ(abc->container_name1, container::cq_name_hash(cv::chain_from_ascii("b", 1).value));
  EXPECT_NE(abc->container_name0, abc->container_name1);
}

TEST(ComputeText, GeneratedContent) {
  Style* root = plain();
  EXPECT_EQ(style_of(root, {{115, "none"}})->content.get(), nullptr);
  EXPECT_EQ(style_of(root, {{115, "normal"}})->content.get(), nullptr);
  EXPECT_EQ(style_of(root, {{115, "inherit"}})->content.get(), nullptr);
  Style* s = style_of(root, {{115, "\"a\" counter(x)"}});
  ASSERT_NE(s->content.get(), nullptr);
  EXPECT_EQ(s->content->kind, cv::kList);
  EXPECT_EQ(non_ws_count(s->content), 2u);
  // Generated content is not inherited.
  EXPECT_EQ(style_of(s, {})->content.get(), nullptr);
}

// ---------------------------------------------------------------------------
// Font, transform and animation stage
// ---------------------------------------------------------------------------

TEST(ComputeFonts, WeightStyleDecorationListStyle) {
  Style* root = plain();
  const struct {
    const char* css;
    uint32_t weight;
  } weights[] = {{"bolder", 700}, {"initial", 400}, {"lighter", 100}, {"650", 700}, {"inherit", 400},
                 {"heavy", 400}, {"unset", 400}};
  for (const auto& w : weights) EXPECT_EQ(style_of(root, {{68, w.css}})->weight, w.weight) << w.css;
  Style* bold = style_of(root, {{68, "bold"}, {69, "oblique"}, {70, "underline"}, {71, "decimal"}});
  EXPECT_EQ(style_of(bold, {{68, "initial"}})->weight, 400u);
  EXPECT_EQ(style_of(bold, {{68, "bolder"}})->weight, 900u);
  EXPECT_EQ(style_of(bold, {{69, "initial"}})->font_style, 0u);
  EXPECT_EQ(style_of(bold, {{69, "italic"}})->font_style, 1u);
  Style* kid = style_of(bold, {});
  EXPECT_EQ(kid->decoration, 1u);
  EXPECT_EQ(kid->font_style, 2u);
  EXPECT_EQ(kid->list_style, 4u);
  EXPECT_EQ(style_of(bold, {{70, "initial"}})->decoration, 0u);
  const struct {
    const char* css;
    uint32_t code;
  } lists[] = {{"square inside", 3}, {"inside square", 3}, {"inside", 4}, {"initial", 1}, {"none", 0},
               {"inherit", 4}};
  for (const auto& l : lists) EXPECT_EQ(style_of(bold, {{71, l.css}})->list_style, l.code) << l.css;
  Style* fam = style_of(root, {{67, "Arial, sans-serif"}});
  EXPECT_GE(fam->families[0], 16u);
  EXPECT_EQ(fam->families[1], 2u);
  EXPECT_EQ(fam->generic, 1u);
  Style* init = style_of(fam, {{67, "initial"}});
  EXPECT_EQ(init->families[0], 0u);
  EXPECT_EQ(init->generic, 9u);
  EXPECT_EQ(style_of(fam, {{67, "unset"}})->families[1], 2u);
}

TEST(ComputeFonts, TransformsAndTransitions) {
  Style* root = plain();
  Style* turned = style_of(root, {{72, "rotate(45deg)"}});
  ASSERT_EQ(turned->has_transform, 1u);
  Style* same = style_of(turned, {{72, "inherit"}});
  EXPECT_EQ(same->tx_side.get(), turned->tx_side.get());
  EXPECT_EQ(same->transform_count, turned->transform_count);
  EXPECT_EQ(same->has_transform, 1u);
  Style* broken = style_of(turned, {{72, "spin(3)"}});
  EXPECT_EQ(broken->transform_count, 0u);
  EXPECT_EQ(broken->has_transform, 0u);
  EXPECT_EQ(style_of(turned, {})->has_transform, 0u);
  EXPECT_EQ(style_of(turned, {{72, "initial"}})->has_transform, 0u);

  Style* t = style_of(root, {{74, "all 1s"}, {75, "250ms"}, {76, "2s"}, {77, "linear"}});
  EXPECT_EQ(t->transition_duration, 0.25);
  EXPECT_EQ(t->transition_delay, 2);
  EXPECT_EQ(t->transition_timing, 0u);
  Style* bad = style_of(root, {{75, "3"}, {77, "wobbly"}});
  EXPECT_EQ(bad->transition_duration, 0);
  EXPECT_EQ(bad->transition_timing, 1u);
}

TEST(ComputeFonts, AnimationDeclarationsAreAttached) {
  Style* root = plain();
  EXPECT_EQ(style_of(root, {{72, "none"}})->anim_decls.get(), nullptr);
  WinnerTable t;
  winner_new(&t);
  put(&t, {98, "spin"}, 41);
  Result<Style> r = compute_style(&t, root);
  ASSERT_EQ(r.status, 0u);
  AnimDecls* a = r.value->anim_decls;
  ASSERT_NE(a, nullptr);
  for (uint32_t j = 0; j < kAnimProps; ++j) {
    if (j == 4) continue;
    EXPECT_EQ(a->decls[j].get(), nullptr) << j;
  }
  EXPECT_EQ(a->decls[4].get(), t.win_decl[kPropAnimationName]);
  EXPECT_EQ(a->orders[4], 41u);
  put(&t, {74, "opacity 1s"}, 7);
  put(&t, {106, "spin 2s"}, 9);
  Result<Style> r2 = compute_style(&t, root);
  ASSERT_EQ(r2.status, 0u);
  EXPECT_EQ(r2.value->anim_decls->decls[0].get(), t.win_decl[kPropTransitionProperty]);
  EXPECT_EQ(r2.value->anim_decls->orders[0], 7u);
  EXPECT_EQ(r2.value->anim_decls->decls[12].get(), t.win_decl[kPropAnimation]);
  // Animation declarations belong to the element: children have none.
  EXPECT_EQ(style_of(r2.value, {})->anim_decls.get(), nullptr);
}

// ---------------------------------------------------------------------------
// Layout stage
// ---------------------------------------------------------------------------

TEST(ComputeLayout, GapsAndBorderSpacing) {
  Style* root = plain();
  const struct {
    uint32_t id;
    const char* css;
    double px;
    uint32_t unit;
  } gaps[] = {{88, "-10px", 0, kUnitPx},   {89, "normal", 0, kUnitPx}, {88, "1em", 20, kUnitPx},
              {89, "10%", 10, kUnitPercent}, {88, "wide", 0, kUnitPx}, {89, "initial", 0, kUnitPx}};
  for (const auto& g : gaps) {
    Style* s = style_of(root, {{2, "20px"}, {g.id, g.css}});
    EXPECT_EQ(s->lengths[g.id - 64], g.px) << g.css;
    EXPECT_EQ(s->units[g.id - 64], g.unit) << g.css;
  }
  Style* outer = style_of(root, {{0, "table"}, {94, "4px"}, {95, "4px"}, {88, "3px"}});
  Style* inner = style_of(outer, {{0, "table"}});
  EXPECT_EQ(inner->lengths[26], 4);
  EXPECT_EQ(inner->lengths[27], 4);
  EXPECT_EQ(inner->lengths[24], 0);
  EXPECT_EQ(style_of(outer, {{88, "inherit"}})->lengths[24], 3);
}

TEST(ComputeLayout, GridTemplatesAndPlacement) {
  Style* root = plain();
  Style* grid = style_of(root, {{0, "grid"}, {78, "100px 1fr"}, {80, "\"a b\""}, {83, "column dense"}});
  ASSERT_NE(grid->grid_columns.get(), nullptr);
  EXPECT_EQ(track::tracklist_count(static_cast<track::TrackList*>(grid->grid_columns.get())), 2u);
  EXPECT_NE(grid->grid_areas.get(), nullptr);
  EXPECT_EQ(grid->grid_flow, 3u);
  Style* item = style_of(grid, {{78, "inherit"}, {79, "none"}, {80, "inherit"}});
  EXPECT_EQ(item->grid_columns.get(), grid->grid_columns.get());
  EXPECT_EQ(item->grid_rows.get(), nullptr);
  EXPECT_EQ(item->grid_areas.get(), grid->grid_areas.get());
  EXPECT_EQ(style_of(grid, {})->grid_columns.get(), nullptr);

  Style* placed = style_of(grid, {{84, "2"}});
  auto* place = static_cast<track::GridPlace*>(placed->grid_place.get());
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(place->lines[0].kind, 1);
  EXPECT_EQ(place->lines[0].number, 2);
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(place->lines[i].kind, 0) << i;
    EXPECT_EQ(place->lines[i].number, 0) << i;
    EXPECT_EQ(place->lines[i].name.get(), nullptr) << i;
  }
  Style* named = style_of(grid, {{86, "span 3"}, {87, "foo"}});
  auto* lines = static_cast<track::GridPlace*>(named->grid_place.get());
  ASSERT_NE(lines, nullptr);
  EXPECT_EQ(lines->lines[2].kind, 2);
  EXPECT_EQ(lines->lines[2].number, 3);
  EXPECT_EQ(lines->lines[3].kind, 3);
  EXPECT_NE(lines->lines[3].name.get(), nullptr);
}

TEST(ComputeLayout, JustifyAndTables) {
  Style* root = plain();
  const struct {
    uint32_t id;
    const char* css;
    uint32_t code;
  } cases[] = {{90, "legacy", 7}, {90, "bogus", 7}, {90, "center", 3},  {90, "safe end", 10},
               {91, "auto", 0},    {91, "legacy", 7}, {91, "start", 9}, {91, "bogus", 0}};
  for (const auto& c : cases) {
    Style* s = style_of(root, {{c.id, c.css}});
    EXPECT_EQ(c.id == 90 ? s->justify_items : s->justify_self, c.code) << c.css;
  }
  Style* table = style_of(root, {{92, "fixed"}, {96, "bottom"}, {97, "hide"}, {93, "collapse"}});
  EXPECT_EQ(table->table_layout, 1u);
  EXPECT_EQ(table->caption_side, 1u);
  Style* caption = style_of(table, {{92, "inherit"}});
  EXPECT_EQ(caption->table_layout, 0u);
  EXPECT_EQ(caption->caption_side, 1u);
  EXPECT_EQ(caption->empty_cells, 1u);
  EXPECT_EQ(caption->border_collapse, 1u);
  EXPECT_EQ(style_of(table, {{96, "top"}, {97, "show"}, {93, "separate"}})->caption_side, 0u);
  EXPECT_EQ(style_of(table, {{96, "initial"}})->caption_side, 1u);
}

// ---------------------------------------------------------------------------
// Failure
// ---------------------------------------------------------------------------

TEST(ComputeStyle, OutOfMemoryIsAStatus) {
  Style* root = plain();
  WinnerTable t;
  winner_new(&t);
  put(&t, {98, "spin"}, 1);
  put(&t, {107, "radial-gradient(red, blue)"}, 2);
  put(&t, {130, "linear-gradient(red, blue) 3"}, 3);
  ASSERT_EQ(compute_style(&t, root).status, 0u);
  uint64_t n = allocfail::count([&] { ASSERT_EQ(compute_style(&t, root).status, 0u); });
  allocfail::each_point(n, [&](uint64_t k) {
    Result<Style> r = compute_style(&t, root);
    EXPECT_EQ(r.status, 1u) << "allocation " << k << " of " << n;
    EXPECT_EQ(r.value, nullptr) << "allocation " << k << " of " << n;
  });
}

}  // namespace
