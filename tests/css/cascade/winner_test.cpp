#include "css/cascade/winner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "css/cascade/layers.h"
#include "css/declarations/builder.h"
#include "css/style/decl.h"
#include "support/cascade_support.h"

using namespace cascade;

namespace {

// The first declaration of a declaration text ("color: red").
Decl* decl(const std::string& text) {
  Result<rt::GcVec> v = parse_block_declarations(castest::cv_list(text));
  EXPECT_EQ(v.status, 0u);
  EXPECT_GE(rt::gcvec_length(v.value), 1u) << text;
  return rt::gcvec_read<Decl>(v.value, 0);
}

// A declaration made directly, without the builder's value checks.
Decl* raw(uint32_t prop, const std::string& value) {
  Result<Decl> d = decl_new(prop, castest::cv_list(value), 0);
  EXPECT_EQ(d.status, 0u);
  return d.value;
}

// The winner table lives outside the collected heap; the declarations it
// refers to are kept by locals of each test.
struct Table {
  std::unique_ptr<WinnerTable> t{new WinnerTable};
  Table() { winner_new(t.get()); }
  WinnerTable* operator->() { return t.get(); }
  operator WinnerTable*() { return t.get(); }
};

constexpr uint32_t kColor = 1;

TEST(WinnerTable, RankOrderAndTies) {
  Table t;
  Decl* a = decl("color: red");
  Decl* b = decl("color: blue");
  winner_offer(t, kColor, a, 767, 10, 5);
  winner_offer(t, kColor, b, 767, 10, 5);
  EXPECT_EQ(t->win_decl[kColor], b);  // complete tie: the later offer wins
  winner_offer(t, kColor, a, 767, 10, 4);
  EXPECT_EQ(t->win_decl[kColor], b);
  winner_offer(t, kColor, a, 767, 11, 0);
  EXPECT_EQ(t->win_decl[kColor], a);
  winner_offer(t, kColor, b, 768, 0, 0);
  EXPECT_EQ(t->win_decl[kColor], b);
  EXPECT_EQ(t->touched_count, 1u);
}

TEST(WinnerTable, LayersAndImportance) {
  layer_reset();
  castest::collect("@layer first, second;");
  uint32_t first = layer_name_find(reinterpret_cast<const uint8_t*>("first"), 5);
  uint32_t second = layer_name_find(reinterpret_cast<const uint8_t*>("second"), 6);
  Decl* in_first = decl("color: red");
  Decl* in_second = decl("color: green");
  Decl* unlayered = decl("color: blue");
  struct Offer {
    Decl* d;
    uint32_t layer;
  };
  // Normal: unlayered beats every layer, later layers beat earlier ones.
  Table t;
  for (Offer o : {Offer{unlayered, 0}, Offer{in_second, second}, Offer{in_first, first}}) {
    winner_offer(t, kColor, o.d, origin_level_layer(2, false, o.layer), 0, 0);
  }
  EXPECT_EQ(t->win_decl[kColor], unlayered);
  winner_clear(t);
  for (Offer o : {Offer{in_second, second}, Offer{in_first, first}}) {
    winner_offer(t, kColor, o.d, origin_level_layer(2, false, o.layer), 0, 0);
  }
  EXPECT_EQ(t->win_decl[kColor], in_second);
  // Important: the first layer wins over later layers and unlayered rules.
  winner_clear(t);
  for (Offer o : {Offer{in_first, first}, Offer{unlayered, 0}, Offer{in_second, second}}) {
    winner_offer(t, kColor, o.d, origin_level_layer(2, true, o.layer), 0, 0);
  }
  EXPECT_EQ(t->win_decl[kColor], in_first);
}

TEST(WinnerTable, RevertFallsBackToTheUserAgent) {
  Table t;
  Decl* ua = decl("color: black");
  Decl* rev = decl("color: revert");
  winner_offer(t, kColor, ua, origin_level_layer(0, false, 0), 5, 1);
  winner_offer(t, kColor, rev, origin_level_layer(2, false, 0), 9, 64);
  EXPECT_EQ(t->revert_seen, 1u);
  winner_revert_resolve(t);
  EXPECT_EQ(t->win_decl[kColor], ua);
  EXPECT_EQ(t->win_level[kColor], 255u);
  EXPECT_EQ(t->win_spec[kColor], 5u);
  EXPECT_EQ(t->win_order[kColor], 1u);
}

TEST(WinnerTable, RevertWithNothingBelowUnsets) {
  Table t;
  winner_offer(t, kColor, decl("color: REVERT"), origin_level_layer(2, false, 0), 0, 0);
  winner_revert_resolve(t);
  EXPECT_EQ(t->win_decl[kColor], nullptr);
  EXPECT_EQ(t->win_set[kColor], 0u);
  // Author important revert falls back to author normal first.
  Table u;
  Decl* normal = decl("color: red");
  winner_offer(u, kColor, decl("color: green"), origin_level_layer(0, false, 0), 0, 0);
  winner_offer(u, kColor, normal, origin_level_layer(2, false, 0), 0, 0);
  winner_offer(u, kColor, decl("color: revert !important"), origin_level_layer(2, true, 0), 0, 0);
  winner_revert_resolve(u);
  EXPECT_EQ(u->win_decl[kColor], normal);
}

TEST(WinnerTable, RevertLayerTakesTheLowerLayerInEitherOrder) {
  layer_reset();
  castest::collect("@layer a, b;");
  uint32_t a = layer_name_find(reinterpret_cast<const uint8_t*>("a"), 1);
  uint32_t b = layer_name_find(reinterpret_cast<const uint8_t*>("b"), 1);
  Decl* in_a = decl("color: red");
  Decl* rl = decl("color: revert-layer");
  for (int order = 0; order < 2; ++order) {
    Table t;
    if (order == 0) winner_offer(t, kColor, in_a, origin_level_layer(2, false, a), 0, 0);
    winner_offer(t, kColor, rl, origin_level_layer(2, false, b), 0, 64);
    if (order == 1) winner_offer(t, kColor, in_a, origin_level_layer(2, false, a), 0, 0);
    winner_revert_resolve(t);
    EXPECT_EQ(t->win_decl[kColor], in_a) << order;
  }
  // Without a lower-layer declaration at that level it acts as revert.
  Table t;
  Decl* ua = decl("color: black");
  winner_offer(t, kColor, ua, origin_level_layer(0, false, 0), 0, 0);
  winner_offer(t, kColor, rl, origin_level_layer(2, false, b), 0, 64);
  winner_revert_resolve(t);
  EXPECT_EQ(t->win_decl[kColor], ua);
}

TEST(WinnerTable, OfferTimeValidation) {
  Table t;
  uint32_t ws = kPropWhiteSpace;
  Decl* good = decl("white-space: pre");
  winner_offer(t, ws, good, 767, 0, 0);
  winner_offer(t, ws, raw(ws, "sideways"), 767, 1, 1);
  EXPECT_EQ(t->win_decl[ws], good);
  Decl* inherit = decl("white-space: inherit");
  winner_offer(t, ws, inherit, 767, 1, 1);
  EXPECT_EQ(t->win_decl[ws], inherit);
  Decl* number = raw(ws, "12");
  winner_offer(t, ws, number, 767, 2, 2);
  EXPECT_EQ(t->win_decl[ws], number);  // not an identifier: not checked here

  Decl* cursor_ok = decl("cursor: pointer");
  winner_offer(t, kPropCursor, cursor_ok, 767, 0, 0);
  winner_offer(t, kPropCursor, raw(kPropCursor, "banana"), 767, 1, 1);
  EXPECT_EQ(t->win_decl[kPropCursor], cursor_ok);
  Decl* pe_ok = decl("pointer-events: none");
  winner_offer(t, kPropPointerEvents, pe_ok, 767, 0, 0);
  winner_offer(t, kPropPointerEvents, raw(kPropPointerEvents, "sometimes"), 767, 1, 1);
  EXPECT_EQ(t->win_decl[kPropPointerEvents], pe_ok);

  uint32_t before = t->touched_count;
  winner_offer(t, 143, good, 767, 0, 0);
  winner_offer(t, 500, good, 767, 0, 0);
  EXPECT_EQ(t->touched_count, before);
}

TEST(WinnerTable, ClearResetsEverythingTouched) {
  Table t;
  Decl* a = decl("color: red");
  winner_offer(t, kColor, a, 255, 0, 0);
  winner_offer(t, kColor, a, 513, 0, 0);
  winner_offer(t, kColor, decl("color: revert"), 767, 0, 0);
  winner_offer(t, kPropDisplay, decl("display: block"), 767, 0, 0);
  winner_clear(t);
  // Everything equals a fresh table except the stale ids past the touched
  // count, which nothing reads.
  std::memset(t->touched_list, 0, sizeof t->touched_list);
  Table fresh;
  EXPECT_EQ(std::memcmp(t.t.get(), fresh.t.get(), sizeof(WinnerTable)), 0);
}

TEST(WinnerTable, PackedRanks) {
  uint64_t r = cascade_rank(0x3FF, 0xFFFFFFFF, 0xFFFFFFFF);
  Table t;
  Decl* a = decl("color: red");
  winner_offer_rank(t, kColor, a, r);
  EXPECT_EQ(t->win_level[kColor], 0x3FFu);
  EXPECT_EQ(t->win_spec[kColor], 0x3FFFFFFu);
  EXPECT_EQ(t->win_order[kColor], 0x3FFFFFFu);
  EXPECT_EQ(cascade_rank(767, 1, 2), (uint64_t{767} << 52) | (uint64_t{1} << 26) | 2);
  EXPECT_LT(cascade_rank(767, 0x3FFFFFF, 0x3FFFFFF), cascade_rank(768, 0, 0));
}

TEST(WinnerTable, RevertTests) {
  EXPECT_TRUE(decl_is_revert(decl("color: revert")));
  EXPECT_TRUE(decl_is_revert(decl("color:  revert-layer")));
  EXPECT_TRUE(decl_ist_revert_layer(decl("color: Revert-Layer")));
  EXPECT_FALSE(decl_ist_revert_layer(decl("color: revert")));
  EXPECT_FALSE(decl_is_revert(decl("color: red")));
  EXPECT_FALSE(decl_is_revert(nullptr));
}

}  // namespace
