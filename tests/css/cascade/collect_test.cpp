#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "css/cascade/rules.h"
#include "css/cascade/layers.h"
#include "css/cascade/restyle.h"
#include "support/alloc_fail.h"
#include "support/cascade_support.h"
#include "css/queries/container.h"
#include "css/selectors/selector.h"
#include "css/queries/media.h"
#include "css/style/containers.h"
#include "css/style/decl.h"

using namespace cascade;
using castest::collect;

namespace {

std::vector<Rule*> rules_of(Rule* chain) {
  std::vector<Rule*> out;
  for (Rule* r = chain; r != nullptr; r = r->next) out.push_back(r);
  return out;
}

// The first selector of a rule as text: type name, or "." class, "#" id,
// ":scope" for the implied scope selector.
std::string first_sel(const Rule* r) {
  const sel::Sim* s = r->sels->subject->first;
  switch (s->kind) {
    case sel::kType: return castest::text_of(s->text);
    case sel::kClass: return "." + castest::text_of(s->text);
    case sel::kId: return "#" + castest::text_of(s->text);
    case sel::kPseudoCode: return s->code == sel::kScope ? ":scope" : ":?";
    default: return "?";
  }
}

std::vector<std::string> sels_of(Rule* chain) {
  std::vector<std::string> out;
  for (Rule* r : rules_of(chain)) out.push_back(first_sel(r));
  return out;
}

using Names = std::vector<std::string>;

TEST(RuleCollection, OrdersAndDroppedRules) {
  uint32_t next = 0;
  EXPECT_EQ(collect("", 2, nullptr, 10, &next), nullptr);
  EXPECT_EQ(next, 10u);
  Result<Rule> none = collect_rules(nullptr, 2, 7, castest::names(), nullptr, &next);
  EXPECT_EQ(none.value, nullptr);
  EXPECT_EQ(next, 7u);

  Rule* r = collect("a { color: red } b { } c { }", 2, nullptr, 10, &next);
  std::vector<Rule*> v = rules_of(r);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0]->order, 10u);
  EXPECT_EQ(v[2]->order, 12u);
  EXPECT_EQ(next, 13u);
  EXPECT_EQ(v[0]->origin, 2);
  EXPECT_EQ(rt::gcvec_length(v[0]->decls), 1u);
  EXPECT_EQ(rules_count(r), 3u);

  uint64_t dropped = discarded_sel();
  uint64_t ok = rules_ok();
  r = collect("a { } { color: red } c { } ::: { }", 0, nullptr, 10, &next);
  v = rules_of(r);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[1]->order, 11u);
  EXPECT_EQ(v[1]->origin, 0);
  EXPECT_EQ(next, 12u);
  EXPECT_EQ(discarded_sel() - dropped, 2u);
  EXPECT_EQ(rules_ok() - ok, 2u);
}

TEST(RuleCollection, AtRules) {
  Media screen;
  media_new(&screen, 800, 600);
  Media print;
  media_new(&print, 800, 600);
  media_set_print(&print, true);
  struct Case {
    const char* css;
    const Media* media;
    Names sels;
    uint64_t atfremd, media_drops;
  };
  const Case cases[] = {
      {"@media print { a { color: red } }", &screen, {}, 0, 1},
      {"@media print { a { color: red } }", &print, {"a"}, 0, 0},
      {"@MEDIA screen { a { } }", &screen, {"a"}, 0, 0},
      {"@supports (display: nothing-valid) { a { } }", &screen, {"a"}, 0, 0},
      {"@media screen;", &screen, {}, 0, 0},
      {"@font-face { font-family: x } @keyframes k { } @-x-foo { a { } }", &screen, {}, 3, 0},
      {"@import url(a.css); @charset \"x\"; b { }", &screen, {"b"}, 0, 0},
      {"@media screen { color: red; a { } }", &screen, {"a"}, 0, 0},
      {"@media screen { x @media screen { b { } } }", &screen, {"b"}, 0, 0},
      {"@media screen { @page { } c { } @media print { d { } } e { } }", &screen, {"c", "e"}, 1, 1},
      {"a { } @supports (x) { @supports (y) { b { } } c { } } d { }", &screen, {"a", "b", "c", "d"}, 0, 0},
      {"@media screen { trailing", &screen, {}, 0, 0},
  };
  for (const Case& c : cases) {
    uint64_t a0 = discarded_atfremd(), m0 = discarded_media();
    EXPECT_EQ(sels_of(collect(c.css, 2, c.media)), c.sels) << c.css;
    EXPECT_EQ(discarded_atfremd() - a0, c.atfremd) << c.css;
    EXPECT_EQ(discarded_media() - m0, c.media_drops) << c.css;
  }
}

TEST(RuleCollection, LayerStatementsOnlyAtTheTop) {
  layer_reset();
  collect("@layer a, b; @media screen { @layer c; }");
  EXPECT_NE(layer_name_find(reinterpret_cast<const uint8_t*>("a"), 1), 0u);
  EXPECT_NE(layer_name_find(reinterpret_cast<const uint8_t*>("b"), 1), 0u);
  EXPECT_EQ(layer_name_find(reinterpret_cast<const uint8_t*>("c"), 1), 0u);
}

TEST(RuleCollection, GeneratesAndMeasures) {
  Rule* r = collect("p::before { content: \"x\" } p { color: red } q { --c: x; content: none }");
  std::vector<Rule*> v = rules_of(r);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0]->generates, 1);
  EXPECT_EQ(v[1]->generates, 0);
  EXPECT_EQ(v[2]->generates, 1);

  uint64_t m[kVtCount];
  valuetree_measure(nullptr, m);
  for (uint64_t w : m) EXPECT_EQ(w, 0u);
  // One declaration whose value is a single identifier node.
  valuetree_measure(collect("a{color:red}"), m);
  EXPECT_EQ(m[kVtNodes], 1u);
  EXPECT_EQ(m[kVtIdents], 1u);
  EXPECT_EQ(m[kVtDepth], 0u);
  EXPECT_EQ(m[kVtDecls], 1u);
  EXPECT_EQ(m[kVtRules], 1u);
  // A list value: identifier, whitespace, identifier.
  valuetree_measure(collect("a{--x:a b}"), m);
  EXPECT_EQ(m[kVtNodes], 4u);
  EXPECT_EQ(m[kVtIdents], 2u);
  EXPECT_EQ(m[kVtSpaces], 1u);
  EXPECT_EQ(m[kVtDepth], 1u);
}

TEST(RuleCollection, OuterContextRulesOfShadowSheets) {
  layer_reset();
  struct Case {
    const char* css;
    int32_t scope;
    int32_t origin;
    bool outer;
  };
  const Case cases[] = {
      {":host { color: red }", 3, 2, true},     {":host { color: red }", 0, 2, false},
      {":host { color: red }", 3, 0, false},    {"div :host { color: red }", 3, 2, true},
      {":host div { color: red }", 3, 2, false}, {"a, ::slotted(p) { color: red }", 3, 2, true},
  };
  for (const Case& c : cases) {
    set_rule_scope(c.scope);
    Rule* r = collect(c.css, c.origin);
    set_rule_scope(0);
    ASSERT_NE(r, nullptr) << c.css;
    EXPECT_EQ(r->layer_id == kLayerOuter, c.outer) << c.css << " " << c.scope;
  }
}

TEST(RuleCollection, ContainerBlocks) {
  uint64_t before = container::cq_state.rule_count;
  Rule* r = collect("@container (min-width: 5px) { @container card (min-width: 10px) { a { } } b { } } c { }");
  ASSERT_EQ(rules_of(r).size(), 3u);
  // The rules stay in locals (not in a vector), where the collector sees
  // them while the name chain below is made.
  Rule* a = r;
  Rule* b = a->next.get();
  Rule* c = b->next.get();
  ASSERT_NE(a->cq.get(), nullptr);
  ASSERT_NE(b->cq.get(), nullptr);
  EXPECT_EQ(a->cq->outer.get(), b->cq.get());
  EXPECT_EQ(b->cq->outer.get(), nullptr);
  EXPECT_EQ(a->cq->name_hash, container::cq_name_hash(castest::chain("card")));
  EXPECT_EQ(b->cq->name_hash, 0u);
  EXPECT_EQ(c->cq.get(), nullptr);
  EXPECT_EQ(container::cq_state.rule_count - before, 2u);
  EXPECT_EQ(container::cq_cur_get(), nullptr);
  // "not" starts the condition; any other identifier is a name.
  Rule* n = collect("@container not (width > 3px) { a { } } @container and { b { } }");
  EXPECT_EQ(n->cq->name_hash, 0u);
  EXPECT_EQ(n->next->cq->name_hash, container::cq_name_hash(castest::chain("and")));
}

TEST(ScopedRules, BareDeclarationsComeFirst) {
  for (const char* css : {"@scope (.card) { color: red; .title { font-weight: bold } }",
                          "@scope (.card) { .title { } color: red; }"}) {
    uint32_t next = 0;
    Rule* r = collect(css, 2, nullptr, 5, &next);
    std::vector<Rule*> v = rules_of(r);
    ASSERT_EQ(v.size(), 2u) << css;
    EXPECT_EQ(first_sel(v[0]), ":scope");
    EXPECT_EQ(v[0]->order, 5u);
    EXPECT_EQ(v[0]->sels->specificity, 0u);
    EXPECT_EQ(first_sel(v[1]), ".title");
    EXPECT_EQ(v[1]->order, 6u);
    EXPECT_EQ(next, 7u);
    EXPECT_NE(v[1]->sels->scope_rule.get(), nullptr);
    EXPECT_EQ(v[0]->sels->scope_rule.get(), v[1]->sels->scope_rule.get());
  }
  EXPECT_EQ(scope_cur_get(), nullptr);
}

TEST(ScopedRules, Preludes) {
  Names none;
  struct Case {
    const char* css;
    Names sels;
    uint64_t dropped;
  };
  const Case cases[] = {
      {"@scope (.a) to (.b) { }", none, 0},
      {"@scope .a { p { } }", none, 1},
      {"@scope (.a) (.b) { }", none, 1},
      {"@scope (.a) to { }", none, 1},
      {"@scope (.a) from (.b) { }", none, 1},
      {"@scope (:::) { p { } }", none, 1},
      {"@scope (.a) { color: blue }", {":scope"}, 0},
      {"@scope (.a) { @media print { p { } } q { } }", {"q"}, 0},
      {"@scope (.a) { @media screen { p { } } }", {"p"}, 0},
      {"@scope (.a) { @layer x; p { } }", {"p"}, 0},
      {"@scope (.a) { nonsense; p { } }", {"p"}, 0},
      {"@scope (.a) { @scope (.b) { p { } } q { } }", {"p", "q"}, 0},
  };
  for (const Case& c : cases) {
    uint64_t d0 = discarded_sel();
    EXPECT_EQ(sels_of(collect(c.css)), c.sels) << c.css;
    EXPECT_EQ(discarded_sel() - d0, c.dropped) << c.css;
  }
  // Nested scopes record their own scope rule.
  Rule* r = collect("@scope (.a) { @scope (.b) { p { } } q { } }");
  ASSERT_NE(r, nullptr);
  EXPECT_NE(r->sels->scope_rule.get(), r->next->sels->scope_rule.get());
}

TEST(ScopedRules, ImplicitScopesTakeTheOwner) {
  node::Document* doc = castest::build("<div id=owner></div>");
  node::Node* owner = castest::by_id(doc, "owner");
  scope_implicit_take();
  set_scope_owner(owner);
  Rule* r = collect("@scope { p { } } @scope to (.end) { q { } }");
  set_scope_owner(nullptr);
  EXPECT_TRUE(scope_implicit_take());
  EXPECT_FALSE(scope_implicit_take());
  std::vector<Rule*> v = rules_of(r);
  ASSERT_EQ(v.size(), 2u);
  const sel::ScopeRule* s0 = v[0]->sels->scope_rule;
  const sel::ScopeRule* s1 = v[1]->sels->scope_rule;
  EXPECT_EQ(s0->implicit_root.get(), owner);
  EXPECT_EQ(s0->roots.get(), nullptr);
  EXPECT_EQ(s0->explicit_root, 0);
  EXPECT_NE(s1->limits.get(), nullptr);
  collect("@scope (.x) { p { } }");
  EXPECT_FALSE(scope_implicit_take());
}

TEST(ScopedRules, SplittingTheBlock) {
  Cv* block = castest::cv_list("a: 1; p { } @layer x; ; b: 2 ; q{} c: 3");
  Result<Cv> rules = cv::list_new();
  Result<Cv> decls = cv::list_new();
  EXPECT_EQ(scope_split_block(block, rules.value, decls.value), 0u);
  EXPECT_EQ(castest::show(decls.value), "a: 1; b: 2 ; c: 3");
  EXPECT_EQ(castest::show(rules.value), " p { } @layer x; ; q{}");
}

TEST(RuleCollection, OutOfMemoryRestoresTheContext) {
  std::string css;
  for (int k = 0; k < 20; ++k) {
    css += "@layer l" + std::to_string(k % 5) + " { @container c (width > 1px) { @scope (.s) { a.b" +
           std::to_string(k) + " { color: red; --x: 1 } color: blue } } } ";
  }
  Cv* s = castest::sheet(css);
  mem::CpBuf scratch;
  mem::cp_init(&scratch);
  Media m;
  media_new(&m, 800, 600);
  layer_reset();
  uint32_t out = 12345;
  auto run = [&] {
    out = 12345;
    return collect_rules_media(s, 2, 0, castest::names(), &scratch, &out, &m);
  };
  ASSERT_EQ(run().status, 0u);
  uint64_t n = allocfail::count([&] { ASSERT_EQ(run().status, 0u); });
  allocfail::each_point(n, [&](uint64_t k) {
    Result<Rule> r = run();
    EXPECT_EQ(r.status, 1u) << "allocation " << k << " of " << n;
    EXPECT_EQ(out, 12345u);  // the order counter is not written
    EXPECT_EQ(layer_reg.layer_current, 0u);
    EXPECT_EQ(layer_reg.layer_path_len, 0u);
    EXPECT_EQ(container::cq_cur_get(), nullptr);
    EXPECT_EQ(scope_cur_get(), nullptr);
  });
  mem::cp_free(&scratch);
}

// ---- Media results ----

TEST(MediaRecord, NotesReplaysAndChecks) {
  rt::VecResult v = rt::gcvec_new();
  med_rec_an(v.vec);
  Media m;
  media_new(&m, 500, 400);
  collect("a { } @media (max-width: 600px) { b { } } @media print { c { } }", 2, &m);
  med_rec_aus();
  EXPECT_EQ(med_count(), 2u);
  EXPECT_EQ(med_bits(), 1u);
  Media wide, mid;
  media_new(&wide, 700, 400);
  media_new(&mid, 550, 400);
  EXPECT_FALSE(med_equal(v.vec, med_bits(), med_count(), &wide));
  EXPECT_TRUE(med_equal(v.vec, med_bits(), med_count(), &mid));
  EXPECT_TRUE(med_equal(nullptr, 0, 0, &wide));  // nothing depends on media
  EXPECT_FALSE(med_equal(v.vec, 1, 1, &mid));     // count differs from the record
  EXPECT_FALSE(med_equal(v.vec, 0, 65, &mid));

  // Replay two reused sheets with 1 and then 2 recorded blocks in total.
  rt::VecResult w = rt::gcvec_new();
  med_rec_an(w.vec);
  EXPECT_TRUE(med_rec_replay(v.vec, 1, 1));
  EXPECT_EQ(rt::gcvec_length(w.vec), 1u);
  EXPECT_TRUE(med_rec_replay(v.vec, 2, 1));
  EXPECT_EQ(rt::gcvec_length(w.vec), 2u);
  EXPECT_EQ(med_count(), 2u);
  EXPECT_TRUE(med_equal(w.vec, med_bits(), med_count(), &mid));
  EXPECT_FALSE(med_rec_replay(v.vec, 3, 1));  // the source is too short
  EXPECT_EQ(med_count(), 65u);
  EXPECT_TRUE(med_rec_replay(v.vec, 70, 5));
  EXPECT_EQ(med_count(), 70u);
  EXPECT_TRUE(med_rec_replay(nullptr, 0, 0));
  med_rec_aus();
  EXPECT_FALSE(med_rec_replay(v.vec, 1, 1));  // not recording
}

TEST(MediaRecord, SixtyFifthBlockMakesTheRecordUnusable) {
  rt::VecResult v = rt::gcvec_new();
  med_rec_an(v.vec);
  std::string css;
  for (int i = 0; i < 65; ++i) css += "@media screen { a { } } ";
  collect(css);
  med_rec_aus();
  EXPECT_EQ(med_count(), 65u);
  EXPECT_EQ(rt::gcvec_length(v.vec), 64u);
  Media m;
  media_new(&m, 800, 600);
  EXPECT_FALSE(med_equal(v.vec, med_bits(), med_count(), &m));
  // Not recording: nothing is noted.
  med_rec_an(nullptr);
  collect("@media screen { a { } }");
  EXPECT_EQ(med_count(), 0u);
}

// ---- Time slicing ----

uint32_t breath_calls = 0;
uint64_t breath_seen_at = 0;
void breath_hook() {
  ++breath_calls;
  breath_seen_at = catem_now();
}

// Elapsed time is simulated by moving the start of the slice back.
TEST(CascadeBreath, SlicesOfThirtyMilliseconds) {
  breath_state = BreathState{};
  breath_calls = 0;
  catem_maybe();  // no hook: no clock, nothing changes
  EXPECT_EQ(breath_state.breath_last, 0u);
  cascade_breath_set(breath_hook);
  catem_maybe();
  EXPECT_NE(breath_state.breath_last, 0u);  // the first check only starts a slice
  EXPECT_EQ(breath_calls, 0u);
  catem_maybe();
  EXPECT_EQ(breath_calls, 0u);
  breath_state.breath_last = catem_now() - 31000;
  catem_maybe();
  EXPECT_EQ(breath_calls, 1u);
  // The next slice starts when the hook has returned.
  EXPECT_GE(breath_state.breath_last, breath_seen_at);
  catem_maybe();
  EXPECT_EQ(breath_calls, 1u);
  // A clock that went back restarts the slice without a call.
  breath_state.breath_last = catem_now() + 1000000;
  catem_maybe();
  EXPECT_EQ(breath_calls, 1u);
  EXPECT_LT(breath_state.breath_last, catem_now() + 1000);
  breath_state = BreathState{};
}

TEST(CascadeBreath, SwitchedOffForTheRun) {
  breath_state = BreathState{};
  cascade_atem_off();
  cascade_breath_set(breath_hook);
  EXPECT_EQ(breath_state.breath_hook, nullptr);
  breath_state = BreathState{};
}

// A collection during which the hook gets its turn gives the same chain as
// one without.
uint32_t hook_calls = 0;
void counting_hook() { ++hook_calls; }

TEST(CascadeBreath, SlicedCollectionMatchesUnsliced) {
  std::string css;
  for (int i = 0; i < 300; ++i) css += ".c" + std::to_string(i) + " { color: red } ";
  css += "@media screen { ";
  for (int i = 0; i < 200; ++i) css += "#i" + std::to_string(i) + " { color: blue } ";
  css += "}";
  breath_state = BreathState{};
  Rule* plain = collect(css);
  cascade_breath_set(counting_hook);
  breath_state.breath_last = 1;  // the slice is long over: the first check runs the hook
  hook_calls = 0;
  Rule* sliced = collect(css);
  breath_state = BreathState{};
  EXPECT_GE(hook_calls, 1u);
  EXPECT_EQ(sels_of(plain), sels_of(sliced));
  EXPECT_EQ(rules_count(sliced), 500u);
  std::vector<Rule*> a = rules_of(plain), b = rules_of(sliced);
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i]->order, b[i]->order);
}

}  // namespace
