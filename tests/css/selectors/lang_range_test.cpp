// Extended language-range filtering.
#include "css/selectors/lang_range.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool matches(const std::string& range, const std::string& tag) {
  node::Chain* c = node::chain_new().value;
  std::string text = "x," + range + ",y";  // the range sits inside a longer text
  for (unsigned char ch : text) node::chain_push(c, ch);
  mem::CpBuf t;
  mem::cp_init(&t);
  for (unsigned char ch : tag) mem::cp_push(&t, ch);
  bool r = langrange::lang_range_matches(c, 2, 2 + range.size(), &t);
  mem::cp_free(&t);
  return r;
}

TEST(LangRange, ExtendedFiltering) {
  const struct {
    const char* range;
    const char* tag;
    bool want;
  } cases[] = {
      {"en", "en", true},
      {"en", "en-us", true},
      {"en", "eng", false},
      {"en-us", "en", false},
      {"de-de", "de-latn-de", true},
      {"de-de", "de-x-de", false},
      {"de-de", "de-de-x-a", true},
      {"*-ch", "de-ch", true},
      {"*-ch", "fr-ch", true},
      {"*-ch", "de", false},
      {"*", "fr", true},
      {"de-*-de", "de-latn-de", true},
      {"de-*-de", "de-de", true},
      {"", "", true},
      {"", "en", false},
      {"en", "", false},
      {"*", "", false},
      {"de-latn-de", "de-de", false},
      {"de-de", "de-a-de", false},
      {"zh-hant", "zh-hant-tw", true},
      {"zh-tw", "zh-hant-tw", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(matches(c.range, c.tag), c.want) << c.range << " vs " << c.tag;
}

}  // namespace
