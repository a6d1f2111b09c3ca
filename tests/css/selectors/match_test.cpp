// Selector matching over fixture documents: combinators, structural and
// attribute tests, the selector-list pseudo-classes with every form of
// :has(), element states, :lang(), hover and focus, shadow trees, and the
// guard against exponential backtracking.
#include <gtest/gtest.h>

#include <string>

#include "css/selectors/sel_support.h"
#include "css/selectors/selector.h"
#include "css/selectors/selector_internal.h"

using namespace seltest;

namespace {

struct MatchCase {
  const char* selector;
  const char* ids;
};

// Runs a table against a document; each case lists the ids of the elements
// matched, in tree order.
void run_table(Node* doc, const MatchCase* cases, size_t n, sel::MatchCtx* c) {
  for (size_t i = 0; i < n; ++i)
    EXPECT_EQ(ids(doc, cases[i].selector, c), cases[i].ids) << cases[i].selector;
}

// Ids matched by the list parsed with a tree scope and tested the way the
// cascade tests rule selectors.
std::string ids_scoped(Node* root, const std::string& selector, int32_t scope, sel::MatchCtx* c) {
  sel::set_parse_scope(scope);
  sel::Sel* list = parse(selector);
  sel::set_parse_scope(0);
  if (list == nullptr) return "!";
  std::string out;
  for (Node* n = root; n != nullptr; n = next_all(n, root)) {
    if (!node::node_is_elem(n)) continue;
    bool any = false;
    for (sel::Sel* s = list; s != nullptr && !any; s = s->next) any = sel::sel_matches_one(s, n, c);
    if (!any) continue;
    if (!out.empty()) out += ' ';
    out += id_of(n);
  }
  return out;
}

const char kBasic[] =
    "<!DOCTYPE html><html id=html><head id=head></head><body id=body>"
    "<div id=d1 class=\"a b\"><p id=p1 class=x>one</p>"
    "<p id=p2 class=y title=\"hello world\" data-x=\"EN-us\">two</p><span id=s1></span>"
    "<p id=p3 class=\"x y\"><em id=e1 class=z>3</em></p></div>"
    "<div id=d2 class=a><!--c--><p id=p4> </p></div>"
    "<ul id=ul><li id=l1></li><li id=l2></li><li id=l3></li><li id=l4></li><li id=l5></li></ul>"
    "<svg id=svg><foreignObject id=fo></foreignObject><linearGradient id=lg></linearGradient></svg>"
    "</body></html>";

const MatchCase kBasicCases[] = {
    {"*", "html head body d1 p1 p2 s1 p3 e1 d2 p4 ul l1 l2 l3 l4 l5 svg fo lg"},
    {"p", "p1 p2 p3 p4"},
    {"P", "p1 p2 p3 p4"},
    {".x", "p1 p3"},
    {".X", ""},
    {"#p2", "p2"},
    {"#P2", ""},
    {"p.x.y", "p3"},
    {"p#p1.x", "p1"},
    {"div p", "p1 p2 p3 p4"},
    {"div > p", "p1 p2 p3 p4"},
    {"div > em", ""},
    {"div em", "e1"},
    {"html em", "e1"},
    {".a > .x", "p1 p3"},
    {"p + p", "p2"},
    {"p ~ p", "p2 p3"},
    {"p + span", "s1"},
    {"span + p", "p3"},
    {"span ~ span", ""},
    {"p ~ span ~ p", "p3"},
    {".b .z", "e1"},
    {".a .b .z", ""},
    {"body > * > p:first-child", "p1 p4"},
    {"p:last-child", "p3 p4"},
    {"p:only-child", "p4"},
    {":only-child", "html e1 p4"},
    {"li:nth-child(2n+1)", "l1 l3 l5"},
    {"li:nth-child(odd)", "l1 l3 l5"},
    {"li:nth-child(-n+3)", "l1 l2 l3"},
    {"li:nth-last-child(-n+2)", "l4 l5"},
    {"li:nth-child(0)", ""},
    {"p:nth-of-type(2)", "p2"},
    {"p:nth-last-of-type(1)", "p3 p4"},
    {"p:first-of-type", "p1 p4"},
    {"p:last-of-type", "p3 p4"},
    {"p:only-of-type", "p4"},
    {"span:only-of-type", "s1"},
    {":empty", "head s1 l1 l2 l3 l4 l5 fo lg"},
    {":root", "html"},
    {":scope", "html"},
    {"[title]", "p2"},
    {"[TITLE]", "p2"},
    {"[title=\"hello world\"]", "p2"},
    {"[title=\"HELLO WORLD\"]", ""},
    {"[title=\"HELLO WORLD\" i]", "p2"},
    {"[title~=world]", "p2"},
    {"[title~=wor]", ""},
    {"[title^=hell]", "p2"},
    {"[title$=ld]", "p2"},
    {"[title*=\"o w\"]", "p2"},
    {"[data-x|=en i]", "p2"},
    {"[data-x|=en]", ""},
    {"[class~=y]", "p2 p3"},
    {"[id^=l]", "l1 l2 l3 l4 l5 lg"},
    {"[class]:not([class~=x])", "d1 p2 e1 d2"},
    // Names outside the HTML namespace compare exactly as written.
    {"foreignObject", "fo"},
    {"linearGradient", "lg"},
    {"lineargradient", ""},
    {"svg > *", "fo lg"},
    // Selector lists in pseudo-classes.
    {"div > :not(p)", "s1"},
    {"div > :not(.x, .y)", "s1 p4"},
    {":is(.x, .z)", "p1 p3 e1"},
    {":where(#p1, #p4)", "p1 p4"},
    {"p:is(:first-child, :last-child)", "p1 p3 p4"},
    {":is(div, ul) > :is(p, li):not(:nth-child(n+3))", "p1 p2 p4 l1 l2"},
    {":is(.a .z)", "e1"},
    {":not(:is(*))", ""},
    {"li:not(:not(:first-child))", "l1"},
    {":is(#nothing)", ""},
    // :has() in every relative form. The leading combinator picks the
    // candidates for the relative selector's subject compound; the compounds
    // to its left are matched from the candidate by the ordinary walk, so the
    // leftmost one may match the anchor or anything around it.
    {":has(> em)", "p3"},
    {"div:has(.z)", "d1"},
    {"div:has(> .z)", ""},
    {":has(+ span)", "p2"},
    {":has(~ span)", "p1 p2"},
    {"div:has(~ ul)", "d1 d2"},
    {"div:has(+ div)", "d1"},
    {"li:has(+ li + li + li + li)", "l3 l4"},
    {"li:has(+ li + li)", "l1 l2 l3 l4"},
    {"p:has(> .a .z)", "p3"},
    {"body:has(> .a em)", ""},
    {"li:has(~ li:last-child)", "l1 l2 l3 l4"},
    {":has(> .a .z)", "p3"},
    {"p:has(em):not(:has(span))", "p3"},
    {"body:has(> div p.x, ul)", "body"},
    {"ul:has(li:nth-child(5))", "ul"},
    {"ul:has(li:nth-child(6))", ""},
    {":is(:has(> li))", "ul"},
    {"li:has(*)", ""},
    {":has(.x) > .y", "p2 p3"},
    {"div:has(p + span) + div", "d2"},
};

TEST(SelMatch, BasicTable) {
  Node* doc = build(kBasic);
  sel::MatchCtx c;
  ctx_make(&c);
  run_table(doc, kBasicCases, sizeof kBasicCases / sizeof kBasicCases[0], &c);
  sel::ctx_free(&c);
}

TEST(SelMatch, SlowTextSwitchGivesTheSameAnswers) {
  Node* doc = build(kBasic);
  sel::MatchCtx c;
  ctx_make(&c);
  sel::sel_slow(true);
  run_table(doc, kBasicCases, sizeof kBasicCases / sizeof kBasicCases[0], &c);
  sel::sel_slow(false);
  sel::ctx_free(&c);
}

TEST(SelMatch, NodesThatAreNoElements) {
  Node* doc = build(kBasic);
  sel::MatchCtx c;
  ctx_make(&c);
  Node* p1 = by_id(doc, "p1");
  Node* text = p1->first_child;
  ASSERT_EQ(text->kind, node::kText);
  // The universal selector is true for any node; every other kind is false.
  EXPECT_TRUE(sel::match_simple(parse("*")->subject->first, text, &c));
  EXPECT_TRUE(sel::match_simple(parse("*")->subject->first, nullptr, &c));
  EXPECT_FALSE(sel::match_simple(parse(":not(p)")->subject->first, text, &c));
  EXPECT_FALSE(sel::match_simple(parse(":empty")->subject->first, doc, &c));
  // A universal compound with a combinator cannot climb from nothing.
  EXPECT_FALSE(sel::match_complex(parse("div *")->subject, nullptr, &c));
  EXPECT_FALSE(sel::sel_matches(parse("p"), nullptr, &c));
  sel::ctx_free(&c);
}

TEST(SelMatch, DetachedElementIsFirstOfEverything) {
  sel::MatchCtx c;
  ctx_make(&c);
  Node* e = node::elem_new(names::kAtomP, node::kNsHtml).value;
  for (const char* s : {":first-child", ":last-child", ":only-child", ":first-of-type",
                        ":nth-child(1)", ":nth-last-of-type(1)"})
    EXPECT_TRUE(sel::sel_matches(parse(s), e, &c)) << s;
  EXPECT_FALSE(sel::sel_matches(parse(":root"), e, &c));
  EXPECT_FALSE(sel::sel_matches(parse(":nth-child(2)"), e, &c));
  EXPECT_EQ(sel::elem_index(e, false), 1);
  EXPECT_EQ(sel::type_index(e, e, true), 1);
  sel::ctx_free(&c);
}

TEST(SelMatch, EmptyIgnoresCommentsButNotWhitespace) {
  Node* doc =
      build("<div id=a><!--x--></div><div id=b> </div><div id=c><?pi?></div><div id=d>x</div>");
  sel::MatchCtx c;
  ctx_make(&c);
  EXPECT_EQ(ids(doc, "div:empty", &c), "a c");
  sel::ctx_free(&c);
}

TEST(SelMatch, HoverFocusAndScope) {
  Node* doc = build(kBasic);
  sel::MatchCtx c;
  ctx_make(&c);
  EXPECT_EQ(ids(doc, ":hover", &c), "");
  EXPECT_EQ(ids(doc, ":focus, :focus-within, :focus-visible", &c), "");
  sel::ctx_set_hover(&c, by_id(doc, "e1"));
  sel::ctx_set_focus(&c, by_id(doc, "p2"));
  EXPECT_EQ(ids(doc, ":hover", &c), "html body d1 p3 e1");
  EXPECT_EQ(ids(doc, ":focus", &c), "p2");
  EXPECT_EQ(ids(doc, ":focus-visible", &c), "p2");
  EXPECT_EQ(ids(doc, ":focus-within", &c), "html body d1 p2");
  EXPECT_EQ(ids(doc, "div:hover > p:hover", &c), "p3");
  sel::ctx_set_scope(&c, by_id(doc, "d1"));
  EXPECT_EQ(ids(doc, ":scope", &c), "d1");
  EXPECT_EQ(ids(doc, ":scope > span", &c), "s1");
  sel::ctx_set_scope(&c, doc);  // not an element: no scope
  EXPECT_EQ(c.scope, nullptr);
  EXPECT_EQ(ids(doc, ":scope", &c), "html");
  sel::ctx_free(&c);
}

TEST(SelMatch, ElementStates) {
  Node* doc = build(
      "<a id=a1 href=\"\">x</a><a id=a2>y</a><map><area id=ar href=x></map><link id=lk href=x>"
      "<input id=i1 type=checkbox><input id=i2 type=text checked><input id=i3 type=DATE>"
      "<input id=i4 readonly><input id=i5 disabled><input id=i6 placeholder=p>"
      "<input id=i7 placeholder=p value=v><input id=i8 placeholder=\"\">"
      "<textarea id=ta placeholder=t>content</textarea>"
      "<select id=sel1><option id=o1><option id=o2 selected><option id=o3 selected></select>"
      "<select id=sel2><optgroup id=og><option id=o4></optgroup><option id=o5></select>"
      "<select id=sel3 multiple><option id=o6></select>"
      "<div id=dv><option id=o7></option></div>"
      "<fieldset id=fs disabled><legend id=lg1><input id=i9></legend><legend id=lg2><input "
      "id=i10></legend>"
      "<input id=i11><select id=sel4><option id=o8></select></fieldset>"
      "<select id=sel5><optgroup disabled id=og2><option id=o9></optgroup></select>"
      "<div id=ce1 contenteditable=FALSE></div><div id=ce2 contenteditable=\"\"></div>"
      "<div id=ce3 contenteditable=true></div>"
      "<button id=b1 required></button><input id=i12 required><select id=sel6 required></select>"
      "<div id=pop __popover_open></div>");
  sel::MatchCtx c;
  ctx_make(&c);
  const MatchCase cases[] = {
      {":link", "a1 ar lk"},
      {":any-link", "a1 ar lk"},
      {":visited", ""},
      {":checked", "i2 o3 o4 o6 o8 o9"},
      {":disabled", "i5 fs i10 i11 sel4 o8 og2 o9"},
      {"input:enabled", "i1 i2 i3 i4 i6 i7 i8 i9 i12"},
      {"option:enabled", "o1 o2 o3 o4 o5 o6 o7"},
      {"div:enabled, div:disabled, legend:disabled", ""},
      {":placeholder-shown", "i6 ta"},
      {":read-write", "i2 i3 i6 i7 i8 ta i9 ce2 ce3 i12"},
      {"input:read-only", "i1 i4 i5 i10 i11"},
      {"select:read-write", ""},
      {"select:read-only", "sel1 sel2 sel3 sel4 sel5 sel6"},
      {"div:read-only", "dv ce1 pop"},
      {":required", "i12 sel6"},
      {"select:optional", "sel1 sel2 sel3 sel4 sel5"},
      {"button:required, button:optional", ""},
      {":popover-open", "pop"},
      {":not(:defined)", ""},
  };
  run_table(doc, cases, sizeof cases / sizeof cases[0], &c);
  EXPECT_TRUE(sel::elem_has_placeholder(&c, by_id(doc, "i7")));
  EXPECT_FALSE(sel::elem_has_placeholder(&c, by_id(doc, "i8")));
  EXPECT_FALSE(sel::elem_has_placeholder(&c, by_id(doc, "dv")));
  EXPECT_EQ(sel::first_legend(&c, by_id(doc, "fs")), by_id(doc, "lg1"));
  sel::ctx_free(&c);
}

TEST(SelMatch, Lang) {
  Node* doc = build(
      "<html id=html lang=EN-us><head id=head></head><body id=body><div id=a lang=fr><p "
      "id=b></p></div>"
      "<p id=c lang=de-Latn-DE></p><p id=d lang=de-x-de></p><p id=e lang=\"\"></p><p id=f "
      "lang=eng></p>"
      "<p id=g lang=de-CH></p><svg id=s lang=fr><g id=sg></g></svg></body></html>");
  sel::MatchCtx c;
  ctx_make(&c);
  const MatchCase cases[] = {
      {":lang(en)", "html head body"},
      {":lang(EN-US)", "html head body"},
      {":lang(fr)", "a b s sg"},
      {":lang(\"de-de\")", "c"},
      {":lang(\"*-ch\")", "g"},
      {":lang(en, fr)", "html head body a b s sg"},
      {":lang(\"\")", "e"},
      {":lang(eng)", "f"},
      {":lang(\"*\")", "html head body a b c d f g s sg"},
      {"p:lang(de)", "c d g"},
  };
  run_table(doc, cases, sizeof cases / sizeof cases[0], &c);
  Node* bare = build("<p id=x></p>");
  EXPECT_EQ(ids(bare, ":lang(en)", &c), "");
  sel::ctx_free(&c);
}

// ---------------------------------------------------------------------------
// Shadow trees
// ---------------------------------------------------------------------------

struct ShadowDoc {
  Node* doc;
  int32_t scope;
};

ShadowDoc shadow_doc() {
  Node* doc = build(
      "<!DOCTYPE html><html id=html><body id=body><div id=outer class=o>"
      "<div id=host class=h><span id=l1 slot=a class=s>light</span><span "
      "id=l2>other</span></div></div>"
      "<div id=src><p id=sp class=o><slot id=slot1 name=a class=sl></slot></p><slot "
      "id=slot2></slot>"
      "<b id=sb></b></div></body></html>");
  node::Fragment* root = attach_shadow(by_id(doc, "host"), by_id(doc, "src"));
  return {doc, static_cast<int32_t>(root->shadow_scope)};
}

TEST(SelMatch, ShadowTreesWithoutScope) {
  ShadowDoc d = shadow_doc();
  sel::MatchCtx c;
  ctx_make(&c);
  const MatchCase cases[] = {
      {"b", "sb"},
      {".o #sb", "sb"},
      {"#outer #sb", "sb"},
      {"#host > #sb", "sb"},
      {"#host > p > slot", "slot1"},
      {":host", "host"},
      {":host(.h)", "host"},
      {":host(.o)", ""},
      {":host-context(.o)", "host"},
      {"::slotted(span)", ""},
      {":root", "html"},
      {"slot:first-child", "slot1"},
      {"#host > span", "l1 l2"},
  };
  run_table(d.doc, cases, sizeof cases / sizeof cases[0], &c);
  EXPECT_TRUE(sel::host_of_scope(by_id(d.doc, "host"), -1));
  EXPECT_TRUE(sel::host_of_scope(by_id(d.doc, "host"), d.scope));
  EXPECT_FALSE(sel::host_of_scope(by_id(d.doc, "host"), d.scope + 1));
  EXPECT_FALSE(sel::host_of_scope(by_id(d.doc, "outer"), -1));
  EXPECT_EQ(sel::up_parent(by_id(d.doc, "sb")), by_id(d.doc, "host"));
  sel::ctx_free(&c);
}

TEST(SelMatch, ShadowTreeStyleSheet) {
  ShadowDoc d = shadow_doc();
  sel::MatchCtx c;
  ctx_make(&c);
  const struct {
    const char* selector;
    const char* ids;
  } cases[] = {
      {"b", "sb"},
      {"span", ""},
      {"*", "sp slot1 slot2 sb"},
      {":host", "host"},
      {":host(.h)", "host"},
      {":host(.zz)", ""},
      {":host > p", "sp"},
      {":host p > slot", "slot1"},
      {":host-context(.o) b", "sb"},
      {":host-context(.h)", "host"},
      {":host-context(#html)", "host"},
      {":host-context(.s)", ""},
      {"::slotted(span)", "l1 l2"},
      {"::slotted(.s)", "l1"},
      {".sl::slotted(span)", "l1"},
      {"slot::slotted(*)", "l1 l2"},
      {"p > ::slotted(span)", "l1"},
      {".o ::slotted(*)", "l1"},
      {":host ::slotted(*)", "l1 l2"},
      {"#slot2::slotted(.s)", ""},
      {".o b", ""},
      {":is(b, span)", "sb"},
      {":not(b)", "sp slot1 slot2"},
  };
  for (const auto& k : cases)
    EXPECT_EQ(ids_scoped(d.doc, k.selector, d.scope, &c), k.ids) << k.selector;
  // The document's own sheet sees neither the shadow tree nor slotted forms.
  EXPECT_EQ(ids_scoped(d.doc, "p, b", 0, &c), "");
  EXPECT_EQ(ids_scoped(d.doc, "::slotted(span)", 0, &c), "");
  EXPECT_EQ(ids_scoped(d.doc, ":host", 0, &c), "");
  EXPECT_EQ(ids_scoped(d.doc, "#outer span", 0, &c), "l1 l2");
  // A rule of scope -1 behaves like a query.
  EXPECT_EQ(ids_scoped(d.doc, ".o #sb", -1, &c), "sb");
  // sel_matches_one leaves the selector's scope in place.
  sel::set_parse_scope(d.scope);
  sel::Sel* s = parse("b");
  sel::set_parse_scope(0);
  sel::sel_matches_one(s, by_id(d.doc, "sb"), &c);
  EXPECT_EQ(sel::cur_tree_scope, d.scope);
  // sel_outer: a subject with a host form or ::slotted().
  EXPECT_TRUE(sel::sel_outer(parse("a, :host")));
  EXPECT_TRUE(sel::sel_outer(parse(":host(.x)")));
  EXPECT_TRUE(sel::sel_outer(parse("::slotted(p)")));
  EXPECT_FALSE(sel::sel_outer(parse(":host p")));
  EXPECT_FALSE(sel::sel_outer(parse("a, b")));
  sel::ctx_free(&c);
}

// ---------------------------------------------------------------------------
// Backtracking guard
// ---------------------------------------------------------------------------

// Selectors that make a naive matcher retry the same pairs exponentially
// often; with the failure memo they answer at once.
TEST(SelMatch, DeepBacktrackingEndsQuickly) {
  std::string html = "<div id=top>";
  for (int i = 0; i < 400; ++i) html += "<div>";
  html += "<span id=leaf></span>";
  for (int i = 0; i < 400; ++i) html += "</div>";
  html += "</div><section id=sec>";
  for (int i = 0; i < 400; ++i) html += "<i></i>";
  html += "<b id=last></b></section>";
  Node* doc = build(html);
  sel::MatchCtx c;
  ctx_make(&c);
  Node* leaf = by_id(doc, "leaf");
  Node* last = by_id(doc, "last");
  std::string desc = ".nomatch", sib = ".nomatch";
  for (int i = 0; i < 24; ++i) {
    desc += " div";
    sib += " ~ i";
  }
  EXPECT_FALSE(sel::sel_matches(parse(desc + " span"), leaf, &c));
  EXPECT_TRUE(sel::sel_matches(parse("#top" + desc.substr(8) + " span"), leaf, &c));
  EXPECT_FALSE(sel::sel_matches(parse(sib + " ~ b"), last, &c));
  EXPECT_TRUE(sel::sel_matches(parse("i" + sib.substr(8) + " ~ b"), last, &c));
  EXPECT_TRUE(sel::sel_matches(parse("span:not(" + desc + " span)"), leaf, &c));
  sel::ctx_free(&c);
}

TEST(SelMatch, MeasureCounters) {
  sel::measure_null();
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(sel::measure_counter(i), 0u);
  EXPECT_EQ(sel::measure_counter(6), 0u);
  Node* doc = build(kBasic);
  sel::MatchCtx c;
  ctx_make(&c);
  sel::cls_cache_clear();
  // A class test of another element goes through the class cache: one fill,
  // then hits.
  Node* p3 = by_id(doc, "p3");
  EXPECT_TRUE(sel::sel_matches(parse(".x"), p3, &c));
  EXPECT_EQ(sel::measure_counter(3), 1u);
  EXPECT_EQ(sel::measure_counter(2), 1u);
  EXPECT_TRUE(sel::sel_matches(parse(".y"), p3, &c));
  EXPECT_EQ(sel::measure_counter(3), 1u);
  EXPECT_EQ(sel::measure_counter(2), 2u);
  EXPECT_EQ(sel::measure_counter(0), 0u);
  sel::measure_null();
  EXPECT_EQ(sel::measure_counter(2), 0u);
  sel::ctx_free(&c);
}

}  // namespace
