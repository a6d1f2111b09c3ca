// @scope rules (roots, limits, implicit roots, proximity, the implied :scope)
// and the class cache.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "css/selectors/sel_support.h"
#include "css/selectors/selector.h"
#include "css/selectors/selector_internal.h"

using namespace seltest;

namespace {

sel::Sel* scoped(const std::string& text, sel::ScopeRule* rule) {
  cv::Cv* l = cv_list(text);
  mem::CpBuf scratch;
  mem::cp_init(&scratch);
  sel::Result<sel::Sel> r = sel::scope_parse(l, seltest::names(), &scratch, rule);
  mem::cp_free(&scratch);
  EXPECT_EQ(r.status, 0u);
  EXPECT_EQ(sel::nesting_amp, 0);
  return r.value;
}

sel::ScopeRule* rule(sel::Sel* roots, sel::Sel* limits, Node* implicit_root,
                     int32_t explicit_root) {
  sel::Result<sel::ScopeRule> r = sel::scope_new(roots, limits, implicit_root, explicit_root);
  EXPECT_EQ(r.status, 0u);
  return r.value;
}

// Ids matched through sel_matches_one, the cascade's test.
std::string matched(Node* doc, const sel::Sel* list, sel::MatchCtx* c) {
  std::string out;
  for (Node* n = doc; n != nullptr; n = next_all(n, doc)) {
    if (!node::node_is_elem(n)) continue;
    bool any = false;
    for (const sel::Sel* s = list; s != nullptr && !any; s = s->next)
      any = sel::sel_matches_one(s, n, c);
    if (!any) continue;
    if (!out.empty()) out += ' ';
    out += id_of(n);
  }
  return out;
}

TEST(SelScope, ImpliedScopeAnchor) {
  sel::ScopeRule* r = rule(parse(".card"), nullptr, nullptr, 1);
  const struct {
    const char* in;
    const char* dump;
  } cases[] = {
      {"p", ":scope p"},
      {"> p", ":scope > p"},
      {"+ p", ":scope + p"},
      {"~ p, q", ":scope ~ p, :scope q"},
      {"& p", ":scope p"},
      {"& > p", ":scope > p"},
      {":scope .a", ":scope .a"},
      {".a :scope .b", ".a :scope .b"},
      {":is(:scope) > p", ":is(:scope) > p"},
      {"p:has(:scope)", "p:has(:scope)"},
      {"p:not(.x :scope)", "p:not(.x :scope)"},
      {".a .b", ":scope .a .b"},
  };
  for (const auto& k : cases) {
    sel::Sel* s = scoped(k.in, r);
    ASSERT_NE(s, nullptr) << k.in;
    EXPECT_EQ(dump_list(s), k.dump) << k.in;
    for (sel::Sel* t = s; t != nullptr; t = t->next) EXPECT_EQ(t->scope_rule.get(), r) << k.in;
  }
  // The implied compound adds no specificity.
  EXPECT_EQ(spec_text(scoped("p", r)->specificity), "0,0,1");
  EXPECT_EQ(spec_text(scoped(":scope > p", r)->specificity), "0,1,1");
  // Limits carry no rule; syntax errors and empty input give null.
  EXPECT_EQ(scoped(".b", nullptr)->scope_rule.get(), nullptr);
  EXPECT_EQ(scoped("p,", r), nullptr);
  EXPECT_EQ(scoped("", r), nullptr);
  EXPECT_EQ(scoped(":unknown", r), nullptr);
  EXPECT_EQ(scoped("> > p", r), nullptr);
}

TEST(SelScope, BareSelector) {
  sel::ScopeRule* r = rule(parse(".card"), nullptr, nullptr, 1);
  sel::set_parse_scope(4);
  sel::Result<sel::Sel> b = sel::scope_bare_sel(r);
  sel::set_parse_scope(0);
  ASSERT_EQ(b.status, 0u);
  EXPECT_EQ(dump_list(b.value), ":scope");
  EXPECT_EQ(b.value->specificity, 0u);
  EXPECT_EQ(b.value->tree_scope, 4);
  EXPECT_EQ(b.value->scope_rule.get(), r);
  EXPECT_EQ(b.value->next.get(), nullptr);
  EXPECT_TRUE(sel::scope_has_anchor(b.value->subject));
  EXPECT_FALSE(sel::scope_has_anchor(parse("a b")->subject));
  EXPECT_TRUE(sel::scope_has_anchor(parse(":is(a :not(:scope)) b")->subject));
}

TEST(SelScope, NearestRootAndProximity) {
  Node* doc = build(
      "<div id=c1 class=card><div id=c2 class=card><p id=p><img id=img1></p><img id=img2>"
      "<div id=lim class=b><img id=img3></div></div></div><img id=img4>");
  sel::MatchCtx c;
  ctx_make(&c);
  sel::ScopeRule* r = rule(parse(".card"), nullptr, nullptr, 1);
  sel::Sel* img = scoped("img", r);
  EXPECT_TRUE(sel::sel_matches_one(img, by_id(doc, "img1"), &c));
  EXPECT_EQ(sel::scope_prox_last(), 2u);
  EXPECT_TRUE(sel::sel_matches_one(img, by_id(doc, "img2"), &c));
  EXPECT_EQ(sel::scope_prox_last(), 1u);
  EXPECT_FALSE(sel::sel_matches_one(img, by_id(doc, "img4"), &c));
  EXPECT_EQ(sel::scope_prox_last(), 1u);  // a failure leaves the last proximity
  EXPECT_EQ(matched(doc, img, &c), "img1 img2 img3");
  // The nearest root qualifies but the selector fails under it: the next
  // root out is tried.
  sel::Sel* deep = scoped(":scope > .card > img", r);
  EXPECT_TRUE(sel::sel_matches_one(deep, by_id(doc, "img2"), &c));
  EXPECT_EQ(sel::scope_prox_last(), 2u);
  EXPECT_EQ(matched(doc, deep, &c), "img2");
  // A root is its own scope at proximity 0; the context's scope is restored.
  sel::Result<sel::Sel> bare = sel::scope_bare_sel(r);
  EXPECT_EQ(matched(doc, bare.value, &c), "c1 c2");
  EXPECT_TRUE(sel::sel_matches_one(bare.value, by_id(doc, "c2"), &c));
  EXPECT_EQ(sel::scope_prox_last(), 0u);
  EXPECT_EQ(c.scope, nullptr);
  sel::ctx_free(&c);
}

TEST(SelScope, LimitsAndImplicitRoots) {
  Node* doc = build(
      "<div id=a class=a><p id=in1></p><div id=b class=b><p id=in2></p></div></div><p id=out></p>"
      "<div id=own><p id=o1></p><style id=st></style></div>");
  sel::MatchCtx c;
  ctx_make(&c);
  sel::ScopeRule* r = rule(parse(".a"), scoped(".b", nullptr), nullptr, 1);
  EXPECT_EQ(matched(doc, scoped("p", r), &c), "in1");
  EXPECT_EQ(matched(doc, scoped("*", r), &c), "in1");
  EXPECT_EQ(matched(doc, scoped(".b", r), &c), "");
  EXPECT_EQ(matched(doc, sel::scope_bare_sel(r).value, &c), "a");
  // A limit of :scope alone leaves nothing in reach, the root included.
  sel::ScopeRule* none = rule(parse(".a"), scoped(":scope", nullptr), nullptr, 1);
  EXPECT_EQ(matched(doc, scoped("p", none), &c), "");
  EXPECT_EQ(matched(doc, sel::scope_bare_sel(none).value, &c), "");
  // No root selectors: the root is the style sheet owner's parent.
  Node* owner_parent = by_id(doc, "own");
  sel::ScopeRule* implicit = rule(nullptr, nullptr, owner_parent, 0);
  EXPECT_EQ(matched(doc, scoped("p", implicit), &c), "o1");
  EXPECT_EQ(matched(doc, sel::scope_bare_sel(implicit).value, &c), "own");
  // Direct scope_root_ok: root test then limit walk.
  EXPECT_TRUE(sel::scope_root_ok(r, by_id(doc, "a"), by_id(doc, "in1"), &c));
  EXPECT_FALSE(sel::scope_root_ok(r, by_id(doc, "a"), by_id(doc, "in2"), &c));
  EXPECT_FALSE(sel::scope_root_ok(r, by_id(doc, "b"), by_id(doc, "in2"), &c));
  sel::ctx_free(&c);
}

// Roots and limits are matched under the rule's tree scope, whatever the
// matches before left in the module state.
TEST(SelScope, ShadowTreeRuleIgnoresEarlierMatches) {
  Node* doc = build(
      "<div id=host></div><div id=src><div id=sr class=r><b id=sb></b><i id=lim class=l><b id=sb2>"
      "</b></i></div></div>");
  node::Fragment* root = attach_shadow(by_id(doc, "host"), by_id(doc, "src"));
  int32_t scope = static_cast<int32_t>(root->shadow_scope);
  sel::MatchCtx c;
  ctx_make(&c);
  sel::set_parse_scope(scope);
  sel::ScopeRule* r = rule(parse(".r"), scoped(".l", nullptr), nullptr, 1);
  sel::Sel* b = scoped("b", r);
  sel::set_parse_scope(0);
  for (int32_t before : {0, -1, scope, 0}) {
    sel::cur_tree_scope = before;
    EXPECT_TRUE(sel::sel_matches_one(b, by_id(doc, "sb"), &c)) << before;
    EXPECT_EQ(sel::scope_prox_last(), 1u);
    sel::cur_tree_scope = before;
    EXPECT_FALSE(sel::sel_matches_one(b, by_id(doc, "sb2"), &c)) << before;
  }
  sel::ctx_free(&c);
}

// ---------------------------------------------------------------------------
// Class cache
// ---------------------------------------------------------------------------

TEST(SelClassCache, FillsSplitsAndOverflows) {
  std::string k16, k17;
  for (int i = 1; i <= 17; ++i) {
    if (i <= 16) k16 += " a" + std::to_string(i);
    k17 += " a" + std::to_string(i);
  }
  Node* doc = build(
      "<p id=none></p><p id=empty class=\"\"></p><p id=ws class=\" \t \"></p>"
      "<p id=k16 class=\"" +
      k16 + "\"></p><p id=k17 class=\"" + k17 +
      "\"></p>"
      "<p id=dup class=\"x x x\"></p><p id=tabs class=\"q\tr\ns\x0Ct\ru\"></p>"
      "<p id=nbsp class=\"v&nbsp;w\"></p>");
  sel::MatchCtx c;
  ctx_make(&c);
  sel::cls_cache_clear();
  sel::measure_null();
  auto ask = [&](const char* id, const std::string& cls) {
    Node* e = by_id(doc, id);
    return sel::cls_cache_question(&c, e, e, atom(cls.c_str()));
  };
  EXPECT_EQ(ask("none", "a1"), 0u);
  EXPECT_EQ(sel::measure_counter(3), 1u);
  EXPECT_EQ(sel::measure_counter(2), 0u);  // absent attribute: answered by the fill itself
  EXPECT_EQ(ask("none", "a1"), 0u);
  EXPECT_EQ(sel::measure_counter(3), 1u);
  EXPECT_EQ(sel::measure_counter(2), 1u);
  EXPECT_EQ(ask("empty", "a1"), 0u);
  EXPECT_EQ(ask("ws", "a1"), 0u);
  EXPECT_EQ(sel::cls_counts[sel::cls_slot(by_id(doc, "ws"))], 0u);
  EXPECT_EQ(ask("k16", "a16"), 1u);
  EXPECT_EQ(ask("k16", "a1"), 1u);
  EXPECT_EQ(ask("k16", "a17"), 0u);
  EXPECT_EQ(sel::cls_counts[sel::cls_slot(by_id(doc, "k16"))], 16u);
  EXPECT_EQ(ask("k17", "a1"), 2u);
  EXPECT_EQ(ask("k17", "zz"), 2u);
  EXPECT_EQ(sel::cls_counts[sel::cls_slot(by_id(doc, "k17"))], sel::kClsOverflow);
  EXPECT_EQ(ask("dup", "x"), 1u);
  EXPECT_EQ(sel::cls_counts[sel::cls_slot(by_id(doc, "dup"))], 3u);
  for (const char* t : {"q", "r", "s", "t", "u"}) EXPECT_EQ(ask("tabs", t), 1u) << t;
  EXPECT_EQ(ask("nbsp", "v"), 0u);
  EXPECT_EQ(ask("nbsp", "v\xC2\xA0w"), 1u);
  // After a clear the next lookup refills.
  uint64_t fills = sel::measure_counter(3);
  sel::cls_cache_clear();
  EXPECT_EQ(ask("dup", "x"), 1u);
  EXPECT_EQ(sel::measure_counter(3), fills + 1);
  // Class selectors agree with the cache, the 17-class element included (the
  // matcher reads the attribute itself then).
  EXPECT_EQ(ids(doc, ".a17", &c), "k17");
  EXPECT_EQ(ids(doc, ".a1", &c), "k16 k17");
  EXPECT_EQ(ids(doc, ".x", &c), "dup");
  sel::ctx_free(&c);
}

TEST(SelClassCache, ElementsSharingASlotEvictEachOther) {
  sel::MatchCtx c;
  ctx_make(&c);
  Node* holder = node::elem_new(names::kAtomDiv, node::kNsHtml).value;
  uint32_t class_atom = atom("class");
  // Slots of the elements made so far, by child index (numbers only: the
  // elements themselves stay in the holder).
  std::vector<int> index_of_slot(sel::kClsSlots, -1);
  int ia = -1, ib = -1;
  for (int i = 0; i < 40000 && ib < 0; ++i) {
    Node* e = node::elem_new(atom("span"), node::kNsHtml).value;
    node::append_child(holder, e);
    std::string cls = "k" + std::to_string(i);
    node::Chain* v = node::chain_new().value;
    for (char ch : cls) node::chain_push(v, static_cast<unsigned char>(ch));
    node::attr_set(e, class_atom, node::kNsNone, v);
    int& seen = index_of_slot[sel::cls_slot(e)];
    if (seen >= 0) {
      ia = seen, ib = i;
    } else {
      seen = i;
    }
  }
  ASSERT_GE(ib, 0);
  Node* a = node::child_at(holder, ia);
  Node* b = node::child_at(holder, ib);
  ASSERT_NE(b, nullptr);
  auto cls_of = [&](Node* e) { return chain_text(node::attr_value(e, class_atom, node::kNsNone)); };
  sel::cls_cache_clear();
  sel::measure_null();
  EXPECT_EQ(sel::cls_cache_question(&c, a, a, atom(cls_of(a).c_str())), 1u);
  EXPECT_EQ(sel::cls_cache_question(&c, b, b, atom(cls_of(a).c_str())), 0u);
  EXPECT_EQ(sel::cls_cache_question(&c, a, a, atom(cls_of(a).c_str())), 1u);
  EXPECT_EQ(sel::cls_cache_question(&c, b, b, atom(cls_of(b).c_str())), 1u);
  EXPECT_EQ(sel::measure_counter(3), 4u);  // every lookup was a fill
  EXPECT_LT(sel::cls_slot(a), sel::kClsSlots);
  sel::ctx_free(&c);
}

TEST(SelClassCache, GenerationWrapKeepsOldStampsFromMatching) {
  sel::MatchCtx c;
  ctx_make(&c);
  Node* doc = build("<p id=p class=a></p>");
  Node* p = by_id(doc, "p");
  sel::cls_cache_clear();
  EXPECT_EQ(sel::cls_cache_question(&c, p, p, atom("a")), 1u);
  uint32_t slot = sel::cls_slot(p);
  EXPECT_TRUE(sel::cls_slot_holds(slot, p));
  sel::cls_gen = 0xFFFFFFFFu;
  sel::cls_cache_clear();
  EXPECT_EQ(sel::cls_gen, 1u);
  EXPECT_EQ(sel::cls_stamps[slot], 0u);
  EXPECT_FALSE(sel::cls_slot_holds(slot, p));
  sel::ctx_free(&c);
}

}  // namespace
