#include "std/text/str.h"

#include <gtest/gtest.h>

namespace {

TEST(Span, LengthAndChars) {
  const uint8_t text[] = {'a', 'b', 'c'};
  str::Span s{text, 3};
  EXPECT_EQ(str::length(s), 3u);
  EXPECT_EQ(str::chars(s, 0), 'a');
  EXPECT_EQ(str::chars(s, 2), 'c');
  EXPECT_EQ(str::chars(s, 3), 0);  // at and beyond the end
  EXPECT_EQ(str::chars(s, ~uint64_t{0}), 0);
  EXPECT_EQ(str::chars(str::Span{nullptr, 0}, 0), 0);
}

TEST(Span, PartTakesAtMostTheRest) {
  const uint8_t text[] = {'h', 'e', 'l', 'l', 'o'};
  str::Span s{text, 5};
  struct Case {
    uint64_t start, count, offset, len;
  } cases[] = {
      {0, 5, 0, 5},
      {0, 99, 0, 5},
      {1, 3, 1, 3},
      {2, 10, 2, 3},
      {4, 1, 4, 1},
      {0, 0, 0, 0},
      {5, 1, 5, 0},
      {7, 2, 5, 0},  // at or past the end: empty at the end
      {~uint64_t{0}, ~uint64_t{0}, 5, 0},
      {1, ~uint64_t{0}, 1, 4},
  };
  for (const auto& c : cases) {
    str::Span p = str::Span_part(s, c.start, c.count);
    EXPECT_EQ(p.ptr, text + c.offset) << c.start << "," << c.count;
    EXPECT_EQ(p.len, c.len) << c.start << "," << c.count;
  }
}

}  // namespace
