// The case-insensitive HTML attribute list.
#include "css/selectors/attr_case.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool ci(const std::string& s) {
  mem::CpBuf b;
  mem::cp_init(&b);
  for (unsigned char c : s) mem::cp_push(&b, c);
  bool r = attrci::attr_name_html_ci(&b);
  mem::cp_free(&b);
  return r;
}

TEST(AttrCi, EveryListedNameAndNoOther) {
  const char* listed[] = {
      "accept",     "accept-charset", "align",     "alink",    "axis",     "bgcolor", "charset",
      "checked",    "clear",          "codetype",  "color",    "compact",  "declare", "defer",
      "dir",        "direction",      "disabled",  "enctype",  "face",     "frame",   "hreflang",
      "http-equiv", "lang",           "language",  "link",     "media",    "method",  "multiple",
      "nohref",     "noresize",       "noshade",   "nowrap",   "readonly", "rel",     "rev",
      "rules",      "scope",          "scrolling", "selected", "shape",    "target",  "text",
      "type",       "valign",         "valuetype", "vlink"};
  EXPECT_EQ(sizeof listed / sizeof listed[0], 46u);
  for (const char* n : listed) EXPECT_TRUE(ci(n)) << n;
  for (const char* n : {"", "Type", "TYPE", "id", "class", "accept-", "charse", "harset", "ref",
                        "|", "type|", "accept|align", "aaaaaaaaaaaaaaaaa", "valuetypes"})
    EXPECT_FALSE(ci(n)) << n;
  // 17 code points or more are never in the list.
  EXPECT_FALSE(ci("accept-charsetxyz"));
}

}  // namespace
