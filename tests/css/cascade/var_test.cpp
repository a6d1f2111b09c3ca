#include "css/cascade/var.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "css/cascade/custom_props.h"
#include "css/cascade/winner.h"
#include "css/declarations/builder.h"
#include "css/style/decl.h"
#include "support/cascade_support.h"

using namespace cascade;
using castest::chain;
using castest::cv_list;
using castest::cv_one;
using castest::show;

namespace {

// A map with the given (name, value text) entries.
VarMap* map_of(std::initializer_list<std::pair<const char*, const char*>> entries,
               VarMap* parent = nullptr) {
  Result<VarMap> m = varmap_new(parent);
  EXPECT_EQ(m.status, 0u);
  for (const auto& e : entries) EXPECT_EQ(vars_put(m.value, chain(e.first), cv_list(e.second)), 0u);
  return m.value;
}

// The substituted text of a value, or "FAIL" when the substitution failed.
std::string subst(const std::string& value, const VarMap* map) {
  bool ok = false;
  Result<Cv> r = substitute_vars(cv_list(value), map, &ok);
  EXPECT_EQ(r.status, 0u);
  return ok ? show(r.value) : "FAIL";
}

TEST(VarSubstitution, ReferencesAndFallbacks) {
  VarMap* m = map_of({{"--a", "5px"},
                      {"--A", "7px"},
                      {"--init", " INITIAL "},
                      {"--initx", "initial 1px"},
                      {"--w", "10px"},
                      {"--p", "var(--missing)"},
                      {"--self", "var(--self, 1px)"},
                      {"--c1", "var(--c2)"},
                      {"--c2", "var(--c1)"},
                      {"--two", "a var(--a) b"}});
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"var(--a)", "5px"},
      {"VAR(--a)", "5px"},
      {"var(--A)", "7px"},
      {"var( --a )", "5px"},
      {"var(--)", "FAIL"},
      {"var(--, 1px)", "FAIL"},
      {"var(foo, 1px)", "FAIL"},
      {"var()", "FAIL"},
      {"var(--none)", "FAIL"},
      {"var(--none,)", ""},
      {"var(--none, 1px)", " 1px"},
      {"var(--none junk, 1px)", " 1px"},
      {"var(--none, var(--a))", " 5px"},
      {"var(--none, var(--none2))", "FAIL"},
      {"var(--init, 2px)", " 2px"},
      {"var(--init)", "FAIL"},
      {"var(--initx)", "initial 1px"},
      {"var(--c1)", "FAIL"},
      {"var(--c1, 3px)", " 3px"},
      {"var(--self)", " 1px"},
      {"var(--p, 1px)", " 1px"},
      {"calc(var(--w) * 2)", "calc(10px * 2)"},
      {"1px var(--two) 2px", "1px a 5px b 2px"},
      {"env(safe-area-inset-bottom, 9px)", "0px"},
      {"Env(SAFE-AREA-INSET-TOP)", "0px"},
      {"env(titlebar-area-x, 4px)", " 4px"},
      {"env(titlebar-area-x)", "FAIL"},
      {"env()", "FAIL"},
      {"env(safe-area-inset-left) var(--a)", "0px 5px"},
  };
  for (const Case& c : cases) EXPECT_EQ(subst(c.in, m), c.out) << c.in;
}

TEST(VarSubstitution, SharesNodesWithoutReferences) {
  VarMap* m = map_of({{"--a", "5px"}});
  Cv* v = cv_list("red f(1) g(var(--a)) var(--a)");
  bool ok = false;
  Result<Cv> r = substitute_vars(v, m, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(cv::cv_kid(r.value, 0), cv::cv_kid(v, 0));  // red
  EXPECT_EQ(cv::cv_kid(r.value, 2), cv::cv_kid(v, 2));  // f(1)
  Cv* g = cv::cv_kid(r.value, 4);
  EXPECT_NE(g, cv::cv_kid(v, 4));  // copied along the path to the reference
  EXPECT_EQ(show(g), "g(5px)");
  EXPECT_EQ(show(cv::cv_kid(v, 4)), "g(var(--a))");  // the source is untouched
  // The var() is spliced: the stored value's child itself, not a copy.
  EXPECT_EQ(cv::cv_kid(r.value, 6), cv::cv_kid(vars_lookup(m, chain("--a")), 0));
}

TEST(VarSubstitution, NestingLimit) {
  auto chain_map = [](bool short_end) {
    Result<VarMap> m = varmap_new(nullptr);
    for (int i = 0; i <= 24; ++i) {
      std::string name = "--k" + std::to_string(i);
      std::string value = "var(--k" + std::to_string(i + 1) + ")";
      if (i == 24 || (short_end && i == 23)) value = "5px";
      vars_put(m.value, chain(name), cv_list(value));
    }
    return m.value;
  };
  EXPECT_EQ(subst("var(--k0)", chain_map(false)), "FAIL");
  EXPECT_EQ(subst("var(--k0)", chain_map(true)), "5px");
  // An enclosing function uses up one level too.
  EXPECT_EQ(subst("f(var(--k0))", chain_map(true)), "FAIL");
  // Inherited entries come from the parent map.
  VarMap* parent = map_of({{"--p", "1px"}});
  VarMap* child = map_of({{"--c", "var(--p)"}}, parent);
  EXPECT_EQ(subst("var(--c)", child), "1px");
}

TEST(VarSubstitution, GeometricGrowthIsBounded) {
  // Each variable refers to the next one twice; the output grows with the
  // depth, and the substitution still ends.
  Result<VarMap> m = varmap_new(nullptr);
  for (int i = 0; i < 12; ++i) {
    std::string next = "--g" + std::to_string(i + 1);
    vars_put(m.value, chain("--g" + std::to_string(i)),
             cv_list("var(" + next + ") var(" + next + ")"));
  }
  vars_put(m.value, chain("--g12"), cv_list("x"));
  bool ok = false;
  Result<Cv> r = substitute_vars(cv_list("var(--g0)"), m.value, &ok);
  ASSERT_EQ(r.status, 0u);
  EXPECT_TRUE(ok);
  EXPECT_EQ(cv::cv_kids_count(r.value), (4096u * 2) - 1);

  // Twenty levels would make two million items: the substitution gives up
  // instead, and the next one starts with a fresh allowance.
  Result<VarMap> big = varmap_new(nullptr);
  for (int i = 0; i < 20; ++i) {
    std::string next = "--h" + std::to_string(i + 1);
    vars_put(big.value, chain("--h" + std::to_string(i)),
             cv_list("var(" + next + ") var(" + next + ")"));
  }
  vars_put(big.value, chain("--h20"), cv_list("x"));
  EXPECT_EQ(subst("var(--h0)", big.value), "FAIL");
  EXPECT_EQ(subst("var(--h0, fallback)", big.value), "FAIL");
  EXPECT_EQ(subst("var(--h10)", big.value).size(), 2047u);
}

TEST(VarSubstitution, Predicates) {
  EXPECT_TRUE(has_var(cv_list("1px f(g(var(--a)))")));
  EXPECT_TRUE(has_var(cv_one("ENV(x)")));
  EXPECT_FALSE(has_var(cv_list("1px f(g(variable))")));
  EXPECT_FALSE(has_var(nullptr));
  EXPECT_TRUE(is_custom_name(chain("--a")));
  EXPECT_FALSE(is_custom_name(chain("--")));
  EXPECT_FALSE(is_custom_name(chain("-a-")));
  EXPECT_FALSE(is_custom_name(nullptr));
  EXPECT_TRUE(var_is_initial(cv_list(" initial ")));
  EXPECT_TRUE(var_is_initial(cv_list("Initial")));
  EXPECT_FALSE(var_is_initial(cv_list("  ")));
  EXPECT_FALSE(var_is_initial(cv_list("initial 1px")));
  EXPECT_FALSE(var_is_initial(cv_list("initials")));
  EXPECT_FALSE(var_is_initial(nullptr));
  EXPECT_TRUE(env_is_safe_area(chain("Safe-Area-Inset-Right")));
  EXPECT_FALSE(env_is_safe_area(chain("safe-area-inset")));
  Result<Cv> z = zero_px_value();
  EXPECT_EQ(show(z.value), "0px");
  Result<Cv> t1 = trail_with(nullptr, cv_one("--a"));
  Result<Cv> t2 = trail_with(t1.value, cv_one("--b"));
  EXPECT_TRUE(trail_has(t2.value, chain("--a")));
  EXPECT_TRUE(trail_has(t2.value, chain("--b")));
  EXPECT_FALSE(trail_has(t1.value, chain("--b")));  // trails are never changed
  EXPECT_FALSE(trail_has(nullptr, chain("--a")));
}

// ---- Custom-property maps ----

// Declarations of a custom-property block text.
std::vector<Decl*> decls(const std::string& text, rt::GcVec** keep) {
  Result<rt::GcVec> v = parse_block_declarations(cv_list(text));
  EXPECT_EQ(v.status, 0u);
  *keep = v.value;
  std::vector<Decl*> out;
  for (uint64_t i = 0; i < rt::gcvec_length(v.value); ++i)
    out.push_back(rt::gcvec_read<Decl>(v.value, i));
  return out;
}

// One element's map: offers the declarations with the given ranks, then
// finishes as the cascade does.
VarMap* element_map(VarMap* parent, const std::vector<Decl*>& ds,
                    std::vector<uint64_t> ranks = {}) {
  rt::GcVec* rv = nullptr;
  Result<VarMap> m = varmap_begin(parent, &rv);
  EXPECT_EQ(m.status, 0u);
  for (size_t i = 0; i < ds.size(); ++i) {
    OkResult r = var_offer(m.value, rv, ds[i], i < ranks.size() ? ranks[i] : 100);
    EXPECT_EQ(r.status, 0u);
  }
  Result<VarMap> f{0, m.value};
  bool scratch = vs_is_scratch(m.value);
  if (!vm_collapse_off()) {
    f = vm_canonical(m.value, parent);
  } else if (scratch) {
    f = varmap_detach(m.value);
  }
  if (scratch) vs_active = 0;
  EXPECT_EQ(f.status, 0u);
  EXPECT_NE(f.value, vs_map());
  return f.value;
}

std::string value_text(const VarMap* m, const char* name) {
  return show(vars_lookup(m, chain(name)));
}

TEST(CustomPropertyMaps, OfferKeepsTheStrongest) {
  rt::GcVec* keep = nullptr;
  std::vector<Decl*> d = decls("--a: 1; --a: 2; --a: 3", &keep);
  VarMap* m = element_map(nullptr, {d[0], d[1], d[2]}, {5, 5, 4});
  EXPECT_EQ(varmap_count(m), 1u);
  EXPECT_EQ(value_text(m, "--a"), " 2");  // equal ranks: later wins; lower rank after: nothing
  EXPECT_NE(d[0]->name_fp, 0u);           // the fingerprint is cached in the declaration
  EXPECT_EQ(d[0]->name_fp, chain_fp(chain("--a")));
}

TEST(CustomPropertyMaps, SharingWithParentAndSiblings) {
  rt::GcVec* keep1 = nullptr;
  rt::GcVec* keep2 = nullptr;
  std::vector<Decl*> rule = decls("--a: 1; --b: 2", &keep1);
  std::vector<Decl*> other = decls("--a: 1; --b: 2", &keep2);  // equal text, other nodes
  VarMap* root = element_map(nullptr, rule);
  EXPECT_EQ(root->parent.get(), nullptr);
  // A child that matches the same rule holds its parent's map.
  EXPECT_EQ(element_map(root, rule), root);
  // Equal text from another declaration is not redundant.
  VarMap* c1 = element_map(root, other);
  EXPECT_NE(c1, root);
  // Siblings with the same entries in the same order share one map.
  EXPECT_EQ(element_map(root, other), c1);
  // The same entries first offered in the other order make another map.
  VarMap* c3 = element_map(root, {other[1], other[0]});
  EXPECT_NE(c3, c1);
  EXPECT_EQ(value_text(c3, "--a"), " 1");
}

TEST(CustomPropertyMaps, ChildListHoldsThirtyTwoMaps) {
  rt::GcVec* keep = nullptr;
  std::string text;
  for (int i = 0; i < 40; ++i) text += "--v: " + std::to_string(i) + ";";
  std::vector<Decl*> d = decls(text, &keep);
  ASSERT_EQ(d.size(), 40u);
  VarMap* parent = element_map(nullptr, {d[39]});
  std::vector<VarMap*> maps;
  for (int i = 0; i < 34; ++i) maps.push_back(element_map(parent, {d[i]}));
  EXPECT_EQ(rt::gcvec_length(static_cast<rt::GcVec*>(parent->aux.get())), 32u);
  // Remembered maps are shared; later distinct ones are not remembered.
  EXPECT_EQ(element_map(parent, {d[5]}), maps[5]);
  VarMap* late = element_map(parent, {d[33]});
  EXPECT_NE(late, maps[33]);
  EXPECT_EQ(value_text(late, "--v"), " 33");
  // A redundant map is still answered by the parent.
  EXPECT_EQ(element_map(parent, {d[39]}), parent);
}

TEST(CustomPropertyMaps, SharingCanBeSwitchedOff) {
  rt::GcVec* keep = nullptr;
  std::vector<Decl*> d = decls("--a: 1", &keep);
  VarMap* root = element_map(nullptr, d);
  vm_collapse_enable(false);
  VarMap* a = element_map(root, d);
  VarMap* b = element_map(root, d);
  vm_collapse_enable(true);
  EXPECT_NE(a, root);
  EXPECT_NE(a, b);
  EXPECT_EQ(value_text(a, "--a"), " 1");
}

TEST(CustomPropertyMaps, ByNameAndWithoutScratch) {
  rt::GcVec* keep = nullptr;
  std::vector<Decl*> d = decls("--x: 1; --y: 2; --x: 3", &keep);
  for (int mode = 0; mode < 2; ++mode) {
    if (mode == 0) cascade_var_hash(false);
    if (mode == 1) vscratch_set(false);
    VarMap* m = element_map(nullptr, d);
    EXPECT_EQ(varmap_count(m), 2u) << mode;
    EXPECT_EQ(value_text(m, "--x"), " 3") << mode;
    cascade_var_hash(true);
    vscratch_set(true);
  }
}

TEST(CustomPropertyMaps, LargeMapsUseTheirIndexes) {
  rt::GcVec* keep = nullptr;
  std::string text;
  for (int i = 0; i < 120; ++i) text += "--n" + std::to_string(i) + ": " + std::to_string(i) + ";";
  text += "--n7: last;";
  std::vector<Decl*> d = decls(text, &keep);
  VarMap* m = element_map(nullptr, d);
  EXPECT_EQ(varmap_count(m), 120u);
  EXPECT_EQ(value_text(m, "--n7"), " last");
  EXPECT_EQ(value_text(m, "--n119"), " 119");
}

}  // namespace
