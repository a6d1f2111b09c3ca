#include "css/values/calc.h"

#include <gtest/gtest.h>

#include <string>

#include "css/style/env.h"
#include "support/cascade_support.h"

using namespace cascade;
using castest::cv_one;

namespace {

// Kinds of an expected result.
enum Want { kBad, kPx, kNum, kPct };

struct CalcCase {
  const char* text;
  Want want;
  double value;
};

CalcVal eval(const char* text) {
  return calc_of(cv_one(text), 0, 16, 16);
}

void check(const CalcCase& c) {
  CalcVal v = eval(c.text);
  if (c.want == kBad) {
    EXPECT_EQ(v.valid, 0u) << c.text;
    EXPECT_EQ(v.has_px + v.has_pct + v.has_num, 0u) << c.text;
    return;
  }
  ASSERT_EQ(v.valid, 1u) << c.text;
  switch (c.want) {
    case kPx:
      EXPECT_EQ(v.has_px, 1u) << c.text;
      EXPECT_NEAR(v.px, c.value, 1e-9) << c.text;
      break;
    case kNum:
      EXPECT_EQ(v.has_px + v.has_pct, 0u) << c.text;
      EXPECT_NEAR(v.num, c.value, 1e-9) << c.text;
      break;
    default:
      EXPECT_EQ(v.has_pct, 1u) << c.text;
      EXPECT_NEAR(v.pct, c.value, 1e-9) << c.text;
  }
}

class MathFunctions : public ::testing::Test {
 protected:
  void SetUp() override { set_viewport(1000, 500); }
  void TearDown() override { set_viewport(0, 0); }
};

TEST_F(MathFunctions, ArithmeticAndUnits) {
  const CalcCase cases[] = {
      {"calc()", kBad, 0},
      {"calc( )", kBad, 0},
      {"min()", kBad, 0},
      {"calc(1px + 2px)", kPx, 3},
      {"calc(1px+2px)", kPx, 1},
      {"calc(1px 2px)", kPx, 1},
      {"calc(1px, 2px)", kPx, 1},
      {"calc(1px -)", kBad, 0},
      {"calc(- 1px)", kBad, 0},
      {"calc(2*3px)", kPx, 6},
      {"calc(3px*2)", kPx, 6},
      {"calc(2px*3px)", kBad, 0},
      {"calc(6px/2px)", kBad, 0},
      {"calc(1px/0)", kBad, 0},
      {"calc(6px / 4)", kPx, 1.5},
      {"calc(10px - 2 * 3px)", kPx, 4},
      {"calc((1px + 2px) * 3)", kPx, 9},
      {"calc(2em)", kPx, 32},
      {"calc(10vw)", kPx, 100},
      {"calc(1in - 48px)", kPx, 48},
      {"CALC(1px)", kPx, 1},
      {"Min(1px, 2px)", kPx, 1},
      {"calc(var(--x))", kBad, 0},
      {"calc(90deg)", kBad, 0},
      {"calc(1s)", kBad, 0},
      {"calc(pi)", kBad, 0},
      {"calc(\"1px\")", kBad, 0},
      {"calc(50%)", kPct, 50},
      {"calc(7)", kNum, 7},
      {"unknown(1px)", kBad, 0},
  };
  for (const CalcCase& c : cases) check(c);
  CalcVal mixed = eval("calc(10px + 50%)");
  EXPECT_EQ(mixed.valid, 1u);
  EXPECT_EQ(mixed.has_px + mixed.has_pct, 2u);
  EXPECT_DOUBLE_EQ(mixed.px, 10);
  EXPECT_DOUBLE_EQ(mixed.pct, 50);
  CalcVal pn = eval("calc(1px + 2)");
  EXPECT_EQ(pn.has_px + pn.has_num, 2u);
}

TEST_F(MathFunctions, NestingDepthLimit) {
  auto nested = [](int n) {
    std::string s = "calc(";
    for (int i = 0; i < n; ++i) s += "(";
    s += "1px";
    for (int i = 0; i < n; ++i) s += ")";
    return s + ")";
  };
  CalcVal ok = eval(nested(16).c_str());
  EXPECT_EQ(ok.valid, 1u);
  EXPECT_DOUBLE_EQ(ok.px, 1);
  EXPECT_EQ(eval(nested(17).c_str()).valid, 0u);
  // Nested functions use up depth as blocks do.
  EXPECT_EQ(eval("min(min(min(min(min(min(min(min(min(min(min(min(min(min(min(min(min(1px))))))))))"
                 ")))))))")
                .valid,
            0u);
}

TEST_F(MathFunctions, ComparisonFunctions) {
  const CalcCase cases[] = {
      {"min(1px,,2px)", kPx, 1},
      {"min(1px, 2px,)", kPx, 1},
      {"min(1px, , 2px)", kBad, 0},
      {"min(1px, 2)", kBad, 0},
      {"max(2, 50%)", kBad, 0},
      {"max(1px, 3px, 2px)", kPx, 3},
      {"max(3, 1)", kNum, 3},
      {"clamp(1px, 2, 3%)", kNum, 2},
      {"clamp(10px, 20px, 5px)", kPx, 5},
      {"clamp(10px, 5px, 1px)", kPx, 10},
      {"clamp(1px, 5px, 10px)", kPx, 5},
      {"clamp(1px, 2px)", kBad, 0},
      {"abs(-3px)", kPx, 3},
      {"abs(1px, junk)", kPx, 1},
      {"abs(50%)", kBad, 0},
      {"abs(-2)", kNum, 2},
      {"sign(-3px)", kNum, -1},
      {"sign(0px)", kNum, 0},
      {"sign(4)", kNum, 1},
  };
  for (const CalcCase& c : cases) check(c);
  // Comparison sums: 60 against 30.
  CalcVal v = eval("min(10px + 50%, 20px + 10%)");
  ASSERT_EQ(v.valid, 1u);
  EXPECT_DOUBLE_EQ(v.px, 20);
  EXPECT_DOUBLE_EQ(v.pct, 10);
}

TEST_F(MathFunctions, SteppedValueFunctions) {
  const CalcCase cases[] = {
      {"round(7px, 2px)", kPx, 8},  {"round(-7px, 2px)", kPx, -8}, {"round(1, 7, 2)", kNum, 8},
      {"round(7px, 0px)", kBad, 0}, {"round(7px, 2)", kBad, 0},    {"round(7px)", kBad, 0},
      {"round(5.2, 1)", kNum, 5},   {"mod(-7, 3)", kNum, 2},       {"mod(7, -3)", kNum, -2},
      {"mod(6, 3)", kNum, 0},       {"rem(-7, 3)", kNum, -1},      {"rem(7, -3)", kNum, 1},
      {"mod(10px, 4px)", kPx, 2},   {"mod(10%, 4%)", kBad, 0},
  };
  for (const CalcCase& c : cases) check(c);
}

TEST_F(MathFunctions, ExponentialAndTrigonometric) {
  const CalcCase cases[] = {
      {"sqrt(-1)", kBad, 0},     {"sqrt(4)", kNum, 2},          {"sqrt(0)", kNum, 0},
      {"sqrt(4px)", kBad, 0},    {"hypot(3px, 4px)", kPx, 5},   {"hypot(3px, 4)", kBad, 0},
      {"hypot(-2)", kNum, 2},    {"pow(2, 10)", kNum, 1024},    {"pow(2, 3, 4)", kBad, 0},
      {"pow(2)", kBad, 0},       {"log(8, 2)", kNum, 3},        {"log(0)", kBad, 0},
      {"log(8, -2)", kBad, 0},   {"log(8, 2, 5)", kNum, 3},     {"log(8, 2, 5%)", kBad, 0},
      {"exp(0)", kNum, 1},       {"exp(1, 2)", kBad, 0},        {"sin(0)", kNum, 0},
      {"tan(0)", kNum, 0},       {"cos(0)", kNum, 1},           {"atan(1)", kNum, 45},
      {"atan2(1, 1)", kNum, 45}, {"atan2(-1, -1)", kNum, -135}, {"atan2(1)", kBad, 0},
      {"sin(1px)", kBad, 0},     {"sin(50%)", kBad, 0},
  };
  for (const CalcCase& c : cases) {
    CalcVal v = eval(c.text);
    if (c.want == kBad) {
      EXPECT_EQ(v.valid, 0u) << c.text;
      continue;
    }
    ASSERT_EQ(v.valid, 1u) << c.text;
    EXPECT_NEAR(c.want == kPx ? v.px : v.num, c.value, 1e-6) << c.text;
  }
  EXPECT_NEAR(eval("sin(1, 50%)").num, eval("sin(1)").num, 0);
}

TEST_F(MathFunctions, LengthReaderWithPercentages) {
  struct Case {
    const char* text;
    bool ok;
    double value, second;
    uint32_t unit;
  };
  const Case cases[] = {
      {"calc(10px + 50%)", true, 10, 50, 6},
      {"calc(50%)", true, 50, 0, 1},
      {"calc(0)", true, 0, 0, 0},
      {"calc(5)", false, 0, 0, 0},
      {"calc(1px + 2)", true, 1, 0, 0},
      {"calc(3em)", true, 48, 0, 0},
      {"12px", true, 12, 0, 0},
      {"25%", true, 25, 0, 1},
      {"0", true, 0, 0, 0},
      {"3", false, 0, 0, 0},
      {"calc(1px/0)", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    double value = -1, second = -1;
    uint32_t unit = 99;
    bool ok = parse_length_full(cv_one(c.text), &value, &second, &unit, 16, 16);
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_EQ(second, c.ok ? c.second : 0) << c.text;  // second is always reset
    if (!ok || !c.ok) continue;
    EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    EXPECT_EQ(unit, c.unit) << c.text;
  }
}

TEST_F(MathFunctions, RecognisedNames) {
  const char* yes[] = {"calc(1)", "MIN(1)",   "max(1)",  "clamp(1)", "abs(1)",
                       "sign(1)", "round(1)", "mod(1)",  "rem(1)",   "sqrt(1)",
                       "pow(1)",  "hypot(1)", "log(1)",  "exp(1)",   "sin(1)",
                       "cos(1)",  "tan(1)",   "atan(1)", "ATAN2(1)"};
  for (const char* t : yes) EXPECT_TRUE(is_calc_function(cv_one(t))) << t;
  const char* no[] = {"calcx(1)", "var(--a)", "calc", "(1)", "mi(1)"};
  for (const char* t : no) EXPECT_FALSE(is_calc_function(cv_one(t))) << t;
  EXPECT_FALSE(is_calc_function(nullptr));
}

}  // namespace
