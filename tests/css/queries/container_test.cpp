#include "css/queries/container.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "css/cascade/element.h"
#include "css/cascade/layers.h"
#include "css/cascade/winner.h"
#include "css/style/containers.h"
#include "css/style/containers_internal.h"
#include "css/style/decl.h"
#include "css/style/env.h"
#include "css/style/style.h"
#include "css/values/calc.h"
#include "support/cascade_support.h"

using namespace cascade;
using castest::by_id;
using node::Node;

namespace {

constexpr uint32_t kRed = 0xFFFF0000, kBlack = 0xFF000000;

struct Ctx {
  sel::MatchCtx c;
  Ctx() {
    sel::ctx_new(&c, castest::names());
    sel::ctx_init(&c);
  }
  ~Ctx() { sel::ctx_free(&c); }
};

struct Fresh {
  Fresh() {
    container::cq_reset();
    container::cq_dbg_set(0);
    set_viewport(1000, 800);
  }
  ~Fresh() {
    container::cq_reset();
    container::cq_dbg_set(0);
    set_viewport(0, 0);
  }
};

uint64_t h(const char* name) {
  return container::cq_name_hash(castest::chain(name));
}

// Measures one container in a fresh pass; true when the sizes changed.
bool measure(Node* e, uint32_t type, double w, double b, uint64_t n1 = 0, uint64_t n2 = 0) {
  container::cq_meas_begin();
  container::cq_meas_add(e, type, w, b, n1, n2);
  return container::cq_settle();
}

TEST(ContainerQueries, NameHashes) {
  EXPECT_EQ(container::cq_name_hash(nullptr), 5381u);
  EXPECT_EQ(h(""), 5381u);
  EXPECT_EQ(h("a"), 177670u);
  EXPECT_NE(h("card"), h("Card"));
  // Long names stay within 48 bits.
  EXPECT_LT(h(std::string(200, 'z').c_str()), uint64_t{1} << 48);
}

// The color of #x under a container #c of the given measurements.
uint32_t color_in(const std::string& css, double w, double b, uint64_t n1 = 0, uint64_t n2 = 0,
                  const char* html = "<div id=c><div id=m><p id=x>t</p></div></div>",
                  const char* measured = "c") {
  node::Document* doc = castest::build(html);
  layer_reset();
  Rule* chain = castest::collect(css);
  measure(by_id(doc, measured), 1, w, b, n1, n2);
  Ctx ctx;
  std::unique_ptr<WinnerTable> t(new WinnerTable);
  winner_new(t.get());
  Result<Style> s = cascade_elem(chain, by_id(doc, "x"), style_root().value, &ctx.c, t.get());
  EXPECT_EQ(s.status, 0u);
  return s.value->colors[0];
}

TEST(ContainerQueries, ConditionsAgainstTheNearestContainer) {
  Fresh f;
  struct Case {
    const char* css;
    double w;
    uint64_t n1, n2;
    uint32_t color;
  };
  const Case cases[] = {
      {"@container (min-width: 400px) { p { color: red } }", 500, 0, 0, kRed},
      {"@container (min-width: 400px) { p { color: red } }", 300, 0, 0, kBlack},
      {"@container card (width > 300px) { p { color: red } }", 500, h("card"), 0, kRed},
      {"@container card (width > 300px) { p { color: red } }", 500, h("x"), h("card"), kRed},
      {"@container card (width > 300px) { p { color: red } }", 500, h("Card"), 0, kBlack},
      {"@container card (width > 300px) { p { color: red } }", 500, 0, 0, kBlack},
      {"@container not (width > 300px) { p { color: red } }", 200, 0, 0, kRed},
      {"@container card { p { color: red } }", 10, h("card"), 0, kRed},
      {"@container (min-width: 500px) { @container card { p { color: red } } }", 600, h("card"), 0,
       kRed},
      {"@container (min-width: 500px) { @container card { p { color: red } } }", 400, h("card"), 0,
       kBlack},
      {"@container { p { color: red } }", 1, 0, 0, kRed},
      {"@container style(--x: 1) { p { color: red } }", 500, 0, 0, kBlack},
      {"@container (block-size > 50px) { p { color: red } }", 500, 0, 0, kRed},
      {"@container (width > 1px), (width > 1000px) { p { color: red } }", 500, 0, 0, kRed},
      {"@container (width > 20em) { p { color: red } }", 330, 0, 0, kRed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(color_in(c.css, c.w, 100, c.n1, c.n2), c.color) << c.css << " w=" << c.w;
  }
}

TEST(ContainerQueries, AnElementIsNeverItsOwnContainer) {
  Fresh f;
  // #x itself is measured: it does not answer for its own rules.
  EXPECT_EQ(color_in("@container (min-width: 1px) { p { color: red } }", 500, 100, 0, 0,
                     "<div><p id=x>t</p></div>", "x"),
            kBlack);
  // Without any container above, every @container rule fails.
  container::cq_reset();
  node::Document* doc = castest::build("<p id=x>t</p>");
  double w = 0, b = 0;
  EXPECT_FALSE(container::cq_find_container(by_id(doc, "x"), 0, false, &w, &b));
}

TEST(ContainerQueries, LookupsSkipNonContainersAndOtherNames) {
  Fresh f;
  node::Document* doc =
      castest::build("<div id=a><div id=b><div id=c><p id=x></p></div></div></div>");
  container::cq_meas_begin();
  container::cq_meas_add(by_id(doc, "a"), 2, 400, 300, h("outer"), 0);
  container::cq_meas_add(by_id(doc, "b"), 0, 999, 999, 0, 0);  // type normal: passed over
  container::cq_meas_add(by_id(doc, "c"), 1, 200, 100, 0, 0);
  EXPECT_TRUE(container::cq_settle());
  double w = 0, b = 0;
  ASSERT_TRUE(container::cq_find_container(by_id(doc, "x"), 0, false, &w, &b));
  EXPECT_EQ(w, 200);
  EXPECT_EQ(b, 100);  // an inline-size container answers height too
  ASSERT_TRUE(container::cq_find_container(by_id(doc, "x"), h("outer"), false, &w, &b));
  EXPECT_EQ(w, 400);
  ASSERT_TRUE(container::cq_find_container(by_id(doc, "x"), 0, true, &w, &b));
  EXPECT_EQ(w, 400);  // need size: the size container
  EXPECT_FALSE(container::cq_find_container(by_id(doc, "x"), h("none-such"), false, &w, &b));
  EXPECT_FALSE(container::cq_find_container(nullptr, 0, false, &w, &b));
}

TEST(ContainerQueries, Units) {
  Fresh f;
  node::Document* doc = castest::build("<div id=c><p id=x></p></div>");
  auto px = [](const char* text) {
    CalcVal v = calc_of(castest::cv_one(text), 0, 16, 16);
    return v.valid == 1 ? v.px : -1;
  };
  container::cq_elem_set(by_id(doc, "x"));
  uint64_t u0 = container::cq_unit_count();
  EXPECT_EQ(px("calc(10cqw)"), 100);  // no container: the style viewport
  EXPECT_EQ(px("calc(10cqh)"), 80);
  EXPECT_GT(container::cq_unit_count(), u0);
  EXPECT_TRUE(container::cq_units_seen());
  EXPECT_TRUE(container::cq_on());
  measure(by_id(doc, "c"), 1, 200, 100);
  EXPECT_EQ(px("calc(1cqmin)"), 1);
  EXPECT_EQ(px("calc(1cqmax)"), 2);
  EXPECT_EQ(px("calc(10cqi)"), 20);
  EXPECT_EQ(px("calc(10cqb)"), 10);
  container::cq_dbg_set(container::kDbgUnitsViewport);
  EXPECT_EQ(px("calc(10cqw)"), 100);
  container::cq_dbg_set(0);
  // Neither size above 0: the unit is not recognised.
  measure(by_id(doc, "c"), 1, 0, 0);
  EXPECT_EQ(px("calc(10cqw)"), -1);
  container::cq_reset();
  EXPECT_FALSE(container::cq_on());
}

TEST(ContainerQueries, SettlingComparesHalves) {
  Fresh f;
  node::Document* doc = castest::build("<div id=a></div><div id=b></div>");
  Node* a = by_id(doc, "a");
  Node* b = by_id(doc, "b");
  EXPECT_FALSE(container::cq_settle());  // no table yet
  EXPECT_TRUE(measure(a, 1, 100, 50));
  EXPECT_FALSE(measure(a, 1, 100.4, 50));  // below half a pixel: no change
  EXPECT_TRUE(measure(a, 1, 100.9, 50));   // the half in force held 100
  EXPECT_FALSE(measure(a, 1, 100.9, 50));
  EXPECT_TRUE(measure(a, 2, 100.9, 50));     // type
  EXPECT_TRUE(measure(a, 2, 100.9, 50, 7));  // name
  EXPECT_TRUE(measure(a, 2, __builtin_nan(""), 50, 7));
  EXPECT_TRUE(measure(a, 2, __builtin_nan(""), 50, 7));  // NaN is always a change
  // A container added or gone is a change too.
  container::cq_meas_begin();
  container::cq_meas_add(a, 1, 10, 10, 0, 0);
  container::cq_meas_add(b, 1, 10, 10, 0, 0);
  EXPECT_TRUE(container::cq_settle());
  EXPECT_TRUE(measure(a, 1, 10, 10));
  // A second record for the same element in one pass overwrites the first.
  container::cq_meas_begin();
  container::cq_meas_add(a, 1, 99, 10, 0, 0);
  container::cq_meas_add(a, 1, 10, 10, 0, 0);
  EXPECT_FALSE(container::cq_settle());
}

TEST(ContainerQueries, FullHalfDropsFurtherContainers) {
  Fresh f;
  container::cq_meas_begin();
  // Distinct fake element addresses; only their identity is used.
  for (uint64_t i = 0; i < 4100; ++i) {
    container::cq_meas_add(reinterpret_cast<Node*>(0x100000 + i * 16), 1, 5, 5, 0, 0);
  }
  uint64_t used = 0;
  for (uint64_t i = 0; i < container::kSlots; ++i)
    used += container::rd(container::slot_addr(1, i), 0) != 0;
  EXPECT_EQ(used, container::kSlots);
  EXPECT_EQ(container::find_slot(1, reinterpret_cast<Node*>(0x900000)), container::kSlots);
  EXPECT_LT(container::hash_of(reinterpret_cast<Node*>(0x123456789)), 4096u);
  EXPECT_TRUE(container::cq_settle());
}

// A page built, measured and built again until the sizes settle, as the
// page host does (at most two more builds).
TEST(ContainerQueries, RepeatedBuildsSettle) {
  Fresh f;
  node::Document* doc = castest::build("<div id=c><p id=x>t</p></div>");
  const char* css =
      "#c { container-type: inline-size; container-name: card } "
      "@container card (min-width: 400px) { p { width: 50px } }";
  layer_reset();
  Rule* chain = castest::collect(css);
  Ctx ctx;
  std::unique_ptr<WinnerTable> t(new WinnerTable);
  winner_new(t.get());
  // The layout of this test: the container is 500 px wide, or 300 px once
  // its child is 50 px wide when `oscillate` is set.
  for (int oscillate = 0; oscillate < 2; ++oscillate) {
    container::cq_reset();
    int builds = 0;
    double child_width = -1;
    for (;;) {
      ++builds;
      Style* root = style_root().value;
      Style* c = cascade_elem(chain, by_id(doc, "c"), root, &ctx.c, t.get()).value;
      Style* x = cascade_elem(chain, by_id(doc, "x"), c, &ctx.c, t.get()).value;
      child_width = x->units[12] == kUnitPx ? x->lengths[12] : -1;
      EXPECT_EQ(c->container_type, 1u);
      double cw = oscillate != 0 && child_width == 50 ? 300 : 500;
      container::cq_meas_begin();
      container::cq_meas_add(by_id(doc, "c"), c->container_type, cw, 20, c->container_name0,
                             c->container_name1);
      if (!container::cq_settle() || builds == 3) break;
      container::cq_fresh_set(true);
    }
    container::cq_fresh_set(false);
    if (oscillate == 0) {
      EXPECT_EQ(builds, 2);  // the first build finds no measurements
      EXPECT_EQ(child_width, 50);
    } else {
      EXPECT_EQ(builds, 3);  // sizes keep changing: two rebuilds, then it stands
    }
  }
}

TEST(ContainerQueries, StateOperations) {
  Fresh f;
  container::cq_fresh_set(true);
  EXPECT_TRUE(container::cq_fresh());
  container::cq_fresh_set(false);
  EXPECT_FALSE(container::cq_fresh());
  container::cq_dbg_set(2 | 16);
  EXPECT_TRUE(container::cq_dbg(16));
  EXPECT_FALSE(container::cq_dbg(4));
  container::cq_note_rule();
  EXPECT_TRUE(container::cq_on());
  EXPECT_FALSE(container::cq_units_seen());
  container::CqResult q = container::cq_new(nullptr, 0, 0, nullptr);
  ASSERT_EQ(q.status, 0u);
  container::cq_cur_set(q.value);
  EXPECT_EQ(container::cq_cur_get(), q.value);
  EXPECT_TRUE(container::tab_ensure());
  container::cq_reset();
  EXPECT_EQ(container::cq_cur_get(), nullptr);
  EXPECT_EQ(container::cq_state.meas_table, nullptr);
  EXPECT_EQ(container::cq_state.cur_half, 0u);
  EXPECT_TRUE(cq_rule_ok(nullptr));
}

}  // namespace
