// Merging a base environment with a command's settings.
// The engine's headers come first: system headers that gtest pulls in define
// SYS_* macros that would clash with the runtime's call-number names.
#include "std/sys/envblock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/std_support.h"

namespace {

using std_support::entries;

rt::RtBuf block(const std::vector<std::string>& entries) {
  rt::RtBuf b;
  rt::buf_new(&b);
  for (const auto& e : entries) {
    rt::buf_push_bytes(&b, e.data(), e.size());
    rt::buf_push(&b, 0);
  }
  return b;
}

TEST(EnvBlock, MergeKeepsOrderOverridesAndRemoves) {
  using V = std::vector<std::string>;
  struct Case {
    V base, over;
    bool fold;
    V want;
  } cases[] = {
      {{"A=1", "B=2", "C=3"}, {}, false, {"A=1", "B=2", "C=3"}},
      // A setting replaces the base entry and moves to the end.
      {{"A=1", "B=2", "C=3"}, {"B=9"}, false, {"A=1", "C=3", "B=9"}},
      // A bare key removes without being copied.
      {{"A=1", "HOME=/root", "C=3"}, {"HOME"}, false, {"A=1", "C=3"}},
      // Keys compare whole and case-sensitively unless folded.
      {{"PATH=/bin", "PATHX=1"}, {"path=lower"}, false, {"PATH=/bin", "PATHX=1", "path=lower"}},
      {{"PATH=/bin", "PATHX=1"}, {"path=lower"}, true, {"PATHX=1", "path=lower"}},
      // Empty base entries vanish; an entry without '=' keeps its whole text
      // as its key; an empty value stays a setting.
      {{"", "A=1", "", "", "B"}, {"E="}, false, {"A=1", "B", "E="}},
      {{"A=1"}, {"A", "A=2"}, false, {"A=2"}},
      {{"K=a=b"}, {"K=c=d"}, false, {"K=c=d"}},
      {{}, {"X", "Y=1"}, false, {"Y=1"}},
  };
  for (const auto& c : cases) {
    rt::RtBuf base = block(c.base), over = block(c.over), out;
    rt::buf_new(&out);
    rt::buf_push_bytes(&out, "keep", 5);  // appends after what is there
    uint64_t n = envblock::merge_env(&base, &over, c.fold, &out);
    std::vector<std::string> got = entries(out);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.front(), "keep");
    got.erase(got.begin());
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(n, c.want.size());
    rt::buf_free(&base);
    rt::buf_free(&over);
    rt::buf_free(&out);
  }
}

TEST(EnvBlock, KeyComparison) {
  struct Case {
    const char *a, *b;
    bool fold, want;
  } cases[] = {
      {"A=1", "A=2", false, true},  {"A", "A=2", false, true},  {"A=1", "AB=1", false, false},
      {"ab=1", "AB", false, false}, {"ab=1", "AB", true, true}, {"a[=1", "A{", true, false},
      {"=x", "=y", false, true},    {"", "", false, true},      {"A=", "B=", false, false},
  };
  for (const auto& c : cases) {
    std::string a = c.a, b = c.b;
    const auto* pa = reinterpret_cast<const uint8_t*>(a.data());
    const auto* pb = reinterpret_cast<const uint8_t*>(b.data());
    EXPECT_EQ(envblock::entry_key_eq(pa, 0, a.size(), pb, 0, b.size(), c.fold), c.want)
        << a << " vs " << b << " fold " << c.fold;
  }
  // Ranges inside a larger block.
  std::string blk = std::string("X=1\0KEY=v\0", 10);
  std::string other = "KEY";
  const auto* p = reinterpret_cast<const uint8_t*>(blk.data());
  EXPECT_TRUE(
      envblock::entry_key_eq(p, 4, 9, reinterpret_cast<const uint8_t*>(other.data()), 0, 3, false));
  EXPECT_FALSE(
      envblock::entry_key_eq(p, 0, 3, reinterpret_cast<const uint8_t*>(other.data()), 0, 3, false));
}

}  // namespace
