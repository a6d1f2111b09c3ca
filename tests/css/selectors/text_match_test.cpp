// Attribute-value operators, with and without folding, in both the fast and
// the plain forms.
#include "css/selectors/text_match.h"

#include <gtest/gtest.h>

#include <string>

#include "css/selectors/sel_support.h"

namespace {

struct Buf {
  mem::CpBuf b;
  explicit Buf(const std::string& s) {
    mem::cp_init(&b);
    for (char32_t c : seltest::utf8_decode(s)) mem::cp_push(&b, c);
  }
  ~Buf() { mem::cp_free(&b); }
};

// Operator numbers as the matcher uses them: 1 =, 2 ~=, 3 |=, 4 ^=, 5 $=, 6 *=.
bool op(int code, const std::string& hay, const std::string& needle, bool fold) {
  Buf h(hay), n(needle);
  switch (code) {
    case 1:
      return seltext::cp_equal_range(&h.b, 0, h.b.len, &n.b, fold);
    case 2:
      return seltext::cp_has_word(&h.b, &n.b, fold);
    case 3:
      return seltext::cp_dash(&h.b, &n.b, fold);
    case 4:
      return seltext::cp_starts(&h.b, &n.b, fold);
    case 5:
      return seltext::cp_ends(&h.b, &n.b, fold);
    default:
      return seltext::cp_contains(&h.b, &n.b, fold);
  }
}

struct OpCase {
  int code;
  const char* hay;
  const char* needle;
  bool fold;
  bool want;
};

const OpCase kOps[] = {
    // An empty selector value.
    {1, "", "", false, true},
    {1, "x", "", false, false},
    {2, "", "", false, false},
    {3, "", "", false, true},
    {3, "-a", "", false, true},
    {3, "a", "", false, false},
    {4, "abc", "", false, false},
    {5, "abc", "", false, false},
    {6, "abc", "", false, false},
    // Equality.
    {1, "abc", "abc", false, true},
    {1, "abc", "ABC", false, false},
    {1, "abc", "ABC", true, true},
    {1, "abc", "abcd", false, false},
    {1, "\xC3\x89", "\xC3\xA9", true, false},  // only ASCII letters fold
    // Whitespace-separated words.
    {2, "a b c", "b", false, true},
    {2, "a\tx", "x", false, true},
    {2, "a\nx\r\x0C", "x", false, true},
    {2, "ab", "a", false, false},
    {2, "a b", "a b", false, false},
    {2,
     "a\xC2\xA0"
     "b",
     "b", false, false},  // a no-break space is no separator
    {2, "A B", "b", true, true},
    {2, "  ", "", false, false},
    // Dash match.
    {3, "en", "en", false, true},
    {3, "en-GB", "en", false, true},
    {3, "english", "en", false, false},
    {3, "EN-gb", "en", true, true},
    {3, "e", "en", false, false},
    // Prefix, suffix, substring.
    {4, "abc", "ab", false, true},
    {4, "abc", "bc", false, false},
    {4, "ABC", "ab", true, true},
    {4, "a", "ab", false, false},
    {5, "abc", "bc", false, true},
    {5, "abc", "ab", false, false},
    {5, "ABC", "bc", true, true},
    {6, "abcabd", "abd", false, true},
    {6, "aaab", "aab", false, true},
    {6, "abc", "d", false, false},
    {6, "xABCx", "abc", true, true},
    {6, "xABCx", "abc", false, false},
    {6, "ab", "abc", false, false},
    {6, "abc", "abc", false, true},
};

TEST(SelText, OperatorsFastAndPlainAgree) {
  for (int slow = 0; slow < 2; ++slow) {
    seltext::sel_slow_set(slow != 0);
    for (const OpCase& c : kOps)
      EXPECT_EQ(op(c.code, c.hay, c.needle, c.fold), c.want)
          << "op " << c.code << " '" << c.hay << "' '" << c.needle << "' fold " << c.fold
          << " slow " << slow;
  }
  seltext::sel_slow_set(false);
  EXPECT_EQ(seltext::sel_slow_flag, 0u);
  sel::sel_slow(true);
  EXPECT_EQ(seltext::sel_slow_flag, 1u);
  sel::sel_slow(false);
}

TEST(SelText, RangeAndRawHelpers) {
  Buf h("xxABCyy"), n("abc");
  EXPECT_TRUE(seltext::cp_equal_range(&h.b, 2, 5, &n.b, true));
  EXPECT_FALSE(seltext::cp_equal_range(&h.b, 2, 5, &n.b, false));
  EXPECT_FALSE(seltext::cp_equal_range(&h.b, 2, 6, &n.b, true));
  EXPECT_TRUE(seltext::raw_equal_fold(h.b.data + 2, n.b.data, 3));
  EXPECT_FALSE(seltext::raw_equal(h.b.data + 2, n.b.data, 3));
  EXPECT_TRUE(seltext::raw_equal(h.b.data, n.b.data, 0));
  EXPECT_EQ(seltext::fold_cp('Q', true), uint32_t('q'));
  EXPECT_EQ(seltext::fold_cp('Q', false), uint32_t('Q'));
  EXPECT_EQ(seltext::raw_lower('@'), uint32_t('@'));
  EXPECT_EQ(seltext::raw_lower('['), uint32_t('['));
  for (uint32_t c : {0x20u, 0x09u, 0x0Au, 0x0Cu, 0x0Du}) EXPECT_TRUE(seltext::cp_is_space(c));
  for (uint32_t c : {0x0Bu, 0xA0u, 0u}) EXPECT_FALSE(seltext::cp_is_space(c));
}

}  // namespace
