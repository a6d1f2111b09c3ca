#include "std/text/num.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr int64_t kMax = 9223372036854775807;
constexpr int64_t kMin = -kMax - 1;

TEST(ReadI64, Table) {
  struct Case {
    const char* text;
    uint64_t start;
    uint64_t consumed;
    int64_t value;
    bool overflow;
  } cases[] = {
      {"0", 0, 1, 0, false},
      {"123", 0, 3, 123, false},
      {"+5", 0, 2, 5, false},
      {"-5", 0, 2, -5, false},
      {"-0", 0, 2, 0, false},
      {"007", 0, 3, 7, false},
      {"12abc", 0, 2, 12, false},
      {"x-12y", 1, 3, -12, false},
      {"", 0, 0, 0, false},
      {"-", 0, 0, 0, false},  // no digit after the sign: nothing consumed
      {"+", 0, 0, 0, false},
      {"+x", 0, 0, 0, false},
      {"--1", 0, 0, 0, false},
      {"+-1", 0, 0, 0, false},
      {" 1", 0, 0, 0, false},
      {"abc", 0, 0, 0, false},
      {"42", 2, 0, 0, false},  // start at the end
      {"42", 9, 0, 0, false},  // start beyond it
      {"9223372036854775807", 0, 19, kMax, false},
      {"9223372036854775808", 0, 19, kMax, true},
      {"-9223372036854775808", 0, 20, kMin, false},
      {"-9223372036854775809", 0, 20, kMin, true},
      {"+9223372036854775807", 0, 20, kMax, false},
      {"99999999999999999999999;", 0, 23, kMax, true},  // every digit is consumed
      {"-99999999999999999999999", 0, 24, kMin, true},
      {"00000000000000000000000000001", 0, 29, 1, false},
      {"18446744073709551616", 0, 20, kMax, true},  // would wrap an unsigned reader to 0
  };
  for (const auto& c : cases) {
    int64_t value = 99;
    bool overflow = true;
    auto* bytes = reinterpret_cast<const uint8_t*>(c.text);
    uint64_t n = num::read_i64(bytes, strlen(c.text), c.start, &value, &overflow);
    EXPECT_EQ(n, c.consumed) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
    EXPECT_EQ(overflow, c.overflow) << c.text;
  }
}

TEST(ReadI64, StopsAtTheGivenLength) {
  auto* bytes = reinterpret_cast<const uint8_t*>("12345");
  int64_t value;
  bool overflow;
  EXPECT_EQ(num::read_i64(bytes, 3, 0, &value, &overflow), 3u);
  EXPECT_EQ(value, 123);
  EXPECT_EQ(num::read_i64(bytes, 1, 0, &value, &overflow), 1u);
  EXPECT_EQ(value, 1);
  EXPECT_EQ(num::read_i64(bytes, 0, 0, &value, &overflow), 0u);
}

}  // namespace
