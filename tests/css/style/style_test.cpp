// Style declarations: property ids, declaration records and value access,
// declaration blocks, the style record with its side records and accessors,
// images in values, cursor and pointer-events, shadow reach and transform
// matrix, and the global cells.
#include "css/style/style.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "css/declarations/builder.h"
#include "css/declarations/builder_internal.h"
#include "css/style/decl.h"
#include "css/style/env.h"
#include "css/style/props.h"
#include "css/style/style_internal.h"
#include "css/values/cursor.h"
#include "css/values/image.h"
#include "dom/node/node.h"
#include "std/text/math.h"
#include "support/style_support.h"

namespace {

using namespace cascade;
using ct::chain;
using ct::parse;

// ---------------------------------------------------------------------------
// Property ids and logical properties
// ---------------------------------------------------------------------------

TEST(CascadeIds, NamesToIds) {
  struct {
    const char* name;
    uint32_t id;
  } cases[] = {
      {"display", 0},
      {"DISPLAY", 0},
      {"Display", 0},
      {"Margin-Top", 3},
      {"-WEBKIT-MASK", 107},
      {"color", 1},
      {"-webkit-text-fill-color", 1},
      {"overflow-y", 133},
      {"outline-offset", 122},
      {"aspect-ratio", 65},
      {"transition-timing-function", 77},
      {"border-bottom-right-radius", 56},
      {"grid-row-gap", 88},
      {"grid-column-gap", 89},
      {"text-decoration-line", 70},
      // Shorthand names that share an id.
      {"text-decoration", 70},
      {"list-style", 71},
      {"transition", 74},
      {"animation", 106},
      {"mask", 107},
      {"text-wrap", 128},
      {"text-wrap-mode", 128},
      // Prefixed names.
      {"-webkit-background-clip", 64},
      {"-webkit-mask-image", 107},
      {"-webkit-clip-path", 112},
      {"-webkit-backdrop-filter", 124},
      {"-webkit-line-clamp", 125},
      {"-webkit-box-orient", 126},
      {"-webkit-transform", 199},
      {"-webkit-opacity", 199},
      {"line-clamp", 199},
      {"box-orient", 199},
      // Logical longhands.
      {"margin-inline-start", 6},
      {"BORDER-START-END-RADIUS", 55},
      {"inset-block-end", 23},
      {"max-inline-size", 18},
      {"border-inline-end-style", 28},
      // Names with blanks, custom names, empty.
      {" display", 199},
      {"display ", 199},
      {"--x", 199},
      {"--display", 199},
      {"", 199},
  };
  for (const auto& c : cases) EXPECT_EQ(property_id(chain(c.name)), c.id) << c.name;
  EXPECT_EQ(property_id(nullptr), 199u);
}

TEST(CascadeIds, ExpandedShorthandsHaveNoId) {
  for (const char* name :
       {"margin",        "padding",       "border",        "border-top",    "border-right",
        "border-bottom", "border-left",   "border-width",  "border-style",  "border-color",
        "border-radius", "inset",         "flex",          "flex-flow",     "overflow",
        "place-content", "place-items",   "place-self",    "gap",           "grid-gap",
        "grid",          "grid-template", "grid-area",     "grid-row",      "grid-column",
        "font",          "background",    "outline",       "container",     "border-spacing",
        "all",           "margin-block",  "margin-inline", "padding-block", "padding-inline",
        "inset-block",   "inset-inline"})
    EXPECT_EQ(property_id(chain(name)), 199u) << name;
}

TEST(CascadeIds, NonAsciiLookAlikesDoNotFold) {
  // KELVIN SIGN folds to k and LONG S to s under Unicode rules; not here.
  EXPECT_EQ(property_id(ct::chain32(U"bac\u212Aground-color")), 199u);
  EXPECT_EQ(property_id(ct::chain32(U"po\u017Fition")), 199u);
  EXPECT_EQ(logical_property_id(ct::chain32(U"inline-\u017Fize")), 199u);
  EXPECT_EQ(property_id(ct::chain32(U"position")), 35u);
}

TEST(CascadeIds, LogicalNames) {
  EXPECT_EQ(logical_property_id(chain("padding-block-end")), 9u);
  EXPECT_EQ(logical_property_id(chain("border-end-start-radius")), 57u);
  EXPECT_EQ(logical_property_id(chain("margin-top")), 199u);
  EXPECT_EQ(logical_property_id(nullptr), 199u);
  uint32_t a = 77, b = 88;
  EXPECT_FALSE(logical_pair(chain("margin"), &a, &b));
  EXPECT_EQ(a, 77u);
  EXPECT_EQ(b, 88u);
  EXPECT_TRUE(logical_pair(chain("Inset-Inline"), &a, &b));
  EXPECT_EQ(a, 24u);
  EXPECT_EQ(b, 22u);
}

// ---------------------------------------------------------------------------
// Declaration records and value access
// ---------------------------------------------------------------------------

TEST(CascadeDecl, ValueAccess) {
  Cv* ws_only = parse("   ");
  EXPECT_EQ(non_ws_count(ws_only), 0u);
  EXPECT_EQ(value_count(ws_only), 1u);
  Cv* ws = cv::cv_kid(ws_only, 0);
  EXPECT_EQ(non_ws_count(ws), 0u);
  EXPECT_EQ(non_ws_at(ws, 0), nullptr);
  EXPECT_EQ(non_ws_count(nullptr), 0u);
  EXPECT_EQ(value_count(nullptr), 0u);

  Cv* v = parse(" red ");
  ASSERT_EQ(value_count(v), 3u);
  EXPECT_EQ(non_ws_count(v), 1u);
  EXPECT_EQ(ct::show(non_ws_at(v, 0)), "red");
  EXPECT_EQ(non_ws_at(v, 1), nullptr);
  Cv* red = non_ws_at(v, 0);
  EXPECT_EQ(value_at(red, 0), red);
  EXPECT_EQ(value_at(red, 1), nullptr);
  EXPECT_EQ(non_ws_at(red, 0), red);
  EXPECT_EQ(value_count(red), 1u);
  EXPECT_TRUE(ist_wertliste(v));
  EXPECT_FALSE(ist_wertliste(red));
  EXPECT_FALSE(ist_wertliste(nullptr));
  Cv* three = parse("a, b c");
  EXPECT_EQ(non_ws_count(three), 4u);
  EXPECT_EQ(ct::show(non_ws_at(three, 3)), "c");
}

TEST(CascadeDecl, Compaction) {
  Cv* item = non_ws_at(parse("red"), 0);
  Cv* one = single_value(item).value;
  EXPECT_EQ(decl_new(kPropColor, one, 0).value->value.get(), item);

  Cv* spaced = parse(" red");  // whitespace then the word: two children
  EXPECT_EQ(decl_new(kPropColor, spaced, 0).value->value.get(), spaced);

  Cv* ws_list = parse(" ");
  EXPECT_EQ(value_compact(ws_list), ws_list);
  Cv* nested = single_value(single_value(item).value).value;
  EXPECT_EQ(value_compact(nested), nested);
  EXPECT_EQ(value_compact(nullptr), nullptr);
  EXPECT_EQ(value_compact(item), item);
  Cv* empty = cv::list_new().value;
  EXPECT_EQ(value_compact(empty), empty);

  // Custom records keep their list.
  Decl* c = decl_new_custom(chain("--a"), one, 1).value;
  EXPECT_EQ(c->value.get(), one);
  EXPECT_EQ(c->prop, 198u);
  EXPECT_EQ(c->flags, 1u);
  EXPECT_EQ(c->name_fp, 0u);
  EXPECT_EQ(ct::text(c->name), "--a");
  Decl* d = decl_new(kPropMarginTop, one, 1).value;
  EXPECT_EQ(d->name.get(), nullptr);
  EXPECT_EQ(d->flags, 1u);

  rawvalues_set(true);
  EXPECT_TRUE(rohwerte_an());
  EXPECT_EQ(decl_new(kPropColor, one, 0).value->value.get(), one);
  rawvalues_set(false);
  EXPECT_FALSE(rohwerte_an());
}

TEST(CascadeDecl, AppendKeepsOrder) {
  rt::GcVec* v = rt::gcvec_new().vec;
  Decl* a = decl_new(kPropColor, nullptr, 0).value;
  Decl* b = decl_new(kPropFontSize, nullptr, 0).value;
  EXPECT_TRUE(decls_append(v, a).ok);
  EXPECT_TRUE(decls_append(v, b).ok);
  EXPECT_EQ(rt::gcvec_read<Decl>(v, 0), a);
  EXPECT_EQ(rt::gcvec_read<Decl>(v, 1), b);
}

// ---------------------------------------------------------------------------
// Declaration blocks and the builder
// ---------------------------------------------------------------------------

TEST(CascadeBlock, SplitsAndMarksImportant) {
  struct {
    const char* css;
    const char* want;
  } cases[] = {
      {"color: red !important; margin: 0", "1=< red >!; 3=0; 4=0; 5=0; 6=0"},
      {"color:red!important", "1=red!"},
      {"color: red ! IMPORTANT ", "1=< red >!"},
      {"color: red !important x", "1=< red !important x>"},
      {"color: red !!important", "1=< red !!important>"},
      {"color: red ! ! important", "1=< red ! ! important>"},
      {"color:blue", "1=blue"},
      {"color: blue", "1=< blue>"},
      {"color:", "1=<>"},
      {"color: ;", "1=< >"},
      // A block's at-rule eats everything up to the next top-level semicolon.
      {"@media x { a { color: red } } color: red; margin: 0", "3=0; 4=0; 5=0; 6=0"},
      {"x: y; : z; color:blue", "1=blue"},
      {"color red; width:1px", "15=1px"},
      {";;  ; width:1px;;", "15=1px"},
      {"bogus: 1; width:1px", "15=1px"},
      {"width:f(a;b); height:2px", "15=f(a;b); 16=2px"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ct::block(c.css), c.want) << c.css;
  EXPECT_EQ(ct::block("all:"), "");
}

TEST(CascadeBlock, CustomAndPending) {
  rt::GcVec* v = parse_block_declarations(parse("--a: 1 2; --: x; margin: var(--m); nope: env(x); "
                                                "--B:var(--a)"))
                     .value;
  ASSERT_EQ(rt::gcvec_length(v), 4u);
  Decl* a = rt::gcvec_read<Decl>(v, 0);
  EXPECT_EQ(a->prop, 198u);
  EXPECT_EQ(ct::text(a->name), "--a");
  EXPECT_EQ(ct::show(a->value), "< 1 2>");
  Decl* m = rt::gcvec_read<Decl>(v, 1);
  EXPECT_EQ(m->prop, 197u);
  EXPECT_EQ(ct::text(m->name), "margin");
  EXPECT_EQ(ct::show(m->value), "< var(--m)>");
  Decl* n = rt::gcvec_read<Decl>(v, 2);
  EXPECT_EQ(n->prop, 197u);
  EXPECT_EQ(ct::text(n->name), "nope");
  Decl* b = rt::gcvec_read<Decl>(v, 3);
  EXPECT_EQ(b->prop, 198u);

  // After substitution the pending margin expands; the unknown name drops.
  EXPECT_EQ(ct::expand("margin", "1px 2px"), "3=1px; 4=2px; 5=1px; 6=2px");
  EXPECT_EQ(ct::expand("nope", "1px"), "rejected");
}

TEST(CascadeBlock, ImportantWords) {
  EXPECT_TRUE(is_important_word(non_ws_at(parse("ImPoRtAnT"), 0)));
  EXPECT_FALSE(is_important_word(non_ws_at(parse("importants"), 0)));
  EXPECT_FALSE(is_important_word(non_ws_at(parse("\"important\""), 0)));
  EXPECT_TRUE(is_bang_delim(non_ws_at(parse("!"), 0)));
  EXPECT_FALSE(is_bang_delim(non_ws_at(parse("?"), 0)));
  EXPECT_FALSE(is_bang_delim(nullptr));
}

TEST(CascadeBlock, BuilderCounters) {
  uint64_t e0 = w_empty(), o0 = w_ein(), m0 = w_more(), c0 = d_custom(), p0 = d_pending(),
           d0 = d_direct(), s0 = d_cvsum(), r0 = d_cvroh();
  ct::block("color:; color: red; --x: 1 2; margin: 1px var(--m); bogus: a b");
  EXPECT_EQ(w_empty() - e0, 1u);
  EXPECT_EQ(w_ein() - o0, 1u);
  EXPECT_EQ(w_more() - m0, 3u);
  EXPECT_EQ(d_custom() - c0, 1u);
  EXPECT_EQ(d_pending() - p0, 1u);
  EXPECT_EQ(d_direct() - d0, 2u);
  // color: 0 + 2, custom 4, pending 4 children.
  EXPECT_EQ(d_cvsum() - s0, 10u);
  EXPECT_EQ(d_cvroh() - r0, 8u);
}

// ---------------------------------------------------------------------------
// Style record
// ---------------------------------------------------------------------------

TEST(CascadeStyle, InitialValues) {
  Style* s = style_initial().value;
  EXPECT_EQ(style_unit(s, 12), kUnitAuto);
  EXPECT_EQ(style_unit(s, 13), kUnitAuto);
  EXPECT_EQ(style_unit(s, 14), kUnitAuto);
  EXPECT_EQ(style_unit(s, 15), kUnitNone);
  EXPECT_EQ(style_unit(s, 16), kUnitAuto);
  EXPECT_EQ(style_unit(s, 17), kUnitNone);
  for (int i = 18; i <= 21; ++i) EXPECT_EQ(style_unit(s, i), kUnitAuto);
  EXPECT_EQ(style_unit(s, 22), kUnitNormal);
  EXPECT_EQ(style_unit(s, 23), kUnitAuto);
  EXPECT_EQ(style_unit(s, 24), kUnitPx);
  EXPECT_EQ(style_display(s), 0u);
  EXPECT_EQ(style_opacity(s), 1.0);
  EXPECT_EQ(style_font_size(s), 16.0);
  EXPECT_EQ(style_weight(s), 400u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(style_color(s, i), 0xFF000000u);
  EXPECT_EQ(style_background(s), 0u);
  EXPECT_TRUE(style_z_auto(s));
  EXPECT_EQ(style_justify_content(s), 13u);
  EXPECT_EQ(style_align_items(s), 7u);
  EXPECT_EQ(style_align_content(s), 7u);
  EXPECT_EQ(s->justify_items, 7u);
  EXPECT_EQ(style_flex_shrink(s), 1.0);
  EXPECT_EQ(style_generic(s), 9u);
  EXPECT_EQ(style_list_style(s), 1u);
  EXPECT_EQ(s->font_size_keyword, 4u);
  EXPECT_EQ(style_objpos(s, 0), 50.0);
  EXPECT_EQ(style_objpos_unit(s, 1), kUnitPercent);
  EXPECT_EQ(style_bg_size_unit(s, 0), kUnitAuto);
  EXPECT_EQ(style_bg_pos_unit(s, 1), kUnitPercent);
  EXPECT_EQ(style_gradient_geo(s, 2), 0.5);
  EXPECT_EQ(style_gradient_geo(s, 4), 0.5);
  EXPECT_EQ(style_transform_origin(s, 1), 50.0);
  EXPECT_EQ(style_transition_timing(s), 1u);
  EXPECT_EQ(style_transition_bezier(s, 1), 0.1);
  EXPECT_EQ(style_transition_bezier(s, 3), 1.0);
  EXPECT_EQ(s->outline_width, 3.0);
  EXPECT_EQ(style_outline_color(s), 0xFF000000u);
  EXPECT_EQ(style_stroke_op(s), 1.0);
  EXPECT_EQ(s->root_parent, 0u);
  EXPECT_EQ(style_root().value->root_parent, 1u);
}

TEST(CascadeStyle, NewRecordHasZeroUnitsAndColours) {
  uint64_t before = style_alloc_n();
  Style* s = style_new().value;
  EXPECT_EQ(style_alloc_n(), before + 1);
  for (int i = 0; i < 28; ++i) EXPECT_EQ(style_unit(s, i), 0u);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(style_color(s, i), 0u);
  EXPECT_EQ(style_font_size(s), 16.0);
  EXPECT_EQ(style_opacity(s), 1.0);
}

TEST(CascadeStyle, AnonymousStyles) {
  Style* parent = style_initial().value;
  parent->colors[0] = 0xFF112233;
  parent->colors[5] = 0xFFABCDEF;
  parent->colors[1] = 0xFF00FF00;
  parent->font_size = 20;
  parent->weight = 700;
  parent->families[0] = 2;
  parent->lengths[22] = 1.5;
  parent->units[22] = kUnitNumber;
  parent->lengths[0] = 10;
  parent->display = 1;
  parent->stroke_width_set = 7;
  parent->fill_own = 1;
  parent->cursor = 2;
  Style* before = style_initial().value;
  parent->before_style = before;

  uint64_t made = anon_stat(0);
  Style* a = style_anonymous(parent).value;
  EXPECT_EQ(anon_stat(0), made + 1);
  EXPECT_EQ(style_color(a, 0), 0xFF112233u);
  EXPECT_EQ(style_background(a), 0u);
  EXPECT_EQ(style_color(a, 1), 0xFF000000u);
  EXPECT_EQ(style_font_size(a), 20.0);
  EXPECT_EQ(style_weight(a), 700u);
  EXPECT_EQ(style_family(a, 0), 2u);
  EXPECT_EQ(style_length(a, 22), 1.5);
  EXPECT_EQ(style_unit(a, 22), kUnitNumber);
  EXPECT_EQ(style_length(a, 0), 0.0);
  EXPECT_EQ(style_display(a), 0u);
  EXPECT_EQ(style_stroke_wset(a), 1u);
  EXPECT_EQ(style_fill_own(a), 0u);
  EXPECT_EQ(style_cursor(a), 2u);
  EXPECT_EQ(style_before(a), before);
  EXPECT_EQ(a->anon_parent.get(), parent);

  Style* orphan = style_anonymous(nullptr).value;
  EXPECT_EQ(style_unit(orphan, 12), kUnitAuto);
  EXPECT_EQ(orphan->anon_parent.get(), nullptr);

  uint64_t kept = anon_stat(1);
  EXPECT_EQ(style_anonymous_keep(a, parent).value, a);
  EXPECT_EQ(anon_stat(1), kept + 1);
  Style* twin = style_anonymous(nullptr).value;  // same content, another record
  twin->colors[0] = parent->colors[0];
  Style* fresh = style_anonymous_keep(a, twin).value;
  EXPECT_NE(fresh, a);
  EXPECT_EQ(fresh->anon_parent.get(), twin);
  EXPECT_NE(style_anonymous_keep(nullptr, parent).value, nullptr);
}

TEST(CascadeStyle, RootMarking) {
  node::Document* doc = node::document_new().value;
  node::Elem* html = node::elem_new(1, node::kNsHtml).value;
  node::Elem* body = node::elem_new(3, node::kNsHtml).value;
  node::append_child(doc, html);
  node::append_child(html, body);
  node::Elem* loose = node::elem_new(3, node::kNsHtml).value;
  Style* root = style_root().value;
  Style* plain = style_initial().value;

  mark_root_element(html, root);
  EXPECT_EQ(computing_root, 1u);
  mark_root_element(body, root);
  EXPECT_EQ(computing_root, 0u);
  mark_root_element(html, plain);
  EXPECT_EQ(computing_root, 0u);
  mark_root_element(loose, root);
  EXPECT_EQ(computing_root, 0u);
  mark_root_element(nullptr, root);
  EXPECT_EQ(computing_root, 0u);

  root_fs_set(20);
  EXPECT_EQ(root_font_size, 20.0);
  root_fs_set(16);
}

// ---------------------------------------------------------------------------
// Side records and declaration queries
// ---------------------------------------------------------------------------

TEST(CascadeSide, AnimDeclsTxFlt) {
  AnimDecls* a = animdecls_new().value;
  Decl* d = decl_new(kPropTransitionDuration, nullptr, 0).value;
  a->decls[1] = d;
  a->orders[1] = 9;
  EXPECT_EQ(animdecls_get(a, 1), d);
  EXPECT_EQ(animdecls_order(a, 1), 9u);
  EXPECT_EQ(animdecls_get(a, 13), nullptr);
  EXPECT_EQ(animdecls_order(a, 13), 0u);
  EXPECT_EQ(animdecls_get(nullptr, 0), nullptr);
  EXPECT_EQ(decl_property(nullptr), 199u);
  EXPECT_EQ(decl_property(d), 75u);
  EXPECT_EQ(decl_value(nullptr), nullptr);

  TxSide* t = txside_new().value;
  for (uint32_t u : t->arg_units) EXPECT_EQ(u, kUnitNumber);
  Style* s = style_initial().value;
  TxSide* first = style_tx_fresh(s);
  EXPECT_EQ(s->tx_side.get(), first);
  TxSide* second = style_tx_fresh(s);
  EXPECT_NE(first, second);
  EXPECT_EQ(s->tx_side.get(), second);
  FltSide* f = style_fx_get(s);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(style_fx_get(s), f);
}

TEST(CascadeSide, RuleGenerates) {
  auto generates = [](const char* css) {
    return rule_generates(parse_block_declarations(parse(css)).value);
  };
  EXPECT_TRUE(generates("color: red; content: \"x\""));
  EXPECT_TRUE(generates("CONTENT: var(--c)"));
  EXPECT_FALSE(generates("contents: var(--c)"));
  EXPECT_FALSE(generates("color: red"));
  EXPECT_FALSE(generates(""));
}

// ---------------------------------------------------------------------------
// Accessors
// ---------------------------------------------------------------------------

TEST(CascadeAccess, OverflowDerivation) {
  struct {
    uint32_t x, y, want_x, want_y, want;
  } cases[] = {
      {1, 0, 1, 3, 3}, {4, 4, 4, 4, 1}, {4, 0, 4, 0, 0}, {2, 1, 2, 1, 1},
      {0, 0, 0, 0, 0}, {0, 2, 3, 2, 2}, {4, 3, 1, 3, 3}, {3, 4, 3, 1, 1},
  };
  for (const auto& c : cases) {
    Style* s = style_initial().value;
    s->overflow_x = c.x;
    style_set_overflow_y(s, c.y);
    EXPECT_EQ(style_overflow_x(s), c.want_x) << c.x << " " << c.y;
    EXPECT_EQ(style_overflow_y(s), c.want_y) << c.x << " " << c.y;
    EXPECT_EQ(style_overflow(s), c.want) << c.x << " " << c.y;
  }
  Style* s = style_initial().value;
  style_set_overflow(s, 2);
  EXPECT_EQ(style_overflow(s), 2u);
  EXPECT_EQ(style_overflow_x(s), 0u);
}

TEST(CascadeAccess, DerivedReaders) {
  Style* s = style_initial().value;
  s->outline_width = 5;
  s->outline_style = 1;
  EXPECT_EQ(style_outline_width(s), 0.0);
  s->outline_style = 4;
  EXPECT_EQ(style_outline_width(s), 5.0);

  s->bg_size_units[0] = kUnitPx;
  s->bg_size_keyword = 1;
  EXPECT_EQ(style_bg_size_unit(s, 0), 3u);
  EXPECT_EQ(style_bg_size_unit(s, 1), 3u);
  s->bg_size_keyword = 2;
  EXPECT_EQ(style_bg_size_unit(s, 0), 4u);

  EXPECT_EQ(style_family_count(s), 0u);
  s->families[0] = 3;
  s->families[1] = 99;
  EXPECT_EQ(style_family_count(s), 2u);
  for (uint32_t& f : s->families) f = 20;
  EXPECT_EQ(style_family_count(s), 16u);

  EXPECT_FALSE(style_forms_context(s));
  s->contain = 8;
  EXPECT_FALSE(style_forms_context(s));
  s->opacity = 0.999;
  EXPECT_TRUE(style_forms_context(s));
  s->opacity = 1.0;
  s->contain = 0x20;
  EXPECT_TRUE(style_forms_context(s));
  s->contain = 0;
  s->has_transform = 1;
  EXPECT_TRUE(style_forms_context(s));
  EXPECT_FALSE(style_forms_context(nullptr));

  EXPECT_TRUE(unit_pct(1));
  EXPECT_TRUE(unit_pct(6));
  EXPECT_FALSE(unit_pct(0));
  EXPECT_FALSE(unit_pct(5));

  Style* plain = style_initial().value;
  for (uint64_t i = 0; i < 8; ++i) EXPECT_EQ(style_transform_op(plain, i), 0u);
  EXPECT_EQ(style_transform_arg(plain, 47), 0.0);
}

TEST(CascadeAccess, NullSafeReaders) {
  EXPECT_EQ(style_stroke_op(nullptr), 1.0);
  EXPECT_EQ(style_stroke_w(nullptr), 0.0);
  EXPECT_EQ(style_fill_kind(nullptr), 0u);
  EXPECT_EQ(style_bg_url(nullptr), nullptr);
  EXPECT_EQ(style_mask_url(nullptr), nullptr);
  EXPECT_EQ(style_before(nullptr), nullptr);
  EXPECT_EQ(style_placeholder(nullptr), nullptr);
  Style* s = style_initial().value;
  EXPECT_EQ(style_bg_url(s), nullptr);
  s->bg_image = non_ws_at(parse("url(a.png)"), 0);
  EXPECT_EQ(ct::text(style_bg_url(s)), "a.png");
}

TEST(CascadeAccessDeathTest, IndexPastArrayPanics) {
  Style* s = style_initial().value;
  EXPECT_EXIT(style_length(s, 28), testing::ExitedWithCode(101), "panic");
  EXPECT_EXIT(style_bsh_v(s, 3, 0), testing::ExitedWithCode(101), "panic");
  EXPECT_EXIT(style_bsh_v(s, 2, 4), testing::ExitedWithCode(101), "panic");
  s->more_shadows[5] = 7;
  EXPECT_EQ(style_bsh_v(s, 0, 5), 7.0);
}

// ---------------------------------------------------------------------------
// Images in style values
// ---------------------------------------------------------------------------

std::string pick(const char* value) {
  Cv* fn = non_ws_at(parse(value), 0);
  Cv* chosen = image_set_pick(fn);
  return chosen == nullptr ? "null" : ct::text(chosen->text);
}

TEST(CascadeImages, ImageSetChoice) {
  struct {
    const char* value;
    const char* want;
  } cases[] = {
      {"image-set(\"a\" 1x, \"b\" 2x, \"c\" 3x)", "a"},
      {"image-set(\"b\" 2x, \"c\" 3x)", "b"},
      {"image-set(\"c\" 3x, \"b\" 2x)", "b"},
      {"image-set(\"a\" 0.5x, \"b\" 0.75x)", "b"},
      {"image-set(\"a\" 2x, \"b\")", "b"},
      {"image-set(\"a\" 2x, \"b\" 192dpi)", "a"},
      {"image-set(\"a\" 3x, \"b\" 192dpi)", "b"},
      {"image-set(\"a\" 2dppx, \"b\" 2px)", "a"},
      {"image-set(\"a\" 2x, \"b\" 2)", "b"},
      {"image-set(\"a\" type(\"image/AVIF\"), \"b\" 2x)", "b"},
      {"image-set(\"a\" type(\"image/png\"), \"b\" 2x)", "a"},
      {"-webkit-image-set(url(x.png) 1x)", "x.png"},
      {"image-set(url(\"q.png\") 1x, \"b\" 1x)", "q.png"},
      {"image-set(\"a\" \"b\" 1x)", "a"},
      {"image-set()", "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(pick(c.value), c.want) << c.value;
  EXPECT_EQ(image_set_pick(nullptr), nullptr);
}

TEST(CascadeImages, Helpers) {
  EXPECT_TRUE(is_url_function(non_ws_at(parse("URL(\"a\")"), 0)));
  EXPECT_FALSE(is_url_function(non_ws_at(parse("url(a)"), 0)));  // a url token
  EXPECT_TRUE(is_image_set_function(non_ws_at(parse("-WEBKIT-image-set(\"a\")"), 0)));
  EXPECT_EQ(image_set_resolution(non_ws_at(parse("96dpi"), 0)), 1.0);
  EXPECT_NEAR(image_set_resolution(non_ws_at(parse("96dpcm"), 0)), 2.54, 1e-12);
  EXPECT_EQ(image_set_resolution(non_ws_at(parse("2"), 0)), 0.0);
  EXPECT_TRUE(chain_has_word(chain("image/HEIF-seq"), "heif", 4));
  EXPECT_FALSE(chain_has_word(chain("image/png"), "jxl", 3));
  EXPECT_FALSE(chain_has_word(nullptr, "a", 1));
  EXPECT_FALSE(image_set_type_unknown(non_ws_at(parse("type(avif)"), 0)));
  EXPECT_EQ(first_string_arg(nullptr), nullptr);
}

TEST(CascadeImages, ContentImage) {
  auto content = [](const char* value) {
    Style* s = style_initial().value;
    s->content = value == nullptr ? nullptr : parse(value);
    Chain* c = style_content_image(s);
    return c == nullptr ? std::string("null") : ct::text(c);
  };
  EXPECT_EQ(content("url(pic.png)"), "pic.png");
  EXPECT_EQ(content(" url(\"pic.png\") "), "pic.png");
  EXPECT_EQ(content("\"text\""), "null");
  EXPECT_EQ(content("url(a.png) url(b.png)"), "null");
  EXPECT_EQ(content("image-set(\"a\" 1x, \"b\" 2x)"), "a");
  EXPECT_EQ(content("counter(x)"), "null");
  EXPECT_EQ(content(nullptr), "null");
  EXPECT_EQ(style_content_image(nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// Cursor and pointer-events
// ---------------------------------------------------------------------------

TEST(CascadeCursor, Keywords) {
  EXPECT_EQ(cursor_keyword(non_ws_at(parse("POINTER"), 0)), 2u);
  EXPECT_EQ(cursor_keyword(non_ws_at(parse("-webkit-grab"), 0)), 17u);
  EXPECT_EQ(cursor_keyword(non_ws_at(parse("-webkit-zoom-out"), 0)), 35u);
  EXPECT_EQ(cursor_keyword(non_ws_at(parse("zoom-out"), 0)), 35u);
  EXPECT_EQ(cursor_keyword(non_ws_at(parse("\"auto\""), 0)), 36u);
  EXPECT_EQ(cursor_keyword(nullptr), 36u);
  mem::MemBuf b;
  mem::buf_new(&b);
  cursor_name_push(17, &b);
  cursor_name_push(36, &b);
  cursor_name_push(0, &b);
  cursor_name_push(35, &b);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b.data), b.len), "grabautozoom-out");
  mem::buf_free(&b);
}

TEST(CascadeCursor, Validity) {
  struct {
    const char* value;
    bool valid;
  } cases[] = {
      {"url(a.cur)", false},
      {"url(a.cur), auto", true},
      {"url(a.cur) 1 2, pointer", true},
      {"url(a.cur) 1, pointer", false},
      {"url(a.cur) 1 2 3, pointer", false},
      {"url(a.cur) 1px 2px, pointer", false},
      {"url(a.cur) pointer", false},
      {"pointer, auto", false},
      {"image-set(\"a\" 1x), url(b), help", true},
      {"inherit", true},
      {"hand", false},
      {"", false},
      {"var(--c) x y", true},
  };
  for (const auto& c : cases) EXPECT_EQ(cursor_value_valid(parse(c.value)), c.valid) << c.value;
}

TEST(CascadeCursor, Compute) {
  // The table is a plain record on the stack; the declaration stays in a
  // local as well, as the rules keep it alive in the cascade.
  WinnerTable table;
  WinnerTable* w = winner_new(&table);
  auto compute = [&](const char* value, uint32_t start) {
    Style* s = style_initial().value;
    s->cursor = start;
    Decl* d = value == nullptr ? nullptr : decl_new(kPropCursor, parse(value), 0).value;
    w->win_decl[kPropCursor] = d;
    cursor_compute(w, s);
    return s->cursor;
  };
  EXPECT_EQ(compute("url(a) 1 2, pointer", 5), 2u);
  EXPECT_EQ(compute("help", 5), 6u);
  EXPECT_EQ(compute("initial", 5), 0u);
  EXPECT_EQ(compute("inherit", 5), 5u);
  EXPECT_EQ(compute("unset", 5), 5u);
  EXPECT_EQ(compute("revert", 5), 5u);
  EXPECT_EQ(compute("bogus", 5), 5u);
  EXPECT_EQ(compute(nullptr, 5), 5u);
}

TEST(CascadeCursor, PointerEvents) {
  EXPECT_EQ(pevents_keyword(non_ws_at(parse("VisiblePainted"), 0)), 2u);
  EXPECT_EQ(pevents_keyword(non_ws_at(parse("none"), 0)), 1u);
  EXPECT_EQ(pevents_keyword(non_ws_at(parse("auto"), 0)), 0u);
  EXPECT_EQ(pevents_keyword(non_ws_at(parse("bogus"), 0)), 3u);
  EXPECT_EQ(pevents_keyword(nullptr), 3u);
  EXPECT_TRUE(pevents_value_valid(parse("fill")));
  EXPECT_TRUE(pevents_value_valid(parse("revert-layer")));
  EXPECT_FALSE(pevents_value_valid(parse("bogus")));
  EXPECT_FALSE(pevents_value_valid(parse("auto none")));
  EXPECT_TRUE(pevents_value_valid(parse("auto var(--x)")));
  EXPECT_FALSE(pevents_value_valid(parse("")));

  WinnerTable table;
  WinnerTable* w = winner_new(&table);
  auto compute = [&](const char* value, uint32_t start) {
    Style* s = style_initial().value;
    s->pointer_events = start;
    Decl* d = decl_new(kPropPointerEvents, parse(value), 0).value;
    w->win_decl[kPropPointerEvents] = d;
    pevents_compute(w, s);
    return s->pointer_events;
  };
  EXPECT_EQ(compute("visiblePAINTED", 1), 0u);
  EXPECT_EQ(compute("none", 0), 1u);
  EXPECT_EQ(compute("initial", 1), 0u);
  EXPECT_EQ(compute("inherit", 1), 1u);
  EXPECT_EQ(compute("unset", 1), 1u);
  EXPECT_EQ(compute("bogus", 1), 1u);
}

// ---------------------------------------------------------------------------
// Shadow reach, gradient angle, transform matrix
// ---------------------------------------------------------------------------

TEST(CascadeGeometry, ShadowReach) {
  Style* s = style_initial().value;
  s->box_shadow[0] = 3, s->box_shadow[1] = -4, s->box_shadow[2] = 5, s->box_shadow[3] = -2;
  EXPECT_EQ(style_bsh_reach(s), 0.0);
  s->has_box_shadow = 1;
  EXPECT_EQ(style_bsh_reach(s), 19.0);
  s->more_shadow_count = 2;
  s->more_shadows[4] = 30;
  EXPECT_EQ(style_bsh_reach(s), 30.0);
  EXPECT_EQ(style_bsh_reach(nullptr), 0.0);
}

TEST(CascadeGeometry, GradientAngle) {
  Style* s = style_initial().value;
  s->gradient_angle = 1.25;
  EXPECT_EQ(style_gradient_angle_box(s, 100, 100), 1.25);
  s->gradient_corner = 3;  // top right
  EXPECT_NEAR(style_gradient_angle_box(s, 100, 100), math::kPi / 4, 1e-12);
  EXPECT_NEAR(style_gradient_angle_box(s, 200, 100), 0.4636476090008061, 1e-12);
  s->gradient_corner = 5;  // bottom left
  EXPECT_NEAR(style_gradient_angle_box(s, 100, 100), -3 * math::kPi / 4, 1e-12);
  EXPECT_EQ(style_gradient_angle_box(s, 100, 0), 1.25);
}

struct Mat {
  double m[6];
};

Mat matrix_of(std::initializer_list<std::pair<uint32_t, std::array<double, 6>>> fns, double w = 200,
              double h = 100, bool pct = false) {
  Style* s = style_initial().value;
  TxSide* t = style_tx_fresh(s);
  uint32_t i = 0;
  for (const auto& f : fns) {
    t->kinds[i] = f.first;
    for (int k = 0; k < 6; ++k) t->args[6 * i + k] = f.second[k];
    if (pct && f.first == 1) t->arg_units[6 * i] = kUnitPercent;
    ++i;
  }
  s->transform_count = i;
  Mat out;
  transform_matrix(s, out.m, w, h);
  return out;
}

TEST(CascadeGeometry, TransformMatrix) {
  Style* plain = style_initial().value;
  double m[6];
  transform_matrix(plain, m, 10, 10);
  EXPECT_EQ(m[0], 1.0);
  EXPECT_EQ(m[3], 1.0);
  EXPECT_EQ(m[4], 0.0);

  Mat none = matrix_of({{0, {5, 5, 5, 5, 5, 5}}});
  EXPECT_EQ(none.m[0], 1.0);
  EXPECT_EQ(none.m[4], 0.0);

  Mat tr = matrix_of({{1, {50, 10, 0, 0, 0, 0}}}, 200, 100, true);
  EXPECT_EQ(tr.m[4], 100.0);
  EXPECT_EQ(tr.m[5], 10.0);

  Mat rot = matrix_of({{3, {math::kHalfPi, 0, 0, 0, 0, 0}}});
  EXPECT_NEAR(rot.m[0], 0, 1e-12);
  EXPECT_NEAR(rot.m[1], 1, 1e-12);
  EXPECT_NEAR(rot.m[2], -1, 1e-12);
  EXPECT_NEAR(rot.m[3], 0, 1e-12);

  Mat skew = matrix_of({{4, {math::kHalfPi, 0, 0, 0, 0, 0}}});
  EXPECT_EQ(skew.m[2], 0.0);

  Mat ts = matrix_of({{1, {10, 0, 0, 0, 0, 0}}, {2, {2, 2, 0, 0, 0, 0}}});
  EXPECT_EQ(ts.m[4], 10.0);
  EXPECT_EQ(ts.m[0], 2.0);
  Mat st = matrix_of({{2, {2, 2, 0, 0, 0, 0}}, {1, {10, 0, 0, 0, 0, 0}}});
  EXPECT_EQ(st.m[4], 20.0);

  Mat mx = matrix_of({{5, {1, 2, 3, 4, 5, 6}}});
  for (int k = 0; k < 6; ++k) EXPECT_EQ(mx.m[k], k + 1.0);
}

TEST(CascadeGeometry, SmallNumerics) {
  EXPECT_EQ(fabs_s(-2.5), 2.5);
  EXPECT_EQ(fabs_s(3.0), 3.0);
  EXPECT_NEAR(tan_of(math::kPi / 4), 1.0, 1e-12);
  EXPECT_EQ(tan_of(math::kHalfPi), 0.0);
  double a[3] = {1, 2, 3};
  fx_set(a, 2, 9);
  EXPECT_EQ(fxr(a, 2), 9.0);
}

// ---------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------

TEST(CascadeGlobals, Cells) {
  set_viewport(800, 600);
  EXPECT_EQ(viewport_w(), 800.0);
  EXPECT_EQ(viewport_h(), 600.0);
  EXPECT_EQ(clip_vp_width, 800.0);
  EXPECT_EQ(clip_vp_height, 600.0);
  set_viewport(0, 0);

  cascade_counters[3] = 7;
  EXPECT_EQ(cascade_counter(3), 7u);
  EXPECT_EQ(cascade_counter(17), 0u);
  cascade_counter_null();
  EXPECT_EQ(cascade_counter(3), 0u);

  contents_seen_flag = 1;
  EXPECT_TRUE(contents_seen());

  uint64_t a = kz_now(), b = kz_now();
  EXPECT_GT(a, 0u);
  EXPECT_GE(b, a);
}

TEST(CascadeGlobals, GuardedSquareRoot) {
  EXPECT_TRUE(std::signbit(fsqrt_ok(-0.0)));
  EXPECT_EQ(fsqrt_ok(-0.0), 0.0);
  EXPECT_EQ(fsqrt_ok(INFINITY), INFINITY);
  EXPECT_TRUE(std::isnan(fsqrt_ok(NAN)));
  EXPECT_EQ(fsqrt_ok(4.0), 2.0);
  EXPECT_EQ(fsqrt_ok(1e308), math::sqrt(1e308));
}

}  // namespace
