#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "css/cascade/rules.h"
#include "css/cascade/element.h"
#include "css/cascade/layers.h"
#include "support/alloc_fail.h"
#include "support/cascade_support.h"
#include "css/cascade/var.h"
#include "css/cascade/winner.h"
#include "css/queries/container.h"
#include "css/selectors/selector.h"
#include "css/selectors/rule_key.h"
#include "css/cascade/custom_props.h"
#include "css/cascade/rule_index.h"
#include "css/style/containers.h"
#include "css/style/decl.h"
#include "css/style/env.h"
#include "css/style/style.h"

using namespace cascade;
using castest::by_id;
using node::Node;

namespace {

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF008000, kBlue = 0xFF0000FF, kBlack = 0xFF000000;

// A selector-matching context on the stack.
struct Ctx {
  sel::MatchCtx c;
  Ctx() {
    sel::ctx_new(&c, castest::names());
    sel::ctx_init(&c);
  }
  ~Ctx() { sel::ctx_free(&c); }
  sel::MatchCtx* operator&() { return &c; }
};

struct Table {
  std::unique_ptr<WinnerTable> t{new WinnerTable};
  Table() { winner_new(t.get()); }
  operator WinnerTable*() { return t.get(); }
  WinnerTable* operator->() { return t.get(); }
};

// The declarations of an element's style attribute, or null.
rt::GcVec* inline_of(Node* e) {
  node::Chain* v = node::attr_value(e, castest::atom("style"), 0);
  if (v == nullptr) return nullptr;
  Result<rt::GcVec> d = parse_inline_declarations(castest::cv_list(castest::text_of(v)));
  EXPECT_EQ(d.status, 0u);
  return d.value;
}

Style* root_style() {
  Result<Style> r = style_root();
  EXPECT_EQ(r.status, 0u);
  return r.value;
}

// Two collected sheets in one chain: the user-agent text (origin 0), then
// the page's (origin 2).
Rule* chain_of(const std::string& page, const std::string& ua = "") {
  layer_reset();
  uint32_t next = 0;
  Rule* head = nullptr;
  Rule* tail = nullptr;
  append_chain(&head, &tail, castest::collect(ua, 0, nullptr, 0, &next));
  append_chain(&head, &tail, castest::collect(page, 2, nullptr, next, &next));
  return head;
}

// Styles every element of the document, parents first, through the index
// when one is given; the styles go into a map keyed by the element.
void style_tree(Node* n, Style* parent, Rule* chain, RIndex* index, sel::MatchCtx* ctx, WinnerTable* t,
                rt::GcMap* out) {
  for (Node* c = n->first_child; c != nullptr; c = c->next_sibling) {
    if (!node::node_is_elem(c)) continue;
    rt::GcVec* inl = inline_of(c);
    Result<Style> s = index != nullptr ? cascade_elem_index(index, chain, c, parent, ctx, t, inl)
                                       : cascade_elem_inline(chain, c, parent, ctx, t, inl);
    ASSERT_EQ(s.status, 0u);
    rt::gcmap_set(out, reinterpret_cast<uint64_t>(c), reinterpret_cast<uint64_t>(s.value));
    style_tree(c, s.value, chain, index, ctx, t, out);
    // Template contents and shadow trees are not styled here.
  }
}

rt::GcMap* styles(node::Document* doc, Rule* chain, RIndex* index = nullptr) {
  rt::MapResult m = rt::gcmap_new(false, true);
  Ctx ctx;
  Table t;
  style_tree(doc, root_style(), chain, index, &ctx, t, m.map);
  return m.map;
}

Style* style_at(rt::GcMap* m, Node* e) { return reinterpret_cast<Style*>(rt::gcmap_get(m, reinterpret_cast<uint64_t>(e), 0)); }

// One element's color in a page styled from the given sheets.
uint32_t color_of(const std::string& html, const std::string& css, const std::string& ua = "",
                  const char* id = "x") {
  node::Document* doc = castest::build(html);
  rt::GcMap* m = styles(doc, chain_of(css, ua));
  Node* e = by_id(doc, id);
  EXPECT_NE(e, nullptr);
  Style* s = style_at(m, e);
  return s == nullptr ? 0 : s->colors[0];
}

// ---------------------------------------------------------------------------
// Winners
// ---------------------------------------------------------------------------

TEST(Cascade, WinnersByOriginImportanceLayerSpecificityOrder) {
  const char* html = "<div class=outer><div class=inner><p id=x class=c>t</p></div></div>";
  struct Case {
    const char* css;
    const char* ua;
    uint32_t color;
  };
  const Case cases[] = {
      {"p { color: red } #x { color: green }", "", kGreen},
      {"#x { color: green } p { color: red !important }", "", kRed},
      {"p { color: red } p { color: blue }", "", kBlue},
      {"p { color: red; color: blue }", "", kBlue},
      {"#x, p { color: red } .c.c { color: green }", "", kRed},
      {"@layer a { #x { color: green } } p { color: red }", "", kRed},
      {"@layer a { p { color: green !important } } p { color: red !important }", "", kGreen},
      {"@layer a, b; @layer b { p { color: red } } @layer a { #x { color: green } }", "", kRed},
      {"@layer a, b; @layer b { p { color: red !important } } @layer a { p { color: green !important } }", "",
       kGreen},
      {"@layer a { @layer b { #x { color: red } } p { color: green } }", "", kGreen},
      {"@layer a { p { color: green } } @layer b { #x { color: revert-layer } }", "", kGreen},
      {"@layer a { p { color: green } } @layer b { p { color: red !important } } @layer b { #x { color: "
       "revert-layer !important } }",
       "", kGreen},
      {"@layer { #x { color: red } } @layer { p { color: green } }", "", kGreen},
      {"p { color: revert }", "p { color: blue }", kBlue},
      {"p { color: red }", "p { color: blue !important }", kBlue},
      {"p { color: red }", "#x { color: blue }", kRed},
      {"p { color: revert }", "", kBlack},
      {"@scope (.outer) { p { color: red } } @scope (.inner) { p { color: green } }", "", kGreen},
      {"@scope (.inner) { p { color: green } } @scope (.outer) { p { color: red } }", "", kGreen},
      {"@scope (.inner) { p { color: green } } p { color: red }", "", kGreen},
      {"@scope (.outer) to (.inner) { p { color: red } }", "", kBlack},
      {"@media print { p { color: red } } @media screen { p { color: green } }", "", kGreen},
      {"@supports (x: y) { p { color: green } }", "", kGreen},
  };
  for (const Case& c : cases) EXPECT_EQ(color_of(html, c.css, c.ua), c.color) << c.css << " | " << c.ua;
}

TEST(Cascade, StyleAttribute) {
  struct Case {
    const char* style;
    const char* css;
    const char* ua;
    uint32_t color;
  };
  const Case cases[] = {
      {"color: red", "#x { color: green }", "", kRed},
      {"color: red", "@layer a { #x { color: green } } #x#x#x { color: blue }", "", kRed},
      {"color: red", "#x { color: green !important }", "", kGreen},
      {"color: red !important", "#x#x { color: green !important }", "", kRed},
      {"color: red !important", "@layer a { p { color: green !important } }", "", kGreen},
      {"color: red !important", "", "p { color: blue !important }", kBlue},
      {"color: revert", "", "p { color: blue }", kBlue},
  };
  for (const Case& c : cases) {
    std::string html = std::string("<p id=x style=\"") + c.style + "\">t</p>";
    EXPECT_EQ(color_of(html, c.css, c.ua), c.color) << c.style << " | " << c.css;
  }
}

TEST(Cascade, WeakHintsRankBetweenUserAgentAndAuthor) {
  node::Document* doc = castest::build("<p id=x>t</p>");
  Node* p = by_id(doc, "x");
  Rule* chain = chain_of("@layer a { p { width: 30px } }", "p { width: 10px; height: 10px }");
  rt::GcVec* weak = parse_inline_declarations(castest::cv_list("width: 20px; height: 20px")).value;
  ASSERT_EQ(rt::gcvec_length(weak), 2u);
  for (uint64_t i = 0; i < rt::gcvec_length(weak); ++i) rt::gcvec_read<Decl>(weak, i)->flags |= kDeclWeakHint;
  Ctx ctx;
  Table t;
  Result<Style> s = cascade_elem_inline(chain, p, root_style(), &ctx, t, weak);
  ASSERT_EQ(s.status, 0u);
  EXPECT_EQ(s.value->lengths[12], 30);  // the layered author rule wins
  EXPECT_EQ(s.value->lengths[13], 20);  // the hint beats the user agent
}

TEST(Cascade, CountersOfThePlainCascade) {
  node::Document* doc = castest::build("<p id=x class=c>t</p>");
  Rule* chain = chain_of("p, .c { color: red } div, span { color: blue } #x { color: green }");
  Ctx ctx;
  Table t;
  uint64_t before[17];
  for (uint32_t i = 0; i < 17; ++i) before[i] = cascade_counter(i);
  Result<Style> s = cascade_elem(chain, by_id(doc, "x"), root_style(), &ctx, t);
  EXPECT_EQ(s.value->colors[0], kGreen);
  EXPECT_EQ(cascade_counter(kCntRules) - before[kCntRules], 3u);
  EXPECT_EQ(cascade_counter(kCntProbes) - before[kCntProbes], 5u);
  EXPECT_EQ(cascade_counter(kCntSelectors) - before[kCntSelectors], 5u);
  EXPECT_EQ(cascade_counter(kCntHits) - before[kCntHits], 3u);
  EXPECT_EQ(cascade_counter(17), 0u);
}

TEST(Cascade, RootElementOnlyUnderTheInitialStyle) {
  node::Document* doc = castest::build("<html><body><p id=x></p></body></html>");
  Node* html = doc->first_child;
  while (html != nullptr && !node::node_is_elem(html)) html = html->next_sibling;
  ASSERT_NE(html, nullptr);
  Ctx ctx;
  Table t;
  Result<Style> s = cascade_elem(nullptr, html, root_style(), &ctx, t);
  ASSERT_EQ(s.status, 0u);
  EXPECT_EQ(computing_root, 1u);
  s = cascade_elem(nullptr, html, s.value, &ctx, t);
  EXPECT_EQ(computing_root, 0u);
  s = cascade_elem(nullptr, by_id(doc, "x"), root_style(), &ctx, t);
  EXPECT_EQ(computing_root, 0u);
}

TEST(Cascade, KeyframeStylesFromDeclarationsAlone) {
  rt::GcVec* decls = parse_inline_declarations(castest::cv_list("color: blue; width: 7px")).value;
  Ctx ctx;
  Table t;
  uint64_t probes = cascade_counter(kCntProbes);
  Result<Style> s = cascade_elem_inline(nullptr, nullptr, root_style(), &ctx, t, decls);
  ASSERT_EQ(s.status, 0u);
  EXPECT_EQ(s.value->colors[0], kBlue);
  EXPECT_EQ(s.value->lengths[12], 7);
  EXPECT_EQ(s.value->before_style.get(), nullptr);
  EXPECT_EQ(cascade_counter(kCntProbes), probes);
}

TEST(Cascade, VariablesInDeclarations) {
  const char* html = "<div id=outer><p id=x>t</p></div>";
  struct Case {
    const char* css;
    double width;
    uint32_t unit;
  };
  const Case cases[] = {
      {"p { width: var(--w) }", 0, kUnitAuto},
      {"p { width: 3px; width: var(--w) }", 0, kUnitAuto},
      {"p { --w: 10px; width: var(--w) }", 10, kUnitPx},
      {"#outer { --w: 12px } p { width: var(--w) }", 12, kUnitPx},
      {"p { --w: 5px; width: calc(var(--w) * 2) }", 10, kUnitPx},
      {"p { width: var(--w, 4px) }", 4, kUnitPx},
      {"p { --a: var(--b); --b: var(--a); width: var(--a, 6px) }", 6, kUnitPx},
      {"p { --w: 1px } p { --w: 9px; width: var(--w) }", 9, kUnitPx},
      {"#x { --w: 8px } p { --w: 1px; width: var(--w) !important }", 8, kUnitPx},
      {"p { width: 11px !important } p { --w: 1px; width: var(--w) }", 11, kUnitPx},
      {"p { width: var(--w) !important } p { --w: 1px; width: 11px }", 1, kUnitPx},
  };
  for (const Case& c : cases) {
    node::Document* doc = castest::build(html);
    Style* s = style_at(styles(doc, chain_of(c.css)), by_id(doc, "x"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->units[12], c.unit) << c.css;
    if (c.unit == kUnitPx) {
      EXPECT_EQ(s->lengths[12], c.width) << c.css;
    }
  }
  // A shorthand is expanded after substitution: every longhand gets it.
  node::Document* doc = castest::build(html);
  Style* s = style_at(styles(doc, chain_of("p { --m: 5px; margin: var(--m) }")), by_id(doc, "x"));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s->lengths[i], 5) << i;
}

TEST(Cascade, CustomPropertyMapsOfElements) {
  node::Document* doc = castest::build("<div id=a><p id=b></p><p id=c></p><p id=d class=k></p></div>");
  rt::GcMap* m = styles(doc, chain_of("* { --u: 1 } #a { --own: 2; --two: 3 } .k { --u: 9 }"));
  Style* a = style_at(m, by_id(doc, "a"));
  Style* b = style_at(m, by_id(doc, "b"));
  Style* c = style_at(m, by_id(doc, "c"));
  Style* d = style_at(m, by_id(doc, "d"));
  // Both custom properties of one rule went to the map.
  EXPECT_NE(vars_lookup(a->vars, castest::chain("--own")), nullptr);
  EXPECT_NE(vars_lookup(a->vars, castest::chain("--two")), nullptr);
  // Children that only repeat what the parent has hold the parent's map.
  EXPECT_EQ(b->vars.get(), a->vars.get());
  EXPECT_EQ(c->vars.get(), a->vars.get());
  EXPECT_NE(d->vars.get(), a->vars.get());
  EXPECT_EQ(castest::show(vars_lookup(d->vars, castest::chain("--u"))), " 9 ");
  EXPECT_EQ(castest::show(vars_lookup(b->vars, castest::chain("--u"))), " 1 ");
}

TEST(Cascade, OrderWordsOfLongAndLateRules) {
  // The 64th and later declarations of a rule share one order word; the
  // later one still wins.
  std::string many = "p {";
  for (int i = 0; i < 70; ++i) many += " color: red;";
  many += " color: blue }";
  EXPECT_EQ(color_of("<p id=x>t</p>", many), kBlue);
  // Rules numbered from 2^20 on use their order as the order word.
  node::Document* doc = castest::build("<p id=x>t</p>");
  layer_reset();
  Ctx ctx;
  Table t;
  Rule* r = castest::collect("p { color: red; color: green } p { color: blue } ", 2, nullptr, 0x100000);
  EXPECT_EQ(cascade_elem(r, by_id(doc, "x"), root_style(), &ctx, t).value->colors[0], kBlue);
  EXPECT_EQ(t->win_order[1], 0x100001u);
  Rule* one = castest::collect("p { color: red; color: green }", 2, nullptr, 0x100000);
  EXPECT_EQ(cascade_elem(one, by_id(doc, "x"), root_style(), &ctx, t).value->colors[0], kGreen);
}

TEST(Cascade, PseudoElementsAndPlaceholders) {
  const char* css =
      "p::before { content: 'b' } p::after { color: red } #n::after { content: 'a'; display: none } "
      "input::placeholder { color: green } p::first-line { color: red }";
  node::Document* doc = castest::build(
      "<p id=x>t</p><p id=n>t</p><input id=i placeholder=hi><input id=j><textarea id=k placeholder=y></textarea>");
  for (int indexed = 0; indexed < 2; ++indexed) {
    Rule* chain = chain_of(css);
    RIndex* index = nullptr;
    if (indexed != 0) {
      Ctx ctx;
      index = rindex_build(chain, &ctx).value;
    }
    rt::GcMap* m = styles(doc, chain, index);
    Style* x = style_at(m, by_id(doc, "x"));
    ASSERT_NE(x->before_style.get(), nullptr) << indexed;
    EXPECT_EQ(x->after_style.get(), nullptr) << indexed;  // no content
    EXPECT_EQ(x->colors[0], kBlack) << indexed;           // ::first-line applies in no run
    Style* n = style_at(m, by_id(doc, "n"));
    EXPECT_NE(n->before_style.get(), nullptr);
    EXPECT_EQ(n->after_style.get(), nullptr) << indexed;  // display none
    Style* i = style_at(m, by_id(doc, "i"));
    ASSERT_NE(i->placeholder_style.get(), nullptr) << indexed;
    EXPECT_EQ(i->placeholder_style->colors[0], kGreen);
    EXPECT_EQ(style_at(m, by_id(doc, "j"))->placeholder_style.get(), nullptr) << indexed;
    EXPECT_EQ(style_at(m, by_id(doc, "k"))->placeholder_style.get(), nullptr) << indexed;  // no rule
  }
  // The pseudo-element bits: only a content rule for ::before sets bit 2.
  Ctx ctx;
  Table t;
  Rule* only_color = chain_of("p::before { color: red }");
  cascade_state.pe_bits = 0;
  Result<Style> s = cascade_elem(only_color, by_id(doc, "x"), root_style(), &ctx, t);
  EXPECT_EQ(s.value->before_style.get(), nullptr);
}

TEST(Cascade, ContainerRulesNeedTheirCondition) {
  container::cq_reset();
  node::Document* doc = castest::build("<div id=box><p id=x>t</p></div>");
  Node* box = by_id(doc, "box");
  Rule* chain = chain_of("@container (min-width: 400px) { p { color: red } } @container card { p { color: blue } }");
  // No measurements yet: every @container rule fails.
  Ctx ctx;
  Table t;
  EXPECT_EQ(cascade_elem(chain, by_id(doc, "x"), root_style(), &ctx, t).value->colors[0], kBlack);
  container::cq_meas_begin();
  container::cq_meas_add(box, 1, 500, 100, container::cq_name_hash(castest::chain("card")), 0);
  EXPECT_TRUE(container::cq_settle());
  EXPECT_EQ(cascade_elem(chain, by_id(doc, "x"), root_style(), &ctx, t).value->colors[0], kBlue);
  container::cq_dbg_set(container::kDbgRulesOff);
  EXPECT_EQ(cascade_elem(chain, by_id(doc, "x"), root_style(), &ctx, t).value->colors[0], kBlack);
  container::cq_dbg_set(0);
  container::cq_meas_begin();
  container::cq_meas_add(box, 1, 300, 100, 0, 0);
  EXPECT_TRUE(container::cq_settle());
  EXPECT_EQ(cascade_elem(chain, by_id(doc, "x"), root_style(), &ctx, t).value->colors[0], kBlack);
  container::cq_reset();
}

TEST(Cascade, OutOfMemoryLeavesTheElementUnstyled) {
  node::Document* doc = castest::build("<p class=v>t</p><p class=v>t</p>");
  Rule* chain = chain_of(".v { --a: 1px; --b: var(--a); width: var(--b); margin: var(--a) } p::before { content: 'x' }");
  Node* body = doc->first_child;
  while (!node::node_is_elem(body)) body = body->next_sibling;
  body = body->last_child;
  Node* p = body->first_child;
  Ctx ctx;
  Table t;
  Style* root = root_style();
  ASSERT_EQ(cascade_elem(chain, p, root, &ctx, t).status, 0u);
  uint64_t n =
      allocfail::count([&] { ASSERT_EQ(cascade_elem(chain, p, root, &ctx, t).status, 0u); });
  allocfail::each_point(n, [&](uint64_t k) {
    Result<Style> s = cascade_elem(chain, p, root, &ctx, t);
    EXPECT_EQ(s.status, 1u) << "allocation " << k << " of " << n;
    EXPECT_EQ(s.value, nullptr) << "allocation " << k << " of " << n;
    // The scratch map is free again.
    EXPECT_EQ(vs_active, 0u) << "allocation " << k << " of " << n;
  });
  // The next cascade works.
  Result<Style> s = cascade_elem(chain, p->next_sibling, root, &ctx, t);
  ASSERT_EQ(s.status, 0u);
  EXPECT_EQ(s.value->lengths[12], 1);
  EXPECT_NE(s.value->before_style.get(), nullptr);
}

TEST(Cascade, OutOfMemoryWhileHoldingTheScratchMapFreesIt) {
  // The custom property takes the shared scratch map; the var() declaration
  // after it needs the first new record of the run, the deferred list, and
  // the heap has none to give. Once through the rules, once through the
  // inline declarations.
  node::Document* doc = castest::build("<p id=x>t</p>");
  Node* p = by_id(doc, "x");
  Rule* rules = chain_of("p { --a: 1px; width: var(--a) }");
  rt::GcVec* inl = parse_inline_declarations(castest::cv_list("--b: 2px; height: var(--b)")).value;
  ASSERT_NE(inl, nullptr);
  const struct {
    Rule* chain;
    rt::GcVec* inline_decls;
    const char* path;
  } runs[] = {{rules, nullptr, "rules"}, {nullptr, inl, "inline declarations"}};
  Ctx ctx;
  Table t;
  Style* root = root_style();
  for (const auto& r : runs) {
    // A first run leaves the scratch map with room for the entries, so that
    // the first allocation of the run below is the deferred list.
    Result<Style> ok = cascade_elem_inline(r.chain, p, root, &ctx, t, r.inline_decls);
    ASSERT_EQ(ok.status, 0u) << r.path;
    ASSERT_EQ(vs_active, 0u) << r.path;

    rt::gc_fail_after(1);
    Result<Style> s = cascade_elem_inline(r.chain, p, root, &ctx, t, r.inline_decls);
    rt::gc_fail_after(0);
    EXPECT_EQ(s.status, 1u) << r.path;
    EXPECT_EQ(vs_active, 0u) << r.path;

    // The next element takes the scratch map again.
    rt::GcVec* companion = nullptr;
    EXPECT_EQ(varmap_begin(nullptr, &companion).value, vs_map()) << r.path;
    vs_active = 0;
    ASSERT_EQ(cascade_elem_inline(r.chain, p, root, &ctx, t, r.inline_decls).status, 0u) << r.path;
  }
}

// ---------------------------------------------------------------------------
// Indexed cascade
// ---------------------------------------------------------------------------

// Compares two styles field by field: plain fields byte for byte, the
// custom-property maps by their entries, pseudo-element styles recursively,
// other references by presence.
void expect_same_style(const Style* a, const Style* b, const std::string& where) {
  ASSERT_EQ(a == nullptr, b == nullptr) << where;
  if (a == nullptr) return;
  const rt::GcTypeInfo* info = rt::gc_type_info(gc::kTypeStyle);
  ASSERT_NE(info, nullptr);
  const auto* pa = reinterpret_cast<const uint8_t*>(a);
  const auto* pb = reinterpret_cast<const uint8_t*>(b);
  std::string diff;
  for (uint32_t off = 0; off < sizeof(Style); off += 8) {
    bool traced = false;
    for (uint32_t k = 0; k < info->n_traced; ++k) traced |= info->traced[k] == off;
    uint64_t wa, wb;
    std::memcpy(&wa, pa + off, 8);
    std::memcpy(&wb, pb + off, 8);
    if (traced) {
      if (off == offsetof(Style, vars)) continue;
      if (off == offsetof(Style, before_style) || off == offsetof(Style, after_style) ||
          off == offsetof(Style, placeholder_style)) {
        expect_same_style(reinterpret_cast<const Style*>(wa), reinterpret_cast<const Style*>(wb),
                          where + "/pseudo@" + std::to_string(off));
        continue;
      }
      if ((wa == 0) != (wb == 0)) diff += " ref@" + std::to_string(off);
    } else if (wa != wb) {
      diff += " @" + std::to_string(off);
    }
  }
  EXPECT_EQ(diff, "") << where;
  // Custom properties: the same names give the same value nodes.
  const VarMap* ma = a->vars;
  const VarMap* mb = b->vars;
  for (const VarMap* m = ma; m != nullptr; m = m->parent) {
    for (uint64_t i = 0; i < varmap_count(m); ++i) {
      const node::Chain* n = varmap_name(m, i);
      EXPECT_EQ(vars_lookup(ma, n), vars_lookup(mb, n)) << where << " " << castest::text_of(n);
    }
  }
}

const char* const kFixtureCss =
    ":root { --base: 4px; color: black } "
    "* { --u: 1 } html { font-size: 20px } "
    "div { margin: 1px } .a { color: red } .b { color: blue } #main { padding: var(--base) } "
    "div > p { width: 30px } p + p { height: 5px } ul li:first-child { color: green } "
    "[data-x] { border-top-width: 2px } a[href^='http'] { color: #123456 } input[type=text] { width: 50px } "
    ":is(h1, h2) { font-size: 30px } :where(.a, #main) { margin-left: 7px } :not(.a) > span { color: teal } "
    "span.a.b { color: navy } #main .a { --u: 2; width: calc(var(--u) * 10px) } "
    "@layer base { p { color: maroon !important } li { width: 3px } } "
    "@layer top { li { width: 9px } .b { color: revert-layer } } "
    "p::before { content: 'x'; color: olive } .b::after { content: attr(id) } "
    "input::placeholder { color: gray } "
    "svg { width: 100px } circle { width: 1px } CIRCLE { height: 2px } svg|circle { height: 3px } "
    "@scope (#main) { p { color: purple } } "
    "@media screen { .m { display: none } } @media print { .m { display: block } }";

const char* const kFixtureUa =
    "html, body, div, p, ul, li { display: block } li { display: list-item } p { margin: 1em 0 } "
    "span { color: inherit } input { width: 100px }";

const char* const kFixtureHtml =
    "<!doctype html><html><head><title>t</title></head><body>"
    "<div id=main class='a b'><p class=a>one</p><p class='b c' style='color: coral'>two</p>"
    "<ul><li>x</li><li class=b>y</li><li data-x=1>z</li></ul>"
    "<span class='a b'>s</span><span>t</span><a href='https://e'>l</a><a href=rel>m</a>"
    "<input type=text placeholder=p><input type=checkbox><textarea placeholder=q></textarea>"
    "<h1 class=m>h</h1><h2 id=two class='a'>g</h2>"
    "<svg><circle></circle><CIRCLE></CIRCLE></svg></div>"
    "<div id=a class=a>dup</div><p id=deep><span><span><b class=b>deep</b></span></span></p>"
    "</body></html>";

TEST(IndexedCascade, TheComparisonSeesDifferences) {
  node::Document* doc = castest::build("<p id=x>t</p>");
  Ctx ctx;
  Table t;
  Result<Style> a = cascade_elem(chain_of("p { color: red }"), by_id(doc, "x"), root_style(), &ctx, t);
  Result<Style> b = cascade_elem(chain_of("p { color: blue }"), by_id(doc, "x"), root_style(), &ctx, t);
  Result<Style> c = cascade_elem(chain_of("p { --v: 1 }"), by_id(doc, "x"), root_style(), &ctx, t);
  Result<Style> d = cascade_elem(chain_of("p { --v: 1 }"), by_id(doc, "x"), root_style(), &ctx, t);
  EXPECT_NONFATAL_FAILURE(expect_same_style(a.value, b.value, "colors"), "colors");
  EXPECT_NONFATAL_FAILURE(expect_same_style(c.value, d.value, "maps"), "--v");  // other value nodes
}

void expect_index_equals_chain(const std::string& html, const std::string& css, const std::string& ua) {
  node::Document* doc = castest::build(html);
  Rule* chain = chain_of(css, ua);
  RIndex* index = nullptr;
  {
    Ctx ctx;
    Result<RIndex> ix = rindex_build(chain, &ctx);
    ASSERT_EQ(ix.status, 0u);
    index = ix.value;
  }
  rt::GcMap* plain = styles(doc, chain);
  rt::GcMap* indexed = styles(doc, chain, index);
  uint32_t n = 0;
  for (Node* e = doc; e != nullptr; e = castest::next_all(e, doc)) {
    if (!node::node_is_elem(e)) continue;
    ++n;
    expect_same_style(style_at(plain, e), style_at(indexed, e), "element " + std::to_string(n));
  }
  EXPECT_GT(n, 0u);
}

TEST(IndexedCascade, SameStylesAsThePlainChain) {
  expect_index_equals_chain(kFixtureHtml, kFixtureCss, kFixtureUa);
  // With the extended index switched off every selector sits in the lists.
  selindex_set(0);
  expect_index_equals_chain(kFixtureHtml, kFixtureCss, kFixtureUa);
  selindex_set(1);
}

TEST(IndexedCascade, SameStylesWithTheUserAgentSheet) {
  // The user-agent sheet is large and varied; it makes a good fixture.
  std::string ua = castest::ua_sheet_text();
  expect_index_equals_chain(
      "<table border=1><tr valign=top><td>a<th>b</table><details open><summary>s</summary><p>x</details>"
      "<dialog open>d</dialog><textarea cols=3 rows=7></textarea><input type=radio checked>"
      "<select><option selected>o</select><a href=x>l</a><ol><li>i<ul><li>j</ul></ol>",
      "", ua);
}

TEST(IndexedCascade, KeyLimits) {
  std::string c63, c64;
  for (int i = 0; i < 63; ++i) c63 += " k" + std::to_string(i);
  c64 = c63 + " k63";
  std::string attrs;
  for (int i = 0; i < 65; ++i) attrs += " a" + std::to_string(i) + "=1";
  node::Document* doc =
      castest::build("<p id=x class='" + c63 + "'></p><p id=y class='" + c64 + "'></p><p id=z" + attrs + "></p>");
  Rule* chain = chain_of(".k5 { color: red }");
  Ctx ctx;
  Table t;
  RIndex* index = rindex_build(chain, &ctx).value;
  struct Case {
    const char* id;
    uint64_t idx, full;
  };
  const Case cases[] = {{"x", 1, 0}, {"y", 0, 1}, {"z", 1, 1}};
  for (const Case& c : cases) {
    uint64_t i0 = cascade_counter(kCntIndexed), f0 = cascade_counter(kCntFull);
    Result<Style> s = cascade_elem_index(index, chain, by_id(doc, c.id), root_style(), &ctx, t, nullptr);
    ASSERT_EQ(s.status, 0u);
    EXPECT_EQ(cascade_counter(kCntIndexed) - i0, c.idx) << c.id;
    EXPECT_EQ(cascade_counter(kCntFull) - f0, c.full) << c.id;
    EXPECT_EQ(s.value->colors[0], std::string(c.id) == "z" ? kBlack : kRed) << c.id;
  }
}

TEST(IndexedCascade, RulesReachedTwice) {
  node::Document* doc = castest::build("<p id=px class=x></p><div id=a class=a></div>");
  Ctx ctx;
  Table t;
  // A rule with the selectors p and .x is applied once per selector.
  Rule* chain = chain_of("p, .x { color: red } #a { color: blue }");
  RIndex* index = rindex_build(chain, &ctx).value;
  uint64_t h0 = cascade_counter(kCntHits);
  Result<Style> s = cascade_elem_index(index, chain, by_id(doc, "px"), root_style(), &ctx, t, nullptr);
  EXPECT_EQ(cascade_counter(kCntHits) - h0, 2u);
  EXPECT_EQ(s.value->colors[0], kRed);
  // The atom a is looked up in the id map and the class map twice each.
  h0 = cascade_counter(kCntHits);
  uint64_t ids0 = cascade_counter(uint64_t{kCntProbeKind} + kBkId);
  s = cascade_elem_index(index, chain, by_id(doc, "a"), root_style(), &ctx, t, nullptr);
  EXPECT_EQ(cascade_counter(kCntHits) - h0, 2u);
  EXPECT_EQ(cascade_counter(uint64_t{kCntProbeKind} + kBkId) - ids0, 2u);
  EXPECT_EQ(s.value->colors[0], kBlue);
}

TEST(IndexedCascade, RootListAndForeignElements) {
  node::Document* doc = castest::build("<html><body><svg id=s><rect id=r></rect></svg></body></html>");
  Rule* chain = chain_of(":root { color: red } rect { color: blue } RECT { color: green }");
  Ctx ctx;
  Table t;
  RIndex* index = rindex_build(chain, &ctx).value;
  Node* html = doc->first_child;
  while (!node::node_is_elem(html)) html = html->next_sibling;
  EXPECT_EQ(cascade_elem_index(index, chain, html, root_style(), &ctx, t, nullptr).value->colors[0], kRed);
  Node* rect = by_id(doc, "r");
  Result<Style> plain = cascade_elem(chain, rect, root_style(), &ctx, t);
  Result<Style> viaidx = cascade_elem_index(index, chain, rect, root_style(), &ctx, t, nullptr);
  EXPECT_EQ(plain.value->colors[0], viaidx.value->colors[0]);
  // A detached element's top never reaches the root list.
  Result<node::Elem> lone = node::elem_new(castest::atom("div"), node::kNsHtml);
  EXPECT_EQ(cascade_elem_index(index, chain, lone.value, root_style(), &ctx, t, nullptr).value->colors[0], kBlack);
  // A node that is not an element: inline declarations alone, no counters.
  uint64_t p0 = cascade_counter(kCntProbes);
  rt::GcVec* decls = parse_inline_declarations(castest::cv_list("color: blue")).value;
  Result<node::Text> tn = node::text_new(castest::chain("t"));
  Result<Style> text = cascade_elem_index(index, chain, tn.value, root_style(), &ctx, t, decls);
  EXPECT_EQ(text.value->colors[0], kBlue);
  EXPECT_EQ(cascade_counter(kCntProbes), p0);
}

// ---------------------------------------------------------------------------
// Rule-match tests and index figures
// ---------------------------------------------------------------------------

TEST(RuleMatchTests, CountsOverTheChainAndThroughTheIndex) {
  node::Document* doc = castest::build(
      "<p id=p>t</p><div id=d class=x></div><div id=a class=a></div><span id=s data-q=1></span>"
      "<svg><circle id=c></circle></svg>");
  Rule* chain = chain_of("p::before { content: 'x' } div, .x { color: red } #a { color: blue } [data-q] { } circle { }");
  Ctx ctx;
  RIndex* index = rindex_build(chain, &ctx).value;
  struct Case {
    const char* id;
    uint32_t full, indexed;
    bool delta;
  };
  const Case cases[] = {{"p", 1, 1, true}, {"d", 2, 2, true}, {"a", 2, 3, true}, {"s", 1, 1, true}, {"c", 1, 1, true}};
  for (const Case& c : cases) {
    Node* e = by_id(doc, c.id);
    EXPECT_EQ(cascade_hit_full(chain, e, &ctx), c.full) << c.id;
    EXPECT_EQ(cascade_hit_index(index, e, &ctx), c.indexed) << c.id;
    EXPECT_EQ(delta_hit(index, e, &ctx), c.delta) << c.id;
  }
  // The #a selector counts twice through the index and is no missed key.
  EXPECT_EQ(kask_fehlschluessel(chain, by_id(doc, "a"), &ctx), 0u);
  // An attribute key is always reported as missed; a foreign type is covered.
  uint64_t missed = kask_fehlschluessel(chain, by_id(doc, "s"), &ctx);
  EXPECT_EQ(missed >> 32, 4u);
  EXPECT_EQ(static_cast<uint32_t>(missed), castest::atom("data-q"));
  EXPECT_EQ(kask_fehlschluessel(chain, by_id(doc, "c"), &ctx), 0u);

  Rule* empty_chain = chain_of("");
  RIndex* empty = rindex_build(empty_chain, &ctx).value;
  EXPECT_TRUE(delta_hit(nullptr, by_id(doc, "p"), &ctx));
  EXPECT_FALSE(delta_hit(empty, by_id(doc, "p"), &ctx));
  EXPECT_TRUE(delta_hit(empty, nullptr, &ctx));
  EXPECT_EQ(cascade_hit_full(nullptr, by_id(doc, "p"), &ctx), 0u);

  std::string classes;
  for (int i = 0; i < 70; ++i) classes += " q" + std::to_string(i);
  node::Document* many = castest::build("<p id=m class='" + classes + "'></p>");
  EXPECT_EQ(cascade_hit_index(index, by_id(many, "m"), &ctx), 0u);
  EXPECT_TRUE(delta_hit(empty, by_id(many, "m"), &ctx));
  EXPECT_EQ(kask_fehlschluessel(chain, by_id(many, "m"), &ctx), 0u);
}

TEST(RuleMatchTests, IndexFigures) {
  const char* css = "* { } .a { } .b { } #i { } p { } P { } [x] { } :root { } :is(.a) { } :not(p) { } :hover { }";
  Ctx ctx;
  uint64_t on[10], off[10];
  for (int pass = 0; pass < 2; ++pass) {
    selindex_set(pass == 0 ? 1 : 0);
    Rule* chain = chain_of(css);
    RIndex* index = rindex_build(chain, &ctx).value;
    for (uint32_t f = 0; f < 10; ++f) (pass == 0 ? on : off)[f] = rindex_eimer(index, f);
    EXPECT_EQ(rindex_eimer(index, 8), index->sel_count);
    EXPECT_EQ(rindex_eimer(index, 9), 11u);
    EXPECT_EQ(rb_length(index->root_rules), rindex_eimer(index, 7));
    uint64_t census = 0;
    for (uint32_t c = 0; c < 6; ++c) census += rindex_restart(index, c);
    EXPECT_EQ(census, rindex_eimer(index, 0));
    EXPECT_EQ(rindex_restart(index, 1), 1u);  // the universal selector
  }
  selindex_set(1);
  EXPECT_EQ(on[3], 2u);   // class keys
  EXPECT_EQ(on[4], 1u);   // id keys
  EXPECT_EQ(on[7], 1u);   // :root
  EXPECT_EQ(off[7], 0u);
  EXPECT_EQ(off[5], 0u);  // no attribute map
  EXPECT_EQ(off[1], 0u);  // no foreign-type map
  EXPECT_EQ(off[6], 2u);  // every type selector in the foreign list
  EXPECT_GT(off[0], on[0]);
  EXPECT_EQ(rindex_eimer(nullptr, 0), 0u);
  EXPECT_EQ(rindex_restart(nullptr, 0), 0u);
  EXPECT_EQ(rb_length(nullptr), 0u);
}

}  // namespace
