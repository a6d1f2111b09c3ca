// The rule index: which bucket or list each selector is filed in.
#include "css/cascade/rule_index.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "css/cascade/rules.h"
#include "css/selectors/selector.h"
#include "css/style/decl.h"
#include "css/style/style.h"
#include "dom/node/names.h"
#include "support/css_text.h"
#include "support/style_support.h"

namespace {

using namespace cascade;

// One names table for parsing and keying (page heap, not collected).
names::Names* table() {
  static names::Names t;
  static bool ready = false;
  if (!ready) {
    names::names_new(&t);
    names::names_init(&t);
    ready = true;
  }
  return &t;
}

uint32_t atom(const char* s) {
  return names::names_of_bytes(table(), s, std::strlen(s));
}

// The rule chain of a style sheet, collected as a page sheet.
Rule* rules(std::initializer_list<const char*> preludes) {
  std::string css;
  for (const char* p : preludes) css += std::string(p) + " { color: red }\n";
  cv::Cv* sheet = css_text::parse(css, cv::parse_stylesheet).value;
  mem::CpBuf scratch;
  mem::cp_init(&scratch);
  uint32_t order = 0;
  Rule* chain = collect_rules(sheet, 2, 0, table(), &scratch, &order).value;
  mem::cp_free(&scratch);
  EXPECT_EQ(rules_count(chain), preludes.size());
  return chain;
}

uint32_t count(const RB* b) {
  uint32_t n = 0;
  for (; b != nullptr; b = b->next) ++n;
  return n;
}

struct Ctx {
  sel::MatchCtx c;
  Ctx() {
    sel::ctx_new(&c, table());
    sel::ctx_init(&c);
  }
  ~Ctx() { sel::ctx_free(&c); }
};

TEST(CascadeRIndex, OneBucketPerKeyKind) {
  Ctx ctx;
  RIndex* ix = rindex_build(rules({"a, .b, #c, [d], *"}), &ctx.c).value;
  ASSERT_NE(ix, nullptr);
  EXPECT_EQ(ix->sel_count, 5u);
  EXPECT_EQ(count(eimer_von(ix->by_type, atom("a"))), 1u);
  EXPECT_EQ(count(eimer_von(ix->by_type_exact, atom("a"))), 1u);
  EXPECT_EQ(count(eimer_von(ix->by_class, atom("b"))), 1u);
  EXPECT_EQ(count(eimer_von(ix->by_id, atom("c"))), 1u);
  EXPECT_EQ(count(eimer_von(ix->by_attr, atom("d"))), 1u);
  EXPECT_EQ(count(ix->universal), 1u);
  EXPECT_EQ(count(ix->type_rest), 0u);
  EXPECT_EQ(count(ix->root_rules), 0u);
  EXPECT_EQ(eimer_von(ix->by_class, atom("zz")), nullptr);
}

TEST(CascadeRIndex, ReducedFiling) {
  Ctx ctx;
  selindex_set(0);
  EXPECT_EQ(selindex_an(), 0u);
  RIndex* ix = rindex_build(rules({"[d]", ":root", "p", ":is(#a, #b)"}), &ctx.c).value;
  selindex_set(1);
  EXPECT_EQ(count(ix->universal), 3u);
  EXPECT_EQ(eimer_von(ix->by_attr, atom("d")), nullptr);
  EXPECT_EQ(count(ix->root_rules), 0u);
  EXPECT_EQ(count(eimer_von(ix->by_type, atom("p"))), 1u);
  EXPECT_EQ(eimer_von(ix->by_type_exact, atom("p")), nullptr);
  EXPECT_EQ(count(ix->type_rest), 1u);
  EXPECT_EQ(ix->sel_count, 4u);
}

TEST(CascadeRIndex, RootRules) {
  Ctx ctx;
  RIndex* ix = rindex_build(rules({"html:root", ".x:root", ":root", "*:root"}), &ctx.c).value;
  EXPECT_EQ(count(eimer_von(ix->by_type, atom("html"))), 1u);
  EXPECT_EQ(count(eimer_von(ix->by_class, atom("x"))), 1u);
  EXPECT_EQ(count(ix->root_rules), 2u);
  EXPECT_EQ(count(ix->universal), 0u);
}

TEST(CascadeRIndex, IsAndWhereExpansion) {
  Ctx ctx;
  RIndex* ix = rindex_build(rules({":is(#a, #a)", ":is(#b, #c)"}), &ctx.c).value;
  EXPECT_EQ(count(eimer_von(ix->by_id, atom("a"))), 1u);
  EXPECT_EQ(count(eimer_von(ix->by_id, atom("b"))), 1u);
  EXPECT_EQ(count(eimer_von(ix->by_id, atom("c"))), 1u);
  EXPECT_EQ(count(ix->universal), 0u);
  EXPECT_EQ(ix->sel_count, 2u);

  RIndex* types = rindex_build(rules({":is(p, P, div)", ":where(span)"}), &ctx.c).value;
  EXPECT_EQ(count(eimer_von(types->by_type, atom("p"))), 1u);
  EXPECT_EQ(count(eimer_von(types->by_type, atom("div"))), 1u);
  EXPECT_EQ(count(eimer_von(types->by_type, atom("span"))), 1u);
  EXPECT_EQ(eimer_von(types->by_type_exact, atom("span")), nullptr);
  EXPECT_EQ(count(types->type_rest), 2u);

  RIndex* rest =
      rindex_build(rules({":is(.a, .b)", ":is(#a, .b)", ":is(#a, *)", ":not(#a)"}), &ctx.c).value;
  EXPECT_EQ(count(rest->universal), 4u);
  EXPECT_EQ(eimer_von(rest->by_id, atom("a")), nullptr);
}

TEST(CascadeRIndex, BucketsListNewestFirstAndAddGrows) {
  Ctx ctx;
  Rule* chain = rules({".k, div.k", ".k"});
  RIndex* ix = rindex_build(chain, &ctx.c).value;
  RB* b = eimer_von(ix->by_class, atom("k"));
  ASSERT_EQ(count(b), 3u);
  EXPECT_EQ(b->rule.get(), chain->next.get());
  EXPECT_EQ(b->next->rule.get(), chain);
  EXPECT_EQ(b->next->sel.get(), chain->sels->next.get());
  EXPECT_EQ(b->next->next->sel.get(), chain->sels.get());

  EXPECT_EQ(rindex_add(ix, rules({"#z", ".k"}), &ctx.c), 0u);
  EXPECT_EQ(count(eimer_von(ix->by_class, atom("k"))), 4u);
  EXPECT_EQ(count(eimer_von(ix->by_id, atom("z"))), 1u);
  EXPECT_EQ(ix->sel_count, 5u);
  EXPECT_EQ(rindex_build(nullptr, &ctx.c).value->sel_count, 0u);
}

}  // namespace
