// Custom-property maps: inheritance through the parent chain, fingerprints,
// the per-map index and the shared scratch map.
#include "css/cascade/custom_props.h"

#include <gtest/gtest.h>

#include <string>

#include "css/cascade/custom_props_internal.h"
#include "css/style/style.h"
#include "support/style_support.h"

namespace {

using namespace cascade;
using ct::chain;

Cv* val(const char* text) {
  return ct::parse(text);
}

std::string look(const VarMap* m, const char* name) {
  Cv* v = vars_lookup(m, chain(name));
  return v == nullptr ? "null" : ct::show(v);
}

// What the cascade does on the scratch path: append, then file.
void scratch_put(VarMap* m, Chain* name, Cv* value) {
  rt::gcvec_append_raw(m->names, reinterpret_cast<uint64_t>(name));
  rt::gcvec_append_raw(m->values, reinterpret_cast<uint64_t>(value));
  rt::gcvec_append_raw(m->fps, chain_fp(name));
  vs_add(m);
}

std::string nth_name(uint64_t i) {
  return "--v" + std::to_string(i);
}

TEST(CascadeVarMap, Fingerprints) {
  EXPECT_EQ(chain_fp(chain("")), 0xCBF29CE484222325ull);
  EXPECT_EQ(chain_fp(nullptr), 0xCBF29CE484222325ull);
  EXPECT_EQ(chain_fp(chain("abc")), 0xF2B6A39F6BDB9FF0ull);
  EXPECT_NE(chain_fp(chain("--a")), chain_fp(chain("--b")));
  EXPECT_EQ(vs_slot(0, 127), 0u);
}

TEST(CascadeVarMap, InheritanceAndReplacement) {
  VarMap* parent = varmap_new(nullptr).value;
  VarMap* child = varmap_new(parent).value;
  ASSERT_EQ(vars_put(parent, chain("--a"), val("1")), 0u);
  ASSERT_EQ(vars_put(parent, chain("--b"), val("2")), 0u);
  ASSERT_EQ(vars_put(child, chain("--a"), val("10")), 0u);
  EXPECT_EQ(look(child, "--a"), "<10>");
  EXPECT_EQ(look(child, "--b"), "<2>");
  EXPECT_EQ(look(parent, "--a"), "<1>");
  EXPECT_EQ(look(child, "--c"), "null");
  EXPECT_EQ(look(nullptr, "--a"), "null");
  EXPECT_EQ(vars_count(nullptr), 0u);
  EXPECT_EQ(varmap_up(child), parent);

  ASSERT_EQ(vars_put(child, chain("--z"), val("3")), 0u);
  ASSERT_EQ(vars_put(child, chain("--a"), val("11")), 0u);
  EXPECT_EQ(varmap_count(child), 2u);
  EXPECT_EQ(ct::text(varmap_name(child, 0)), "--a");
  EXPECT_EQ(ct::show(varmap_value(child, 0)), "<11>");
  EXPECT_EQ(varmap_name(child, 2), nullptr);
  EXPECT_EQ(varmap_value(child, 2), nullptr);
}

TEST(CascadeVarMap, EqualFingerprintsStayApart) {
  VarMap* m = varmap_new(nullptr).value;
  // Two different names filed under one made-up fingerprint.
  Chain* a = chain("--one");
  Chain* b = chain("--two");
  for (Chain* n : {a, b}) {
    rt::gcvec_append_raw(m->names, reinterpret_cast<uint64_t>(n));
    rt::gcvec_append_raw(m->values, reinterpret_cast<uint64_t>(val(n == a ? "1" : "2")));
    rt::gcvec_append_raw(m->fps, 42);
  }
  EXPECT_EQ(ct::show(vars_lookup_fp(m, a, 42)), "<1>");
  EXPECT_EQ(ct::show(vars_lookup_fp(m, b, 42)), "<2>");
  EXPECT_EQ(fp_find(m->fps, 42, 1), 1);
  EXPECT_EQ(fp_find(m->fps, 42, 2), -1);
  // The same with the index built.
  for (int i = 0; i < 60; ++i) ASSERT_EQ(vars_put(m, chain(nth_name(i)), val("x")), 0u);
  ASSERT_NE(m->index.get(), nullptr);
  EXPECT_EQ(ct::show(vars_lookup_fp(m, b, 42)), "<2>");
  EXPECT_EQ(vm_find(m, 42, 0), 0);
  EXPECT_EQ(vm_find(m, 42, 1), 1);
  EXPECT_EQ(vm_find(m, 42, 2), -1);
}

TEST(CascadeVarMap, IndexGrowth) {
  VarMap* m = varmap_new(nullptr).value;
  for (uint64_t i = 0; i < 47; ++i) ASSERT_EQ(vars_put(m, chain(nth_name(i)), val("1")), 0u);
  EXPECT_EQ(m->index.get(), nullptr);
  ASSERT_EQ(vars_put(m, chain(nth_name(47)), val("1")), 0u);
  ASSERT_NE(m->index.get(), nullptr);
  EXPECT_EQ(rt::gcvec_length(m->index), 128u);
  for (uint64_t i = 48; i < 64; ++i) ASSERT_EQ(vars_put(m, chain(nth_name(i)), val("1")), 0u);
  EXPECT_EQ(rt::gcvec_length(m->index), 128u);
  ASSERT_EQ(vars_put(m, chain(nth_name(64)), val("2")), 0u);
  EXPECT_EQ(rt::gcvec_length(m->index), 256u);
  for (uint64_t i = 0; i < 65; ++i) EXPECT_NE(vars_lookup(m, chain(nth_name(i))), nullptr) << i;
  EXPECT_EQ(look(m, "--v64"), "<2>");
  EXPECT_EQ(look(m, "--v65"), "null");
}

TEST(CascadeVarMap, ScratchPath) {
  VarMap* parent = varmap_new(nullptr).value;
  vars_put(parent, chain("--p"), val("p"));
  rt::GcVec* companion = nullptr;
  VarMap* s = varmap_begin(parent, &companion).value;
  ASSERT_NE(s, nullptr);
  ASSERT_NE(companion, nullptr);
  EXPECT_TRUE(vs_is_scratch(s));
  EXPECT_EQ(vs_map(), s);
  EXPECT_EQ(varmap_up(s), parent);

  // A nested begin while the scratch map is handed out takes the plain path.
  rt::GcVec* other = nullptr;
  VarMap* nested = varmap_begin(nullptr, &other).value;
  EXPECT_NE(nested, s);
  EXPECT_FALSE(vs_is_scratch(nested));

  for (uint64_t i = 0; i < 30; ++i) scratch_put(s, chain(nth_name(i)), val("1"));
  for (uint64_t i = 0; i < 30; ++i)
    EXPECT_EQ(vs_find(s, chain_fp(chain(nth_name(i))), 0), static_cast<int64_t>(i));
  EXPECT_EQ(vs_find(s, chain_fp(chain("--none")), 0), -1);
  EXPECT_EQ(look(s, "--p"), "<p>");

  s->shared = 1;
  VarMap* kept = varmap_detach(s).value;
  EXPECT_EQ(varmap_count(kept), 30u);
  EXPECT_EQ(kept->shared, 1u);
  EXPECT_EQ(varmap_up(kept), parent);
  EXPECT_EQ(kept->index.get(), nullptr);
  EXPECT_NE(look(kept, "--v29"), "null");
  vs_active = 0;

  // The next element starts empty, with a new epoch.
  VarMap* again = varmap_begin(nullptr, &companion).value;
  EXPECT_EQ(again, s);
  EXPECT_EQ(varmap_count(again), 0u);
  EXPECT_EQ(again->shared, 0u);
  for (uint64_t i = 0; i < 13; ++i) scratch_put(again, chain(nth_name(i + 100)), val("1"));
  EXPECT_EQ(vs_find(again, chain_fp(chain(nth_name(0))), 0), -1);
  EXPECT_EQ(vs_find(again, chain_fp(chain(nth_name(112))), 0), 12);
  // The kept copy did not change.
  EXPECT_EQ(varmap_count(kept), 30u);
  vs_active = 0;
}

TEST(CascadeVarMap, ScratchAbandonedPastLimit) {
  rt::GcVec* companion = nullptr;
  VarMap* s = varmap_begin(nullptr, &companion).value;
  ASSERT_TRUE(vs_is_scratch(s));
  for (uint64_t i = 0; i < 6001; ++i) scratch_put(s, chain(nth_name(i)), nullptr);
  EXPECT_EQ(vs_abandoned, 1u);
  EXPECT_EQ(vs_find(s, chain_fp(chain(nth_name(6000))), 0), 6000);
  EXPECT_EQ(vs_find(s, chain_fp(chain(nth_name(17))), 0), 17);
  VarMap* kept = varmap_detach(s).value;
  ASSERT_NE(kept->index.get(), nullptr);
  EXPECT_EQ(vm_find(kept, chain_fp(chain(nth_name(5999))), 0), 5999);
  vs_active = 0;

  s = varmap_begin(nullptr, &companion).value;
  EXPECT_EQ(vs_abandoned, 0u);
  for (uint64_t i = 0; i < 20; ++i) scratch_put(s, chain(nth_name(i)), nullptr);
  uint64_t fp = chain_fp(chain(nth_name(19)));
  EXPECT_NE(vs_table[vs_slot(fp, kVsSlots - 1)] >> 20, 0u);
  EXPECT_EQ(vs_find(s, fp, 0), 19);
  vs_active = 0;
}

TEST(CascadeVarMap, HashingSwitchedOff) {
  cascade_var_hash(false);
  EXPECT_EQ(varhash_off, 1u);
  rt::GcVec* companion = nullptr;
  VarMap* m = varmap_begin(nullptr, &companion).value;
  EXPECT_FALSE(vs_is_scratch(m));
  ASSERT_EQ(vars_put(m, chain("--a"), val("1")), 0u);
  // Lookups compare names only: a wrong fingerprint still finds the entry.
  EXPECT_EQ(ct::show(vars_lookup_fp(m, chain("--a"), 12345)), "<1>");
  cascade_var_hash(true);
  EXPECT_EQ(vars_lookup_fp(m, chain("--a"), 12345), nullptr);

  vscratch_set(false);
  VarMap* plain = varmap_begin(nullptr, &companion).value;
  EXPECT_FALSE(vs_is_scratch(plain));
  vscratch_set(true);
  EXPECT_EQ(vscratch_off, 0u);
}

}  // namespace
