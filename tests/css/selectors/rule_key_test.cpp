// Rule-index keys of selectors and elements, and the ancestor class filter.
#include "css/selectors/rule_key.h"

#include <gtest/gtest.h>

#include <string>

#include "css/selectors/ancestor_bits.h"
#include "css/selectors/sel_support.h"
#include "css/selectors/selector_internal.h"

using namespace seltest;

namespace {

TEST(SelKey, SelectorBuckets) {
  sel::MatchCtx c;
  ctx_make(&c);
  const struct {
    const char* selector;
    uint32_t kind;
    const char* atom;  // "" for atom 0
  } cases[] = {
      {"div.a#x", 3, "x"},
      {"#x.a", 3, "x"},
      {".a.b", 2, "a"},
      {"span.a", 2, "a"},
      {".a span", 1, "span"},
      {"span[href]", 1, "span"},
      {"SPAN", 1, "span"},
      {"[x]span", 1, "span"},
      {"[href]", 4, "href"},
      {"[HREF=x][y]", 4, "href"},
      {"*", 0, ""},
      {":hover", 0, ""},
      {"*.a", 2, "a"},
      {":is(.a)", 0, ""},
      {"::slotted(p)", 0, ""},
      {"p::slotted(.a)", 0, ""},
      {":host", 0, ""},
      {"a > #Id", 3, "Id"},
      {".A", 2, "A"},
  };
  for (const auto& k : cases) {
    uint32_t a = 99;
    EXPECT_EQ(selkey::sel_key(parse(k.selector), &c, &a), k.kind) << k.selector;
    EXPECT_EQ(a, k.atom[0] == 0 ? 0u : atom(k.atom)) << k.selector;
  }
  uint32_t a = 99;
  EXPECT_EQ(selkey::sel_key(nullptr, &c, &a), 0u);
  EXPECT_EQ(a, 0u);
  sel::ctx_free(&c);
}

TEST(SelKey, RestartAndShapeQueries) {
  const struct {
    const char* selector;
    uint32_t restart;
  } restarts[] = {{"*", 1},       {"::before", 1}, {":is(a)", 2},  {":where(a)", 2},
                  {":not(a)", 3}, {":hover", 4},   {":has(a)", 4}, {"div", 5},
                  {".a", 5},      {"#a", 5},       {"[x]", 5},     {"a :hover", 4}};
  for (const auto& k : restarts)
    EXPECT_EQ(selkey::sel_restart(parse(k.selector)), k.restart) << k.selector;
  EXPECT_EQ(selkey::sel_restart(nullptr), 0u);

  EXPECT_EQ(selkey::sel_is_n(parse(":is(a, b, c)")), 3u);
  EXPECT_EQ(selkey::sel_is_n(parse("p :where(.x)")), 1u);
  EXPECT_EQ(selkey::sel_is_n(parse(":is(a):hover")), 0u);
  EXPECT_EQ(selkey::sel_is_n(parse("a:is(b)")), 0u);
  EXPECT_EQ(selkey::sel_is_n(parse(":not(a)")), 0u);

  sel::MatchCtx c;
  ctx_make(&c);
  sel::Sel* is = parse(":is(#x, .y, p, :hover)");
  const struct {
    uint32_t kind;
    const char* atom;
  } keys[] = {{3, "x"}, {2, "y"}, {1, "p"}, {0, ""}, {0, ""}};
  for (uint32_t i = 0; i < 5; ++i) {
    uint32_t a = 99;
    EXPECT_EQ(selkey::sel_is_key(is, i, &c, &a), keys[i].kind) << i;
    EXPECT_EQ(a, keys[i].atom[0] == 0 ? 0u : atom(keys[i].atom)) << i;
  }
  sel::ctx_free(&c);

  EXPECT_EQ(selkey::sel_typ_xatom(parse("DIV.a")), atom("DIV"));
  EXPECT_EQ(selkey::sel_typ_xatom(parse(".a DIV")), atom("DIV"));
  EXPECT_EQ(selkey::sel_typ_xatom(parse(".a div")), atom("div"));
  EXPECT_EQ(selkey::sel_typ_xatom(parse(".a")), 0u);
  EXPECT_EQ(selkey::sel_typ_xatom(parse("*.a p")), atom("p"));
  EXPECT_EQ(selkey::sel_typ_xatom(parse("#x span")), atom("span"));
  EXPECT_EQ(selkey::sel_typ_xatom(parse("span #x")), 0u);
  EXPECT_EQ(selkey::sel_typ_xatom(parse("[x]:hover")), 0u);

  EXPECT_EQ(selkey::sel_hat_root(parse(":root")), 1u);
  EXPECT_EQ(selkey::sel_hat_root(parse("html:root.x")), 1u);
  EXPECT_EQ(selkey::sel_hat_root(parse(":root p")), 0u);
}

TEST(SelKey, ElementKeysAndAttributeNames) {
  std::string many;
  for (int i = 0; i < 64; ++i) many += " c" + std::to_string(i);
  Node* doc = build(
      "<p id=k1 class=\"  a b\ta \" href=x></p><p id=\"\" class=a></p>"
      "<p class=\"" +
      many + "\"></p><p id=z class=\"" + many + "\"></p>");
  sel::MatchCtx c;
  ctx_make(&c);
  Node* body = by_id(doc, "k1")->parent;
  Node* p1 = node::child_at(body, 0);
  Node* p2 = node::child_at(body, 1);
  Node* p3 = node::child_at(body, 2);
  Node* p4 = node::child_at(body, 3);
  uint32_t out[64];

  EXPECT_EQ(selkey::elem_key(p1, &c, out), 4);
  EXPECT_EQ(out[0], atom("k1"));
  EXPECT_EQ(out[1], atom("a"));
  EXPECT_EQ(out[2], atom("b"));
  EXPECT_EQ(out[3], atom("a"));
  EXPECT_EQ(c.key_elem, p1);
  EXPECT_EQ(c.key_has_id, 1u);
  EXPECT_EQ(c.key_id, atom("k1"));
  EXPECT_EQ(c.key_class_n, 3u);
  EXPECT_TRUE(sel::cur_has_class(&c, atom("b")));
  EXPECT_FALSE(sel::cur_has_class(&c, atom("k1")));

  // Class and id tests of the keyed element are answered from the key.
  sel::measure_null();
  EXPECT_TRUE(sel::sel_matches(parse(".b#k1"), p1, &c));
  EXPECT_FALSE(sel::sel_matches(parse("#k2"), p1, &c));
  EXPECT_EQ(sel::measure_counter(0), 1u);
  EXPECT_EQ(sel::measure_counter(1), 0u);

  EXPECT_EQ(selkey::elem_key(p2, &c, out), 1);  // an empty id gives no key
  EXPECT_EQ(out[0], atom("a"));
  EXPECT_EQ(c.key_has_id, 0u);
  EXPECT_EQ(selkey::elem_key(p3, &c, out), 64);
  EXPECT_EQ(c.key_elem, p3);
  EXPECT_EQ(c.key_class_n, 64u);
  EXPECT_EQ(selkey::elem_key(p4, &c, out), -1);
  EXPECT_EQ(c.key_elem, nullptr);
  EXPECT_EQ(c.key_class_n, 0u);
  EXPECT_EQ(c.key_has_id, 0u);
  EXPECT_EQ(selkey::elem_key(p1->first_child, &c, out), 0);
  EXPECT_EQ(selkey::elem_key(nullptr, &c, out), 0);
  EXPECT_EQ(c.key_elem, nullptr);

  uint32_t names_out[4];
  EXPECT_EQ(selkey::elem_merkmale(p1, names_out, 4), 3);
  EXPECT_EQ(names_out[0], atom("id"));
  EXPECT_EQ(names_out[1], atom("class"));
  EXPECT_EQ(names_out[2], atom("href"));
  EXPECT_EQ(selkey::elem_merkmale(p1, names_out, 2), -1);
  EXPECT_EQ(selkey::elem_merkmale(p1->first_child, names_out, 4), 0);
  EXPECT_EQ(selkey::elem_merkmale(nullptr, names_out, 4), 0);
  sel::ctx_free(&c);
}

// Collected ancestor atoms of a selector, as names.
std::string collected(const std::string& selector) {
  sel::Sel* s = parse(selector);
  sel::anc_collect(s);
  std::string out;
  for (uint32_t i = 0; i + 1 < s->anc_state; ++i)
    out += (i ? " " : "") + atom_text(s->anc_atoms[i]);
  for (uint32_t i = s->anc_state - 1; i < 4; ++i) EXPECT_EQ(s->anc_atoms[i], 0u) << selector;
  return out;
}

TEST(SelAncestorFilter, CollectsRequiredAncestorClasses) {
  const struct {
    const char* selector;
    const char* atoms;
  } cases[] = {
      {".a .b", "a"},
      {".a > .b .c", "b a"},
      {".a + .b", ""},
      {".a ~ .b .c", "b"},
      {".a .b.c .d", "b c a"},
      {".a .b .c .d .e .f", "e d c b"},
      {".a .a .b", "a"},
      {"#x .a", ""},
      {"div.a > p", "a"},
      {":is(.a) p", ""},
      {".b", ""},
      {".x ::slotted(.y)", ""},
  };
  for (const auto& k : cases) EXPECT_EQ(collected(k.selector), k.atoms) << k.selector;
}

TEST(SelAncestorFilter, RejectsWhatAncestorsCannotHave) {
  std::string many;
  for (int i = 0; i < 17; ++i) many += " m" + std::to_string(i);
  Node* doc = build(
      "<div id=top class=\"t u\"><section id=mid><p id=leaf></p></section></div>"
      "<div id=many class=\"" +
      many + "\"><p id=deep></p></div>");
  sel::MatchCtx c;
  ctx_make(&c);
  sel::cls_cache_clear();
  sel::anc_set_enabled(true);
  Node* leaf = by_id(doc, "leaf");
  Node* deep = by_id(doc, "deep");
  uint32_t out[64];
  ASSERT_EQ(selkey::elem_key(leaf, &c, out), 1);
  EXPECT_EQ(c.anc_elem, leaf);
  EXPECT_TRUE(sel::anc_has(&c, atom("t")));
  EXPECT_TRUE(sel::anc_has(&c, atom("u")));
  EXPECT_FALSE(sel::anc_has(&c, atom("leaf")));  // ids never enter the bits

  sel::measure_null();
  EXPECT_TRUE(sel::anc_pass(parse(".t p"), &c));
  EXPECT_FALSE(sel::anc_pass(parse(".zz p"), &c));
  EXPECT_TRUE(sel::anc_pass(parse("p"), &c));  // nothing to test: not counted
  EXPECT_EQ(sel::measure_counter(4), 2u);
  EXPECT_EQ(sel::measure_counter(5), 1u);
  // sel_matches_one consults the filter for the keyed element only.
  EXPECT_TRUE(sel::sel_matches_one(parse(".u #leaf"), leaf, &c));
  EXPECT_FALSE(sel::sel_matches_one(parse(".zz p"), leaf, &c));
  EXPECT_EQ(sel::measure_counter(5), 2u);

  // Below an ancestor with more than 16 classes every test passes.
  ASSERT_EQ(selkey::elem_key(deep, &c, out), 1);
  EXPECT_TRUE(sel::anc_pass(parse(".zz p"), &c));
  for (uint64_t w : c.anc_bits) EXPECT_EQ(w, ~0ull);

  // An attribute set anywhere makes the cached bits stale.
  Node* mid = by_id(doc, "mid");
  node::Chain* v = node::chain_new().value;
  node::chain_push(v, 'n');
  node::attr_set(mid, atom("class"), node::kNsNone, v);
  sel::cls_cache_clear();  // as the DOM's attribute setters do
  ASSERT_EQ(selkey::elem_key(leaf, &c, out), 1);
  EXPECT_TRUE(sel::anc_has(&c, atom("n")));
  EXPECT_TRUE(sel::anc_pass(parse(".n .t p"), &c));

  // anc_bits_incl of the element itself includes its own classes.
  uint64_t bits[8];
  sel::anc_bits_incl(&c, by_id(doc, "top"), bits);
  EXPECT_TRUE(ancbits::ab_bit(bits, ancbits::ab_h1(atom("t"))));
  sel::anc_bits_incl(&c, doc, bits);
  for (uint64_t w : bits) EXPECT_EQ(w, 0u);

  // With the filter off, keys carry no ancestor bits.
  sel::anc_set_enabled(false);
  ASSERT_EQ(selkey::elem_key(leaf, &c, out), 1);
  EXPECT_EQ(c.anc_elem, nullptr);
  sel::anc_prepare(&c, leaf);
  EXPECT_EQ(c.anc_elem, nullptr);
  sel::anc_set_enabled(true);
  sel::anc_prepare(&c, leaf);
  EXPECT_EQ(c.anc_elem, leaf);
  sel::ctx_free(&c);
}

// The bits of an element in a shadow tree include its host's ancestors, the
// way the descendant combinator crosses the shadow root.
TEST(SelAncestorFilter, ShadowRootPassesToHost) {
  Node* doc = build(
      "<div id=outer class=o><div id=host class=h></div></div><div id=src><b id=sb></b></div>");
  node::Fragment* root = attach_shadow(by_id(doc, "host"), by_id(doc, "src"));
  int32_t scope = static_cast<int32_t>(root->shadow_scope);
  sel::MatchCtx c;
  ctx_make(&c);
  sel::cls_cache_clear();
  Node* sb = by_id(doc, "sb");
  uint32_t out[64];
  ASSERT_EQ(selkey::elem_key(sb, &c, out), 1);
  EXPECT_TRUE(sel::anc_has(&c, atom("h")));
  EXPECT_TRUE(sel::anc_has(&c, atom("o")));
  sel::set_parse_scope(scope);
  sel::Sel* host_form = parse(":host.h b");
  sel::set_parse_scope(-1);
  sel::Sel* any_scope = parse(".o b");
  sel::set_parse_scope(0);
  EXPECT_TRUE(sel::sel_matches_one(host_form, sb, &c));
  EXPECT_TRUE(sel::sel_matches_one(any_scope, sb, &c));
  sel::ctx_free(&c);
}

TEST(AncBits, HashesAndWords) {
  EXPECT_EQ(ancbits::ab_h1(1), 55u);
  EXPECT_EQ(ancbits::ab_h2(1), 316u);
  EXPECT_EQ(ancbits::ab_h1(1000), 179u);
  EXPECT_EQ(ancbits::ab_h2(1000), 123u);
  EXPECT_EQ(ancbits::ab_h1(70000), 266u);
  EXPECT_EQ(ancbits::ab_h2(70000), 60u);
  uint64_t w[8];
  ancbits::ab_fill(w, 0);
  ancbits::ab_add(w, 0);
  for (uint64_t x : w) EXPECT_EQ(x, 0u);
  ancbits::ab_add(w, 1);
  EXPECT_EQ(ancbits::ab_ld(w, 0), 1ull << 55);
  EXPECT_EQ(ancbits::ab_ld(w, 4), 1ull << (316 - 256));
  ancbits::ab_st(w, 7, 5);
  EXPECT_EQ(w[7], 5u);
  ancbits::ab_fill(w, ~0ull);
  EXPECT_EQ(w[3], ~0ull);
  int x = 0;
  EXPECT_LT(ancbits::ab_slot(&x), 4096u);
}

}  // namespace
