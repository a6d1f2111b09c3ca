#include "css/queries/media.h"

#include <gtest/gtest.h>

#include "css/queries/media_internal.h"
#include "css/style/env.h"
#include "css/syntax/scan.h"
#include "support/cascade_support.h"

using namespace cascade;
using castest::cv_list;

namespace {

// ---- Component scanning ----

TEST(CascadeScan, SkipWhitespaceStopsAtTheFirstOtherKidOrTheEnd) {
  Cv* l = cv_list("  a  b");  // ws a ws b
  EXPECT_EQ(m_skip_ws(l, 0, 4), 1u);
  EXPECT_EQ(m_skip_ws(l, 2, 4), 3u);
  EXPECT_EQ(m_skip_ws(l, 0, 1), 1u);  // only whitespace in range: end
  EXPECT_EQ(m_skip_ws(l, 3, 3), 3u);  // empty range
  EXPECT_EQ(m_skip_ws(l, 5, 2), 2u);  // start past end gives end
  EXPECT_EQ(m_skip_ws(nullptr, 0, 7), 7u);
}

TEST(CascadeScan, KeywordsAreWholeIdentifiersFoldedAscii) {
  Cv* screen = castest::cv_one("Screen");
  EXPECT_TRUE(m_is_word(screen, "screen", 6));
  EXPECT_FALSE(m_is_word(screen, "scree", 5));
  EXPECT_FALSE(m_is_word(castest::cv_one("screen(1)"), "screen", 6));
  EXPECT_FALSE(m_is_word(castest::cv_one("\"screen\""), "screen", 6));
  EXPECT_FALSE(m_is_word(castest::cv_one("andx"), "and", 3));
  EXPECT_FALSE(m_is_word(nullptr, "and", 3));
}

// ---- Media queries ----

struct MediaCase {
  const char* query;
  bool expected;
};

class MediaQueries : public ::testing::Test {
 protected:
  void SetUp() override { set_viewport(1000, 500); }
  void TearDown() override { set_viewport(0, 0); }
};

TEST_F(MediaQueries, TableAgainstAnEightHundredBySixHundredScreen) {
  const MediaCase cases[] = {
      {"", true},
      {"   ", true},
      {"screen, print", true},
      {"print", false},
      {"not print", true},
      {"only screen and (min-width: 100px)", true},
      {"tv", false},
      {"not tv", true},
      {"SCREEN", true},
      {"(min-width: 800px)", true},
      {"(max-width: 800px)", true},
      {"(width: 800px)", true},
      {"(width: 800.5px)", false},
      {"(min-width: 50em)", true},
      {"(min-width: 50rem)", true},
      {"(min-width: 0)", true},
      {"(min-width: 500)", false},
      {"(min-width: 10cm)", false},
      {"(min-width: calc(10cm))", true},
      {"(min-width: 50%)", false},
      {"(min-width: 80vw)", true},
      {"(min-width: calc(400px + 25em))", true},
      {"(min-width: calc(50% + 10px))", false},
      {"(width >= 800px)", true},
      {"(800px <= width)", true},
      {"(400px < width <= 800px)", true},
      {"(400px < width < 800px)", false},
      {"(400px < width > 300px)", true},
      {"(width < = 900px)", false},
      {"(min-width > 700px)", true},
      {"(width)", true},
      {"(orientation: landscape)", true},
      {"(orientation: portrait)", false},
      {"(orientation)", false},
      {"(prefers-color-scheme: light)", true},
      {"(prefers-color-scheme: dark)", false},
      {"(prefers-color-scheme)", false},
      {"(prefers-reduced-motion)", false},
      {"(prefers-reduced-motion: reduce)", false},
      {"(prefers-reduced-motion: no-preference)", true},
      {"(hover: hover)", false},
      {"not (hover: hover)", true},
      {"()", false},
      {"not", true},
      {"(not)", true},
      {"(width > 100px) and (height > 1000px) or (width > 100px)", true},
      {"(width > 100px) or (height > 100px) and (height > 1000px)", false},
      {"not (width > 100px) and (height > 1000px)", false},
      {"not (width > 1000px) and (height > 1000px)", true},
      {"((width > 100px))", true},
      {"(not (width > 1000px))", true},
      {"screen and not (color)", false},
      {"(min-width: 100px junk)", true},
      {"print, , screen", true},
      {"screen,", true},
      {"print,", false},
      {"(inline-size: 800px) and (block-size: 600px)", true},
  };
  Media m;
  media_new(&m, 800, 600);
  for (const MediaCase& c : cases) {
    EXPECT_EQ(media_matches(cv_list(c.query), &m), c.expected) << c.query;
  }
}

TEST_F(MediaQueries, RecordSwitchesAndSizes) {
  struct Case {
    const char* query;
    double w, h;
    bool dark, print, reduced, expected;
  };
  const Case cases[] = {
      {"(width)", 0, 0, false, false, false, false},
      {"(min-width)", 0, 0, false, false, false, false},
      {"(orientation: portrait)", 600, 600, false, false, false, true},
      {"(prefers-color-scheme: light)", 800, 600, true, false, false, false},
      {"(prefers-color-scheme: dark)", 800, 600, true, false, false, true},
      {"print and (min-width: 10px)", 800, 600, false, true, false, true},
      {"screen", 800, 600, false, true, false, false},
      {"(prefers-reduced-motion)", 800, 600, false, false, true, true},
      {"(prefers-reduced-motion: reduce)", 800, 600, false, false, true, true},
      {"(prefers-reduced-motion: no-preference)", 800, 600, false, false, true, false},
      {"(prefers-reduced-motion: sometimes)", 800, 600, false, false, true, false},
  };
  for (const Case& c : cases) {
    Media m;
    media_new(&m, c.w, c.h);
    media_set_dark(&m, c.dark);
    media_set_print(&m, c.print);
    media_set_reduced(&m, c.reduced);
    EXPECT_EQ(media_matches(cv_list(c.query), &m), c.expected) << c.query;
  }
}

TEST_F(MediaQueries, ViewportUnitsNeedAViewport) {
  Media m;
  media_new(&m, 800, 600);
  set_viewport(0, 0);
  EXPECT_FALSE(media_matches(cv_list("(min-width: 80vw)"), &m));
  EXPECT_FALSE(media_matches(cv_list("(max-height: 10vh)"), &m));
  set_viewport(1000, 6000);
  EXPECT_TRUE(media_matches(cv_list("(max-height: 10vh)"), &m));
}

TEST_F(MediaQueries, ContainerConditionThroughTheConditionEvaluator) {
  Media m;
  media_new(&m, 300, 200);
  Cv* a = cv_list("(inline-size > 250px)");
  uint64_t pos = 0;
  EXPECT_TRUE(m_cond(a, &pos, cv::cv_kids_count(a), &m));
  Cv* b = cv_list("(block-size > 250px)");
  pos = 0;
  EXPECT_FALSE(m_cond(b, &pos, cv::cv_kids_count(b), &m));
  // Components after the condition are left for the caller.
  Cv* c = cv_list("(width > 1px) , junk");
  pos = 0;
  EXPECT_TRUE(m_cond(c, &pos, cv::cv_kids_count(c), &m));
  EXPECT_EQ(pos, 2u);
}

TEST_F(MediaQueries, OperatorsAndHolding) {
  Cv* l = cv_list("<= < = >= > x");
  uint64_t next = 0;
  EXPECT_EQ(m_cmp_at(l, 0, cv::cv_kids_count(l), &next), kCmpLe);
  EXPECT_EQ(next, 2u);
  EXPECT_EQ(m_cmp_at(l, 2, cv::cv_kids_count(l), &next), kCmpLt);  // "<" then a blank
  EXPECT_EQ(m_cmp_at(l, 5, cv::cv_kids_count(l), &next), kCmpEq);
  EXPECT_EQ(m_cmp_at(l, 7, cv::cv_kids_count(l), &next), kCmpGe);
  EXPECT_EQ(m_cmp_at(l, 10, cv::cv_kids_count(l), &next), kCmpGt);
  EXPECT_EQ(m_cmp_at(l, 12, cv::cv_kids_count(l), &next), kCmpNone);
  double nan = __builtin_nan("");
  for (uint32_t op = 1; op <= 5; ++op) EXPECT_FALSE(m_hold(op, nan, 1)) << op;
  EXPECT_FALSE(m_hold(kCmpNone, 1, 1));
}

// Deeply nested parentheses are bounded by the parser's nesting limit and
// evaluate without trouble.
TEST_F(MediaQueries, DeepNestingEvaluates) {
  std::string q;
  for (int i = 0; i < 500; ++i) q += "(";
  q += "width > 1px";
  for (int i = 0; i < 500; ++i) q += ")";
  Media m;
  media_new(&m, 800, 600);
  media_matches(cv_list(q), &m);  // no crash; the result is not fixed
  SUCCEED();
}

}  // namespace
