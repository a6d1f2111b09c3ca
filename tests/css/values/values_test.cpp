#include "css/values/values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "css/declarations/builder.h"
#include "css/queries/container.h"
#include "css/style/containers.h"
#include "css/style/decl.h"
#include "css/style/env.h"
#include "css/style/props.h"
#include "css/style/style.h"
#include "css/values/calc.h"
#include "support/values_support.h"

using namespace cascade;

namespace {

constexpr double kPi = 3.141592653589793;

TEST(ValueHelpers, KeywordMatching) {
  EXPECT_TRUE(is_word(vt::one("INHERIT"), "inherit"));
  EXPECT_TRUE(is_word(vt::one("InHeRiT"), "inherit"));
  EXPECT_FALSE(is_word(vt::one("inherits"), "inherit"));
  EXPECT_FALSE(is_word(vt::one("inheri"), "inherit"));
  EXPECT_FALSE(is_word(vt::one("'inherit'"), "inherit"));
  EXPECT_FALSE(is_word(nullptr, "inherit"));
  EXPECT_TRUE(is_ident_none(vt::one("None")));
  EXPECT_TRUE(is_solidus(vt::one("/")));
  EXPECT_FALSE(is_solidus(vt::one("*")));
  const struct {
    const char* text;
    uint32_t kind;
  } kinds[] = {{"inherit", 1},      {"INITIAL", 2},       {"unset", 3}, {"revert", 4},
               {"revert-layer", 5}, {"revert-layers", 0}, {"5", 0},     {"'inherit'", 0}};
  for (const auto& k : kinds) EXPECT_EQ(keyword_kind(vt::one(k.text)), k.kind) << k.text;
  EXPECT_EQ(keyword_kind(nullptr), 0u);
}

TEST(ValueHelpers, InheritanceAndKeywordEffect) {
  for (int id : {1, 2, 25, 40, 42, 60, 63, 67, 68, 69, 70, 71, 116, 117, 128, 131, 132})
    EXPECT_TRUE(property_inherited(id)) << id;
  for (int id : {0, 3, 38, 41, 130, 133, 143, 199, -1}) EXPECT_FALSE(property_inherited(id)) << id;
  EXPECT_EQ(keyword_effective(3, 1), 1u);
  EXPECT_EQ(keyword_effective(4, 0), 2u);
  EXPECT_EQ(keyword_effective(5, 67), 1u);
  EXPECT_EQ(keyword_effective(2, 1), 2u);
  EXPECT_EQ(keyword_effective(1, 0), 1u);
}

TEST(ValueHelpers, ContainBits) {
  EXPECT_EQ(contain_bits(vt::parse("strict paint")), 29u);
  EXPECT_EQ(contain_bits(vt::parse("none")), 0u);
  EXPECT_EQ(contain_bits(vt::parse("foo size")), 1u);
  EXPECT_EQ(contain_bits(vt::one("content")), 28u);
  EXPECT_EQ(contain_bits(vt::parse("inline-size layout style")), 22u);
}

TEST(ValueHelpers, ChainNumber) {
  const struct {
    const char* text;
    double value;
  } cases[] = {{"1e2px", 100}, {"1e+2", 100},     {"2E3", 2000}, {"1e-2", 0.01}, {"-.5", -0.5},
               {"+3", 3},      {"12.75%", 12.75}, {"abc", 0},    {"", 0},        {"007", 7}};
  for (const auto& c : cases) {
    cv::Cv* v = vt::one(std::string("a") + "");  // any node; its text is replaced below
    (void)v;
    std::u32string u(c.text, c.text + std::char_traits<char>::length(c.text));
    node::Result<node::Chain> ch = node::chain_new();
    node::chain_push_raw(ch.value, reinterpret_cast<const uint32_t*>(u.data()), u.size());
    EXPECT_NEAR(chain_number(ch.value), c.value, 1e-12) << c.text;
  }
  EXPECT_EQ(chain_number(nullptr), 0);
  // An exponent of 1000 keeps three digits: 1e100.
  node::Result<node::Chain> big = node::chain_new();
  const uint32_t digits[] = {'1', 'e', '1', '0', '0', '0'};
  node::chain_push_raw(big.value, digits, 6);
  EXPECT_NEAR(chain_number(big.value) / 1e100, 1, 1e-9);
  EXPECT_DOUBLE_EQ(number_of(vt::one("2.5")), 2.5);
}

TEST(ValueHelpers, UnitFactorsAndLengths) {
  set_viewport(0, 0);
  struct {
    const char* text;
    bool ok;
    double px;
    uint32_t unit;
  } cases[] = {
      {"12pt", true, 16, 0},
      {"1in", true, 96, 0},
      {"2.54cm", true, 96, 0},
      {"1pc", true, 16, 0},
      {"2em", true, 20, 0},
      {"2rem", true, 32, 0},
      {"2ex", true, 10, 0},
      {"2ch", true, 10, 0},
      {"10PX", true, 10, 0},
      {"50%", true, 50, 1},
      {"0", true, 0, 0},
      {"-0", true, 0, 0},
      {"0.0", true, 0, 0},
      {"5", false, 0, 0},
      {"10vw", false, 0, 0},
      {"10q", false, 0, 0},
      {"auto", false, 0, 0},
      {"-4px", true, -4, 0},
      {"calc(2 * 3px)", true, 6, 0},
      {"calc(0)", true, 0, 0},
      {"calc(1)", false, 0, 0},
      {"calc(10px + 5%)", false, 0, 0},
      {"calc(50%)", false, 0, 0},
  };
  for (const auto& c : cases) {
    double v = -99;
    uint32_t u = 99;
    bool ok = parse_length(vt::one(c.text), &v, &u, 10, 16);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (ok && c.ok) {
      EXPECT_NEAR(v, c.px, 1e-9) << c.text;
      EXPECT_EQ(u, c.unit) << c.text;
    }
    if (!ok) {
      EXPECT_EQ(v, -99) << c.text;
    }
  }
  double v = 0;
  uint32_t u = 0;
  EXPECT_TRUE(parse_length(vt::one("10mm"), &v, &u, 16, 16));
  EXPECT_NEAR(v, 37.795, 0.001);
  EXPECT_FALSE(parse_length(nullptr, &v, &u, 16, 16));

  set_viewport(1000, 500);
  EXPECT_TRUE(parse_length(vt::one("10vmin"), &v, &u, 16, 16));
  EXPECT_DOUBLE_EQ(v, 50);
  EXPECT_TRUE(parse_length(vt::one("10vmax"), &v, &u, 16, 16));
  EXPECT_DOUBLE_EQ(v, 100);
  EXPECT_TRUE(parse_length(vt::one("10dvh"), &v, &u, 16, 16));
  EXPECT_DOUBLE_EQ(v, 50);
  set_viewport(800, 600);
  uint64_t before = container::cq_unit_count();
  EXPECT_TRUE(parse_length(vt::one("10cqw"), &v, &u, 16, 16));
  EXPECT_DOUBLE_EQ(v, 80);
  EXPECT_TRUE(container::cq_units_seen());
  EXPECT_EQ(container::cq_unit_count(), before + 1);
  container::cq_dbg_set(container::kDbgUnitsViewport);
  EXPECT_TRUE(parse_length(vt::one("10cqmin"), &v, &u, 16, 16));
  EXPECT_DOUBLE_EQ(v, 60);
  container::cq_dbg_set(0);
  set_viewport(0, 0);
  EXPECT_FALSE(parse_length(vt::one("10cqw"), &v, &u, 16, 16));
  uint8_t known = 7;
  EXPECT_EQ(unit_factor(vt::one("3deg"), &known, 16, 16), 0);
  EXPECT_EQ(known, 0);
}

TEST(ValueHelpers, BorderWidthsAndSlots) {
  double v = 0;
  uint32_t u = 9;
  const struct {
    const char* text;
    double px;
  } widths[] = {{"thin", 1}, {"MEDIUM", 3}, {"thick", 5}, {"2em", 32}, {"4px", 4}};
  for (const auto& w : widths) {
    EXPECT_TRUE(parse_border_width(vt::one(w.text), &v, &u)) << w.text;
    EXPECT_DOUBLE_EQ(v, w.px) << w.text;
    EXPECT_EQ(u, 0u);
  }
  EXPECT_FALSE(parse_border_width(vt::one("thinner"), &v, &u));
  const uint32_t units[28] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2,
                              2, 3, 2, 3, 2, 2, 2, 2, 4, 2, 0, 0, 0, 0};
  for (uint32_t s = 0; s < 28; ++s) EXPECT_EQ(initial_unit(s), units[s]) << s;
  EXPECT_EQ(initial_unit(28), 0u);
  EXPECT_EQ(initial_unit(0xFFFFFFFF), 0u);
  EXPECT_TRUE(slot_takes_auto(0) && slot_takes_auto(23) && slot_takes_auto(18));
  EXPECT_FALSE(slot_takes_auto(4) || slot_takes_auto(15) || slot_takes_auto(22) ||
               slot_takes_auto(24));
  EXPECT_TRUE(slot_takes_none(15) && slot_takes_none(17));
  EXPECT_FALSE(slot_takes_none(12) || slot_takes_none(99));
  EXPECT_TRUE(slot_takes_keyword_size(12) && slot_takes_keyword_size(17) &&
              slot_takes_keyword_size(23));
  EXPECT_FALSE(slot_takes_keyword_size(18) || slot_takes_keyword_size(11));
  EXPECT_TRUE(slot_allows_negative(3) && slot_allows_negative(21));
  EXPECT_FALSE(slot_allows_negative(4) || slot_allows_negative(12) || slot_allows_negative(26));
  const struct {
    const char* text;
    uint32_t unit;
  } sizes[] = {{"min-content", 7},
               {"MAX-CONTENT", 8},
               {"fit-content", 9},
               {"stretch", 10},
               {"-webkit-fill-available", 10}};
  for (const auto& s : sizes) {
    EXPECT_TRUE(keyword_size_unit(vt::one(s.text), &u)) << s.text;
    EXPECT_EQ(u, s.unit);
  }
  u = 42;
  EXPECT_FALSE(keyword_size_unit(vt::one("auto"), &u));
  EXPECT_EQ(u, 42u);
}

TEST(LayoutKeywords, SingleKeywords) {
  using Fn = bool (*)(const cv::Cv*, uint32_t*);
  const struct {
    Fn fn;
    const char* text;
    bool ok;
    uint32_t code;
  } cases[] = {
      {value_display, "BLOCK", true, 1},
      {value_display, "inline-grid", true, 18},
      {value_display, "block flow", false, 0},
      {value_display, "flow-root", false, 0},
      {value_display, "table-caption", true, 17},
      {value_position, "sticky", true, 4},
      {value_float, "right", true, 2},
      {value_clear, "both", true, 3},
      {value_box_sizing, "border-box", true, 1},
      {value_overflow, "clip", true, 4},
      {value_text_align, "start", true, 0},
      {value_text_align, "left", true, 0},
      {value_text_align, "end", true, 1},
      {value_text_align, "right", true, 1},
      {value_vertical_align, "text-bottom", true, 5},
      {value_white_space, "pre-line", true, 4},
      {value_flex_direction, "column-reverse", true, 3},
      {value_flex_wrap, "wrap-reverse", true, 2},
      {value_flex_wrap, "5", false, 0},
      {value_justify_content, "normal", true, 13},
      {value_justify_content, "stretch", true, 13},
      {value_justify_content, "space-evenly", true, 6},
      {value_justify_content, "self-end", true, 10},
      {value_align_content, "baseline", true, 1},
      {value_align_content, "normal", true, 7},
      {value_align_self, "auto", true, 0},
      {value_align_items, "auto", false, 0},
      {value_align_items, "normal", true, 7},
      {value_align_items, "baseline", true, 8},
      {value_align_common, "self-start", true, 9},
  };
  for (const auto& c : cases) {
    uint32_t code = 77;
    bool ok = c.fn(vt::value(c.text), &code);
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_EQ(code, c.ok ? c.code : 77u) << c.text;
  }
  EXPECT_EQ(value_border_style(vt::one("none")), 0u);
  EXPECT_EQ(value_border_style(vt::one("wavy")), 0u);
  EXPECT_EQ(value_border_style(vt::one("Outset")), 9u);
  EXPECT_EQ(value_border_style(vt::one("hidden")), 1u);
}

TEST(LayoutKeywords, ContentsFlagAndPairs) {
  uint32_t code = 0;
  ASSERT_TRUE(value_display(vt::one("contents"), &code));
  EXPECT_EQ(code, 19u);
  EXPECT_TRUE(display_contents_parsed());
  EXPECT_TRUE(contents_seen());
  const struct {
    const char* text;
    bool ok;
    uint32_t code;
  } pairs[] = {{"safe center", true, 3},      {"unsafe space-between", true, 4},
               {"first baseline", true, 8},   {"last baseline", true, 2},
               {"center safe", false, 0},     {"first", false, 0},
               {"middle baseline", false, 0}, {"safe bogus", false, 0}};
  for (const auto& p : pairs) {
    code = 99;
    EXPECT_EQ(value_align_pair_value(vt::parse(p.text), &code), p.ok) << p.text;
    EXPECT_EQ(code, p.ok ? p.code : 99u) << p.text;
  }
}

TEST(DecorationListAngleTime, Decoration) {
  const struct {
    const char* text;
    bool ok;
    uint32_t bits;
  } cases[] = {{"underline overline", true, 3},
               {"line-through underline", true, 5},
               {"underline none", true, 0},
               {"none underline", true, 1},
               {"underline transparent", true, 0},
               {"underline rgba(0, 0, 0, 0)", true, 0},
               {"underline rgba(0, 0, 0, 0.5)", true, 1},
               {"underline rgba(0 0 0 / 0%)", true, 1},
               {"wavy underline red 2px", true, 1},
               {"red", false, 0},
               {"wavy", false, 0},
               {"hsla(0, 0%, 0%, 0) overline", true, 0}};
  for (const auto& c : cases) {
    uint32_t bits = 99;
    EXPECT_EQ(value_decoration(vt::parse(c.text), &bits), c.ok) << c.text;
    EXPECT_EQ(bits, c.ok ? c.bits : 99u) << c.text;
  }
}

TEST(DecorationListAngleTime, ListStyleAnglesTimes) {
  uint32_t code = 99;
  EXPECT_TRUE(value_list_style(vt::one("Upper-Roman"), &code));
  EXPECT_EQ(code, 8u);
  EXPECT_TRUE(value_list_style(vt::one("lower-latin"), &code));
  EXPECT_EQ(code, 5u);
  EXPECT_FALSE(value_list_style(vt::one("armenian"), &code));
  EXPECT_EQ(code, 5u);
  const struct {
    const char* text;
    bool ok;
    double rad;
  } angles[] = {{"90deg", true, kPi / 2}, {"0.5turn", true, kPi}, {"100grad", true, kPi / 2},
                {"2rad", true, 2},        {"0", true, 0},         {"90", false, 0},
                {"0%", false, 0},         {"1s", false, 0}};
  for (const auto& a : angles) {
    double r = -1;
    EXPECT_EQ(value_angle(vt::one(a.text), &r), a.ok) << a.text;
    EXPECT_DOUBLE_EQ(r, a.ok ? a.rad : -1) << a.text;
  }
  const struct {
    const char* text;
    bool ok;
    double s;
  } times[] = {{"250ms", true, 0.25}, {"2s", true, 2},    {"0", true, 0},
               {"5", false, 0},       {"1deg", false, 0}, {"-1S", true, -1}};
  for (const auto& t : times) {
    double s = -7;
    EXPECT_EQ(value_time(vt::one(t.text), &s), t.ok) << t.text;
    EXPECT_DOUBLE_EQ(s, t.ok ? t.s : -7) << t.text;
  }
}

TEST(FunctionArguments, CountAndItems) {
  const struct {
    const char* text;
    uint64_t count;
  } counts[] = {{"f()", 0},    {"f(1)", 1},   {"f(1, 2)", 2}, {"f(1,)", 1},
                {"f(, 1)", 2}, {"f(1 2)", 1}, {"f( )", 0}};
  for (const auto& c : counts) EXPECT_EQ(fn_arg_count(vt::one(c.text)), c.count) << c.text;
  cv::Cv* f = vt::one("f(1 2, 3)");
  EXPECT_DOUBLE_EQ(number_of(fn_arg(f, 0)), 1);
  EXPECT_DOUBLE_EQ(number_of(fn_arg(f, 1)), 3);
  EXPECT_EQ(fn_arg(f, 2), nullptr);
  EXPECT_EQ(fn_arg(vt::one("f(, 1)"), 0), nullptr);
  EXPECT_EQ(fn_arg(nullptr, 0), nullptr);
  EXPECT_EQ(fn_arg_count(nullptr), 0u);
  double x = 0;
  EXPECT_TRUE(number_or_percent(vt::one("150%"), &x));
  EXPECT_DOUBLE_EQ(x, 1.5);
  EXPECT_TRUE(number_or_percent(vt::one("2"), &x));
  EXPECT_DOUBLE_EQ(x, 2);
  EXPECT_FALSE(number_or_percent(vt::one("2px"), &x));
}

// A rule whose declarations come from the block text, linked before `next`.
Rule* rule_of(const char* block, Rule* next) {
  Result<rt::GcVec> decls = parse_block_declarations(vt::parse(block));
  Rule* r = rt::gc_new<Rule>(gc::kTypeRule);
  r->decls = decls.value;
  r->next = next;
  return r;
}

TEST(ValueHelpers, InheritOnNonInheritedProperties) {
  EXPECT_EQ(rules_inherit_noninh(nullptr), 0u);
  EXPECT_EQ(rules_inherit_noninh(rule_of("box-sizing: inherit; color: inherit", nullptr)), 2u);
  EXPECT_EQ(rules_inherit_noninh(rule_of("color: inherit; font-size: INHERIT", nullptr)), 0u);
  Rule* list = rule_of("vertical-align: inherit",
                       rule_of("width: 1px", rule_of("margin-top: inherit", nullptr)));
  EXPECT_EQ(rules_inherit_noninh(list), 5u);
  EXPECT_EQ(rules_inherit_noninh(rule_of("--x: inherit; display: inherit 1", nullptr)), 4u);
}

TEST(LayoutKeywords, PairFromDeclaration) {
  Result<rt::GcVec> decls =
      parse_block_declarations(vt::parse("justify-content: unsafe space-between; "
                                         "align-items: center"));
  ASSERT_EQ(rt::gcvec_length(decls.value), 2u);
  uint32_t code = 0;
  EXPECT_TRUE(value_align_pair(rt::gcvec_read<Decl>(decls.value, 0), &code));
  EXPECT_EQ(code, 4u);
  EXPECT_FALSE(value_align_pair(rt::gcvec_read<Decl>(decls.value, 1), &code));
  EXPECT_FALSE(value_align_pair(nullptr, &code));
}

}  // namespace
